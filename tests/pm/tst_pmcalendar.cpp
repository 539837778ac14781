/*
 * Tests the annual preventive-maintenance calendar: its Sunday-to-Saturday week numbering, how it
 * builds one line per schedule and task from schedules and work orders, its location and trade
 * filters, the printed report and the form that opens it. Each database test creates a data module
 * for one engine row, seeds it with plant for a year and builds a Calendar from a Filter. The
 * report tests lay the calendar out with PmCalendarReport and read back the drawn texts and fills,
 * or the text of a rendered PDF. The form test answers every dialog through a RecordingPresenter,
 * so the year check, the filter passed on and the preview's page count are seen without user
 * input.
 */
#include "data/DbTime.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "pm/forms/unt_FrmPMScheduleReport.h"
#include "pm/rules/PMCalendar.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/PMCalendarReport.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace PmCalendar;
using namespace FormDriver;

namespace
{

// Colours of the seeded legend, 0x00BBGGRR.
constexpr qlonglong kWaitingForParts = 36095;
// Order 0000000003 has status 2, and its cell in the year before is expected to carry this colour.
constexpr qlonglong kClosed = 5737262;

// Inserts one active schedule. onAsset picks asset A1 with TypePM 1 or location L2 with TypePM 2,
// and leaves the other column null. StartDate, TargetStartDate and TargetCompDate all take
// targetStart. actual defaults to an invalid date and goes through DbTime::value like the other
// dates.
void schedule(QSqlDatabase db, const char *no, const char *kind, bool onAsset, const char *task, int trade,
              const QDate &targetStart, const QDate &next, int counter = 1, const QDate &actual = QDate())
{
    TestDb::insert(db, QStringLiteral("pm_PMSchedule"),
                   {{"PMNo", no},
                    {"PMName", QStringLiteral("Schedule %1").arg(no)},
                    {"TypePM", onAsset ? "1" : "2"},
                    {"AssetNo", onAsset ? QVariant("A1") : QVariant()},
                    {"PhyLocationNo", onAsset ? QVariant() : QVariant("L2")},
                    {"ChecklistNo", task},
                    {"WorkTypeID", 2},
                    {"PMWOTrade", trade},
                    {"FreqUnits", 7},
                    {"Frequency", 1},
                    {"PeriodDays", 1},
                    {"StartDate", DbTime::value(targetStart)},
                    {"TargetStartDate", DbTime::value(targetStart)},
                    {"TargetCompDate", DbTime::value(targetStart)},
                    {"NextDate", DbTime::value(next)},
                    {"ActualCompDate", DbTime::value(actual)},
                    {"TypePMgen", kind},
                    {"PMCounter", counter},
                    {"PMMultiple", 0},
                    {"PMActive", -1}});
}

// Inserts a work order of work type 2 whose target start and target completion are both start.
// status is the WorkStatus code whose legend colour the calendar gives the order's cell.
void order(QSqlDatabase db, const char *no, const char *pm, const char *task, int status, const QDate &start,
           const char *location, const QVariant &asset, int trade)
{
    TestDb::insert(db, QStringLiteral("base_workorders"),
                   {{"WorkorderNo", no},
                    {"PMNo", pm},
                    {"TaskNo", task},
                    {"WorkStatus", status},
                    {"WorkType", 2},
                    {"WOTrade", trade},
                    {"PMTarStartDate", DbTime::value(start)},
                    {"PMTarCompDate", DbTime::value(start)},
                    {"LocationNo", location},
                    {"AssetNo", asset}});
}

// For year Y: S1 weekly on the pump (at L1, mechanical, task T1 of 2.5 hours) due since 20 December of
// the year before; S2 monthly on location L2 (electrical, T2 of 4 hours) from 15 February, with an order
// waiting for parts on 15 January and one in the next year; S3 planned from a completion whose next date
// lies in the year before; a closed order of S1 on 20 December of the year before.
void plant(QSqlDatabase db, int y)
{
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L2"}, {"LocationDescription", "Boiler House"}});
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                   {{"ChecklistNo", "T1"}, {"CheckListName", "Grease"}, {"EstimatedLaborHours", 2.5}});
    TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                   {{"ChecklistNo", "T2"}, {"CheckListName", "Inspect"}, {"EstimatedLaborHours", 4}});
    schedule(db, "S1", "1", true, "T1", 1, QDate(y - 1, 12, 20), QDate(y - 1, 12, 27));
    schedule(db, "S2", "4", false, "T2", 2, QDate(y, 2, 15), QDate(y, 3, 15));
    // S3 has counter 2, an actual completion of 1 October and a next date of 10 November. Its one
    // occurrence therefore falls in week 46 of the year before: weeks of that year start on
    // Sundays from 4 January, and 10 November is 310 days later, 44 whole weeks after week 2.
    schedule(db, "S3", "2", false, "T1", 1, QDate(y - 1, 9, 1), QDate(y - 1, 11, 10), 2, QDate(y - 1, 10, 1));
    order(db, "0000000001", "S2", "T2", 4, QDate(y, 1, 15), "L2", QVariant(), 2);
    // This order lies in the year after y. The calendar for y must leave it out.
    order(db, "0000000002", "S2", "T2", 1, QDate(y + 1, 1, 15), "L2", QVariant(), 2);
    // 20 December of the year before falls in week 52 of 2026, which is cell index 51.
    order(db, "0000000003", "S1", "T1", 2, QDate(y - 1, 12, 20), "L1", "A1", 1);
}

// Joins each line's schedule and task numbers as "S1/T1" in the calendar's own order, so
// comparisons check both which lines appear and their sequence.
QStringList lineKeys(const Calendar &c)
{
    QStringList keys;
    for (const Line &l : c.lines)
        keys << l.pmNo + QLatin1Char('/') + l.taskNo;
    return keys;
}

// Returns a reference into c.lines, so c must outlive it. An absent line aborts the whole test
// binary through qFatal rather than failing one check.
const Line &lineOf(const Calendar &c, const QString &pmNo)
{
    for (const Line &l : c.lines)
        if (l.pmNo == pmNo)
            return l;
    qFatal("no line %s", qPrintable(pmNo));
}

// The weeks of a line that show something, and those of them that show a planned occurrence.
QList<int> usedWeeks(const Line &l, bool plannedOnly)
{
    QList<int> weeks;
    // Cell index i holds week i + 1, so cells.at(1) is week 2.
    for (int i = 0; i < l.cells.size(); ++i)
        if (l.cells.at(i).used && (!plannedOnly || l.cells.at(i).planned))
            weeks << i + 1;
    return weeks;
}

// Includes both ends, and returns an empty list when from > to.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

// An empty location and an empty trade list apply no filter, as the "all" row expects both lines.
Calendar calendarOf(QSqlDatabase db, int year, const QString &location = {}, const QStringList &trades = {})
{
    Filter f;
    f.year = year;
    f.location = location;
    f.trades = trades;
    return build(db, f);
}

// The texts and fills laid out on the report's pages.
struct Drawn {
    QStringList texts;
    QList<QColor> fills;
};
// Walks every page from layoutReport in order and keeps only text and fill items. Items of any
// other kind are skipped.
Drawn drawn(const Report &r)
{
    Drawn d;
    for (const ReportPage &page : layoutReport(r))
        for (const ReportPageItem &item : page.items) {
            if (item.kind == ReportPageItem::Kind::Text)
                d.texts << item.text;
            else if (item.kind == ReportPageItem::Kind::Fill)
                d.fills << item.color;
        }
    return d;
}

} // namespace

// Each data function adds rows that the test reads with QFETCH. Rows from TestDb::engineData carry
// an "engine" column, so every database test runs once per engine.
class TestPmCalendar : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls cleanup after each test function and data row, so every createDataModule starts
    // from a fresh module.
    void cleanup() { TestDb::destroyDataModule(); }

    void weeksRunSundayToSaturdayFromTheFirstOfJanuary_data();
    void weeksRunSundayToSaturdayFromTheFirstOfJanuary();
    void reportHeadsEveryWeekUnderItsMonth_data();
    void reportHeadsEveryWeekUnderItsMonth();
    void calendarHoldsTheYearsOrdersAndPlannedOccurrencesOnly_data() { TestDb::engineData(); }
    void calendarHoldsTheYearsOrdersAndPlannedOccurrencesOnly();
    void locationAndTradesFilterTheLines_data();
    void locationAndTradesFilterTheLines();
    void printedCalendarColoursOrdersAndPlannedWeeks_data();
    void printedCalendarColoursOrdersAndPlannedWeeks();
    void formChecksTheYearAndPreviewsTheChoice_data() { TestDb::engineData(); }
    void formChecksTheYearAndPreviewsTheChoice();
};

void TestPmCalendar::weeksRunSundayToSaturdayFromTheFirstOfJanuary_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QList<QDate>>("days");
    QTest::addColumn<QList<int>>("weekOfDay");
    QTest::addColumn<QDate>("secondWeek");
    // A month's firstWeek is the first week that begins in it. In 2023, 1 February is a Wednesday,
    // so February starts with week 6, which begins on 5 February.
    QTest::addColumn<QList<int>>("firstWeekOfMonth"); // January, February, December
    // Begins on a Sunday: week 2 starts on 8 January.
    QTest::newRow("2023") << 2023 << 53
                          << QList<QDate>{QDate(2023, 1, 1), QDate(2023, 1, 7), QDate(2023, 1, 8),
                                          QDate(2023, 12, 31)}
                          << QList<int>{1, 1, 2, 53} << QDate(2023, 1, 8) << QList<int>{1, 6, 49};
    // A leap year beginning on a Saturday ends in week 54.
    QTest::newRow("2028") << 2028 << 54
                          << QList<QDate>{QDate(2028, 1, 1), QDate(2028, 1, 2), QDate(2028, 12, 30),
                                          QDate(2028, 12, 31)}
                          << QList<int>{1, 2, 53, 54} << QDate(2028, 1, 2) << QList<int>{1, 7, 50};
    // 2027 begins on a Friday: week 1 holds 1 and 2 January, and week 2 starts on 3 January.
    QTest::newRow("2027") << 2027 << 53
                          << QList<QDate>{QDate(2027, 1, 2), QDate(2027, 1, 3), QDate(2027, 12, 31)}
                          << QList<int>{1, 2, 53} << QDate(2027, 1, 3) << QList<int>{1, 7, 50};
}

void TestPmCalendar::weeksRunSundayToSaturdayFromTheFirstOfJanuary()
{
    QFETCH(int, year);
    QFETCH(int, weeks);
    QFETCH(QList<QDate>, days);
    QFETCH(QList<int>, weekOfDay);
    QFETCH(QDate, secondWeek);
    QFETCH(QList<int>, firstWeekOfMonth);
    QCOMPARE(weeksInYear(year), weeks);
    for (int i = 0; i < days.size(); ++i)
        QCOMPARE(weekOfYear(days.at(i)), weekOfDay.at(i));
    // Week 1 always starts on 1 January, whatever its weekday, and may be shorter than seven days.
    QCOMPARE(weekStart(year, 1), QDate(year, 1, 1));
    QCOMPARE(weekStart(year, 2), secondWeek);
    const QVector<MonthSpan> spans = monthSpans(year);
    QCOMPARE(spans.size(), 12);
    QCOMPARE((QList<int>{spans.at(0).firstWeek, spans.at(1).firstWeek, spans.at(11).firstWeek}),
             firstWeekOfMonth);
    // December's span must end on the year's last week.
    QCOMPARE(spans.at(11).lastWeek, weeks);
    // The spans are contiguous, so every week belongs to exactly one month.
    for (int m = 1; m < 12; ++m)
        QCOMPARE(spans.at(m).firstWeek, spans.at(m - 1).lastWeek + 1);

    // Ten years either side of this one.
    QVERIFY(yearAccepted(year - 10, year) && yearAccepted(year + 10, year));
    // The accepted range is the second argument plus or minus ten years, with both ends included.
    QVERIFY(!yearAccepted(year - 11, year) && !yearAccepted(year + 11, year));
}

void TestPmCalendar::reportHeadsEveryWeekUnderItsMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("2023, begins on a Sunday") << 2023;
    QTest::newRow("2028, 54 weeks") << 2028;
}

void TestPmCalendar::reportHeadsEveryWeekUnderItsMonth()
{
    QFETCH(int, year);
    auto c = std::make_shared<Calendar>();
    c->year = year;
    // Only the year is set before arrange, so the headings checked here depend on the year alone;
    // the calendar has no lines.
    arrange(*c);
    const auto r = PmCalendarReport::build(c, {});
    const int weeks = weeksInYear(year);
    for (int w = 1; w <= weeks; ++w)
        QVERIFY2(r->element(QStringLiteral("fldWeek%1").arg(w)), qPrintable(QString::number(w)));
    // No heading may exist past the last week, while the last week still has its cell and
    // man-hours elements.
    QVERIFY(!r->element(QStringLiteral("fldWeek%1").arg(weeks + 1)));
    QVERIFY(r->element(QStringLiteral("cellWeek%1").arg(weeks)));
    QVERIFY(r->element(QStringLiteral("fldManHours%1").arg(weeks)));
    // Each month's name stands over the weeks that begin in it, the last week included.
    for (const MonthSpan &m : monthSpans(year)) {
        const QRectF month =
            r->element(QStringLiteral("lblMonth%1").arg(m.month, 2, 10, QLatin1Char('0')))->rect();
        const QRectF first = r->element(QStringLiteral("fldWeek%1").arg(m.firstWeek))->rect();
        const QRectF last = r->element(QStringLiteral("fldWeek%1").arg(m.lastWeek))->rect();
        QCOMPARE(month.left(), first.left());
        // Right edges are compared with a tolerance because they are sums of column widths; left
        // edges must match exactly.
        QVERIFY(qAbs(month.right() - last.right()) < 1e-6);
    }
    // The last week's column must end exactly at the content width.
    QVERIFY(qAbs(r->element(QStringLiteral("fldWeek%1").arg(weeks))->rect().right() - r->contentWidth()) <
            1e-6);
    const Drawn d = drawn(*r);
    QVERIFY(d.texts.contains(QString::number(weeks)));
    // "54" may be drawn only in a 54-week year such as 2028.
    QCOMPARE(d.texts.contains(QStringLiteral("54")), weeks == 54);
}

void TestPmCalendar::calendarHoldsTheYearsOrdersAndPlannedOccurrencesOnly()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    plant(db, 2027);

    // No run yet: the look-ahead starts at the earliest target start, so S1, due since December,
    // fills every Sunday of the year.
    QCOMPARE(lookAheadFrom(db, 2027), QDate(2026, 9, 1));
    Calendar c = calendarOf(db, 2027);
    QCOMPARE(c.weeks, 53);
    // S3 is absent because its only occurrence falls in the year before.
    QCOMPARE(lineKeys(c), QStringList({"S1/T1", "S2/T2"}));
    const Line &s1 = lineOf(c, "S1");
    QCOMPARE((QStringList{s1.tradeName, s1.location, s1.assetNo, s1.description}),
             QStringList({"Mechanical", "L1", "A1", "Pump"}));
    // Week 1 of 2027 has no Sunday. S1's weekly occurrences continue from 27 December and so start
    // in week 2, on 3 January.
    QCOMPARE(usedWeeks(s1, false), range(2, 53));
    QCOMPARE(usedWeeks(s1, true), range(2, 53));
    QCOMPARE(s1.cells.at(1).color.toLongLong(), kPlannedColor);
    // S2: its order of 15 January in the colour of "Waiting for Parts", then the 15th of each month
    // planned; its order of the next year is not drawn.
    const Line &s2 = lineOf(c, "S2");
    QCOMPARE((QStringList{s2.tradeName, s2.location, s2.assetNo, s2.description}),
             QStringList({"Electrical", "L2", "", "Boiler House"}));
    // 15 January 2027 is a Friday in week 3, which runs from 10 to 16 January. The planned 15ths
    // follow from February.
    QCOMPARE(usedWeeks(s2, false), QList<int>({3, 8, 12, 16, 20, 25, 29, 34, 38, 42, 47, 51}));
    // Index 2 is week 3, where the order replaces the planned occurrence.
    QVERIFY(!s2.cells.at(2).planned);
    QCOMPARE(s2.cells.at(2).color.toLongLong(), kWaitingForParts);
    for (const Occurrence &o : c.occurrences)
        QCOMPARE(o.start.year(), 2027);
    QCOMPARE(c.manHours.size(), 53);
    // Index 1 is week 2, which holds only S1's T1 at 2.5 hours.
    QCOMPARE(c.manHours.at(1), 2.5);
    // Week 3 adds S2's order, with T2 at 4 hours, to S1's 2.5, giving 6.5.
    QCOMPARE(c.manHours.at(2), 6.5);
    QCOMPARE(c.legend.size(), 8);
    QCOMPARE(c.legend.first().text, QStringLiteral("New"));

    // The year before: S3's occurrence planned from its completion (10 November), and in S1's week of
    // 20 December its closed order rather than the planned occurrence; nothing of the next year.
    c = calendarOf(db, 2026);
    QCOMPARE(lineKeys(c), QStringList({"S1/T1", "S3/T1"}));
    // In 2026 S1 shows week 52, holding the closed order of 20 December, and week 53, planned from
    // 27 December.
    QCOMPARE(usedWeeks(lineOf(c, "S1"), false), QList<int>({52, 53}));
    QCOMPARE(usedWeeks(lineOf(c, "S1"), true), QList<int>({53}));
    QCOMPARE(lineOf(c, "S1").cells.at(51).color.toLongLong(), kClosed);
    QCOMPARE(usedWeeks(lineOf(c, "S3"), true), QList<int>({46}));
    for (const Occurrence &o : c.occurrences)
        QCOMPARE(o.start.year(), 2026);

    // After a run through 31 December the look-ahead starts the day after: S1, left behind, is no
    // longer planned.
    TestDb::insert(db, QStringLiteral("pm_PMGenDates"),
                   {{"FromDate", DbTime::value(QDate(2026, 1, 1))},
                    {"ToDate", DbTime::value(QDate(2026, 12, 31))},
                    {"DateGenerate", DbTime::value(QDate(2026, 12, 31))}});
    QCOMPARE(lookAheadFrom(db, 2027), QDate(2027, 1, 1));
    QCOMPARE(lineKeys(calendarOf(db, 2027)), QStringList({"S2/T2"}));
}

void TestPmCalendar::locationAndTradesFilterTheLines_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("location");
            QTest::addColumn<QStringList>("trades");
            QTest::addColumn<QStringList>("lines");
        },
        [](const TestDb::EngineRow &row) {
            row("all") << "" << QStringList() << QStringList({"S1/T1", "S2/T2"});
            // S1 is on the pump, which stands at L1.
            row("location of the asset") << "L1" << QStringList() << QStringList({"S1/T1"});
            row("location") << "L2" << QStringList() << QStringList({"S2/T2"});
            row("one trade") << "" << QStringList({"2"}) << QStringList({"S2/T2"});
            row("two trades") << "" << QStringList({"1", "2"}) << QStringList({"S1/T1", "S2/T2"});
            // The filters combine: L1 holds only S1, which is of trade 1, so asking for trade 2
            // there leaves no lines.
            row("both") << "L1" << QStringList({"2"}) << QStringList();
        });
}

void TestPmCalendar::locationAndTradesFilterTheLines()
{
    QFETCH(QString, engine);
    QFETCH(QString, location);
    QFETCH(QStringList, trades);
    QFETCH(QStringList, lines);
    QSqlDatabase db = TestDb::createDataModule(engine);
    plant(db, 2027);
    const Calendar c = calendarOf(db, 2027, location, trades);
    QCOMPARE(lineKeys(c), lines);
    // The man-hours are those of the lines shown.
    double hours = 0;
    for (const Occurrence &o : c.occurrences)
        hours += o.manHours;
    double total = 0;
    for (double h : c.manHours)
        total += h;
    // The weekly totals must add up to the occurrences' hours, so lines left out by a filter add
    // hours to no week.
    QCOMPARE(total, hours);
}

void TestPmCalendar::printedCalendarColoursOrdersAndPlannedWeeks_data()
{
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("chinese") << 1;
                           row("english") << 2;
                       });
}

void TestPmCalendar::printedCalendarColoursOrdersAndPlannedWeeks()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    plant(db, 2028);
    auto c = std::make_shared<const Calendar>(calendarOf(db, 2028));
    QCOMPARE(c->weeks, 54);
    // The report takes the filter captions and a print time besides the calendar.
    const auto r =
        PmCalendarReport::build(c, {QStringLiteral("L2 Boiler House"), QStringLiteral("Electrical")},
                                QDateTime(QDate(2028, 3, 1), QTime(8, 0)));

    // Every Monday of 2028 for S1 (weeks 2 to 53), the 15th of February to December for S2, and the
    // legend's swatch: yellow. S2's order of 15 January and its swatch: the colour of its status.
    const Drawn d = drawn(*r);
    // 52 fills come from S1's weeks 2 to 53, 11 from S2's February to December, and 1 from the
    // legend swatch, giving 64.
    QCOMPARE(d.fills.count(QColor(255, 255, 0)), 52 + 11 + 1);
    QCOMPARE(d.fills.count(reportColor(kWaitingForParts)), 2);
    QCOMPARE(reportColor(kWaitingForParts), QColor(255, 140, 0));

    QTemporaryDir dir;
    const QString file = dir.filePath("calendar.pdf");
    QCOMPARE(renderReportToPdf(*r, file), 1);
    // The PDF text is searched so that both the calendar's data and the language's captions are
    // checked after rendering.
    const QString text = pdfText(file);
    for (const char *expected : {"S1", "S2", "T1", "Pump", "Boiler House", "Mechanical", "2028",
                                 "Waiting for Parts", "L2 Boiler House"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // The captions expected depend on the row's language: 1 gives the Chinese set and 2 the
    // English one.
    const QStringList captions =
        language == 1 ? QStringList{"年度预防性维护日历", "工时", "计划", "2月", "工种："}
                      : QStringList{"Annual PM Calendar", "Man-hours", "Schedule", "Feb", "Work Trade :"};
    for (const QString &caption : captions)
        QVERIFY2(text.contains(caption), qPrintable(caption));
}

void TestPmCalendar::formChecksTheYearAndPreviewsTheChoice()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 1); // Chinese: captions and messages have rows
    // The server date's year is used because the form's year field is expected to default to it.
    const int year = dm->ServerDate().year();
    plant(db, year);
    RecordingPresenter rec;
    PmCalendar::Filter opened;
    int pages = -1;
    // The options dialog records its filter and returns PrintReport's result, so the preview it
    // opens is routed through here as well. The preview records its page count, and any other
    // dialog is rejected.
    rec.onDialog = [&](QDialog *dialog) {
        if (auto *f = qobject_cast<TFrmPMScheduleReport_Report *>(dialog)) {
            opened = f->filter();
            return f->PrintReport();
        }
        if (auto *p = qobject_cast<TFrmReportPreview *>(dialog))
            pages = p->pageCount();
        return int(QDialog::Rejected);
    };

    TFrmPMScheduleReport form;
    QCOMPARE(child<QLineEdit>(&form, "edtYear")->text(), QString::number(year));
    // A year eleven away on either side and a non-numeric entry must each give the year-range
    // message, naming year + 10 as the upper bound.
    for (const QString &wrong :
         {QString::number(year + 11), QString::number(year - 11), QStringLiteral("20x6")}) {
        type(&form, "edtYear", wrong);
        click(&form, "btnPreview");
        QVERIFY(rec.lastText().startsWith(msg("MESSAGE_PMCALENDAR_YEARRANGE")));
        QVERIFY(rec.lastText().contains(QString::number(year + 10)));
    }
    // An invalid year must open no dialog.
    QVERIFY(rec.dialogNames.isEmpty());
    QVERIFY(msg("MESSAGE_PMCALENDAR_YEARRANGE").contains(QStringLiteral("十年")));
    type(&form, "edtYear", QString::number(year));

    // Location L2 and the electrical trade, ticked in the list that drops down on a double-click.
    auto *locations = child<TRColComboBox>(&form, "rcmbLocation");
    QCOMPARE(locations->currentIndex(), 0);
    for (int i = 0; i < locations->count(); ++i)
        if (locations->columnText(i, 0) == QLatin1String("L2"))
            locations->setCurrentIndex(i);
    auto *trades = child<QListWidget>(&form, "ckbWorkTrade");
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("年度预防性维护日历"));
    QCOMPARE(child<QLabel>(&form, "lblWorkTrade")->text(), QStringLiteral("工种"));
    QCOMPARE(child<QPushButton>(&form, "btnPreview")->text(), QStringLiteral("预览"));
    // The trade list stays hidden until edtWorkTrade is double-clicked.
    QVERIFY(trades->isHidden());
    QTest::mouseDClick(child<QLineEdit>(&form, "edtWorkTrade"), Qt::LeftButton);
    QVERIFY(!trades->isHidden());
    // Items whose text starts with "2[" are trade 2. Ticking it makes the edit show the trade name
    // "Electrical".
    for (int i = 0; i < trades->count(); ++i)
        if (trades->item(i)->text().startsWith(QLatin1String("2[")))
            trades->item(i)->setCheckState(Qt::Checked);
    QCOMPARE(child<QLineEdit>(&form, "edtWorkTrade")->text(), QStringLiteral("Electrical"));

    click(&form, "btnPreview");
    // The options dialog opens first and then the preview, in that order.
    QCOMPARE(rec.dialogNames, QStringList({"FrmPMScheduleReport_Report", "FrmReportPreview"}));
    QCOMPARE(opened.year, year);
    QCOMPARE(opened.location, QStringLiteral("L2"));
    QCOMPARE(opened.trades, QStringList({"2"}));
    QCOMPARE(pages, 1);

    // Nothing of that trade at L1: said, not previewed.
    for (int i = 0; i < locations->count(); ++i)
        if (locations->columnText(i, 0) == QLatin1String("L1"))
            locations->setCurrentIndex(i);
    // Clearing the record means only this click's dialogs are counted.
    rec.dialogNames.clear();
    click(&form, "btnPreview");
    QCOMPARE(rec.lastText(), msg("MESSAGE_THEREARENODATACANNOTPREVIEW"));
    // With no data, the options dialog still opens but no preview follows.
    QCOMPARE(rec.dialogNames, QStringList({"FrmPMScheduleReport_Report"}));
    form.close();
}

QTEST_MAIN(TestPmCalendar)
#include "tst_pmcalendar.moc"
