#pragma once

#include "pm/rules/PMGeneration.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The annual PM calendar worked out in memory: the year's PM work orders with the colour of their status,
// and the occurrences the schedules will yield that no run has generated yet. Nothing is written, so
// planners draw calendars of different years and filters at once. Functions throw DbError on a database
// failure.
namespace PmCalendar
{

// Weeks run Sunday to Saturday; week 1 holds 1 January, so a year has 53 weeks, or 54 when a leap year
// begins on a Saturday (2028).
int weekOfYear(const QDate &day);
int weeksInYear(int year);
// The first day of a week that lies in its year: 1 January for week 1, otherwise its Sunday.
QDate weekStart(int year, int week);
// The weeks whose first day falls in each month: first and last week of months 1 to 12.
struct MonthSpan {
    int month = 0;
    int firstWeek = 0;
    int lastWeek = 0;
};
QVector<MonthSpan> monthSpans(int year);

// The calendar is drawn for this year and ten years either side of it.
constexpr int kYearReach = 10;
bool yearAccepted(int year, int thisYear);

// The colour of an occurrence no work order exists for yet (0x00BBGGRR: yellow).
constexpr qlonglong kPlannedColor = 65535;

struct Filter {
    int year = 0;
    QString location;   // empty: every location
    QStringList trades; // WorkTradeIDs; empty: every trade
};

// One occurrence in the year: a PM work order, or one planned from a schedule (no order number).
struct Occurrence {
    QString pmNo, taskNo;
    QString workOrderNo;
    QDate start, end;
    int week = 0;
    QVariant trade; // WorkTradeID
    QString tradeName;
    QString location;
    QString assetNo;
    QString description; // of the asset, of the location when there is none
    int workStatus = 0;  // 0: planned
    QString statusText;
    QVariant color; // 0x00BBGGRR; null when the status has no colour in the legend
    double manHours = 0;
    bool planned() const { return workOrderNo.isEmpty(); }
};

// What a week of a line shows: nothing, or the colour of its last work order, or yellow when the week
// holds only planned occurrences.
struct Cell {
    bool used = false;
    bool planned = false;
    QVariant color;
};

// One line of the calendar per PM number and task, described by its first occurrence.
struct Line {
    QString pmNo, taskNo, tradeName, location, assetNo, description;
    QVector<Cell> cells; // weeks 1 … weeks
};

struct LegendEntry {
    int status = 0;
    QString text;
    qlonglong color = 0;
};

struct Calendar {
    int year = 0;
    int weeks = 0;
    QVector<Occurrence> occurrences; // by PM number, task, week and start
    QVector<Line> lines;
    QVector<double> manHours; // estimated labour hours of the occurrences of weeks 1 … weeks
    QVector<LegendEntry> legend;
};

// The first day the look-ahead walks from: the day after the last run; before any run the earlier of
// 1 January of the year and the earliest target start of an active schedule, so a schedule that fell
// due before the year still shows its occurrences in it.
QDate lookAheadFrom(QSqlDatabase db, int year);

// The calendar of the filter's year: its PM work orders (target start in the year) and the occurrences
// the schedules yield from lookAheadFrom through 31 December, only those of the year, filtered by the
// location and trades.
Calendar build(QSqlDatabase db, const Filter &filter, const PmGeneration::Progress &progress = {});

// The lines, man-hours and week count of occurrences of a year, in any order (build's last step).
void arrange(Calendar &calendar);

} // namespace PmCalendar
