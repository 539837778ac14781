/*
 * Checks the SQL statements that list inventory movements, stock balances and open purchase
 * orders. Each test runs them on a fresh database, one per engine row, filled by fixture, and
 * compares the rows with figures worked out by hand from that fixture. The helpers listed and
 * balances reduce a result to strings, so each check compares one QStringList or QHash. Every test
 * creates its database from the engine fetched from its data row and loads fixture before building
 * any statement; the order test adds its purchase orders on top.
 */
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SqlExec.h"
#include "inventory/rules/InventoryLists.h"
#include "inventory/rules/StockCodeRules.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QtTest>

using InventoryLists::TransactionFilter;

namespace
{
// A day and time in March 2024 in the form DbTime::value gives, so each fixture date is fixed by
// the day number alone.
QVariant at(int day, int hour, int minute = 0)
{
    return DbTime::value(QDateTime(QDate(2024, 3, day), QTime(hour, minute)));
}

// Two parts, an asset with a work order, and one movement of each kind:
//   BRG  receipt 10 @ 5.00 on the 1st 08:00, issue 4 to WO-1 (asset PUMP-1) on the 5th 17:30,
//        return 1 from WO-1 on the 6th 09:00, adjustment -2 on the 7th 10:00 (balance 5)
//   SEAL receipt 3 @ 20.00 on the 5th 08:00, issue 1 to a department on the 5th 12:00 (balance 2)
//   GSK  no movements
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, "dict_department",
                   {{"DepartmentNo", "MNT"}, {"DepartmentDescription", "Maintenance"}});
    TestDb::insert(db, "dict_assetcategories", {{"AssetCatCode", "PMP"}, {"AssetCategory", "Pumps"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "PUMP-1"}, {"AssetDescription", "Feed pump"}, {"AssetCatCode", "PMP"}});
    // FAN-1 has no category and no work order, so filtering on it must find no movements.
    TestDb::insert(db, "base_assets", {{"AssetNumber", "FAN-1"}, {"AssetDescription", "Roof fan"}});
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "WO-1"}, {"WorkStatus", 1}, {"AssetNo", "PUMP-1"}});
    // Only GSK sits in B-1 and only BRG is in the Bearings group; the location and group lookups
    // in groupedBalancesMatchTheMovements rely on this split.
    for (const char *no : {"BRG", "SEAL", "GSK"})
        TestDb::insert(db, "base_stockcode",
                       {{"StockNo", no},
                        {"StockDescription", QString("Part ") + no},
                        {"Location", QString(no) == "GSK" ? "B-1" : "A-1"},
                        {"AttrGroup", QString(no) == "BRG" ? "Bearings" : "Seals"}});
    TestDb::insert(db, "wo_receive",
                   {{"Stockcode", "BRG"}, {"Date", at(1, 8)}, {"QtyRec", 10}, {"Price1", 5}});
    // The issue and the return name WO-1, whose asset is PUMP-1; these two are the rows the asset
    // cases expect.
    TestDb::insert(
        db, "wo_issue",
        {{"StockNo", "BRG"}, {"DateIssue", at(5, 17, 30)}, {"WONo", "WO-1"}, {"QtyIssue", 4}, {"Price3", 5}});
    TestDb::insert(db, "wo_return",
                   {{"StockNo", "BRG"}, {"Date", at(6, 9)}, {"WONo", "WO-1"}, {"Qty", 1}, {"RetPrice", 5}});
    // A negative QtyAdj is summed as it stands, so it lowers the totals: 17 in the unfiltered
    // case, not 21.
    TestDb::insert(
        db, "wo_adjustment",
        {{"StockNo", "BRG"}, {"Date", at(7, 10)}, {"QtyAdj", -2}, {"Price4", 5}, {"Person", "Li"}});
    TestDb::insert(db, "wo_receive",
                   {{"Stockcode", "SEAL"}, {"Date", at(5, 8)}, {"QtyRec", 3}, {"Price1", 20}});
    TestDb::insert(
        db, "wo_issue",
        {{"StockNo", "SEAL"}, {"DateIssue", at(5, 12)}, {"Dept", "MNT"}, {"QtyIssue", 1}, {"Price3", 20}});
}

// Display names passed to transactions; the rows' TransTypeName comes from this list, e.g. the
// issue row has TransType 3 and is named Issue, the third entry.
const QStringList kNames{"Receipt", "Return", "Issue", "Adjustment"};

// "part type quantity" of every listed movement, in list order.
QStringList listed(QSqlDatabase db, const TransactionFilter &f)
{
    QStringList rows;
    QSqlQuery q = execStatement(db, InventoryLists::transactions(f, kNames));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.value(QStringLiteral("StockNo")).toString(),
                         q.value(QStringLiteral("TransTypeName")).toString(),
                         Money::fromVariant(q.value(QStringLiteral("Quantity"))).toString(0));
    return rows;
}

// Maps each row's key column to its Balance with two decimals; partList names its key PartNo,
// hence keyField. A repeated key keeps the last row, since QHash::insert replaces.
QHash<QString, QString> balances(QSqlDatabase db, const SqlStatement &st, const QString &keyField = "StockNo")
{
    QHash<QString, QString> out;
    QSqlQuery q = execStatement(db, st);
    while (q.next())
        out.insert(q.value(keyField).toString(),
                   Money::fromVariant(q.value(QStringLiteral("Balance"))).toString(2));
    return out;
}
} // namespace

class TestInventoryLists : public QObject
{
    Q_OBJECT
private slots:
    void transactionListFiltersEachMovementTable_data();
    void transactionListFiltersEachMovementTable();
    void transactionListRowsCarryCostsAndAssets_data() { TestDb::engineData(); }
    void transactionListRowsCarryCostsAndAssets();
    void groupedBalancesMatchTheMovements_data() { TestDb::engineData(); }
    void groupedBalancesMatchTheMovements();
    void onOrderLeavesOutCancelledOrdersAndReceivedLines_data() { TestDb::engineData(); }
    void onOrderLeavesOutCancelledOrdersAndReceivedLines();
};

void TestInventoryLists::transactionListFiltersEachMovementTable_data()
{
    // engineData takes the column setup and a row builder; row(name) starts a case and its values
    // follow in the column order declared here.
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("type");
            QTest::addColumn<QString>("part");
            QTest::addColumn<QString>("asset");
            QTest::addColumn<QDate>("from");
            QTest::addColumn<QDate>("to");
            QTest::addColumn<QStringList>("expected");
            QTest::addColumn<QString>("totalQty");
        },
        [](const TestDb::EngineRow &row) {
            const QDate none;
            // The expected rows follow the movement times, with the times ordering the three rows
            // on the 5th (08:00, 12:00, 17:30). The total adds each listed quantity: 10 + 3 + 1 +
            // 4 + 1 - 2 = 17.
            row("everything") << 0 << ""
                              << "" << none << none
                              << QStringList{"BRG Receipt 10", "SEAL Receipt 3", "SEAL Issue 1",
                                             "BRG Issue 4",    "BRG Return 1",   "BRG Adjustment -2"}
                              << "17.00";
            // The last day is whole: the issue at 17:30 on the 5th is in.
            row("day range to the 5th")
                << 0 << ""
                << "" << QDate(2024, 3, 2) << QDate(2024, 3, 5)
                << QStringList{"SEAL Receipt 3", "SEAL Issue 1", "BRG Issue 4"} << "8.00";
            // An empty end date leaves the range open after the 6th: 1 - 2 = -1. The closed range
            // before it gives 3 + 1 + 4 = 8.
            row("from the 6th only") << 0 << ""
                                     << "" << QDate(2024, 3, 6) << none
                                     << QStringList{"BRG Return 1", "BRG Adjustment -2"} << "-1.00";
            // Type 3 is the issue type, and lowercase brg still finds BRG, so the part match
            // ignores case.
            row("issues of a part") << 3 << "brg"
                                    << "" << none << none << QStringList{"BRG Issue 4"} << "4.00";
            // WO-1 belongs to PUMP-1, so its issue and return count: 4 + 1 = 5.
            row("an asset keeps its orders' issues and returns")
                << 0 << ""
                << "PUMP-1" << none << none << QStringList{"BRG Issue 4", "BRG Return 1"} << "5.00";
            // Receipts carry no work order, so an asset filter with type 1 leaves nothing and the
            // total reads 0.00.
            row("receipts of an asset: none") << 1 << ""
                                              << "PUMP-1" << none << none << QStringList{} << "0.00";
            row("an asset without orders") << 0 << ""
                                           << "FAN-1" << none << none << QStringList{} << "0.00";
        });
}

// Runs one case three ways: the listed rows, the count statement, which must equal the list
// length, and the totals statement, whose first column is the quantity sum.
void TestInventoryLists::transactionListFiltersEachMovementTable()
{
    QFETCH(QString, engine);
    QFETCH(int, type);
    QFETCH(QString, part);
    QFETCH(QString, asset);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    QFETCH(QString, totalQty);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    TransactionFilter f;
    f.type = type;
    f.stockNo = part;
    f.assetNo = asset;
    f.dates = {from, to};
    QCOMPARE(listed(db, f), expected);
    QCOMPARE(firstValue(db, InventoryLists::transactionCount(f)).toInt(), expected.size());
    QSqlQuery q = execStatement(db, InventoryLists::transactionTotals(f));
    QVERIFY(q.next());
    QCOMPARE(Money::fromVariant(q.value(0)).toString(2), totalQty);
}

// Checks one issue row's joined columns: the part's description and group, the work order's asset
// with its description and category, the unit price, the cost (4 × 5.00 = 20.00) and the time of
// day kept in TransDate.
void TestInventoryLists::transactionListRowsCarryCostsAndAssets()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    TransactionFilter f;
    f.type = InventoryLists::Issue;
    f.stockNo = QStringLiteral("BRG");
    QSqlQuery q = execStatement(db, InventoryLists::transactions(f, kNames));
    QVERIFY(q.next());
    QCOMPARE(q.value("StockDescription").toString(), QStringLiteral("Part BRG"));
    QCOMPARE(Money::fromVariant(q.value("Price1")).toString(2), QStringLiteral("5.00"));
    QCOMPARE(Money::fromVariant(q.value("TtlCost")).toString(2), QStringLiteral("20.00"));
    QCOMPARE(q.value("TransType").toInt(), 3);
    QCOMPARE(q.value("AssetNo").toString(), QStringLiteral("PUMP-1"));
    QCOMPARE(q.value("AssetDescription").toString(), QStringLiteral("Feed pump"));
    QCOMPARE(q.value("AssetCategory").toString(), QStringLiteral("Pumps"));
    QCOMPARE(q.value("AttrGroup").toString(), QStringLiteral("Bearings"));
    QCOMPARE(DbTime::toDateTime(q.value("TransDate")), QDateTime(QDate(2024, 3, 5), QTime(17, 30)));
    QVERIFY(!q.next());

    // The sum of the listed costs: 50 + 60 + 20 + 20 + 5 - 10.
    q = execStatement(db, InventoryLists::transactionTotals(TransactionFilter()));
    QVERIFY(q.next());
    // Column 1 of the totals is the cost sum, beside the quantity sum in column 0.
    QCOMPARE(Money::fromVariant(q.value(1)).toString(2), QStringLiteral("145.00"));
}

// Every listing of balances must give the same figure per part, including 0.00 for GSK, which has
// no movements.
void TestInventoryLists::groupedBalancesMatchTheMovements()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    const QHash<QString, QString> expected{{"BRG", "5.00"}, {"SEAL", "2.00"}, {"GSK", "0.00"}};
    QCOMPARE(balances(db, StockCodeRules::balances()), expected);
    // The same figure as the per-part view, on every screen that lists balances.
    QCOMPARE(balances(db, SqlStatement("SELECT StockNo, Balance FROM StockbalanceQuery")), expected);
    QCOMPARE(balances(db, StockCodeRules::partList(QString(), QString()), "PartNo"), expected);
    const QHash<QString, QString> binA{{"BRG", "5.00"}, {"SEAL", "2.00"}};
    // Location matching ignores case: a-1 finds the two parts in A-1 and leaves out GSK in B-1.
    QCOMPARE(balances(db, InventoryLists::partsWith(InventoryLists::PartAttribute::Location, "a-1")), binA);
    // Three parts but two groups: each value comes back once.
    QCOMPARE(
        TestDb::column(db, InventoryLists::attributeValues(InventoryLists::PartAttribute::AttrGroup, "")),
        (QStringList{"Bearings", "Seals"}));
    QCOMPARE(
        TestDb::column(db, InventoryLists::attributeValues(InventoryLists::PartAttribute::Location, "b")),
        QStringList{"B-1"});
}

// Cancelled orders and fully received lines drop out, and each remaining line shows its part's
// stock balance, e.g. BRG 5 rather than the 6 still owed on PO-1.
void TestInventoryLists::onOrderLeavesOutCancelledOrdersAndReceivedLines()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    // E1 must exist before PO-2 names it in CancelBy.
    TestDb::addUser(db, "E1", "Wang", QString());
    // PO-1: 10 BRG of which 4 came, 5 SEAL all came; PO-2: 6 BRG, cancelled; PO-3: 2 SEAL, ordered later
    // and not yet authorised (no authorisation date).
    const auto order = [&](const char *po, int day, bool cancelled) {
        QVariantMap row{{"PONo", po}, {"OrderDate", at(day, 9)}, {"DStatus", "Partial"}};
        if (QByteArray(po) != "PO-3")
            row.insert("Date", at(day, 9));
        if (cancelled)
            row.insert("CancelBy", "E1");
        TestDb::insert(db, "wo_PurchaseOrder", row);
    };
    // A received amount adds a dict_trans row tied to the po_POInv line through its POId, looked
    // up by order and part right after the line is inserted.
    const auto line = [&](const char *po, const char *part, double qty, double received) {
        TestDb::insert(db, "po_POInv",
                       {{"PONo", po},
                        {"PartNo", part},
                        {"PartDesc", QString("Part ") + part},
                        {"Qty", qty},
                        {"UnitPrice", 2},
                        {"TotalPrice", qty * 2}});
        if (received > 0)
            TestDb::insert(db, "dict_trans",
                           {{"PONO", po},
                            {"POItemId", TestDb::scalar(db,
                                                        "SELECT POId FROM po_POInv WHERE PONo = :po AND "
                                                        "PartNo = :part",
                                                        {{":po", po}, {":part", part}})},
                            {"Qty", received},
                            {"PartNo", part},
                            {"DirectOrPart", 0},
                            {"PODR", 0},
                            {"Status", "Received"}});
    };
    order("PO-1", 2, false);
    line("PO-1", "BRG", 10, 4);
    line("PO-1", "SEAL", 5, 5);
    order("PO-2", 3, true);
    line("PO-2", "BRG", 6, 0);
    order("PO-3", 20, false);
    line("PO-3", "SEAL", 2, 0);

    QSqlQuery q = execStatement(db, InventoryLists::onOrder(QString(), DayRange()));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(q.value("PONo").toString(), q.value("PartNo").toString(),
                         Money::fromVariant(q.value("Qty")).toString(0),
                         Money::fromVariant(q.value("Balance")).toString(0),
                         DbTime::toDate(q.value("PODate")).toString(Qt::ISODate));
    // PO-3 has no authorisation date yet is listed, dated by its order date on the 20th; PO-1's
    // SEAL line came in full and PO-2 is cancelled.
    QCOMPARE(rows, (QStringList{"PO-1 BRG 10 5 2024-03-02", "PO-3 SEAL 2 2 2024-03-20"}));
    QCOMPARE(TestDb::column(db, InventoryLists::onOrder("seal", DayRange())), QStringList{"SEAL"});
    // The range ends on the 19th, so PO-3, ordered on the 20th, falls out and only BRG is left.
    QCOMPARE(TestDb::column(db, InventoryLists::onOrder(QString(), {QDate(2024, 3, 1), QDate(2024, 3, 19)})),
             QStringList{"BRG"});

    // One part's lines: still to come, or all of them (the cancelled order's lines are not its orders).
    QCOMPARE(TestDb::column(db, InventoryLists::pendingOrders("BRG", true)), QStringList{"PO-1"});
    // PO-1's SEAL line came in full, so only PO-3 is still to come; asking for all lines brings
    // PO-1 back.
    QCOMPARE(TestDb::column(db, InventoryLists::pendingOrders("SEAL", true)), QStringList{"PO-3"});
    QCOMPARE(TestDb::column(db, InventoryLists::pendingOrders("SEAL", false)), (QStringList{"PO-1", "PO-3"}));
}

QTEST_MAIN(TestInventoryLists)
#include "tst_inventorylists.moc"
