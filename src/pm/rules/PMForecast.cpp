/*
 * Works out, without writing anything, two views of upcoming preventive work: labour hours per
 * week of a year, and the parts a date range needs. Each view first reads the work orders already
 * in base_workorders, then adds what PmGeneration::preview would produce from the day after the
 * last run. The small loaders read task hours, part stock facts and task materials into hashes
 * keyed by key(), so numbers typed in different case or with spaces still match. materialForecast
 * accumulates each part's need in due-date order through an index permutation, then re-sorts the
 * lines for display.
 */
#include "pm/rules/PMForecast.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "inventory/rules/StockCodeRules.h"
#include "pm/rules/PMCalendar.h"
#include "pm/rules/PMGeneration.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace PmForecast
{

namespace
{

// Tasks are matched as the database matches keys typed in either case.
QString key(const QString &no)
{
    // For example " Pm-01 " and "PM-01" give the same key. Every hash in this file is filled and
    // looked up through key().
    return no.trimmed().toCaseFolded();
}

// Estimated labour hours per task. A task number that appears twice, differing only in case, keeps
// the row read last, because insert replaces. Callers use value(), so a task with no checklist row
// counts as 0 hours.
QHash<QString, double> taskHours(QSqlDatabase db)
{
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT ChecklistNo, EstimatedLaborHours FROM pm_PMChecklist"));
    QHash<QString, double> out;
    while (q.next())
        out.insert(key(q.value(0).toString()), q.value(1).toDouble());
    return out;
}

// Parts any task uses, as the condition on a table's part column: the balances and orders of those only.
SqlStatement taskParts(const QString &partColumn)
{
    // The condition starts with WHERE, so it must follow a table or alias directly. In partFacts
    // the pending-order subquery then continues it with AND.
    return SqlStatement(QStringLiteral(" WHERE %1 IN (SELECT PartNo FROM po_checklistInv)").arg(partColumn));
}

// parts.value() returns this default for an unknown part: empty description, zero balance and zero
// on order.
struct PartFacts {
    QString description;
    double balance = 0;
    double onOrder = 0;
};

// Description, stock balance and quantity on order of every part a task uses, in one grouped statement.
QHash<QString, PartFacts> partFacts(QSqlDatabase db)
{
    // The rows come from stock codes restricted to the parts of tasks. COALESCE gives 0 for a part
    // that has no balance row or no pending order.
    SqlStatement st("SELECT sc.StockNo, sc.StockDescription, COALESCE(bal.Balance, 0), "
                    "COALESCE(ordered.Qty, 0) FROM base_stockcode sc LEFT JOIN ");
    st.append(StockCodeRules::balancesTable(taskParts));
    st += QStringLiteral(" bal ON bal.StockNo = sc.StockNo "
                         "LEFT JOIN (SELECT p.PartNo, SUM(p.Balance) AS Qty FROM PartNoWithPendingPO p");
    st.append(taskParts(QStringLiteral("p.PartNo")));
    // Only positive remaining balances of pending orders are summed as on order, grouped per part.
    st += QStringLiteral(" AND p.Balance > 0 GROUP BY p.PartNo) ordered ON ordered.PartNo = sc.StockNo");
    st.append(taskParts(QStringLiteral("sc.StockNo")));
    QSqlQuery q = execStatement(db, st);
    QHash<QString, PartFacts> out;
    while (q.next())
        out.insert(key(q.value(0).toString()),
                   PartFacts{q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    return out;
}

// One material row of a task: the part and the quantity one occurrence uses.
struct TaskPart {
    QString partNo;
    double qty = 0;
};

QHash<QString, QVector<TaskPart>> taskMaterials(QSqlDatabase db)
{
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT ChecklistNo, PartNo, Qty FROM po_checklistInv ORDER BY PartNo"));
    QHash<QString, QVector<TaskPart>> out;
    while (q.next())
        out[key(q.value(0).toString())].append(TaskPart{q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

} // namespace

bool yearAccepted(int year, int thisYear)
{
    // The bounds come on top of the calendar's own year reach.
    return year > 1900 && year < 9999 && PmCalendar::yearAccepted(year, thisYear);
}

QString weekTitle(int year, int week)
{
    return PmCalendar::weekStart(year, week).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("(%1)").arg(week);
}

double ManHours::total() const
{
    // An empty hours vector gives 0.0.
    return std::accumulate(hours.cbegin(), hours.cend(), 0.0);
}

ManHours manHours(QSqlDatabase db, int year)
{
    const QDate first(year, 1, 1), last(year, 12, 31);
    ManHours out;
    out.year = year;
    // One slot per week. weekOfYear gives 1 … weeksInYear, so weekOfYear(day) - 1 stays a valid
    // index for a day of the year.
    out.hours.fill(0.0, PmCalendar::weeksInYear(year));

    // The orders already raised, summed by day: a year has few days, however many orders it holds.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT w.PMTarStartDate, SUM(COALESCE(c.EstimatedLaborHours, 0)), COUNT(*) "
                         "FROM base_workorders w LEFT JOIN pm_PMChecklist c ON c.ChecklistNo = w.TaskNo "
                         "WHERE w.PMTarStartDate >= :from AND w.PMTarStartDate < :toNext "
                         "AND COALESCE(w.WorkStatus, 0) <> 3 GROUP BY w.PMTarStartDate")
                .bind(QStringLiteral(":from"), DbTime::value(first))
                .bind(QStringLiteral(":toNext"), DbTime::dayAfter(last)));
    // The range is half-open up to dayAfter(last), so an order on 31 December is included.
    // COALESCE counts orders with no status, and only status 3 is left out. An order whose task
    // has no checklist row still adds to COUNT(*) but adds no hours.
    while (q.next()) {
        const QDate day = DbTime::toDate(q.value(0));
        // This skip keeps the week index inside hours.
        if (day.year() != year)
            continue;
        // For example an order on 1 January is week 1, so its hours go to hours[0].
        out.hours[PmCalendar::weekOfYear(day) - 1] += q.value(1).toDouble();
        out.orders += q.value(2).toInt();
    }

    // What the runs after the last one would raise in the year.
    const QDate start = PmCalendar::lookAheadFrom(db, year);
    // When the last run already reaches past 31 December, the start lies after last. Only the
    // raised orders count then.
    if (start > last)
        return out;
    const QHash<QString, double> hours = taskHours(db);
    // The start can be earlier than 1 January, so the preview may yield days of earlier years.
    // Those are dropped below.
    const PmGeneration::Preview preview = PmGeneration::preview(db, start, last);
    for (const PmGeneration::Occurrence &o : preview.occurrences) {
        const QDate day = o.s.targetStart;
        if (!day.isValid() || day.year() != year)
            continue;
        out.hours[PmCalendar::weekOfYear(day) - 1] += hours.value(key(o.task));
        // This counts occurrences, not hours. A task missing from the checklist table adds one
        // here and 0 hours above.
        out.simulated += 1;
    }
    return out;
}

QVector<MaterialLine> materialForecast(QSqlDatabase db, const QDate &from, const QDate &to)
{
    QVector<MaterialLine> lines;
    const QHash<QString, PartFacts> parts = partFacts(db);
    // Fills description, balance and on-order quantity from partFacts. A part with no stock code
    // row gets an empty description and zeros.
    auto addLine = [&](MaterialLine line) {
        const PartFacts facts = parts.value(key(line.partNo));
        line.description = facts.description;
        line.balance = facts.balance;
        line.onOrder = facts.onOrder;
        lines.append(line);
    };

    // Open preventive work orders of the range with the parts of their tasks.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT w.WorkorderNo, w.PMNo, COALESCE(ps.PMName, w.ProblemDescription), w.TaskNo, "
                         "w.AssetNo, w.LocationNo, w.PMTarStartDate, ci.PartNo, ci.Qty "
                         "FROM base_workorders w "
                         "INNER JOIN po_checklistInv ci ON ci.ChecklistNo = w.TaskNo "
                         "LEFT JOIN pm_PMSchedule ps ON ps.PMNo = w.PMNo "
                         "WHERE w.WorkType IN (2, 7) AND COALESCE(w.WorkStatus, 1) NOT IN (2, 3) "
                         "AND w.PMTarStartDate >= :from AND w.PMTarStartDate < :toNext")
                .bind(QStringLiteral(":from"), DbTime::value(from))
                .bind(QStringLiteral(":toNext"), DbTime::dayAfter(to)));
    // Each row is one part of one open order. The INNER JOIN drops orders whose task lists no
    // materials. A null status counts as 1, so such orders stay in.
    while (q.next()) {
        MaterialLine line;
        line.workOrderNo = q.value(0).toString();
        line.pmNo = q.value(1).toString();
        line.pmName = q.value(2).toString();
        line.taskNo = q.value(3).toString();
        line.assetNo = q.value(4).toString();
        line.locationNo = q.value(5).toString();
        line.targetStart = DbTime::toDate(q.value(6));
        line.partNo = q.value(7).toString();
        line.qty = q.value(8).toDouble();
        addLine(line);
    }

    // The occurrences of the runs still to come, while the last run has not passed the range.
    const PmGeneration::LastRun last = PmGeneration::lastRun(db);
    // For example, if the last run ended 30 June and to is 31 December, occurrences are simulated
    // from 1 July.
    if (!last.exists() || last.toDate <= to) {
        const QDate start =
            last.exists() ? last.toDate.addDays(1) : PmCalendar::lookAheadFrom(db, from.year());
        const PmGeneration::Preview preview = PmGeneration::preview(db, start, to);
        const QHash<QString, QVector<TaskPart>> materials = taskMaterials(db);
        for (const PmGeneration::Occurrence &o : preview.occurrences) {
            const QDate day = o.s.targetStart;
            // The preview may start before from, so days outside [from, to] are dropped. Kind "5"
            // is left out entirely.
            if (o.s.kind == QLatin1String("5") || !day.isValid() || day < from || day > to)
                continue;
            const auto found = materials.constFind(key(o.task));
            // A task without materials yields no lines.
            if (found == materials.constEnd())
                continue;
            for (const TaskPart &p : *found) {
                MaterialLine line;
                line.pmNo = o.s.pmNo;
                line.pmName = o.s.pmName;
                line.taskNo = o.task;
                line.assetNo = o.s.assetNo;
                line.locationNo = o.s.locationNo;
                line.targetStart = day;
                line.partNo = p.partNo;
                line.qty = p.qty;
                addLine(line);
            }
        }
    }

    // Each part's need accumulates in the order the work falls due; orders raised before simulated ones.
    QVector<int> byDate(lines.size());
    std::iota(byDate.begin(), byDate.end(), 0);
    // Indices are sorted instead of lines, because the lines are sorted again differently for
    // display. Ties that every key leaves equal keep insertion order, since the sort is stable.
    std::stable_sort(byDate.begin(), byDate.end(), [&lines](int a, int b) {
        const MaterialLine &x = lines[a], &y = lines[b];
        if (x.targetStart != y.targetStart)
            return x.targetStart < y.targetStart;
        if (x.pmNo != y.pmNo)
            return x.pmNo < y.pmNo;
        if (x.workOrderNo.isEmpty() != y.workOrderNo.isEmpty())
            return !x.workOrderNo.isEmpty();
        return x.workOrderNo < y.workOrderNo;
    });
    QHash<QString, double> need;
    for (int i : byDate) {
        MaterialLine &line = lines[i];
        // Need is keyed by key(partNo), so case variants of a part share one running total.
        double &sum = need[key(line.partNo)];
        sum += line.qty;
        // For example, with balance 10 and two lines needing 4 then 8: cumulative becomes 4 then
        // 12, and variance becomes 6 then -2.
        line.cumulative = sum;
        line.variance = line.balance - sum;
    }

    // Using cumulative as the last key keeps a part's same-day lines of one PM in the order they
    // accumulated.
    std::stable_sort(lines.begin(), lines.end(), [](const MaterialLine &x, const MaterialLine &y) {
        if (x.pmNo != y.pmNo)
            return x.pmNo < y.pmNo;
        if (x.partNo != y.partNo)
            return x.partNo < y.partNo;
        if (x.targetStart != y.targetStart)
            return x.targetStart < y.targetStart;
        return x.cumulative < y.cumulative;
    });
    return lines;
}

} // namespace PmForecast
