/*
 * Exercises the receiving rules against each database engine that TestDb lists. It covers
 * receipts, cancellations and receive-all on authorised orders, the rows they write, the order and
 * line statuses they leave, stock repricing, work order charges, locking between two connections
 * and the list queries. Each case gets its database from plant(), which builds one per engine once
 * and empties the purchasing tables before handing it back, so no case sees another's orders or
 * GRN numbers. Helpers build entries dated kReceiveDay, and refusal() turns a thrown DbError into
 * its message key so refusals compare as plain strings.
 */
#include "PurchasingFixture.h"
#include "data/DbError.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "purchasing/rules/Receiving.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace Receiving;
using PurchaseOrderRules::LineKind;
using PurchasingFixture::m;

namespace
{

// The order date the refusal cases measure against: a day earlier is refused and the day itself is
// accepted; kReceiveDay is two days later and is the date every helper-built entry carries.
const QDate kOrderDay(2026, 3, 10);
const QDate kReceiveDay(2026, 3, 12);

// Runs work and returns the empty string when it completes, or the DbError's message key when it
// throws one. When the key is empty it returns "(error) " and the error text, so an unexpected
// database failure shows in a comparison instead of passing as success. Other exception types
// propagate.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.messageKey().isEmpty() ? QStringLiteral("(error) ") + e.text() : e.messageKey();
    }
    return {};
}

Words english(QSqlDatabase db)
{
    return Words::read(db, 2);
}

// Picks the index-th line of the given kind from the order's balances. QVector::value gives a
// default-constructed LineBalance when there are fewer, so a missing line fails a comparison
// instead of reading out of range. Each call reads the balances anew, so after a receipt it
// reflects what was written.
LineBalance line(QSqlDatabase db, const QString &po, LineKind kind = LineKind::Part, int index = 0)
{
    QVector<LineBalance> of;
    for (const LineBalance &l : lineBalances(db, po))
        if (l.kind == kind)
            of << l;
    return of.value(index);
}

// A receipt of qty at price against line l, dated kReceiveDay with fixed delivery order and
// invoice numbers; no invoice date is set, so cases that check invoice dates set it themselves.
Receipt receipt(const QString &po, const LineBalance &l, double qty, double price)
{
    Receipt r;
    r.poNo = po;
    r.lineId = l.id;
    r.kind = l.kind;
    r.quantity = m(qty);
    r.price = m(price);
    r.receivedDate = kReceiveDay;
    r.doNo = "DO-1";
    r.invoiceNo = "INV-1";
    return r;
}

// A cancellation of qty from line l on kReceiveDay; the quantity is given positive, and the
// refusal rows show that a negative one is refused.
Cancellation cancellation(const QString &po, const LineBalance &l, double qty)
{
    Cancellation c;
    c.poNo = po;
    c.lineId = l.id;
    c.kind = l.kind;
    c.quantity = m(qty);
    c.date = kReceiveDay;
    c.reasons = "Supplier out of stock";
    return c;
}

// A receive-all entry for the whole order with its own delivery order number, so the rows it
// writes can be told apart by DoNo = 'DO-9'.
ReceiveAllEntry all(const QString &po)
{
    ReceiveAllEntry e;
    e.poNo = po;
    e.receivedDate = kReceiveDay;
    e.doNo = "DO-9";
    return e;
}

// col is pasted into the SQL text, so it must be a column name; only the order number goes in as a
// bound value.
QVariant orderColumn(QSqlDatabase db, const QString &po, const char *col)
{
    return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM wo_PurchaseOrder WHERE PONo = :no").arg(col),
                          {{":no", po}});
}

int rows(QSqlDatabase db, const QString &sql, const QVariantMap &b = {})
{
    return TestDb::count(db, sql, b);
}

// The part's balance as its movements give it.
void setStock(QSqlDatabase db, const QString &part, double balance, double average)
{
    TestDb::scalar(db, "UPDATE base_stockcode SET AvgPrice = :avg WHERE StockNo = :no",
                   {{":avg", average}, {":no", part}});
    // A zero balance writes no movement, leaving the part with no stock. Any other balance,
    // negative too, goes in as one adjustment dated before the order and priced at the average.
    if (balance != 0)
        TestDb::insert(
            db, "wo_adjustment",
            {{"StockNo", part}, {"Date", "2026-01-01 00:00:00"}, {"QtyAdj", balance}, {"Price4", average}});
}

} // namespace

// Every case runs once per engine; the _data slots add the engine column through
// TestDb::engineData, some with extra columns of their own.
class TestReceiving : public QObject
{
    Q_OBJECT
private slots:
    void receivedAndCancelledCompleteTheLineAndTheOrder_data() { TestDb::engineData(); }
    void receivedAndCancelledCompleteTheLineAndTheOrder();
    void fractionsCompleteALineExactly_data() { TestDb::engineData(); }
    void fractionsCompleteALineExactly();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void receiveAllTakesOnlyOpenLinesAtTheirNetPrice_data() { TestDb::engineData(); }
    void receiveAllTakesOnlyOpenLinesAtTheirNetPrice();
    void aClosedWorkOrderIsChargedOnlyWhenTheUserSaidYes_data();
    void aClosedWorkOrderIsChargedOnlyWhenTheUserSaidYes();
    void aGoodsReceiptRepricesThePart_data();
    void aGoodsReceiptRepricesThePart();
    void twoSeatsCannotReceiveTheSameBalance_data() { TestDb::engineData(); }
    void twoSeatsCannotReceiveTheSameBalance();
    void aStatusWrittenInChineseIsUnderstoodInEnglish_data() { TestDb::engineData(); }
    void aStatusWrittenInChineseIsUnderstoodInEnglish();
    void anOrderFromAPurchaseRequestReceivesTheRequestsLines_data() { TestDb::engineData(); }
    void anOrderFromAPurchaseRequestReceivesTheRequestsLines();
    void listsFindWhatTheUserTyped_data() { TestDb::engineData(); }
    void listsFindWhatTheUserTyped();

private:
    // One plant per engine for the run, its orders, receipts and stock movements removed before each case.
    QSqlDatabase plant(const QString &engine)
    {
        // The first case on an engine creates and fills its database and keeps the connection
        // name; later cases look it up by that name.
        if (!m_plants.contains(engine)) {
            QSqlDatabase db = TestDb::create(engine);
            PurchasingFixture::fill(db);
            m_plants.insert(engine, db.connectionName());
        }
        QSqlDatabase db = QSqlDatabase::database(m_plants.value(engine));
        // Empties every table the cases write, the request tables one case fills by hand included,
        // so GRN numbering and row counts start afresh in each case.
        for (const char *table : {"dict_trans", "po_HandQty", "wo_receive", "wo_adjustment", "wo_Direct",
                                  "po_POInv", "po_PODirect", "wo_PurchaseOrder", "po_PORequestInv",
                                  "po_PORequestDirect", "po_PORequestMaster"})
            TestDb::scalar(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Restores the average prices and work order costs that the repricing and charging cases
        // change, so each case starts from the same figures.
        TestDb::scalar(db, "UPDATE base_stockcode SET AvgPrice = 3 WHERE StockNo = 'SEAL-40'");
        TestDb::scalar(db, "UPDATE base_stockcode SET AvgPrice = 12.5 WHERE StockNo = 'BRG-6205'");
        TestDb::scalar(db, "UPDATE base_workorders SET WODICost = 0");
        return db;
    }
    // Engine name to connection name, one entry per engine used in the run.
    QHash<QString, QString> m_plants;
};

void TestReceiving::receivedAndCancelledCompleteTheLineAndTheOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3)});

    // 4 of 10 received: partly delivered, the first GRN ever, 4 in stock and in hand.
    Outcome out = ReceiveItem(db, receipt(po, line(db, po), 4, 3), w);
    QCOMPARE(out.grnNo, QStringLiteral("0000000001"));
    QCOMPARE(out.deliveryStatus, QStringLiteral("Partial Delivery"));
    QVERIFY(!out.completed);
    QCOMPARE(lineStatus(line(db, po)), LineStatus::PartialDelivery);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(), QStringLiteral("Partial Delivery"));
    // The receipt row carries the order's vendor and the received quantity, and exactly one such
    // row exists.
    QCOMPARE(rows(db,
                  "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'SEAL-40' AND QtyRec = 4 "
                  "AND Vendor = 'ACME' AND PONo = :po",
                  {{":po", po}}),
             1);
    // po_HandQty holds the quantity in hand for the order: 4 after this receipt.
    QCOMPARE(TestDb::scalar(db, "SELECT HandQty FROM po_HandQty WHERE PONo = :po", {{":po", po}}).toDouble(),
             4.0);

    // The other 6 cancelled: the line is fully delivered, the order complete; stock and hand stay at 4
    // and the GRN stays.
    out = CancelItem(db, cancellation(po, line(db, po), 6), w);
    // A cancellation reuses the order's GRN instead of taking a new one.
    QCOMPARE(out.grnNo, QStringLiteral("0000000001"));
    QVERIFY(out.completed);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(), QStringLiteral("Completed"));
    const LineBalance done = line(db, po);
    QCOMPARE(done.received, m(4));
    // Cancelled quantities are kept negative, so ordered 10, received 4 and cancelled −6 leave a
    // balance of 0.
    QCOMPARE(done.cancelled, m(-6));
    QCOMPARE(done.balance(), Money());
    QCOMPARE(lineStatus(done), LineStatus::FullDelivery);
    QCOMPARE(done.lastReceived, kReceiveDay);
    QVERIFY(orderSummary(lineBalances(db, po)).complete());
    // The cancellation is one transaction row at unit price 0 with status Cancelled.
    QCOMPARE(rows(db,
                  "SELECT COUNT(*) FROM dict_trans WHERE PONO = :po AND Qty = -6 AND UnitPrice = 0 "
                  "AND Status = 'Cancelled'",
                  {{":po", po}}),
             1);
    // No stock receipt row is added for it, so wo_receive still holds only the first receipt.
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_receive"), 1);
    QCOMPARE(TestDb::scalar(db, "SELECT HandQty FROM po_HandQty WHERE PONo = :po", {{":po", po}}).toDouble(),
             4.0);
    // Receive-all on a completed order is refused with its own key.
    QCOMPARE(refusal([&] { ReceiveAll(db, all(po), w); }), QStringLiteral("MESSAGE_POREC_ALL_COMPLETED"));

    // The next order's first row, a cancellation, takes the next GRN.
    const QString next = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("BRG-6205", 2, 10)});
    // The second order's first row is a cancellation, and it still takes a fresh GRN, 0000000002,
    // which is also stored on that order.
    QCOMPARE(CancelItem(db, cancellation(next, line(db, next), 1), w).grnNo, QStringLiteral("0000000002"));
    QCOMPARE(orderColumn(db, next, "GRNNo").toString(), QStringLiteral("0000000002"));
}

void TestReceiving::fractionsCompleteALineExactly()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    // 0.3 is ordered at 3.00 and received as 0.1 then 0.2. In doubles 0.1 + 0.2 differs from 0.3,
    // so the completion and the zero balance show that the sums go through Money.
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 0.3, 3)});
    ReceiveItem(db, receipt(po, line(db, po), 0.1, 3), w);
    const Outcome out = ReceiveItem(db, receipt(po, line(db, po), 0.2, 3), w);
    QVERIFY(out.completed);
    QCOMPARE(line(db, po).balance(), Money());
    // With the balance at exactly zero, even 0.0001 more is refused as over the balance.
    QCOMPARE(refusal([&] { ReceiveItem(db, receipt(po, line(db, po), 0.0001, 3), w); }),
             QStringLiteral("MESSAGE_PROEC_QTYLARGERTHANBALANCE"));
}

void TestReceiving::refusalsWriteNothing_data()
{
    // Each row names the action (item, all or cancel), the quantity and price, the received date
    // (the cancellation date for cancel rows), the invoice date and the expected key, which is
    // empty when the entry must go through. Rows for all leave quantity and price at 0, since
    // receive-all takes the open balance.
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("action");
            QTest::addColumn<double>("qty");
            QTest::addColumn<double>("price");
            QTest::addColumn<QDate>("received");
            QTest::addColumn<QDate>("invoice");
            QTest::addColumn<QString>("key");
        },
        [](const TestDb::EngineRow &row) {
            const QDate early = kOrderDay.addDays(-1);
            const QDate none;
            row("item received before the order date")
                << "item" << 1.0 << 3.0 << early << none << "MESSAGE_POREC_RECDATELARGER";
            row("all received before the order date")
                << "all" << 0.0 << 0.0 << early << none << "MESSAGE_POREC_RECDATELARGER";
            row("cancelled before the order date")
                << "cancel" << 1.0 << 0.0 << early << none << "MESSAGE_POCAN_CANDATELARGER";
            row("item received on the order date") << "item" << 1.0 << 3.0 << kOrderDay << none << "";
            row("invoice on the received date") << "item" << 1.0 << 3.0 << kReceiveDay << kReceiveDay << "";
            row("invoice a day before the received date")
                << "item" << 1.0 << 3.0 << kReceiveDay << kReceiveDay.addDays(-1)
                << "MESSAGE_POREC_SUPPDATESMALLERTHENRECDATE";
            // An invoice dated before the order is also before the received date; the expected key
            // shows that the order-date check is the one reported.
            row("invoice before the order date")
                << "item" << 1.0 << 3.0 << kReceiveDay << early << "MESSAGE_POREC_SUPPLIERDATE";
            row("all: invoice on the received date")
                << "all" << 0.0 << 0.0 << kReceiveDay << kReceiveDay << "";
            row("all: invoice a day before the received date")
                << "all" << 0.0 << 0.0 << kReceiveDay << kReceiveDay.addDays(-1)
                << "MESSAGE_POREC_ALL_SUPPDATELARGERTHENREC";
            // QDate() is null, the case of a received date left blank.
            row("no received date") << "item" << 1.0 << 3.0 << QDate() << none
                                    << "MESSAGE_POREC_ENTERRECDATE";
            row("nothing received") << "item" << 0.0 << 3.0 << kReceiveDay << none
                                    << "MESSAGE_POREC_ENTERRECITEMQTY";
            row("a negative receipt")
                << "item" << -2.0 << 3.0 << kReceiveDay << none << "MESSAGE_QTYMUSTBEPOSITIVE";
            // 10.5 is over the line's balance of 10.
            row("more than the balance")
                << "item" << 10.5 << 3.0 << kReceiveDay << none << "MESSAGE_PROEC_QTYLARGERTHANBALANCE";
            row("no price") << "item" << 1.0 << 0.0 << kReceiveDay << none << "MESSAGE_POREC_ENTERPRICE";
            row("a negative price") << "item" << 1.0 << -3.0 << kReceiveDay << none
                                    << "MESSAGE_PO_PRICEMUSTBEPOSITIVE";
            row("nothing cancelled") << "cancel" << 0.0 << 0.0 << kReceiveDay << none
                                     << "MESSAGE_POCAN_ENTERQTY";
            row("a negative cancellation")
                << "cancel" << -1.0 << 0.0 << kReceiveDay << none << "MESSAGE_QTYMUSTBEPOSITIVE";
            // 11 is more than the balance of 10.
            row("more cancelled than the balance")
                << "cancel" << 11.0 << 0.0 << kReceiveDay << none << "MESSAGE_POCAN_LARGERTHANQTY";
        });
}

void TestReceiving::refusalsWriteNothing()
{
    QFETCH(QString, engine);
    QFETCH(QString, action);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(QDate, received);
    QFETCH(QDate, invoice);
    QFETCH(QString, key);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    const LineBalance l = line(db, po);
    // Only the dates are overridden on the helper's entry; a cancellation takes received as its
    // date and has no invoice date.
    const QString got = refusal([&] {
        if (action == "item") {
            Receipt r = receipt(po, l, qty, price);
            r.receivedDate = received;
            r.invoiceDate = invoice;
            ReceiveItem(db, r, w);
        } else if (action == "all") {
            ReceiveAllEntry e = all(po);
            e.receivedDate = received;
            e.invoiceDate = invoice;
            ReceiveAll(db, e, w);
        } else {
            Cancellation c = cancellation(po, l, qty);
            c.date = received;
            CancelItem(db, c, w);
        }
    });
    QCOMPARE(got, key);
    // An accepted entry writes one transaction row and one stock receipt row. A refused one writes
    // neither, leaves GRNNo null and keeps the status at No Delivery. An accepted receive-all
    // takes all 10 and completes the order, while an accepted single receipt of 1 leaves it partly
    // delivered. No cancel row is accepted, so for cancellations only the nothing-written side is
    // checked.
    const int written = key.isEmpty() ? 1 : 0;
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM dict_trans"), written);
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_receive"), written);
    QCOMPARE(orderColumn(db, po, "GRNNo").isNull(), !written);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(),
             written ? (action == "all" ? QStringLiteral("Completed") : QStringLiteral("Partial Delivery"))
                     : QStringLiteral("No Delivery"));
}

void TestReceiving::receiveAllTakesOnlyOpenLinesAtTheirNetPrice()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    // A service line tied to work order 0000000001, which receive-all charges below.
    PurchaseOrderRules::Line service = PurchasingFixture::service("Rewind motor", 1, 250);
    service.workOrderNo = "0000000001";
    // SEAL-40 is 5 at 3.00, BRG-6205 is 2 at 10.00 less 10 %, and the service is 1 at 250.
    const QString po =
        PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 5, 3),
                                                PurchasingFixture::part("BRG-6205", 2, 10, 10), service});
    ReceiveItem(db, receipt(po, line(db, po), 5, 3), w); // SEAL-40 in full

    // SEAL-40 has no balance left, so receive-all writes rows only for the bearing and the
    // service. With the earlier receipt that makes three transaction rows, and SEAL-40 still has a
    // single stock receipt.
    const Outcome out = ReceiveAll(db, all(po), w);
    QVERIFY(out.completed);
    QCOMPARE(out.grnNo, QStringLiteral("0000000001"));
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM dict_trans"), 3);
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'SEAL-40'"), 1);
    // The bearing goes in at its net price: 10 less 10 % is 9.
    QCOMPARE(
        rows(db,
             "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'BRG-6205' AND QtyRec = 2 AND Price1 = 9"),
        1);
    // The direct row is written at its unit price with the receive-all delivery order number.
    QCOMPARE(rows(db,
                  "SELECT COUNT(*) FROM dict_trans WHERE DirectOrPart = -1 AND Qty = 1 AND UnitPrice = 250 "
                  "AND DoNo = 'DO-9'"),
             1);
    // The open work order of the direct line is charged, its stored total kept with the rows.
    QCOMPARE(TestDb::scalar(db, "SELECT WODICost FROM base_workorders WHERE WorkorderNo = '0000000001'")
                 .toDouble(),
             250.0);
    // Every line, the service included, ends with a zero balance.
    for (const LineBalance &l : lineBalances(db, po))
        QCOMPARE(l.balance(), Money());
}

void TestReceiving::aClosedWorkOrderIsChargedOnlyWhenTheUserSaidYes_data()
{
    // Two rows per engine: the user answers No, then Yes, to charging the closed work order.
    TestDb::engineData([] { QTest::addColumn<bool>("charge"); },
                       [](const TestDb::EngineRow &row) {
                           row("answered No") << false;
                           row("answered Yes") << true;
                       });
}

void TestReceiving::aClosedWorkOrderIsChargedOnlyWhenTheUserSaidYes()
{
    QFETCH(QString, engine);
    QFETCH(bool, charge);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    PurchaseOrderRules::Line service = PurchasingFixture::service("Rewind motor", 2, 125);
    service.workOrderNo = "0000000001";
    const QString po = PurchasingFixture::authorisedOrder(db, {service});
    // The work order was closed after the line was ordered.
    TestDb::scalar(db, "UPDATE po_PODirect SET WONo = '0000000002' WHERE POno = :po", {{":po", po}});

    // closedWorkOrders reports the moved line with the closed order's number, its status name and
    // the line id.
    const QVector<ClosedWorkOrder> closed = closedWorkOrders(db, po, 2);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed[0].workOrderNo, QStringLiteral("0000000002"));
    QCOMPARE(closed[0].statusName, QStringLiteral("Closed"));
    QCOMPARE(closed[0].lineId, line(db, po, LineKind::Direct).id);

    // charge carries the user's answer; the direct line writes its transaction row either way.
    ReceiveItem(db, receipt(po, line(db, po, LineKind::Direct), 2, 125), w, charge);
    QCOMPARE(
        rows(db, "SELECT COUNT(*) FROM dict_trans WHERE PONO = :po AND DirectOrPart = -1", {{":po", po}}), 1);
    // Only a Yes writes the charge row to the closed work order and adds 2 × 125 = 250 to its
    // cost, which plant() reset to 0.
    QCOMPARE(rows(db,
                  "SELECT COUNT(*) FROM wo_Direct WHERE WONo = '0000000002' AND PRNo = :po AND Qty = 2 "
                  "AND Price = 125 AND StockDesc = 'Rewind motor'",
                  {{":po", po}}),
             charge ? 1 : 0);
    QCOMPARE(TestDb::scalar(db, "SELECT WODICost FROM base_workorders WHERE WorkorderNo = '0000000002'")
                 .toDouble(),
             charge ? 250.0 : 0.0);
    // A direct line puts nothing into stock, so neither answer writes a stock receipt row.
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_receive"), 0);
}

void TestReceiving::aGoodsReceiptRepricesThePart_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<double>("balance");
            QTest::addColumn<double>("average");
            QTest::addColumn<double>("qty");
            QTest::addColumn<double>("price");
            QTest::addColumn<QString>("expected"); // the new average, or the refusal
        },
        [](const TestDb::EngineRow &row) {
            // (10 × 5.00 + 10 × 6.00) / 20 = 5.50.
            row("10 at 5.00, 10 more at 6.00") << 10.0 << 5.0 << 10.0 << 6.0 << "5.50";
            // With nothing in stock, the received price becomes the average.
            row("no stock takes the price") << 0.0 << 5.0 << 4.0 << 6.0 << "6.00";
            // With −4 in stock, the old quantity counts by its magnitude: (4 × 5.00 + 8 × 7.00) /
            // (−4 + 8) = 76 / 4 = 19.00.
            row("-4 at 5.00, 8 at 7.00: |B| over B") << -4.0 << 5.0 << 8.0 << 7.0 << "19.00";
            // −4 + 4 leaves a balance of 0 to divide by, so the receipt is refused.
            row("-4 at 5.00, 4 at 7.00 divides by 0")
                << -4.0 << 5.0 << 4.0 << 7.0 << "MESSAGE_AVERAGEPRICEDIVZERO";
        });
}

void TestReceiving::aGoodsReceiptRepricesThePart()
{
    QFETCH(QString, engine);
    QFETCH(double, balance);
    QFETCH(double, average);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(QString, expected);
    QSqlDatabase db = plant(engine);
    const QString po =
        PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, price)});
    // setStock runs after the order is made, so the stock and average come from the case row and
    // not from plant()'s reset.
    setStock(db, "SEAL-40", balance, average);
    const QString refused =
        refusal([&] { ReceiveItem(db, receipt(po, line(db, po), qty, price), english(db)); });
    const Money stored = Money::fromVariant(
        TestDb::scalar(db, "SELECT AvgPrice FROM base_stockcode WHERE StockNo = 'SEAL-40'"));
    // One comparison covers both outcomes: the stored average as text when accepted, the key when
    // refused.
    QCOMPARE(refused.isEmpty() ? stored.toString() : refused, expected);
    if (!refused.isEmpty()) {
        // Rolled back whole: no row, no GRN, the price as it was.
        QCOMPARE(stored, m(average));
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM dict_trans"), 0);
        QVERIFY(orderColumn(db, po, "GRNNo").isNull());
    }
}

void TestReceiving::twoSeatsCannotReceiveTheSameBalance()
{
    QFETCH(QString, engine);
    // This case uses its own shared database instead of plant(), because the seats' threads open
    // further connections to the same data.
    QSqlDatabase db = TestDb::createShared(engine);
    PurchasingFixture::fill(db);
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    // 4 of 10 are received first, so open holds a balance of 6 that both seats then try to
    // receive.
    ReceiveItem(db, receipt(po, line(db, po), 4, 3), english(db));
    const LineBalance open = line(db, po);

    // Both seats saw a balance of 6 and receive it while a third holds the order; once it lets go, one
    // of them gets the 6 and the other finds nothing left.
    std::atomic<int> opened{0};
    // opened counts the seats whose connection is ready; go releases them together once the main
    // thread holds the lock.
    std::atomic<bool> go{false};
    QString outcome[2];
    QVector<QThread *> seats;
    for (int i = 0; i < 2; ++i) {
        // Each seat opens its own named connection inside its thread. The inner block ends before
        // removeDatabase, so no handle to the connection is alive when it is removed; Qt warns
        // otherwise.
        seats << QThread::create([&, i] {
            const QString name = QStringLiteral("seat%1").arg(i);
            {
                QSqlDatabase s = TestDb::openAnotherSeat(db, name);
                const Words w = english(s);
                ++opened;
                while (!go)
                    QThread::yieldCurrentThread();
                // Both seats receive against the same line read before the threads started.
                outcome[i] = refusal([&] { ReceiveItem(s, receipt(po, open, 6, 3), w); });
            }
            QSqlDatabase::removeDatabase(name);
        });
        seats.last()->start();
    }
    // Waits until both connections are open, so neither seat's setup overlaps the lock taken next.
    while (opened < 2)
        QThread::yieldCurrentThread();
    {
        // The main connection locks the order inside a transaction, releases the seats and holds
        // the lock for 400 ms, which gives both time to reach ReceiveItem before it commits.
        TransactionGuard tx(db);
        QVERIFY(PurchaseOrderRules::lockOrder(tx, db, po));
        go = true;
        QThread::msleep(400);
        tx.commit();
    }
    for (QThread *t : seats) {
        // Each seat gets 30 s to finish; a seat still blocked then fails the case instead of
        // hanging it.
        QVERIFY(t->wait(30000));
        delete t;
    }
    // Which seat wins is not fixed, so the outcomes are sorted; the empty success string sorts
    // before the refusal key.
    QStringList got{outcome[0], outcome[1]};
    got.sort();
    QCOMPARE(got, QStringList({QString(), QStringLiteral("MESSAGE_PROEC_QTYLARGERTHANBALANCE")}));
    // Only one 6 went in: 4 + 6 = 10 received, and the stock receipts sum to 10.
    QCOMPARE(line(db, po).received, m(10));
    QCOMPARE(TestDb::scalar(db, "SELECT SUM(QtyRec) FROM wo_receive").toDouble(), 10.0);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(), QStringLiteral("Completed"));
}

void TestReceiving::aStatusWrittenInChineseIsUnderstoodInEnglish()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words chinese = Words::read(db, 1);
    const Words w = english(db);
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    // The receipt is written with the Words read for language 1, so the order's status is stored
    // in those words.
    ReceiveItem(db, receipt(po, line(db, po), 4, 3), chinese);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(), chinese.current.partialDelivery);
    // The Chinese receipt row counts for the English seat, which completes the order.
    QCOMPARE(line(db, po).received, m(4));
    // Receive-all with the same words takes the 6 left, and the completed status is stored in that
    // language.
    QVERIFY(ReceiveAll(db, all(po), chinese).completed);
    QCOMPARE(orderColumn(db, po, "DStatus").toString(), QStringLiteral("已完成"));
    // The English seat still sees the order as complete and refuses receive-all.
    QCOMPARE(refusal([&] { ReceiveAll(db, all(po), w); }), QStringLiteral("MESSAGE_POREC_ALL_COMPLETED"));

    ReceivingFilter f;
    // A completed order drops out of the default list but shows under ReadyForInvoicing.
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList());
    f.view = ReceivingFilter::View::ReadyForInvoicing;
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList{po});
    TransactionFilter t;
    // The English status name matches both receipt rows written with the other words; no row is a
    // cancellation.
    t.status = "Received";
    QCOMPARE(TestDb::column(db, transactions(t)).size(), 2);
    t.status = "Cancelled";
    QCOMPARE(TestDb::column(db, transactions(t)).size(), 0);
}

void TestReceiving::anOrderFromAPurchaseRequestReceivesTheRequestsLines()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    // A purchase request with one bearing line, inserted directly; the order is tied to it through
    // MasterPRNo afterwards.
    TestDb::insert(db, "po_PORequestMaster",
                   {{"POReqNo", "PR-7"}, {"Supplier", "ACME"}, {"DStatus", "No Delivery"}});
    TestDb::insert(db, "po_PORequestInv",
                   {{"POReqNo", "PR-7"},
                    {"PartNo", "BRG-6205"},
                    {"PartDesc", "Bearing"},
                    {"Qty", 3},
                    {"UnitPrice", 11}});
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 1, 3)});
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET MasterPRNo = 'PR-7' WHERE PONo = :po", {{":po", po}});
    const qlonglong reqId = TestDb::scalar(db, "SELECT POReqId FROM po_PORequestInv").toLongLong();

    // Once tied, the order's balances come from the request's lines: one line, whose id is the
    // request line's POReqId, in place of the order's own SEAL-40 line.
    const QVector<LineBalance> lines = lineBalances(db, po);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].id, reqId);
    QCOMPARE(lines[0].partNo, QStringLiteral("BRG-6205"));
    QVERIFY(ReceiveAll(db, all(po), w).completed);
    // The transaction row carries PODR = -1 and the request line's id in POItemId, received in
    // full at 3.
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM dict_trans WHERE PODR = -1 AND POItemId = :id AND Qty = 3",
                  {{":id", reqId}}),
             1);
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'BRG-6205' AND QtyRec = 3"), 1);
    // Completing the order also completes the request.
    QCOMPARE(TestDb::scalar(db, "SELECT DStatus FROM po_PORequestMaster WHERE POReqNo = 'PR-7'").toString(),
             QStringLiteral("Completed"));
    // The bearing row is listed under its part number, not under the direct text.
    QCOMPARE(TestDb::column(db, orderTransactions(po, "(direct)")), QStringList{"BRG-6205"});
}

void TestReceiving::listsFindWhatTheUserTyped()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const Words w = english(db);
    PurchaseOrderRules::Line service = PurchasingFixture::service("Rewind 100% motor", 1, 250);
    const QString a =
        PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3), service});
    // Order b is authorised on a later day, which the date filters below pick out.
    const QString b = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("BRG-6205", 1, 10)},
                                                         QDate(2026, 4, 2));
    // a ends partly delivered (4 of 10 seals, the service in full), and b is completed under GRN
    // 0000000002.
    ReceiveItem(db, receipt(a, line(db, a), 4, 3), w);
    ReceiveItem(db, receipt(a, line(db, a, LineKind::Direct), 1, 250), w);
    ReceiveAllEntry whole = all(b);
    whole.receivedDate = QDate(2026, 4, 3);
    ReceiveAll(db, whole, w);

    ReceivingFilter f;
    // The default view lists only orders still open for receiving.
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList{a});
    f.view = ReceivingFilter::View::All;
    QCOMPARE(TestDb::column(db, receivingList(f, w)), (QStringList{a, b}));
    // A typed % is matched literally rather than as a wildcard, so it finds no GRN.
    f.grnNo = "%";
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList());
    // A fragment of a GRN finds the order whose number contains it.
    f.grnNo = "0002";
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList{b});
    // Resets the filter so that only the authorised date range applies.
    f = {};
    f.view = ReceivingFilter::View::All;
    f.authorisedFrom = QDate(2026, 4, 2);
    f.authorisedTo = QDate(2026, 4, 2);
    QCOMPARE(TestDb::column(db, receivingList(f, w)), QStringList{b});

    // The order's rows: the part's number, and the direct kind text for the direct line.
    QStringList parts = TestDb::column(db, orderTransactions(a, "(direct)"));
    parts.sort();
    QCOMPARE(parts, (QStringList{"(direct)", "SEAL-40"}));
    TransactionFilter t;
    t.partNo = "SEAL-40";
    // The part filter keeps a single row, a's SEAL-40 receipt, reported under its order number.
    QCOMPARE(TestDb::column(db, transactions(t)), QStringList{a});
    t = {};
    // A one-day order range finds b's row; up to kOrderDay finds a's two rows and none of b's.
    t.orderFrom = t.orderTo = QDate(2026, 4, 2);
    QCOMPARE(TestDb::column(db, transactions(t)), QStringList{b});
    t = {};
    t.orderTo = kOrderDay;
    QCOMPARE(TestDb::column(db, transactions(t)).size(), 2);
}

QTEST_GUILESS_MAIN(TestReceiving)
#include "tst_receiving.moc"
