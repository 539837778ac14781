#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// Turning time-based PM schedules into work orders for a range of days, with no window in sight.
// The occurrence pass reads the schedules and their extra tasks once, walks them in memory with the
// date rules of the schedule screens (PmSchedules) and writes back only what changed. The preview
// runs it on working copies; generation runs it on the real schedules and raises the work orders in
// the same transaction. Functions throw DbError on a database failure.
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

// The tables one pass works on: the real schedules or the preview's working copies.
struct Tables {
    const char *schedules;
    const char *extraTasks;
    const char *occurrences;
    static Tables real();
    static Tables preview();
};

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

// Refills the working copies and runs the pass on them; the real schedules are untouched.
// Returns the number of occurrences in the preview (PM_pmGenTemp).
int preview(QSqlDatabase db, const QDate &from, const QDate &to, const Progress &progress = {});

// The occurrences of the last preview (PM_pmGenTemp): the work orders a generation of its range raises.
int previewOccurrences(QSqlDatabase db);

// Generation holds the database from its first write to its commit: other seats cannot save meanwhile
// and give up after their lock wait (Dialect::seatLockWaitMs). True when a run of this many occurrences
// is expected to hold it longer than that, so the window asks before it starts.
bool holdsDatabaseLong(int occurrences);

// The first preview row whose object is missing: a message key and the number to name after it.
struct Refusal {
    QString key;
    QString detail;
    bool accepted() const { return key.isEmpty(); }
};
Refusal checkBeforeGenerating(QSqlDatabase db);

struct Result {
    int occurrences = 0;
    QString firstWorkOrder, lastWorkOrder;
};

// Generation: empties pm_PMGenerate, then in one transaction advances the real schedules, writes the
// occurrences, raises one work order per occurrence (assignees, task steps, status history by
// `employeeNo` on `today`) and records the run. A range that starts on or before the last generated
// day is refused with MESSAGE_PMGEN_RANGEALREADYGENERATED (another seat may have run meanwhile).
// Locks: the run's own series, the work orders' and the status history's, then the schedules.
Result generate(QSqlDatabase db, const QDate &from, const QDate &to, const QString &employeeNo,
                const QDate &today, const Progress &progress = {});

// Thrown by generate() for a range that overlaps a run already made.
struct RangeAlreadyGenerated {
    QDate lastToDate;
};

// Fills pm_PMForecastTbl from the preview, for its export.
void fillForecastTable(QSqlDatabase db);

} // namespace PmGeneration
