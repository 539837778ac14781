/*
 * Holds the date rules of PM schedules, the storage and planning of their extra tasks, a
 * day-by-day forecast of one year, and the saving and deleting of schedules. The pure date
 * functions feed one another: NthWeekdayOfMonth carries month overflow for nextDateSpecial,
 * PlanExtraTask and the forecast's advance step. Extra tasks live in PM_MultiplePM keyed by the
 * schedule number and are read back in MPmID order, which nextFreeSlot relies on.
 * SaveScheduleUnlessMoved expects the MovedState the screen read earlier through movedState, and
 * compares it again under the generation run's lock.
 */
#include "pm/rules/PMScheduleRules.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>
#include <QVariant>

namespace PmSchedules
{

// Sentinel that NthWeekdayOfMonth returns for rejected input; nextDateSpecial compares against it
// to turn it into an invalid QDate.
QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

QDate NthWeekdayOfMonth(int year, int month, int day, int week)
{
    // Months above 12 are accepted and carried into the year below; a month under 1, a weekday
    // outside 1..7 or a week code outside 0..4 is rejected.
    if (month < 1 || day < 1 || day > 7 || week < 0 || week > 4)
        return zeroDate();
    // Example: year 2023, month 14 gives year 2024 and month (13 % 12) + 1 = 2, February.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return zeroDate();
    if (week == 0)
        return first.addDays((day - first.dayOfWeek() + 7) % 7);
    if (week == 4) {
        const QDate last(year, month, first.daysInMonth());
        // Steps back from the month's last day: a last day on Friday (5) and Monday (1) wanted
        // gives (5 - 1 + 7) % 7 = 4 days back.
        return last.addDays(-((last.dayOfWeek() - day + 7) % 7));
    }
    // The second to fourth such weekday: whole weeks after the first one.
    return first.addDays((day - first.dayOfWeek() + 7) % 7 + 7 * week);
}

QDate addMonths(const QDate &date, int months)
{
    return date.isValid() ? date.addMonths(months) : QDate();
}

int intervalDays(int freqUnits, int frequency)
{
    // A zero or negative unit or frequency yields 0, which nextDateInterval then treats as
    // missing; otherwise 7 × 2 gives 14 days.
    if (freqUnits <= 0 || frequency <= 0)
        return 0;
    return freqUnits * frequency;
}

QDate targetCompletion(const QString &kind, const QDate &targetStart, int periodDays)
{
    if (!targetStart.isValid())
        return QDate();
    // Kind "5" ignores the period; QDate clamps the month, so 2024-01-31 becomes 2024-02-29 and
    // then 2024-02-28.
    if (kind == QLatin1String("5"))
        return targetStart.addMonths(1).addDays(-1);
    if (periodDays <= 0)
        return QDate();
    // A period of 7 days starting on a Monday completes on the Sunday, six days later.
    return targetStart.addDays(periodDays - 1);
}

QDate nextDateInterval(const QDate &targetStart, int days)
{
    if (!targetStart.isValid() || days <= 0)
        return QDate();
    return targetStart.addDays(days);
}

QDate nextDateByMonth(const QDate &targetStart, int frequency)
{
    if (!targetStart.isValid() || frequency <= 0)
        return QDate();
    return targetStart.addMonths(frequency);
}

QDate nextDateSpecial(const QDate &targetStart, int frequency, int dayOfWeek, int weekOfMonth)
{
    if (!targetStart.isValid() || frequency < 1)
        return QDate();
    // The month may exceed 12 here (November plus 3 is 14), and NthWeekdayOfMonth carries it into
    // February of the next year.
    const QDate d =
        NthWeekdayOfMonth(targetStart.year(), targetStart.month() + frequency, dayOfWeek, weekOfMonth);
    return d == zeroDate() ? QDate() : d;
}

QDate lastGeneratedToDate(QSqlDatabase db)
{
    return DbTime::toDate(
        firstValue(db, SqlStatement("SELECT ToDate FROM pm_PMGenDates a INNER JOIN maxGenDate b "
                                    "ON a.PMGenerationID = b.maxid")));
}

bool passesLastGeneration(const QDate &date, const QDate &lastGenerated)
{
    // Strictly later only: with the last run ending 2024-03-31, 2024-04-01 passes and 2024-03-31
    // fails; an invalid date fails once any run exists.
    return !lastGenerated.isValid() || (date.isValid() && date > lastGenerated);
}

// ------------------------------------------------------------------ extra tasks

QVector<ExtraTask> loadExtraTasks(QSqlDatabase db, const QString &pmNo)
{
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT m.MTaskNo, c.CheckListName, m.MSeq, m.MStartDate, m.MStartDateCount, "
                         "m.MDescription, m.MtaskSeq, m.MScount FROM PM_MultiplePM m "
                         "LEFT JOIN pm_PMChecklist c ON m.MTaskNo = c.ChecklistNo "
                         "WHERE m.MPMNo = :no ORDER BY m.MPmID")
                .bind(QStringLiteral(":no"), pmNo));
    QVector<ExtraTask> tasks;
    while (q.next()) {
        ExtraTask t;
        t.taskNo = q.value(0).toString();
        t.taskName = q.value(1).toString();
        t.seq = q.value(2).toInt();
        t.startDate = DbTime::toDate(q.value(3));
        t.startCount = q.value(4).toInt();
        t.remarks = q.value(5).toString();
        t.slot = q.value(6).toInt();
        t.scount = q.value(7).toInt();
        tasks.append(t);
    }
    return tasks;
}

int maxExtraSeq(QSqlDatabase db, const QString &pmNo)
{
    // MAX over no rows is NULL, which toInt turns into 0, the "no extra tasks" value the planning
    // check expects.
    return firstValue(db, SqlStatement("SELECT MAX(MSeq) FROM PM_MultiplePM WHERE MPMNo = :no")
                              .bind(QStringLiteral(":no"), pmNo))
        .toInt();
}

void insertExtraTask(QSqlDatabase db, const QString &pmNo, const ExtraTask &task)
{
    // MCount takes the same value as MSeq and MPMCounter starts at 1; MScount is not written here.
    execStatement(
        db, SqlStatement("INSERT INTO PM_MultiplePM(MPMNo, MTaskNo, MSeq, MCount, MPMCounter, MStartDate, "
                         "MStartDateCount, MDescription, MtaskSeq) VALUES (:no, :task, :seq, :count, 1, "
                         ":start, :startCount, :remarks, :slot)")
                .bind(QStringLiteral(":no"), pmNo)
                .bind(QStringLiteral(":task"), task.taskNo)
                .bind(QStringLiteral(":seq"), task.seq)
                .bind(QStringLiteral(":count"), task.seq)
                .bind(QStringLiteral(":start"), DbTime::value(task.startDate))
                .bind(QStringLiteral(":startCount"), task.startCount)
                .bind(QStringLiteral(":remarks"), textOrNull(task.remarks))
                .bind(QStringLiteral(":slot"), task.slot));
}

void deleteExtraTasks(QSqlDatabase db, const QString &pmNo)
{
    execStatement(
        db, SqlStatement("DELETE FROM PM_MultiplePM WHERE MPMNo = :no").bind(QStringLiteral(":no"), pmNo));
}

int nextFreeSlot(const QVector<ExtraTask> &tasks, int start)
{
    // Takes the slot of the last task in list order, not the highest slot, so the list must keep
    // the MPmID order loadExtraTasks gives it.
    return tasks.isEmpty() ? start : tasks.last().slot + 1;
}

Plan PlanExtraTask(const PlanInput &in)
{
    Plan plan;
    if (in.seq <= 0) {
        plan.errorKey = QStringLiteral("MESSAGE_PLEASEINPUTTASKSEQLARGERZERO");
        return plan;
    }
    const int n = in.seq;
    switch (in.form) {
    case Form::Interval: {
        // Only a zero interval is refused here; the schedule's own period is used as the step.
        if (!in.targetStart.isValid() || in.days == 0) {
            plan.errorKey = QStringLiteral("MESSAGE_PLEASEINPUTINITIALDATE");
            return plan;
        }
        QDate base = in.targetStart;
        // A kind "2" schedule counts from its next date when one is set, otherwise from its target
        // start.
        if (in.kind == QLatin1String("2") && in.nextDate.isValid())
            base = in.nextDate;
        // Widened to qint64 before multiplying. Example: start 2024-01-01, 14 days, seq 3 gives 28
        // days later, 2024-01-29.
        plan.startDate = base.addDays(qint64(n - 1) * in.days);
        break;
    }
    // Occurrence n lies n - 1 whole intervals after the target start, as the interval forms count.
    case Form::ByMonth:
    case Form::Special:
        if (!in.targetStart.isValid() || in.frequency < 1) {
            plan.errorKey = QStringLiteral("MESSAGE_PLEASEINPUTINITIALDATE");
            return plan;
        }
        // By month, seq 2 with frequency 3 lands three months after the target start; the special
        // form moves the month the same way and lets NthWeekdayOfMonth carry the year.
        plan.startDate =
            in.form == Form::ByMonth
                ? addMonths(in.targetStart, in.frequency * (n - 1))
                : NthWeekdayOfMonth(in.targetStart.year(), in.targetStart.month() + in.frequency * (n - 1),
                                    in.dayOfWeek, in.weekOfMonth);
        break;
    }
    // With the counter at 1 the task first falls on occurrence n; with counter 5 and n = 3 it
    // falls on occurrence 7.
    plan.startCount = in.pmCounter == 1 ? n : in.pmCounter + n - 1;
    // The date and count stay filled in even when a sequence not above the highest stored one is
    // refused.
    if (in.maxExistingSeq > 0 && n <= in.maxExistingSeq)
        plan.errorKey = QStringLiteral("MESSAGE_INVALIDTASKSEQUENCT");
    return plan;
}

// ------------------------------------------------------------------ forecast

namespace
{

QDate advance(const QString &kind, const QDate &due, int interval, int dayOfWeek, int weekOfMonth)
{
    // Kind "3" steps by weekday of month, "4" and "5" by calendar months, every other kind by
    // days; an interval of 0 leaves the date unchanged, so the forecast then marks only one
    // occurrence.
    if (kind == QLatin1String("3"))
        return NthWeekdayOfMonth(due.year(), due.month() + interval, dayOfWeek, weekOfMonth);
    if (kind == QLatin1String("4") || kind == QLatin1String("5"))
        return due.addMonths(interval);
    return due.addDays(interval);
}

// Writes a task into its slot on every seq-th occurrence from the first use.
void placeTask(QVector<ForecastRow> &rows, const QString &task, int slot, int firstUse, int seq)
{
    // Slot 1 holds the main task, so only slots 2..7 take extra tasks; a slot beyond 7 is dropped
    // silently.
    if (slot < 2 || slot > 7)
        return;
    int use = firstUse;
    for (ForecastRow &r : rows) {
        // Counts occurrences, not days: first use 2 with seq 3 fills occurrences 2, 5, 8 and so
        // on; a seq of 0 or less places the task once.
        if (r.count != 0 && r.count == use) {
            r.tasks[slot - 1] = task;
            if (seq <= 0)
                break;
            use += seq;
        }
    }
}

} // namespace

Forecast forecast(const ForecastInput &in)
{
    Forecast out;
    out.nextFreeSlot = in.nextFreeSlot;
    out.rows.resize(366);
    QDate due = in.firstDate;
    int counter = in.pmCounter;
    for (int i = 0; i < 366; ++i) {
        ForecastRow &r = out.rows[i];
        r.day = in.firstDate.addDays(i);
        // The due date is matched against each day in turn, so an occurrence falling after the
        // 366th day is never shown.
        if (due.isValid() && r.day == due) {
            r.count = counter++;
            r.targetDate = r.day;
            r.tasks[0] = in.mainTask;
            due = advance(in.kind, due, in.interval, in.dayOfWeek, in.weekOfMonth);
        }
    }
    for (const ExtraTask &t : in.extras) {
        // Once the counter has moved past 1, the count kept by generation (MScount) replaces the
        // planned start count when it is set.
        const int firstUse = (in.pmCounter != 1 && t.scount != 0) ? t.scount : t.startCount;
        placeTask(out.rows, t.taskNo, t.slot, firstUse, t.seq);
        // Overrides the input's free slot with the last extra task's slot plus one, in list order.
        out.nextFreeSlot = t.slot + 1;
    }
    if (!in.candidateTask.isEmpty())
        placeTask(out.rows, in.candidateTask, out.nextFreeSlot, in.candidateStart, in.candidateSeq);
    return out;
}

// ------------------------------------------------------------------ schedules

bool scheduleExists(QSqlDatabase db, const QString &pmNo)
{
    return !firstValue(db, SqlStatement("SELECT PMNo FROM pm_PMSchedule WHERE PMNo = :no")
                               .bind(QStringLiteral(":no"), pmNo))
                .isNull();
}

bool hasWorkOrders(QSqlDatabase db, const QString &pmNo)
{
    return !firstValue(db, SqlStatement("SELECT PMNo FROM base_WorkOrders WHERE PMNo = :no")
                               .bind(QStringLiteral(":no"), pmNo))
                .isNull();
}

bool SaveNewSchedule(QSqlDatabase db, const QString &pmNo, const QVector<ExtraTask> &extras,
                     const std::function<bool()> &writeSchedule)
{
    TransactionGuard tx(db);
    // Returning without commit leaves the guard to roll back, so a declined schedule row stores no
    // extra tasks either.
    if (!writeSchedule())
        return false;
    for (const ExtraTask &t : extras)
        insertExtraTask(db, pmNo, t);
    tx.commit();
    return true;
}

MovedState movedState(QSqlDatabase db, const QString &pmNo)
{
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT PMCounter, TargetStartDate, TargetCompDate, NextDate, "
                                       "ActualCompDate FROM pm_PMSchedule WHERE PMNo = :no")
                              .bind(QStringLiteral(":no"), pmNo));
    MovedState m;
    if (q.next()) {
        // A NULL counter reads as 0, and a missing schedule leaves all defaults, which the compare
        // in SaveScheduleUnlessMoved then sees as moved unless the screen read the same.
        m.pmCounter = q.value(0).isNull() ? 0 : q.value(0).toInt();
        m.targetStart = DbTime::toDate(q.value(1));
        m.targetComp = DbTime::toDate(q.value(2));
        m.nextDate = DbTime::toDate(q.value(3));
        m.actualComp = DbTime::toDate(q.value(4));
    }
    return m;
}

SaveOutcome SaveScheduleUnlessMoved(QSqlDatabase db, const QString &pmNo, const MovedState &loaded,
                                    const std::function<bool()> &writeSchedule)
{
    TransactionGuard tx(db);
    // The lock generation runs under: a run either finished before the check or starts after the save.
    tx.lockCounter(QStringLiteral("pm_PMGenDates.PMGenerationID"));
    if (movedState(db, pmNo) != loaded)
        return SaveOutcome::MovedMeanwhile;
    if (!writeSchedule())
        return SaveOutcome::Declined;
    tx.commit();
    return SaveOutcome::Saved;
}

void deleteSchedule(QSqlDatabase db, const QString &pmNo)
{
    TransactionGuard tx(db);
    // Extra tasks go first and both deletes commit together, so a failure leaves the schedule and
    // its tasks untouched.
    deleteExtraTasks(db, pmNo);
    execStatement(
        db, SqlStatement("DELETE FROM pm_PMSchedule WHERE PMNo = :no").bind(QStringLiteral(":no"), pmNo));
    tx.commit();
}

} // namespace PmSchedules
