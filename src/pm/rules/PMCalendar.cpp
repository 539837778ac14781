/*
 * Builds one year's PM calendar from two sources, both filtered by location and trade: work orders
 * whose target start falls in the year, and the occurrences that PM generation would plan from the
 * look-ahead start to 31 December. `arrange` then groups them into one line per PM and task, with
 * a cell per week and man-hours summed per week. Weeks start on Sunday, and week 1 is the possibly
 * partial week that holds 1 January. The lookup tables are read once per build into hashes.
 */
#include "pm/rules/PMCalendar.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace PmCalendar
{

namespace
{

// Days from the Sunday that opens week 1 to 1 January.
int leadDays(int year)
{
    // dayOfWeek runs from Monday 1 to Sunday 7, so % 7 makes Sunday 0. A year opening on a
    // Wednesday gives 3.
    return QDate(year, 1, 1).dayOfWeek() % 7;
}

QHash<QString, QString> pairs(QSqlDatabase db, const char *sql)
{
    // First column is the key and second the value; a repeated key keeps the last row read.
    QHash<QString, QString> out;
    QSqlQuery q = execStatement(db, SqlStatement(sql));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

QHash<QString, double> taskHours(QSqlDatabase db)
{
    // Tasks without an estimate are left out, so a later lookup of them yields 0.
    QHash<QString, double> out;
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT ChecklistNo, EstimatedLaborHours FROM pm_PMChecklist "
                                       "WHERE EstimatedLaborHours IS NOT NULL"));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toDouble());
    return out;
}

// What a planned occurrence needs of its schedule's asset: where the asset stands and its description.
struct AssetOfSchedule {
    QString location, description;
};

QHash<QString, AssetOfSchedule> assetsOfSchedules(QSqlDatabase db)
{
    // Only active schedules whose asset is on file appear; for others, the planned occurrence
    // keeps an empty location and description.
    QHash<QString, AssetOfSchedule> out;
    QSqlQuery q = execStatement(db, SqlStatement("SELECT s.PMNo, a.LocationNo, a.AssetDescription "
                                                 "FROM pm_PMSchedule s "
                                                 "INNER JOIN base_assets a ON a.AssetNumber = s.AssetNo "
                                                 "WHERE s.PMActive = -1"));
    while (q.next())
        out.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    return out;
}

bool passes(const Occurrence &o, const Filter &filter)
{
    // An empty location filter or an empty trade list accepts any value. With trades given, an
    // occurrence without a trade is refused.
    if (!filter.location.isEmpty() && o.location != filter.location)
        return false;
    return filter.trades.isEmpty() || (!o.trade.isNull() && filter.trades.contains(o.trade.toString()));
}

QVariant intOrNull(const QVariant &v)
{
    // Gives trades one integer form, so their text matches the filter and the trade-name keys; a
    // null stays null.
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

} // namespace

int weekOfYear(const QDate &day)
{
    // With 1 January on a Wednesday (lead 3), day 5 is the Sunday after it: (4 + 3) / 7 + 1 = 2.
    return (day.dayOfYear() - 1 + leadDays(day.year())) / 7 + 1;
}

int weeksInYear(int year)
{
    // The result is 53 or 54. A 366-day year opening on a Saturday gives (365 + 6) / 7 + 1 = 54.
    return weekOfYear(QDate(year, 12, 31));
}

QDate weekStart(int year, int week)
{
    const QDate first(year, 1, 1);
    // Week 1 starts on 1 January itself, not on the Sunday before. With lead 3, week 2 starts at 1
    // January + 7 − 3 days, the Sunday on 5 January.
    return week <= 1 ? first : first.addDays(7 * (week - 1) - leadDays(year));
}

QVector<MonthSpan> monthSpans(int year)
{
    QVector<MonthSpan> spans;
    const int weeks = weeksInYear(year);
    // A week belongs to the month of its first day, and consecutive weeks of one month merge into
    // one span.
    for (int w = 1; w <= weeks; ++w) {
        const int month = weekStart(year, w).month();
        if (spans.isEmpty() || spans.last().month != month)
            spans.append({month, w, w});
        else
            spans.last().lastWeek = w;
    }
    return spans;
}

bool yearAccepted(int year, int thisYear)
{
    return year >= thisYear - kYearReach && year <= thisYear + kYearReach;
}

QDate lookAheadFrom(QSqlDatabase db, int year)
{
    // After a generation run, planning starts the day after its end, since the earlier period is
    // already work orders. Without a run, it starts at the earliest active target start when that
    // lies before the year, else on 1 January.
    const PmGeneration::LastRun last = PmGeneration::lastRun(db);
    if (last.exists())
        return last.toDate.addDays(1);
    const QDate first(year, 1, 1);
    const QDate earliest = DbTime::toDate(
        firstValue(db, SqlStatement("SELECT MIN(TargetStartDate) FROM pm_PMSchedule WHERE PMActive = -1")));
    return earliest.isValid() && earliest < first ? earliest : first;
}

void arrange(Calendar &c)
{
    c.weeks = weeksInYear(c.year);
    // Sorting by PM and then task makes each line a consecutive run; week and start order the
    // occurrences inside it.
    std::sort(c.occurrences.begin(), c.occurrences.end(), [](const Occurrence &a, const Occurrence &b) {
        if (a.pmNo != b.pmNo)
            return a.pmNo < b.pmNo;
        if (a.taskNo != b.taskNo)
            return a.taskNo < b.taskNo;
        if (a.week != b.week)
            return a.week < b.week;
        return a.start < b.start;
    });
    c.lines.clear();
    c.manHours = QVector<double>(c.weeks, 0.0);
    for (const Occurrence &o : std::as_const(c.occurrences)) {
        // A line takes its location, asset and description from the first occurrence of its run in
        // sort order.
        if (c.lines.isEmpty() || c.lines.last().pmNo != o.pmNo || c.lines.last().taskNo != o.taskNo) {
            Line line{o.pmNo, o.taskNo, o.tradeName, o.location, o.assetNo, o.description, {}};
            line.cells.resize(c.weeks);
            c.lines.append(std::move(line));
        }
        Line &line = c.lines.last();
        if (line.tradeName.isEmpty())
            line.tradeName = o.tradeName;
        // An occurrence outside weeks 1 to c.weeks keeps its line but adds no cell and no hours.
        if (o.week < 1 || o.week > c.weeks)
            continue;
        Cell &cell = line.cells[o.week - 1];
        // A work order's cell takes its status colour and overwrites a planned mark or an earlier
        // order in that week. A planned occurrence marks only an empty cell, but its hours are
        // counted either way.
        if (!o.planned())
            cell = {true, false, o.color};
        else if (!cell.used)
            cell = {true, true, QVariant(kPlannedColor)};
        c.manHours[o.week - 1] += o.manHours;
    }
}

Calendar build(QSqlDatabase db, const Filter &filter, const PmGeneration::Progress &progress)
{
    Calendar c;
    c.year = filter.year;
    const QDate first(filter.year, 1, 1);
    const QDate last(filter.year, 12, 31);

    const QHash<QString, QString> trades = pairs(db, "SELECT WorkTradeID, WorkTrade FROM dict_worktrade");
    const QHash<QString, QString> locations =
        pairs(db, "SELECT LocationNo, LocationDescription FROM dict_location");
    auto tradeName = [&trades](const QVariant &trade) {
        return trade.isNull() ? QString() : trades.value(trade.toString());
    };

    {
        // The half-open range from 1 January to the day after 31 December keeps times on the last
        // day. A work order's own trade and location win over its schedule's.
        QSqlQuery q = execStatement(
            db, SqlStatement("SELECT w.WorkorderNo, w.PMNo, w.TaskNo, w.PMTarStartDate, w.PMTarCompDate, "
                             "w.WorkStatus, st.WorkStatus, lg.Color, COALESCE(w.WOTrade, p.PMWOTrade), "
                             "COALESCE(w.LocationNo, p.PhyLocationNo), w.AssetNo, a.AssetDescription, "
                             "c.EstimatedLaborHours "
                             "FROM base_workorders w "
                             "LEFT JOIN dict_workstatus st ON st.WorkStatusID = w.WorkStatus "
                             "LEFT JOIN pm_tblWOStatusLegend lg ON lg.WOStatusID = w.WorkStatus "
                             "LEFT JOIN pm_PMSchedule p ON p.PMNo = w.PMNo "
                             "LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo "
                             "LEFT JOIN pm_PMChecklist c ON c.ChecklistNo = w.TaskNo "
                             "WHERE w.PMTarStartDate >= :from AND w.PMTarStartDate < :toNext")
                    .bind(QStringLiteral(":from"), DbTime::value(first))
                    .bind(QStringLiteral(":toNext"), DbTime::dayAfter(last)));
        while (q.next()) {
            Occurrence o;
            o.workOrderNo = q.value(0).toString();
            o.pmNo = q.value(1).toString();
            o.taskNo = q.value(2).toString();
            o.start = DbTime::toDate(q.value(3));
            o.end = DbTime::toDate(q.value(4));
            o.week = weekOfYear(o.start);
            o.workStatus = q.value(5).toInt();
            o.statusText = q.value(6).toString();
            o.color = q.value(7).isNull() ? QVariant() : QVariant(q.value(7).toLongLong());
            o.trade = intOrNull(q.value(8));
            o.tradeName = tradeName(o.trade);
            o.location = q.value(9).toString();
            o.assetNo = q.value(10).toString();
            // An order without an asset is described by its location's description.
            o.description = o.assetNo.isEmpty() ? locations.value(o.location) : q.value(11).toString();
            o.manHours = q.value(12).toDouble();
            if (passes(o, filter))
                c.occurrences.append(std::move(o));
        }
    }

    const QDate from = lookAheadFrom(db, filter.year);
    // When the last run already reaches past the year, no preview is made.
    if (from <= last) {
        const PmGeneration::Preview ahead = PmGeneration::preview(db, from, last, progress);
        if (!ahead.occurrences.isEmpty()) {
            const QHash<QString, double> hours = taskHours(db);
            const QHash<QString, AssetOfSchedule> assets = assetsOfSchedules(db);
            c.occurrences.reserve(c.occurrences.size() + ahead.occurrences.size());
            for (const PmGeneration::Occurrence &p : ahead.occurrences) {
                const PmGeneration::Schedule &s = p.s;
                // A schedule planned from a completion may fall due before the look-ahead's start.
                if (s.targetStart.year() != filter.year)
                    continue;
                Occurrence o;
                o.pmNo = s.pmNo;
                o.taskNo = p.task;
                o.start = s.targetStart;
                o.end = s.targetComp;
                o.week = weekOfYear(o.start);
                o.trade = intOrNull(s.trade);
                o.tradeName = tradeName(o.trade);
                // Where the work order will stand: an asset's order at the asset's location.
                if (s.typePM == QLatin1String("1")) {
                    // Occurrences with TypePM "1" are asset orders; the others are located by
                    // their schedule's location.
                    const auto a = assets.constFind(s.pmNo);
                    o.assetNo = s.assetNo;
                    if (a != assets.cend()) {
                        o.location = a->location;
                        o.description = a->description;
                    }
                } else {
                    o.location = s.locationNo;
                    o.description = locations.value(s.locationNo);
                }
                // A task without an estimate counts 0 hours.
                o.manHours = hours.value(p.task);
                if (passes(o, filter))
                    c.occurrences.append(std::move(o));
            }
        }
    }

    {
        // Only statuses that have a legend colour enter the legend, ordered by status id.
        QSqlQuery q =
            execStatement(db, SqlStatement("SELECT s.WorkStatusID, s.WorkStatus, l.Color "
                                           "FROM dict_workstatus s INNER JOIN pm_tblWOStatusLegend l "
                                           "ON s.WorkStatusID = l.WOStatusID ORDER BY s.WorkStatusID"));
        while (q.next())
            c.legend.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toLongLong()});
    }

    // Arranging comes last, so both sources share lines and weekly totals.
    arrange(c);
    return c;
}

} // namespace PmCalendar
