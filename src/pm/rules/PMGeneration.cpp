/*
 * Turns active PM schedules into occurrences over a date range, then either only previews them or
 * generates work orders from them. runPass loads the due schedules and their extra tasks.
 * occurrencesOf walks each in-memory schedule forward, emitting copies and advancing counters and
 * dates, and taskOfOccurrence picks each occurrence's task. preview discards the advanced state.
 * generate holds one transaction with counter and numbering locks, and runs in order: resolve the
 * range against the last run, check assets and locations, write back advanced schedules through
 * staging tables, reserve order numbers, fill pm_PMGenerate, then insert orders, assignees, task
 * steps, status history and the run's dates from that list. The remaining functions serve range
 * checks, overdue queries and preview grids.
 */
#include "pm/rules/PMGeneration.h"

#include "pm/rules/PMBatchInsert.h"
#include "pm/rules/PMScheduleRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "work/rules/WorkOrderRules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <algorithm>
#include <memory>

namespace PmGeneration
{

namespace
{

int toInt(const QVariant &v)
{
    // Null becomes 0. Otherwise QVariant::toInt applies, which also gives 0 for text that does not
    // convert.
    return v.isNull() ? 0 : v.toInt();
}

QVariant intOrNull(const QVariant &v)
{
    // A null stays a typed null int, so PMWOTrade is stored as NULL rather than 0.
    return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
}

QVariant dateValue(const QDate &d)
{
    return DbTime::value(d);
}

// The schedules that can yield an occurrence in [from, to]: repeat kinds whose target start lies in
// the range, and kind "2" on its first occurrence or with an actual completion to plan from.
SqlStatement dueFilter(const QDate &from, const QDate &to)
{
    // Active means PMActive = -1. The kind "2" branch never uses :from, so a first occurrence
    // whose target start lies before the range still counts. This matches the due test in
    // occurrencesOf.
    return SqlStatement(
               " WHERE PMActive = -1 AND ("
               "(TypePMgen IN ('1', '3', '4', '5') AND TargetStartDate >= :from "
               "AND TargetStartDate < :toNext) OR "
               "(TypePMgen = '2' AND ((COALESCE(PMCounter, 0) = 1 AND TargetStartDate < :toNext) OR "
               "(COALESCE(PMCounter, 0) <> 1 AND ActualCompDate IS NOT NULL AND NextDate < :toNext))))")
        .bind(QStringLiteral(":from"), dateValue(from))
        .bind(QStringLiteral(":toNext"), DbTime::dayAfter(to));
}

QVector<Schedule> loadSchedules(QSqlDatabase db, const QDate &from, const QDate &to)
{
    SqlStatement st(
        QStringLiteral("SELECT PMNo, PMName, TypePMgen, TypePM, AssetNo, PhyLocationNo, ChecklistNo, "
                       "PMWOTrade, StartDate, TargetStartDate, TargetCompDate, NextDate, "
                       "ActualCompDate, PMCounter, PeriodDays, Frequency, FreqUnits, WeekofMonth, "
                       "DayofWeek, PMMultiple FROM pm_PMSchedule"));
    st.append(dueFilter(from, to));
    // Ordering by PMNo sets the walk order, so occurrences come by schedule, then date.
    // checkBeforeGenerating reports its first failure in that order.
    st += QStringLiteral(" ORDER BY PMNo");
    QSqlQuery q = execStatement(db, st);
    QVector<Schedule> out;
    while (q.next()) {
        Schedule s;
        s.pmNo = q.value(0).toString();
        s.pmName = q.value(1).toString();
        // The kind is trimmed because every later comparison with "1" … "5" is exact.
        s.kind = q.value(2).toString().trimmed();
        s.typePM = q.value(3).toString();
        s.assetNo = q.value(4).toString();
        s.locationNo = q.value(5).toString();
        s.checklistNo = q.value(6).toString();
        s.trade = q.value(7);
        s.startDate = DbTime::toDate(q.value(8));
        s.targetStart = DbTime::toDate(q.value(9));
        s.targetComp = DbTime::toDate(q.value(10));
        s.nextDate = DbTime::toDate(q.value(11));
        s.actualComp = DbTime::toDate(q.value(12));
        s.pmCounter = toInt(q.value(13));
        s.periodDays = toInt(q.value(14));
        s.frequency = toInt(q.value(15));
        s.freqUnits = toInt(q.value(16));
        s.weekOfMonth = toInt(q.value(17));
        s.dayOfWeek = toInt(q.value(18));
        // Any non-zero PMMultiple means the schedule draws on extra tasks.
        s.multiple = toInt(q.value(19)) != 0;
        out.append(s);
    }
    return out;
}

// The extra tasks of the due schedules that use them, by schedule, in table order.
QHash<QString, QVector<ExtraTaskState>> loadExtraTasks(QSqlDatabase db, const QDate &from, const QDate &to)
{
    SqlStatement st(QStringLiteral("SELECT MPmID, MPMNo, MTaskNo, MSeq, MStartDateCount, MScount, MPMCounter "
                                   "FROM PM_MultiplePM WHERE MPMNo IN (SELECT PMNo FROM pm_PMSchedule"));
    st.append(dueFilter(from, to));
    // Only schedules with PMMultiple set are read. Ordering by MPmID decides which extra task wins
    // when two match one occurrence.
    st += QStringLiteral(" AND COALESCE(PMMultiple, 0) <> 0) ORDER BY MPmID");
    QSqlQuery q = execStatement(db, st);
    QHash<QString, QVector<ExtraTaskState>> out;
    while (q.next()) {
        ExtraTaskState e;
        e.id = q.value(0).toLongLong();
        e.pmNo = q.value(1).toString();
        e.taskNo = q.value(2).toString();
        e.seq = toInt(q.value(3));
        e.startCount = toInt(q.value(4));
        e.scount = toInt(q.value(5));
        e.pmCounter = toInt(q.value(6));
        // Keyed by the case-folded PM number, the same key runPass looks up, so case differences
        // between the two tables still match.
        out[e.pmNo.toCaseFolded()].append(e);
    }
    return out;
}

// The task of the schedule's current occurrence; advances the extra tasks that it uses.
QString taskOfOccurrence(const Schedule &s, QVector<ExtraTaskState> &extras)
{
    QString task = s.checklistNo;
    if (!s.multiple)
        return task;
    for (ExtraTaskState &e : extras) {
        // For example, with startCount 3 and seq 4: scount is reset to 3 on the schedule's first
        // occurrence and while the extra task's own counter is still 1. The extra task then takes
        // occurrences 3, 7, 11 …, and the schedule's checklist takes the others.
        if (s.pmCounter == 1 || e.pmCounter == 1) {
            e.scount = e.startCount;
            e.changed = true;
        }
        if (s.pmCounter == e.scount) {
            task = e.taskNo; // a later extra task on the same occurrence wins
            e.scount += e.seq;
            e.pmCounter += 1;
            e.changed = true;
        }
    }
    return task;
}

void checkProgress(const Progress &progress, int done, int total)
{
    // An empty callback skips the check. A callback that returns false throws Cancelled.
    if (progress && !progress(done, total))
        throw Cancelled();
}

// The schedules and extra tasks the pass moved, as they are to be stored.
struct Advanced {
    // Schedules in their advanced state, and only the extra tasks flagged changed.
    QVector<Schedule> schedules;
    QVector<ExtraTaskState> extras;
};

// The pass in memory: reads the due schedules and walks them. Nothing is written.
QVector<Occurrence> runPass(QSqlDatabase db, const QDate &from, const QDate &to, bool clearActual,
                            const Progress &progress, Advanced *advanced)
{
    QVector<Schedule> schedules = loadSchedules(db, from, to);
    QHash<QString, QVector<ExtraTaskState>> extras = loadExtraTasks(db, from, to);
    const int total = int(schedules.size());
    checkProgress(progress, 0, total);

    QVector<Occurrence> occurrences;
    QVector<ExtraTaskState> none;
    for (int i = 0; i < schedules.size(); ++i) {
        Schedule &s = schedules[i];
        auto found = extras.find(s.pmNo.toCaseFolded());
        QVector<ExtraTaskState> &ex = found == extras.end() ? none : *found;
        const QVector<Occurrence> mine = occurrencesOf(s, ex, from, to, clearActual);
        // Only schedules that yielded something are written back, so the others keep their stored
        // counters and dates.
        if (!mine.isEmpty()) {
            occurrences += mine;
            if (advanced) {
                advanced->schedules.append(s);
                for (const ExtraTaskState &e : ex)
                    if (e.changed)
                        advanced->extras.append(e);
            }
        }
        none.clear();
        // Progress is reported every 1,000 schedules, and again at the end.
        if (i % 1000 == 999)
            checkProgress(progress, i + 1, total);
    }
    checkProgress(progress, total, total);
    return occurrences;
}

// The advanced schedules and extra tasks, staged and written back in one statement each.
void storeAdvanced(QSqlDatabase db, const Advanced &advanced)
{
    // Extra tasks are only collected together with their schedule, so this early return covers
    // both tables.
    if (advanced.schedules.isEmpty())
        return;
    // Column types come from the database's dialect, so the staging definitions fit the engine in
    // use.
    const auto dialect = Dialect::forDatabase(db);
    const QString text = dialect->columnType(ColumnType::Text);
    const QString integer = dialect->columnType(ColumnType::Integer);
    const QString date = dialect->columnType(ColumnType::DateTime);
    freshStagingTable(
        db, QStringLiteral("karv_pm_advanced"),
        QStringLiteral("PMNo %1 PRIMARY KEY, PMCounter %2, TargetStartDate %3, TargetCompDate %3, "
                       "NextDate %3, ActualCompDate %3")
            .arg(text, integer, date));
    {
        // The block scope ends the inserter after finish(), before the UPDATE reads the staging
        // table.
        PMBatchInsert insert(db, QStringLiteral("karv_pm_advanced"),
                             {QStringLiteral("PMNo"), QStringLiteral("PMCounter"),
                              QStringLiteral("TargetStartDate"), QStringLiteral("TargetCompDate"),
                              QStringLiteral("NextDate"), QStringLiteral("ActualCompDate")});
        for (const Schedule &s : advanced.schedules)
            insert.add({s.pmNo, s.pmCounter, dateValue(s.targetStart), dateValue(s.targetComp),
                        dateValue(s.nextDate), dateValue(s.actualComp)});
        insert.finish();
    }
    // A single UPDATE … FROM joined on PMNo writes every advanced schedule at once.
    execStatement(db, SqlStatement("UPDATE pm_PMSchedule SET PMCounter = a.PMCounter, "
                                   "TargetStartDate = a.TargetStartDate, TargetCompDate = a.TargetCompDate, "
                                   "NextDate = a.NextDate, ActualCompDate = a.ActualCompDate "
                                   "FROM karv_pm_advanced a WHERE a.PMNo = pm_PMSchedule.PMNo"));
    if (advanced.extras.isEmpty())
        return;
    freshStagingTable(
        db, QStringLiteral("karv_pm_extra_advanced"),
        QStringLiteral("MPmID %1 PRIMARY KEY, MPMNo %2, MScount %1, MPMCounter %1").arg(integer, text));
    {
        PMBatchInsert insert(db, QStringLiteral("karv_pm_extra_advanced"),
                             {QStringLiteral("MPmID"), QStringLiteral("MPMNo"), QStringLiteral("MScount"),
                              QStringLiteral("MPMCounter")});
        for (const ExtraTaskState &e : advanced.extras)
            insert.add({e.id, e.pmNo, e.scount, e.pmCounter});
        insert.finish();
    }
    // Rows must match on both the id and the PM number.
    execStatement(db, SqlStatement("UPDATE PM_MultiplePM SET MScount = a.MScount, MPMCounter = a.MPMCounter "
                                   "FROM karv_pm_extra_advanced a "
                                   "WHERE a.MPmID = PM_MultiplePM.MPmID AND a.MPMNo = PM_MultiplePM.MPMNo"));
}

// The list of the run (pm_PMGenerate), each occurrence with the number of the order raised for it.
void storeGenerationList(QSqlDatabase db, const QVector<Occurrence> &occurrences, const QStringList &numbers,
                         const Progress &progress)
{
    // The column order here must match the value order in insert.add below.
    PMBatchInsert insert(
        db, QStringLiteral("pm_PMGenerate"),
        {QStringLiteral("PMNo"), QStringLiteral("PMName"), QStringLiteral("PMWONo"),
         QStringLiteral("PMWOraise"), QStringLiteral("ChecklistNo"), QStringLiteral("AssetNo"),
         QStringLiteral("PhyLocationNo"), QStringLiteral("StartDate"), QStringLiteral("TargetStartdate"),
         QStringLiteral("TargetCompDate"), QStringLiteral("NextDate"), QStringLiteral("TypePMgen"),
         QStringLiteral("TypePM"), QStringLiteral("PMCounter"), QStringLiteral("PeriodDays"),
         QStringLiteral("Frequency"), QStringLiteral("ActualCompDate"), QStringLiteral("PMWOTrade")});
    const int total = int(occurrences.size());
    for (int i = 0; i < total; ++i) {
        const Occurrence &o = occurrences.at(i);
        const Schedule &s = o.s;
        // numbers.at(i) pairs occurrence i with the i-th reserved number, so numbers needs at
        // least one entry per occurrence. Kind "2" stores no next date.
        insert.add({s.pmNo, s.pmName, numbers.at(i), yesNoValue(true), textOrNull(o.task),
                    textOrNull(s.assetNo), textOrNull(s.locationNo), dateValue(s.startDate),
                    dateValue(s.targetStart), dateValue(s.targetComp),
                    dateValue(s.kind == QLatin1String("2") ? QDate() : s.nextDate), s.kind,
                    textOrNull(s.typePM), s.pmCounter, s.periodDays, s.frequency, dateValue(s.actualComp),
                    intOrNull(s.trade)});
        // Progress is reported every 5,000 rows.
        if (i % 5000 == 4999)
            checkProgress(progress, i + 1, total);
    }
    insert.finish();
}

QSet<QString> keysOf(QSqlDatabase db, const char *sql)
{
    // Keys are kept exactly as read, untrimmed and case-sensitive, so the existence checks compare
    // exact strings.
    QSet<QString> keys;
    QSqlQuery q = execStatement(db, SqlStatement(sql));
    while (q.next())
        keys.insert(q.value(0).toString());
    return keys;
}

QHash<QString, QString> descriptionsOf(QSqlDatabase db, const char *sql)
{
    QHash<QString, QString> out;
    QSqlQuery q = execStatement(db, SqlStatement(sql));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

} // namespace

LastRun lastRun(QSqlDatabase db)
{
    // maxGenDate gives the id of the latest run. With no row, run keeps invalid dates.
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT a.DateGenerate, a.FromDate, a.ToDate FROM pm_PMGenDates a "
                                       "INNER JOIN maxGenDate b ON a.PMGenerationID = b.maxid"));
    LastRun run;
    if (q.next()) {
        run.dateGenerate = DbTime::toDate(q.value(0));
        run.fromDate = DbTime::toDate(q.value(1));
        run.toDate = DbTime::toDate(q.value(2));
    }
    return run;
}

QVector<Occurrence> occurrencesOf(Schedule &s, QVector<ExtraTaskState> &extras, const QDate &from,
                                  const QDate &to, bool clearActual)
{
    QVector<Occurrence> out;
    // Each emitted occurrence copies the schedule in its current state. Choosing its task also
    // advances the extra tasks.
    auto emitOne = [&] { out.append(Occurrence{s, taskOfOccurrence(s, extras)}); };

    // A kind "2" schedule yields at most one occurrence per pass. It waits for a completion before
    // the next one.
    if (s.kind == QLatin1String("2")) {
        const bool due = s.pmCounter == 1
                             ? s.targetStart.isValid() && s.targetStart <= to
                             : s.actualComp.isValid() && s.nextDate.isValid() && s.nextDate <= to;
        if (!due)
            return out;
        if (s.actualComp.isValid() && s.nextDate.isValid()) {
            // Planned from the completion of the previous order: its next date is the new target start.
            s.targetStart = s.nextDate;
            s.targetComp = PmSchedules::targetCompletion(s.kind, s.targetStart, s.periodDays);
            // Only generate clears the completion, so a later pass again waits for a new
            // completion. Previews keep it.
            if (clearActual)
                s.actualComp = QDate();
        } else if (s.pmCounter != 1) {
            return out;
        }
        emitOne();
        // The counter moves after the copy, so the emitted occurrence keeps its own counter.
        s.pmCounter += 1;
        return out;
    }

    // Any other kind yields nothing and keeps its state.
    if (s.kind != QLatin1String("1") && s.kind != QLatin1String("3") && s.kind != QLatin1String("4") &&
        s.kind != QLatin1String("5"))
        return out;

    // A target start before from is neither emitted nor advanced. For a target start inside the
    // range, each step emits, moves the target start to the old next date, then derives a new next
    // date by kind.
    while (s.targetStart.isValid() && s.targetStart >= from && s.targetStart <= to) {
        emitOne();
        const QDate oldStart = s.targetStart;
        const QDate oldNext = s.nextDate;
        s.pmCounter += 1;
        s.targetStart = oldNext;
        s.targetComp = PmSchedules::targetCompletion(s.kind, s.targetStart, s.periodDays);
        if (s.kind == QLatin1String("1")) {
            s.nextDate = PmSchedules::nextDateInterval(s.targetStart,
                                                       PmSchedules::intervalDays(s.freqUnits, s.frequency));
        } else if (s.kind == QLatin1String("3")) {
            // Kind "3" takes the weekday position of the month that lies frequency months after
            // the old next date.
            s.nextDate = oldNext.isValid()
                             ? PmSchedules::NthWeekdayOfMonth(oldNext.year(), oldNext.month() + s.frequency,
                                                              s.dayOfWeek, s.weekOfMonth)
                             : QDate();
        } else {
            // Kinds "4" and "5" add frequency months to the new target start.
            s.nextDate =
                s.targetStart.isValid() ? PmSchedules::addMonths(s.targetStart, s.frequency) : QDate();
        }
        // A schedule that does not move forward (an interval of nothing) would repeat the same day.
        if (!s.targetStart.isValid() || s.targetStart <= oldStart)
            break;
    }
    return out;
}

bool holdsDatabaseLong(int occurrences)
{
    // Measured on this machine kind (20 daily schedules over a year, 7,300 occurrences): about 2,000
    // occurrences a second on PostgreSQL, 20,000 on SQLite. The slower engine sets the estimate, which
    // leaves SQLite room for a slower disk. Long: more than half of what a waiting seat puts up with.
    constexpr qint64 occurrencesPerSecond = 2000;
    // For example, 7,300 occurrences estimate 7,300 × 1,000 / 2,000 = 3,650 ms. That counts as
    // long when it exceeds half of seatLockWaitMs.
    return qint64(occurrences) * 1000 / occurrencesPerSecond > Dialect::seatLockWaitMs / 2;
}

Preview preview(QSqlDatabase db, const QDate &from, const QDate &to, const Progress &progress)
{
    Preview p;
    p.from = from;
    p.to = to;
    // clearActual is false and no Advanced is collected, so nothing is written.
    p.occurrences = runPass(db, from, to, false, progress, nullptr);
    return p;
}

// For example, if the last run ended 30 June: a request from 15 June Overlaps, from 5 July
// LeavesGap, and from 1 July or none resolves to 1 July. That gives Go, or NothingToDo when
// through is before 1 July. Without a run, a start must be given.
RangeVerdict resolveRange(const LastRun &last, const QDate &requestedFrom, const QDate &through, QDate *from)
{
    *from = requestedFrom;
    if (!last.exists())
        return requestedFrom.isValid() ? RangeVerdict::Go : RangeVerdict::NeedsStart;
    const QDate next = last.toDate.addDays(1);
    if (requestedFrom.isValid() && requestedFrom < next)
        return RangeVerdict::Overlaps;
    if (requestedFrom.isValid() && requestedFrom > next)
        return RangeVerdict::LeavesGap;
    *from = next;
    return through < next ? RangeVerdict::NothingToDo : RangeVerdict::Go;
}

QDate nextRunStart(QSqlDatabase db)
{
    const LastRun last = lastRun(db);
    // An invalid date means no run exists yet.
    return last.exists() ? last.toDate.addDays(1) : QDate();
}

SqlStatement overdueCondition(const QString &alias, const QDate &nextFrom)
{
    // "1 = 0" matches nothing, so callers can still append the condition.
    if (!nextFrom.isValid())
        return SqlStatement("1 = 0");
    // Calendar kinds only: a kind "2" schedule waits for a completion, whatever its target start.
    return SqlStatement(QStringLiteral("(%1.PMActive = -1 AND %1.TypePMgen IN ('1', '3', '4', '5') "
                                       "AND %1.TargetStartDate < :overdueFrom)")
                            .arg(alias))
        .bind(QStringLiteral(":overdueFrom"), dateValue(nextFrom));
}

QVector<Overdue> overdueSchedules(QSqlDatabase db, const QDate &nextFrom)
{
    QVector<Overdue> out;
    if (!nextFrom.isValid())
        return out;
    SqlStatement st("SELECT s.PMNo, s.TargetStartDate FROM pm_PMSchedule s WHERE ");
    st.append(overdueCondition(QStringLiteral("s"), nextFrom));
    st += QStringLiteral(" ORDER BY s.PMNo");
    QSqlQuery q = execStatement(db, st);
    while (q.next())
        out.append({q.value(0).toString(), DbTime::toDate(q.value(1))});
    return out;
}

Refusal checkBeforeGenerating(QSqlDatabase db, const QVector<Occurrence> &occurrences)
{
    // A blank work order number refuses the run even when there are no occurrences. It is checked
    // first.
    if (firstValue(db, SqlStatement("SELECT COUNT(*) FROM base_workorders WHERE TRIM(WorkorderNo) = ''"))
            .toInt() > 0)
        return {QStringLiteral("MESSAGE_PMGEN_WONOISEMPTY"), QString()};
    if (occurrences.isEmpty())
        return {};
    const QSet<QString> assets = keysOf(db, "SELECT AssetNumber FROM base_assets");
    const QSet<QString> locations = keysOf(db, "SELECT LocationNo FROM dict_location");
    // The first occurrence in the order the preview grids show them (by schedule, then date).
    for (const Occurrence &o : occurrences) {
        const Schedule &s = o.s;
        // The asset takes precedence. The location is checked only when no asset is set, and a
        // schedule with neither is refused. Only the first failure is returned.
        if (!s.assetNo.isEmpty()) {
            if (!assets.contains(s.assetNo))
                return {QStringLiteral("MESSAGE_PMGEN_ASSETNOTEXISTS"), s.assetNo};
        } else if (s.locationNo.isEmpty()) {
            return {QStringLiteral("MESSAGE_PMGEN_ALLNOTEXISTS"), QString()};
        } else if (!locations.contains(s.locationNo)) {
            return {QStringLiteral("MESSAGE_PMGEN_LOCATIONNOTEXISTS"), s.locationNo};
        }
    }
    return {};
}

Result generate(QSqlDatabase db, const QDate &requestedFrom, const QDate &to, const QString &employeeNo,
                const QDate &today, const Progress &progress)
{
    TransactionGuard tx(db);
    // Runs follow each other without overlap, also when another seat or the command generated meanwhile.
    tx.lockCounter(QStringLiteral("pm_PMGenDates.PMGenerationID"));
    // Every series the run numbers from, before the first schedule row is written: locks go series
    // first, then documents (closing an order holds the status history, then writes its schedule).
    Numbering::workOrders().lock(db);
    Numbering::statusHistory().lock(db);
    // The last run is read after the locks are held, so a run committed meanwhile by another seat
    // is seen.
    const LastRun last = lastRun(db);
    Result result;
    result.to = to;
    const RangeVerdict verdict = resolveRange(last, requestedFrom, to, &result.from);
    if (verdict == RangeVerdict::NothingToDo) {
        result.nothingToDo = true;
        return result;
    }
    if (verdict != RangeVerdict::Go)
        throw RangeRefused{verdict, last.toDate};

    Advanced advanced;
    // The pass clears completions and collects what it advanced for storeAdvanced.
    result.occurrences = runPass(db, result.from, to, true, progress, &advanced);
    // Missing assets or locations throw here, before any row is written.
    const Refusal refusal = checkBeforeGenerating(db, result.occurrences);
    if (!refusal.accepted())
        throw ObjectMissing{refusal};

    // Emptied inside the run, so a failed run keeps the previous run's list.
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerate"));
    // pm_PMGenerate must hold the list before the INSERT … SELECT statements below, because they
    // read from it.
    storeAdvanced(db, advanced);
    // One number is reserved per occurrence, in occurrence order.
    result.workOrders = Numbering::workOrders().reserve(db, int(result.occurrences.size()));
    storeGenerationList(db, result.occurrences, result.workOrders, progress);
    checkProgress(progress, int(result.occurrences.size()), int(result.occurrences.size()));

    // An empty run skips these inserts but still records its dates, so the next run starts after
    // to. For an asset-type schedule (TypePM "1") the order takes the asset and the asset's
    // location. Otherwise it takes the schedule's physical location and no asset.
    if (!result.occurrences.isEmpty()) {
        // The received day is bound inside a CASE so that PostgreSQL takes its type from a date column.
        execStatement(
            db,
            SqlStatement(
                "INSERT INTO base_workorders (WorkorderNo, DateReceived, ProblemDescription, PMTarStartDate, "
                "PMTarCompDate, "
                "PMtype, WorkType, WorkStatus, WorkPriority, WOTrade, PMNo, TaskNo, SafetyNo, SafetyDesc, "
                "AssetNo, LocationNo) "
                "SELECT g.PMWONo, CASE WHEN 1 = 1 THEN :today ELSE g.TargetStartdate END, g.PMName, "
                "g.TargetStartdate, g.TargetCompDate, '1', 2, 1, 1, g.PMWOTrade, "
                "g.PMNo, g.ChecklistNo, c.SafetyNo, c.SafetyDesc, "
                "CASE WHEN g.TypePM = '1' THEN g.AssetNo END, "
                "CASE WHEN g.TypePM = '1' THEN a.LocationNo ELSE g.PhyLocationNo END "
                "FROM pm_PMGenerate g LEFT JOIN pm_PMChecklist c ON c.ChecklistNo = g.ChecklistNo "
                "LEFT JOIN base_assets a ON a.AssetNumber = g.AssetNo ORDER BY g.ID")
                .bind(QStringLiteral(":today"), dateValue(today)));
        // One assignment per employee of the task's checklist, dated by the order's target start
        // and completion.
        execStatement(db, SqlStatement("INSERT INTO wo_AssignTo (WONo, EmpNo, StartDate, EndDate) "
                                       "SELECT g.PMWONo, t.EmployeeNo, g.TargetStartdate, g.TargetCompDate "
                                       "FROM pm_PMGenerate g INNER JOIN pm_ChecklistAssignTo t "
                                       "ON t.ChecklistNo = g.ChecklistNo ORDER BY g.ID, t.EmployeeNo"));
        // The orders are new, so none has task steps yet.
        execStatement(
            db,
            SqlStatement("INSERT INTO pm_PMWOtaskList (CheckListNo, SqNo, TaskDesc, Remarks, WorkorderNo) "
                         "SELECT t.CheckListNo, t.SqNo, t.TaskDesc, NULL, g.PMWONo "
                         "FROM pm_PMGenerate g INNER JOIN pm_tasklist t ON t.CheckListNo = g.ChecklistNo "
                         "ORDER BY g.ID, t.SqNo"));
        // Every new order gets a status history entry as new, by the given employee and day.
        WorkOrderRules::RecordNewOrdersStatus(db, result.workOrders, WorkOrderRules::StatusNew, employeeNo,
                                              today);
    }

    // lastRun reads this row's range in the next run.
    execStatement(db, SqlStatement("INSERT INTO pm_PMGenDates (FromDate, ToDate, DateGenerate) "
                                   "VALUES (:from, :to, :today)")
                          .bind(QStringLiteral(":from"), dateValue(result.from))
                          .bind(QStringLiteral(":to"), dateValue(to))
                          .bind(QStringLiteral(":today"), dateValue(today)));
    tx.commit();
    return result;
}

QVector<QVariantList> forecastRows(QSqlDatabase db, const QVector<Occurrence> &occurrences)
{
    const QHash<QString, QString> assets =
        descriptionsOf(db, "SELECT AssetNumber, AssetDescription FROM base_assets");
    const QHash<QString, QString> locations =
        descriptionsOf(db, "SELECT LocationNo, LocationDescription FROM dict_location");
    QVector<const Occurrence *> order;
    order.reserve(occurrences.size());
    for (const Occurrence &o : occurrences)
        order.append(&o);
    // Sorted by target start, then PM number. Ties keep pass order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [](const Occurrence *a, const Occurrence *b) {
        return a->s.targetStart != b->s.targetStart ? a->s.targetStart < b->s.targetStart
                                                    : a->s.pmNo < b->s.pmNo;
    });
    auto named = [](const QString &no, const QString &name) {
        // A missing description still gives "no ()".
        return no + QStringLiteral(" (") + name + QLatin1Char(')');
    };
    QVector<QVariantList> rows;
    rows.reserve(order.size());
    for (const Occurrence *o : order) {
        const Schedule &s = o->s;
        const QString object = s.assetNo.isEmpty() ? named(s.locationNo, locations.value(s.locationNo))
                                                   : named(s.assetNo, assets.value(s.assetNo));
        // The period column is freqUnits multiplied by frequency. Kind "2" gets a null next date,
        // as in the generated list.
        rows.append(
            {object, named(s.pmNo, s.pmName), textOrNull(o->task), s.freqUnits * s.frequency, s.targetStart,
             s.targetComp,
             s.kind == QLatin1String("2") ? QVariant(QMetaType::fromType<QDate>()) : QVariant(s.nextDate)});
    }
    return rows;
}

QVector<QStringList> workOrderLines(QSqlDatabase db, const QVector<Occurrence> &occurrences,
                                    const QStringList &workOrders)
{
    const QHash<QString, QString> assetLocations =
        descriptionsOf(db, "SELECT AssetNumber, LocationNo FROM base_assets");
    auto day = [](const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); };
    QVector<QStringList> lines;
    lines.reserve(occurrences.size());
    for (int i = 0; i < occurrences.size(); ++i) {
        const Occurrence &o = occurrences.at(i);
        const Schedule &s = o.s;
        const bool onAsset = s.typePM == QLatin1String("1");
        // Numbers pair with occurrences by index. An occurrence without one gets an empty number.
        lines.append({i < workOrders.size() ? workOrders.at(i) : QString(), s.pmNo, o.task,
                      day(s.targetStart), day(s.targetComp), onAsset ? s.assetNo : QString(),
                      onAsset ? assetLocations.value(s.assetNo) : s.locationNo});
    }
    return lines;
}

} // namespace PmGeneration
