/*
 * Tests the meter rules and PmMeterGeneration directly, without forms. Reading judgement and field
 * checks run on Meter and MeterFields values built in memory. The other tests build a database per
 * engine with plant(), save readings through saveReading, run generate, catchUp or the schema
 * upgrade, and read the tables back. Dates and times come from the fixed kToday and kNow, so no
 * result follows the clock; where the database's own notion of now matters, pinNow fixes it and a
 * null QDateTime releases it. The generation tests also check what a run takes, what each order
 * writes, and what a second run or a second connection adds.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/TransactionGuard.h"
#include "data/schema/Schema.h"
#include "pm/rules/MeterGeneration.h"
#include "pm/rules/MeterRules.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace PmMeters;

namespace
{

// A fixed day and time used by every check; the tests' readings are taken earlier on the same day,
// before kNow at 10:00.
const QDate kToday(2027, 3, 10);
const QDateTime kNow(kToday, QTime(10, 0));

// Band 10–50. completed says whether the meter's last PM order is finished, which decides whether
// a reading outside the band counts.
PmMeters::Meter thresholdMeter(bool completed = true)
{
    PmMeters::Meter m;
    m.meterType = Threshold;
    m.lowerLimit = 10;
    m.upperLimit = 50;
    m.active = true;
    m.lastOrderCompleted = completed;
    return m;
}

// Start 1000 and increment 250; readingsAreJudgedAsTheMeterSays checks that firstDueReading turns
// these into a due reading of 1250.
PmMeters::Meter incrementalMeter(int kind = ActualPM, bool completed = true)
{
    PmMeters::Meter m;
    m.meterType = Incremental;
    m.pmKind = kind;
    m.startReading = 1000;
    m.increment = 250;
    m.dueReading = firstDueReading(1000.0, 250.0);
    m.active = true;
    m.lastOrderCompleted = completed;
    return m;
}

// A pump with a running-hours meter (start 1000, PM every 250 hours, task T1 of two steps done by E1),
// and a pressure meter with the band 10-50 (tasks TL below it, TH above it).
void plant(QSqlDatabase db, bool timeBased = false)
{
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "P1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    for (const char *t : {"T1", "T3", "TL", "TH"})
        TestDb::insert(db, "pm_PMChecklist",
                       {{"ChecklistNo", t}, {"CheckListName", QStringLiteral("Task %1").arg(t)}});
    TestDb::insert(db, "pm_tasklist", {{"CheckListNo", "T1"}, {"SqNo", 1}, {"TaskDesc", "Drain"}});
    TestDb::insert(db, "pm_tasklist", {{"CheckListNo", "T1"}, {"SqNo", 2}, {"TaskDesc", "Refill"}});
    TestDb::insert(db, "pm_ChecklistAssignTo", {{"ChecklistNo", "T1"}, {"EmployeeNo", "E1"}});
    // RH1 is due at 1250, one increment above both its start and its last PM reading of 1000.
    QVariantMap hours{{"MeterNo", "RH1"},
                      {"MeterDescription", "Running hours"},
                      {"AssetNo", "P1"},
                      {"PMWOTrade", 1},
                      {"Units", "h"},
                      {"MeterType", "2"},
                      {"PMType", 1},
                      {"StartMeterReading", 1000},
                      {"IncFreq", 250},
                      {"IncPMDue", 1250},
                      {"LastPMreading", 1000},
                      {"PMIncTaskNo", "T1"},
                      {"ActCompPMReading", "Yes"},
                      {"PMActive", -1},
                      {"PMCounter", 0},
                      {"TimeBased", timeBased ? -1 : 0}};
    // Only the time-based variant gets dates: target start yesterday, next date 29 days ahead,
    // Frequency 30 with FreqUnits 1, and PeriodDays 2.
    if (timeBased) {
        hours.insert("FreqUnits", 1);
        hours.insert("Frequency", 30);
        hours.insert("PeriodDays", 2);
        hours.insert("TargetStartDate", DbTime::value(kToday.addDays(-1)));
        hours.insert("NextDate", DbTime::value(kToday.addDays(29)));
    }
    TestDb::insert(db, "pm_PMMeters", hours);
    // PR1 reacts to readings outside 10–50, with TL for a low reading and TH for a high one.
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "PR1"},
                    {"MeterDescription", "Pressure"},
                    {"AssetNo", "P1"},
                    {"PMWOTrade", 1},
                    {"Units", "bar"},
                    {"MeterType", "1"},
                    {"PMType", 1},
                    {"Lowerlimit", 10},
                    {"UpperLimit", 50},
                    {"PMLowTaskNo", "TL"},
                    {"PMUppTaskNo", "TH"},
                    {"ActCompPMReading", "YES"},
                    {"PMActive", -1},
                    {"PMCounter", 0},
                    {"TimeBased", 0}});
}

QString saved(QSqlDatabase db, const char *meter, double reading, const QDateTime &at)
{
    // The reading's own date is passed as the date to judge against, and the status that
    // saveReading assigned is returned.
    return saveReading(db, QLatin1String(meter), at, reading, at.date()).genStatus;
}

QStringList statuses(QSqlDatabase db, const char *meter)
{
    // Statuses come ordered by ReadingID, so the tests can compare a meter's readings by position.
    return TestDb::column(
        db, SqlStatement("SELECT GenStatus FROM pm_Readings WHERE MeterNo = :m ORDER BY ReadingID")
                .bind(QStringLiteral(":m"), QLatin1String(meter)));
}

int orders(QSqlDatabase db)
{
    return TestDb::count(db, "SELECT COUNT(*) FROM base_workorders");
}

} // namespace

class TestMeterRules : public QObject
{
    Q_OBJECT
private slots:
    void readingsAreJudgedAsTheMeterSays_data();
    void readingsAreJudgedAsTheMeterSays();

    void newReadingsAreChecked_data() { TestDb::engineData(); }
    void newReadingsAreChecked();
    void aHigherPendingReadingSupersedesALowerOne_data() { TestDb::engineData(); }
    void aHigherPendingReadingSupersedesALowerOne();
    void meterFieldsAreChecked();

    void generationRaisesOneOrderPerMeterOnce_data() { TestDb::engineData(); }
    void generationRaisesOneOrderPerMeterOnce();
    void aReadingEnteredDuringTheRunStaysPending_data() { TestDb::engineData(); }
    void aReadingEnteredDuringTheRunStaysPending();
    void anExtraTaskServesEveryThirdPM_data() { TestDb::engineData(); }
    void anExtraTaskServesEveryThirdPM();
    void aTimeBasedMeterIsCaughtUpOnce_data() { TestDb::engineData(); }
    void aTimeBasedMeterIsCaughtUpOnce();
    void oneRunMovesEachMeterByItsOwnInterval_data() { TestDb::engineData(); }
    void oneRunMovesEachMeterByItsOwnInterval();
    void twoSeatsGeneratingAtOnceMakeEachOrderOnce();
    void anOlderDatabaseGetsReadingKeys_data() { TestDb::engineData(); }
    void anOlderDatabaseGetsReadingKeys();
};

void TestMeterRules::readingsAreJudgedAsTheMeterSays_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("reading");
    QTest::addColumn<QString>("expected");
    // which: 0 threshold completed, 1 threshold open, 2 actual incremental, 3 actual open, 4 scheduled
    // open, 5 actual time based due by date, 6 the same with its order open, 7 inactive.
    QTest::newRow("below the band") << 0 << 9.0 << "YES";
    // Both limits belong to the band. Only 9 and 51, strictly outside it, are due on a completed
    // threshold meter, and neither is due while that meter's order is open.
    QTest::newRow("at the lower limit") << 0 << 10.0 << "NO";
    QTest::newRow("inside the band") << 0 << 30.0 << "NO";
    QTest::newRow("at the upper limit") << 0 << 50.0 << "NO";
    QTest::newRow("above the band") << 0 << 51.0 << "YES";
    QTest::newRow("below the band, PM open") << 1 << 9.0 << "NO";
    QTest::newRow("above the band, PM open") << 1 << 51.0 << "NO";
    // 1249 is one short of the due 1250; 1250 itself is due.
    QTest::newRow("one short of due") << 2 << 1249.0 << "NO";
    QTest::newRow("exactly due") << 2 << 1250.0 << "YES";
    QTest::newRow("due, actual PM open") << 3 << 1300.0 << "NO";
    // An open order stops a due reading for actual PM but not for scheduled PM.
    QTest::newRow("due, scheduled PM open") << 4 << 1300.0 << "YES";
    // Rows 5 and 6 make the meter due by date today, so 1100, below the due reading, is still due
    // unless the actual-PM order is open.
    QTest::newRow("due by date, short of the reading") << 5 << 1100.0 << "YES";
    QTest::newRow("due by date, actual PM open") << 6 << 1100.0 << "NO";
    QTest::newRow("inactive meter") << 7 << 1300.0 << "NO";
}

void TestMeterRules::readingsAreJudgedAsTheMeterSays()
{
    QFETCH(int, which);
    QFETCH(double, reading);
    QFETCH(QString, expected);
    PmMeters::Meter m;
    switch (which) {
    case 0:
        m = thresholdMeter();
        break;
    case 1:
        m = thresholdMeter(false);
        break;
    case 2:
        m = incrementalMeter();
        break;
    case 3:
        m = incrementalMeter(ActualPM, false);
        break;
    case 4:
        m = incrementalMeter(ScheduledPM, false);
        break;
    case 5:
    case 6:
        // Only case 5 has its last order completed; both cases get a target start of today.
        m = incrementalMeter(ActualPM, which == 5);
        m.timeBased = true;
        m.targetStart = kToday;
        break;
    default:
        m = incrementalMeter();
        m.active = false;
    }
    // Guards the fixture: the incremental meters' due reading must be 1250, or the rows would test
    // other numbers. A threshold meter just compares 1250 with itself.
    QCOMPARE(m.meterType == Incremental ? m.dueReading : 1250.0, 1250.0);
    QCOMPARE(judgeReading(m, reading, kToday), expected);
}

void TestMeterRules::newReadingsAreChecked()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    // An unknown meter number gives an empty optional.
    const std::optional<PmMeters::Meter> m = activeMeter(db, QStringLiteral("RH1"));
    QVERIFY(m);
    QVERIFY(!activeMeter(db, QStringLiteral("NOPE")));
    const QDateTime at(kToday, QTime(9, 0));
    // Two readings are saved today: 1100 at 9:00 and 1120 at 10:00.
    saveReading(db, QStringLiteral("RH1"), at, 1100, kToday);
    saveReading(db, QStringLiteral("RH1"), at.addSecs(3600), 1120, kToday);
    auto key = [&](const PmMeters::Meter *meter, const QDateTime &date, std::optional<double> reading) {
        return checkReading(db, meter, date, reading, kNow).key;
    };
    // The refusals are checked in turn: no meter, no date, a date even a minute after kNow (kNow
    // itself passes), an empty or zero reading, and a reading below the start of 1000.
    QCOMPARE(key(nullptr, at, 1200.0), QStringLiteral("MESSAGE_METERNOISNOTEXISTS"));
    QCOMPARE(key(&*m, QDateTime(), 1200.0), QStringLiteral("MESSAGE_INPUTREADINGDATE"));
    QCOMPARE(key(&*m, kNow.addSecs(60), 1200.0),
             QStringLiteral("MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE"));
    QCOMPARE(key(&*m, kNow, 1200.0), QString());
    QCOMPARE(key(&*m, at, std::nullopt), QStringLiteral("MESSAGE_CURRENTREADINGCANNOTBENULLORZERO"));
    QCOMPARE(key(&*m, at, 0.0), QStringLiteral("MESSAGE_CURRENTREADINGCANNOTBENULLORZERO"));
    // Dated a minute before the 1100 reading, so 999 fails on the start reading, not on the
    // previous one.
    QCOMPARE(key(&*m, at.addSecs(-60), 999.0),
             QStringLiteral("MESSAGE_CURRENTREADINGCANNOTLESSERTHANSTARTMETER"));
    // At 9:00 the previous reading is 1100, so 1100 is refused and the detail carries that value
    // in brackets; 1101 is accepted.
    const ReadingRefusal same = checkReading(db, &*m, at, 1100.0, kNow);
    QCOMPARE(same.key, QStringLiteral("MESSAGE_CURRENTREADINGCANNOTLESSERTHANPREVIOUSRE"));
    QCOMPARE(same.detail, QStringLiteral("(1100)"));
    QCOMPARE(key(&*m, at, 1101.0), QString());
    // 1120 was read later that day.
    QCOMPARE(key(&*m, at, 1120.0), QStringLiteral("MESSAGEINVALIDCURRENTREADING"));
    // At 9:01, 1110 lies between the 1100 before it and the 1120 after it, so it is accepted.
    QCOMPARE(key(&*m, at.addSecs(60), 1110.0), QString());
    QCOMPARE(key(&*m, at.addDays(-1), 1500.0), QString()); // later readings of other days do not count
}

void TestMeterRules::aHigherPendingReadingSupersedesALowerOne()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    const QDateTime at(kToday, QTime(8, 0));
    // Both readings are due against 1250. Saving 1300 turns the earlier 1260 to NO, so only one
    // reading per meter waits.
    QCOMPARE(saved(db, "RH1", 1260, at), QStringLiteral("YES"));
    QCOMPARE(saved(db, "RH1", 1300, at.addSecs(60)), QStringLiteral("YES"));
    QCOMPARE(statuses(db, "RH1"), (QStringList{"NO", "YES"}));
    // The stored description joins the meter description, the reading and the units. LastPMDue
    // keeps 1250, the due reading this reading was judged against.
    QCOMPARE(TestDb::scalar(db, "SELECT MeterDescription FROM pm_Readings WHERE Reading = 1300").toString(),
             QStringLiteral("Running hours.(Last Reading :1300 h"));
    QCOMPARE(TestDb::scalar(db, "SELECT LastPMDue FROM pm_Readings WHERE Reading = 1300").toDouble(), 1250.0);
    // A threshold reading becomes the meter's last reading; one back inside the band keeps the pending one.
    QCOMPARE(saved(db, "PR1", 9, at), QStringLiteral("YES"));
    // 30 is inside the band, so it is stored as NO and the pending 9 keeps YES. Even so, 30 is
    // written as the meter's LastPMreading.
    QCOMPARE(saved(db, "PR1", 30, at.addSecs(60)), QStringLiteral("NO"));
    QCOMPARE(statuses(db, "PR1"), (QStringList{"YES", "NO"}));
    QCOMPARE(TestDb::scalar(db, "SELECT LastPMreading FROM pm_PMMeters WHERE MeterNo = 'PR1'").toDouble(),
             30.0);
}

void TestMeterRules::meterFieldsAreChecked()
{
    // These incremental fields pass. Each case copies them, breaks one thing, and checks the key
    // or the field named by the refusal.
    MeterFields inc;
    inc.incTask = QStringLiteral("T1");
    inc.startReading = 1000;
    inc.increment = 250;
    inc.lastPMReading = 1000;
    QVERIFY(checkMeterFields(inc).accepted());
    MeterFields f = inc;
    f.increment = 0;
    QCOMPARE(checkMeterFields(f).key, QStringLiteral("MESSAGE_METER_INCREMENTPOSITIVE"));
    f = inc;
    f.startReading.reset();
    QCOMPARE(checkMeterFields(f).field, QStringLiteral("StartMeterReading"));
    f = inc;
    f.timeBased = true;
    // Turning on time-based without a frequency unit names FreqUnits first. Once the dates are
    // filled in, a frequency of 0 is refused.
    QCOMPARE(checkMeterFields(f).field, QStringLiteral("FreqUnits"));
    f.freqUnits = 1;
    f.frequency = 0;
    f.periodDays = 1;
    f.targetStart = kToday;
    QCOMPARE(checkMeterFields(f).key, QStringLiteral("MESSAGE_METER_INTERVALPOSITIVE"));
    MeterFields band;
    band.meterType = Threshold;
    band.lowerLimit = 50;
    band.upperLimit = 50;
    band.lowTask = QStringLiteral("TL");
    band.highTask = QStringLiteral("TH");
    // Equal limits are refused, and the refusal names Lowerlimit; an upper limit one higher
    // passes.
    QCOMPARE(checkMeterFields(band).key, QStringLiteral("MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT"));
    QCOMPARE(checkMeterFields(band).field, QStringLiteral("Lowerlimit"));
    band.upperLimit = 51;
    QVERIFY(checkMeterFields(band).accepted());
}

void TestMeterRules::generationRaisesOneOrderPerMeterOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    const QDateTime at(kToday, QTime(8, 0));
    // RH1 gets one due reading. PR1 gets 51 and then 9, both outside the band, so three rows wait
    // across two meters.
    saved(db, "RH1", 1260, at);
    saved(db, "PR1", 51, at);
    saved(db, "PR1", 9, at.addSecs(60)); // the latest reading of the meter decides its order
    QCOMPARE(PmMeterGeneration::pendingRows(db).size(), 3);
    // The start-up reminder names each meter with pending readings once.
    QCOMPARE(PmMeterGeneration::metersToRemind(db), 2);

    // One order per meter. PR1's order uses TL because its latest reading, 9, is below the band,
    // and all three readings become DONE.
    const PmMeterGeneration::Result r = PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    QCOMPARE(r.workOrders.size(), 2);
    QCOMPARE(PmMeterGeneration::metersToRemind(db), 0);
    QCOMPARE(orders(db), 2);
    // Both readings of the pressure meter are covered by its one order.
    QCOMPARE(statuses(db, "PR1"), (QStringList{"DONE", "DONE"}));
    QCOMPARE(statuses(db, "RH1"), QStringList{"DONE"});
    QSqlQuery q(db);
    QVERIFY(
        q.exec("SELECT PMNo, TaskNo, PMtype, WorkType, WorkStatus, AssetNo, LocationNo, ProblemDescription "
               "FROM base_workorders ORDER BY WorkorderNo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("PR1"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("TL"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("RH1"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("T1"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2"));
    QCOMPARE(q.value(3).toInt(), 2);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toString(), QStringLiteral("P1"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("L1"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("Running hours.(Last Reading :1260 h"));
    q.finish();
    const QString rhOrder = r.workOrders.last();
    // RH1's order gets one assignment, to E1 from the checklist, and one task row per step of T1.
    // Each order writes one status audit row.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_AssignTo WHERE WONo = :w", {{":w", rhOrder}}), 1);
    QCOMPARE(
        TestDb::count(db, "SELECT COUNT(*) FROM pm_PMWOtaskList WHERE WorkorderNo = :w", {{":w", rhOrder}}),
        2);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 2);
    // The next PM is due an increment after the reading; the actual-PM meter waits for the order.
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters WHERE MeterNo = 'RH1'").toDouble(), 1510.0);
    // The due reading moves to 1260 + 250 = 1510 and the counter records one PM. ActCompPMReading
    // becomes NO until the order is done, so 1600 is stored as NO.
    QCOMPARE(TestDb::scalar(db, "SELECT PMCounter FROM pm_PMMeters WHERE MeterNo = 'RH1'").toInt(), 1);
    QCOMPARE(TestDb::scalar(db, "SELECT ActCompPMReading FROM pm_PMMeters WHERE MeterNo = 'RH1'").toString(),
             QStringLiteral("NO"));
    QCOMPARE(saved(db, "RH1", 1600, at.addSecs(120)), QStringLiteral("NO"));

    // A second run finds nothing new and adds nothing.
    const PmMeterGeneration::Result again = PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    // The second run finds no pending reading, so it raises no order and leaves the counter at 1.
    QVERIFY(again.workOrders.isEmpty());
    QCOMPARE(orders(db), 2);
    QCOMPARE(TestDb::scalar(db, "SELECT PMCounter FROM pm_PMMeters WHERE MeterNo = 'RH1'").toInt(), 1);
}

void TestMeterRules::aReadingEnteredDuringTheRunStaysPending()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    saved(db, "RH1", 1260, QDateTime(kToday, QTime(8, 0)));
    // The callback runs once the run has taken its list, here the single RH1 reading. The PR1
    // reading inserted there is not among them.
    PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow, [&](int taken) {
        QCOMPARE(taken, 1);
        // Another entry while the run holds its list: it is not in the list.
        TestDb::insert(db, "pm_Readings",
                       {{"MeterNo", "PR1"},
                        {"Reading", 60},
                        {"GenStatus", "YES"},
                        {"PMActive", -1},
                        {"Date", DbTime::value(kNow)}});
    });
    QCOMPARE(statuses(db, "RH1"), QStringList{"DONE"});
    QCOMPARE(statuses(db, "PR1"), QStringList{"YES"});
    QCOMPARE(orders(db), 1);
    // A second run picks up the PR1 reading left behind.
    PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    QCOMPARE(statuses(db, "PR1"), QStringList{"DONE"});
    QCOMPARE(orders(db), 2);
}

void TestMeterRules::anExtraTaskServesEveryThirdPM()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    {
        // addExtraTasks writes inside the caller's transaction, which is committed here.
        TransactionGuard tx(db);
        addExtraTasks(tx, db, QStringLiteral("RH1"), {{QStringLiteral("T3"), QStringLiteral("Overhaul"), 3}});
        tx.commit();
    }
    // First use is at PM number 3: the counter 0 plus the sequence 3.
    QCOMPARE(TestDb::scalar(db, "SELECT MCount FROM pm_MultiplePMMeter").toInt(), 3);
    QCOMPARE(highestExtraSequence(db, QStringLiteral("RH1")), 3);
    // A meter with nothing pending leaves its extra task where it is.
    saved(db, "PR1", 9, QDateTime(kToday, QTime(7, 0)));
    // The run raises PR1's order only, and RH1's extra task keeps MCount 3.
    PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    QCOMPARE(TestDb::scalar(db, "SELECT MCount FROM pm_MultiplePMMeter").toInt(), 3);

    QStringList tasks;
    // RH1 is due at 1250, and each run moves the due reading 250 past the reading, so each of
    // 1250, 1500, … 2500 is exactly due.
    double reading = 1250;
    for (int i = 0; i < 6; ++i) {
        // Scheduled PM, so that each order need not be closed first.
        QVERIFY(QSqlQuery(db).exec("UPDATE pm_PMMeters SET PMType = 2 WHERE MeterNo = 'RH1'"));
        // The readings are one minute apart, so each is later than the last.
        QCOMPARE(saved(db, "RH1", reading, QDateTime(kToday, QTime(8, i))), QStringLiteral("YES"));
        const PmMeterGeneration::Result r = PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
        QCOMPARE(r.workOrders.size(), 1);
        tasks << TestDb::scalar(db, "SELECT TaskNo FROM base_workorders WHERE WorkorderNo = :w",
                                {{":w", r.workOrders.first()}})
                     .toString();
        reading += 250;
    }
    // PMs 3 and 6 use T3 and the others use T1. After each use, MCount moves on by the sequence: 3
    // to 6 to 9.
    QCOMPARE(tasks, (QStringList{"T1", "T1", "T3", "T1", "T1", "T3"}));
    QCOMPARE(TestDb::scalar(db, "SELECT MCount FROM pm_MultiplePMMeter").toInt(), 9);
}

void TestMeterRules::aTimeBasedMeterIsCaughtUpOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db, true);
    // Fixes the database's notion of now at kNow, so the view PmMetersToGenerate sees RH1 as due
    // by date.
    Dialect::forDatabase(db)->pinNow(db, kNow);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(MeterNo) FROM PmMetersToGenerate"), 1);
    QCOMPARE(PmMeterGeneration::metersToRemind(db), 1);
    // catchUp adds one reading for the due meter, and a second call finds nothing more.
    QCOMPARE(PmMeterGeneration::catchUp(db, kNow), 1);
    QCOMPARE(PmMeterGeneration::catchUp(db, kNow), 0);
    QCOMPARE(PmMeterGeneration::metersToRemind(db), 1); // due by date and pending: named once
    QVERIFY(TestDb::scalar(db, "SELECT MeterDescription FROM pm_Readings")
                .toString()
                .endsWith(QLatin1String("(Time Based Generation)")));
    // Generating moves the dates. Target start takes the old next date, day 29. Target completion
    // is PeriodDays 2 later counting the start day, day 30. The next date is one 30-day interval
    // on, day 59.
    const PmMeterGeneration::Result r = PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    QCOMPARE(r.workOrders.size(), 1);
    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT TargetStartDate FROM pm_PMMeters WHERE MeterNo = 'RH1'")),
        kToday.addDays(29));
    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT TargetCompDate FROM pm_PMMeters WHERE MeterNo = 'RH1'")),
        kToday.addDays(30));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMMeters WHERE MeterNo = 'RH1'")),
             kToday.addDays(59));
    // Actual PM: due by date again, it waits for the completion of its open order.
    QVERIFY(QSqlQuery(db).exec("UPDATE pm_PMMeters SET TargetStartDate = NextDate WHERE MeterNo = 'RH1'"));
    // Sixty days on, RH1 is due by date again, but its actual-PM order from this run is open, so
    // neither the view nor catchUp offers it.
    Dialect::forDatabase(db)->pinNow(db, kNow.addDays(60));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(MeterNo) FROM PmMetersToGenerate"), 0);
    QCOMPARE(PmMeterGeneration::catchUp(db, kNow.addDays(60)), 0);
    // Releases the pinned time so it does not carry over.
    Dialect::forDatabase(db)->pinNow(db, QDateTime());
}

// Two time-based meters due by date in one run: each meter's dates and each extra task's next use move by
// that meter's own interval, and of two extra tasks due at the same PM the later one serves it.
void TestMeterRules::oneRunMovesEachMeterByItsOwnInterval()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db, true); // RH1: every 30 days, 2 days to do, due since yesterday, counter 0
    // RH2's results fit an interval of FreqUnits × Frequency = 7 × 2 = 14 days, with PeriodDays 3
    // and a target start two days ago.
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "RH2"},
                    {"MeterDescription", "Running hours 2"},
                    {"AssetNo", "P1"},
                    {"PMWOTrade", 1},
                    {"Units", "h"},
                    {"MeterType", "2"},
                    {"PMType", 1},
                    {"StartMeterReading", 0},
                    {"IncFreq", 500},
                    {"IncPMDue", 2500},
                    {"LastPMreading", 2000},
                    {"PMIncTaskNo", "T1"},
                    {"ActCompPMReading", "Yes"},
                    {"PMActive", -1},
                    {"PMCounter", 4},
                    {"TimeBased", -1},
                    {"FreqUnits", 7},
                    {"Frequency", 2},
                    {"PeriodDays", 3},
                    {"TargetStartDate", DbTime::value(kToday.addDays(-2))},
                    {"NextDate", DbTime::value(kToday.addDays(12))}});
    // Adds an extra task with its sequence, the PM number of its next use (stored in both MCount
    // and MPMCounter), its FreqDays, and its next date counted in days from kToday.
    auto extra = [&](const char *meter, const char *task, int seq, int count, int days, int nextInDays) {
        TestDb::insert(db, "pm_MultiplePMMeter",
                       {{"MPMNo", meter},
                        {"MTaskNo", task},
                        {"MSeq", seq},
                        {"MCount", count},
                        {"MPMCounter", count},
                        {"FreqDays", days},
                        {"NextDate", DbTime::value(kToday.addDays(nextInDays))}});
    };
    // Both RH1 extras are due at RH1's first PM. RH2's T3 is due at its PM 5, and TH, due at 7, is
    // not.
    extra("RH1", "T3", 3, 1, 60, -1);
    extra("RH1", "TL", 5, 1, 120, -1);
    extra("RH2", "T3", 2, 5, 14, -2);
    extra("RH2", "TH", 4, 7, 42, 26);
    Dialect::forDatabase(db)->pinNow(db, kNow);
    const PmMeterGeneration::Result r = PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow);
    Dialect::forDatabase(db)->pinNow(db, QDateTime());
    // Both meters are caught up by date, and each gets one order.
    QCOMPARE(r.caughtUp, 2);
    QCOMPARE(r.workOrders.size(), 2);

    auto day = [&](const QString &sql) { return kToday.daysTo(DbTime::toDate(TestDb::scalar(db, sql))); };
    const QString meter("SELECT %1 FROM pm_PMMeters WHERE MeterNo = '%2'");
    // RH1 gets start 29, completion 30 and next 59. RH2's start takes its next date, 12; its
    // completion is 12 + 3 − 1 = 14 and its next date 12 + 14 = 26.
    QCOMPARE(day(meter.arg("TargetStartDate", "RH1")), 29);
    QCOMPARE(day(meter.arg("TargetCompDate", "RH1")), 30);
    QCOMPARE(day(meter.arg("NextDate", "RH1")), 59);
    QCOMPARE(day(meter.arg("TargetStartDate", "RH2")), 12);
    QCOMPARE(day(meter.arg("TargetCompDate", "RH2")), 14);
    QCOMPARE(day(meter.arg("NextDate", "RH2")), 26);
    // RH1's order uses TL, the second of its two due extras; RH2's order uses T3.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT TaskNo FROM base_workorders ORDER BY PMNo")),
             (QStringList{"TL", "T3"}));

    const QString extras(
        "SELECT MTaskNo, MCount, MPMCounter, NextDate FROM pm_MultiplePMMeter ORDER BY Mpmid");
    QStringList moved;
    QSqlQuery q(db);
    QVERIFY(q.exec(extras));
    while (q.next())
        moved << QStringLiteral("%1 %2 %3 %4")
                     .arg(q.value(0).toString())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toInt())
                     .arg(kToday.daysTo(DbTime::toDate(q.value(3))));
    // Each used extra moves on by its sequence, and its next date becomes the meter's new target
    // start plus its FreqDays. RH1's T3 goes to PM 4 and day 29 + 60 = 89, and TL to PM 6 and 29 +
    // 120 = 149. RH2's T3 goes to 5 + 2 = 7 and day 12 + 14 = 26. TH is left as it was.
    QCOMPARE(moved, (QStringList{"T3 4 4 89", "TL 6 6 149", "T3 7 7 26", "TH 7 7 26"}));
}

void TestMeterRules::twoSeatsGeneratingAtOnceMakeEachOrderOnce()
{
    // Two seats at once need a server: SQLite lets one writer in at a time by itself.
    if (!TestDb::engines().contains(QStringLiteral("postgres")))
        QSKIP("PostgreSQL is not configured for this run");
    // A shared database that other connections, the seats, can open.
    QSqlDatabase a = TestDb::createShared(QStringLiteral("postgres"));
    plant(a);
    // Forty scheduled-PM meters, X00 to X39, each with one reading of 20 pending against a due of
    // 10, give both seats the same forty candidates.
    for (int i = 0; i < 40; ++i) {
        const QString no = QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'));
        TestDb::insert(a, "pm_PMMeters",
                       {{"MeterNo", no},
                        {"MeterType", "2"},
                        {"PMType", 2},
                        {"IncFreq", 10},
                        {"IncPMDue", 10},
                        {"PMIncTaskNo", "T1"},
                        {"PMActive", -1},
                        {"AssetNo", "P1"}});
        TestDb::insert(a, "pm_Readings",
                       {{"MeterNo", no},
                        {"Reading", 20},
                        {"GenStatus", "YES"},
                        {"PMActive", -1},
                        {"Date", DbTime::value(kNow)}});
    }
    // Both threads add to made, so it is atomic; each thread writes only its own failures slot.
    std::atomic<int> made{0};
    QString failures[2];
    // Each seat's connection is opened here and then used by its own thread alone.
    QSqlDatabase seats[2] = {TestDb::openAnotherSeat(a, QStringLiteral("seatOne")),
                             TestDb::openAnotherSeat(a, QStringLiteral("seatTwo"))};
    auto seat = [&](int i) {
        try {
            made += int(PmMeterGeneration::generate(seats[i], QStringLiteral("E1"), kNow).workOrders.size());
        } catch (const DbError &e) {
            failures[i] = e.text();
        }
    };
    std::thread one(seat, 0);
    std::thread two(seat, 1);
    one.join();
    two.join();
    // Every handle to the seat connections is dropped before removeDatabase, since Qt expects a
    // connection to be out of use when it is removed.
    seats[0] = seats[1] = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("seatOne"));
    QSqlDatabase::removeDatabase(QStringLiteral("seatTwo"));
    // Forty orders for forty distinct meters: neither seat failed, no meter got an order from both
    // seats, and none was missed.
    const QString failure = failures[0] + failures[1];
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(made.load(), 40);
    QCOMPARE(orders(a), 40);
    QCOMPARE(TestDb::count(a, "SELECT COUNT(DISTINCT PMNo) FROM base_workorders"), 40);
}

void TestMeterRules::anOlderDatabaseGetsReadingKeys()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    QSqlQuery q(db);
    // pm_Readings as version 2 had it: no key.
    if (engine == QLatin1String("postgres")) {
        // PostgreSQL drops the column in place. On the other engine, the view reading pm_Readings
        // is dropped, the table is rebuilt without ReadingID, and the view is recreated from
        // Schema::viewStatements.
        QVERIFY(q.exec("ALTER TABLE pm_Readings DROP COLUMN ReadingID"));
    } else {
        QVERIFY(q.exec("DROP VIEW MeterRunHours"));
        QVERIFY(q.exec("DROP TABLE pm_Readings"));
        QVERIFY(
            q.exec("CREATE TABLE pm_Readings (Date TEXT, Reading REAL, MeterNo TEXT, MeterDescription TEXT, "
                   "LastReading REAL, LastPMDue REAL, PMActive INTEGER, Enterdate TEXT, GenStatus TEXT, "
                   "GenDate TEXT)"));
        for (const QString &v : Schema::viewStatements())
            if (v.contains(QLatin1String("VIEW MeterRunHours")))
                QVERIFY(q.exec(v));
    }
    // The generation table loses its ReadingID too, a pending RH1 reading is added without a key,
    // and the schema is marked as version 2 so ensureCurrent upgrades it.
    QVERIFY(q.exec("ALTER TABLE pm_PMGenerateMeter DROP COLUMN ReadingID"));
    QVERIFY(q.exec("INSERT INTO pm_Readings (MeterNo, Reading, GenStatus) VALUES ('RH1', 1300, 'YES')"));
    QVERIFY(q.exec("UPDATE karv_schema SET version = 2"));
    try {
        // A DbError from the upgrade fails the test with its text.
        Schema::ensureCurrent(db, *Dialect::forDatabase(db));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    // The upgrade gives the existing reading a key, the view still reads it, and generation then
    // handles it like any other pending reading.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_Readings WHERE ReadingID IS NOT NULL"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM MeterRunHours"), 1);
    QCOMPARE(PmMeterGeneration::generate(db, QStringLiteral("E1"), kNow).workOrders.size(), 1);
    QCOMPARE(statuses(db, "RH1"), QStringList{"DONE"});
}

QTEST_MAIN(TestMeterRules)
#include "tst_meterrules.moc"
