/*
 * Tests the create, save, close and re-open operations for work orders on each engine. The caller
 * passes a writer callback that stores the screen's record, and each operation adds numbering,
 * assignments, status history, cancellation records or schedule updates around it. The failure
 * cases make either the writer or a later row fail, then check that nothing the operation wrote
 * survives, including the writer's own changes. Employees T1 and P1 exist but GONE does not, and
 * that is how the tests make an assignment or history row be refused.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "support/TestDb.h"
#include "work/rules/WorkOrderClosing.h"
#include "work/rules/WorkOrderSave.h"

#include <QtTest>

using namespace WorkOrderRules;

namespace
{

// All assignment, closing and history dates fall on this day, so the cancellation row is compared
// against 4 May at midnight.
const QDate kToday(2026, 5, 4);

// A technician and a planner; orders are written the way the screen's record writer would.
QSqlDatabase fixture(const QString &engine)
{
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "T1"}, {"FirstName", "Wang"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "P1"}, {"FirstName", "Zhao"}});
    return db;
}

// Entries in more replace the defaults with the same key, because QVariantMap::insert overwrites.
void addOrder(QSqlDatabase db, const QString &no, int status = StatusNew, int type = TypeCorrective,
              const QVariantMap &more = {})
{
    QVariantMap row{{"WorkorderNo", no},
                    {"WorkStatus", status},
                    {"WorkType", type},
                    {"WOTrade", 1},
                    {"ProblemDescription", "Pump leaks"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "base_workorders", row);
}

// A column name cannot be a bound parameter, so it is put into the text with arg. Only the value
// and the order number are bound.
void setColumn(QSqlDatabase db, const QString &no, const QString &column, const QVariant &value)
{
    execStatement(
        db,
        SqlStatement(QStringLiteral("UPDATE base_workorders SET %1 = :v WHERE WorkorderNo = :no").arg(column))
            .bind(":v", value)
            .bind(":no", no));
}

int rows(QSqlDatabase db, const char *sql, const QString &no)
{
    return TestDb::count(db, QString::fromLatin1(sql), {{":no", no}});
}

Assignment assignment(const char *employee, int startHour, int endHour)
{
    Assignment a;
    a.employeeNo = QLatin1String(employee);
    a.start = QDateTime(kToday, QTime(startHour, 0));
    a.end = QDateTime(kToday, QTime(endHour, 0));
    return a;
}

// A closing from 8:00 to 11:30 by P1, a stored employee. The failure test replaces employeeNo so
// that the history row is refused.
OrderClosing closingOf(const QString &no, int type)
{
    OrderClosing c;
    c.workOrderNo = no;
    c.type = type;
    c.actualStart = QDateTime(kToday, QTime(8, 0));
    c.actualEnd = QDateTime(kToday, QTime(11, 30));
    c.employeeNo = "P1";
    c.today = kToday;
    return c;
}

} // namespace

class TestWorkOrderSave : public QObject
{
    Q_OBJECT
private slots:
    void newOrderTakesNextNumberWithItsAssignments_data() { TestDb::engineData(); }
    void newOrderTakesNextNumberWithItsAssignments();
    void newOrderWhoseAssignmentFailsIsNotStored_data() { TestDb::engineData(); }
    void newOrderWhoseAssignmentFailsIsNotStored();
    void savingStoredOrderRecordsStatusChanges_data();
    void savingStoredOrderRecordsStatusChanges();
    void failedWriteOfStoredOrderLeavesNoHistory_data() { TestDb::engineData(); }
    void failedWriteOfStoredOrderLeavesNoHistory();
    void closingStoresClosedOrderWithHistory_data() { TestDb::engineData(); }
    void closingStoresClosedOrderWithHistory();
    void onlyPreventiveClosingWritesBackToItsSchedule_data();
    void onlyPreventiveClosingWritesBackToItsSchedule();
    void failedClosingLeavesOrderAsItWas_data() { TestDb::engineData(); }
    void failedClosingLeavesOrderAsItWas();
    void reopeningGoesBackToNewWithHistory_data() { TestDb::engineData(); }
    void reopeningGoesBackToNewWithHistory();
};

void TestWorkOrderSave::newOrderTakesNextNumberWithItsAssignments()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // With 0000000041 stored, the new order takes 0000000042, and the writer receives that same
    // number.
    addOrder(db, "0000000041");
    QString written;
    const QString saved =
        CreateWorkOrder(db, {assignment("T1", 8, 10), assignment("P1", 9, 12)}, [&](const QString &no) {
            written = no;
            addOrder(db, no);
        });
    QCOMPARE(saved, QString("0000000042"));
    QCOMPARE(written, saved);
    // Assignments are stored in the order given and read back by AssId, giving T1 then P1.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT EmpNo FROM wo_AssignTo WHERE WONo = :no ORDER BY AssId")
                                    .bind(":no", saved)),
             QStringList({"T1", "P1"}));
}

void TestWorkOrderSave::newOrderWhoseAssignmentFailsIsNotStored()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // An assignment to an employee removed meanwhile: the order goes with it.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             CreateWorkOrder(db, {assignment("T1", 8, 10), assignment("GONE", 9, 12)},
                                             [&](const QString &no) { addOrder(db, no); }));
    // The throw undoes everything: both the order row the writer stored and the T1 assignment
    // written before GONE was refused are gone.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_AssignTo"), 0);
}

void TestWorkOrderSave::savingStoredOrderRecordsStatusChanges_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("loaded");
            QTest::addColumn<int>("saved");
            QTest::addColumn<int>("historyRows");
            QTest::addColumn<int>("cancellationRows");
        },
        [](const TestDb::EngineRow &row) {
            // Only a changed status adds a history row. The third case, saving 3 over a loaded 7,
            // also writes a wo_WOCancel row with the employee and the day.
            row("same status: no history") << 1 << 1 << 0 << 0;
            row("started") << 1 << 7 << 1 << 0;
            row("cancelled: who and when") << 7 << 3 << 1 << 1;
        });
}

void TestWorkOrderSave::savingStoredOrderRecordsStatusChanges()
{
    QFETCH(QString, engine);
    QFETCH(int, loaded);
    QFETCH(int, saved);
    QFETCH(int, historyRows);
    QFETCH(int, cancellationRows);
    QSqlDatabase db = fixture(engine);
    const QString no = "0000000005";
    addOrder(db, no, loaded);
    OrderChange change{no, loaded, saved, "P1", kToday};
    // The writer only updates WorkStatus. Any history or cancellation row comes from
    // SaveWorkOrderChanges.
    SaveWorkOrderChanges(db, change, [&](const QString &n) { setColumn(db, n, "WorkStatus", saved); });
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM base_workorders").toInt(), saved);
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WONo = :no", no), historyRows);
    if (historyRows)
        QCOMPARE(TestDb::scalar(db, "SELECT WOStatus FROM wo_WOStatusAudit").toInt(), saved);
    QCOMPARE(rows(db,
                  "SELECT COUNT(*) FROM wo_WOCancel WHERE CLWONo = :no AND CLEmpNo = 'P1' "
                  "AND CLDate = '2026-05-04 00:00:00'",
                  no),
             cancellationRows);
}

void TestWorkOrderSave::failedWriteOfStoredOrderLeavesNoHistory()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    addOrder(db, "0000000005");
    OrderChange change{"0000000005", StatusNew, StatusCancelled, "P1", kToday};
    // The record refused by the engine (a trade that does not exist).
    QVERIFY_THROWS_EXCEPTION(DbError, SaveWorkOrderChanges(db, change, [&](const QString &n) {
                                 setColumn(db, n, "WorkStatus", int(StatusCancelled));
                                 setColumn(db, n, "WOTrade", 999);
                             }));
    // The status update the writer made before the trade was refused is undone, and the failed
    // save leaves no history or cancellation row.
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM base_workorders").toInt(), int(StatusNew));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOCancel"), 0);
}

void TestWorkOrderSave::closingStoresClosedOrderWithHistory()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    addOrder(db, "0000000005", StatusInProgress);
    // The writer runs as part of the close. Its ActionTaken is kept, while the status and actual
    // dates come from the OrderClosing.
    CloseWorkOrder(db, closingOf("0000000005", TypeCorrective),
                   [&] { setColumn(db, "0000000005", "ActionTaken", "Gland repacked"); });
    QSqlQuery q = execStatement(db, SqlStatement("SELECT WorkStatus, ActDateStart, ActDateEnd, ActionTaken "
                                                 "FROM base_workorders"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), int(StatusClosed));
    QCOMPARE(DbTime::toDateTime(q.value(1)), QDateTime(kToday, QTime(8, 0)));
    QCOMPARE(DbTime::toDateTime(q.value(2)), QDateTime(kToday, QTime(11, 30)));
    QCOMPARE(q.value(3).toString(), QString("Gland repacked"));
    // Closing adds one history row with status 2 by the closing employee P1.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WOStatus = 2 AND EmpNo = 'P1'"),
             1);
}

void TestWorkOrderSave::onlyPreventiveClosingWritesBackToItsSchedule_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("type");
            QTest::addColumn<QDate>("nextDate");
        },
        [](const TestDb::EngineRow &row) {
            // Closed on 4 May, every 2 weeks: next on 18 May.
            row("preventive") << int(TypePreventive) << QDate(2026, 5, 18);
            // An invalid QDate matches the null NextDate that TypePreventiveEditable and
            // TypeCorrective leave behind, even though their order names the same PM.
            row("editable preventive") << int(TypePreventiveEditable) << QDate();
            row("corrective") << int(TypeCorrective) << QDate();
        });
}

void TestWorkOrderSave::onlyPreventiveClosingWritesBackToItsSchedule()
{
    QFETCH(QString, engine);
    QFETCH(int, type);
    QFETCH(QDate, nextDate);
    QSqlDatabase db = fixture(engine);
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "PM1"}, {"TypePMgen", "2"}, {"FreqUnits", 7}, {"Frequency", 2}});
    // The order's PMNo and PMtype match the closing, so the work type is the only thing that
    // differs between rows.
    addOrder(db, "0000000005", StatusNew, type, {{"PMNo", "PM1"}, {"PMtype", "1"}});
    OrderClosing closing = closingOf("0000000005", type);
    closing.pmType = "1";
    closing.pmNo = "PM1";
    // With an empty writer, the closing alone decides what happens to the schedule.
    CloseWorkOrder(db, closing, [] {});
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule")), nextDate);
}

void TestWorkOrderSave::failedClosingLeavesOrderAsItWas()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "PM1"}, {"TypePMgen", "2"}, {"FreqUnits", 7}, {"Frequency", 2}});
    addOrder(db, "0000000005", StatusInProgress, TypePreventive, {{"PMNo", "PM1"}, {"PMtype", "1"}});
    OrderClosing closing = closingOf("0000000005", TypePreventive);
    closing.pmType = "1";
    closing.pmNo = "PM1";
    closing.employeeNo = "GONE"; // the history row is refused after the record was written
    QVERIFY_THROWS_EXCEPTION(DbError, CloseWorkOrder(db, closing, [&] {
                                 setColumn(db, "0000000005", "ActionTaken", "Gland repacked");
                             }));
    // Status, the writer's ActionTaken, the schedule's NextDate (which a preventive close sets to
    // 18 May when it succeeds) and the history are all undone together.
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM base_workorders").toInt(), int(StatusInProgress));
    QVERIFY(TestDb::scalar(db, "SELECT ActionTaken FROM base_workorders").isNull());
    QVERIFY(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule").isNull());
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 0);
}

void TestWorkOrderSave::reopeningGoesBackToNewWithHistory()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    addOrder(db, "0000000005", StatusClosed);
    addOrder(db, "0000000006", StatusClosed);
    ReopenWorkOrder(db, "0000000005", "P1", kToday);
    // Only the named order goes back to status 1, while 0000000006 stays at 2. TestDb::column
    // returns the values as strings.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT WorkStatus FROM base_workorders ORDER BY WorkorderNo")),
             QStringList({"1", "2"}));
    // Re-opening logs exactly one history row with status 1 by P1.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WONo = '0000000005' "
                               "AND WOStatus = 1 AND EmpNo = 'P1'"),
             1);
}

QTEST_GUILESS_MAIN(TestWorkOrderSave)
#include "tst_workordersave.moc"
