/*
 * Tests that a new preventive-maintenance schedule is stored together with its extra-task rows, or
 * not at all, on every engine that TestDb::engineData lists. Each test builds a fresh database
 * through fixture, which seeds checklist tasks T1 to T3. SaveNewSchedule receives the extra tasks
 * and a callback that writes the schedule row and reports whether that write went through. A final
 * test checks that deleting one schedule removes only its own extra-task rows and leaves work
 * orders that name it untouched.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "pm/rules/PMScheduleRules.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace PmSchedules;

namespace
{

QSqlDatabase fixture(const QString &engine)
{
    QSqlDatabase db = TestDb::create(engine);
    for (const char *t : {"T1", "T2", "T3"})
        TestDb::insert(db, "pm_PMChecklist",
                       {{"ChecklistNo", t}, {"CheckListName", QStringLiteral("Task %1").arg(t)}});
    return db;
}

void addSchedule(QSqlDatabase db, const QString &pmNo)
{
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", pmNo}, {"PMName", "Pump service"}, {"ChecklistNo", "T1"}, {"TypePMgen", "1"}});
}

// Builds an extra task whose dates and counts follow from seq. startDate moves one week per step
// after the first, so seq 4 gives June 1 plus 21 days, which is June 22. startCount repeats seq,
// and remarks become "every 4th".
ExtraTask extra(const char *task, int seq, int slot)
{
    ExtraTask t;
    t.taskNo = QLatin1String(task);
    t.seq = seq;
    t.startDate = QDate(2026, 6, 1).addDays(7 * (seq - 1));
    t.startCount = seq;
    t.remarks = QStringLiteral("every %1th").arg(seq);
    t.slot = slot;
    return t;
}

} // namespace

class TestPmScheduleSave : public QObject
{
    Q_OBJECT
private slots:
    void newScheduleIsStoredWithItsExtraTasks_data() { TestDb::engineData(); }
    void newScheduleIsStoredWithItsExtraTasks();
    void newScheduleIsStoredWholeOrNotAtAll_data() { TestDb::engineData(); }
    void newScheduleIsStoredWholeOrNotAtAll();
    void deletingScheduleTakesOnlyItsExtraTasks_data() { TestDb::engineData(); }
    void deletingScheduleTakesOnlyItsExtraTasks();
};

void TestPmScheduleSave::newScheduleIsStoredWithItsExtraTasks()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // The callback writes the schedule row itself, and its true result tells SaveNewSchedule that
    // the record write succeeded.
    QVERIFY(SaveNewSchedule(db, "PM1", {extra("T2", 2, 2), extra("T3", 4, 3)}, [&] {
        addSchedule(db, "PM1");
        return true;
    }));
    // Both tasks come back in the order they were given, T2 then T3, so the fields of index 1
    // belong to the seq 4 task.
    const QVector<ExtraTask> stored = loadExtraTasks(db, "PM1");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).taskNo, QString("T2"));
    QCOMPARE(stored.at(1).taskNo, QString("T3"));
    QCOMPARE(stored.at(1).seq, 4);
    QCOMPARE(stored.at(1).slot, 3);
    QCOMPARE(stored.at(1).startDate, QDate(2026, 6, 22));
    QCOMPARE(stored.at(1).remarks, QString("every 4th"));
    // Both stored rows must meet this condition, so every extra-task row is checked, not just one
    // of them.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM PM_MultiplePM WHERE MCount = MSeq AND MPMCounter = 1"),
             2);
}

void TestPmScheduleSave::newScheduleIsStoredWholeOrNotAtAll()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // The record writer declines (a required field, a post hook): nothing is stored.
    QVERIFY(!SaveNewSchedule(db, "PM1", {extra("T2", 2, 2)}, [&] {
        addSchedule(db, "PM1");
        return false;
    }));
    // The callback did insert the schedule row before it returned false, so a count of zero shows
    // that the insert was undone.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);

    // An extra task refused (its task was removed meanwhile): the schedule goes with it.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             SaveNewSchedule(db, "PM1", {extra("T2", 2, 2), extra("GONE", 3, 3)}, [&] {
                                 addSchedule(db, "PM1");
                                 return true;
                             }));
    // GONE matches none of the seeded checklist numbers, so writing it raises DbError. Zero counts
    // show that the T2 row written before it, and the schedule row, were rolled back as well.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);
}

void TestPmScheduleSave::deletingScheduleTakesOnlyItsExtraTasks()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // Both schedules get an identical T2 extra task, so only MPMNo can tell their rows apart after
    // the delete.
    for (const char *no : {"PM1", "PM2"}) {
        addSchedule(db, no);
        insertExtraTask(db, no, extra("T2", 2, 2));
    }
    // This work order refers to PM1, so the last check shows that deleting the schedule does not
    // reach base_workorders.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000001"}, {"WorkStatus", 2}, {"PMNo", "PM1"}, {"PMtype", "1"}});
    deleteSchedule(db, "PM1");
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT PMNo FROM pm_PMSchedule")), QStringList({"PM2"}));
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT MPMNo FROM PM_MultiplePM")), QStringList({"PM2"}));
    QCOMPARE(TestDb::scalar(db, "SELECT PMNo FROM base_workorders").toString(), QString("PM1"));
}

QTEST_GUILESS_MAIN(TestPmScheduleSave)
#include "tst_pmschedulesave.moc"
