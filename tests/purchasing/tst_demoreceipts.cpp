#include "demo/DemoData.h"
#include "purchasing/rules/Receiving.h"
#include "support/TestDb.h"

#include <QtTest>

using TestDb::count;

// The demo plant's goods receipts agree with the receiving rules: statuses, GRNs, stock, prices, hand
// quantities and work-order charges.
class TestDemoReceipts : public QObject
{
    Q_OBJECT
private slots:
    void demoReceiptsAgreeWithTheRules_data() { TestDb::engineData(); }
    void demoReceiptsAgreeWithTheRules();
};

void TestDemoReceipts::demoReceiptsAgreeWithTheRules()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    DemoData::fill(db);
    const Receiving::Words words = Receiving::Words::read(db, 1); // the demo is written by a Chinese seat

    // Each order received against carries the status its lines give; one is still partly delivered, one
    // was completed by cancelling its rest.
    const QStringList received =
        TestDb::column(db, SqlStatement("SELECT DISTINCT PONO FROM dict_trans ORDER BY PONO"));
    QCOMPARE(received.size(), 4);
    int partial = 0;
    for (const QString &po : received) {
        const Receiving::OrderSummary sum = Receiving::orderSummary(Receiving::lineBalances(db, po));
        const QString status =
            TestDb::scalar(db, "SELECT DStatus FROM wo_PurchaseOrder WHERE PONo = :no", {{":no", po}})
                .toString();
        QCOMPARE(status, sum.complete() ? words.current.completed : words.current.partialDelivery);
        partial += sum.complete() ? 0 : 1;
    }
    QCOMPARE(partial, 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_trans WHERE Qty < 0"), 1);

    // GRNs in the order of the first receipts, and only where something was received or cancelled.
    QCOMPARE(
        TestDb::column(db, SqlStatement("SELECT o.GRNNo FROM wo_PurchaseOrder o WHERE o.GRNNo IS NOT NULL "
                                        "ORDER BY (SELECT MIN(t.RecDate) FROM dict_trans t "
                                        "WHERE t.PONO = o.PONo), o.PONo")),
        (QStringList{"0000000001", "0000000002", "0000000003", "0000000004"}));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_PurchaseOrder o WHERE o.GRNNo IS NULL AND EXISTS "
                       "(SELECT 1 FROM dict_trans t WHERE t.PONO = o.PONo)"),
             0);

    // Every stock receipt put its quantity into stock at its price, on its day; nothing else came
    // in against an order.
    const int stockReceipts = count(db, "SELECT COUNT(*) FROM dict_trans WHERE DirectOrPart = 0 AND Qty > 0");
    QVERIFY(stockReceipts >= 5);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_trans t JOIN wo_receive r ON r.PONo = t.PONO AND "
                       "r.Stockcode = t.PartNo AND r.QtyRec = t.Qty AND r.Price1 = t.UnitPrice AND "
                       "r.Date = t.RecDate WHERE t.DirectOrPart = 0 AND t.Qty > 0"),
             stockReceipts);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_receive WHERE PONo IS NOT NULL"), stockReceipts);

    // A part's average price moved with the receipt: (12 × 9.20 + 6 × 9.50) / 18. Every received
    // part's average lies within the prices it came at.
    QCOMPARE(TestDb::scalar(db, "SELECT AvgPrice FROM base_stockcode WHERE StockNo = 'BELT-B52'").toDouble(),
             9.3);
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM base_stockcode s WHERE s.StockNo IN (SELECT PartNo FROM dict_trans) "
                   "AND (s.AvgPrice < (SELECT MIN(r.Price1) FROM wo_receive r WHERE r.Stockcode = s.StockNo) "
                   "OR s.AvgPrice > (SELECT MAX(r.Price1) FROM wo_receive r WHERE r.Stockcode = s.StockNo))"),
             0);

    // Hand quantities are the received quantities of each line; cancellations leave them alone.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM po_HandQty"),
             count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT PONO, POItemId, DirectOrPart FROM dict_trans "
                       "WHERE Qty > 0) x"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM po_HandQty h WHERE ABS(h.HandQty - (SELECT SUM(t.Qty) FROM "
                       "dict_trans t WHERE t.PONO = h.PONo AND t.POItemId = h.POItemId AND t.DirectOrPart = "
                       "h.DirectOrPart AND t.Qty > 0)) > 0.0001"),
             0);

    // The direct line bought for a work order is charged to it, and the order's direct cost follows.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_Direct d JOIN po_PODirect l ON l.POno = d.PRNo AND "
                       "l.DirectDesc = d.StockDesc AND l.WONo = d.WONo WHERE d.Qty = 1 AND d.Price = 85"),
             1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders w WHERE w.WorkorderNo IN (SELECT WONo FROM "
                       "wo_Direct WHERE PRNo IS NOT NULL) AND ABS(w.WODICost - (SELECT SUM(d.Qty * d.Price) "
                       "FROM wo_Direct d WHERE d.WONo = w.WorkorderNo)) > 0.0001"),
             0);
}

QTEST_GUILESS_MAIN(TestDemoReceipts)
#include "tst_demoreceipts.moc"
