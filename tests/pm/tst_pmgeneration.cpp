/*
 * Tests PM generation, which turns schedules into work orders for a date range, from the in-memory
 * pass up to the form. occurrencesOf is driven on Schedule values built by schedule(), checking
 * how each kind advances targetStart, nextDate and pmCounter, how completion-based schedules wait,
 * and how extra tasks replace the main one. preview, generate, checkBeforeGenerating and lastRun
 * then run on a database seeded by fixture, stored and plant. The form tests drive
 * TFrmPMGeneration and a schedule editor with RecordingPresenter answering questions and handing
 * out file names, and one test opens a second connection to show that the previews of two seats do
 * not interfere.
 */
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/forms/unt_FrmNewPMScheduleForm.h"
#include "pm/forms/unt_FrmPMGeneration.h"
#include "pm/forms/unt_FrmPreventiveMaintenance.h"
#include "pm/rules/PMGeneration.h"
#include "pm/rules/PMScheduleRules.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace PmGeneration;
using namespace FormDriver;

namespace
{

// Builds schedule S1 on task T1 in memory. targetComp comes from PmSchedules::targetCompletion
// rather than being set by hand, so the starting completion follows the same rule the occurrences
// are checked against.
Schedule schedule(const char *kind, const QDate &targetStart, const QDate &next, int freqUnits, int frequency,
                  int period = 1)
{
    Schedule s;
    s.pmNo = QStringLiteral("S1");
    s.kind = QLatin1String(kind);
    s.checklistNo = QStringLiteral("T1");
    s.targetStart = targetStart;
    s.nextDate = next;
    s.freqUnits = freqUnits;
    s.frequency = frequency;
    s.periodDays = period;
    s.targetComp = PmSchedules::targetCompletion(s.kind, targetStart, period);
    return s;
}

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Reads the first value the query returns and converts it from the stored time format to a date.
QDate dateOf(QSqlDatabase db, const QString &sql)
{
    return DbTime::toDate(TestDb::scalar(db, sql));
}

// An asset in a location, a task of two steps done by one employee, an employee who generates.
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    for (const char *t : {"T1", "T2"})
        TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                       {{"ChecklistNo", t}, {"CheckListName", QStringLiteral("Task %1").arg(t)}});
    // T1's two steps are expected on every order raised from T1, in SqNo order.
    TestDb::insert(db, QStringLiteral("pm_tasklist"),
                   {{"CheckListNo", "T1"}, {"SqNo", 1}, {"TaskDesc", "Drain"}});
    TestDb::insert(db, QStringLiteral("pm_tasklist"),
                   {{"CheckListNo", "T1"}, {"SqNo", 2}, {"TaskDesc", "Refill"}});
    // E1 is assigned to T1, and the test below expects one wo_AssignTo row for E1 per raised
    // order.
    TestDb::insert(db, QStringLiteral("pm_ChecklistAssignTo"), {{"ChecklistNo", "T1"}, {"EmployeeNo", "E1"}});
}

// Stores a schedule on asset A1 (TypePM 1) or, with onAsset false, on location L1 (TypePM 2).
// StartDate is a week before targetStart and TargetCompDate is the next day, matching PeriodDays
// 2. Every stored schedule uses T1, FreqUnits 7 and Frequency 1, whatever its kind.
void stored(QSqlDatabase db, const char *no, const char *kind, const QDate &targetStart, const QDate &next,
            bool onAsset = true, bool active = true, int counter = 1)
{
    TestDb::insert(db, QStringLiteral("pm_PMSchedule"),
                   {{"PMNo", no},
                    {"PMName", QStringLiteral("Schedule %1").arg(no)},
                    {"TypePM", onAsset ? "1" : "2"},
                    {"AssetNo", onAsset ? QVariant("A1") : QVariant()},
                    {"PhyLocationNo", onAsset ? QVariant() : QVariant("L1")},
                    {"ChecklistNo", "T1"},
                    {"WorkTypeID", 2},
                    {"PMWOTrade", 1},
                    {"FreqUnits", 7},
                    {"Frequency", 1},
                    {"PeriodDays", 2},
                    {"StartDate", DbTime::value(targetStart.addDays(-7))},
                    {"TargetStartDate", DbTime::value(targetStart)},
                    {"TargetCompDate", DbTime::value(targetStart.addDays(1))},
                    {"NextDate", DbTime::value(next)},
                    {"TypePMgen", kind},
                    {"PMCounter", counter},
                    {"PMMultiple", 0},
                    {"PMActive", active ? -1 : 0}});
}

// Weekly on the asset from 1 March 2027, monthly on the location from 15 March, an inactive one and
// one planned from its actual completion whose first occurrence is 20 March.
void plant(QSqlDatabase db)
{
    fixture(db);
    // S1 yields 1, 8, 15, 22 and 29 March. With S2 on 15 March and S4 on 20 March, the March range
    // holds 7 occurrences, since S3 is inactive.
    stored(db, "S1", "1", d(2027, 3, 1), d(2027, 3, 8));
    stored(db, "S2", "4", d(2027, 3, 15), d(2027, 4, 15), false);
    stored(db, "S3", "1", d(2027, 3, 2), d(2027, 3, 9), true, false);
    stored(db, "S4", "2", d(2027, 3, 20), QDate());
}

// One row per database engine, shared by the database and form tests.
void engineRows()
{
    TestDb::engineData();
}

} // namespace

class TestPmGeneration : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a data module left by a form test does not carry into the
    // next one.
    void cleanup() { TestDb::destroyDataModule(); }

    void occurrencesAdvanceByTheScheduleRules_data();
    void occurrencesAdvanceByTheScheduleRules();
    void actualScheduleIsGeneratedOnlyFromACompletion();
    void extraTaskReplacesTheMainTaskOnItsOccurrences();

    void previewLeavesSchedulesAndGenerationRaisesOrders_data() { engineRows(); }
    void previewLeavesSchedulesAndGenerationRaisesOrders();
    void cancelledRunLeavesNothing_data() { engineRows(); }
    void cancelledRunLeavesNothing();
    void checksFindMissingObjects_data() { engineRows(); }
    void checksFindMissingObjects();
    void formPreviewsGeneratesAndFixesTheNextRange_data() { engineRows(); }
    void formPreviewsGeneratesAndFixesTheNextRange();
    void aRunThatHoldsTheDatabaseLongIsAskedAboutFirst_data() { engineRows(); }
    void aRunThatHoldsTheDatabaseLongIsAskedAboutFirst();
    void twoSeatsPreviewTheirOwnRanges_data() { engineRows(); }
    void twoSeatsPreviewTheirOwnRanges();
    void aStaleEditorCannotWriteBackTheDatesARunMoved_data() { engineRows(); }
    void aStaleEditorCannotWriteBackTheDatesARunMoved();
};

// ------------------------------------------------------------------ the pass in memory

void TestPmGeneration::occurrencesAdvanceByTheScheduleRules_data()
{
    // starts and completions list each expected occurrence, and newTargetStart and newNext are
    // where the schedule must stand afterwards.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("targetStart");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<int>("freqUnits");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<QDate>>("starts");
    QTest::addColumn<QList<QDate>>("completions");
    QTest::addColumn<QDate>("newTargetStart");
    QTest::addColumn<QDate>("newNext");

    // Period of one day unless kind "5".
    QTest::newRow("weekly over March")
        << "1" << d(2027, 3, 1) << d(2027, 3, 8) << 7 << 1 << d(2027, 3, 1) << d(2027, 3, 31)
        << QList<QDate>{d(2027, 3, 1), d(2027, 3, 8), d(2027, 3, 15), d(2027, 3, 22), d(2027, 3, 29)}
        << QList<QDate>{d(2027, 3, 1), d(2027, 3, 8), d(2027, 3, 15), d(2027, 3, 22), d(2027, 3, 29)}
        << d(2027, 4, 5) << d(2027, 4, 12);
    // From 31 January the day is clamped to 28 February and then stays on the 28th; it does not
    // return to the 31st.
    QTest::newRow("by month from the 31st stays on the 28th")
        << "4" << d(2027, 1, 31) << d(2027, 2, 28) << 0 << 1 << d(2027, 1, 1) << d(2027, 5, 31)
        << QList<QDate>{d(2027, 1, 31), d(2027, 2, 28), d(2027, 3, 28), d(2027, 4, 28), d(2027, 5, 28)}
        << QList<QDate>{d(2027, 1, 31), d(2027, 2, 28), d(2027, 3, 28), d(2027, 4, 28), d(2027, 5, 28)}
        << d(2027, 6, 28) << d(2027, 7, 28);
    // 15 March completes on 14 April and 15 April on 14 May, so the one-day period plays no part
    // here.
    QTest::newRow("monthly completes the day before the same day next month")
        << "5" << d(2027, 3, 15) << d(2027, 4, 15) << 0 << 1 << d(2027, 3, 1) << d(2027, 4, 30)
        << QList<QDate>{d(2027, 3, 15), d(2027, 4, 15)} << QList<QDate>{d(2027, 4, 14), d(2027, 5, 14)}
        << d(2027, 5, 15) << d(2027, 6, 15);
    // First Monday (week 0, day 1): 1 March, 5 April, 3 May, then 7 June and 5 July.
    QTest::newRow("first Monday of every month")
        << "3" << d(2027, 3, 1) << d(2027, 4, 5) << 0 << 1 << d(2027, 3, 1) << d(2027, 5, 31)
        << QList<QDate>{d(2027, 3, 1), d(2027, 4, 5), d(2027, 5, 3)}
        << QList<QDate>{d(2027, 3, 1), d(2027, 4, 5), d(2027, 5, 3)} << d(2027, 6, 7) << d(2027, 7, 5);
    // Target start 27 February lies before 1 March, so nothing is produced and the dates stay as
    // they were. The range is never filled in backwards.
    QTest::newRow("target start before the range is left alone")
        << "1" << d(2027, 2, 27) << d(2027, 3, 6) << 7 << 1 << d(2027, 3, 1) << d(2027, 3, 31)
        << QList<QDate>{} << QList<QDate>{} << d(2027, 2, 27) << d(2027, 3, 6);
    // With freqUnits 0, a single occurrence is expected, and nextDate becomes null afterwards.
    QTest::newRow("an interval of nothing stops after one occurrence")
        << "1" << d(2027, 3, 1) << d(2027, 3, 1) << 0 << 1 << d(2027, 3, 1) << d(2027, 3, 31)
        << QList<QDate>{d(2027, 3, 1)} << QList<QDate>{d(2027, 3, 1)} << d(2027, 3, 1) << QDate();
}

void TestPmGeneration::occurrencesAdvanceByTheScheduleRules()
{
    QFETCH(QString, kind);
    QFETCH(QDate, targetStart);
    QFETCH(QDate, next);
    QFETCH(int, freqUnits);
    QFETCH(int, frequency);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<QDate>, starts);
    QFETCH(QList<QDate>, completions);
    QFETCH(QDate, newTargetStart);
    QFETCH(QDate, newNext);

    // These are set on every row; the first-Monday row relies on them.
    Schedule s = schedule(qPrintable(kind), targetStart, next, freqUnits, frequency);
    s.dayOfWeek = 1;
    s.weekOfMonth = 0;
    QVector<ExtraTaskState> none;
    // true asks for generation, so s itself is advanced; the checks after the loop read its new
    // state.
    const QVector<Occurrence> out = occurrencesOf(s, none, from, to, true);
    QList<QDate> gotStarts, gotComps;
    for (int i = 0; i < out.size(); ++i) {
        gotStarts << out[i].s.targetStart;
        gotComps << out[i].s.targetComp;
        // Each occurrence carries the counter it was raised with, counting up from the schedule's
        // starting 1.
        QCOMPARE(out[i].s.pmCounter, 1 + i);
        QCOMPARE(out[i].task, QStringLiteral("T1"));
    }
    QCOMPARE(gotStarts, starts);
    QCOMPARE(gotComps, completions);
    QCOMPARE(s.targetStart, newTargetStart);
    QCOMPARE(s.nextDate, newNext);
    // The schedule's counter ends one past the last occurrence, for example 6 after the five
    // weekly March ones.
    QCOMPARE(s.pmCounter, 1 + int(starts.size()));
}

void TestPmGeneration::actualScheduleIsGeneratedOnlyFromACompletion()
{
    QVector<ExtraTaskState> none;
    // Later occurrences wait for the completion of the previous order, whatever the range.
    Schedule waiting = schedule("2", d(2027, 1, 10), d(2027, 2, 10), 7, 1);
    waiting.pmCounter = 3;
    // Without actualComp, even a ten-year range gives nothing and the counter stays at 3.
    QVERIFY(occurrencesOf(waiting, none, d(2020, 1, 1), d(2030, 12, 31), true).isEmpty());
    QCOMPARE(waiting.pmCounter, 3);

    // Once completed, it comes in the next run whose end reaches its next date, even before the start.
    Schedule done = waiting;
    done.actualComp = d(2027, 2, 3);
    done.periodDays = 3;
    Schedule previewed = done;
    // The occurrence lands on nextDate, 10 February, even though the range starts on 1 March.
    // targetComp is 10 + 3 - 1 = 12 February.
    QVector<Occurrence> out = occurrencesOf(done, none, d(2027, 3, 1), d(2027, 3, 31), true);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].s.targetStart, d(2027, 2, 10));
    QCOMPARE(out[0].s.targetComp, d(2027, 2, 12));
    QCOMPARE(out[0].s.pmCounter, 3);
    // Generation moves the schedule's counter on and clears actualComp.
    QCOMPARE(done.pmCounter, 4);
    QVERIFY(done.actualComp.isNull());
    // The preview keeps the completion; generation has used it up.
    QCOMPARE(occurrencesOf(previewed, none, d(2027, 3, 1), d(2027, 3, 31), false).size(), 1);
    QCOMPARE(previewed.actualComp, d(2027, 2, 3));
    // With the completion used up, April finds nothing.
    QVERIFY(occurrencesOf(done, none, d(2027, 4, 1), d(2027, 4, 30), true).isEmpty());

    // The first occurrence has no lower bound either and needs no completion.
    Schedule first = schedule("2", d(2027, 2, 20), QDate(), 7, 1);
    // Target 20 February comes before the range yet is produced, unlike the calendar kinds. The
    // counter moves to 2, but targetStart stays.
    QCOMPARE(occurrencesOf(first, none, d(2027, 3, 1), d(2027, 3, 31), true).size(), 1);
    QCOMPARE(first.pmCounter, 2);
    QCOMPARE(first.targetStart, d(2027, 2, 20));
}

void TestPmGeneration::extraTaskReplacesTheMainTaskOnItsOccurrences()
{
    // Daily, with T2 every third occurrence from the third, and T3 on the sixth only (declared later: wins).
    Schedule s = schedule("1", d(2027, 3, 1), d(2027, 3, 2), 1, 1);
    s.multiple = true;
    // seq is the step between uses of an extra task and startCount is the count of its first use.
    // scount holds the next count due and carries over from one run to the next.
    QVector<ExtraTaskState> extras(2);
    extras[0].taskNo = QStringLiteral("T2");
    extras[0].seq = 3;
    extras[0].startCount = 3;
    extras[1].taskNo = QStringLiteral("T3");
    extras[1].seq = 100;
    extras[1].startCount = 6;
    QStringList tasks;
    for (const Occurrence &o : occurrencesOf(s, extras, d(2027, 3, 1), d(2027, 3, 7), true))
        tasks << o.task;
    QCOMPARE(tasks, (QStringList{"T1", "T1", "T2", "T1", "T1", "T3", "T1"}));
    // T2 fired at counts 3 and 6, moving its next count from 3 to 6 to 9, and T3 fired at 6,
    // moving from 6 to 106. At count 6 both were due, and T3, declared later, was used.
    QCOMPARE(extras[0].scount, 9);
    QCOMPARE(extras[0].pmCounter, 3);
    QCOMPARE(extras[1].scount, 106);
    QVERIFY(extras[0].changed);

    // The next run goes on where this one stopped.
    tasks.clear();
    // Counts 8, 9 and 10 follow, and T2 is due again at 9.
    for (const Occurrence &o : occurrencesOf(s, extras, d(2027, 3, 8), d(2027, 3, 10), true))
        tasks << o.task;
    QCOMPARE(tasks, (QStringList{"T1", "T2", "T1"}));
}

// ------------------------------------------------------------------ on the database

void TestPmGeneration::previewLeavesSchedulesAndGenerationRaisesOrders()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);

    // The preview is worked out in memory and writes nothing.
    const Preview p = preview(db, d(2027, 3, 1), d(2027, 3, 31));
    QCOMPARE(p.occurrences.size(), 7);
    int actualKind = 0;
    for (const Occurrence &o : p.occurrences)
        actualKind += o.s.kind == QLatin1String("2") ? 1 : 0;
    QCOMPARE(actualKind, 1);
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 3, 1));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    // The temporary and forecast tables stay empty too.
    for (const char *table : {"PM_pmGenTemp", "PM_pmSchTemp", "pm_MultiplePMTemp", "pm_PMForecastTbl"})
        QCOMPARE(TestDb::count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
    QVERIFY(checkBeforeGenerating(db, p.occurrences).accepted());
    // A location is shown as number and description, here on S2's row, which has no asset.
    bool namedLocation = false;
    for (const QVariantList &row : forecastRows(db, p.occurrences))
        if (row.at(1).toString() == QLatin1String("S2 (Schedule S2)"))
            namedLocation = row.at(0).toString() == QLatin1String("L1 (Hall)");
    QVERIFY(namedLocation);

    const QDate today = d(2027, 2, 28);
    // today stamps DateReceived and the run's DateGenerate; it is passed in rather than read from
    // the clock.
    Result r = generate(db, d(2027, 3, 1), d(2027, 3, 31), QStringLiteral("E1"), today);
    QCOMPARE(r.occurrences.size(), 7);
    // On an empty table, orders are numbered with ten zero-padded digits starting at 1, and
    // pm_PMGenerate lists them in ID order.
    QCOMPARE(r.firstWorkOrder(), QStringLiteral("0000000001"));
    QCOMPARE(r.lastWorkOrder(), QStringLiteral("0000000007"));
    QCOMPARE(
        TestDb::column(db, SqlStatement("SELECT PMWONo FROM pm_PMGenerate WHERE PMWOraise = -1 ORDER BY ID")),
        (QStringList{"0000000001", "0000000002", "0000000003", "0000000004", "0000000005", "0000000006",
                     "0000000007"}));

    // The orders: asset orders take the asset's location, location orders no asset.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders WHERE PMNo = 'S1' AND AssetNo = 'A1' "
                               "AND LocationNo = 'L1' AND PMtype = '1' AND WorkType = 2 AND WorkStatus = 1 "
                               "AND WorkPriority = 1 AND WOTrade = 1 AND TaskNo = 'T1' "
                               "AND ProblemDescription = 'Schedule S1'"),
             5);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders WHERE PMNo = 'S2' AND AssetNo IS NULL "
                               "AND LocationNo = 'L1'"),
             1);
    // Target completion is start plus PeriodDays minus one: S1's second occurrence on 8 March,
    // with period 2, completes on 9 March.
    QCOMPARE(dateOf(db, "SELECT PMTarCompDate FROM base_workorders w INNER JOIN pm_PMGenerate g "
                        "ON g.PMWONo = w.WorkorderNo WHERE g.PMNo = 'S1' AND g.PMCounter = 2"),
             d(2027, 3, 9));
    // DateReceived is matched against a half-open day, so a stored time of day does not matter.
    QCOMPARE(TestDb::count(
                 db, "SELECT COUNT(*) FROM base_workorders WHERE DateReceived >= :a AND DateReceived < :b",
                 {{":a", DbTime::value(today)}, {":b", DbTime::dayAfter(today)}}),
             7);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_AssignTo WHERE EmpNo = 'E1'"), 7);
    // S2's order starts on 15 March and its assignment ends on 16 March, the order's target
    // completion.
    QCOMPARE(dateOf(db, "SELECT a.EndDate FROM wo_AssignTo a INNER JOIN pm_PMGenerate g ON g.PMWONo = a.WONo "
                        "WHERE g.PMNo = 'S2'"),
             d(2027, 3, 16));
    // 14 = 7 orders × T1's two steps.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMWOtaskList"), 14);
    QCOMPARE(TestDb::column(
                 db, SqlStatement("SELECT TaskDesc FROM pm_PMWOtaskList WHERE WorkorderNo = '0000000001' "
                                  "ORDER BY SqNo")),
             (QStringList{"Drain", "Refill"}));
    QCOMPARE(
        TestDb::column(db, SqlStatement("SELECT ID FROM wo_WOStatusAudit WHERE WOStatus = 1 AND EmpNo = 'E1' "
                                        "ORDER BY ID")),
        (QStringList{"0000000127", "0000000227", "0000000327", "0000000427", "0000000527", "0000000627",
                     "0000000727"}));

    // The schedules are advanced past the range; the inactive one is not touched.
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 4, 5));
    // S1 produced 1 to 29 March, so it is left at 5 April, with next date 12 April and counter 1 +
    // 5 = 6.
    QCOMPARE(dateOf(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 4, 12));
    QCOMPARE(TestDb::count(db, "SELECT PMCounter FROM pm_PMSchedule WHERE PMNo = 'S1'"), 6);
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S3'"), d(2027, 3, 2));
    // S4 moved from 1 to 2 after its first occurrence.
    QCOMPARE(TestDb::count(db, "SELECT PMCounter FROM pm_PMSchedule WHERE PMNo = 'S4'"), 2);
    // The run is recorded as the last one, and later ranges are checked against it.
    const LastRun last = lastRun(db);
    QCOMPARE(last.fromDate, d(2027, 3, 1));
    QCOMPARE(last.toDate, d(2027, 3, 31));
    QCOMPARE(last.dateGenerate, today);

    // An overlapping range is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(RangeRefused,
                             generate(db, d(2027, 3, 31), d(2027, 4, 30), QStringLiteral("E1"), today));
    // A start of 2 April, which leaves 1 April out, is refused as well; only the 1 April start
    // below is accepted.
    QVERIFY_THROWS_EXCEPTION(RangeRefused,
                             generate(db, d(2027, 4, 2), d(2027, 4, 30), QStringLiteral("E1"), today));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenerate"), 7);

    // The next run numbers on and replaces the list of the last run.
    r = generate(db, d(2027, 4, 1), d(2027, 4, 30), QStringLiteral("E1"), today);
    QCOMPARE(r.occurrences.size(), 5);
    QCOMPARE(r.firstWorkOrder(), QStringLiteral("0000000008"));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenerate"), 5);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 12);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenDates"), 2);
}

void TestPmGeneration::cancelledRunLeavesNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    plant(db);
    // A first run of 1 to 7 March raises S1's 1 March order and leaves S1 at 8 March with counter
    // 2.
    QVERIFY(!generate(db, d(2027, 3, 1), d(2027, 3, 7), QStringLiteral("E1"), d(2027, 3, 1))
                 .occurrences.isEmpty());
    const int progressCalls = 2;
    int calls = 0;
    // Returns true on the first two progress calls and false on the third, which cancels the run.
    auto cancelLate = [&](int, int) { return ++calls < progressCalls + 1; };
    QVERIFY_THROWS_EXCEPTION(Cancelled, generate(db, d(2027, 3, 8), d(2027, 12, 31), QStringLiteral("E1"),
                                                 d(2027, 3, 1), cancelLate));
    QVERIFY(calls > progressCalls);
    // Everything matches the state after the first run: the cancelled run leaves no run row, order
    // or list entry, and moves no schedule.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenDates"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenerate"), 1);
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 3, 8));
    QCOMPARE(TestDb::count(db, "SELECT PMCounter FROM pm_PMSchedule WHERE PMNo = 'S1'"), 2);
}

void TestPmGeneration::checksFindMissingObjects()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    struct Case {
        QVariant asset, location;
        const char *key;
        const char *detail;
    };
    // An existing asset or location passes with an empty key and detail. A missing one names
    // itself in detail, and with neither set the refusal has no detail.
    const Case cases[] = {{QVariant("A1"), QVariant(), "", ""},
                          {QVariant(), QVariant("L1"), "", ""},
                          {QVariant("A9"), QVariant(), "MESSAGE_PMGEN_ASSETNOTEXISTS", "A9"},
                          {QVariant(), QVariant(), "MESSAGE_PMGEN_ALLNOTEXISTS", ""},
                          {QVariant(), QVariant("L9"), "MESSAGE_PMGEN_LOCATIONNOTEXISTS", "L9"}};
    for (const Case &c : cases) {
        Occurrence o;
        o.s.pmNo = QStringLiteral("S1");
        o.s.assetNo = c.asset.toString();
        o.s.locationNo = c.location.toString();
        const Refusal r = checkBeforeGenerating(db, {o});
        QCOMPARE(r.key, QLatin1String(c.key));
        QCOMPARE(r.detail, QLatin1String(c.detail));
    }
}

// ------------------------------------------------------------------ the form

void TestPmGeneration::formPreviewsGeneratesAndFixesTheNextRange()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    // Generation raises orders as the current user's employee, E1.
    CurrentUser.EmployeeNO = QStringLiteral("E1");
    RecordingPresenter rec;
    // Every dialog the form opens is closed at once.
    rec.onDialog = [](QDialog *) { return int(QDialog::Rejected); };

    {
        TFrmPreventiveMaintenance menu;
        menu.show();
        // BitBtn5 on the PM menu is expected to open the generation form.
        child<QAbstractButton>(&menu, "BitBtn5")->click();
        QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmPMGeneration")});
    }

    TFrmPMGeneration form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("PM Generation"));
    auto *from = child<BlankDateEdit>(&form, "dtpDate1");
    auto *to = child<BlankDateEdit>(&form, "dtpDate2");
    // With no previous run, the start date is blank and editable, and generation stays off until a
    // preview finds work.
    QVERIFY(from->isBlank());
    QVERIFY(!from->isReadOnly());
    QVERIFY(!child<QPushButton>(&form, "btnOpen")->isEnabled());

    // The range: both days, in order.
    click(&form, "BitBtn1");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PMGEN_PLEASEINPUTDATE")});
    from->setDateValue(d(2027, 3, 10));
    to->setDateValue(d(2027, 3, 1));
    rec.clear();
    click(&form, "BitBtn1");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PMGEN_ENDDATEMUSTLARGERHENBEGINDATE")});

    // A range with nothing due leaves generation off.
    from->setDateValue(d(2026, 1, 1));
    to->setDateValue(d(2026, 1, 31));
    rec.clear();
    click(&form, "BitBtn1");
    QVERIFY(rec.shown.isEmpty());
    QVERIFY(!child<QPushButton>(&form, "btnOpen")->isEnabled());

    from->setDateValue(d(2027, 3, 1));
    to->setDateValue(d(2027, 3, 31));
    click(&form, "BitBtn1");
    QVERIFY(rec.shown.isEmpty());
    // The seven March occurrences split 6 and 1 between the grids, and edtCount1 shows the upper
    // count.
    QCOMPARE(form.upperGrid()->recordCount(), 6);
    QCOMPARE(form.lowerGrid()->recordCount(), 1);
    QCOMPARE(child<QLineEdit>(&form, "edtCount1")->text(), QStringLiteral("6"));
    QVERIFY(child<QPushButton>(&form, "btnOpen")->isEnabled());
    QVERIFY(child<QPushButton>(&form, "btnExcel")->isEnabled());

    // The preview's forecast and a grid go to workbooks.
    QTemporaryDir dir;
    // The presenter hands out these paths in order to the two save prompts: btnExcel writes the
    // forecast and BitBtn2 writes the upper grid.
    rec.fileNames << dir.filePath(QStringLiteral("forecast.xlsx"))
                  << dir.filePath(QStringLiteral("upper.xlsx"));
    click(&form, "btnExcel");
    click(&form, "BitBtn2");
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("forecast.xlsx"))).size() > 0);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("upper.xlsx"))).size() > 0);
    // The forecast grid holds one row per occurrence, 7 in all.
    QCOMPARE(child<DataGrid>(&form, "DBGridForecast")->recordCount(), 7);

    // "No" generates nothing; "Yes" raises the orders and shows them.
    rec.clear();
    // The question names the end date, and answering No leaves the orders table empty.
    rec.answers << QMessageBox::No;
    click(&form, "btnOpen");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SURETOPROCED") + QStringLiteral("2027-03-31")});
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    rec.clear();
    // With no answer queued, the run goes ahead: one message is shown and seven orders exist.
    click(&form, "btnOpen");
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 7);
    QCOMPARE(form.upperGrid()->fieldValue(0, QStringLiteral("PMWONo")).toString(),
             QStringLiteral("0000000001"));
    QVERIFY(!child<QPushButton>(&form, "btnOpen")->isEnabled());
    QVERIFY(child<QPushButton>(&form, "btnPrint")->isEnabled());
    // The last run's end now shows, and the start date is set to the day after it and made
    // read-only.
    QCOMPARE(child<QLineEdit>(&form, "edtLastTo")->text(), QStringLiteral("2027-03-31"));

    // The next range starts the day after, fixed; printing hands the orders to the print form.
    QCOMPARE(from->dateValue(), d(2027, 4, 1));
    QVERIFY(from->isReadOnly());
    rec.dialogNames.clear();
    click(&form, "btnPrint");
    QCOMPARE(rec.dialogNames.size() + rec.shown.size(), 2);
}

void TestPmGeneration::aRunThatHoldsTheDatabaseLongIsAskedAboutFirst()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    CurrentUser.EmployeeNO = QStringLiteral("E1");
    RecordingPresenter rec;
    TFrmPMGeneration form;
    form.show();
    // A wide range over many schedules: 60 daily schedules through a year.
    for (int i = 0; i < 60; ++i)
        stored(db, QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(), "1",
               d(2027, 1, 1), d(2027, 1, 2));
    // FreqUnits 1 makes each of these schedules daily, giving 60 × 365 = 21900 occurrences plus
    // those from plant, above the 21000 the check needs.
    TestDb::scalar(db, "UPDATE pm_PMSchedule SET FreqUnits = 1, PeriodDays = 1 WHERE PMNo LIKE 'D%'");
    child<BlankDateEdit>(&form, "dtpDate1")->setDateValue(d(2027, 1, 1));
    child<BlankDateEdit>(&form, "dtpDate2")->setDateValue(d(2027, 12, 31));
    click(&form, "BitBtn1");
    QVERIFY(rec.shown.isEmpty());
    // The count shown in the warning is both grids together.
    const QString occurrences =
        QString::number(form.upperGrid()->recordCount() + form.lowerGrid()->recordCount());
    QVERIFY(occurrences.toInt() > 21000);

    // Asked before anything starts; "No" leaves everything as it was.
    rec.answers << QMessageBox::No;
    click(&form, "btnOpen");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PMGEN_LONGRUN") + occurrences});
    QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    // No run is recorded either.
    QVERIFY(!PmGeneration::lastRun(db).exists());

    // "Yes" goes on to the usual question.
    rec.clear();
    rec.answers << QMessageBox::Yes << QMessageBox::No;
    click(&form, "btnOpen");
    // Yes leads on to the usual question, which is answered No, so still nothing is raised.
    QCOMPARE(rec.texts(), (QStringList{msg("MESSAGE_PMGEN_LONGRUN") + occurrences,
                                       msg("MESSAGE_SURETOPROCED") + QStringLiteral("2027-12-31")}));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
}

void TestPmGeneration::twoSeatsPreviewTheirOwnRanges()
{
    QFETCH(QString, engine);
    // createShared gives a database that a second connection can open, and openAnotherSeat opens
    // it under the name seatB.
    QSqlDatabase a = TestDb::createShared(engine);
    plant(a);
    QSqlDatabase b = TestDb::openAnotherSeat(a, QStringLiteral("seatB"));
    // Each seat previews its range; the other's preview meanwhile changes nothing of it.
    const Preview march = preview(a, d(2027, 3, 1), d(2027, 3, 31));
    // Before March is generated, S1 and S2 stand at 1 and 15 March, before the April range, so
    // they are left alone.
    const Preview april = preview(b, d(2027, 4, 1), d(2027, 4, 30));
    const Preview marchAgain = preview(a, d(2027, 3, 1), d(2027, 3, 31));
    QCOMPARE(march.occurrences.size(), 7);
    // Until March is generated, April holds only S4's first occurrence: the calendar ones lie in March.
    QCOMPARE(april.occurrences.size(), 1);
    QCOMPARE(april.occurrences.first().s.pmNo, QStringLiteral("S4"));
    QCOMPARE(marchAgain.occurrences.size(), march.occurrences.size());
    for (int i = 0; i < march.occurrences.size(); ++i)
        QCOMPARE(marchAgain.occurrences.at(i).s.targetStart, march.occurrences.at(i).s.targetStart);
    // Seat A generates its preview; B's next preview reads the schedules as that run left them.
    QCOMPARE(generate(a, march.from, march.to, QStringLiteral("E1"), d(2027, 2, 28)).occurrences.size(), 7);
    const Preview aprilAfter = preview(b, d(2027, 4, 1), d(2027, 4, 30));
    // After the run: S1's 5, 12, 19 and 26 April and S2's 15 April, while S4 waits for a
    // completion.
    QCOMPARE(aprilAfter.occurrences.size(), 5);
    for (const Occurrence &o : aprilAfter.occurrences)
        QVERIFY(o.s.targetStart >= d(2027, 4, 1));
    // The handle is dropped before removeDatabase, because Qt expects no live QSqlDatabase to
    // refer to a connection when it is removed.
    b = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("seatB"));
}

void TestPmGeneration::aStaleEditorCannotWriteBackTheDatesARunMoved()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    RecordingPresenter rec;
    // The editor reads S1 here, before the run moves its dates.
    TFrmNewPMScheduleForm stale(nullptr, QStringLiteral("S1"));
    stale.show();
    generate(db, d(2027, 3, 1), d(2027, 3, 31), QStringLiteral("E1"), d(2027, 2, 28));
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 4, 5));

    // The window read the schedule before the run: its save would put the old dates back.
    type(&stale, "edtPMName", QStringLiteral("Renamed"));
    click(&stale, "btnSave");
    // The save is refused with the moved-meanwhile message and writes neither the new name nor the
    // old dates.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PMSCHEDULE_MOVEDMEANWHILE")});
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 4, 5));
    QCOMPARE(TestDb::scalar(db, "SELECT PMName FROM pm_PMSchedule WHERE PMNo = 'S1'").toString(),
             QStringLiteral("Schedule S1"));

    // Opened after the run, the same change is saved.
    rec.clear();
    TFrmNewPMScheduleForm fresh(nullptr, QStringLiteral("S1"));
    fresh.show();
    type(&fresh, "edtPMName", QStringLiteral("Renamed"));
    click(&fresh, "btnSave");
    // Opened after the run, the editor saves the name and keeps the moved target start of 5 April.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(TestDb::scalar(db, "SELECT PMName FROM pm_PMSchedule WHERE PMNo = 'S1'").toString(),
             QStringLiteral("Renamed"));
    QCOMPARE(dateOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'"), d(2027, 4, 5));
}

QTEST_MAIN(TestPmGeneration)
#include "tst_pmgeneration.moc"
