#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// Looking ahead at preventive work without generating it: the man-hours of a year by week and the parts
// a range of days needs. Both put the PM work orders already raised beside the occurrences the next runs
// would raise (PmGeneration::preview, in memory). Nothing is written, so every seat computes its own
// and every run starts afresh. Functions throw DbError.
namespace PmForecast
{

// ------------------------------------------------------------------ man-hours by week

// Years the man-hour view takes: after 1900, before 9999 and within the calendar's reach of `thisYear`.
bool yearAccepted(int year, int thisYear);

// A week's column title: its first day (PmCalendar::weekStart) and its number, "2028-01-01(1)",
// "2028-01-02(2)".
QString weekTitle(int year, int week);

struct ManHours {
    int year = 0;
    QVector<double> hours; // by week, hours[week - 1]
    int orders = 0;        // work orders counted
    int simulated = 0;     // simulated occurrences counted
    double total() const;
};

// The estimated labour hours of the year's preventive work by the week of its target start (weeks as the
// calendar counts them, PmCalendar::weekOfYear): the work orders with a PM target start in the year
// (cancelled ones left out) and the occurrences simulated from PmCalendar::lookAheadFrom (the day after
// the last run) through 31 December, each with its task's estimated labour hours.
ManHours manHours(QSqlDatabase db, int year);

// ------------------------------------------------------------------ material forecast

// One part of one occurrence: an open PM work order or a simulated occurrence (no order number) with a
// target start in the range, and a part of its task.
struct MaterialLine {
    QString pmNo, pmName, taskNo, assetNo, locationNo;
    QString workOrderNo; // empty for a simulated occurrence
    QDate targetStart;
    QString partNo, description;
    double qty = 0;
    double cumulative = 0; // the part's need up to this line, the range's lines in date order
    double balance = 0;    // stock balance of the part
    double variance = 0;   // balance - cumulative
    double onOrder = 0;    // ordered and not yet received
};

// The parts the range [from, to] needs: open preventive work orders (neither closed nor cancelled) with a
// target start in the range, and the occurrences that runs after the last one would raise in it
// (simulated from the day after the last run, or before the first run from the earliest target start,
// through `to`; not at all when the last run ends after `to`; the monthly by-month schedules, kind "5",
// are not forecast), each joined to the materials of its task. Lines by PM number, part and target start.
QVector<MaterialLine> materialForecast(QSqlDatabase db, const QDate &from, const QDate &to);

} // namespace PmForecast
