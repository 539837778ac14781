#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

// The date rules of PM schedules and their extra tasks, shared by the schedule screens and by
// generation, with no window in sight. Functions that take a connection throw DbError.
//
// Transactions: an operation a form calls opens its own TransactionGuard, commits it, and returns a
// result (or throws DbError after the guard has rolled back); a step that other operations call inside
// their transaction takes the caller's TransactionGuard & and never commits.
namespace PmSchedules
{

// The three screens that keep schedules; each writes its own kinds (TypePMgen).
enum class Form { Interval, Special, ByMonth };

// The date that stands for "no date" in the weekday rule.
QDate zeroDate();

// The `week`-th weekday `day` (1 Monday … 7 Sunday; week 0 first, 1-3 second to fourth, 4 last) of a
// month. A month above 12 carries whole years into the year (month 13 is January of the next year).
// An unknown week code gives zeroDate().
QDate NthWeekdayOfMonth(int year, int month, int day, int week);

// Adding months keeps the day of the month, falling back to the last day of a shorter month.
QDate addMonths(const QDate &date, int months);

// Days between occurrences of an interval schedule: unit days × frequency; 0 while either is missing.
int intervalDays(int freqUnits, int frequency);

// Target completion of an occurrence: target start + period - 1 day, or for kind "5" target start plus
// one month minus one day. Invalid while the target start (or the period, except for kind "5") is missing.
QDate targetCompletion(const QString &kind, const QDate &targetStart, int periodDays);

// Next dates as the screens compute them; invalid while an input is missing.
QDate nextDateInterval(const QDate &targetStart, int days);
QDate nextDateByMonth(const QDate &targetStart, int frequency);
// Special kind: the chosen weekday `frequency` months after the month of the target start (the
// schedule's own current month, wherever generation has moved it); invalid below a frequency of 1.
QDate nextDateSpecial(const QDate &targetStart, int frequency, int dayOfWeek, int weekOfMonth);

// The last day already generated (ToDate of the latest generation run); invalid when none has run.
QDate lastGeneratedToDate(QSqlDatabase db);
// A date may be planned only after the last generated day; anything passes before the first run.
bool passesLastGeneration(const QDate &date, const QDate &lastGenerated);

// ------------------------------------------------------------------ extra tasks (multiple PM)

struct ExtraTask {
    QString taskNo;
    QString taskName;
    int seq = 0;        // MSeq: replaces the main task on every seq-th occurrence
    QDate startDate;    // MStartDate
    int startCount = 0; // MStartDateCount
    QString remarks;    // MDescription
    int slot = 0;       // MtaskSeq: column of the forecast
    int scount = 0;     // MScount, kept by generation
};

QVector<ExtraTask> loadExtraTasks(QSqlDatabase db, const QString &pmNo);
// Highest MSeq of the schedule's extra tasks, 0 when it has none.
int maxExtraSeq(QSqlDatabase db, const QString &pmNo);
// Stores one extra task (MCount = MSeq, MPMCounter = 1). Runs in the caller's transaction if any.
void insertExtraTask(QSqlDatabase db, const QString &pmNo, const ExtraTask &task);
void deleteExtraTasks(QSqlDatabase db, const QString &pmNo);
// The forecast slot after the last extra task's (table order), or `start` when there is none.
int nextFreeSlot(const QVector<ExtraTask> &tasks, int start = 2);

// What the plan of an extra task needs from the screen.
struct PlanInput {
    Form form = Form::Interval;
    QString kind; // TypePMgen
    int seq = 0;  // the task sequence typed (n)
    QDate targetStart;
    QDate nextDate;                     // kind "2" plans from it when present
    int days = 0;                       // interval forms
    int frequency = 0;                  // special and by-month forms
    int dayOfWeek = 0, weekOfMonth = 0; // special form
    int pmCounter = 1;
    int maxExistingSeq = 0;
};

struct Plan {
    QString errorKey; // message key of the refusal; empty when planned
    QDate startDate;
    int startCount = 0;
    bool ok() const { return errorKey.isEmpty(); }
};

// Where an extra task with sequence n first falls: its occurrence number and that occurrence's date,
// n - 1 intervals of the schedule after its target start.
Plan PlanExtraTask(const PlanInput &in);

// ------------------------------------------------------------------ the forecast window

struct ForecastInput {
    QString kind;     // TypePMgen
    int interval = 0; // days (interval kinds) or months (special and by-month kinds)
    QString mainTask;
    QDate firstDate;
    int pmCounter = 1;
    int weekOfMonth = 0, dayOfWeek = 0; // special kind
    QVector<ExtraTask> extras;
    QString candidateTask; // empty: none handed over
    int candidateSeq = 0;
    int candidateStart = 0;
    int nextFreeSlot = 2;
};

struct ForecastRow {
    QDate day;
    int count = 0; // occurrence number, 0 on days without one
    QDate targetDate;
    QString tasks[7]; // PMTask1 … PMTask7
};

struct Forecast {
    QVector<ForecastRow> rows; // 366 days from the first date
    int nextFreeSlot = 2;
};

// The coming year of a schedule, day by day, with the main task on each due day and the extra tasks
// (and a candidate extra task) in their slots.
Forecast forecast(const ForecastInput &in);

// ------------------------------------------------------------------ schedules

bool scheduleExists(QSqlDatabase db, const QString &pmNo);
// True when a work order refers to the schedule.
bool hasWorkOrders(QSqlDatabase db, const QString &pmNo);
// Operation. A new schedule with the extra tasks the screen kept for it: `writeSchedule` writes the
// schedule's row, then the extra tasks are stored under its number. False when `writeSchedule` declined
// (nothing is stored then).
bool SaveNewSchedule(QSqlDatabase db, const QString &pmNo, const QVector<ExtraTask> &extras,
                     const std::function<bool()> &writeSchedule);
// What generation (and closing a work order) moves on a stored schedule, as a screen read it.
struct MovedState {
    int pmCounter = 0;
    QDate targetStart, targetComp, nextDate, actualComp;
    bool operator==(const MovedState &o) const
    {
        return pmCounter == o.pmCounter && targetStart == o.targetStart && targetComp == o.targetComp &&
               nextDate == o.nextDate && actualComp == o.actualComp;
    }
    bool operator!=(const MovedState &o) const { return !(*this == o); }
};
MovedState movedState(QSqlDatabase db, const QString &pmNo);

enum class SaveOutcome { Saved, Declined, MovedMeanwhile };
// Operation. Saves a stored schedule (`writeSchedule` writes its row; false declines) only while its
// counter and dates are still as the screen read them (`loaded`): a run or a closed work order that
// moved them meanwhile makes the save refuse (MovedMeanwhile, nothing written) instead of writing the
// old dates back. Holds the generation run's lock, so no run slips in between the check and the write.
SaveOutcome SaveScheduleUnlessMoved(QSqlDatabase db, const QString &pmNo, const MovedState &loaded,
                                    const std::function<bool()> &writeSchedule);
// Operation. Removes a schedule with its extra tasks; its work orders keep their PM number.
void deleteSchedule(QSqlDatabase db, const QString &pmNo);

} // namespace PmSchedules
