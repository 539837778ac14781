#pragma once

#include "data/Money.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"
#include "reports/ReportCentre.h"

#include <QStringList>
#include <memory>

// Pieces the reports of the centre share: the report with its standard
// header, the parameter line, the columns of a ruled list, whole-day ranges and amounts worked out in
// fixed point.
namespace CentreLayouts
{

// A report of the centre over its rows: header with the title of the report number, page footer.
std::unique_ptr<Report> newReport(QSqlDatabase db, const ReportParameters &p, const char *name,
                                  QPageLayout::Orientation orientation, const SqlStatement &rows,
                                  const QString &parameters);

// Today by the database's clock (karv_now()), so a test can pin it.
QDate today(QSqlDatabase db);
// The text of a message key in the report's language.
QString text(QSqlDatabase db, const ReportParameters &p, const char *key);
// "Date Range: from    ~    to".
QString rangeLine(QSqlDatabase db, const ReportParameters &p);
// "<message> value", or nothing when the value is empty.
QString parameterLine(QSqlDatabase db, const ReportParameters &p, const char *key, const QString &value);
// The non-empty parts, spaced apart on one line.
QString joined(const QStringList &parts);

// " AND column >= :a AND column < :b" for the whole days from..to, under placeholders of its own, so a
// movement of the last day counts whatever its time of day and the index on the column serves.
SqlStatement wholeDays(const QString &column, const QDate &from, const QDate &to);
// A fresh placeholder name (":stem12"), for statements that repeat a condition in several branches.
QString placeholder(const char *stem);

// SUM of a money or quantity expression in SQL as whole ten-thousandths: exact on both engines (SQLite
// sums its REAL columns in floating point). Read it back with fromUnits.
QString unitsSum(const QString &expression);
QVariant fromUnits(const QVariant &units);
// A value of the row, or the product or difference of two, in fixed point.
ReportValue money(const QString &column);
ReportValue product(const QString &quantity, const QString &price);
ReportValue difference(const QString &a, const QString &b);

ReportColumn col(const char *column, const char *title, double width);
ReportColumn dateCol(const char *column, const char *title, double width, const char *format = "yyyy-mm-dd");
ReportColumn memoCol(const char *column, const char *title, double width);
// Right-aligned "0.00".
ReportColumn numCol(const char *column, const char *title, double width);
ReportColumn numberCol();

// The group of the rows of one trade (WorkTradeID), its name in the header, repeated on every page.
ReportGroup &tradeGroup(Report &r);
// Makes the detail cell fld<column> print fn's value instead of the row's column.
void computeCell(Report &r, const QString &column, const ReportValue &fn);

// A totals line: a label ending at the first column to sum, and sums of fn under each column's cell
// (x, width from the detail band). group: the rows of that group, nullptr: every row.
struct Total {
    QString column;
    ReportValue value; // empty: the row's column
};
void addTotals(Report &r, ReportBand &band, const QString &suffix, const QString &label,
               const QVector<Total> &totals, const ReportGroup *group);
// "<label> n": the rows of the group (nullptr: every row), at the left of the band.
void addCount(ReportBand &band, const QString &suffix, const QString &label, const ReportGroup *group);

} // namespace CentreLayouts
