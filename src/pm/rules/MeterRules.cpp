/*
 * Reads, checks and writes PM meters, their readings and their extra tasks. A meter row is read
 * into a Meter by meterOf (through meterByNumber) for reading entry, or into a MeterRecord by
 * loadMeter for the editor. Reading entry runs checkReading, then saveReading, which judges the
 * reading against the meter as stored and inserts it as pending or not needed. The editor checks a
 * record with checkMeterFields, then writes it with addMeter or updateMeter, both through
 * bindFields, and adds extra tasks with addExtraTasks. Overloads taking a TransactionGuard run
 * inside the caller's transaction; the others open and commit their own.
 */
#include "pm/rules/MeterRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>

namespace PmMeters
{

namespace
{

// A null column reads as 0, so a missing limit or reading compares and adds like zero.
double toDouble(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Up to 15 significant digits with no trailing zeros: 1250.5 prints as "1250.5" and 1000 as
// "1000".
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// The column order is the index order meterOf reads. The LEFT JOIN still loads a meter with no
// matching asset, leaving its asset description empty.
const char *const kMeterColumns =
    "SELECT m.MeterNo, m.MeterDescription, m.AssetNo, a.AssetDescription, m.Units, m.MeterType, m.PMType, "
    "m.Lowerlimit, m.UpperLimit, m.StartMeterReading, m.IncFreq, m.IncPMDue, m.LastPMreading, m.PMActive, "
    "m.ActCompPMReading, m.TimeBased, m.TargetStartDate, m.NextDate, m.PMCounter, m.FreqUnits, m.Frequency "
    "FROM pm_PMMeters m LEFT JOIN base_assets a ON a.AssetNumber = m.AssetNo WHERE m.MeterNo = :no";

// Reads the query's current row, so the caller must have moved it onto a row first.
Meter meterOf(const QSqlQuery &q)
{
    Meter m;
    m.meterNo = q.value(0).toString();
    m.description = q.value(1).toString();
    m.assetNo = q.value(2).toString();
    m.assetDescription = q.value(3).toString();
    m.units = q.value(4).toString();
    // Only "1" is a threshold meter; any other value, null included, reads as incremental.
    m.meterType = q.value(5).toString().trimmed() == QLatin1String("1") ? Threshold : Incremental;
    // A threshold meter is always actual PM.
    m.pmKind = m.meterType == Incremental && toInt(q.value(6)) == ScheduledPM ? ScheduledPM : ActualPM;
    m.lowerLimit = toDouble(q.value(7));
    m.upperLimit = toDouble(q.value(8));
    m.startReading = toDouble(q.value(9));
    m.increment = toDouble(q.value(10));
    m.dueReading = toDouble(q.value(11));
    m.lastPMReading = toDouble(q.value(12));
    // Flags in this table store -1 for true; any other value, null included, is false.
    m.active = toInt(q.value(13)) == -1;
    // Compared case-insensitively because addMeter and updateMeter write "Yes"/"No", while
    // generation writes 'NO'.
    m.lastOrderCompleted =
        q.value(14).toString().trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    m.timeBased = toInt(q.value(15)) == -1;
    m.targetStart = DbTime::toDate(q.value(16));
    m.nextDate = DbTime::toDate(q.value(17));
    m.pmCounter = toInt(q.value(18));
    // The interval in days is the product of the two columns, e.g. 7 × 4 = 28; a null in either
    // gives 0.
    m.intervalDays = toInt(q.value(19)) * toInt(q.value(20));
    return m;
}

// Takes the first matching row only. The number is used as given, so callers trim it first.
std::optional<Meter> meterByNumber(QSqlDatabase db, const QString &meterNo)
{
    QSqlQuery q = execStatement(db, SqlStatement(kMeterColumns).bind(QStringLiteral(":no"), meterNo));
    if (!q.next())
        return std::nullopt;
    return meterOf(q);
}

// Seconds are the finest step a reading's time is compared in.
QDateTime toSecond(const QDateTime &t)
{
    // Drops the milliseconds, e.g. 10:15:30.750 becomes 10:15:30, so a reading dated this very
    // second is not refused as later than now.
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

} // namespace

// Trims the number. An inactive meter is answered like a missing one.
std::optional<Meter> activeMeter(QSqlDatabase db, const QString &meterNo)
{
    std::optional<Meter> m = meterByNumber(db, meterNo.trimmed());
    if (m && !m->active)
        return std::nullopt;
    return m;
}

// Needs both values: start 1000 and increment 250 give 1250; without either the due reading is 0.
double firstDueReading(std::optional<double> startReading, std::optional<double> increment)
{
    return startReading && increment ? *startReading + *increment : 0.0;
}

// Only incremental, time-based meters with a valid target start; the target start day itself
// already counts as due.
bool dueByDate(const Meter &m, const QDate &today)
{
    return m.meterType == Incremental && m.timeBased && m.targetStart.isValid() && today >= m.targetStart;
}

// Threshold meters: pending only strictly outside the band. With limits 10 and 50, 9 is pending
// but 10 is not. A meter due by date is pending whatever the reading, and an inactive one is too
// when an extra task is due. Otherwise the reading must reach the due reading: with a due reading
// of 1250, 1250 itself is pending.
QString judgeReading(const Meter &m, double reading, const QDate &today, bool extraTaskDue)
{
    // An actual-PM meter raises no PM while its last order is open.
    const bool free = m.pmKind == ScheduledPM || m.lastOrderCompleted;
    bool yes = false;
    if (m.meterType == Threshold)
        yes = (reading < m.lowerLimit || reading > m.upperLimit) && m.active && free;
    else if (dueByDate(m, today))
        yes = (m.active || extraTaskDue) && free;
    else
        yes = reading >= m.dueReading && m.active && free;
    return QLatin1String(yes ? pending() : notNeeded());
}

// Any one extra task with NextDate before the next day, i.e. today or earlier, is enough. A task
// with a null NextDate never matches the comparison.
bool extraTaskDueByDate(QSqlDatabase db, const QString &meterNo, const QDate &today)
{
    return !firstValue(db, SqlStatement("SELECT Mpmid FROM pm_MultiplePMMeter WHERE NextDate < :dayAfter "
                                        "AND MPMNo = :no")
                               .bind(QStringLiteral(":dayAfter"), DbTime::dayAfter(today))
                               .bind(QStringLiteral(":no"), meterNo))
                .isNull();
}

// Returns the first refusal found as a message key with an optional detail; an empty result
// accepts the reading. Threshold meters stop after the first four checks. A zero reading is
// refused like a missing one.
ReadingRefusal checkReading(QSqlDatabase db, const Meter *m, const QDateTime &date,
                            std::optional<double> reading, const QDateTime &now)
{
    if (!m)
        return {QStringLiteral("MESSAGE_METERNOISNOTEXISTS"), {}};
    if (!date.isValid())
        return {QStringLiteral("MESSAGE_INPUTREADINGDATE"), {}};
    if (toSecond(date) > toSecond(now))
        return {QStringLiteral("MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE"), {}};
    if (!reading || *reading == 0)
        return {QStringLiteral("MESSAGE_CURRENTREADINGCANNOTBENULLORZERO"), {}};
    if (m->meterType != Incremental)
        return {};
    if (*reading < m->startReading)
        return {QStringLiteral("MESSAGE_CURRENTREADINGCANNOTLESSERTHANSTARTMETER"), {}};
    // Readings in the same second. The new reading must exceed the highest of them, and the
    // refusal shows that highest one in the detail, e.g. "(1250)".
    const QDateTime at = toSecond(date);
    const QVariant sameMoment =
        firstValue(db, SqlStatement("SELECT MAX(Reading) FROM pm_Readings WHERE MeterNo = :no "
                                    "AND Date >= :at AND Date < :next")
                           .bind(QStringLiteral(":no"), m->meterNo)
                           .bind(QStringLiteral(":at"), DbTime::value(at))
                           .bind(QStringLiteral(":next"), DbTime::value(at.addSecs(1))));
    if (!sameMoment.isNull() && *reading <= sameMoment.toDouble())
        return {QStringLiteral("MESSAGE_CURRENTREADINGCANNOTLESSERTHANPREVIOUSRE"),
                QStringLiteral("(") + number(sameMoment.toDouble()) + QStringLiteral(")")};
    // Readings later in the same day must all stay above the new one, so the day's readings rise
    // with time. Earlier readings and other days are not checked here.
    const QVariant laterSameDay =
        firstValue(db, SqlStatement("SELECT MIN(Reading) FROM pm_Readings WHERE MeterNo = :no "
                                    "AND Date >= :next AND Date < :dayAfter")
                           .bind(QStringLiteral(":no"), m->meterNo)
                           .bind(QStringLiteral(":next"), DbTime::value(at.addSecs(1)))
                           .bind(QStringLiteral(":dayAfter"), DbTime::dayAfter(at.date())));
    if (!laterSameDay.isNull() && *reading >= laterSameDay.toDouble())
        return {QStringLiteral("MESSAGEINVALIDCURRENTREADING"), {}};
    return {};
}

QString readingDescription(const Meter &m, double reading)
{
    return m.description + QStringLiteral(".(Last Reading :") + number(reading) + QLatin1Char(' ') + m.units;
}

// Re-reads the meter inside the transaction rather than trusting the values the entry form loaded.
// Throws DbError when the meter is gone.
SavedReading saveReading(QSqlDatabase db, const QString &meterNo, const QDateTime &date, double reading,
                         const QDate &enteredOn)
{
    TransactionGuard tx(db);
    // The meter as it is stored now: a generation or a closing since the entry read it counts.
    const std::optional<Meter> m = meterByNumber(db, meterNo.trimmed());
    if (!m)
        throw DbError(QStringLiteral("The meter %1 does not exist.").arg(meterNo));
    // Only an inactive meter that is due by date needs the extra-task query; judgeReading already
    // passes an active one.
    const bool extraDue = m->meterType == Incremental && dueByDate(*m, enteredOn) && !m->active &&
                          extraTaskDueByDate(db, m->meterNo, enteredOn);
    SavedReading saved;
    saved.genStatus = judgeReading(*m, reading, enteredOn, extraDue);
    // Pending readings equal in value to the new one keep their "YES".
    if (saved.genStatus == QLatin1String(pending())) {
        // A higher reading makes the lower pending ones needless: one PM covers them.
        execStatement(db, SqlStatement("UPDATE pm_Readings SET GenStatus = 'NO' WHERE GenStatus = 'YES' "
                                       "AND MeterNo = :no AND Reading < :reading")
                              .bind(QStringLiteral(":no"), m->meterNo)
                              .bind(QStringLiteral(":reading"), reading));
    }
    // LastReading stores the meter's last PM reading, not the previous reading. LastPMDue stores
    // the due reading as it stood at entry. Date is cut to the second, matching checkReading's
    // comparisons.
    execStatement(db,
                  SqlStatement("INSERT INTO pm_Readings (MeterNo, MeterDescription, Reading, LastReading, "
                               "LastPMDue, PMActive, Date, Enterdate, GenStatus) VALUES (:no, :desc, "
                               ":reading, :last, :due, :active, :date, :entered, :status)")
                      .bind(QStringLiteral(":no"), m->meterNo)
                      .bind(QStringLiteral(":desc"), readingDescription(*m, reading))
                      .bind(QStringLiteral(":reading"), reading)
                      .bind(QStringLiteral(":last"), m->lastPMReading)
                      .bind(QStringLiteral(":due"), m->dueReading)
                      .bind(QStringLiteral(":active"), m->active ? -1 : 0)
                      .bind(QStringLiteral(":date"), DbTime::value(toSecond(date)))
                      .bind(QStringLiteral(":entered"), DbTime::value(enteredOn))
                      .bind(QStringLiteral(":status"), saved.genStatus));
    // Taken as the meter's highest ReadingID right after the insert, within the same transaction.
    saved.readingId =
        firstValue(db, SqlStatement("SELECT MAX(ReadingID) FROM pm_Readings WHERE MeterNo = :no")
                           .bind(QStringLiteral(":no"), m->meterNo))
            .toLongLong();
    // For a threshold meter, LastPMreading follows the latest reading entered, whatever its
    // status.
    if (m->meterType == Threshold)
        execStatement(db, SqlStatement("UPDATE pm_PMMeters SET LastPMreading = :reading WHERE MeterNo = :no")
                              .bind(QStringLiteral(":reading"), reading)
                              .bind(QStringLiteral(":no"), m->meterNo));
    tx.commit();
    return saved;
}

// Returns the first problem in a fixed order, as a message key and the column to flag. Missing
// values use MESSAGE_NEEDDATA. Task numbers count as missing when they are blank after trimming.
// Incremental meters are checked on their own fields, plus the schedule fields when time-based;
// threshold meters on limits and tasks.
FieldRefusal checkMeterFields(const MeterFields &f)
{
    auto need = [](const QString &field) { return FieldRefusal{QStringLiteral("MESSAGE_NEEDDATA"), field}; };
    if (f.meterType == Incremental) {
        if (f.incTask.trimmed().isEmpty())
            return need(QStringLiteral("PMIncTaskNo"));
        if (!f.startReading)
            return need(QStringLiteral("StartMeterReading"));
        if (!f.increment)
            return need(QStringLiteral("IncFreq"));
        if (!f.lastPMReading)
            return need(QStringLiteral("LastPMreading"));
        // An increment of nothing would call for a PM at every reading.
        if (*f.increment <= 0)
            return {QStringLiteral("MESSAGE_METER_INCREMENTPOSITIVE"), QStringLiteral("IncFreq")};
        if (f.timeBased) {
            if (!f.freqUnits)
                return need(QStringLiteral("FreqUnits"));
            if (!f.frequency)
                return need(QStringLiteral("Frequency"));
            if (!f.periodDays)
                return need(QStringLiteral("PeriodDays"));
            if (!f.targetStart.isValid())
                return need(QStringLiteral("TargetStartDate"));
            // A zero or negative interval is refused, e.g. units 7 and frequency 0 give 0.
            if (*f.freqUnits * *f.frequency <= 0)
                return {QStringLiteral("MESSAGE_METER_INTERVALPOSITIVE"), QStringLiteral("Frequency")};
        }
        return {};
    }
    if (!f.lowerLimit)
        return need(QStringLiteral("Lowerlimit"));
    if (!f.upperLimit)
        return need(QStringLiteral("UpperLimit"));
    if (f.lowTask.trimmed().isEmpty())
        return need(QStringLiteral("PMLowTaskNo"));
    if (f.highTask.trimmed().isEmpty())
        return need(QStringLiteral("PMUppTaskNo"));
    // The upper limit must be strictly above the lower; limits of 10 and 10 are refused, flagged
    // on Lowerlimit.
    if (*f.upperLimit <= *f.lowerLimit)
        return {QStringLiteral("MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT"), QStringLiteral("Lowerlimit")};
    return {};
}

// Copies the record's fields into a MeterFields, so the editor's record and bare fields are
// checked by the same rules.
FieldRefusal checkMeterFields(const MeterRecord &m)
{
    MeterFields f;
    f.meterType = m.meterType;
    f.timeBased = m.timeBased;
    f.lowerLimit = m.lowerLimit;
    f.upperLimit = m.upperLimit;
    f.startReading = m.startReading;
    f.increment = m.increment;
    f.lastPMReading = m.lastPMReading;
    f.lowTask = m.lowTask;
    f.highTask = m.highTask;
    f.incTask = m.incTask;
    f.freqUnits = m.freqUnits;
    f.frequency = m.frequency;
    f.periodDays = m.periodDays;
    f.targetStart = m.targetStart;
    return checkMeterFields(f);
}

// Any meter PM order (PMtype '2' with this meter as PMNo) whose status is neither 2 nor 3 counts
// as open.
bool hasOpenWorkOrder(QSqlDatabase db, const QString &meterNo)
{
    return !firstValue(db,
                       SqlStatement("SELECT WorkorderNo FROM base_workorders WHERE WorkStatus NOT IN (2, 3) "
                                    "AND PMNo = :no AND PMtype = '2'")
                           .bind(QStringLiteral(":no"), meterNo))
                .isNull();
}

// 0 when the meter has no extra tasks.
int highestExtraSequence(QSqlDatabase db, const QString &meterNo)
{
    return toInt(firstValue(db, SqlStatement("SELECT MAX(MSeq) FROM pm_MultiplePMMeter WHERE MPMNo = :no")
                                    .bind(QStringLiteral(":no"), meterNo)));
}

// Runs in the caller's transaction. An empty list reads nothing. A missing meter throws DbError.
// MCount is the sequence plus the meter's PM counter: counter 4 and sequence 2 give 6, the count
// generation matches against counter + 1. MPMCounter starts at 1.
void addExtraTasks(TransactionGuard &, QSqlDatabase db, const QString &meterNo,
                   const QVector<ExtraTask> &tasks)
{
    if (tasks.isEmpty())
        return;
    const std::optional<Meter> m = meterByNumber(db, meterNo);
    if (!m)
        throw DbError(QStringLiteral("The meter %1 does not exist.").arg(meterNo));
    for (const ExtraTask &t : tasks) {
        const bool byDate = m->timeBased && m->targetStart.isValid();
        // By date, a task's first use is (sequence − 1) intervals after the target start. With a
        // 28-day interval, sequence 3 gives 56 days and sequence 1 the target start itself.
        // Without a date schedule, FreqDays is 0 and NextDate gets an invalid date.
        const int offsetDays = (t.sequence - 1) * m->intervalDays;
        execStatement(
            db, SqlStatement("INSERT INTO pm_MultiplePMMeter (MPMNo, MTaskNo, MSeq, MCount, MPMCounter, "
                             "MDescription, FreqDays, NextDate) VALUES (:no, :task, :seq, :count, 1, "
                             ":remarks, :days, :next)")
                    .bind(QStringLiteral(":no"), m->meterNo)
                    .bind(QStringLiteral(":task"), t.taskNo)
                    .bind(QStringLiteral(":seq"), t.sequence)
                    .bind(QStringLiteral(":count"), t.sequence + m->pmCounter)
                    .bind(QStringLiteral(":remarks"), textOrNull(t.remarks))
                    .bind(QStringLiteral(":days"), byDate ? offsetDays : 0)
                    .bind(QStringLiteral(":next"), byDate ? DbTime::value(m->targetStart.addDays(offsetDays))
                                                          : DbTime::value(QDate())));
    }
}

namespace
{

// A typed null, so the bound value keeps a numeric type even when empty.
QVariant numberOrNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

QVariant intOrNull(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

// Keeps null distinct from 0, so the editor can show an empty field.
std::optional<double> optionalNumber(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<int> optionalInt(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// The columns an editor writes, bound from the record.
SqlStatement &bindFields(SqlStatement &st, const MeterRecord &m)
{
    // A threshold meter stores 0 for start reading and increment and no incremental task. An
    // incremental meter stores 0 limits and no low or high task. Schedule fields and dates are
    // kept only for a time-based incremental meter; otherwise the fields are null and the dates
    // invalid.
    const bool threshold = m.meterType == Threshold;
    const bool byDate = !threshold && m.timeBased;
    auto day = [byDate](const QDate &d) { return DbTime::value(byDate ? d : QDate()); };
    st.bind(QStringLiteral(":desc"), m.description)
        .bind(QStringLiteral(":asset"), textOrNull(m.assetNo))
        .bind(QStringLiteral(":trade"), m.trade.isNull() || m.trade.toString().isEmpty()
                                            ? QVariant(QMetaType::fromType<int>())
                                            : QVariant(m.trade.toInt()))
        .bind(QStringLiteral(":units"), textOrNull(m.units))
        .bind(QStringLiteral(":active"), m.active ? -1 : 0)
        .bind(QStringLiteral(":lower"), threshold ? numberOrNull(m.lowerLimit) : QVariant(0.0))
        .bind(QStringLiteral(":upper"), threshold ? numberOrNull(m.upperLimit) : QVariant(0.0))
        .bind(QStringLiteral(":lowTask"), threshold ? textOrNull(m.lowTask) : nullText())
        .bind(QStringLiteral(":highTask"), threshold ? textOrNull(m.highTask) : nullText())
        .bind(QStringLiteral(":incTask"), threshold ? nullText() : textOrNull(m.incTask))
        .bind(QStringLiteral(":start"), threshold ? QVariant(0.0) : numberOrNull(m.startReading))
        .bind(QStringLiteral(":inc"), threshold ? QVariant(0.0) : numberOrNull(m.increment))
        .bind(QStringLiteral(":last"), numberOrNull(m.lastPMReading))
        .bind(QStringLiteral(":timeBased"), byDate ? -1 : 0)
        .bind(QStringLiteral(":freqUnits"), byDate ? intOrNull(m.freqUnits) : intOrNull(std::nullopt))
        .bind(QStringLiteral(":frequency"), byDate ? intOrNull(m.frequency) : intOrNull(std::nullopt))
        .bind(QStringLiteral(":period"), byDate ? intOrNull(m.periodDays) : intOrNull(std::nullopt))
        .bind(QStringLiteral(":targetStart"), day(m.targetStart))
        .bind(QStringLiteral(":targetComp"), day(m.targetComp))
        .bind(QStringLiteral(":nextDate"), day(m.nextDate))
        .bind(QStringLiteral(":startDate"), day(m.startDate));
    // Returned so callers can chain their own binds.
    return st;
}

// Null when the asset is unknown or has no location.
QVariant locationOfAsset(QSqlDatabase db, const QString &assetNo)
{
    const QVariant v =
        firstValue(db, SqlStatement("SELECT LocationNo FROM base_assets WHERE AssetNumber = :a")
                           .bind(QStringLiteral(":a"), assetNo));
    return v.isNull() ? nullText() : v;
}

} // namespace

// Trims the number. Unlike meterOf, empty numbers stay empty optionals.
std::optional<MeterRecord> loadMeter(QSqlDatabase db, const QString &meterNo)
{
    QSqlQuery q = execStatement(
        db, SqlStatement(
                "SELECT MeterNo, MeterDescription, AssetNo, Units, PMLowTaskNo, PMUppTaskNo, PMIncTaskNo, "
                "PMWOTrade, MeterType, PMType, PMActive, TimeBased, Lowerlimit, UpperLimit, "
                "StartMeterReading, IncFreq, LastPMreading, IncPMDue, FreqUnits, Frequency, PeriodDays, "
                "TargetStartDate, TargetCompDate, NextDate, StartDate, PMCounter, ActCompPMReading "
                "FROM pm_PMMeters WHERE MeterNo = :no")
                .bind(QStringLiteral(":no"), meterNo.trimmed()));
    if (!q.next())
        return std::nullopt;
    MeterRecord m;
    m.meterNo = q.value(0).toString();
    m.description = q.value(1).toString();
    m.assetNo = q.value(2).toString();
    m.units = q.value(3).toString();
    m.lowTask = q.value(4).toString();
    m.highTask = q.value(5).toString();
    m.incTask = q.value(6).toString();
    m.trade = q.value(7);
    m.meterType = q.value(8).toString().trimmed() == QLatin1String("1") ? Threshold : Incremental;
    // The PM type is taken as stored; unlike meterOf, a threshold meter is not forced to actual PM
    // here.
    m.pmKind = toInt(q.value(9)) == ScheduledPM ? ScheduledPM : ActualPM;
    m.active = toInt(q.value(10)) == -1;
    m.timeBased = toInt(q.value(11)) == -1;
    m.lowerLimit = optionalNumber(q.value(12));
    m.upperLimit = optionalNumber(q.value(13));
    m.startReading = optionalNumber(q.value(14));
    m.increment = optionalNumber(q.value(15));
    m.lastPMReading = optionalNumber(q.value(16));
    m.dueReading = optionalNumber(q.value(17));
    m.freqUnits = optionalInt(q.value(18));
    m.frequency = optionalInt(q.value(19));
    m.periodDays = optionalInt(q.value(20));
    m.targetStart = DbTime::toDate(q.value(21));
    m.targetComp = DbTime::toDate(q.value(22));
    m.nextDate = DbTime::toDate(q.value(23));
    m.startDate = DbTime::toDate(q.value(24));
    m.pmCounter = toInt(q.value(25));
    m.actCompPMReading = q.value(26).toString();
    return m;
}

// Commits only when the meter was saved; for an existing number no commit is made.
AddOutcome addMeter(QSqlDatabase db, const MeterRecord &meter, const QVector<ExtraTask> &extras)
{
    TransactionGuard tx(db);
    const AddOutcome outcome = addMeter(tx, db, meter, extras);
    if (outcome == AddOutcome::Saved)
        tx.commit();
    return outcome;
}

// The existence check and the insert use the trimmed number. A threshold meter is always actual
// PM. An actual-PM meter starts with its last order counted as completed ("Yes"); a scheduled one
// with "No". The counter starts at 0, so the extra tasks added next get an MCount equal to their
// sequence.
AddOutcome addMeter(TransactionGuard &tx, QSqlDatabase db, const MeterRecord &meter,
                    const QVector<ExtraTask> &extras)
{
    const QString no = meter.meterNo.trimmed();
    if (!firstValue(db, SqlStatement("SELECT MeterNo FROM pm_PMMeters WHERE MeterNo = :no")
                            .bind(QStringLiteral(":no"), no))
             .isNull())
        return AddOutcome::Exists;
    const bool threshold = meter.meterType == Threshold;
    const int kind = threshold ? ActualPM : meter.pmKind;
    SqlStatement st(
        "INSERT INTO pm_PMMeters (MeterNo, MeterDescription, AssetNo, LocationNo, PMWOTrade, Units, "
        "MeterType, PMType, ActCompPMReading, PMActive, PMCounter, Lowerlimit, UpperLimit, PMLowTaskNo, "
        "PMUppTaskNo, PMIncTaskNo, StartMeterReading, IncFreq, IncPMDue, LastPMreading, TimeBased, "
        "FreqUnits, Frequency, PeriodDays, TargetStartDate, TargetCompDate, NextDate, StartDate) "
        "VALUES (:no, :desc, :asset, :location, :trade, :units, :type, :kind, :done, :active, 0, :lower, "
        ":upper, :lowTask, :highTask, :incTask, :start, :inc, :due, :last, :timeBased, :freqUnits, "
        ":frequency, :period, :targetStart, :targetComp, :nextDate, :startDate)");
    bindFields(st, meter)
        .bind(QStringLiteral(":no"), no)
        .bind(QStringLiteral(":location"), locationOfAsset(db, meter.assetNo))
        .bind(QStringLiteral(":type"), QString::number(meter.meterType))
        .bind(QStringLiteral(":kind"), kind)
        .bind(QStringLiteral(":done"), kind == ActualPM ? QStringLiteral("Yes") : QStringLiteral("No"))
        .bind(QStringLiteral(":due"), threshold ? 0.0 : firstDueReading(meter.startReading, meter.increment));
    execStatement(db, st);
    addExtraTasks(tx, db, no, extras);
    return AddOutcome::Saved;
}

// Meter type and PM type are not rewritten here. The completed flag is set to "No" while a meter
// PM order is open, else "Yes".
void updateMeter(QSqlDatabase db, const MeterRecord &meter)
{
    TransactionGuard tx(db);
    const bool open = hasOpenWorkOrder(db, meter.meterNo);
    SqlStatement st(
        "UPDATE pm_PMMeters SET MeterDescription = :desc, AssetNo = :asset, LocationNo = :location, "
        "PMWOTrade = :trade, Units = :units, PMActive = :active, Lowerlimit = :lower, "
        "UpperLimit = :upper, PMLowTaskNo = :lowTask, PMUppTaskNo = :highTask, PMIncTaskNo = :incTask, "
        "StartMeterReading = :start, IncFreq = :inc, LastPMreading = :last, TimeBased = :timeBased, "
        "FreqUnits = :freqUnits, Frequency = :frequency, PeriodDays = :period, "
        "TargetStartDate = :targetStart, TargetCompDate = :targetComp, NextDate = :nextDate, "
        "StartDate = :startDate, ActCompPMReading = :done");
    // The due reading is the user's to move only while no order is open.
    if (!open && meter.dueReading)
        st += QStringLiteral(", IncPMDue = :due");
    // The WHERE clause comes last, after the optional due-reading assignment has joined the SET
    // list.
    st += QStringLiteral(" WHERE MeterNo = :no");
    bindFields(st, meter)
        .bind(QStringLiteral(":no"), meter.meterNo)
        .bind(QStringLiteral(":location"), locationOfAsset(db, meter.assetNo))
        .bind(QStringLiteral(":done"), open ? QStringLiteral("No") : QStringLiteral("Yes"));
    // Bound under the same condition that added the clause, so the name is bound only when the
    // statement contains it.
    if (!open && meter.dueReading)
        st.bind(QStringLiteral(":due"), *meter.dueReading);
    execStatement(db, st);
    tx.commit();
}

// A single task in its own transaction, numbered from the meter's current PM counter.
void addExtraTask(QSqlDatabase db, const QString &meterNo, const ExtraTask &task)
{
    TransactionGuard tx(db);
    addExtraTasks(tx, db, meterNo, {task});
    tx.commit();
}

// Removes every extra task of the meter, with the number as given and no transaction of its own.
void deleteExtraTasks(QSqlDatabase db, const QString &meterNo)
{
    execStatement(db, SqlStatement("DELETE FROM pm_MultiplePMMeter WHERE MPMNo = :no")
                          .bind(QStringLiteral(":no"), meterNo));
}

} // namespace PmMeters
