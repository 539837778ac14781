/*
 * Tests the purchase order rules directly on databases without any forms: line cost rounding,
 * numbering per order-date year, numbering from two connections at once, line validation, storing
 * and editing lines, authorisation, cancellation and reorder proposals. Rules refuse by throwing
 * DbError. refusal() turns that into its message key, so data rows compare keys as strings, with
 * an empty string meaning accepted. Most cases take their database from plant(), which builds and
 * fills one database per engine once, then empties the order and receipt tables before each case,
 * so numbering starts again at P26-00001.
 */
#include "PurchasingFixture.h"
#include "data/DbError.h"
#include "data/Numbering.h"
#include "data/PasswordHash.h"
#include "data/TransactionGuard.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "support/TestDb.h"

#include <QThread>
#include <QtTest>
#include <atomic>

using namespace PurchaseOrderRules;
using PurchasingFixture::m;

// Registers Line so it can be a QTest data column.
Q_DECLARE_METATYPE(PurchaseOrderRules::Line)

namespace
{

// Returns the DbError's message key, or "(error) " plus its text when it has no key, so an
// unexpected database error shows in the comparison instead of passing as an empty string. It
// returns empty when nothing is thrown; other exception types pass through.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.messageKey().isEmpty() ? QStringLiteral("(error) ") + e.text() : e.messageKey();
    }
    return {};
}

StatusTexts english(QSqlDatabase db)
{
    // Status words in language 2, the English seat.
    return StatusTexts::read(db, 2);
}

// An order header stored under a number of our choosing (numbering cases).
void storedOrder(QSqlDatabase db, const QString &no, const QDate &orderDate)
{
    // Written straight into the table, bypassing the numbering, so a case can lay down whatever
    // numbers it needs. Authorise 0 stores the order as not yet authorised.
    TestDb::insert(
        db, "wo_PurchaseOrder",
        {{"PONo", no}, {"Supplier", "ACME"}, {"OrderDate", DbTime::text(orderDate)}, {"Authorise", 0}});
}

QString create(QSqlDatabase db, const QVector<Line> &lines, const QDate &day = QDate(2026, 3, 10))
{
    return CreateOrder(db, PurchasingFixture::header(day), lines, english(db));
}

QVariant column(QSqlDatabase db, const QString &po, const char *col)
{
    return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM wo_PurchaseOrder WHERE PONo = :no").arg(col),
                          {{":no", po}});
}

} // namespace

class TestPurchaseOrderRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }

    void lineCostRoundsEachStepAndStoresTwoDecimals_data();
    void lineCostRoundsEachStepAndStoresTwoDecimals();
    void ordersAreNumberedByTheYearOfTheirOrderDate_data();
    void ordersAreNumberedByTheYearOfTheirOrderDate();
    void aSecondSeatWaitsForTheSeriesAndTakesTheNextNumber_data() { TestDb::engineData(); }
    void aSecondSeatWaitsForTheSeriesAndTakesTheNextNumber();
    void linesAreCheckedBeforeTheyAreStored_data();
    void linesAreCheckedBeforeTheyAreStored();
    void newOrderIsStoredWithItsLinesAndStatuses_data() { TestDb::engineData(); }
    void newOrderIsStoredWithItsLinesAndStatuses();
    void editingALineUpdatesItInPlaceOrLeavesItAsItWas_data() { TestDb::engineData(); }
    void editingALineUpdatesItInPlaceOrLeavesItAsItWas();
    void authorisationChecksThePersonAndTheStoredTotal_data();
    void authorisationChecksThePersonAndTheStoredTotal();
    void cancellationIsRefusedOnceGoodsWereReceived_data() { TestDb::engineData(); }
    void cancellationIsRefusedOnceGoodsWereReceived();
    void proposalsAddTheReorderQuantityOrSayWhyNot_data() { TestDb::engineData(); }
    void proposalsAddTheReorderQuantityOrSayWhyNot();

private:
    // One plant per engine for the run, its orders and receipts removed before each case.
    QSqlDatabase plant(const QString &engine)
    {
        // Only the connection name is kept. Each later call looks the connection up again and
        // reuses the filled database instead of building it again.
        if (!m_plants.contains(engine)) {
            QSqlDatabase db = TestDb::create(engine);
            PurchasingFixture::fill(db);
            m_plants.insert(engine, db.connectionName());
        }
        QSqlDatabase db = QSqlDatabase::database(m_plants.value(engine));
        // Rows that name an order are deleted before the order headers themselves; the fixture's
        // master data stays.
        for (const char *table : {"dict_trans", "wo_receive", "po_POInv", "po_PODirect", "wo_PurchaseOrder"})
            TestDb::scalar(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        return db;
    }
    QHash<QString, QString> m_plants;
};

void TestPurchaseOrderRules::lineCostRoundsEachStepAndStoresTwoDecimals_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("disc");
    QTest::addColumn<int>("tax");
    QTest::addColumn<double>("cost");
    // 10 × 5 = 50, less 10 % is 45, plus 5 % tax is 47.25.
    QTest::newRow("10 x 5.00 less 10 % plus 5 %") << 10.0 << 5.0 << 10 << 5 << 47.25;
    QTest::newRow("no discount or tax") << 3.0 << 2.5 << 0 << 0 << 7.5;
    // 1.005 lies exactly halfway and must come out as 1.01, not 1.00.
    QTest::newRow("half a cent rounds up") << 1.0 << 1.005 << 0 << 0 << 1.01;
    // 0.99 × 1.07 = 1.0593, which rounds to 1.06.
    QTest::newRow("fractions of a cent after tax") << 1.0 << 0.99 << 0 << 7 << 1.06;
    // A 100 % discount leaves 0, and tax on 0 stays 0.
    QTest::newRow("all discounted") << 2.0 << 10.0 << 100 << 5 << 0.0;
}

void TestPurchaseOrderRules::lineCostRoundsEachStepAndStoresTwoDecimals()
{
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(int, disc);
    QFETCH(int, tax);
    QFETCH(double, cost);
    QCOMPARE(lineCost(m(qty), m(price), disc, tax), m(cost));
}

void TestPurchaseOrderRules::ordersAreNumberedByTheYearOfTheirOrderDate_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QStringList>("stored");
            QTest::addColumn<QDate>("orderDate");
            QTest::addColumn<QString>("expected");
        },
        [](const TestDb::EngineRow &row) {
            // Each engine gets these rows. All stored headers are dated 2026-01-01, so the series
            // a number belongs to comes from its prefix, not from the stored date.
            row("first of a year after last year's")
                << QStringList{"P26-00041"} << QDate(2027, 1, 2) << "P27-00001";
            // P27-00003 does not count for an order dated in 2026; the prefix follows the new
            // order's date.
            row("31 December continues its year")
                << QStringList{"P26-00041", "P27-00003"} << QDate(2026, 12, 31) << "P26-00042";
            // The highest number is taken by value, not the last one inserted, and the next number
            // keeps five digits.
            row("00099 to 00100") << QStringList{"P26-00099", "P26-00007"} << QDate(2026, 5, 1)
                                  << "P26-00100";
            // Only five-digit suffixes count, so P26-9 and P26-0000X are ignored and the next
            // number follows 00005.
            row("other shapes do not count")
                << QStringList{"P26-00005", "P26-9", "P26-0000X"} << QDate(2026, 5, 1) << "P26-00006";
            // No number is left after 99999, so the order is refused.
            row("a full year is refused")
                << QStringList{"P26-99999"} << QDate(2026, 5, 1) << "MESSAGE_PO_YEARFULL";
        });
}

void TestPurchaseOrderRules::ordersAreNumberedByTheYearOfTheirOrderDate()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, stored);
    QFETCH(QDate, orderDate);
    QFETCH(QString, expected);
    QSqlDatabase db = plant(engine);
    for (const QString &no : stored)
        storedOrder(db, no, QDate(2026, 1, 1));
    QString got;
    const QString refused =
        refusal([&] { got = create(db, {PurchasingFixture::part("SEAL-40", 1, 3)}, orderDate); });
    // Puts the number and the refusal key into one comparison against the expected column.
    QCOMPARE(refused.isEmpty() ? got : refused, expected);
    // A refused order must add no header at all.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_PurchaseOrder"),
             stored.size() + (refused.isEmpty() ? 1 : 0));
}

void TestPurchaseOrderRules::aSecondSeatWaitsForTheSeriesAndTakesTheNextNumber()
{
    QFETCH(QString, engine);
    // A database that a second connection can open, as the second seat needs.
    QSqlDatabase db = TestDb::createShared(engine);
    PurchasingFixture::fill(db);

    // The first seat holds the series while it writes P26-00001; the second seat's order, started
    // meanwhile, waits and takes the next number.
    std::atomic<bool> opened{false}, go{false};
    QString second;
    QThread *thread = QThread::create([&] {
        {
            // The inner block destroys s before removeDatabase is called, and the connection is
            // opened, used and removed on this thread only.
            QSqlDatabase s = TestDb::openAnotherSeat(db, QStringLiteral("second"));
            opened = true;
            while (!go)
                QThread::yieldCurrentThread();
            try {
                second = CreateOrder(s, PurchasingFixture::header(),
                                     {PurchasingFixture::part("SEAL-40", 1, 3)}, english(s));
            } catch (const DbError &e) {
                // A failure is stored as text, so the comparison below reports it instead of
                // crashing the thread.
                second = e.text();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
    });
    thread->start();
    while (!opened)
        QThread::yieldCurrentThread();
    QString first;
    {
        TransactionGuard tx(db);
        // Takes the next number inside the open transaction and writes the header through the
        // callback, so the series stays held until commit.
        first = Numbering::purchaseOrders().insert(
            tx, db, [&](const QString &no) { storedOrder(db, no, QDate(2026, 3, 1)); },
            Numbering::purchaseOrderPrefix(2026));
        go = true;
        // Keeps the transaction open while the second seat's CreateOrder starts, so that attempt
        // meets the held series.
        QThread::msleep(300);
        tx.commit();
    }
    // A 20 second bound keeps a deadlock from hanging the run; the verdict is checked only after
    // the thread object is deleted.
    const bool finished = thread->wait(20000);
    delete thread;
    QVERIFY(finished);
    QCOMPARE(first, QStringLiteral("P26-00001"));
    QCOMPARE(second, QStringLiteral("P26-00002"));
    // The second order's line is stored under the second number.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM po_POInv WHERE PONo = 'P26-00002'"), 1);
}

void TestPurchaseOrderRules::linesAreCheckedBeforeTheyAreStored_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<Line>("line");
            QTest::addColumn<QString>("key");
        },
        [](const TestDb::EngineRow &row) {
            using namespace PurchasingFixture;
            // The fixture has work order 0000000002 closed and 0000000001 open, as the row names
            // say.
            Line closedOrder = part("SEAL-40", 1, 3);
            closedOrder.workOrderNo = "0000000002";
            Line openOrder = service("Rewind motor", 1, 250);
            openOrder.workOrderNo = "0000000001";
            // A description of only spaces counts as none.
            Line noText = service("  ", 1, 5);
            // part takes number, quantity, price, then optional discount and tax percents.
            row("accepted part") << part("SEAL-40", 2, 3, 5, 10) << "";
            row("accepted service on an open order") << openOrder << "";
            row("closed work order") << closedOrder << "MESSAGE_PLEASEINPUTWONO";
            row("zero quantity") << part("SEAL-40", 0, 3) << "MESSAGE_PLEASEINPUTQUALITY";
            row("negative quantity") << part("SEAL-40", -2, 3) << "MESSAGE_QTYMUSTBEPOSITIVE";
            row("negative price") << part("SEAL-40", 2, -3) << "MESSAGE_PO_PRICEMUSTBEPOSITIVE";
            row("discount above 100") << part("SEAL-40", 2, 3, 101) << "MESSAGE_PO_PERCENTOUTOFRANGE";
            row("negative tax") << part("SEAL-40", 2, 3, 0, -5) << "MESSAGE_PO_PERCENTOUTOFRANGE";
            row("no description") << noText << "MESSAGE_INPUTDESCRIPTION";
            row("unknown part") << part("NOPE", 1, 3) << "MESSAGE_PLEASEINPUTPONO";
            // "brg-6205" clashes with the stored BRG-6205, so part numbers are compared regardless
            // of case.
            row("part already on the order") << part("brg-6205", 1, 3) << "MESSAGE_PARTNOEXISTS";
            // "CALIBRATION" clashes with the stored "Calibration" service line in the same way.
            row("same service again") << service("CALIBRATION", 1, 3) << "MESSAGE_ITEMEXISTS";
        });
}

void TestPurchaseOrderRules::linesAreCheckedBeforeTheyAreStored()
{
    QFETCH(QString, engine);
    QFETCH(Line, line);
    QFETCH(QString, key);
    QSqlDatabase db = plant(engine);
    const QString po = create(
        db, {PurchasingFixture::part("BRG-6205", 2, 12.5), PurchasingFixture::service("Calibration", 1, 40)});
    QCOMPARE(refusal([&] { AddLine(db, po, line, english(db)); }), key);
    // An accepted line makes a third line; a refused one leaves the two lines the order was
    // created with.
    QCOMPARE(orderLines(db, po).size(), key.isEmpty() ? 3 : 2);
}

void TestPurchaseOrderRules::newOrderIsStoredWithItsLinesAndStatuses()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const StatusTexts t = english(db);
    QCOMPARE(refusal([&] { create(db, {}); }), QStringLiteral("MESSAGE_PLEASEINPUTDETAILPURCHASE"));
    Header late = PurchasingFixture::header();
    late.expDate = late.orderDate.addDays(-1);
    QCOMPARE(refusal([&] { CreateOrder(db, late, {PurchasingFixture::part("SEAL-40", 1, 3)}, t); }),
             QStringLiteral("MESSAGE_ERROR_EXPDATESHOULDLARGERORDERD"));
    Header credit = PurchasingFixture::header();
    credit.deliveryCharge = m(-5);
    QCOMPARE(refusal([&] { CreateOrder(db, credit, {PurchasingFixture::part("SEAL-40", 1, 3)}, t); }),
             QStringLiteral("MESSAGE_PO_DCHARGESINVALID"));
    // A refused second line keeps the whole order out.
    QCOMPARE(
        refusal([&] {
            create(db, {PurchasingFixture::part("SEAL-40", 1, 3), PurchasingFixture::part("SEAL-40", 2, 3)});
        }),
        QStringLiteral("MESSAGE_PARTNOEXISTS"));
    // Refused attempts store nothing. The next order still gets P26-00001, so refusals use up no
    // number.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_PurchaseOrder"), 0);

    // The bearing line costs 10 × 5 less 10 % plus 5 % = 47.25, and the service's 0.335 is stored
    // rounded to 0.34, giving a total of 47.59. The 7.5 delivery charge is stored separately and
    // is not part of the total.
    const QString po = create(db, {PurchasingFixture::part("BRG-6205", 10, 5, 10, 5),
                                   PurchasingFixture::service("Rewind motor", 1, 0.335)});
    QCOMPARE(po, QStringLiteral("P26-00001"));
    QCOMPARE(column(db, po, "OrderStatus").toString(), t.notAuthorised);
    QCOMPARE(column(db, po, "DStatus").toString(), t.noDelivery);
    QCOMPARE(column(db, po, "Authorise").toInt(), 0);
    QCOMPARE(column(db, po, "POPD").toInt(), -1);
    QCOMPARE(column(db, po, "DCharges").toDouble(), 7.5);
    QCOMPARE(TestDb::scalar(db, "SELECT TotalPrice FROM po_POInv WHERE PONo = 'P26-00001'").toDouble(),
             47.25);
    QCOMPARE(TestDb::scalar(db, "SELECT TotalPrice FROM po_PODirect WHERE POno = 'P26-00001'").toDouble(),
             0.34);
    QCOMPARE(orderTotal(db, po), m(47.59));
}

void TestPurchaseOrderRules::editingALineUpdatesItInPlaceOrLeavesItAsItWas()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const StatusTexts t = english(db);
    const QString po =
        create(db, {PurchasingFixture::part("BRG-6205", 2, 12.5), PurchasingFixture::part("SEAL-40", 4, 3)});
    Line edited = orderLines(db, po).at(1);
    const qlonglong id = edited.id;
    edited.quantity = m(6);
    // The line keeps its id and its cost is recalculated: 6 × 3 = 18.00.
    ReplaceLine(db, po, LineKind::Part, edited, t);
    QCOMPARE(orderLines(db, po).at(1).id, id);
    QCOMPARE(orderLines(db, po).at(1).quantity, m(6));
    QCOMPARE(TestDb::scalar(db, "SELECT TotalPrice FROM po_POInv WHERE POId = :id", {{":id", id}}).toDouble(),
             18.0);

    // Made a duplicate of the other part: refused, the line stays as it was.
    edited.partNo = "BRG-6205";
    edited.quantity = m(9);
    QCOMPARE(refusal([&] { ReplaceLine(db, po, LineKind::Part, edited, t); }),
             QStringLiteral("MESSAGE_PARTNOEXISTS"));
    QCOMPARE(orderLines(db, po).at(1).partNo, QStringLiteral("SEAL-40"));
    QCOMPARE(orderLines(db, po).at(1).quantity, m(6));

    // A stock line turned into a service moves to the other table.
    Line asService = PurchasingFixture::service("Seal fitting", 1, 20);
    asService.id = id;
    // The kind passed is the kind the line had. The row leaves po_POInv for po_PODirect, leaving
    // one row in each table.
    ReplaceLine(db, po, LineKind::Part, asService, t);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM po_POInv"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM po_PODirect"), 1);
}

void TestPurchaseOrderRules::authorisationChecksThePersonAndTheStoredTotal_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<double>("price"); // one line of quantity 1
            QTest::addColumn<QString>("person");
            QTest::addColumn<QString>("password");
            QTest::addColumn<QString>("key");
        },
        [](const TestDb::EngineRow &row) {
            // The price is also the order total. BOSS's limit in the fixture equals 100, so
            // exactly 100 passes.
            row("total equal to the limit") << 100.0 << "BOSS"
                                            << "pw"
                                            << "";
            // 100.01 is over the limit by a single cent and is refused.
            row("one cent more") << 100.01 << "BOSS"
                                 << "pw"
                                 << "MESSAGE_AHTORIZEAMOUNTLESS";
            // Passwords are compared with their case.
            row("wrong password") << 10.0 << "BOSS"
                                  << "PW"
                                  << "MESSAGE_INVALIDPASSWORD";
            // The person's number is matched with its case, so "boss" is not BOSS.
            row("number in another case") << 10.0 << "boss"
                                          << "pw"
                                          << "MESSAGE_INVALIDPASSWORD";
            row("no right") << 10.0 << "CLERK"
                            << "pw"
                            << "MESSAGE_PERSONNOTELIGABLETOAUTHORIZE";
            // ANN has the right to authorise but no amount, so even 0.01 is over the limit.
            row("right without a limit") << 0.01 << "ANN"
                                         << "pw"
                                         << "MESSAGE_AHTORIZEAMOUNTLESS";
            row("no person") << 10.0 << ""
                             << "pw"
                             << "MESSAGE_INPURTUSER";
            row("no password") << 10.0 << "BOSS"
                               << ""
                               << "MESSAGE_INPURTPASSWORD";
        });
}

void TestPurchaseOrderRules::authorisationChecksThePersonAndTheStoredTotal()
{
    QFETCH(QString, engine);
    QFETCH(double, price);
    QFETCH(QString, person);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QSqlDatabase db = plant(engine);
    const StatusTexts t = english(db);
    const QString po = create(db, {PurchasingFixture::service("Overhaul", 1, price)});
    QCOMPARE(refusal([&] { Authorise(db, po, person, password, t); }), key);
    // Authorise changes from 0 to -1 only when the order is accepted.
    QCOMPARE(column(db, po, "Authorise").toInt(), key.isEmpty() ? -1 : 0);
    if (!key.isEmpty())
        return;
    QCOMPARE(column(db, po, "Authby").toString(), person);
    // TotalAmt is stored at authorisation: here one line of quantity 1 at the given price.
    QCOMPARE(column(db, po, "TotalAmt").toDouble(), price);
    QCOMPARE(column(db, po, "OrderStatus").toString(), t.authorised);
    QCOMPARE(column(db, po, "Status").toString(), t.active);
    QVERIFY(DbTime::toDate(column(db, po, "Date")).isValid());
    // Authorised once: not again, and its lines stay as they are.
    QCOMPARE(refusal([&] { Authorise(db, po, person, password, t); }),
             QStringLiteral("MESSAGE_PO_NOTEDITABLE"));
    QCOMPARE(refusal([&] { AddLine(db, po, PurchasingFixture::part("SEAL-40", 1, 3), t); }),
             QStringLiteral("MESSAGE_PO_NOTEDITABLE"));
}

// Cancellation of a draft, of an authorised order and of an order with a receipt row.
void TestPurchaseOrderRules::cancellationIsRefusedOnceGoodsWereReceived()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    const StatusTexts t = english(db);

    // Not authorised: cancelled without a password.
    const QString draft = create(db, {PurchasingFixture::part("SEAL-40", 1, 3)});
    // A draft needs no password: an empty string is passed.
    Cancel(db, draft, "CLERK", QString(), t);
    for (const char *c : {"Status", "OrderStatus", "DStatus"})
        QCOMPARE(column(db, draft, c).toString(), t.cancelled);
    QCOMPARE(column(db, draft, "CancelBy").toString(), QStringLiteral("CLERK"));
    QVERIFY(DbTime::toDate(column(db, draft, "CancelDate")).isValid());
    // A cancelled order can't be cancelled again.
    QCOMPARE(refusal([&] { Cancel(db, draft, "CLERK", QString(), t); }),
             QStringLiteral("MESSAGE_PO_NOTEDITABLE"));

    // Authorised: only with the user's password, and only before any receipt row.
    const QString po = create(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    Authorise(db, po, "BOSS", "pw", t);
    // For an authorised order, the order of checks gives a missing password before a wrong one.
    QCOMPARE(refusal([&] { Cancel(db, po, "CLERK", QString(), t); }),
             QStringLiteral("MESSAGE_INPURTPASSWORD"));
    QCOMPARE(refusal([&] { Cancel(db, po, "CLERK", "nope", t); }), QStringLiteral("MESSAGE_INVALIDPASSWORD"));
    const QString received = create(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    Authorise(db, received, "BOSS", "pw", t);
    // A partial receipt of 4 of the 10 ordered units against the order's first line.
    TestDb::insert(db, "dict_trans",
                   {{"PONO", received},
                    {"Qty", 4},
                    {"POItemId", orderLines(db, received).at(0).id},
                    {"DirectOrPart", 0},
                    {"RecDate", "2026-03-12 00:00:00"}});
    QCOMPARE(refusal([&] { Cancel(db, received, "CLERK", "pw", t); }),
             QStringLiteral("MESSAGE_DATAISEXISTSINRECEIVEFORM"));
    // The refused cancellation writes nothing.
    QCOMPARE(column(db, received, "CancelBy").isNull(), true);
    // The authorised order without receipts is cancelled with the clerk's own password.
    Cancel(db, po, "CLERK", "pw", t);
    QCOMPARE(column(db, po, "OrderStatus").toString(), t.cancelled);
}

void TestPurchaseOrderRules::proposalsAddTheReorderQuantityOrSayWhyNot()
{
    QFETCH(QString, engine);
    QSqlDatabase db = plant(engine);
    // BRG-6205 has no stock: at or below its minimum (1), proposed up to its maximum of 10. SEAL-40 has
    // no levels at all, so it shows with nothing to order.
    const QStringList high = TestDb::column(db, proposalStatement(Priority::High));
    QCOMPARE(high, (QStringList{"BRG-6205", "SEAL-40"}));
    TestDb::insert(
        db, "wo_receive",
        {{"Stockcode", "BRG-6205"}, {"Date", "2026-01-01 00:00:00"}, {"QtyRec", 3}, {"Price1", 12.5}});
    // After the bearing's receipt of 3 units, it still appears under normal priority.
    QCOMPARE(TestDb::column(db, proposalStatement(Priority::Normal)), QStringList{"BRG-6205"});

    // Quantity 7 at 12.50 gives a total of 87.50.
    const Line bearing = proposalLine("BRG-6205", "Bearing 6205", "pcs", m(7), m(12.5));
    QCOMPARE(proposalRefusal(bearing, {}), QString());
    QCOMPARE(bearing.total(), m(87.5));
    // An existing line for the same part, written in lower case, still blocks the proposal.
    QCOMPARE(proposalRefusal(bearing, {PurchasingFixture::part("brg-6205", 1, 1)}),
             QStringLiteral("MESSAGE_THISPARTHASBEENSELECTED"));
    // A proposal with nothing to order is refused, and so is one with no price.
    QCOMPARE(proposalRefusal(proposalLine("SEAL-40", "Seal", "pcs", m(0), m(3)), {}),
             QStringLiteral("MESSAGE_PO_PROPOSALNOQTY"));
    QCOMPARE(proposalRefusal(proposalLine("SEAL-40", "Seal", "pcs", m(2), m(0)), {}),
             QStringLiteral("MESSAGE_PO_PROPOSALNOPRICE"));
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPurchaseOrderRules)
#include "tst_purchaseorderrules.moc"
