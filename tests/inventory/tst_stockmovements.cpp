/*
 * Tests the stock movement rules against a scratch database on each engine TestDb offers. It
 * covers the pure averagePrice calculation, single and bulk receipts, issues, adjustments,
 * returns, a work order's part cost, and two connections racing for the last units. Helpers in the
 * anonymous namespace seed parts, work orders and departments, build Receipt, Issue and Return
 * values dated kDay, and read back balance and average price. Refusals are compared by the DbError
 * message key that refusal() returns. Most cases then check that a refused step left balance,
 * average and row counts as they were.
 */
#include "data/DbError.h"
#include "data/TransactionGuard.h"
#include "inventory/rules/StockCodeRules.h"
#include "inventory/rules/StockMovements.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace StockMovements;

// Lets Averaging be used as a QTest data column in
// averagePriceFollowsTheRuleOfEachReceiptPath_data.
Q_DECLARE_METATYPE(StockMovements::Averaging)

namespace
{
// Every receipt, issue and return built by the helpers below carries this date.
const QDate kDay(2024, 3, 15);

// Shorthand so the amounts in the cases can be written as plain numbers.
Money m(double v)
{
    return Money::fromDouble(v);
}

// A part with the given flag and average price, and a balance made of one receipt row (or none).
void part(QSqlDatabase db, const QString &no, bool allowNegative, double average = 5, double balance = 0)
{
    // The allow-negative flag is stored as -1 when set and 0 when not.
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", no},
                    {"StockDescription", "Part " + no},
                    {"AvgPrice", average},
                    {"AN", allowNegative ? -1 : 0}});
    // A zero balance writes no receipt row, so the part starts with nothing on hand; any other
    // balance is one receipt priced at the same average.
    if (balance != 0)
        TestDb::insert(
            db, QStringLiteral("wo_receive"),
            {{"Stockcode", no}, {"Date", "2024-01-01 00:00:00"}, {"QtyRec", balance}, {"Price1", average}});
}

void workOrder(QSqlDatabase db, const QString &no)
{
    TestDb::insert(db, QStringLiteral("base_workorders"),
                   {{"WorkorderNo", no}, {"WorkStatus", 1}, {"ProblemDescription", "x"}});
}

void department(QSqlDatabase db, const QString &no)
{
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", no}, {"DepartmentDescription", "Dept " + no}});
}

Money balance(QSqlDatabase db, const QString &no)
{
    // The balance comes from StockCodeRules::totals, so it reflects the movement rows written so
    // far.
    return StockCodeRules::totals(db, no).balance();
}

double average(QSqlDatabase db, const QString &no)
{
    // Reads the stored AvgPrice column directly, to check what a movement wrote rather than what
    // it returned.
    return TestDb::scalar(db, QStringLiteral("SELECT AvgPrice FROM base_stockcode WHERE StockNo = :no"),
                          {{":no", no}})
        .toDouble();
}

// The message key of the refusal `work` throws; empty when it went through.
QString refusal(const std::function<void()> &work)
{
    // Only DbError is caught; any other exception leaves the test.
    try {
        work();
    } catch (const DbError &e) {
        // A DbError without a message key comes back as "(error) " plus its text, so an unexpected
        // database error fails the comparison with its text visible instead of matching an empty
        // result.
        return e.messageKey().isEmpty() ? QStringLiteral("(error) ") + e.text() : e.messageKey();
    }
    return {};
}

// The vendor is empty by default; bulk receipts refuse a line without one, single receipts accept
// it.
Receipt receipt(const QString &no, double qty, double price, const QString &vendor = {})
{
    Receipt r;
    r.stockNo = no;
    r.date = kDay;
    r.vendor = vendor;
    r.quantity = m(qty);
    r.price = m(price);
    return r;
}

// An issue names a work order, a department or both; callers pass {} for the side they leave out.
Issue issueOf(const QString &no, double qty, const QString &wo, const QString &dept = {})
{
    Issue i;
    i.stockNo = no;
    i.date = kDay;
    i.workOrderNo = wo;
    i.department = dept;
    i.quantity = m(qty);
    return i;
}

Return returnOf(const QString &no, double qty, const QString &wo, const QString &dept = {})
{
    Return r;
    r.stockNo = no;
    r.date = kDay;
    r.workOrderNo = wo;
    r.department = dept;
    r.quantity = m(qty);
    return r;
}

} // namespace

// Most cases run once per database engine through TestDb::engineData; the averaging case is plain
// arithmetic with its own columns, and the race case adds a lock column per engine.
class TestStockMovements : public QObject
{
    Q_OBJECT
private slots:
    void averagePriceFollowsTheRuleOfEachReceiptPath_data();
    void averagePriceFollowsTheRuleOfEachReceiptPath();
    void receiptWritesTheRowAndOnlyTheNewPrice_data() { TestDb::engineData(); }
    void receiptWritesTheRowAndOnlyTheNewPrice();
    void bulkReceiptPricesEachLineOnTheAverageBeforeIt_data() { TestDb::engineData(); }
    void bulkReceiptPricesEachLineOnTheAverageBeforeIt();
    void issuesAndAdjustmentsGuardTheBalance_data() { TestDb::engineData(); }
    void issuesAndAdjustmentsGuardTheBalance();
    void returnsComeBackOnlyWhatIsOutOnTheirTarget_data() { TestDb::engineData(); }
    void returnsComeBackOnlyWhatIsOutOnTheirTarget();
    void twoSeatsIssuingTheLastUnitsOneIsRefused_data();
    void twoSeatsIssuingTheLastUnitsOneIsRefused();
};

void TestStockMovements::averagePriceFollowsTheRuleOfEachReceiptPath_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("oldAverage");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<Averaging>("averaging");
    QTest::addColumn<double>("expected"); // -1: cannot be computed
    // Short names for the three modes. With -4 on hand and 4 received at 7, tab weighs 4 units at
    // 5 and 4 at 7, (20 + 28) / 8 = 6, while bulk and po add -4 and 4 to a zero divisor.
    const Averaging tab = Averaging::Magnitude, bulk = Averaging::Signed, po = Averaging::MagnitudeSigned;
    // (10×5 + 10×6) / 20 = 5.5.
    QTest::newRow("10@6 on 10@5") << 10.0 << 5.0 << 10.0 << 6.0 << tab << 5.5;
    // A zero balance adds nothing, so the result is the receipt price.
    QTest::newRow("empty part takes the price") << 0.0 << 5.0 << 10.0 << 6.0 << bulk << 6.0;
    QTest::newRow("-4 on the tab counts 4") << -4.0 << 5.0 << 4.0 << 7.0 << tab << 6.0;
    QTest::newRow("-4 in bulk divides by 0") << -4.0 << 5.0 << 4.0 << 7.0 << bulk << -1.0;
    QTest::newRow("-4 against an order divides by 0") << -4.0 << 5.0 << 4.0 << 7.0 << po << -1.0;
    // 2 + (-2) = 0 units afterwards, so there is nothing to divide by.
    QTest::newRow("-2 received on the tab from 2") << 2.0 << 5.0 << -2.0 << 7.0 << tab << -1.0;
    // (10×5 − 2×6) / 8 = 38 / 8 = 4.75: the negative quantity is weighed with its sign.
    QTest::newRow("negative receipt") << 10.0 << 5.0 << -2.0 << 6.0 << tab << 4.75;
    // (2×6 + 2×6.25) / 4 = 6.125 exactly; the half rounds up to 6.13.
    QTest::newRow("tie 6.1250 up") << 2.0 << 6.0 << 2.0 << 6.25 << tab << 6.13;
    // (2×2.5 + 2×2.85) / 4 = 2.675, which again rounds up, to 2.68.
    QTest::newRow("tie 2.6750 up") << 2.0 << 2.5 << 2.0 << 2.85 << tab << 2.68;
    // 101.5 / 101 = 1.00495…; rounding to four places first gives 1.0050, which then rounds up to
    // 1.01, where one rounding straight to two places would give 1.00.
    QTest::newRow("4 decimals first: 1.00495 -> 1.0050 -> 1.01") << 100.0 << 1.0 << 1.0 << 1.5 << tab << 1.01;
}

void TestStockMovements::averagePriceFollowsTheRuleOfEachReceiptPath()
{
    QFETCH(double, balance);
    QFETCH(double, oldAverage);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(Averaging, averaging);
    QFETCH(double, expected);
    const std::optional<Money> got =
        averagePrice(m(balance), m(oldAverage), m(quantity), m(price), averaging);
    // A -1 in the expected column means no result at all.
    if (expected < 0)
        QVERIFY(!got);
    else
        QCOMPARE(got ? got->toString(4) : QStringLiteral("none"), m(expected).toString(4));
}

void TestStockMovements::receiptWritesTheRowAndOnlyTheNewPrice()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    part(db, "P1", false);
    part(db, "NEG", true, 5, 0);
    // NEG starts at -4 through an authorised adjustment, which its allow-negative flag permits.
    adjust(db, {"NEG", kDay, "Li", m(-4), {}, true});

    // Into an empty part: the receipt price; then 10 @ 6.00 on 10 @ 5.00. Empty order, vendor and
    // remarks are stored as NULL.
    QCOMPARE(receive(db, receipt("p1", 10, 5)).averagePrice, m(5));
    // The lowercase "p1" above still found P1, so part numbers are matched without regard to case;
    // this receipt then averages (10×5 + 10×6) / 20.
    const Outcome o = receive(db, receipt("P1", 10, 6));
    QCOMPARE(o.averagePrice, m(5.5));
    QCOMPARE(o.balance, m(20));
    QCOMPARE(average(db, "P1"), 5.5);
    // Two rows, both P1 receipts, with every empty field stored as NULL.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'P1' AND PONo IS NULL "
                               "AND Vendor IS NULL AND remarks IS NULL AND Stockcode = 'P1'"),
             2);

    // The tab counts a balance of -4 as 4; a receipt that brings it to 0 divides by 0 and keeps nothing.
    QCOMPARE(receive(db, receipt("NEG", 4, 7)).averagePrice, m(6));
    // -4 + 4 leaves 0 on hand.
    QCOMPARE(balance(db, "NEG"), m(0));
    // Back to 2 on hand, so receiving -2 would leave 0 units and a zero divisor.
    adjust(db, {"NEG", kDay, "Li", m(2), {}, true});
    QCOMPARE(refusal([&] { receive(db, receipt("NEG", -2, 7)); }),
             QStringLiteral("MESSAGE_AVERAGEPRICEDIVZERO"));
    // The refused receipt changed neither the balance nor the average.
    QCOMPARE(balance(db, "NEG"), m(2));
    QCOMPARE(average(db, "NEG"), 6.0);

    // The checks of the receipt: a known part, a date, a quantity and a price other than 0.
    Receipt noDate = receipt("P1", 1, 1);
    noDate.date = QDate();
    QCOMPARE(refusal([&] { receive(db, noDate); }), QStringLiteral("MESSAGE_PLEASEINPUTDATE"));
    QCOMPARE(refusal([&] { receive(db, receipt("P1", 0, 1)); }),
             QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"));
    QCOMPARE(refusal([&] { receive(db, receipt("P1", 1, 0)); }), QStringLiteral("MESSAGE_PLEASEINPUTPRICE"));
    QCOMPARE(refusal([&] { receive(db, receipt("NONE", 1, 1)); }), QStringLiteral("MESSAGE_CHOOSESTOCK"));
    // Three rows: P1's two receipts and NEG's one; none of the refused receipts wrote a row.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive"), 3);

    // A step inside the caller's transaction keeps nothing when the caller does not commit.
    {
        // The guard goes out of scope without commit(), so the receipt written through it is not
        // kept.
        TransactionGuard tx(db);
        receive(tx, db, receipt("P1", 5, 100));
    }
    // 5 @ 100 would have raised the average; it is still 5.5 and the balance 20.
    QCOMPARE(average(db, "P1"), 5.5);
    QCOMPARE(balance(db, "P1"), m(20));
}

void TestStockMovements::bulkReceiptPricesEachLineOnTheAverageBeforeIt()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // Bulk receipts require a vendor, so every line meant to pass names this supplier.
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S1"}, {"SupplierName", "Supplier"}});
    part(db, "EMPTY", false);
    // OTHER holds 10 at 2.00.
    part(db, "OTHER", false, 2, 10);
    part(db, "NEG", true);
    adjust(db, {"NEG", kDay, "Li", m(-4), {}, true});

    // Two lines of one part build on each other: 10 @ 5.00, then 10 @ 7.00 gives 6.00.
    const QVector<Outcome> out = receiveBulk(
        db, {receipt("EMPTY", 10, 5, "S1"), receipt("OTHER", 10, 4, "S1"), receipt("empty", 10, 7, "S1")});
    // One outcome per line, in the order given.
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(2).averagePrice, m(6));
    QCOMPARE(average(db, "EMPTY"), 6.0);
    // (10×2 + 10×4) / 20 = 3.
    QCOMPARE(average(db, "OTHER"), 3.0);
    QCOMPARE(balance(db, "EMPTY"), m(20));

    // One line that cannot be priced (-4 counted with its sign) or has no vendor keeps nothing of any.
    const int rows = TestDb::count(db, "SELECT COUNT(*) FROM wo_receive");
    QCOMPARE(refusal([&] {
                 // The OTHER line comes first and would pass alone; NEG at -4 receiving 4 sums to
                 // 0 under the signed rule.
                 receiveBulk(db, {receipt("OTHER", 1, 9, "S1"), receipt("NEG", 4, 7, "S1")});
             }),
             QStringLiteral("MESSAGE_AVERAGEPRICEDIVZERO"));
    QCOMPARE(refusal([&] {
                 // The second line has no vendor.
                 receiveBulk(db, {receipt("OTHER", 1, 9, "S1"), receipt("OTHER", 1, 9)});
             }),
             QStringLiteral("MESSAGE_PLEASEINPUTVENDOR"));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive"), rows);
    // Still 3: the OTHER line of each refused batch was not kept either.
    QCOMPARE(average(db, "OTHER"), 3.0);
    QCOMPARE(balance(db, "NEG"), m(-4));
}

void TestStockMovements::issuesAndAdjustmentsGuardTheBalance()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // STRICT and LOOSE both hold 3 at 5.00; only LOOSE may go negative.
    part(db, "STRICT", false, 5, 3);
    part(db, "LOOSE", true, 5, 3);
    department(db, "MNT");
    workOrder(db, "0000000001");

    // 5 from a balance of 3: refused unless the part allows a negative balance.
    QCOMPARE(refusal([&] { issue(db, issueOf("STRICT", 5, {}, "MNT")); }),
             QStringLiteral("MESSAGE_BALANCECANTBELOWZEROR"));
    QCOMPARE(balance(db, "STRICT"), m(3));
    // The outcome carries the average of 5, which the issue leaves unchanged.
    const Outcome o = issue(db, issueOf("LOOSE", 5, {}, "MNT"));
    QCOMPARE(o.balance, m(-2));
    QCOMPARE(o.averagePrice, m(5));
    QCOMPARE(balance(db, "LOOSE"), m(-2));
    // The work-order screen never goes below zero, whatever the part allows.
    Issue fromOrder = issueOf("LOOSE", 1, "0000000001");
    fromOrder.check = BalanceCheck::NeverNegative;
    QCOMPARE(refusal([&] { issue(db, fromOrder); }), QStringLiteral("MESSAGE_BANLCEERROR"));
    // Exactly the balance may go; the empty work order is stored as NULL.
    issue(db, issueOf("STRICT", 3, {}, "MNT"));
    QCOMPARE(balance(db, "STRICT"), m(0));
    // Two rows: LOOSE's 5 and STRICT's 3, both to the department with no work order; the refused
    // issues wrote none.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_issue WHERE WONo IS NULL AND Dept = 'MNT'"), 2);

    // A negative issue would be an adjustment without the right; a target must exist.
    QCOMPARE(refusal([&] { issue(db, issueOf("LOOSE", -1, {}, "MNT")); }),
             QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE"));
    // No target at all, an unknown work order and an unknown department all give the same key.
    QCOMPARE(refusal([&] { issue(db, issueOf("LOOSE", 1, {}, {})); }),
             QStringLiteral("MESSAGE_WONOORDEPTNOINPUT"));
    QCOMPARE(refusal([&] { issue(db, issueOf("LOOSE", 1, "0000000999")); }),
             QStringLiteral("MESSAGE_WONOORDEPTNOINPUT"));
    QCOMPARE(refusal([&] { issue(db, issueOf("LOOSE", 1, {}, "NOPE")); }),
             QStringLiteral("MESSAGE_WONOORDEPTNOINPUT"));

    // Adjustments: the right first, then -3 on a balance of 2 refused unless negative is allowed.
    Adjustment a{"STRICT", QDate(), "Li", m(-3), "count", false};
    QCOMPARE(refusal([&] { adjust(db, a); }), QStringLiteral("MESSAGE_NOAHTHORISE"));
    a.authorised = true;
    QCOMPARE(refusal([&] { adjust(db, a); }), QStringLiteral("MESSAGE_PLEASEINPUTDATE"));
    a.date = kDay;
    // STRICT goes from 0 to 2, so the -3 that follows is refused by the balance check alone.
    adjust(db, {"STRICT", kDay, "Li", m(2), {}, true});
    QCOMPARE(refusal([&] { adjust(db, a); }), QStringLiteral("MESSAGE_BALANCECANTBELOWZEROR"));
    a.stockNo = "LOOSE";
    // -2 − 3 = -5.
    QCOMPARE(adjust(db, a).balance, m(-5));
    // The adjustment row records LOOSE's average of 5 in Price4.
    QCOMPARE(TestDb::scalar(db, "SELECT Price4 FROM wo_adjustment WHERE StockNo = 'LOOSE'").toDouble(), 5.0);
}

void TestStockMovements::returnsComeBackOnlyWhatIsOutOnTheirTarget()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // 100 on hand at 2.50.
    part(db, "P", false, 2.5, 100);
    workOrder(db, "0000000001");
    workOrder(db, "0000000002");
    department(db, "MNT");
    department(db, "OPS");
    // To the order alone 4, 1 back; to the department alone 2; to both 3.
    issue(db, issueOf("P", 4, "0000000001"));
    returnToStock(db, returnOf("P", 1, "0000000001"));
    issue(db, issueOf("P", 2, {}, "MNT"));
    issue(db, issueOf("P", 3, "0000000001", "OPS"));

    // Each case is a return that must be refused with the given key; an empty string leaves that
    // side of the target out.
    struct Case {
        const char *wo, *dept;
        double qty;
        const char *key;
    };
    const Case cases[] = {
        {"0000000001", "", 4, "MESSAGE_RETURNQTYCANNOTMOREISSUED"},
        {"0000000002", "", 1, "MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO"},
        {"", "MNT", 3, "MESSAGE_PARTSCANNOTRETURNEDWITHTHISDEPT"},
        {"", "OPS", 1, "MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO"},
        {"0000000001", "OPS", 4, "MESSAGE_PARTSCANNOTRETURNEDWITHTHISDEPT"},
        {"0000000001", "", 0, "MESSAGE_QTYMUSTBEPOSITIVE"},
    };
    for (const Case &c : cases)
        QVERIFY2(refusal([&] { returnToStock(db, returnOf("P", c.qty, c.wo, c.dept)); }) ==
                     QLatin1String(c.key),
                 c.key);
    // 100 − 4 + 1 − 2 − 3 = 92: none of the refused returns came back into stock.
    QCOMPARE(balance(db, "P"), m(92));

    // Up to what is out goes, each target counting only its own rows.
    QCOMPARE(outstanding(db, "P", "0000000001", {}), m(3));
    returnToStock(db, returnOf("P", 3, "0000000001"));
    returnToStock(db, returnOf("P", 2, {}, "MNT"));
    returnToStock(db, returnOf("P", 3, "0000000001", "OPS"));
    // All 8 still out came back, which restores 100.
    QCOMPARE(balance(db, "P"), m(100));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_return WHERE WONo IS NULL AND Dept = 'MNT'"), 1);

    // The order's part cost is its issues less its returns, at their prices: 7 out, 7 back.
    QCOMPARE(TestDb::scalar(db, "SELECT WOPartCost FROM base_workorders WHERE WorkorderNo = '0000000001'")
                 .toDouble(),
             0.0);
    // (100×2.5 + 10×4.5) / 110 = 295 / 110 = 2.6818…, stored as 2.68.
    receive(db, receipt("P", 10, 4.5)); // the average moves to 2.68
    issue(db, issueOf("P", 10, "0000000002"));
    returnToStock(db, returnOf("P", 4, "0000000002"));
    // 10 issued and 4 returned at 2.68 leave 6 × 2.68 = 16.08, which the next check finds written
    // to WOPartCost too.
    QCOMPARE(workOrderPartCost(db, "0000000002"), m(16.08));
    QCOMPARE(TestDb::scalar(db, "SELECT WOPartCost FROM base_workorders WHERE WorkorderNo = '0000000002'")
                 .toDouble(),
             16.08);
}

void TestStockMovements::twoSeatsIssuingTheLastUnitsOneIsRefused_data()
{
    // The first seat locks the part alone, or every part at once as an import does.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("allParts");
    // Each engine gives two rows, one per lock mode.
    for (const QString &engine : TestDb::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(" part"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(" all parts"))) << engine << true;
    }
}

void TestStockMovements::twoSeatsIssuingTheLastUnitsOneIsRefused()
{
    QFETCH(QString, engine);
    QFETCH(bool, allParts);
    // A shared database, so a second connection on another thread sees the same data.
    QSqlDatabase db = TestDb::createShared(engine);
    department(db, "MNT");
    part(db, "LAST", false, 5, 5);

    // The first seat holds its issue of the last 5 open while the second asks for the same 5: the
    // second waits for the part, then finds nothing left.
    std::atomic<bool> opened{false}, go{false};
    QString secondRefusal;
    qint64 secondTook = -1;
    // The inner scope destroys the connection handle before removeDatabase, which Qt expects when
    // a named connection is removed.
    QThread *second = QThread::create([&] {
        {
            QSqlDatabase s = TestDb::openAnotherSeat(db, QStringLiteral("second"));
            opened = true;
            while (!go)
                QThread::yieldCurrentThread();
            QElapsedTimer t;
            t.start();
            // Timed so that a wait far beyond the 300 ms hold fails the test.
            secondRefusal = refusal([&] { issue(s, issueOf("LAST", 5, {}, "MNT")); });
            secondTook = t.elapsed();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
    });
    second->start();
    // The transaction starts only after the second connection is open.
    while (!opened)
        QThread::yieldCurrentThread();
    {
        TransactionGuard tx(db);
        // In the allParts rows the transaction locks every part before issuing, so the wider lock
        // is tested as well as the per-part one.
        if (allParts)
            lockAllParts(tx);
        issue(tx, db, issueOf("LAST", 5, {}, "MNT"));
        go = true;
        // Holds the transaction 300 ms with the balance already at 0 inside it, so the second
        // issue has to wait for the commit.
        QThread::msleep(300);
        tx.commit();
    }
    // The second thread's results are read only after wait() has returned.
    const bool finished = second->wait(30000);
    delete second;
    QVERIFY(finished);
    QCOMPARE(secondRefusal, QStringLiteral("MESSAGE_BALANCECANTBELOWZEROR"));
    // The wait must stay under 10 s, well below the 30 s limit above.
    QVERIFY2(secondTook < 10000, qPrintable(QString::number(secondTook)));
    // Exactly one issue of 5 went through: the balance is 0 and there is one wo_issue row.
    QCOMPARE(balance(db, "LAST"), m(0));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_issue"), 1);
}

QTEST_GUILESS_MAIN(TestStockMovements)
#include "tst_stockmovements.moc"
