/*
 * Tests for preventive-maintenance schedules, run with Qt Test. The first group calls the date and
 * planning rules directly: nth weekday of a month, month arithmetic, extra-task planning and the
 * yearly forecast. The second group drives the schedule editors, list, menu and type chooser
 * through their named child widgets and dataset fields, on a fresh test database for each database
 * engine. A RecordingPresenter records each message and dialog the forms raise, so the tests can
 * assert on them. Helpers in the anonymous namespace find widgets by name, type into them, set
 * dataset fields and seed the tables each test needs.
 */
#include "data/Dataset.h"
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/forms/unt_FrmNewPMScheduleByMonthForm.h"
#include "pm/forms/unt_FrmNewPMScheduleForm.h"
#include "pm/forms/unt_FrmNewPMScheduleSpecialForm.h"
#include "pm/forms/unt_FrmPMForesCastList.h"
#include "pm/forms/unt_FrmPMScheduleListByTime.h"
#include "pm/forms/unt_FrmPMScheduleType.h"
#include "pm/forms/unt_FrmPreventiveMaintenance.h"
#include "pm/rules/PMScheduleRules.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace PmSchedules;

namespace
{
QString msg(const char *key)
{
    // Compares against the message text itself, so assertions keep working whatever the text of a
    // key is.
    return ShowMessage->MessageText(QLatin1String(key));
}

template <class T> T *child(QWidget *form, const char *name)
{
    // qFatal stops the whole run when a widget name is absent, rather than letting the test go on
    // with a null pointer.
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

void click(QWidget *form, const char *button)
{
    child<QAbstractButton>(form, button)->click();
}

// Replaces the whole text: selectAll and then keyClicks overwrite the selection, so the form sees
// real key edits.
void type(QWidget *form, const char *edit, const QString &text)
{
    auto *e = child<QLineEdit>(form, edit);
    e->setFocus();
    e->selectAll();
    // Typing an empty string would leave the selected text in place, so Backspace is sent to clear
    // it.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Types a key into a TRColComboBox's line edit after clearing it, as a user would pick a row by
// typing its code.
void pick(QWidget *form, const char *picker, const QString &key)
{
    auto *p = child<TRColComboBox>(form, picker);
    p->lineEdit()->selectAll();
    // Backspace is sent only when there is text; on an empty edit it would have nothing to delete.
    if (!p->lineEdit()->text().isEmpty())
        QTest::keyClick(p->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(p->lineEdit(), key);
}

QString text(QWidget *form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

QDate day(const TPMScheduleEditor &f, const char *field)
{
    // Reads the stored field as a date, so time parts written by setField or the form do not
    // affect comparisons.
    return f.adoSchedule->field(QLatin1String(field))->asDate();
}

// Sets a field as its widget does when the user changes it.
void setField(TPMScheduleEditor &f, const char *field, const QVariant &v)
{
    // The dataset must be in edit mode before setValue; edit() is called only once so a pending
    // edit is not restarted.
    if (!f.adoSchedule->isEditing())
        f.adoSchedule->edit();
    // Date values are stored as a QDateTime at midnight, so the field holds the same value a date
    // widget would write.
    if (v.metaType().id() == QMetaType::QDate)
        f.adoSchedule->setValue(QLatin1String(field), QDateTime(v.toDate(), QTime(0, 0)));
    else
        f.adoSchedule->setValue(QLatin1String(field), v);
}

int count(QSqlDatabase db, const QString &sql)
{
    // Used both for COUNT(*) queries and for reading a single integer column such as PMActive.
    return TestDb::scalar(db, sql).toInt();
}

// Two tasks, an asset in a location, a trade.
void fixture(QSqlDatabase db)
{
    // Seeds the location L1, the asset A1 placed in it, and the checklist rows T1, T2 and T3, each
    // with one estimated labour hour.
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    for (const char *t : {"T1", "T2", "T3"})
        TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                       {{"ChecklistNo", t},
                        {"CheckListName", QStringLiteral("Task %1").arg(t)},
                        {"EstimatedLaborHours", 1}});
}

// Records one generation run whose window ends on the given day and starts 30 days earlier; the
// editors compare target and next dates with that last generated day.
void lastGeneration(QSqlDatabase db, const QDate &to)
{
    TestDb::insert(db, QStringLiteral("pm_PMGenDates"),
                   {{"FromDate", DbTime::value(to.addDays(-30))},
                    {"ToDate", DbTime::value(to)},
                    {"DateGenerate", DbTime::value(to)}});
}

// Stores a schedule for asset A1 with main task T1, FreqUnits 7 and Frequency 1, target start 1
// March 2027 and next date 8 March 2027. kind becomes TypePMgen, which decides which editor the
// list opens.
void storedSchedule(QSqlDatabase db, const char *no, const char *kind, bool active = true)
{
    TestDb::insert(db, QStringLiteral("pm_PMSchedule"),
                   {{"PMNo", no},
                    {"PMName", QStringLiteral("Schedule %1").arg(no)},
                    {"TypePM", "1"},
                    {"AssetNo", "A1"},
                    {"ChecklistNo", "T1"},
                    {"WorkTypeID", 2},
                    {"PMWOTrade", 1},
                    {"FreqUnits", 7},
                    {"Frequency", 1},
                    {"PeriodDays", 1},
                    {"TargetStartDate", DbTime::value(QDate(2027, 3, 1))},
                    {"TargetCompDate", DbTime::value(QDate(2027, 3, 1))},
                    {"NextDate", DbTime::value(QDate(2027, 3, 8))},
                    {"TypePMgen", kind},
                    {"PMCounter", 1},
                    {"PMMultiple", -1},
                    {"PMActive", active ? -1 : 0}});
}
} // namespace

class TestPmSchedules : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and removes the data module, so each test builds its own
    // database from scratch.
    void cleanup() { TestDb::destroyDataModule(); }

    void nthWeekdayOfMonth_data();
    void nthWeekdayOfMonth();
    void monthsAndCompletion();
    void planExtraTask_data();
    void planExtraTask();
    void forecastPlacesMainAndExtraTasks();

    // Each editor test gets its rows from TestDb::engineData, so it runs once per engine and reads
    // the engine name with QFETCH.
    void intervalFormComputesDatesAndRefusesLongPeriods_data() { TestDb::engineData(); }
    void intervalFormComputesDatesAndRefusesLongPeriods();
    void targetStartMustFollowTheLastGeneration_data() { TestDb::engineData(); }
    void targetStartMustFollowTheLastGeneration();
    void addFormSavesScheduleWithExtraTasksOrNothing_data() { TestDb::engineData(); }
    void addFormSavesScheduleWithExtraTasksOrNothing();
    void specialFormComputesTheWeekdayDates_data() { TestDb::engineData(); }
    void specialFormComputesTheWeekdayDates();
    void byMonthFormMonthlyAndPeriodRules_data() { TestDb::engineData(); }
    void byMonthFormMonthlyAndPeriodRules();
    void editFormLocksInactiveAndWritesExtraTasksAtOnce_data() { TestDb::engineData(); }
    void editFormLocksInactiveAndWritesExtraTasksAtOnce();
    void actualScheduleWithWorkOrdersKeepsItsTargetStart_data() { TestDb::engineData(); }
    void actualScheduleWithWorkOrdersKeepsItsTargetStart();
    void forecastWindowPicksADueDay_data() { TestDb::engineData(); }
    void forecastWindowPicksADueDay();
    void listSearchesAndOpensTheRightEditor_data() { TestDb::engineData(); }
    void listSearchesAndOpensTheRightEditor();
};

// ------------------------------------------------------------------ rules

void TestPmSchedules::nthWeekdayOfMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("week");
    QTest::addColumn<QDate>("expected");
    // March 2027: the 1st is a Monday, the 31st a Wednesday.
    QTest::newRow("first Monday") << 2027 << 3 << 1 << 0 << QDate(2027, 3, 1);
    QTest::newRow("first Sunday") << 2027 << 3 << 7 << 0 << QDate(2027, 3, 7);
    QTest::newRow("second Wednesday") << 2027 << 3 << 3 << 1 << QDate(2027, 3, 10);
    QTest::newRow("fourth Sunday") << 2027 << 3 << 7 << 3 << QDate(2027, 3, 28);
    QTest::newRow("last Friday") << 2027 << 3 << 5 << 4 << QDate(2027, 3, 26);
    QTest::newRow("last Wednesday is the 31st") << 2027 << 3 << 3 << 4 << QDate(2027, 3, 31);
    // A month above 12 rolls into the next year: month 13 is January 2028, whose first Monday is 3
    // January.
    QTest::newRow("month 13 is January next year") << 2027 << 13 << 1 << 0 << QDate(2028, 1, 3);
    QTest::newRow("month 24 is December next year") << 2027 << 24 << 5 << 4 << QDate(2028, 12, 29);
    // A week index out of range returns this fixed date, not a null QDate.
    QTest::newRow("unknown week") << 2027 << 3 << 1 << 5 << QDate(1899, 12, 30);
}

void TestPmSchedules::nthWeekdayOfMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, week);
    QFETCH(QDate, expected);
    // Each data row is checked with a single call, so a row failure names the case it broke.
    QCOMPARE(NthWeekdayOfMonth(year, month, day, week), expected);
}

void TestPmSchedules::monthsAndCompletion()
{
    // addMonths clamps to the end of a shorter month: 31 January plus one month gives 28 February,
    // or 29 in a leap year.
    QCOMPARE(addMonths(QDate(2027, 1, 31), 1), QDate(2027, 2, 28));
    QCOMPARE(addMonths(QDate(2028, 1, 31), 1), QDate(2028, 2, 29));
    // "Monthly": until the day before the same date next month.
    QCOMPARE(targetCompletion(QStringLiteral("5"), QDate(2027, 1, 31), 1), QDate(2027, 2, 27));
    // Kind "5" ends the day before the same date next month: 15 March gives 14 April.
    QCOMPARE(targetCompletion(QStringLiteral("5"), QDate(2027, 3, 15), 1), QDate(2027, 4, 14));
    // Kind "1" ends period minus one days after the start: 10 March with 3 days gives 12 March.
    QCOMPARE(targetCompletion(QStringLiteral("1"), QDate(2027, 3, 10), 3), QDate(2027, 3, 12));
    // A null start date or a zero period yields a null completion date instead of a computed one.
    QCOMPARE(targetCompletion(QStringLiteral("1"), QDate(), 3), QDate());
    QCOMPARE(targetCompletion(QStringLiteral("4"), QDate(2027, 3, 10), 0), QDate());
    // intervalDays multiplies the unit in days by the frequency, 7 by 2 giving 14, and a zero unit
    // gives 0.
    QCOMPARE(intervalDays(7, 2), 14);
    QCOMPARE(intervalDays(0, 2), 0);
    QCOMPARE(nextDateByMonth(QDate(2027, 1, 31), 1), QDate(2027, 2, 28));
    // nextDateSpecial moves forward by the frequency in months and takes the given weekday and
    // week there: one month from March, second Wednesday, gives 14 April.
    QCOMPARE(nextDateSpecial(QDate(2027, 3, 10), 1, 3, 1), QDate(2027, 4, 14));
    // From the schedule's own month, wherever generation moved it, not from its first month.
    QCOMPARE(nextDateSpecial(QDate(2028, 6, 14), 2, 3, 1), QDate(2028, 8, 9));
    // A frequency of 0 gives a null next date, not the same date again.
    QCOMPARE(nextDateSpecial(QDate(2027, 3, 10), 0, 3, 1), QDate());
    // With no generation run recorded any date passes; otherwise the date must be strictly after
    // the last generated day, so the day itself fails.
    QVERIFY(passesLastGeneration(QDate(2027, 3, 31), QDate()));
    QVERIFY(!passesLastGeneration(QDate(2027, 3, 31), QDate(2027, 3, 31)));
    QVERIFY(passesLastGeneration(QDate(2027, 4, 1), QDate(2027, 3, 31)));
}

void TestPmSchedules::planExtraTask_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("seq");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("maxSeq");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("startCount");
    // The Form values are passed as ints because the data table columns are declared as int.
    const int iv = int(Form::Interval), sp = int(Form::Special), bm = int(Form::ByMonth);
    // Target start 1 March 2027, interval 14 days, frequency 2 months, special: second Wednesday.
    QTest::newRow("sequence 0") << iv << "1" << 0 << QDate() << 1 << 0
                                << "MESSAGE_PLEASEINPUTTASKSEQLARGERZERO" << QDate() << 0;
    // Interval plan: occurrence 3 lies (3 - 1) times 14 days after 1 March, on 29 March, with
    // start count 3.
    QTest::newRow("interval") << iv << "1" << 3 << QDate() << 1 << 0 << "" << QDate(2027, 3, 29) << 3;
    // Kind "2" counts from the next date and the counter: 5 April plus one interval of 14 days is
    // 19 April, and the start count is 4 + 2 - 1 = 5.
    QTest::newRow("actual plans from next date")
        << iv << "2" << 2 << QDate(2027, 4, 5) << 4 << 0 << "" << QDate(2027, 4, 19) << 5;
    // A sequence not above the highest existing one gets the error key, yet the dates are still
    // filled in.
    QTest::newRow("not above the highest")
        << iv << "1" << 3 << QDate() << 1 << 3 << "MESSAGE_INVALIDTASKSEQUENCT" << QDate(2027, 3, 29) << 3;
    // Occurrence n lies n - 1 intervals (frequency months) after the target start.
    QTest::newRow("by month: n - 1 intervals")
        << bm << "4" << 3 << QDate() << 1 << 0 << "" << QDate(2027, 7, 1) << 3;
    // Special: two months on from March gives May, whose second Wednesday is the 12th.
    QTest::newRow("special: from the target start's month")
        << sp << "3" << 2 << QDate() << 1 << 0 << "" << QDate(2027, 5, 12) << 2;
    // A PM counter of 4 moves only the start count, to 4 + 2 - 1 = 5; the date stays the same.
    QTest::newRow("special, generated on")
        << sp << "3" << 2 << QDate() << 4 << 0 << "" << QDate(2027, 5, 12) << 5;
}

void TestPmSchedules::planExtraTask()
{
    QFETCH(int, form);
    QFETCH(QString, kind);
    QFETCH(int, seq);
    QFETCH(QDate, next);
    QFETCH(int, counter);
    QFETCH(int, maxSeq);
    QFETCH(QString, error);
    QFETCH(QDate, start);
    QFETCH(int, startCount);
    PlanInput in;
    in.form = Form(form);
    in.kind = kind;
    in.seq = seq;
    in.targetStart = QDate(2027, 3, 1);
    in.nextDate = next;
    in.days = 14;
    in.frequency = 2;
    in.dayOfWeek = 3;
    in.weekOfMonth = 1;
    in.pmCounter = counter;
    in.maxExistingSeq = maxSeq;
    const Plan p = PlanExtraTask(in);
    QCOMPARE(p.errorKey, error);
    QCOMPARE(p.startDate, start);
    QCOMPARE(p.startCount, startCount);

    // Reuses the last row's input with the target start cleared, to show that an interval plan
    // without a start date asks for the initial date.
    in.form = Form::Interval;
    in.seq = 2;
    in.targetStart = QDate();
    QCOMPARE(PlanExtraTask(in).errorKey, QStringLiteral("MESSAGE_PLEASEINPUTINITIALDATE"));
}

void TestPmSchedules::forecastPlacesMainAndExtraTasks()
{
    ForecastInput in;
    in.kind = QStringLiteral("1");
    // Weekly interval from 1 March 2027 with main task T1. The extra task T2 sits in slot 2 from
    // occurrence 3 every 3 occurrences. The candidate T3 asks for sequence 4 starting at
    // occurrence 4.
    in.interval = 7;
    in.mainTask = QStringLiteral("T1");
    in.firstDate = QDate(2027, 3, 1);
    ExtraTask e;
    e.taskNo = QStringLiteral("T2");
    e.seq = 3;
    e.startCount = 3;
    e.slot = 2;
    in.extras = {e};
    in.candidateTask = QStringLiteral("T3");
    in.candidateSeq = 4;
    in.candidateStart = 4;
    Forecast f = forecast(in);
    // The forecast holds 366 day rows, and the candidate gets the slot after the highest used one,
    // 3.
    QCOMPARE(f.rows.size(), 366);
    QCOMPARE(f.nextFreeSlot, 3);
    QStringList seen;
    // Only due days have a non-zero count; each is written as month-day, occurrence count, then
    // the tasks in slots 2 and 3, which are tasks[1] and tasks[2].
    for (const ForecastRow &r : f.rows)
        if (r.count)
            seen << QStringLiteral("%1:%2:%3:%4")
                        .arg(r.day.toString(QStringLiteral("MM-dd")))
                        .arg(r.count)
                        .arg(r.tasks[1], r.tasks[2]);
    // Weekly over 366 days: 1 March plus 52 weeks still falls inside the window, so there are 53
    // due days.
    QCOMPARE(seen.size(), 53);
    // The extra task on occurrences 3, 6, 9; the candidate in the next slot on 4, 8.
    QCOMPARE(seen.mid(0, 9), QStringList({"03-01:1::", "03-08:2::", "03-15:3:T2:", "03-22:4::T3", "03-29:5::",
                                          "04-05:6:T2:", "04-12:7::", "04-19:8::T3", "04-26:9:T2:"}));

    // By month from 31 January: the 28th once February has been passed.
    in = ForecastInput();
    in.kind = QStringLiteral("4");
    in.interval = 1;
    in.firstDate = QDate(2027, 1, 31);
    // pmCounter 5 makes the first due day count as occurrence 5 instead of 1.
    in.pmCounter = 5;
    f = forecast(in);
    QList<QDate> due;
    for (const ForecastRow &r : f.rows)
        if (r.count)
            due << r.day;
    // Each month steps on from the previous due date: 31 January gives 28 February, then 28 March,
    // never back to the 31st.
    QCOMPARE(due.mid(0, 3), QList<QDate>({QDate(2027, 1, 31), QDate(2027, 2, 28), QDate(2027, 3, 28)}));
    QCOMPARE(f.rows.at(0).count, 5);

    // Special: the second Wednesday of every other month.
    in.kind = QStringLiteral("3");
    in.interval = 2;
    in.firstDate = QDate(2027, 3, 10);
    in.weekOfMonth = 1;
    in.dayOfWeek = 3;
    f = forecast(in);
    due.clear();
    for (const ForecastRow &r : f.rows)
        if (r.count)
            due << r.day;
    // Special every two months from March: the second Wednesdays of March, May and July 2027.
    QCOMPARE(due.mid(0, 3), QList<QDate>({QDate(2027, 3, 10), QDate(2027, 5, 12), QDate(2027, 7, 14)}));
}

// ------------------------------------------------------------------ editors

void TestPmSchedules::intervalFormComputesDatesAndRefusesLongPeriods()
{
    QFETCH(QString, engine);
    // Builds the data module on a fresh database for this engine; the 2 is passed through as the
    // tests use it everywhere.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmNewPMScheduleForm_Add form;
    form.show();
    QCOMPARE(form.objectName(), QStringLiteral("FrmNewPMScheduleForm_Add"));
    // A new interval form starts on an asset schedule of the scheduled kind, with the active box
    // and the New button unavailable.
    QVERIFY(child<QRadioButton>(&form, "rbAsset")->isChecked());
    QVERIFY(child<QRadioButton>(&form, "rbSchedule")->isChecked());
    QVERIFY(!child<QCheckBox>(&form, "ckbPMActive")->isEnabled());
    QVERIFY(!child<QPushButton>(&form, "btnNew")->isVisible());
    QCOMPARE(text(&form, "edtDays"), QStringLiteral("0"));

    // edtDays shows FreqUnits times Frequency: 7 by the default 1 gives 7, and after Frequency 2
    // it gives 14.
    setField(form, "FreqUnits", 7);
    QCOMPARE(text(&form, "edtDays"), QStringLiteral("7"));
    type(&form, "edtFrequency", QStringLiteral("0"));
    // A frequency of 0 typed into the box is stored as 1.
    QCOMPARE(form.adoSchedule->field("Frequency")->asInteger(), 1);
    type(&form, "edtFrequency", QStringLiteral("2"));
    QCOMPARE(text(&form, "edtDays"), QStringLiteral("14"));
    type(&form, "edtPeriodDays", QStringLiteral("3"));
    setField(form, "TargetStartDate", QDate(2027, 3, 10));
    // With period 3 and interval 14 from 10 March: completion 12 March, next date 24 March, and
    // StartDate one interval earlier, 24 February.
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 3, 12));
    QCOMPARE(day(form, "NextDate"), QDate(2027, 3, 24));
    QCOMPARE(day(form, "StartDate"), QDate(2027, 2, 24));
    QVERIFY(rec.shown.isEmpty());

    // A work period longer than the interval is refused and set back to 1.
    type(&form, "edtPeriodDays", QStringLiteral("15"));
    // 15 work days exceed the 14-day interval, so the message appears, PeriodDays returns to 1 and
    // completion falls back to the start day.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS")});
    QCOMPARE(form.adoSchedule->field("PeriodDays")->asInteger(), 1);
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 3, 10));

    // "Actual" counts the next date from the completion: none yet.
    click(&form, "rbActual");
    // Kind "2" has no next date until a completion exists; switching back to the scheduled kind
    // recomputes 24 March.
    QCOMPARE(form.adoSchedule->asString("TypePMgen"), QStringLiteral("2"));
    QVERIFY(day(form, "NextDate").isNull());
    click(&form, "rbSchedule");
    QCOMPARE(day(form, "NextDate"), QDate(2027, 3, 24));

    // Switching to a location clears the asset and opens the location picker only.
    pick(&form, "rcmbAssetNo", QStringLiteral("A1"));
    QCOMPARE(form.adoSchedule->asString("AssetNo"), QStringLiteral("A1"));
    // Picking the asset also shows its location's description from the fixture, "Hall".
    QCOMPARE(text(&form, "edtAssetLocationDesc"), QStringLiteral("Hall"));
    click(&form, "rbLocation");
    QVERIFY(form.adoSchedule->asString("AssetNo").isEmpty());
    QVERIFY(child<TRColComboBox>(&form, "rcmbLocationNo")->isEnabled());
    QVERIFY(!child<TRColComboBox>(&form, "rcmbAssetNo")->isEnabled());
    rec.clear();
    // Saving with the location kind but no location refuses and writes nothing.
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTLOCATIONNO")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 0);
}

void TestPmSchedules::targetStartMustFollowTheLastGeneration()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    {
        // Before the first generation any date will do.
        TFrmNewPMScheduleByMonthForm_Add form;
        setField(form, "TargetStartDate", QDate(2020, 1, 1));
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(day(form, "TargetStartDate"), QDate(2020, 1, 1));
    }
    lastGeneration(db, QDate(2027, 3, 31));
    TFrmNewPMScheduleByMonthForm_Add form;
    setField(form, "TargetStartDate", QDate(2027, 4, 1));
    QVERIFY(rec.shown.isEmpty());
    // 31 March is the last generated day itself, not after it, so it is refused and the field
    // keeps 1 April. The next date stays one month later, 1 May.
    setField(form, "TargetStartDate", QDate(2027, 3, 31));
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_TARGETSTARTDATEISBELOW")});
    QCOMPARE(day(form, "TargetStartDate"), QDate(2027, 4, 1));
    QCOMPARE(day(form, "NextDate"), QDate(2027, 5, 1));

    // The special form refuses a month whose weekday falls on or before the last generated day.
    rec.clear();
    TFrmNewPMScheduleSpecialForm_Add special;
    setField(special, "YearNew", 2027);
    setField(special, "MonthNew", 4);
    // Year 2027 and month 4 give 5 April as the target start; that is the date computed from the
    // week and weekday fields.
    QCOMPARE(day(special, "TargetStartDate"), QDate(2027, 4, 5));
    // Month 3 would give a March date, on or before 31 March, so MonthNew goes back to 4 and the
    // target start stays 5 April.
    setField(special, "MonthNew", 3);
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_TARGETSTARTDATEISBELOW")});
    QCOMPARE(special.adoSchedule->field("MonthNew")->asInteger(), 4);
    QCOMPARE(day(special, "TargetStartDate"), QDate(2027, 4, 5));
}

void TestPmSchedules::addFormSavesScheduleWithExtraTasksOrNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmNewPMScheduleForm_Add form;
    form.show();
    type(&form, "edtPMNo", QStringLiteral("S1"));
    type(&form, "edtPMName", QStringLiteral("Weekly pump check"));
    pick(&form, "rcmbAssetNo", QStringLiteral("A1"));
    pick(&form, "rcmbChecklistNo", QStringLiteral("T1"));
    setField(form, "PMWOTrade", 1);
    setField(form, "FreqUnits", 7);
    setField(form, "TargetStartDate", QDate(2027, 3, 1));
    // Clicking the multiple box enables the second tab, where extra tasks are entered.
    child<QCheckBox>(&form, "ckbPMMultiple")->click();
    auto *tabs = child<QTabWidget>(&form, "PageControl1");
    QVERIFY(tabs->isTabEnabled(1));

    // Sequence 1 is the main task itself; sequence 3 falls on 15 March.
    pick(&form, "rcmbTaskNo", QStringLiteral("T2"));
    // Sequence 1 is refused with its own message because it is the main task's occurrence.
    type(&form, "edtTaskSeq", QStringLiteral("1"));
    click(&form, "btnSaveMultiple");
    QCOMPARE(rec.lastText(), msg("MESSAGE_PLEASEINPUTTASKSEQ"));
    type(&form, "edtTaskSeq", QStringLiteral("3"));
    // With the weekly interval from 1 March, sequence 3 plans to 1 March + 2 × 7 days = 15 March,
    // start sequence 3.
    QVERIFY(form.PlanExtraTask(true));
    QCOMPARE(text(&form, "edtMStartDate"), QStringLiteral("2027-03-15"));
    QCOMPARE(text(&form, "edtMStartSeq"), QStringLiteral("3"));
    rec.clear();
    // On an unsaved schedule the extra task is kept in memory only: one entry in extraTasks and no
    // PM_MultiplePM row yet.
    click(&form, "btnSaveMultiple");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SURETOSAVERECORD")});
    QCOMPARE(form.extraTasks().size(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);
    // A second one must come later in the sequence.
    pick(&form, "rcmbTaskNo", QStringLiteral("T3"));
    type(&form, "edtTaskSeq", QStringLiteral("3"));
    rec.clear();
    // A second extra task with the same sequence 3 is refused; sequence 4 is accepted and goes
    // into slot 3, after the first task's slot 2.
    click(&form, "btnSaveMultiple");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_INVALIDTASKSEQUENCT")});
    type(&form, "edtTaskSeq", QStringLiteral("4"));
    click(&form, "btnSaveMultiple");
    QCOMPARE(form.extraTasks().size(), 2);
    QCOMPARE(form.extraTasks().at(1).slot, 3);

    // A number that exists already stores nothing.
    storedSchedule(db, "S1", "1");
    rec.clear();
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);
    // Clears the clashing row so the next save can succeed.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM pm_PMSchedule")));

    rec.clear();
    click(&form, "btnSave");
    // The successful save accepts the dialog and writes the schedule and both extra tasks.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QSqlQuery q(db);
    QVERIFY(q.exec(
        "SELECT TypePMgen, TypePM, PMCounter, PMActive, PMMultiple, WorkTypeID, Frequency, PeriodDays, "
        "StartDate, NextDate, TargetCompDate FROM pm_PMSchedule WHERE PMNo = 'S1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(2).toInt(), 1);
    // PMActive and PMMultiple are stored as -1 for true.
    QCOMPARE(q.value(3).toInt(), -1);
    QCOMPARE(q.value(4).toInt(), -1);
    QCOMPARE(q.value(5).toInt(), 2);
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toInt(), 1);
    // StartDate is one 7-day interval before the 1 March target start, 22 February; NextDate is
    // one interval after, 8 March. Completion is 1 March because the period is 1 day.
    QCOMPARE(DbTime::toDate(q.value(8)), QDate(2027, 2, 22));
    QCOMPARE(DbTime::toDate(q.value(9)), QDate(2027, 3, 8));
    QCOMPARE(DbTime::toDate(q.value(10)), QDate(2027, 3, 1));
    QVERIFY(q.exec("SELECT MTaskNo, MSeq, MCount, MPMCounter, MStartDate, MStartDateCount, MtaskSeq "
                   "FROM PM_MultiplePM ORDER BY MSeq"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("T2"));
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toInt(), 3);
    QCOMPARE(q.value(3).toInt(), 1);
    // The first extra row keeps its planned 15 March and start count 3; MtaskSeq holds the slot, 2
    // here and 3 for T3.
    QCOMPARE(DbTime::toDate(q.value(4)), QDate(2027, 3, 15));
    QCOMPARE(q.value(5).toInt(), 3);
    QCOMPARE(q.value(6).toInt(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("T3"));
    QCOMPARE(q.value(6).toInt(), 3);
}

void TestPmSchedules::specialFormComputesTheWeekdayDates()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmNewPMScheduleSpecialForm_Add form;
    form.show();
    // In the special form the target start is computed, so its date editor is read-only; a new
    // form proposes the server's current year.
    QVERIFY(child<BlankDateEdit>(&form, "dtpTargetStartDate")->isReadOnly());
    QCOMPARE(form.adoSchedule->asString("TypePMgen"), QStringLiteral("3"));
    QCOMPARE(form.adoSchedule->field("YearNew")->asInteger(), qlonglong(dm->ServerDate().year()));
    QVERIFY(day(form, "TargetStartDate").isNull());

    type(&form, "edtYearNew", QStringLiteral("2027"));
    setField(form, "WeekofMonth", 1);
    setField(form, "DayofWeek", 3);
    setField(form, "MonthNew", 3);
    // Second Wednesday of March 2027 is 10 March, used as target start, start and completion; next
    // is the second Wednesday of April, 14 April.
    QCOMPARE(day(form, "TargetStartDate"), QDate(2027, 3, 10));
    QCOMPARE(day(form, "StartDate"), QDate(2027, 3, 10));
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 3, 10));
    QCOMPARE(day(form, "NextDate"), QDate(2027, 4, 14));
    // A frequency below 1 never moves the schedule on: it is taken as 1.
    type(&form, "edtFrequency", QStringLiteral("0"));
    QCOMPARE(form.adoSchedule->field("Frequency")->asInteger(), qlonglong(1));
    QCOMPARE(day(form, "NextDate"), QDate(2027, 4, 14));
    type(&form, "edtFrequency", QStringLiteral("10"));
    // Ten months on from March 2027 is January 2028, whose second Wednesday is 12 January.
    QCOMPARE(day(form, "NextDate"), QDate(2028, 1, 12));
    setField(form, "WeekofMonth", 4);
    // Week 4 picks the last Wednesday, which in March 2027 is the 31st.
    QCOMPARE(day(form, "TargetStartDate"), QDate(2027, 3, 31));
    QVERIFY(rec.shown.isEmpty());

    type(&form, "edtPMNo", QStringLiteral("SP1"));
    type(&form, "edtPMName", QStringLiteral("Last Wednesday"));
    click(&form, "rbLocation");
    pick(&form, "rcmbLocationNo", QStringLiteral("L1"));
    pick(&form, "rcmbChecklistNo", QStringLiteral("T1"));
    setField(form, "PMWOTrade", 1);
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // A location schedule is stored with TypePM '2', the location in PhyLocationNo and no asset
    // number.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule WHERE TypePMgen = '3' AND TypePM = '2' AND "
                       "PhyLocationNo = 'L1' AND AssetNo IS NULL AND WeekofMonth = 4 AND Frequency = 10"),
             1);
}

void TestPmSchedules::byMonthFormMonthlyAndPeriodRules()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmNewPMScheduleByMonthForm_Add form;
    form.show();
    // A new by-month form starts monthly, where the period is derived and so read-only.
    QVERIFY(child<QCheckBox>(&form, "ckbMonthly")->isChecked());
    QVERIFY(child<QLineEdit>(&form, "edtPeriodDays")->isReadOnly());
    setField(form, "TargetStartDate", QDate(2027, 1, 31));
    // Monthly from 31 January: completion is the day before 28 February, 27 February, and next is
    // 28 February.
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 2, 27));
    QCOMPARE(day(form, "NextDate"), QDate(2027, 2, 28));
    QCOMPARE(day(form, "StartDate"), QDate(2027, 1, 31));

    click(&form, "ckbMonthly");
    // Unchecking monthly switches TypePMgen to "4" and lets the period be typed; with the default
    // period 1 completion is the start day.
    QCOMPARE(form.adoSchedule->asString("TypePMgen"), QStringLiteral("4"));
    QVERIFY(!child<QLineEdit>(&form, "edtPeriodDays")->isReadOnly());
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 1, 31));
    type(&form, "edtPeriodDays", QStringLiteral("31"));
    // A 31-day period is refused and stored as 1, without a message, since rec.shown is still
    // checked empty below.
    QCOMPARE(form.adoSchedule->field("PeriodDays")->asInteger(), 1);
    type(&form, "edtPeriodDays", QStringLiteral("5"));
    // A period of 5 from 31 January ends on 4 February.
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 2, 4));
    // Emptied, it gets 1 back when the box is left.
    type(&form, "edtPeriodDays", QString());
    // The reset to 1 happens on focus-out, so the test sends that event to the edit.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(child<QLineEdit>(&form, "edtPeriodDays"), &out);
    QCOMPARE(form.adoSchedule->field("PeriodDays")->asInteger(), 1);
    QCOMPARE(day(form, "TargetCompDate"), QDate(2027, 1, 31));
    type(&form, "edtPeriodDays", QStringLiteral("5"));
    type(&form, "edtFrequency", QStringLiteral("0"));
    QCOMPARE(form.adoSchedule->field("Frequency")->asInteger(), 1);
    type(&form, "edtFrequency", QStringLiteral("3"));
    // Three months from 31 January clamps to 30 April.
    QCOMPARE(day(form, "NextDate"), QDate(2027, 4, 30));
    QVERIFY(rec.shown.isEmpty());

    // The asset is asked for before anything else.
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTASSETNO")});
    pick(&form, "rcmbAssetNo", QStringLiteral("A1"));
    rec.clear();
    click(&form, "btnSave");
    // With the asset given, the save stops at one message that mentions the PM number, and nothing
    // is stored.
    QCOMPARE(rec.shown.size(), 1);
    QVERIFY(rec.lastText().contains(QLatin1String("PM No")));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 0);
}

void TestPmSchedules::editFormLocksInactiveAndWritesExtraTasksAtOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    // The stored schedule is inactive and already has one extra task T2 in slot 2.
    storedSchedule(db, "S1", "1", false);
    TestDb::insert(db, QStringLiteral("PM_MultiplePM"),
                   {{"MPMNo", "S1"},
                    {"MTaskNo", "T2"},
                    {"MSeq", 3},
                    {"MCount", 3},
                    {"MPMCounter", 1},
                    {"MStartDateCount", 3},
                    {"MtaskSeq", 2}});
    RecordingPresenter rec;
    TFrmNewPMScheduleForm form(nullptr, QStringLiteral("S1"));
    form.show();
    // Opened by key, the number is read-only, the generation kind is locked and Delete is shown.
    // While inactive, the listed editors and the extra-task tab are disabled.
    QVERIFY(child<QLineEdit>(&form, "edtPMNo")->isReadOnly());
    QVERIFY(!child<QWidget>(&form, "grpGenType")->isEnabled());
    QVERIFY(child<QPushButton>(&form, "btnDelete")->isVisible());
    auto *tabs = child<QTabWidget>(&form, "PageControl1");
    for (const char *w : {"edtPMName", "rcmbChecklistNo", "cmbFreqUnits", "ckbPMMultiple", "btnViewSchedule"})
        QVERIFY2(!child<QWidget>(&form, w)->isEnabled(), w);
    QVERIFY(!tabs->isTabEnabled(1));
    // The existing extra task uses slot 2, so the next free slot is 3.
    QCOMPARE(form.nextFreeSlot(), 3);

    // Activating unlocks the same widgets; the location picker stays disabled because the schedule
    // is on an asset.
    child<QCheckBox>(&form, "ckbPMActive")->click();
    for (const char *w : {"edtPMName", "rcmbChecklistNo", "cmbFreqUnits", "ckbPMMultiple", "btnViewSchedule"})
        QVERIFY2(child<QWidget>(&form, w)->isEnabled(), w);
    QVERIFY(tabs->isTabEnabled(1));
    QVERIFY(!child<QWidget>(&form, "rcmbLocationNo")->isEnabled());

    // A stored schedule takes its extra task at once.
    pick(&form, "rcmbTaskNo", QStringLiteral("T3"));
    type(&form, "edtTaskSeq", QStringLiteral("4"));
    // For a stored schedule the extra task is written at once, in slot 3. Sequence 4 on counter 1
    // gives start count 4.
    click(&form, "btnSaveMultiple");
    QCOMPARE(
        count(db, "SELECT COUNT(*) FROM PM_MultiplePM WHERE MPMNo = 'S1' AND MTaskNo = 'T3' AND MtaskSeq = 3 "
                  "AND MStartDateCount = 4"),
        1);
    QCOMPARE(child<QTableWidget>(&form, "grdMultiple")->rowCount(), 2);

    rec.clear();
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // Saving stores the activation as -1.
    QCOMPARE(count(db, "SELECT PMActive FROM pm_PMSchedule WHERE PMNo = 'S1'"), -1);

    // The queued No answer refuses the first delete, so both rows stay; the second click is
    // expected to leave the table empty and free slot 2 again.
    rec.answers = {QMessageBox::No};
    click(&form, "btnDeleteMultiple");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 2);
    click(&form, "btnDeleteMultiple");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);
    QCOMPARE(form.nextFreeSlot(), 2);

    // Deleting the schedule takes its extra tasks with it.
    TestDb::insert(db, QStringLiteral("PM_MultiplePM"),
                   {{"MPMNo", "S1"}, {"MTaskNo", "T2"}, {"MSeq", 3}, {"MtaskSeq", 2}});
    // Deleting the schedule also removes its PM_MultiplePM rows, including one inserted directly.
    click(&form, "btnDelete");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM PM_MultiplePM"), 0);
}

void TestPmSchedules::actualScheduleWithWorkOrdersKeepsItsTargetStart()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    storedSchedule(db, "S2", "2");
    storedSchedule(db, "S1", "1");
    // S2 is of kind "2" and S1 of the scheduled kind; the last generated day is 31 March.
    lastGeneration(db, QDate(2027, 3, 31));
    RecordingPresenter rec;
    {
        // No work order yet: the target start is still open; a schedule-kind next date never is.
        TFrmNewPMScheduleForm form(nullptr, QStringLiteral("S1"));
        // Without work orders the target start can still be changed, but a scheduled-kind next
        // date and the start date are derived, so read-only.
        QVERIFY(!child<BlankDateEdit>(&form, "dtpTargetStartDate")->isReadOnly());
        QVERIFY(child<BlankDateEdit>(&form, "dtpNextDate")->isReadOnly());
        QVERIFY(child<BlankDateEdit>(&form, "dtpStartDate")->isReadOnly());
    }
    // A work order for S2 freezes its target start and opens its next date for editing instead.
    TestDb::insert(db, QStringLiteral("base_workorders"),
                   {{"WorkorderNo", "0000000001"}, {"PMNo", "S2"}, {"WorkType", 2}, {"WorkStatus", 1}});
    TFrmNewPMScheduleForm form(nullptr, QStringLiteral("S2"));
    form.show();
    QVERIFY(child<BlankDateEdit>(&form, "dtpTargetStartDate")->isReadOnly());
    QVERIFY(!child<BlankDateEdit>(&form, "dtpNextDate")->isReadOnly());
    QVERIFY(child<QRadioButton>(&form, "rbActual")->isChecked());

    // The next date must lie after the last generated day; emptying it is refused too.
    setField(form, "NextDate", QDate(2027, 3, 20));
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_NEXTDATEISBELOW")});
    QCOMPARE(day(form, "NextDate"), QDate(2027, 3, 8));
    rec.clear();
    setField(form, "NextDate", QVariant());
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_NEXTDATEISBELOW")});
    QCOMPARE(day(form, "NextDate"), QDate(2027, 3, 8));
    rec.clear();
    // 12 April follows the last generation, is accepted silently and saved, while the target start
    // remains 1 March.
    setField(form, "NextDate", QDate(2027, 4, 12));
    QVERIFY(rec.shown.isEmpty());
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'S2'")),
             QDate(2027, 4, 12));
    // The interval of the stored schedule is unchanged, its start date too.
    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S2'")),
        QDate(2027, 3, 1));
}

void TestPmSchedules::forecastWindowPicksADueDay()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    storedSchedule(db, "S1", "1");
    RecordingPresenter rec;
    TFrmNewPMScheduleForm form(nullptr, QStringLiteral("S1"));
    form.show();
    pick(&form, "rcmbTaskNo", QStringLiteral("T2"));
    type(&form, "edtTaskSeq", QStringLiteral("2"));
    // For the stored weekly schedule from 1 March, sequence 2 plans to 8 March.
    QVERIFY(form.PlanExtraTask(true));
    QCOMPARE(child<QLineEdit>(&form, "edtMStartDate")->text(), QStringLiteral("2027-03-08"));

    // Pick the third occurrence: a day without one is refused first.
    rec.onDialog = [&rec](QDialog *d) {
        auto *f = qobject_cast<TFrmPMForesCastList *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->DBGridEh1DblClick(1);
        if (rec.lastText() != msg("MESSAGE_SELECTEDDATEISNOTVALID"))
            return int(QDialog::Rejected);
        f->DBGridEh1DblClick(14);
        return f->result();
    };
    // Opens the forecast window; the picked day replaces the planned start date and its occurrence
    // number becomes the start sequence.
    click(&form, "btnViewChange");
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmPMForesCastList")});
    QCOMPARE(child<QLineEdit>(&form, "edtMStartDate")->text(), QStringLiteral("2027-03-15"));
    QCOMPARE(child<QLineEdit>(&form, "edtMStartSeq")->text(), QStringLiteral("3"));

    // Stored: the window opened by key shows the stored schedule's year.
    QString name;
    // inputOf reads the stored schedule by key: interval 7 from FreqUnits 7 and Frequency 1, first
    // date the target start, and the schedule name through the pointer.
    const ForecastInput in = TFrmPMForesCastList::inputOf(db, QStringLiteral("S1"), &name);
    QCOMPARE(in.interval, 7);
    QCOMPARE(in.firstDate, QDate(2027, 3, 1));
    QCOMPARE(name, QStringLiteral("Schedule S1"));
}

void TestPmSchedules::listSearchesAndOpensTheRightEditor()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    // Three stored schedules of kinds "2", "3" and "5"; S3 is the inactive one.
    storedSchedule(db, "S1", "2");
    storedSchedule(db, "S3", "3", false);
    storedSchedule(db, "S5", "5");
    RecordingPresenter rec;
    // Every dialog is rejected at once, so only the names of the opened dialogs are recorded.
    rec.onDialog = [](QDialog *) { return int(QDialog::Rejected); };

    // The PM menu's first button opens the list.
    {
        TFrmPreventiveMaintenance menu;
        menu.show();
        click(&menu, "BitBtn1");
        QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmPMScheduleListByTime")});
        QVERIFY(rec.shown.isEmpty());
    }
    rec.dialogNames.clear();

    TFrmPMScheduleListByTime list;
    list.show();
    QCOMPARE(list.grid()->recordCount(), 3);
    // Lower-case "s3" still finds S3, and its Description column reads "No".
    type(&list, "edtPMNo", QStringLiteral("s3"));
    click(&list, "btnSearch");
    QCOMPARE(list.grid()->recordCount(), 1);
    QCOMPARE(list.grid()->fieldValue(0, QStringLiteral("Description")).toString(), QStringLiteral("No"));
    // The checklist filter adds to the number filter, and every stored schedule uses T1, so T2
    // finds nothing.
    type(&list, "edtChecklistNo", QStringLiteral("T2"));
    click(&list, "btnSearch");
    QCOMPARE(list.grid()->recordCount(), 0);
    // View all clears the search fields and shows all three again.
    click(&list, "btnViewAll");
    QCOMPARE(list.grid()->recordCount(), 3);
    QVERIFY(text(&list, "edtPMNo").isEmpty());

    // Rows are expected in the order S1, S3, S5; a double-click on each opens the editor for its
    // kind: "2" the interval form, "3" the special form, "5" the by-month form.
    for (int row = 0; row < 3; ++row) {
        list.grid()->setCurrentRecord(row);
        list.DBGridEh1DblClick();
    }
    QCOMPARE(rec.dialogNames, QStringList({"FrmNewPMScheduleForm", "FrmNewPMScheduleSpecialForm",
                                           "FrmNewPMScheduleByMonthForm"}));

    // The type chooser: nothing without a line, else the add form of the line.
    rec.dialogNames.clear();
    TFrmPMScheduleType chooser;
    chooser.show();
    auto *lines = child<QListWidget>(&chooser, "lstType");
    QCOMPARE(lines->count(), 3);
    // Each line is numbered before its message text; the second is the fixed day and week kind.
    QCOMPARE(lines->item(1)->text(), QStringLiteral("2.") + msg("MESSAGE_PM_FIXEDDAYANDWEEK"));
    // OK without a selected line opens nothing; each selected line opens the matching add form.
    click(&chooser, "btnOK");
    QVERIFY(rec.dialogNames.isEmpty());
    for (int i = 0; i < 3; ++i) {
        lines->setCurrentRow(i);
        click(&chooser, "btnOK");
    }
    QCOMPARE(rec.dialogNames, QStringList({"FrmNewPMScheduleForm_Add", "FrmNewPMScheduleSpecialForm_Add",
                                           "FrmNewPMScheduleByMonthForm_Add"}));
}

// Creates the QApplication the widget tests need and runs every private slot, with the _data slots
// feeding their tests.
QTEST_MAIN(TestPmSchedules)
#include "tst_pmschedules.moc"
