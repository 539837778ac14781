/*
 * Writes an Analyses::Table as an xlsx workbook through libxlsxwriter. The data sheet gets the
 * title, period and note rows, a blank row, the headings and one row per table row. The chart
 * sheet gets native charts whose series point at ranges of the data sheet. Rows are written top
 * down, so the heading row and the first data row are known by the time the series are set. The
 * library holds everything until workbook_close, which writes the file and is where a write error
 * finally shows.
 */
#include "reports/AnalysisWorkbook.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <xlsxwriter.h>

namespace AnalysisWorkbook
{

namespace
{

using Analyses::ChartKind;
using Analyses::Table;

// Excel's rules for a sheet name: at most 31 characters, none of []:*?/\, no apostrophe at the ends.
QByteArray sheetName(const QString &wanted, const QString &fallback)
{
    // Forbidden characters become underscores before the cut to 31, so "A/B" gives "A_B".
    // Apostrophes are stripped after the cut, so the name can end up shorter than 31. A name that
    // is blank after all this takes the fallback.
    QString name = wanted;
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(bad, QStringLiteral("_"));
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return (name.trimmed().isEmpty() ? fallback : name).toUtf8();
}

QByteArray numberFormat(int decimals)
{
    // For example, 2 gives "0.00" and 0 gives "0".
    return decimals <= 0 ? QByteArrayLiteral("0") : QByteArray("0.") + QByteArray(decimals, '0');
}

// A figure as the sheet shows it: at most `decimals` places (none given: as computed).
double rounded(double value, int decimals)
{
    // Negative means no rounding. For 2 places, 3.14159 is scaled by 100 to 314.159, rounded to
    // 314 and divided back to 3.14. std::round takes halves away from zero.
    if (decimals < 0)
        return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

lxw_chart_type chartType(const Table &t)
{
    // Only Bar and Column honour `stacked`; Pie and Line ignore it. Column falls through to the
    // shared return.
    switch (t.chart) {
    case ChartKind::Bar:
        return t.stacked ? LXW_CHART_BAR_STACKED : LXW_CHART_BAR;
    case ChartKind::Pie:
        return LXW_CHART_PIE;
    case ChartKind::Line:
        return LXW_CHART_LINE;
    case ChartKind::Column:
        break;
    }
    return t.stacked ? LXW_CHART_COLUMN_STACKED : LXW_CHART_COLUMN;
}

lxw_datetime excelTime(const QDateTime &dt)
{
    // The calendar fields are taken as the QDateTime holds them, with no time zone conversion, and
    // milliseconds are dropped.
    lxw_datetime x;
    x.year = dt.date().year();
    x.month = dt.date().month();
    x.day = dt.date().day();
    x.hour = dt.time().hour();
    x.min = dt.time().minute();
    x.sec = dt.time().second();
    return x;
}

} // namespace

bool write(const Table &t, const QString &path, QString *error)
{
    // Sets the reason only when a pointer was given and returns false, so each early exit is a
    // single return.
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The cells stay in memory until the workbook is closed: the charts carry a copy of the figures they
    // draw, and text categories are only known as text from the cells.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        return failed(QStringLiteral("cannot create %1").arg(path));

    const QByteArray dataName = sheetName(t.dataSheet, QStringLiteral("Data"));
    QByteArray chartName = sheetName(t.chartSheet, QStringLiteral("Chart"));
    // Two sheets cannot share a name, so a clash sends the chart sheet to the plain "Chart".
    if (chartName == dataName)
        chartName = "Chart";
    lxw_worksheet *data = workbook_add_worksheet(wb, dataName.constData());
    lxw_worksheet *charts = workbook_add_worksheet(wb, chartName.constData());
    if (!data || !charts) {
        // The workbook is closed even on failure; a partial file may remain at `path`.
        workbook_close(wb);
        return failed(QStringLiteral("cannot add the sheets"));
    }

    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 14);
    lxw_format *heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_bottom(heading, LXW_BORDER_THIN);
    format_set_text_wrap(heading);
    lxw_format *when = workbook_add_format(wb);
    format_set_num_format(when, "yyyy-mm-dd hh:mm");
    QVector<lxw_format *> figure;
    QVector<QByteArray> formats;
    for (int d : t.decimals)
        formats << numberFormat(d);
    // Each figure column c gets its own format, in step with t.decimals. Columns with -1 get none
    // and show in the default number format.
    for (int c = 0; c < t.decimals.size(); ++c) {
        figure << (t.decimals.at(c) < 0 ? nullptr : workbook_add_format(wb));
        if (figure.last())
            format_set_num_format(figure.last(), formats.at(c).constData());
    }

    // The first row alone decides the label column's width: 18 for a date-time series or an empty
    // table, 40 for text labels.
    worksheet_set_column(data, 0, 0, t.rows.isEmpty() || t.rows.first().when.isValid() ? 18 : 40, nullptr);
    if (t.columns.size() > 1)
        worksheet_set_column(data, 1, lxw_col_t(t.columns.size() - 1), 16, nullptr);

    lxw_row_t row = 0;
    auto text = [](lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QString &s, lxw_format *f) {
        // Text is cut to 32767 characters, the most one spreadsheet cell holds.
        const QByteArray utf8 = s.left(32767).toUtf8();
        worksheet_write_string(ws, r, c, utf8.constData(), f);
    };
    text(data, row++, 0, t.title, title);
    text(data, row++, 0, t.period, nullptr);
    for (const QString &note : t.notes)
        text(data, row++, 0, note, nullptr);
    ++row; // a blank row before the table
    // The heading row is kept because it gives the series names, and firstRow starts the chart
    // ranges. With one note, the title sits in row 0, the period in 1, the note in 2, the headings
    // in 4 and the data from row 5.
    const lxw_row_t headingRow = row;
    for (int c = 0; c < t.columns.size(); ++c)
        text(data, row, lxw_col_t(c), t.columns.at(c), heading);
    ++row;
    const lxw_row_t firstRow = row;
    for (const Analyses::Row &r : t.rows) {
        // Checked before each row, so a table too long for a sheet fails instead of writing out of
        // range.
        if (row >= LXW_ROW_MAX) {
            workbook_close(wb);
            return failed(QStringLiteral("more rows than a sheet holds"));
        }
        if (r.when.isValid()) {
            lxw_datetime x = excelTime(r.when);
            worksheet_write_datetime(data, row, 0, &x, when);
        } else {
            text(data, row, 0, r.label, nullptr);
        }
        // A blank figure writes no cell at all, so the chart and the reader see an empty cell
        // rather than a zero. A column with no decimals entry is written as computed, with no
        // format.
        for (int c = 0; c < r.figures.size(); ++c)
            if (r.figures.at(c))
                worksheet_write_number(data, row, lxw_col_t(c + 1),
                                       rounded(*r.figures.at(c), t.decimals.value(c, -1)),
                                       figure.value(c, nullptr));
        ++row;
    }

    // The chart sheet: the same header, then the charts one below the other.
    text(charts, 0, 0, t.title, title);
    text(charts, 1, 0, t.period, nullptr);
    // With -1, every row is shown. chartRows 10 over a 4-row table gives 4.
    const int shown = t.chartRows < 0 ? int(t.rows.size()) : std::min<int>(t.chartRows, int(t.rows.size()));
    const QByteArray chartTitle = t.title.toUtf8();
    QVector<QByteArray> keep; // the texts live until the workbook is closed
    lxw_row_t at = 3;
    for (const QVector<int> &columns : t.charts) {
        // Stops at the first chart with no rows or no columns; later charts are not drawn either.
        if (shown <= 0 || columns.isEmpty())
            break;
        lxw_chart *chart = workbook_add_chart(wb, uint8_t(chartType(t)));
        if (!chart)
            continue;
        // With firstRow 5 and shown 3, the ranges cover rows 5 to 7.
        const lxw_row_t lastRow = firstRow + lxw_row_t(shown) - 1;
        // Figure column c sits in sheet column c + 1 because column 0 holds the labels. Column 0
        // gives the categories and the heading cell gives the series name.
        for (int c : columns) {
            lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(series, dataName.constData(), firstRow, 0, lastRow, 0);
            chart_series_set_values(series, dataName.constData(), firstRow, lxw_col_t(c + 1), lastRow,
                                    lxw_col_t(c + 1));
            chart_series_set_name_range(series, dataName.constData(), headingRow, lxw_col_t(c + 1));
        }
        // When there are several charts and this one draws a single figure, its title adds " - "
        // and that figure's heading. Otherwise the table title is used.
        keep << (columns.size() == 1 && t.charts.size() > 1
                     ? (t.title + QStringLiteral(" - ") + t.columns.value(columns.first() + 1)).toUtf8()
                     : chartTitle);
        chart_title_set_name(chart, keep.last().constData());
        if (t.chart == ChartKind::Bar)
            chart_axis_set_reverse(chart->y_axis); // the category axis of a bar chart: the worst at the top
        if (t.chart == ChartKind::Line)
            chart_axis_set_num_format(chart->x_axis, "yyyy-mm-dd");
        if (t.chart != ChartKind::Pie && columns.size() == 1)
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        // Charts are twice the default width and 1.6 times as tall, or 2 times for bar charts. The
        // next chart is anchored 26 or 32 rows lower so the taller bars do not overlap. The first
        // chart starts at row 3, under the title and period rows.
        lxw_chart_options placing = {};
        placing.x_scale = 2.0;
        placing.y_scale = t.chart == ChartKind::Bar ? 2.0 : 1.6;
        worksheet_insert_chart_opt(charts, at, 0, chart, &placing);
        at += t.chart == ChartKind::Bar ? 32 : 26;
    }
    worksheet_activate(charts);

    // The file is only written here, so errors from writing surface now as the library's message.
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(closed)));
    return true;
}

} // namespace AnalysisWorkbook
