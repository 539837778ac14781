#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

class TransactionGuard;

// Meters and their readings without a window: the meter as the reading entry sees it, the checks of a
// new reading, the judgement whether it calls for a PM, and the save. Functions throw DbError on a
// database failure.
namespace PmMeters
{

enum MeterType { Threshold = 1, Incremental = 2 };
enum PMKind { ActualPM = 1, ScheduledPM = 2 };

inline const char *pending()
{
    return "YES";
}
inline const char *notNeeded()
{
    return "NO";
}
inline const char *done()
{
    return "DONE";
}

// One meter as its readings are judged against it.
struct Meter {
    QString meterNo, description, assetNo, assetDescription, units;
    int meterType = Incremental;
    int pmKind = ActualPM;
    double lowerLimit = 0, upperLimit = 0, startReading = 0, increment = 0, dueReading = 0, lastPMReading = 0;
    bool active = false;
    bool lastOrderCompleted = false; // ActCompPMReading "Yes", without regard to case
    bool timeBased = false;
    QDate targetStart, nextDate;
    int pmCounter = 0;
    int intervalDays = 0; // FreqUnits x Frequency
};

// An active meter by number; none for a meter not on file or inactive.
std::optional<Meter> activeMeter(QSqlDatabase db, const QString &meterNo);

// The reading at which a new incremental meter's first PM falls due: its first reading plus the
// increment, 0 while either is missing.
double firstDueReading(std::optional<double> startReading, std::optional<double> increment);

// Whether a meter is due by date on `today`: time based with a target start on or before it.
bool dueByDate(const Meter &m, const QDate &today);

// "YES" when the reading calls for a PM, else "NO". A threshold meter calls for one outside its band,
// an incremental meter at or beyond its due reading or, when time based, from its target start on.
// An actual-PM meter waits for the completion of its last order, also when due by date.
// `extraTaskDue`: one of the meter's extra tasks is due by date (a due-by-date meter that is inactive).
QString judgeReading(const Meter &m, double reading, const QDate &today, bool extraTaskDue = false);

// Whether one of the meter's extra tasks has a next date on or before `today`.
bool extraTaskDueByDate(QSqlDatabase db, const QString &meterNo, const QDate &today);

// The first check a new reading fails: a message key, and a detail to show after it.
struct ReadingRefusal {
    QString key;
    QString detail;
    bool accepted() const { return key.isEmpty(); }
};

// The checks of a new reading in the order the entry makes them: a meter, a date not after `now`, a
// non-zero reading, and for incremental meters not below the first reading, above the readings at the
// same moment and below the later ones of the same day.
ReadingRefusal checkReading(QSqlDatabase db, const Meter *m, const QDateTime &date,
                            std::optional<double> reading, const QDateTime &now);

struct SavedReading {
    qlonglong readingId = 0;
    QString genStatus;
};

// Saves a reading (opens and commits its own transaction): judged against the meter as it is stored now,
// with the meter's values at entry; a pending reading supersedes the lower pending readings of the meter;
// a threshold reading becomes the meter's last reading. `enteredOn` is the server day.
SavedReading saveReading(QSqlDatabase db, const QString &meterNo, const QDateTime &date, double reading,
                         const QDate &enteredOn);

// The description a reading carries: the meter's description and the reading with its unit.
QString readingDescription(const Meter &m, double reading);

// A meter's row to save (new or edited): the fields the editor checks, by message key and field name.
struct FieldRefusal {
    QString key;   // MESSAGE_NEEDDATA, MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT, MESSAGE_INVALIDINTERVAL
    QString field; // the column to name and focus
    bool accepted() const { return key.isEmpty(); }
};
struct MeterFields {
    int meterType = Incremental;
    bool timeBased = false;
    std::optional<double> lowerLimit, upperLimit, startReading, increment, lastPMReading;
    QString lowTask, highTask, incTask;
    std::optional<int> freqUnits, frequency, periodDays;
    QDate targetStart;
};
FieldRefusal checkMeterFields(const MeterFields &f);

// Whether the meter has a work order that is neither closed nor cancelled.
bool hasOpenWorkOrder(QSqlDatabase db, const QString &meterNo);

// The highest sequence of the meter's extra tasks, 0 when it has none.
int highestExtraSequence(QSqlDatabase db, const QString &meterNo);

// One extra task of a meter: every `sequence`-th PM uses `taskNo` instead of the meter's own task.
struct ExtraTask {
    QString taskNo, remarks;
    int sequence = 0;
};
// Adds extra tasks inside the caller's transaction: first used by the meter's PM number `sequence`
// counted from its counter now; a time-based meter's also by date, (sequence - 1) intervals after its
// target start.
void addExtraTasks(TransactionGuard &tx, QSqlDatabase db, const QString &meterNo,
                   const QVector<ExtraTask> &tasks);

// A meter as its editor saves it.
struct MeterRecord {
    QString meterNo, description, assetNo, units, lowTask, highTask, incTask;
    QVariant trade; // PMWOTrade
    int meterType = Incremental;
    int pmKind = ActualPM;
    bool active = true, timeBased = false;
    std::optional<double> lowerLimit, upperLimit, startReading, increment, lastPMReading, dueReading;
    std::optional<int> freqUnits, frequency, periodDays;
    QDate targetStart, targetComp, nextDate, startDate;
    int pmCounter = 0;
    QString actCompPMReading; // as stored
};
std::optional<MeterRecord> loadMeter(QSqlDatabase db, const QString &meterNo);
// The editor's field checks of a whole meter record.
FieldRefusal checkMeterFields(const MeterRecord &m);

enum class AddOutcome { Saved, Exists };
// A new meter with its extra tasks (opens and commits its own transaction): counter 0; an actual-PM
// meter starts with its last order completed; the first due reading from its first reading. A number on
// file already rolls back and answers Exists.
AddOutcome addMeter(QSqlDatabase db, const MeterRecord &meter, const QVector<ExtraTask> &extras);
// Step: the same inside the caller's transaction (an import of many meters); never commits.
AddOutcome addMeter(TransactionGuard &tx, QSqlDatabase db, const MeterRecord &meter,
                    const QVector<ExtraTask> &extras);
// Saves an existing meter (opens and commits its own transaction). Its number, type, PM kind and counter
// stay; whether its last order is completed follows its open work orders.
void updateMeter(QSqlDatabase db, const MeterRecord &meter);
// Adds one extra task (opens and commits its own transaction).
void addExtraTask(QSqlDatabase db, const QString &meterNo, const ExtraTask &task);
// Deletes every extra task of the meter.
void deleteExtraTasks(QSqlDatabase db, const QString &meterNo);

} // namespace PmMeters
