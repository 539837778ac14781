/*
 * Exercises the work-order rules on each engine the test support provides: numbering of new
 * orders, retrying a number that collides, status-audit IDs, which cancellations a PM source
 * blocks, how closing moves a schedule or meter, meter-reading refusal and downtime. Each
 * data-driven slot fetches an "engine" column from TestDb::engineData and builds its own database
 * with TestDb::create. Saves run inside a TransactionGuard that the test commits before reading
 * back. The last slot uses two connections on PostgreSQL to show that the counter lock makes the
 * second save wait for the first.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/TransactionGuard.h"
#include "support/TestDb.h"
#include "work/rules/WorkOrderRules.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace WorkOrderRules;

class TestWorkOrderRules : public QObject
{
    Q_OBJECT
private slots:
    void numbersFollowTheHighestStored_data();
    void numbersFollowTheHighestStored();
    void collidingNumberIsRetriedNotSavedOver_data() { TestDb::engineData(); }
    void collidingNumberIsRetriedNotSavedOver();
    void statusAuditIdCarriesSequenceAndYear_data() { TestDb::engineData(); }
    void statusAuditIdCarriesSequenceAndYear();
    void cancellingIsBlockedOnlyForActualCompletionSchedules_data() { TestDb::engineData(); }
    void cancellingIsBlockedOnlyForActualCompletionSchedules();
    void closingPreventiveOrderAdvancesActualSchedule_data() { TestDb::engineData(); }
    void closingPreventiveOrderAdvancesActualSchedule();
    void closingMeterOrderMovesMeterAndExtraTasks_data() { TestDb::engineData(); }
    void closingMeterOrderMovesMeterAndExtraTasks();
    void meterReadingTest_data();
    void meterReadingTest();
    void downTimeIsSignedHours();
    void twoSeatsSavingAtOnceGetDifferentNumbers();

private:
    // Writes the smallest row the tests need. The retry test reads back the default status 1 on
    // the order it keeps.
    static void addOrder(QSqlDatabase db, const QString &no, int status = 1, int type = 3)
    {
        TestDb::insert(db, "base_workorders",
                       {{"WorkorderNo", no},
                        {"WorkStatus", status},
                        {"WorkType", type},
                        {"WOTrade", 1},
                        {"ProblemDescription", "leak"}});
    }
};

void TestWorkOrderRules::numbersFollowTheHighestStored_data()
{
    // The first lambda declares the extra columns. The second receives a row maker that starts a
    // named case, and the existing and expected numbers are streamed into it.
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("existing");
            QTest::addColumn<QString>("expected");
        },
        [](const TestDb::EngineRow &row) {
            row("empty") << ""
                         << "0000000001";
            row("after 99") << "0000000099"
                            << "0000000100";
            // Ten nines plus one gives 10000000000, so the number widens to eleven digits instead
            // of wrapping or being cut to ten.
            row("eleven digits") << "9999999999"
                                 << "10000000000";
        });
}

void TestWorkOrderRules::numbersFollowTheHighestStored()
{
    QFETCH(QString, engine);
    QFETCH(QString, existing);
    QFETCH(QString, expected);
    QSqlDatabase db = TestDb::create(engine);
    // 0000000007 is stored as well, so the next number must follow the highest stored row and not
    // merely the last one. For example, after 0000000099 the save gives 0000000100.
    if (!existing.isEmpty()) {
        addOrder(db, "0000000007");
        addOrder(db, existing);
    }
    TransactionGuard tx(db);
    // saveNewOrder chooses the number and hands it to the writer, which must store the row under
    // it. The returned string is the number that was used.
    const QString saved = saveNewOrder(tx, db, [&](const QString &no) { addOrder(db, no); });
    tx.commit();
    QCOMPARE(saved, expected);
    QCOMPARE(
        TestDb::scalar(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkorderNo = :n", {{":n", expected}})
            .toInt(),
        1);
}

void TestWorkOrderRules::collidingNumberIsRetriedNotSavedOver()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    addOrder(db, "0000000005");
    TransactionGuard tx(db);
    int calls = 0;
    // The first number collides (as when another seat saved it first): that attempt is undone and
    // the next number is tried; nothing is written over an existing order.
    const QString saved = saveNewOrder(tx, db, [&](const QString &no) {
        addOrder(db, no);
        // On the first call the writer inserts the same number a second time, so that attempt
        // fails after a row was already written.
        if (++calls == 1)
            addOrder(db, no, 7);
    });
    tx.commit();
    // Two calls means 0000000006 was tried and failed, then 0000000007 succeeded.
    QCOMPARE(calls, 2);
    QCOMPARE(saved, QString("0000000007"));
    // Only 0000000005 and 0000000007 remain, so the row the failed attempt wrote under 0000000006
    // was undone along with it.
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 2);
    QCOMPARE(
        TestDb::scalar(db, "SELECT WorkStatus FROM base_workorders WHERE WorkorderNo = '0000000007'").toInt(),
        1);
}

void TestWorkOrderRules::statusAuditIdCarriesSequenceAndYear()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    addOrder(db, "0000000001");
    const QDate day(2026, 12, 12);
    // The ID is a running sequence followed by the two-digit year of the given day. With no audit
    // rows yet, 12 December 2026 gives sequence 00000001 and suffix 26.
    QCOMPARE(NextStatusAuditId(db, day), QString("0000000126"));
    TransactionGuard tx(db);
    RecordStatusChange(tx, db, "0000000001", 7, "admin", day);
    // This change is dated 2027, so it takes sequence 2 with suffix 27 (0000000227). The sequence
    // carries on across years instead of restarting.
    RecordStatusChange(tx, db, "0000000001", 1, "admin", QDate(2027, 1, 2));
    tx.commit();
    // After two rows, the next 2026 ID is sequence 3, giving 0000000326.
    QCOMPARE(NextStatusAuditId(db, day), QString("0000000326"));
    QCOMPARE(TestDb::scalar(db, "SELECT MAX(ID) FROM wo_WOStatusAudit").toString(), QString("0000000227"));
    // The audit row keeps the date passed in. DbTime reads it back so that each engine's date form
    // compares equal.
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT DT FROM wo_WOStatusAudit WHERE ID = '0000000126'")),
             day);
}

void TestWorkOrderRules::cancellingIsBlockedOnlyForActualCompletionSchedules()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, "pm_PMSchedule", {{"PMNo", "PM-ACT"}, {"TypePMgen", "2"}});
    TestDb::insert(db, "pm_PMSchedule", {{"PMNo", "PM-FIX"}, {"TypePMgen", "1"}});
    TestDb::insert(db, "pm_PMMeters", {{"MeterNo", "M1"}, {"PMType", 1}});
    TestDb::insert(db, "pm_PMMeters", {{"MeterNo", "M2"}, {"PMType", 2}});
    // The first argument picks the table. With "1" the number is looked up in pm_PMSchedule, where
    // TypePMgen "2" blocks. With "2" it is looked up in pm_PMMeters, where PMType 1 blocks.
    QVERIFY(cancellationBlockedByActualSchedule(db, "1", "PM-ACT"));
    QVERIFY(!cancellationBlockedByActualSchedule(db, "1", "PM-FIX"));
    QVERIFY(cancellationBlockedByActualSchedule(db, "2", "M1"));
    QVERIFY(!cancellationBlockedByActualSchedule(db, "2", "M2"));
    // An empty PM number is not blocked.
    QVERIFY(!cancellationBlockedByActualSchedule(db, "1", ""));
}

void TestWorkOrderRules::closingPreventiveOrderAdvancesActualSchedule()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // FreqUnits 7 times Frequency 2 is 14 days, so closing on 10 March sets NextDate to 24 March
    // and ActualCompDate to the closing day.
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "PM1"}, {"TypePMgen", "2"}, {"FreqUnits", 7}, {"Frequency", 2}});
    // PM2 has no frequency, so its NextDate stays null even though it is closed the same way.
    TestDb::insert(db, "pm_PMSchedule", {{"PMNo", "PM2"}, {"TypePMgen", "2"}});
    TransactionGuard tx(db);
    UpdatePmSourceAtClose(tx, db, {"1", "PM1", QDateTime(QDate(2026, 3, 10), QTime(16, 30)), std::nullopt});
    UpdatePmSourceAtClose(tx, db, {"1", "PM2", QDateTime(QDate(2026, 3, 10), QTime(16, 30)), std::nullopt});
    tx.commit();
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'PM1'")),
             QDate(2026, 3, 24));
    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT ActualCompDate FROM pm_PMSchedule WHERE PMNo = 'PM1'")),
        QDate(2026, 3, 10));
    QVERIFY(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'PM2'").isNull());
}

void TestWorkOrderRules::closingMeterOrderMovesMeterAndExtraTasks()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // Closing on 1 March at reading 1200: IncPMDue becomes 1200 + 500 = 1700. FreqUnits 1 times
    // Frequency 30 puts TargetStartDate on 31 March. The 3-day period ends TargetCompDate on 2
    // April, and NextDate falls 30 days later on 30 April.
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "M1"},
                    {"PMType", 1},
                    {"IncFreq", 500.0},
                    {"TimeBased", -1},
                    {"FreqUnits", 1},
                    {"Frequency", 30},
                    {"PeriodDays", 3}});
    // An extra task row that has a NextDate follows the meter's new NextDate. The MSeq 3 row has
    // none, so it stays null.
    TestDb::insert(db, "pm_MultiplePMMeter",
                   {{"MPMNo", "M1"}, {"MSeq", 2}, {"NextDate", "2026-01-01 00:00:00"}});
    TestDb::insert(db, "pm_MultiplePMMeter", {{"MPMNo", "M1"}, {"MSeq", 3}});
    TransactionGuard tx(db);
    UpdatePmSourceAtClose(tx, db, {"2", "M1", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 1200.0});
    tx.commit();
    QCOMPARE(TestDb::scalar(db, "SELECT LastPMreading FROM pm_PMMeters").toDouble(), 1200.0);
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters").toDouble(), 1700.0);
    // ActCompPMReading is stored as the text "Yes".
    QCOMPARE(TestDb::scalar(db, "SELECT ActCompPMReading FROM pm_PMMeters").toString(), QString("Yes"));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT TargetStartDate FROM pm_PMMeters")),
             QDate(2026, 3, 31));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT TargetCompDate FROM pm_PMMeters")), QDate(2026, 4, 2));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMMeters")), QDate(2026, 4, 30));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_MultiplePMMeter WHERE MSeq = 2")),
             QDate(2026, 4, 30));
    QVERIFY(TestDb::scalar(db, "SELECT NextDate FROM pm_MultiplePMMeter WHERE MSeq = 3").isNull());
}

void TestWorkOrderRules::meterReadingTest_data()
{
    QTest::addColumn<QString>("meterType");
    QTest::addColumn<double>("atGeneration"); // -1: none
    QTest::addColumn<double>("afterWork");    // -1: none
    QTest::addColumn<bool>("refused");
    // For meter type "2", a lower or missing reading after the work is refused, as is a missing
    // reading at generation, while an equal reading passes. For type "1", a lower reading is not
    // refused.
    QTest::newRow("incremental, higher") << "2" << 100.0 << 150.0 << false;
    QTest::newRow("incremental, equal") << "2" << 100.0 << 100.0 << false;
    QTest::newRow("incremental, lower") << "2" << 100.0 << 90.0 << true;
    QTest::newRow("incremental, no reading after") << "2" << 100.0 << -1.0 << true;
    QTest::newRow("incremental, none at generation") << "2" << -1.0 << 10.0 << true;
    QTest::newRow("limit meter, lower") << "1" << 100.0 << 90.0 << false;
}

void TestWorkOrderRules::meterReadingTest()
{
    QFETCH(QString, meterType);
    QFETCH(double, atGeneration);
    QFETCH(double, afterWork);
    QFETCH(bool, refused);
    // opt turns the -1 sentinel into an empty optional, so a missing reading needs no extra
    // column.
    auto opt = [](double v) { return v < 0 ? std::nullopt : std::optional<double>(v); };
    QCOMPARE(meterReadingRefused(meterType, opt(atGeneration), opt(afterWork)), refused);
}

void TestWorkOrderRules::downTimeIsSignedHours()
{
    const QDateTime a(QDate(2026, 1, 1), QTime(8, 0));
    // The result is the signed difference in hours. Ninety minutes gives 1.5, an end one hour
    // before the start gives -1.0, and an invalid start gives 0.0.
    QCOMPARE(downTimeHours(a, a.addSecs(90 * 60)), 1.5);
    QCOMPARE(downTimeHours(a.addSecs(3600), a), -1.0);
    QCOMPARE(downTimeHours(QDateTime(), a), 0.0);
}

void TestWorkOrderRules::twoSeatsSavingAtOnceGetDifferentNumbers()
{
    if (!TestDb::engines().contains("postgres"))
        QSKIP("needs a PostgreSQL server (KARV_TEST_PG)");
    QSqlDatabase db = TestDb::create("postgres");
    QSqlQuery path(db);
    // The second connection must use the same search_path so that both connections see the same
    // tables.
    QVERIFY(path.exec("SHOW search_path") && path.next());
    const QString searchPath = path.value(0).toString();
    const QString mainConnection = db.connectionName();

    // The first seat holds the counter in an open transaction while the second seat saves.
    std::atomic<bool> firstHolds{false};
    // Stays -1 until the second seat gets the lock. It is atomic because both threads touch it.
    std::atomic<qint64> secondTookCounterAt{-1};
    QString second;
    QString secondError;
    QElapsedTimer clock;
    clock.start();
    // The second connection is cloned and opened inside the worker, because a Qt SQL connection
    // may only be used by the thread that created it.
    QThread *seat = QThread::create([&] {
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(mainConnection, "second_seat");
            QSqlQuery q(other);
            if (!other.open() || !q.exec("SET search_path TO " + searchPath)) {
                secondError = other.lastError().text();
                return;
            }
            // Waits until the first seat holds the counter, so the second lock is sure to find it
            // taken.
            while (!firstHolds)
                QThread::msleep(5);
            try {
                q.exec("BEGIN");
                // Blocks until the first seat's transaction ends, because both lock the same
                // counter.
                Numbering::workOrders().lock(other);
                secondTookCounterAt = clock.elapsed();
                // This read happens after the first commit, so the second seat sees 0000000001
                // stored and takes 0000000002.
                second = NextWorkOrderNo(other);
                QSqlQuery insert(other);
                insert.prepare(
                    "INSERT INTO base_workorders (WorkorderNo, WorkStatus, WOTrade, ProblemDescription) "
                    "VALUES (:no, 1, 1, 'second seat')");
                insert.bindValue(":no", second);
                if (!insert.exec() || !q.exec("COMMIT"))
                    secondError = insert.lastError().text();
            } catch (const DbError &e) {
                secondError = e.text();
            }
        }
        QSqlDatabase::removeDatabase("second_seat");
    });
    seat->start();
    QString first;
    qint64 firstCommittedAt = 0;
    {
        TransactionGuard tx(db);
        first = saveNewOrder(tx, db, [&](const QString &no) { addOrder(db, no); });
        firstHolds = true;
        // Holds the lock for 300 ms so that the second seat is certainly waiting on it.
        QThread::msleep(300);
        firstCommittedAt = clock.elapsed();
        tx.commit();
    }
    QVERIFY(seat->wait(30000));
    delete seat;
    QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
    // The second seat got the lock no earlier than the first commit, so the two saves did not read
    // the same highest number.
    QVERIFY(secondTookCounterAt >= firstCommittedAt);
    QCOMPARE(first, QString("0000000001"));
    QCOMPARE(second, QString("0000000002"));
    QCOMPARE(TestDb::scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 2);
}

QTEST_MAIN(TestWorkOrderRules)
#include "tst_workorderrules.moc"
