#include "pm/rules/PMGeneration.h"

#include "pm/rules/PMBatchInsert.h"
#include "pm/rules/PMScheduleRules.h"

#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "work/rules/WorkOrderRules.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

namespace PmGeneration
{

namespace
{

int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

QVariant intOrNull(const QVariant &v)
{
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
    return SqlStatement(
               " WHERE PMActive = -1 AND ("
               "(TypePMgen IN ('1', '3', '4', '5') AND TargetStartDate >= :from "
               "AND TargetStartDate < :toNext) OR "
               "(TypePMgen = '2' AND ((COALESCE(PMCounter, 0) = 1 AND TargetStartDate < :toNext) OR "
               "(COALESCE(PMCounter, 0) <> 1 AND ActualCompDate IS NOT NULL AND NextDate < :toNext))))")
        .bind(QStringLiteral(":from"), dateValue(from))
        .bind(QStringLiteral(":toNext"), DbTime::dayAfter(to));
}

QVector<Schedule> loadSchedules(QSqlDatabase db, const Tables &t, const QDate &from, const QDate &to)
{
    SqlStatement st(
        QStringLiteral("SELECT PMNo, PMName, TypePMgen, TypePM, AssetNo, PhyLocationNo, ChecklistNo, "
                       "PMWOTrade, StartDate, TargetStartDate, TargetCompDate, NextDate, "
                       "ActualCompDate, PMCounter, PeriodDays, Frequency, FreqUnits, WeekofMonth, "
                       "DayofWeek, PMMultiple FROM %1")
            .arg(QLatin1String(t.schedules)));
    st.append(dueFilter(from, to));
    st += QStringLiteral(" ORDER BY PMNo");
    QSqlQuery q = execStatement(db, st);
    QVector<Schedule> out;
    while (q.next()) {
        Schedule s;
        s.pmNo = q.value(0).toString();
        s.pmName = q.value(1).toString();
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
        s.multiple = toInt(q.value(19)) != 0;
        out.append(s);
    }
    return out;
}

// The extra tasks of the due schedules that use them, by schedule, in table order.
QHash<QString, QVector<ExtraTaskState>> loadExtraTasks(QSqlDatabase db, const Tables &t, const QDate &from,
                                                       const QDate &to)
{
    SqlStatement st(QStringLiteral("SELECT MPmID, MPMNo, MTaskNo, MSeq, MStartDateCount, MScount, MPMCounter "
                                   "FROM %1 WHERE MPMNo IN (SELECT PMNo FROM %2")
                        .arg(QLatin1String(t.extraTasks), QLatin1String(t.schedules)));
    st.append(dueFilter(from, to));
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
    if (progress && !progress(done, total))
        throw Cancelled();
}

const QStringList &occurrenceColumns()
{
    static const QStringList columns = {QStringLiteral("PMNo"),
                                        QStringLiteral("PMName"),
                                        QStringLiteral("ChecklistNo"),
                                        QStringLiteral("AssetNo"),
                                        QStringLiteral("PhyLocationNo"),
                                        QStringLiteral("StartDate"),
                                        QStringLiteral("TargetStartdate"),
                                        QStringLiteral("TargetCompDate"),
                                        QStringLiteral("NextDate"),
                                        QStringLiteral("TypePMgen"),
                                        QStringLiteral("TypePM"),
                                        QStringLiteral("PMCounter"),
                                        QStringLiteral("PeriodDays"),
                                        QStringLiteral("Frequency"),
                                        QStringLiteral("ActualCompDate"),
                                        QStringLiteral("PMWOTrade")};
    return columns;
}

// Appends the occurrences; `extraValues` gives the columns only one table has.
void writeOccurrences(QSqlDatabase db, const Tables &t, const QVector<Occurrence> &occurrences,
                      const QStringList &extraColumns,
                      const std::function<QVariantList(int index, const Occurrence &)> &extraValues,
                      const Progress &progress, int progressBase, int total)
{
    PMBatchInsert insert(db, QLatin1String(t.occurrences), occurrenceColumns() + extraColumns);
    for (int i = 0; i < occurrences.size(); ++i) {
        const Occurrence &o = occurrences.at(i);
        const Schedule &s = o.s;
        const bool actualKind = s.kind == QLatin1String("2");
        QVariantList row{s.pmNo,
                         s.pmName,
                         textOrNull(o.task),
                         textOrNull(s.assetNo),
                         textOrNull(s.locationNo),
                         dateValue(s.startDate),
                         dateValue(s.targetStart),
                         dateValue(s.targetComp),
                         dateValue(actualKind ? QDate() : s.nextDate),
                         s.kind,
                         textOrNull(s.typePM),
                         s.pmCounter,
                         s.periodDays,
                         s.frequency,
                         dateValue(s.actualComp),
                         intOrNull(s.trade)};
        if (extraValues)
            row += extraValues(i, o);
        insert.add(row);
        if (i % 500 == 499)
            checkProgress(progress, progressBase + i + 1, total);
    }
    insert.finish();
    checkProgress(progress, progressBase + int(occurrences.size()), total);
}

// The pass: reads the due schedules, walks them, writes back the advanced state and the occurrences.
QVector<Occurrence> runPass(QSqlDatabase db, const Tables &t, const QDate &from, const QDate &to,
                            bool clearActual, const Progress &progress, int &total)
{
    QVector<Schedule> schedules = loadSchedules(db, t, from, to);
    QHash<QString, QVector<ExtraTaskState>> extras = loadExtraTasks(db, t, from, to);
    total = schedules.size() * 2;
    checkProgress(progress, 0, total);

    QVector<Occurrence> occurrences;
    const QString updateSchedule =
        QStringLiteral("UPDATE %1 SET PMCounter = :counter, TargetStartDate = :ts, TargetCompDate = :tc, "
                       "NextDate = :next, ActualCompDate = :actual WHERE PMNo = :no")
            .arg(QLatin1String(t.schedules));
    const QString updateExtra =
        QStringLiteral(
            "UPDATE %1 SET MScount = :scount, MPMCounter = :counter WHERE MPMNo = :no AND MPmID = :id")
            .arg(QLatin1String(t.extraTasks));
    QVector<ExtraTaskState> none;
    for (int i = 0; i < schedules.size(); ++i) {
        Schedule &s = schedules[i];
        auto found = extras.find(s.pmNo.toCaseFolded());
        QVector<ExtraTaskState> &ex = found == extras.end() ? none : *found;
        const QVector<Occurrence> mine = occurrencesOf(s, ex, from, to, clearActual);
        if (!mine.isEmpty()) {
            occurrences += mine;
            execStatement(db, SqlStatement(updateSchedule)
                                  .bind(QStringLiteral(":counter"), s.pmCounter)
                                  .bind(QStringLiteral(":ts"), dateValue(s.targetStart))
                                  .bind(QStringLiteral(":tc"), dateValue(s.targetComp))
                                  .bind(QStringLiteral(":next"), dateValue(s.nextDate))
                                  .bind(QStringLiteral(":actual"), dateValue(s.actualComp))
                                  .bind(QStringLiteral(":no"), s.pmNo));
            for (const ExtraTaskState &e : ex) {
                if (!e.changed)
                    continue;
                execStatement(db, SqlStatement(updateExtra)
                                      .bind(QStringLiteral(":scount"), e.scount)
                                      .bind(QStringLiteral(":counter"), e.pmCounter)
                                      .bind(QStringLiteral(":no"), e.pmNo)
                                      .bind(QStringLiteral(":id"), e.id));
            }
        }
        none.clear();
        if (i % 200 == 199)
            checkProgress(progress, i + 1, total);
    }
    total = schedules.size() + occurrences.size();
    checkProgress(progress, schedules.size(), total);
    return occurrences;
}

} // namespace

LastRun lastRun(QSqlDatabase db)
{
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

Tables Tables::real()
{
    return {"pm_PMSchedule", "PM_MultiplePM", "pm_PMGenerate"};
}

Tables Tables::preview()
{
    return {"PM_pmSchTemp", "pm_MultiplePMTemp", "PM_pmGenTemp"};
}

QVector<Occurrence> occurrencesOf(Schedule &s, QVector<ExtraTaskState> &extras, const QDate &from,
                                  const QDate &to, bool clearActual)
{
    QVector<Occurrence> out;
    auto emitOne = [&] { out.append(Occurrence{s, taskOfOccurrence(s, extras)}); };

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
            if (clearActual)
                s.actualComp = QDate();
        } else if (s.pmCounter != 1) {
            return out;
        }
        emitOne();
        s.pmCounter += 1;
        return out;
    }

    if (s.kind != QLatin1String("1") && s.kind != QLatin1String("3") && s.kind != QLatin1String("4") &&
        s.kind != QLatin1String("5"))
        return out;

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
            s.nextDate = oldNext.isValid()
                             ? PmSchedules::NthWeekdayOfMonth(oldNext.year(), oldNext.month() + s.frequency,
                                                              s.dayOfWeek, s.weekOfMonth)
                             : QDate();
        } else {
            s.nextDate =
                s.targetStart.isValid() ? PmSchedules::addMonths(s.targetStart, s.frequency) : QDate();
        }
        // A schedule that does not move forward (an interval of nothing) would repeat the same day.
        if (!s.targetStart.isValid() || s.targetStart <= oldStart)
            break;
    }
    return out;
}

int preview(QSqlDatabase db, const QDate &from, const QDate &to, const Progress &progress)
{
    TransactionGuard tx(db);
    execStatement(db, SqlStatement("DELETE FROM PM_pmSchTemp"));
    execStatement(db, SqlStatement("DELETE FROM PM_pmGenTemp"));
    execStatement(db, SqlStatement("DELETE FROM PM_MultiplePMTemp"));
    const char *scheduleColumns =
        "PMNo, PMName, AssetNo, PhyLocationNo, ChecklistNo, PeriodDays, NextSchComp, WorkTypeID, FreqUnits, "
        "Frequency, FrqNo, StartDate, TargetStartDate, TargetCompDate, ActualCompDate, NextDate, TypePMgen, "
        "TypePM, PMCounter, PMMultiple, PMActive, PMWOTrade, WeekofMonth, DayofWeek, YearNew, MonthNew";
    execStatement(db,
                  SqlStatement(QStringLiteral("INSERT INTO PM_pmSchTemp (%1) SELECT %1 FROM pm_PMSchedule")
                                   .arg(QLatin1String(scheduleColumns))));
    const char *extraColumns =
        "MPmID, MPMNo, MDescription, MTaskNo, MSeq, MCount, MStartDate, MStartDateCount, "
        "MtaskSeq, MScount, MPMCounter, WeekofMonth, DayofWeek";
    execStatement(
        db, SqlStatement(QStringLiteral("INSERT INTO pm_MultiplePMTemp (%1) SELECT %1 FROM PM_MultiplePM")
                             .arg(QLatin1String(extraColumns))));

    int total = 0;
    const Tables t = Tables::preview();
    const QVector<Occurrence> occurrences = runPass(db, t, from, to, false, progress, total);
    const int base = total - occurrences.size();
    writeOccurrences(
        db, t, occurrences, {QStringLiteral("WeekofMonth"), QStringLiteral("DayofWeek")},
        [](int, const Occurrence &o) {
            const bool monthly = o.s.kind == QLatin1String("3") || o.s.kind == QLatin1String("4") ||
                                 o.s.kind == QLatin1String("5");
            return QVariantList{monthly ? QVariant(o.s.weekOfMonth) : QVariant(QMetaType::fromType<int>()),
                                monthly ? QVariant(o.s.dayOfWeek) : QVariant(QMetaType::fromType<int>())};
        },
        progress, base, total);
    tx.commit();
    return occurrences.size();
}

int previewOccurrences(QSqlDatabase db)
{
    return firstValue(db, SqlStatement("SELECT COUNT(*) FROM PM_pmGenTemp")).toInt();
}

bool holdsDatabaseLong(int occurrences)
{
    // Measured on this machine kind (20 daily schedules over a year, 7,300 occurrences): about 2,000
    // occurrences a second on PostgreSQL, 20,000 on SQLite. The slower engine sets the estimate, which
    // leaves SQLite room for a slower disk. Long: more than half of what a waiting seat puts up with.
    constexpr qint64 occurrencesPerSecond = 2000;
    return qint64(occurrences) * 1000 / occurrencesPerSecond > Dialect::seatLockWaitMs / 2;
}

Refusal checkBeforeGenerating(QSqlDatabase db)
{
    if (firstValue(db, SqlStatement("SELECT COUNT(*) FROM base_workorders WHERE TRIM(WorkorderNo) = ''"))
            .toInt() > 0)
        return {QStringLiteral("MESSAGE_PMGEN_WONOISEMPTY"), QString()};
    // The first preview row, in the order the preview grids show them, whose object is missing.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT g.AssetNo, g.PhyLocationNo, a.AssetNumber, l.LocationNo FROM PM_pmGenTemp g "
                         "LEFT JOIN base_assets a ON a.AssetNumber = g.AssetNo "
                         "LEFT JOIN dict_location l ON l.LocationNo = g.PhyLocationNo "
                         "WHERE (g.AssetNo IS NOT NULL AND g.AssetNo <> '' AND a.AssetNumber IS NULL) "
                         "OR ((g.AssetNo IS NULL OR g.AssetNo = '') AND (g.PhyLocationNo IS NULL "
                         "OR g.PhyLocationNo = '' OR l.LocationNo IS NULL)) "
                         "ORDER BY g.PMNo, g.TargetStartdate"));
    if (!q.next())
        return {};
    const QString asset = q.value(0).toString();
    const QString location = q.value(1).toString();
    if (!asset.isEmpty())
        return {QStringLiteral("MESSAGE_PMGEN_ASSETNOTEXISTS"), asset};
    if (location.isEmpty())
        return {QStringLiteral("MESSAGE_PMGEN_ALLNOTEXISTS"), QString()};
    return {QStringLiteral("MESSAGE_PMGEN_LOCATIONNOTEXISTS"), location};
}

Result generate(QSqlDatabase db, const QDate &from, const QDate &to, const QString &employeeNo,
                const QDate &today, const Progress &progress)
{
    TransactionGuard tx(db);
    // Runs follow each other without overlap, also when another seat generated meanwhile.
    tx.lockCounter(QStringLiteral("pm_PMGenDates.PMGenerationID"));
    // Every series the run numbers from, before the first schedule row is written: locks go series
    // first, then documents (closing an order holds the status history, then writes its schedule).
    Numbering::workOrders().lock(db);
    Numbering::statusHistory().lock(db);
    const LastRun last = lastRun(db);
    if (last.exists() && from <= last.toDate)
        throw RangeAlreadyGenerated{last.toDate};
    // Emptied inside the run, so a failed run keeps the previous run's list.
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerate"));

    int total = 0;
    const Tables t = Tables::real();
    const QVector<Occurrence> occurrences = runPass(db, t, from, to, true, progress, total);

    Result result;
    result.occurrences = occurrences.size();
    const QStringList numbers = Numbering::workOrders().reserve(db, occurrences.size());
    // Each occurrence is written with the number of the order raised for it.
    writeOccurrences(
        db, t, occurrences, {QStringLiteral("PMWONo"), QStringLiteral("PMWOraise")},
        [&numbers](int i, const Occurrence &) {
            return QVariantList{numbers.at(i), yesNoValue(true)};
        },
        progress, total - occurrences.size(), total);

    if (!occurrences.isEmpty()) {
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
        WorkOrderRules::RecordNewOrdersStatus(db, numbers, WorkOrderRules::StatusNew, employeeNo, today);
        result.firstWorkOrder = numbers.first();
        result.lastWorkOrder = numbers.last();
    }

    execStatement(db, SqlStatement("INSERT INTO pm_PMGenDates (FromDate, ToDate, DateGenerate) "
                                   "VALUES (:from, :to, :today)")
                          .bind(QStringLiteral(":from"), dateValue(from))
                          .bind(QStringLiteral(":to"), dateValue(to))
                          .bind(QStringLiteral(":today"), dateValue(today)));
    tx.commit();
    return result;
}

void fillForecastTable(QSqlDatabase db)
{
    TransactionGuard tx(db);
    execStatement(db, SqlStatement("DELETE FROM pm_PMForecastTbl"));
    execStatement(
        db, SqlStatement(
                "INSERT INTO pm_PMForecastTbl (Asset, PMNo, TaskNo, PMFrequency, TargetStartDate, "
                "TargetCompDate, "
                "NextDate) "
                "SELECT CASE WHEN g.AssetNo IS NULL "
                "THEN g.PhyLocationNo || ' (' || COALESCE(l.LocationDescription, '') || ')' "
                "ELSE g.AssetNo || ' (' || COALESCE(a.AssetDescription, '') || ')' END, "
                "g.PMNo || ' (' || COALESCE(g.PMName, '') || ')', g.ChecklistNo, s.FreqUnits * s.Frequency, "
                "g.TargetStartdate, g.TargetCompDate, g.NextDate "
                "FROM PM_pmGenTemp g LEFT JOIN PM_pmSchTemp s ON g.PMNo = s.PMNo "
                "LEFT JOIN base_assets a ON g.AssetNo = a.AssetNumber "
                "LEFT JOIN dict_location l ON g.PhyLocationNo = l.LocationNo "
                "ORDER BY g.PMNo, g.TargetStartdate"));
    tx.commit();
}

} // namespace PmGeneration
