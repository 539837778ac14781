// PM generation: a year of the plant's schedules previewed in memory, as "View PM" does.
#include "Bench.h"

#include "data/DbTime.h"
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
}
