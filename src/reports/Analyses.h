#pragma once

#include "reports/ReportCentre.h"

#include <QDateTime>
#include <QVector>
#include <optional>

// The report centre's spreadsheet analyses: the figures of each, computed into a plain table that
// AnalysisWorkbook writes with its chart. Every analysis reads a few grouped statements, never one
// per asset or per order. Nothing is written.
namespace Analyses
{

enum class ChartKind { Column, Bar, Pie, Line };

// A cell of a figure column: a number, or blank where there is no figure (an asset without failures
// has no MTBF, which must not read as the worst one).
using Figure = std::optional<double>;

struct Row {
    QString label;  // the first column
    QDateTime when; // instead of the label, for a series over time
    QVector<Figure> figures;
};

struct Table {
    QString title;         // the first header row and the chart's title
    QString period;        // the second header row
    QStringList notes;     // further header rows: what was counted
    QStringList columns;   // headings: the label column, then one per figure
    QVector<int> decimals; // per figure column; -1: as computed, shown as the program shows numbers
    QVector<Row> rows;
    ChartKind chart = ChartKind::Column;
    // The charts, each with the figure columns it draws: figures of different units get charts of
    // their own (the spreadsheet's second value axis is not written).
    QVector<QVector<int>> charts;
    int chartRows = -1; // the charts draw the first rows only; -1 every row
    bool stacked = false;
    QString dataSheet, chartSheet; // sheet names in the report's language
};

struct Outcome {
    ReportCentre::Prepared::Verdict verdict = ReportCentre::Prepared::Verdict::Ready;
    QString messageKey;
    int parameter = 0;
    Table table;
};

// The analysis of p.reportNo (48, 49, 75, 76, 79, 80, 81, 84, 85, 86). Checks its parameters (a start
// after the end, a missing work type or meter) before any statement runs; no rows: NoData. Throws
// DbError.
Outcome compute(QSqlDatabase db, const ReportParameters &p);

// MTBF of one asset over its period: the days (both ends counted) less the repair time, per failure;
// none without failures or without days.
Figure meanTimeBetweenFailures(qint64 periodDays, double repairDays, qint64 failures);

// Repairs as [start, end) in seconds, clipped to [periodStart, periodEnd) and merged where they
// overlap: the time the asset was down, counted once.
struct Interval {
    qint64 start, end;
};
qint64 downSeconds(QVector<Interval> repairs, qint64 periodStart, qint64 periodEnd);

} // namespace Analyses
