#pragma once

#include "data/SqlStatement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>

// Turning time-based PM schedules into work orders for a range of days, with no window in sight.
// The occurrence pass reads the schedules and their extra tasks once, walks them in memory with the
// date rules of the schedule screens (PmSchedules). The preview keeps its result in memory and writes
// nothing; generation runs the pass again inside its transaction, writes back what changed and raises
// the work orders set-based. Functions throw DbError on a database failure.
namespace PmGeneration
{

// The latest completed run (pm_PMGenDates); invalid dates when none has run.
struct LastRun {
    QDate dateGenerate;
    QDate fromDate;
    QDate toDate;
    bool exists() const { return toDate.isValid(); }
};
LastRun lastRun(QSqlDatabase db);

// One schedule as the pass sees it.
struct Schedule {
    QString pmNo, pmName, kind /* TypePMgen */, typePM, assetNo, locationNo, checklistNo;
    QVariant trade; // PMWOTrade
    QDate startDate, targetStart, targetComp, nextDate, actualComp;
    int pmCounter = 1, periodDays = 0, frequency = 0, freqUnits = 0;
    int weekOfMonth = 0, dayOfWeek = 0;
    bool multiple = false;
};

struct ExtraTaskState {
    qlonglong id = 0;
    QString pmNo, taskNo;
    int seq = 0, startCount = 0, scount = 0, pmCounter = 1;
    bool changed = false; // to be written back
};

// One occurrence: the schedule as it stood before it was advanced, with the task of this occurrence.
struct Occurrence {
    Schedule s;
    QString task;
};

// The work of one schedule over the range [from, to] in memory: the occurrences it yields, and the
// schedule and its extra tasks advanced past them. `clearActual`: generation clears the actual
// completion a kind "2" schedule is planned from; the preview leaves it. A schedule whose next date
// would not move past its target start stops after that occurrence, so a unit of 0 days cannot loop.
QVector<Occurrence> occurrencesOf(Schedule &s, QVector<ExtraTaskState> &extras, const QDate &from,
                                  const QDate &to, bool clearActual);

// Called now and then during a run with the work done so far and in all; returning false cancels
// the run (nothing of it remains).
using Progress = std::function<bool(int done, int total)>;

// Thrown when a progress callback cancels a run.
struct Cancelled {
};

// The due occurrences of a range, computed in memory on this seat: nothing is written, so seats
// preview different ranges at once. The preview grids, their export and the check before generating
// read it.
struct Preview {
    QDate from, to;
    QVector<Occurrence> occurrences;
};
Preview preview(QSqlDatabase db, const QDate &from, const QDate &to, const Progress &progress = {});

// Where a range stands against the runs made: runs follow each other without a gap or an overlap.
enum class RangeVerdict {
    Go,          // the range starts the day after the last run (or is the first run)
    NothingToDo, // the range ends on or before the last run's end and no start was asked for
    Overlaps,    // the asked start lies on or before the last run's end
    LeavesGap,   // the asked start lies after the day after the last run's end
    NeedsStart   // no run yet and no start asked for
};
// The range to generate through `through`: `requestedFrom` invalid means the day after the last run.
// `from` receives the start of the range.
RangeVerdict resolveRange(const LastRun &last, const QDate &requestedFrom, const QDate &through, QDate *from);

// Thrown by generate() for a range that the runs made meanwhile no longer allow.
struct RangeRefused {
    RangeVerdict verdict;
    QDate lastToDate;
};

// Active schedules that no range can reach any more: planned by the calendar with a target start before
// `nextFrom`, the first day a run can start on. They are reported, never skipped without a word.
struct Overdue {
    QString pmNo;
    QDate targetStart;
};
QVector<Overdue> overdueSchedules(QSqlDatabase db, const QDate &nextFrom);
// The same test as a condition on the schedule table under `alias`, for lists; never true while
// `nextFrom` is invalid (before the first run).
SqlStatement overdueCondition(const QString &alias, const QDate &nextFrom);
// The first day the next run can start on: the day after the last run, invalid before the first run.
QDate nextRunStart(QSqlDatabase db);

// Generation holds the database from its first write to its commit: other seats cannot save meanwhile
// and give up after their lock wait (Dialect::seatLockWaitMs). True when a run of this many occurrences
// is expected to hold it longer than that, so the window asks before it starts.
bool holdsDatabaseLong(int occurrences);

// The first occurrence whose object is missing: a message key and the number to name after it.
struct Refusal {
    QString key;
    QString detail;
    bool accepted() const { return key.isEmpty(); }
};
Refusal checkBeforeGenerating(QSqlDatabase db, const QVector<Occurrence> &occurrences);

// Thrown by generate() when an occurrence of the range names a missing asset or location.
struct ObjectMissing {
    Refusal refusal;
};

struct Result {
    QDate from, to;
    bool nothingToDo = false;
    // The occurrences in the order their orders were numbered, and the order number of each.
    QVector<Occurrence> occurrences;
    QStringList workOrders;
    QString firstWorkOrder() const { return workOrders.isEmpty() ? QString() : workOrders.first(); }
    QString lastWorkOrder() const { return workOrders.isEmpty() ? QString() : workOrders.last(); }
};

// Generation (opens and commits its own transaction): under the run's lock, resolves the range
// (resolveRange; a refused range throws RangeRefused, nothing to do returns at once), advances the real
// schedules, raises one work order per occurrence (assignees, task steps, status history by
// `employeeNo` on `today`), lists them in pm_PMGenerate (the list of the last run) and records the run.
// An occurrence on a missing asset or location throws ObjectMissing. Locks: the run's own series, the
// work orders' and the status history's, then the schedules.
Result generate(QSqlDatabase db, const QDate &requestedFrom, const QDate &to, const QString &employeeNo,
                const QDate &today, const Progress &progress = {});

// The preview's forecast for its export, one row per occurrence by target start: asset or location
// with its description, schedule with its name, task, interval in days, target start, target
// completion, next date.
QVector<QVariantList> forecastRows(QSqlDatabase db, const QVector<Occurrence> &occurrences);

// The work order of each occurrence as text fields: its number (empty when none is made yet), PM number,
// task, target start, target completion (YYYY-MM-DD), then asset and location as the order stores them
// (an order on an asset takes the asset's location; an order on a location has no asset).
QVector<QStringList> workOrderLines(QSqlDatabase db, const QVector<Occurrence> &occurrences,
                                    const QStringList &workOrders);

} // namespace PmGeneration
