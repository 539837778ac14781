// PM generation: a year of the plant's schedules previewed in memory, as "View PM" does.
#include "Bench.h"

#include "data/DbTime.h"
#include "pm/rules/PMForecast.h"
#include "pm/rules/PMGeneration.h"

namespace
{

// The year after the last run (or from today before the first run).
QDate yearStart(QSqlDatabase db)
{
    const QDate next = PmGeneration::nextRunStart(db);
    return next.isValid() ? next : QDate::currentDate();
}

} // namespace

void addPmOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const QDate from = yearStart(ctx.db);
    const QDate to = from.addYears(1).addDays(-1);
    Operation op;
    op.name = QStringLiteral("PM preview of one year (View PM, in memory)");
    op.targetMs = 1000;
    op.sameCount = false;
    op.note = QStringLiteral("program: the due occurrences of a year worked out in memory, nothing written; "
                             "bare: the active schedules and extra tasks read whole");
    op.program = [db = ctx.db, from, to] {
        return qint64(PmGeneration::preview(db, from, to).occurrences.size());
    };
    op.bare = [db = ctx.db] {
        return bareRows(db, SqlStatement("SELECT * FROM pm_PMSchedule WHERE PMActive = -1")) +
               bareRows(db, SqlStatement("SELECT * FROM PM_MultiplePM"));
    };
    ops << op;

    // The year after the one the next run starts in: every occurrence of it is simulated, walked from the
    // next run's start.
    const int year = from.year() + 1;
    Operation hours;
    hours.name = QStringLiteral("PM man-hours of one year by week (PM Man Hours, in memory)");
    hours.targetMs = 2000;
    hours.sameCount = false;
    hours.note = QStringLiteral("program: the year's PM orders summed by day and the occurrences after the "
                                "last run worked out in memory, by week; bare: the year's PM orders with "
                                "their task's hours summed by day, and the active schedules read whole");
    hours.program = [db = ctx.db, year] {
        const PmForecast::ManHours h = PmForecast::manHours(db, year);
        return qint64(h.orders + h.simulated);
    };
    hours.bare = [db = ctx.db, year] {
        return bareRows(db, SqlStatement("SELECT w.PMTarStartDate, SUM(c.EstimatedLaborHours) "
                                         "FROM base_workorders w LEFT JOIN pm_PMChecklist c "
                                         "ON c.ChecklistNo = w.TaskNo WHERE w.PMTarStartDate >= :from "
                                         "AND w.PMTarStartDate < :to GROUP BY w.PMTarStartDate")
                                .bind(QStringLiteral(":from"), DbTime::value(QDate(year, 1, 1)))
                                .bind(QStringLiteral(":to"), DbTime::value(QDate(year + 1, 1, 1)))) +
               bareRows(db, SqlStatement("SELECT * FROM pm_PMSchedule WHERE PMActive = -1"));
    };
    ops << hours;
}
