/*
 * Builds the printed annual PM calendar from a shared Calendar. LineData hands the calendar's
 * lines to the report one by one. Each row carries the line's own index in its "Line" column, so
 * the week cells can look back into the calendar for that line's cells. The page header holds the
 * fixed column titles, the month names over their weeks and the week numbers. The detail band
 * draws the fields, the month rules and one colour cell per week, and the summary prints each
 * week's man-hours through manHoursText. The page footer holds the legend; captions are applied
 * last and the title is then read back from them.
 */
#include "reports/PMCalendarReport.h"

#include "data/Company.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

#include <QLocale>
#include <cmath>

namespace PmCalendarReport
{

namespace
{

using PmCalendar::Calendar;

// The lines of a calendar as report rows; the week cells read the line through its index.
class LineData : public ReportData
{
public:
    // The column index is built once and shared by every row this object returns. The names are in
    // the same order as the values in row(), so "Line" sits at position 6, which kLineColumn in
    // build depends on.
    explicit LineData(std::shared_ptr<const Calendar> calendar)
        : m_calendar(std::move(calendar)),
          m_columns(ReportRow::columnIndex({QStringLiteral("PMNo"), QStringLiteral("TaskNo"),
                                            QStringLiteral("WorkTrade"), QStringLiteral("LocationNo"),
                                            QStringLiteral("AssetNo"), QStringLiteral("Description"),
                                            QStringLiteral("Line")}))
    {
    }
    bool next() override { return ++m_at < m_calendar->lines.size(); }
    ReportRow row() const override
    {
        // Before the first next() or after the last one, the row is empty rather than a read
        // outside the lines.
        if (m_at < 0 || m_at >= m_calendar->lines.size())
            return {};
        const PmCalendar::Line &l = m_calendar->lines.at(m_at);
        // The last value is the line's own index; the week cells turn it back into this line.
        return ReportRow(m_columns,
                         {l.pmNo, l.taskNo, l.tradeName, l.location, l.assetNo, l.description, int(m_at)});
    }

private:
    std::shared_ptr<const Calendar> m_calendar;
    std::shared_ptr<const QHash<QString, int>> m_columns;
    // Index of the current line; -1 until next() is first called.
    qsizetype m_at = -1;
};

// Indexed by month number minus one: month 1 reads "Jan".
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Height of one printed row. The column titles take two of them, standing beside both the month
// row and the week row.
constexpr double kRowH = 4.5;
// Point size of the month names and the legend texts.
constexpr double kSmall = 6.5;

} // namespace

QString manHoursText(double hours)
{
    // Zero or negative hours print nothing, so the week's cell stays blank.
    if (hours <= 0)
        return QString();
    // Rounds to tenths: 3.14 gives 31.4, which rounds to 31 and then 3.1; 7.96 gives 79.6, which
    // rounds to 80 and then 8.0.
    const double rounded = std::round(hours * 10) / 10;
    // A whole result prints without decimals (8.0 prints "8"); any other prints one decimal (3.1
    // prints "3.1").
    return rounded == std::floor(rounded) ? QString::number(qlonglong(rounded))
                                          : QString::number(rounded, 'f', 1);
}

std::unique_ptr<Report> build(std::shared_ptr<const Calendar> calendar, const Heading &heading,
                              const QDateTime &printTime)
{
    // The report is landscape at 7 points; only a valid printTime replaces its print time.
    auto r = std::make_unique<Report>(QStringLiteral("qrPMScheduleReport"));
    r->setOrientation(QPageLayout::Landscape);
    r->setFontPoints(7);
    if (printTime.isValid())
        r->setPrintTime(printTime);
    // The lambda holds its own shared_ptr, so the calendar stays alive while the report can still
    // make row data. Each call starts a fresh LineData before the first line.
    r->main().setSource([calendar](const ReportContext &) { return std::make_unique<LineData>(calendar); });
    const double w = r->contentWidth();
    const int weeks = calendar->weeks;
    const int year = calendar->year;

    struct Column {
        const char *label, *title, *field;
        double width;
    };
    const Column columns[] = {{"lblPMNo", "PM No", "PMNo", 20},
                              {"lblTaskNo", "Task No", "TaskNo", 16},
                              {"lblWorkTrade", "Work Trade", "WorkTrade", 17},
                              {"lblLocation", "Location", "LocationNo", 17},
                              {"lblAssetNo", "Asset No", "AssetNo", 18},
                              {"lblDescription", "Description", "Description", 34}};
    double left = 0;
    for (const Column &c : columns)
        left += c.width;
    // The weeks share what the fixed columns leave: they take 20+16+17+17+18+34 = 122. With a
    // content width of 277 and 52 weeks, each week is (277-122)/52 ≈ 2.98 wide. qMax keeps zero
    // weeks from dividing by zero.
    const double weekW = (w - left) / qMax(1, weeks);
    // Weeks are 1-based: week 1 starts at left, and week n starts n-1 week widths to the right of
    // it.
    auto weekX = [left, weekW](int week) { return left + (week - 1) * weekW; };

    // Page header: company, title and year, what was chosen, then the months over their weeks.
    ReportBand &head = r->pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(13, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblTitle"), QStringLiteral("Annual PM Calendar"), 0, 7.5, w, 6)
        .font(12, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblYear"), QStringLiteral("Year :"), 0, 14, 14, 5);
    head.value(
            QStringLiteral("fldYear"), [year](const ReportContext &) { return QString::number(year); }, 14,
            14, 14, 5)
        .bold();
    head.label(QStringLiteral("lblForLocation"), QStringLiteral("Location :"), 30, 14, 20, 5);
    head.label(QStringLiteral("lblForTrade"), QStringLiteral("Work Trade :"), 102, 14, 22, 5);
    // The location and trade choices start at 50 and 124, just after their labels at 30 and 102.
    const std::pair<QString, double> chosen[] = {{heading.location, 50}, {heading.trades, 124}};
    for (int i = 0; i < 2; ++i) {
        const QString text = chosen[i].first;
        const double x = chosen[i].second;
        // The trade text runs up to w-80, which stops it before the report date label at w-78.
        // With w of 277, that gives 277-80-124 = 73.
        const double width = i == 0 ? 50 : w - 80 - x;
        // An empty choice prints the label "All", which is captioned like any other label. A
        // chosen one prints its text as a value.
        if (text.isEmpty())
            head.label(i == 0 ? QStringLiteral("lblAllLocations") : QStringLiteral("lblAllTrades"),
                       QStringLiteral("All"), x, 14, width, 5);
        else
            head.value(
                i == 0 ? QStringLiteral("fldForLocation") : QStringLiteral("fldForTrade"),
                [text](const ReportContext &) { return text; }, x, 14, width, 5);
    }
    head.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), w - 78, 14, 34, 5)
        .align(Qt::AlignRight);
    head.value(
            QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, w - 44, 14,
            44, 5)
        .format(QString::fromLatin1(reportDateFormat()));

    // The column titles start 20 below the top, under the heading lines.
    const double top = 20;
    double x = 0;
    for (const Column &c : columns) {
        head.label(QLatin1String(c.label), QLatin1String(c.title), x, top, c.width, 2 * kRowH)
            .bold()
            .align(Qt::AlignCenter)
            .wrap(ReportWrap::Width)
            .frame()
            .fill(QColor(230, 230, 230));
        x += c.width;
    }
    // Each month spans its first to last week. A month covering weeks 5 to 9 starts at weekX(5)
    // and is 5 week widths wide. Its name is zero-padded, as in "lblMonth05".
    for (const PmCalendar::MonthSpan &m : PmCalendar::monthSpans(year)) {
        head.label(QStringLiteral("lblMonth%1").arg(m.month, 2, 10, QLatin1Char('0')),
                   QLatin1String(kMonths[m.month - 1]), weekX(m.firstWeek), top,
                   (m.lastWeek - m.firstWeek + 1) * weekW, kRowH)
            .font(kSmall, true)
            .align(Qt::AlignCenter)
            .frame()
            .fill(QColor(230, 230, 230));
    }
    // The week numbers fill the second row, under the months. Only a left frame is drawn, to keep
    // the strokes few.
    for (int week = 1; week <= weeks; ++week)
        head.value(
                QStringLiteral("fldWeek%1").arg(week),
                [week](const ReportContext &) { return QString::number(week); }, weekX(week), top + kRowH,
                weekW, kRowH)
            .font(5)
            .align(Qt::AlignCenter)
            .frame(ReportElement::Left);
    // A rule under the week numbers and one at the right edge of that row. Together they close the
    // grid that the titles frame themselves.
    head.line(left, top + 2 * kRowH, w, top + 2 * kRowH);
    head.line(w, top + kRowH, w, top + 2 * kRowH);
    // The header ends at the bottom of the titles: 20 + 2×4.5 = 29.
    head.setHeight(top + 2 * kRowH);

    // One line per PM number and task. Long documents print thousands of lines, so a line is ruled
    // with few strokes: a rule under it, one between the fields and one where each month begins; a
    // week shows only when it holds an occurrence.
    ReportBand &detail = r->detail();
    // Returns no value, so elements using it draw only their frames.
    const auto blank = [](const ReportContext &) { return QVariant(); };
    // Spans the whole line and grows with the band, so its bottom rule stays under the tallest
    // wrapped field.
    detail.value(QStringLiteral("fldLineRule"), blank, 0, 0, w, kRowH)
        .frame(ReportElement::Bottom | ReportElement::Right)
        .growWithBand();
    x = 0;
    for (const Column &c : columns) {
        // Each field reads the LineData column of the same name.
        ReportElement &e = detail.field(QStringLiteral("fld") + QLatin1String(c.field),
                                        QLatin1String(c.field), x, 0, c.width, kRowH);
        e.frame(ReportElement::Left).growWithBand();
        if (qstrcmp(c.field, "Description") == 0)
            e.wrapReportText(2);
        else // a long code wraps at its hyphens by the font's own widths instead of being cut
            e.wrap(ReportWrap::Width);
        x += c.width;
    }
    // Zero-width blank elements whose left frame draws a vertical rule at the first week of each
    // month.
    for (const PmCalendar::MonthSpan &m : PmCalendar::monthSpans(year))
        detail.value(QStringLiteral("fldMonthRule%1").arg(m.month), blank, weekX(m.firstWeek), 0, 0, kRowH)
            .frame(ReportElement::Left)
            .growWithBand();
    // Must match the position of "Line" in LineData's column index.
    constexpr int kLineColumn = 6; // "Line" of LineData
    for (int week = 1; week <= weeks; ++week) {
        // Turns the row's line index back into the calendar line, then takes cell week-1, because
        // the weeks are 1-based and the cells are not. This assumes every line has a cell for each
        // of the calendar's weeks.
        auto cell = [calendar, week](const ReportContext &c) -> const PmCalendar::Cell & {
            return calendar->lines.at(c.row().value(kLineColumn).toInt()).cells.at(week - 1);
        };
        // The colour cell is inset 0.2 at each side and 0.3 at the top, so neighbouring cells and
        // the rules stay visible.
        ReportElement &e = detail.colorCell(
            QStringLiteral("cellWeek%1").arg(week),
            [cell](const ReportContext &c) { return reportColor(cell(c).color); }, weekX(week) + 0.2, 0.3,
            weekW - 0.4, kRowH - 0.3);
        // An order whose status has no colour is still marked.
        e.setValue([cell](const ReportContext &c) {
             // The "x" shows only on a cell with no colour. The whole cell, colour and text alike,
             // shows only when the cell is used.
             return cell(c).color.isNull() ? QStringLiteral("x") : QString();
         })
            .visibleWhen([cell](const ReportContext &c) { return cell(c).used; })
            .font(5)
            .align(Qt::AlignCenter);
    }
    // One row high; the elements that grow with the band stretch it when a field wraps.
    detail.setHeight(kRowH);

    // The man-hours of each week, one character a line.
    ReportBand &sum = r->summary();
    // The caption covers the fixed columns and is aligned to the right, next to the first week.
    sum.label(QStringLiteral("lblManHours"), QStringLiteral("Man-hours"), 0, 0, left, kRowH)
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .frame()
        .growWithBand();
    for (int week = 1; week <= weeks; ++week)
        sum.value(
               QStringLiteral("fldManHours%1").arg(week),
               [calendar, week](const ReportContext &) {
                   // manHours is indexed from 0, as the cells are; each figure prints upright and
                   // grows the band to the tallest text.
                   return manHoursText(calendar->manHours.value(week - 1));
               },
               weekX(week), 0, weekW, kRowH)
            .font(5.5)
            .vertical()
            .frame()
            .growWithBand();
    sum.setHeight(kRowH);

    // The legend: a swatch and the status of each colour, the planned occurrences last.
    ReportBand &foot = r->pageFooter();
    foot.line(0, 0.5, w, 0.5);
    // Each legend entry gets 38 units: a 5-wide swatch, a 1-unit gap, and text up to entryW-7
    // wide.
    constexpr double entryW = 38;
    // The page number keeps 30 units at the right. With w of 277, (277-30)/38 = 6.5, so 6 entries
    // fit in a row.
    const int perRow = int((w - 30) / entryW);
    // Entry i goes to column i%perRow and row i/perRow. With perRow 6, entry 7 lands at x 38 and y
    // 1.5+4.5 = 6. The swatch is drawn there, and the point returned is where the entry's text
    // starts.
    auto swatch = [&](int i, const QColor &color) {
        const double ex = (i % perRow) * entryW;
        const double ey = 1.5 + (i / perRow) * kRowH;
        foot.colorCell(
                QStringLiteral("cellLegend%1").arg(i), [color](const ReportContext &) { return color; }, ex,
                ey + 0.75, 5, 3)
            .frame();
        return QPointF(ex + 6, ey);
    };
    int i = 0;
    // The legend's entries are placed in the calendar's order, each named by its status.
    for (const PmCalendar::LegendEntry &e : calendar->legend) {
        const QPointF at = swatch(i++, reportColor(e.color));
        const QString text = e.text;
        foot.value(
                QStringLiteral("fldLegend%1").arg(e.status), [text](const ReportContext &) { return text; },
                at.x(), at.y(), entryW - 7, kRowH)
            .font(kSmall);
    }
    // The planned colour takes the next slot after the statuses, so "Schedule" comes last.
    const QPointF at = swatch(i++, reportColor(PmCalendar::kPlannedColor));
    foot.label(QStringLiteral("lblSchedule"), QStringLiteral("Schedule"), at.x(), at.y(), entryW - 7, kRowH)
        .font(kSmall);
    foot.label(QStringLiteral("lblPage"), QStringLiteral("Page :"), w - 28, 1.5, 16, kRowH)
        .align(Qt::AlignRight);
    foot.pageNumber(QStringLiteral("fldPage"), w - 11, 1.5, 11, kRowH);
    // Rows used = i/perRow rounded up. Seven entries with 6 per row take 2 rows, so the footer is
    // 2 + 2×4.5 = 11 high.
    foot.setHeight(2 + ((i + perRow - 1) / perRow) * kRowH);

    applyCaptions(*r, QString::fromLatin1(captionForm()));
    // The title is read after captioning, so it is the captioned title text followed by the year.
    r->setTitle(r->element(QStringLiteral("lblTitle"))->text() + QLatin1Char(' ') + QString::number(year));
    return r;
}

} // namespace PmCalendarReport
