/*
 * Checks the schema TestDb builds on each engine: tables and views exist and run, working copies
 * keep their sources' column order, seeded lookups hold and new rows number on after them, and
 * write failures map to DbErrorKind through the dialect. Further tests pin TransactionGuard after
 * failures, under savepoints and across connections, concurrent seats bringing reference data up
 * to date, and a seat blocked on another's counter lock being told it is busy. The rest build
 * small plants with insertPlant and insertWorkOrder and trace each reporting view's figures by
 * hand.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "data/TableCatalogue.h"
#include "data/TransactionGuard.h"
#include "data/schema/Schema.h"
#include "support/TestDb.h"

#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace
{

// Turns a local date and time into the value DbTime writes for it, so inserted and bound dates are
// in the form the views compare against.
QVariant day(int y, int m, int d, int h = 0, int min = 0)
{
    return DbTime::value(QDateTime(QDate(y, m, d), QTime(h, min)));
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // Appends the statement to the engine's text so a failing test shows which SQL broke; the
    // throw is also what failureOf catches.
    if (!q.exec(sql))
        throw DbError(DbError::errorText(q.lastError()) + QStringLiteral("\n") + sql, q.lastError());
}

QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    // WHERE 1 = 0 returns no rows but still a full record, which lists the columns in table order.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        throw DbError(q.lastError());
    QStringList names;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toLower();
    return names;
}

// The kind of error a write fails with, as the form ancestor will see it.
DbErrorKind failureOf(QSqlDatabase db, const std::function<void()> &write, bool deleting)
{
    // Returns the kind the dialect reads from the caught error; deleting lets it tell a refused
    // delete from a refused insert. A write that throws nothing also yields Other, the same as an
    // unclassified failure.
    try {
        write();
    } catch (const DbError &e) {
        return Dialect::forDatabase(db)->classify(e.sqlError(), deleting);
    }
    return DbErrorKind::Other;
}

// A small plant: two locations, an asset, two employees, two parts.
void insertPlant(QSqlDatabase db)
{
    // Parents that later rows point at: L1 belongs to MNT, A1 stands in L1, P1 carries an average
    // price of 5.5 and a reorder level of 8, while P2 has neither.
    TestDb::insert(db, "dict_department",
                   {{"DepartmentNo", "MNT"}, {"DepartmentDescription", "Maintenance"}});
    TestDb::insert(db, "dict_location",
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall 1"}, {"deptno", "MNT"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L2"}, {"LocationDescription", "Hall 2"}});
    // T1 has a work phone for the print view; R1 is the requester every insertWorkOrder row names.
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "T1"}, {"FirstName", "Tom"}, {"Category", "1"}, {"WorkPhone", "555"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "R1"}, {"FirstName", "Rita"}, {"Category", "2"}});
    TestDb::insert(
        db, "base_assets",
        {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}, {"Status", 1}});
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "P1"},
                    {"StockDescription", "Bearing"},
                    {"Status", "A"},
                    {"AvgPrice", 5.5},
                    {"Minimun", 8},
                    {"UOM", "pc"}});
    TestDb::insert(db, "base_stockcode", {{"StockNo", "P2"}, {"StockDescription", "Seal"}, {"Status", "A"}});
}

void insertWorkOrder(QSqlDatabase db, const QString &number, int status, int type, const QVariant &received)
{
    // Every reference goes to insertPlant's rows, so the plant must be inserted first; status,
    // type and received date vary per test.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", number},
                    {"WorkStatus", status},
                    {"WorkType", type},
                    {"WorkPriority", 1},
                    {"WOTrade", 1},
                    {"DateReceived", received},
                    {"AssetNo", "A1"},
                    {"LocationNo", "L1"},
                    {"RequestorNo", "R1"},
                    {"EmployeeNo", "T1"},
                    {"ProblemDescription", "Noise"}});
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    // Each _data companion fills the engine column from TestDb::engineData, so the test runs once
    // per engine.
    void everyTableAndViewExistsAndAnswers_data() { TestDb::engineData(); }
    void everyTableAndViewExistsAndAnswers();
    void workingCopiesKeepTheirSourceColumnsInOrder_data() { TestDb::engineData(); }
    void workingCopiesKeepTheirSourceColumnsInOrder();
    void seededCodesAreFixedAndNewRowsNumberOnAfterThem_data() { TestDb::engineData(); }
    void seededCodesAreFixedAndNewRowsNumberOnAfterThem();
    void constraintFailuresAreToldApart_data() { TestDb::engineData(); }
    void constraintFailuresAreToldApart();
    void failedStatementInsideATransactionIsFreedAfterItEnds_data() { TestDb::engineData(); }
    void failedStatementInsideATransactionIsFreedAfterItEnds();
    void transactionStateIsPerConnection_data() { TestDb::engineData(); }
    void transactionStateIsPerConnection();
    void aFailureCaughtInsideATransactionFailsItsCommit_data() { TestDb::engineData(); }
    void aFailureCaughtInsideATransactionFailsItsCommit();
    void seatsOpeningTogetherAfterNewReferenceDataAddItOnce_data() { TestDb::engineData(); }
    void seatsOpeningTogetherAfterNewReferenceDataAddItOnce();
    void aSeatKeptWaitingByAnotherSeatsWriteIsToldItIsBusy_data() { TestDb::engineData(); }
    void aSeatKeptWaitingByAnotherSeatsWriteIsToldItIsBusy();
    void stockBalanceIsReceiptsReturnsAdjustmentsLessIssues_data() { TestDb::engineData(); }
    void stockBalanceIsReceiptsReturnsAdjustmentsLessIssues();
    void workOrderCostViewsTotalLabourPartsAndDirectCharges_data() { TestDb::engineData(); }
    void workOrderCostViewsTotalLabourPartsAndDirectCharges();
    void dayCountingViewsFollowThePinnedClock_data() { TestDb::engineData(); }
    void dayCountingViewsFollowThePinnedClock();
    void orderLinesAreSettledByReceiptsAndCancellationsInEitherLanguage_data() { TestDb::engineData(); }
    void orderLinesAreSettledByReceiptsAndCancellationsInEitherLanguage();
    void materialForecastRunsTheNeedOfEachPartInDateOrder_data() { TestDb::engineData(); }
    void materialForecastRunsTheNeedOfEachPartInDateOrder();
    void childLocationListsChildrenBesideTheirParentsLocation_data() { TestDb::engineData(); }
    void childLocationListsChildrenBesideTheirParentsLocation();
    // These two have no _data rows and open SQLite only.
    void keyedLookupsOnViewsReadOnlyTheRowsAskedFor();
    void everyCaptionedGridHasItsOwnRow();

private:
    // The connection the running test opened, kept so cleanup can still reach it after the test
    // body returns.
    QSqlDatabase m_db;
};

void TestSchema::cleanup()
{
    // A null QDateTime resets a clock a test pinned on this connection, so a pinned day does not
    // carry into the next test.
    if (m_db.isOpen())
        Dialect::forDatabase(m_db)->pinNow(m_db, QDateTime());
}

void TestSchema::everyTableAndViewExistsAndAnswers()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    auto dialect = Dialect::forDatabase(db);

    // Every table named by TableCatalogue must exist; the message names the missing one.
    const QStringList tables = dialect->existingTables(db);
    for (const QString &t : TableCatalogue::tableNames())
        QVERIFY2(tables.contains(t), qPrintable(t));
    const QStringList views = dialect->existingViews(db);
    // The fixed count makes a view dropped from Schema::viewNames fail here instead of silently
    // going unchecked by the loops below.
    QCOMPARE(Schema::viewNames().size(), 29);
    for (const QString &v : Schema::viewNames())
        QVERIFY2(views.contains(v), qPrintable(v));

    // Empty, then over a few rows of every kind the views read.
    for (const QString &v : Schema::viewNames())
        exec(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(v));
    // Each view has just run on empty tables; these rows then give its joins and sums something to
    // read: a work order, an issue, a receipt, and a time-based active meter with a reading.
    insertPlant(db);
    insertWorkOrder(db, "0000000001", 1, 2, day(2027, 3, 1));
    TestDb::insert(db, "wo_issue",
                   {{"StockNo", "P1"}, {"WONo", "0000000001"}, {"QtyIssue", 1}, {"Price3", 2}});
    TestDb::insert(db, "wo_receive", {{"Stockcode", "P1"}, {"QtyRec", 3}, {"Price1", 2}});
    // -1 is the yes value of yes/no columns, as dict_yesno's seed shows further down.
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "M1"},
                    {"AssetNo", "A1"},
                    {"TimeBased", -1},
                    {"PMActive", -1},
                    {"TargetStartDate", day(2020, 1, 1)}});
    TestDb::insert(db, "pm_Readings", {{"MeterNo", "M1"}, {"Reading", 10}, {"Date", day(2027, 3, 1)}});
    for (const QString &v : Schema::viewNames()) {
        QSqlQuery q(db);
        // The message carries the view and the engine's error, so a view that fails only once rows
        // exist is named.
        QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1").arg(v)),
                 qPrintable(v + ": " + q.lastError().text()));
    }
}

void TestSchema::workingCopiesKeepTheirSourceColumnsInOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    // INSERT ... SELECT * below matches columns by position, so a copy with the same names in
    // another order would put values into the wrong columns without any error.
    QCOMPARE(columnsOf(db, "pm_PMSchTemp"), columnsOf(db, "pm_PMSchedule"));
    QCOMPARE(columnsOf(db, "pm_MultiplePMTemp"), columnsOf(db, "pm_MultiplePM"));
    QCOMPARE(columnsOf(db, "pm_MultiplePMMeterTemp"), columnsOf(db, "pm_MultiplePMMeter"));

    // A copy by position fits, also twice (no key of the source stops it).
    insertPlant(db);
    TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "T1"}, {"CheckListName", "Lubricate"}});
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "S1"},
                    {"PMName", "Weekly"},
                    {"ChecklistNo", "T1"},
                    {"AssetNo", "A1"},
                    {"TargetStartDate", day(2027, 3, 1)}});
    TestDb::insert(db, "pm_MultiplePM", {{"MPMNo", "S1"}, {"MTaskNo", "T1"}, {"MSeq", 3}});
    for (int i = 0; i < 2; ++i) {
        exec(db, "INSERT INTO pm_PMSchTemp SELECT * FROM pm_PMSchedule");
        exec(db, "INSERT INTO pm_MultiplePMTemp SELECT * FROM pm_MultiplePM");
    }
    // Both copies of S1 have their date in TargetStartDate, so the date column lined up with the
    // source's.
    QCOMPARE(
        TestDb::scalar(db, "SELECT COUNT(*) FROM pm_PMSchTemp WHERE TargetStartDate IS NOT NULL").toInt(), 2);
    // MSeq's 3 came through into the same column of the copy.
    QCOMPARE(TestDb::scalar(db, "SELECT MAX(MSeq) FROM pm_MultiplePMTemp").toInt(), 3);
}

void TestSchema::seededCodesAreFixedAndNewRowsNumberOnAfterThem()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);

    // Work statuses 1 to 8 come seeded with fixed ids; the legend join below relies on them.
    QCOMPARE(
        TestDb::scalar(db, "SELECT COUNT(*) FROM dict_workstatus WHERE WorkStatusID BETWEEN 1 AND 8").toInt(),
        8);
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM dict_workstatus WHERE WorkStatusID = 2").toString(),
             QString("Closed"));
    QCOMPARE(
        TestDb::scalar(db, "SELECT WorkTypeDescription FROM dict_worktype WHERE WorkTypeID = 3").toString(),
        QString("Corrective"));
    QCOMPARE(TestDb::scalar(db, "SELECT Description FROM dict_yesno WHERE Num = -1").toString(),
             QString("Yes"));
    // Each of the 8 statuses has a legend row, joined on its id, whose colour is other than 65535.
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM pm_tblWOStatusLegend l INNER JOIN dict_workstatus s "
                                "ON s.WorkStatusID = l.WOStatusID WHERE l.Color <> 65535")
                 .toInt(),
             8);
    QCOMPARE(TestDb::scalar(db, "SELECT Name FROM dict_FrequencyUnit WHERE Days = 7").toString(),
             QString("Week"));

    // Each case names a lookup table, its generated key, a text column and the key a new row must
    // get after the seed.
    struct Case {
        const char *table, *key, *text;
        int next;
    };
    const Case cases[] = {{"dict_workstatus", "WorkStatusID", "WorkStatus", 9},
                          {"dict_worktype", "WorkTypeID", "WorkTypeDescription", 8},
                          {"dict_workpriority", "WorkPriorityID", "WorkPriority", 5},
                          {"dict_worktrade", "WorkTradeID", "WorkTrade", 7},
                          {"dict_assetstatus", "AssetStatusID", "AssetStatusDesc", 6},
                          {"dict_warrantycontract", "Warranty_contractID", "Warranty_contract", 4},
                          {"dict_payterms", "PayID", "PaymentDescription", 5},
                          {"dict_partlocation", "LocId", "PartLocNo", 1}};
    for (const Case &c : cases) {
        // Only the text is given, so the key comes from the engine's own counter, which must
        // already stand past the seeded rows for next to match.
        TestDb::insert(db, c.table, {{c.text, "Added"}});
        QCOMPARE(TestDb::scalar(
                     db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'Added'").arg(c.key, c.table, c.text))
                     .toInt(),
                 c.next);
    }
}

void TestSchema::constraintFailuresAreToldApart()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    insertWorkOrder(db, "0000000001", 1, 3, day(2027, 3, 1));

    // 51 characters overflow both a key column and a plain text column; both read as TooLong.
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     TestDb::insert(db, "dict_department", {{"DepartmentNo", QString(51, 'x')}});
                 },
                 false),
             DbErrorKind::TooLong);
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     TestDb::insert(db, "dict_workstatus", {{"WorkStatus", QString(51, 'x')}});
                 },
                 false),
             DbErrorKind::TooLong);
    // Keys compare without regard to case.
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     TestDb::insert(db, "base_stockcode", {{"StockNo", "p1"}});
                 },
                 false),
             DbErrorKind::Duplicate);
    // This first audit row needs work order 0000000001 from above; the second, with only the same
    // ID, is refused as a duplicate.
    TestDb::insert(db, "wo_WOStatusAudit", {{"ID", "0000000127"}, {"WONo", "0000000001"}, {"WOStatus", 1}});
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     TestDb::insert(db, "wo_WOStatusAudit", {{"ID", "0000000127"}});
                 },
                 false),
             DbErrorKind::Duplicate);
    // GRNNo is unique on its own: a second order with its own number but the same GRNNo is a
    // duplicate.
    TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00001"}, {"GRNNo", "0000000001"}});
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00002"}, {"GRNNo", "0000000001"}});
                 },
                 false),
             DbErrorKind::Duplicate);
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     // A part number missing from base_stockcode is a missing parent.
                     TestDb::insert(db, "wo_issue", {{"StockNo", "NOPART"}, {"QtyIssue", 1}});
                 },
                 false),
             DbErrorKind::ParentMissing);
    // Status 99 has no row in dict_workstatus.
    QCOMPARE(failureOf(
                 db, [&] { insertWorkOrder(db, "0000000002", 99, 3, day(2027, 3, 1)); }, false),
             DbErrorKind::ParentMissing);
    // A1 is named by work order 0000000001, and L1 by A1 and that order, so neither delete goes
    // through; deleting is true for these two.
    QCOMPARE(failureOf(
                 db, [&] { exec(db, "DELETE FROM base_assets WHERE AssetNumber = 'A1'"); }, true),
             DbErrorKind::ChildExists);
    QCOMPARE(failureOf(
                 db, [&] { exec(db, "DELETE FROM dict_location WHERE LocationNo = 'L1'"); }, true),
             DbErrorKind::ChildExists);
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     // Refused as a missing parent although the row gives no asset, location or
                     // status, only these two values.
                     TestDb::insert(db, "base_workorders",
                                    {{"WorkorderNo", "0000000003"}, {"DownTime", 1}, {"CustFeedback", "0"}});
                 },
                 false),
             DbErrorKind::ParentMissing);
    // Yes/no columns hold -1 and 0 only.
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     // The refusal matches none of the named kinds, so the expected kind is Other.
                     TestDb::insert(db, "base_stockcode", {{"StockNo", "P9"}, {"AN", 1}});
                 },
                 false),
             DbErrorKind::Other);

    // Order lines may be written before their header in one transaction; without a header the
    // commit fails and nothing stays.
    {
        // Lines go in before their header; the reference is only checked at commit, by when
        // P27-00003 exists.
        TransactionGuard tx(db);
        TestDb::insert(db, "po_POInv", {{"PONo", "P27-00003"}, {"PartNo", "P1"}, {"Qty", 1}});
        TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00003"}});
        tx.commit();
    }
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     // No header P27-00004 exists at commit, so commit throws, the guard rolls
                     // back, and failureOf classifies the commit's error.
                     TransactionGuard tx(db);
                     TestDb::insert(db, "po_PODirect", {{"POno", "P27-00004"}, {"DirectDesc", "Crane hire"}});
                     tx.commit();
                 },
                 false),
             DbErrorKind::ParentMissing);
    // The direct line went with its failed transaction, while the earlier block's order line
    // stays.
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM po_PODirect").toInt(), 0);
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM po_POInv WHERE PONo = 'P27-00003'").toInt(), 1);
}

void TestSchema::failedStatementInsideATransactionIsFreedAfterItEnds()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    // PostgreSQL refuses to free a statement inside a failed transaction, and the driver warns.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("free statement")));
    // The same L1 insert is run several times; its second run inside one transaction hits the key.
    const SqlStatement add =
        SqlStatement("INSERT INTO dict_location (LocationNo) VALUES (:n)").bind(QStringLiteral(":n"), "L1");
    {
        TransactionGuard tx(db);
        execStatement(db, add);
        // The duplicate fails the transaction; the guard leaves scope without commit and rolls
        // back, taking the first L1 too, so the count is 0.
        QVERIFY_THROWS_EXCEPTION(DbError, execStatement(db, add));
    }
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM dict_location WHERE LocationNo = 'L1'"), 0);

    // Under a savepoint the transaction goes on after the failure.
    {
        TransactionGuard tx(db);
        // trySavepoint returns false when its work throws and undoes both inserts back to the
        // savepoint; the third insert then runs in the still-open transaction, so exactly one L1
        // is committed.
        QVERIFY(!tx.trySavepoint([&] {
            execStatement(db, add);
            execStatement(db, add);
        }));
        execStatement(db, add);
        tx.commit();
    }
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM dict_location WHERE LocationNo = 'L1'"), 1);
}

void TestSchema::transactionStateIsPerConnection()
{
    QFETCH(QString, engine);
    QSqlDatabase a = m_db = TestDb::create(engine);
    QSqlDatabase b = TestDb::create(engine);
    {
        // Each connection has its own guards: opening one on a says nothing about b.
        TransactionGuard tx(a);
        QVERIFY(TransactionGuard::anyOpen(a));
        QVERIFY(!TransactionGuard::anyOpen(b));
        // A failure on the other connection belongs to no transaction of this one, and rolling back
        // "the innermost" there leaves this one open.
        QVERIFY_THROWS_EXCEPTION(DbError, execStatement(b, SqlStatement("SELECT * FROM no_such_table")));
        TransactionGuard::rollbackInnermost(b);
        QVERIFY(tx.isOpen());
        // a's transaction still takes writes and commits after b's failure and rollback.
        execStatement(a, SqlStatement("INSERT INTO dict_location (LocationNo) VALUES ('L9')"));
        tx.commit();
    }
    QVERIFY(!TransactionGuard::anyOpen(a));
    QCOMPARE(TestDb::count(a, "SELECT COUNT(*) FROM dict_location WHERE LocationNo = 'L9'"), 1);
}

void TestSchema::aFailureCaughtInsideATransactionFailsItsCommit()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    const SqlStatement add("INSERT INTO dict_location (LocationNo) VALUES ('L1')");
    const SqlStatement failing("SELECT * FROM no_such_table");
    {
        // A failure swallowed inside the transaction still fails it: commit throws, closes the
        // guard and rolls back the insert that had gone through.
        TransactionGuard tx(db);
        execStatement(db, add);
        try {
            execStatement(db, failing);
        } catch (const DbError &) {
            // caught and gone on, as a re-read for show might
        }
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        QVERIFY(!tx.isOpen());
    }
    QVERIFY(!TransactionGuard::anyOpen(db));
    // Rolled back as a whole: the L1 written before the failure is gone.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM dict_location"), 0);

    // Caught under a savepoint, or inside work that returns as if nothing happened: only that work is
    // undone, and the commit keeps the rest.
    {
        TransactionGuard tx(db);
        execStatement(db, add);
        // tryOptional returns false for the failed work and keeps the transaction usable for what
        // follows.
        QVERIFY(!TransactionGuard::tryOptional(db, [&] { execStatement(db, failing); }));
        // The failure is caught by the work itself, yet trySavepoint still reports false and
        // undoes L2, as the final column check confirms.
        QVERIFY(!tx.trySavepoint([&] {
            execStatement(db, SqlStatement("INSERT INTO dict_location (LocationNo) VALUES ('L2')"));
            try {
                execStatement(db, failing);
            } catch (const DbError &) {
            }
        }));
        tx.commit();
    }
    // Only this block's L1 survives; L2 went with its savepoint.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT LocationNo FROM dict_location")), QStringList{"L1"});
}

void TestSchema::seatsOpeningTogetherAfterNewReferenceDataAddItOnce()
{
    QFETCH(QString, engine);
    // createShared gives a database that other connections can open, so the threads below reach
    // the same data.
    QSqlDatabase db = m_db = TestDb::createShared(engine);
    const int messages = TestDb::count(db, "SELECT COUNT(*) FROM sys_multiMessage");
    const int captions = TestDb::count(db, "SELECT COUNT(*) FROM sys_NormalControlLanguage");
    // As after a new program with new messages and captions: the marker differs, rows are missing.
    exec(db, "UPDATE karv_schema SET reference_hash = 'an older program'");
    exec(db, "DELETE FROM sys_multiMessage WHERE MsgNO LIKE 'MESSAGE_PMGEN%'");
    exec(db, "DELETE FROM sys_NormalControlLanguage WHERE FromName = 'FrmPMGeneration'");
    // The deletions must have taken rows, or the restoring checked at the end would prove nothing.
    QVERIFY(TestDb::count(db, "SELECT COUNT(*) FROM sys_multiMessage") < messages);

    const int seats = 6;
    // Counts seats that have opened their connection; each then spins until all have, so the
    // schema checks start together.
    std::atomic<int> ready{0};
    QStringList errors;
    QMutex lock;
    QVector<QThread *> threads;
    for (int i = 0; i < seats; ++i) {
        // i is captured by value because the loop moves on while the thread runs; the rest is
        // shared by reference and outlives the threads, which are all waited for below.
        threads << QThread::create([&, i] {
            const QString name = QStringLiteral("seat%1").arg(i);
            try {
                QSqlDatabase seat;
                {
                    QMutexLocker opening(&lock); // the first connection is asked its schema, one at a time
                    // Each thread opens its own named connection, since a Qt SQL connection may
                    // only be used in the thread that created it.
                    seat = TestDb::openAnotherSeat(db, name);
                }
                ++ready;
                while (ready < seats)
                    QThread::yieldCurrentThread();
                // All seats find the old marker and missing rows at once; each must finish without
                // error and the rows must be added once, not once per seat.
                Schema::ensureCurrent(seat, *Dialect::forDatabase(seat));
            } catch (const DbError &e) {
                QMutexLocker l(&lock);
                // errors is shared by all threads, so it is appended under the same lock.
                errors << e.text();
            }
            // seat went out of scope with the try block, so no handle is left when its connection
            // is removed.
            QSqlDatabase::removeDatabase(name);
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        // Each thread gets up to 30 seconds; one still running fails the test.
        QVERIFY(t->wait(30000));
        delete t;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Counts equal to those before the deletion show the missing rows came back exactly once
    // despite six seats, and the old marker is gone.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM sys_multiMessage"), messages);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM sys_NormalControlLanguage"), captions);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM karv_schema WHERE reference_hash = 'an older program'"),
             0);
}

void TestSchema::aSeatKeptWaitingByAnotherSeatsWriteIsToldItIsBusy()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::createShared(engine);
    const auto dialect = Dialect::forDatabase(db);
    // Shortens how long a statement on db blocked by a lock waits before it fails, so the busy
    // case below ends quickly.
    dialect->setLockWait(db, 200);
    const QString series = QStringLiteral("base_workorders.WorkorderNo");
    const SqlStatement add("INSERT INTO dict_location (LocationNo) VALUES (:n)");
    // Locks the series' counter inside its own transaction, inserts one location and commits.
    auto write = [&](QSqlDatabase seat, const QString &location) {
        TransactionGuard tx(seat);
        tx.lockCounter(series);
        execStatement(seat, SqlStatement(add).bind(QStringLiteral(":n"), location));
        tx.commit();
    };
    DbErrorKind kind = DbErrorKind::Other;
    {
        // A second connection to the shared database plays the other seat.
        QSqlDatabase other = TestDb::openAnotherSeat(db, QStringLiteral("writing_seat"));
        {
            // The other seat writes and holds the work orders' series, as a PM generation does.
            TransactionGuard running(other);
            running.lockCounter(series);
            execStatement(other, SqlStatement(add).bind(QStringLiteral(":n"), QStringLiteral("L1")));
            try {
                // db's lockCounter waits on the lock other holds until the lock wait runs out, and
                // the error it throws is classified here.
                write(db, QStringLiteral("L2"));
            } catch (const DbError &e) {
                kind = dialect->classify(e.sqlError(), false);
            }
            // Committing frees the counter, so the next write goes through.
            running.commit();
        }
        // Once it has finished, the seat writes.
        write(db, QStringLiteral("L3"));
    }
    // other's handle ended with its scope just above, so the connection can be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("writing_seat"));
    QCOMPARE(kind, DbErrorKind::Busy);
    // L1 from the other seat and L3 from the retry are stored; L2's transaction failed and left
    // nothing.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT LocationNo FROM dict_location ORDER BY LocationNo")),
             (QStringList{"L1", "L3"}));
}

void TestSchema::stockBalanceIsReceiptsReturnsAdjustmentsLessIssues()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    // Two receipts of P1, 6 at 5 and 4 at 6.5, then one issue of 4, one return of 1 and an
    // adjustment of -2.
    TestDb::insert(db, "wo_receive", {{"Stockcode", "P1"}, {"QtyRec", 6}, {"Price1", 5}});
    TestDb::insert(db, "wo_receive", {{"Stockcode", "P1"}, {"QtyRec", 4}, {"Price1", 6.5}});
    TestDb::insert(db, "wo_issue", {{"StockNo", "P1"}, {"QtyIssue", 4}, {"Price3", 5.5}, {"Dept", "MNT"}});
    TestDb::insert(db, "wo_return", {{"StockNo", "P1"}, {"Qty", 1}, {"RetPrice", 5.5}, {"Dept", "MNT"}});
    TestDb::insert(db, "wo_adjustment", {{"StockNo", "P1"}, {"QtyAdj", -2}, {"Price4", 5.5}});

    QSqlQuery q(db);
    // Columns are read by position, so value(i) below follows this select list.
    QVERIFY(q.exec(
        "SELECT StockNo, totrec, totissue, totret, totadj, Balance, Price, Shortfall, StockDescription, UOM "
        "FROM StockbalanceQuery ORDER BY StockNo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("P1"));
    QCOMPARE(q.value(1).toDouble(), 10.0);
    QCOMPARE(q.value(2).toDouble(), 4.0);
    QCOMPARE(q.value(3).toDouble(), 1.0);
    QCOMPARE(q.value(4).toDouble(), -2.0);
    // Balance is 10 received - 4 issued + 1 returned + (-2) adjusted = 5.
    QCOMPARE(q.value(5).toDouble(), 5.0);
    // Price is P1's stored average of 5.5, not the receipts' 56 / 10 = 5.6.
    QCOMPARE(q.value(6).toDouble(), 5.5);
    QCOMPARE(q.value(7).toDouble(), 3.0); // reorder level 8, balance 5
    QCOMPARE(q.value(8).toString(), QString("Bearing"));
    QVERIFY(q.next()); // a part without movements: every total 0, no shortfall without a level
    QCOMPARE(q.value(0).toString(), QString("P2"));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(q.value(i).toDouble(), 0.0);
    QCOMPARE(q.value(7).toDouble(), 0.0);
    QVERIFY(!q.next());

    // The same figures through the part filter of the Material screen, in another letter case.
    QCOMPARE(TestDb::scalar(db, "SELECT Balance FROM StockbalanceQuery WHERE StockNo = :p", {{":p", "p1"}})
                 .toDouble(),
             5.0);
    // The lowercase p1 above still found P1's balance of 5; the total views give one row per part
    // with movements, so P2 has no issue row.
    QCOMPARE(TestDb::scalar(db, "SELECT Totalrec FROM TotalReceive WHERE StockNo = 'P1'").toDouble(), 10.0);
    QCOMPARE(TestDb::scalar(db, "SELECT Totaladj FROM TotalAdj WHERE StockNo = 'P1'").toDouble(), -2.0);
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM TotalIssue WHERE StockNo = 'P2'").toInt(), 0);

    // Every movement once, with its type code and cost.
    QVERIFY(q.exec("SELECT TransType, SUM(Quantity), SUM(TtlCost) FROM AllInventoryDescription "
                   "WHERE StockNo = 'P1' GROUP BY TransType ORDER BY TransType"));
    // Per type code: 1 receipts, 10 costing 6*5 + 4*6.5 = 56; 2 returns, 1*5.5; 3 issues, 4*5.5 =
    // 22; 4 adjustments, -2*5.5 = -11.
    const double expected[][2] = {{10, 56}, {1, 5.5}, {4, 22}, {-2, -11}};
    for (int type = 1; type <= 4; ++type) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), type);
        QCOMPARE(q.value(1).toDouble(), expected[type - 1][0]);
        QCOMPARE(q.value(2).toDouble(), expected[type - 1][1]);
    }
}

void TestSchema::workOrderCostViewsTotalLabourPartsAndDirectCharges()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    insertWorkOrder(db, "0000000001", 1, 3, day(2027, 3, 1));
    insertWorkOrder(db, "0000000002", 1, 3, day(2027, 3, 1));
    // Labour on order 1: 8 hours for 200 and 1.5 for 72.25, totalling 9.5 hours and 272.25.
    TestDb::insert(db, "base_workorderlabor",
                   {{"WorkorderNo", "0000000001"}, {"EmployeeNo", "T1"}, {"TotHour", 8}, {"TotCost", 200}});
    TestDb::insert(
        db, "base_workorderlabor",
        {{"WorkorderNo", "0000000001"}, {"EmployeeNo", "T1"}, {"TotHour", 1.5}, {"TotCost", 72.25}});
    // Two issues of P1 (6 and 4 at different prices), a return of 4 of them, another order's return.
    TestDb::insert(db, "wo_issue",
                   {{"StockNo", "P1"},
                    {"WONo", "0000000001"},
                    {"QtyIssue", 6},
                    {"Price3", 5},
                    {"DateIssue", day(2027, 3, 2)}});
    TestDb::insert(db, "wo_issue",
                   {{"StockNo", "P1"},
                    {"WONo", "0000000001"},
                    {"QtyIssue", 4},
                    {"Price3", 6},
                    {"DateIssue", day(2027, 3, 4)}});
    TestDb::insert(db, "wo_issue",
                   {{"StockNo", "P2"}, {"WONo", "0000000001"}, {"QtyIssue", 1}, {"Price3", 3}});
    // Returns: 4 of P1 on order 1 at 5, and 1 on order 2, which has no issues, so its part cost
    // goes negative.
    TestDb::insert(db, "wo_return", {{"StockNo", "P1"}, {"WONo", "0000000001"}, {"Qty", 4}, {"RetPrice", 5}});
    TestDb::insert(db, "wo_return", {{"StockNo", "P1"}, {"WONo", "0000000002"}, {"Qty", 1}, {"RetPrice", 5}});
    TestDb::insert(db, "wo_Direct",
                   {{"WONo", "0000000001"}, {"StockDesc", "Crane hire"}, {"Qty", 2}, {"Price", 150.5}});

    QCOMPARE(TestDb::scalar(db, "SELECT SumOfTotCost FROM TotalManHoursWO WHERE WorkorderNo = '0000000001'")
                 .toDouble(),
             272.25);
    QCOMPARE(
        TestDb::scalar(db, "SELECT SumOfTotHour FROM TotalManHoursWorkOrder WHERE WorkorderNo = '0000000001'")
            .toDouble(),
        9.5);
    // Issues 6*5 + 4*6 + 1*3 = 57, less the return 4*5 = 20, give 37.
    QCOMPARE(TestDb::scalar(db, "SELECT PartCost FROM TotalPartCostWO WHERE WoNo = '0000000001'").toDouble(),
             6 * 5 + 4 * 6 + 3 - 4 * 5.0);
    QCOMPARE(TestDb::scalar(db, "SELECT PartCost FROM TotalPartCostWO WHERE WoNo = '0000000002'").toDouble(),
             -5.0);
    // The crane hire is 2 at 150.5 = 301.
    QCOMPARE(
        TestDb::scalar(db, "SELECT SumOfTtlCost FROM TotalDirectCostWO WHERE WoNo = '0000000001'").toDouble(),
        301.0);

    // The work-order print's cost statement: an order without labour or charges reads as nothing.
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT w.WorkorderNo, COALESCE(t.SumOfTotCost, 0), COALESCE(d.SumOfTtlCost, 0), "
                   "COALESCE(p.PartCost, 0) FROM base_workorders w "
                   "LEFT JOIN TotalManHoursWO t ON w.WorkorderNo = t.WorkorderNo "
                   "LEFT JOIN TotalDirectCostWO d ON w.WorkorderNo = d.WoNo "
                   "LEFT JOIN TotalPartCostWO p ON w.WorkorderNo = p.WoNo ORDER BY w.WorkorderNo"));
    // Order 1's part cost is 37; order 2 has no labour or direct rows, so the left joins give
    // nulls that COALESCE turns into 0.
    QVERIFY(q.next());
    QCOMPARE(q.value(3).toDouble(), 37.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toDouble(), 0.0);
    QCOMPARE(q.value(2).toDouble(), 0.0);

    // Parts used: one row per part with the issues summed, and the direct charge; less the
    // returns of the same part on the same order, the sheet prints 6 of P1.
    QVERIFY(q.exec("SELECT v.TransType, v.SNo, v.Quantity, v.TtlCost, v.Price3, v.UnitMeasure, v.TransDesc, "
                   "v.Quantity - COALESCE((SELECT SUM(r.Qty) FROM wo_return r WHERE r.WONo = v.WoNo "
                   "AND r.StockNo = v.SNo), 0) FROM WOIssueAndDirect v WHERE v.WoNo = '0000000001' "
                   "ORDER BY v.TransType, v.SNo"));
    // The direct line sorts first by TransType, then the part lines by part number.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("D"));
    QCOMPARE(q.value(3).toDouble(), 301.0);
    QCOMPARE(q.value(6).toString(), QString("Crane hire"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("P1"));
    // P1's two issues sum to 10 for 6*5 + 4*6 = 54, and Price3 is their average, 54 / 10 = 5.4;
    // less the 4 returned on this order the sheet's net is 6, while order 2's return does not
    // count here.
    QCOMPARE(q.value(2).toDouble(), 10.0);
    QCOMPARE(q.value(3).toDouble(), 54.0);
    QCOMPARE(q.value(4).toDouble(), 5.4);
    QCOMPARE(q.value(5).toString(), QString("pc"));
    QCOMPARE(q.value(7).toDouble(), 6.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("P2"));
    QCOMPARE(q.value(2).toDouble(), 1.0);
    QVERIFY(!q.next());

    // The print source names the people and places of the order.
    QVERIFY(q.exec(
        "SELECT WorkStatus, Recievedby, Requester, WorkPhone, AssetDescription, LocationDescription, "
        "WorkTypeDescription, WorkPriority, WorkTrade FROM WOprintQry1New WHERE workorderno = '0000000001'"));
    QVERIFY(q.next());
    // Status 1 reads New, the received-by name is T1's and the requester R1's, and type 3 reads
    // Corrective, as seeded.
    QCOMPARE(q.value(0).toString(), QString("New"));
    QCOMPARE(q.value(1).toString(), QString("Tom"));
    QCOMPARE(q.value(2).toString(), QString("Rita"));
    QCOMPARE(q.value(4).toString(), QString("Pump"));
    QCOMPARE(q.value(5).toString(), QString("Hall 1"));
    QCOMPARE(q.value(6).toString(), QString("Corrective"));
}

void TestSchema::dayCountingViewsFollowThePinnedClock()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    auto dialect = Dialect::forDatabase(db);
    // Pins the engine's now to 08:00 on the 10th, so the day counts below do not depend on the
    // real clock; cleanup resets it.
    dialect->pinNow(db, QDateTime(QDate(2027, 3, 10), QTime(8, 0)));
    insertPlant(db);

    // Age counts whole days from the day received; closed and cancelled orders are not aging.
    insertWorkOrder(db, "0000000001", 1, 3, day(2027, 3, 5, 23, 59));
    // Order 2 came in at 07:00 on the pinned day, so it is 0 days old.
    insertWorkOrder(db, "0000000002", 4, 3, day(2027, 3, 10, 7, 0));
    // Statuses 2 and 3 keep orders 3 and 4 out of the list.
    insertWorkOrder(db, "0000000003", 2, 3, day(2027, 1, 1));
    insertWorkOrder(db, "0000000004", 3, 3, day(2027, 1, 1));
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT WorkorderNo, AgingDays, WorkTypeid, WorkTradeID, WorkPriorityID, WorkStatus "
                   "FROM WorkorderAgingList ORDER BY WorkorderNo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 5);
    QCOMPARE(q.value(2).toInt(), 3);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toString(), QString("New"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("0000000002"));
    QCOMPARE(q.value(1).toInt(), 0);
    QVERIFY(!q.next());
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM WorkorderAgingList WHERE AgingDays >= 5").toInt(), 1);

    // Time-based meters are due from the day of their target start, inactive or untimed ones never.
    struct Meter {
        const char *number;
        QVariant target;
        int timeBased, active;
    };
    // M-TODAY's target is 17:00 on the pinned day, later than the pinned 08:00, yet it is due
    // because only the day counts; NOTIME is not time-based, OFF is not active and NODATE has no
    // target.
    const Meter meters[] = {{"M-TODAY", day(2027, 3, 10, 17, 0), -1, -1},
                            {"M-PAST", day(2027, 2, 1), -1, -1},
                            {"M-TOMORROW", day(2027, 3, 11), -1, -1},
                            {"M-NOTIME", day(2027, 2, 1), 0, -1},
                            {"M-OFF", day(2027, 2, 1), -1, 0},
                            {"M-NODATE", QVariant(), -1, -1}};
    for (const Meter &m : meters)
        TestDb::insert(db, "pm_PMMeters",
                       {{"MeterNo", m.number},
                        {"MeterDescription", m.number},
                        {"AssetNo", "A1"},
                        {"MeterType", "2"},
                        {"TargetStartDate", m.target},
                        {"TimeBased", m.timeBased},
                        {"PMActive", m.active},
                        {"LastPMreading", 1000},
                        {"IncPMDue", 1250}});
    QVERIFY(q.exec("SELECT MeterNo, IncPMDue FROM PmMetersToGenerate ORDER BY MeterNo"));
    QStringList due;
    while (q.next())
        due << q.value(0).toString();
    // Ordered by MeterNo, so M-PAST comes before M-TODAY.
    QCOMPARE(due, QStringList({"M-PAST", "M-TODAY"}));

    // PM compliance: done on or before the day of the target completion, whatever the hour.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000010"},
                    {"WorkType", 2},
                    {"WorkStatus", 2},
                    {"PMTarCompDate", day(2027, 3, 5)},
                    {"ActDateEnd", day(2027, 3, 5, 18, 0)}});
    // Order 10 finished at 18:00 on its target day and reads Y; order 11 finished at 01:00 the day
    // after and reads N.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000011"},
                    {"WorkType", 2},
                    {"WorkStatus", 2},
                    {"PMTarCompDate", day(2027, 3, 5)},
                    {"ActDateEnd", day(2027, 3, 6, 1, 0)}});
    // Order 12 is still open with no end date, and the view gives it no row.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000012"},
                    {"WorkType", 2},
                    {"WorkStatus", 1},
                    {"PMTarCompDate", day(2027, 3, 5)}});
    // pm2 is bounded to one month with a half-open range, so a value at the next month's first
    // midnight is left out.
    q.prepare("SELECT WorkorderNo, result FROM WOCompSch WHERE pm2 >= :a AND pm2 < :b ORDER BY WorkorderNo");
    q.bindValue(":a", day(2027, 3, 1));
    q.bindValue(":b", day(2027, 4, 1));
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("Y"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("N"));
    QVERIFY(!q.next());
}

void TestSchema::orderLinesAreSettledByReceiptsAndCancellationsInEitherLanguage()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00001"}, {"Authorise", -1}, {"TotalAmt", 100}});
    TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00002"}, {"Authorise", 0}});
    // P27-00001 is authorised, P27-00002 is not, and P27-00003 is authorised but carries a
    // CancelBy.
    TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "P27-00003"}, {"Authorise", -1}, {"CancelBy", "T1"}});
    TestDb::insert(db, "po_POInv", {{"PONo", "P27-00001"}, {"PartNo", "P1"}, {"Qty", 10}, {"UnitPrice", 5}});
    TestDb::insert(db, "po_POInv", {{"PONo", "P27-00001"}, {"PartNo", "P2"}, {"Qty", 3}, {"UnitPrice", 2}});
    TestDb::insert(db, "po_POInv", {{"PONo", "P27-00002"}, {"PartNo", "P1"}, {"Qty", 7}, {"UnitPrice", 5}});
    TestDb::insert(db, "po_POInv", {{"PONo", "P27-00003"}, {"PartNo", "P1"}, {"Qty", 50}, {"UnitPrice", 5}});
    TestDb::insert(db, "po_PODirect", {{"POno", "P27-00001"}, {"DirectDesc", "Crane hire"}, {"Qty", 1}});
    // Line ids are read back because the engine assigns them.
    const int p1Line =
        TestDb::scalar(db, "SELECT POId FROM po_POInv WHERE PONo = 'P27-00001' AND PartNo = 'P1'").toInt();
    const int p2Line =
        TestDb::scalar(db, "SELECT POId FROM po_POInv WHERE PONo = 'P27-00001' AND PartNo = 'P2'").toInt();
    const int direct = TestDb::scalar(db, "SELECT POId FROM po_PODirect").toInt();
    // Writes a settlement against a line of P27-00001: DirectOrPart -1 marks a direct line and 0 a
    // part line, and Status is the stored text of a receipt or cancellation.
    auto trans = [&](int line, int directOrPart, double qty, const char *status) {
        TestDb::insert(db, "dict_trans",
                       {{"PONO", "P27-00001"},
                        {"POItemId", line},
                        {"DirectOrPart", directOrPart},
                        {"Qty", qty},
                        {"Status", status},
                        {"RecDate", day(2027, 3, 2)}});
    };
    trans(p1Line, 0, 4, "Received");
    // The negative row under the other-language status counts as a cancellation of 2, as the check
    // below shows.
    trans(p1Line, 0, -2, "已取消");
    trans(p2Line, 0, 3, "已收货");
    trans(direct, -1, 1, "Received"); // a direct line with the same POId is not a part line

    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT ReceivedQty, CancelledQty, SumOfQty FROM POItemReceived WHERE POItemId = %1")
            .arg(p1Line)));
    QVERIFY(q.next());
    // P1's line on P27-00001: received 4, cancelled 2 from the -2 row with its sign dropped, 6
    // settled in all.
    QCOMPARE(q.value(0).toDouble(), 4.0);
    QCOMPARE(q.value(1).toDouble(), 2.0);
    QCOMPARE(q.value(2).toDouble(), 6.0);

    // P1: 10 - 4 - 2 open on the first order, 7 on the unauthorised one, none on the cancelled one.
    QVERIFY(q.exec("SELECT PoNo, Qty, Balance FROM PartNoWithPendingPO WHERE PartNo = 'P1' ORDER BY PoNo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toDouble(), 4.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("P27-00002"));
    QCOMPARE(q.value(2).toDouble(), 7.0);
    QVERIFY(!q.next());
    // SumOfBalance is 4 + 7 = 11; P2's 3 were all received under the other-language status,
    // leaving no balance and no row.
    QCOMPARE(TestDb::scalar(db, "SELECT SumOfBalance FROM PartNoOrderedQty WHERE PartNo = 'P1'").toDouble(),
             11.0);
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM PartNoOrderedQty WHERE PartNo = 'P2'").toInt(), 0);
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM PartNoWithBalance").toInt(), 1);

    // The on-order list of the inventory: lines still differing from what was settled against them.
    QVERIFY(q.exec("SELECT POInv.PartNo FROM po_POInv POInv LEFT JOIN POItemReceived ON POInv.POId = "
                   "POItemReceived.POItemId WHERE CASE WHEN POInv.Qty = POItemReceived.SumOfQty THEN 'YES' "
                   "ELSE 'NO' END = 'NO' ORDER BY POInv.PONo"));
    // P27-00001's P1 differs, 10 against 6, and the other two P1 lines have no settlements, so
    // SumOfQty is null, the comparison is not true and CASE gives NO; P2's 3 = 3 gives YES and
    // drops out.
    QStringList onOrder;
    while (q.next())
        onOrder << q.value(0).toString();
    QCOMPARE(onOrder, QStringList({"P1", "P1", "P1"}));

    // Receiving: authorised orders that were not cancelled; all lines of an order together.
    QVERIFY(q.exec("SELECT PONo, TotalAmount FROM ReceivePOList"));
    // Only P27-00001 is both authorised and not cancelled.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("P27-00001"));
    QVERIFY(!q.next());
    QVERIFY(q.exec("SELECT POType, Descr FROM GRNUnion WHERE PONo = 'P27-00001' ORDER BY POType, POId"));
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString() + ":" + q.value(1).toString();
    // The direct line comes first with type -1 and its description; the two part lines have type 0
    // and no description, read as empty.
    QCOMPARE(lines, QStringList({"-1:Crane hire", "0:", "0:"}));
}

void TestSchema::materialForecastRunsTheNeedOfEachPartInDateOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    // Stock of P1 is 5; each occurrence of checklist T1 needs 2 of it.
    TestDb::insert(db, "wo_receive", {{"Stockcode", "P1"}, {"QtyRec", 5}, {"Price1", 1}});
    TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "T1"}, {"CheckListName", "Lubricate"}});
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "T1"}, {"PartNo", "P1"}, {"Qty", 2}});
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "S1"}, {"PMName", "Weekly greasing"}, {"ChecklistNo", "T1"}});
    // An open PM work order, a closed one (not needed any more) and two simulated occurrences.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000001"},
                    {"WorkType", 2},
                    {"WorkStatus", 1},
                    {"PMNo", "S1"},
                    {"TaskNo", "T1"},
                    {"PMTarStartDate", day(2027, 3, 1)}});
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000002"},
                    {"WorkType", 2},
                    {"WorkStatus", 2},
                    {"PMNo", "S1"},
                    {"TaskNo", "T1"},
                    {"PMTarStartDate", day(2027, 3, 2)}});
    // Inserted out of date order, so the running sum must follow the view's dates rather than
    // insertion.
    for (int d : {15, 8})
        TestDb::insert(db, "pm_PMGenTemp",
                       {{"PMNo", "S1"},
                        {"PMName", "Weekly greasing"},
                        {"ChecklistNo", "T1"},
                        {"TargetStartdate", day(2027, 3, d)}});
    QSqlQuery q(db);
    q.prepare("SELECT PMNo, PMName, PartNo, StockDescription, Qty, CumQty, Balance, Variance, QtyOrdered "
              "FROM pmmaterialforecast4 WHERE pmtarstartdate >= :a AND pmtarstartdate < :b "
              "ORDER BY pmtarstartdate");
    q.bindValue(":a", day(2027, 3, 1));
    q.bindValue(":b", day(2027, 4, 1));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QList<double> cumulative, variance;
    while (q.next()) {
        QCOMPARE(q.value(1).toString(), QString("Weekly greasing"));
        QCOMPARE(q.value(3).toString(), QString("Bearing"));
        cumulative << q.value(5).toDouble();
        variance << q.value(7).toDouble();
    }
    // Order 1 on the 1st, then the simulated 8th and 15th, with closed order 2 left out:
    // cumulative 2, 4, 6, and variance 5 - 2 = 3, then 1, then -1.
    QCOMPARE(cumulative, QList<double>({2, 4, 6}));
    QCOMPARE(variance, QList<double>({3, 1, -1}));
}

void TestSchema::childLocationListsChildrenBesideTheirParentsLocation()
{
    QFETCH(QString, engine);
    QSqlDatabase db = m_db = TestDb::create(engine);
    insertPlant(db);
    // A2 stands under A1 and A3 under A2, both in L2 while A1 is in L1.
    TestDb::insert(db, "base_assets", {{"AssetNumber", "A2"}, {"LocationNo", "L2"}, {"Parent", "A1"}});
    TestDb::insert(db, "base_assets", {{"AssetNumber", "A3"}, {"LocationNo", "L2"}, {"Parent", "A2"}});
    TestDb::insert(db, "dict_assetsibling", {{"AssetNo", "A1"}, {"Sibling", "A2"}});
    TestDb::insert(db, "dict_assetsibling", {{"AssetNo", "A2"}, {"Sibling", "A3"}});
    // A child has one parent.
    QCOMPARE(failureOf(
                 db,
                 [&] {
                     // A3 already has its parent row with A2 as sibling, so a second parent row
                     // for it is refused.
                     TestDb::insert(db, "dict_assetsibling", {{"AssetNo", "A1"}, {"Sibling", "A3"}});
                 },
                 false),
             DbErrorKind::Duplicate);

    // Moving children the way the transfer does: until no child stands apart from its parent.
    int rounds = 0;
    // Round 1 moves A2, whose parent is in L1; A3 still matched A2's old L2 and differs only after
    // that, so round 2 moves it, and then no row differs.
    while (
        TestDb::scalar(db, "SELECT COUNT(*) FROM UpdateChildLocation WHERE ChildLocation <> ParentLocation")
            .toInt() > 0) {
        // Stops a loop that never settles instead of letting the test hang.
        QVERIFY(++rounds < 5);
        exec(db, "UPDATE base_assets SET LocationNo = (SELECT u.ParentLocation FROM UpdateChildLocation u "
                 "WHERE u.AssetNumber = base_assets.AssetNumber) WHERE AssetNumber IN (SELECT AssetNumber "
                 "FROM UpdateChildLocation WHERE ChildLocation <> ParentLocation)");
    }
    QCOMPARE(rounds, 2);
    // A1, A2 and A3 all end in L1.
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM base_assets WHERE LocationNo = 'L1'").toInt(), 3);
}

// The benchmark plant has 1M work orders and 2M movements: a view asked for one part or one order
// must not read a whole table.
void TestSchema::keyedLookupsOnViewsReadOnlyTheRowsAskedFor()
{
    // SQLite only: it reads SQLite's own query plan.
    QSqlDatabase db = m_db = TestDb::create("sqlite");
    // Each query looks up one key or a narrow range through a view the screens and prints use.
    const QStringList queries = {
        "SELECT * FROM StockbalanceQuery WHERE StockNo = 'P1'",
        "SELECT SumOfBalance FROM PartNoOrderedQty WHERE PartNo = 'P1'",
        "SELECT * FROM PartNoWithPendingPO WHERE PartNo = 'P1'",
        "SELECT w.WorkorderNo, t.SumOfTotCost, d.SumOfTtlCost, p.PartCost FROM base_workorders w "
        "LEFT JOIN TotalManHoursWO t ON w.WorkorderNo = t.WorkorderNo "
        "LEFT JOIN TotalDirectCostWO d ON w.WorkorderNo = d.WoNo "
        "LEFT JOIN TotalPartCostWO p ON w.WorkorderNo = p.WoNo WHERE w.WorkorderNo = '0000000001'",
        "SELECT w.WorkorderNo, t.SumOfTotHour FROM base_workorders w LEFT JOIN TotalManHoursWorkOrder t "
        "ON w.WorkorderNo = t.WorkorderNo WHERE w.AssetNo = 'A1'",
        "SELECT * FROM WOIssueAndDirect WHERE WoNo = '0000000001'",
        "SELECT * FROM WOprintQry1New WHERE workorderno BETWEEN '0000000001' AND '0000000009'",
        "SELECT * FROM AllInventoryDescription WHERE StockNo = 'P1'",
        "SELECT l.PartNo FROM po_POInv l LEFT JOIN POItemReceived r ON l.POId = r.POItemId WHERE l.PONo = "
        "'X'",
    };
    // Only searches through an index; a scan (of a table or a whole index) or a materialised
    // view would grow with the plant. Reading back a co-routine's own rows is no scan of a table.
    for (const QString &sql : queries) {
        QSqlQuery q(db);
        // The plan rows carry their text in column 3, the detail column of EXPLAIN QUERY PLAN.
        QVERIFY2(q.exec("EXPLAIN QUERY PLAN " + sql), qPrintable(q.lastError().text()));
        QStringList coroutines;
        while (q.next()) {
            const QString step = q.value(3).toString();
            // Keeps the co-routine's name after the 11-character prefix, so a later SCAN of that
            // name is allowed.
            if (step.startsWith("CO-ROUTINE "))
                coroutines << step.mid(11);
            // After the 5-character SCAN prefix, the rest is compared against the co-routines seen
            // so far.
            const bool scan = step.startsWith("SCAN ") && !coroutines.contains(step.mid(5));
            QVERIFY2(!step.startsWith("MATERIALIZE") && !scan, qPrintable(sql + "\n  " + step));
        }
    }
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"

void TestSchema::everyCaptionedGridHasItsOwnRow()
{
    // SQLite only: the seeded caption rows are the same on both engines.
    QSqlDatabase db = m_db = TestDb::create("sqlite");
    // A grid without its own row keeps its designed titles, so its column rows would never show.
    QSqlQuery q(db);
    // Grid captions whose form and control have no row in sys_NormalControlLanguage, with the
    // control name compared in upper case on both sides.
    QVERIFY(
        q.exec("SELECT DISTINCT g.FromName, g.ControlName FROM sys_NormalControlLanguage_GridDetail g "
               "WHERE NOT EXISTS (SELECT 1 FROM sys_NormalControlLanguage c WHERE c.FromName = g.FromName "
               "AND UPPER(c.ControlName) = UPPER(g.ControlName)) ORDER BY 1, 2"));
    QStringList missing;
    while (q.next())
        missing << q.value(0).toString() + QLatin1Char('.') + q.value(1).toString();
    QCOMPARE(missing, QStringList());
}
