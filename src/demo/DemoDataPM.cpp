/*
 * Creates the demo's time-based PM schedules and its meter-based PMs, skipping any whose number
 * already exists or whose task or asset is missing. Because of those checks, fill can run over a
 * database that already holds some of these rows. fill derives each schedule's dates from today
 * according to its generation kind and inserts it. It then adds a multiple-PM rule to the monthly
 * pump inspection and calls fillMeters. fillMeters inserts meters and remembers which ones it
 * created in this call; only those get readings, each reading copying the meter's stored last PM
 * reading and due value.
 */
#include "demo/DemoDataPM.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

// Runs a one-parameter query and reports whether it returned at least one row; the selected
// column's value is ignored.
bool exists(QSqlDatabase db, const QString &sql, const QVariant &key)
{
    QSqlQuery q = execPositional(db, sql, {key});
    return q.next();
}

// An invalid QDate, such as a default-constructed one, becomes a null string-typed QVariant so the
// column gets NULL; valid dates are converted by DbTime::value.
QVariant day(const QDate &d)
{
    return d.isValid() ? DbTime::value(d) : QVariant(QMetaType::fromType<QString>());
}

// One schedule row. For kind "1", `freqUnits` times `frequency` is the interval in days (28 × 1 =
// 28). A zero `freqUnits` is stored as NULL. `periodDays` is the span from target start to target
// completion, and `active` becomes PMActive -1 or 0.
struct Schedule {
    const char *number;
    const char *name;
    const char *kind;  // TypePMgen
    const char *asset; // empty: the location below
    const char *location;
    const char *task;
    int trade;
    int freqUnits; // interval kinds
    int frequency;
    int periodDays;
    bool active;
};

// The first `weekday` (1 Monday … 7 Sunday) of a month.
QDate firstWeekday(const QDate &month, int weekday)
{
    const QDate first(month.year(), month.month(), 1);
    // The +7 keeps the left operand non-negative before the modulo. If the 1st is a Thursday
    // (dayOfWeek 4) and Monday is wanted: (1 − 4 + 7) % 7 = 4, giving the 5th. If the 1st is
    // already the weekday, the offset is 0.
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7);
}

} // namespace

namespace DemoDataPM
{

// Declared ahead so fill can call it; its definition follows the meter helper types below.
void fillMeters(QSqlDatabase db);

void fill(QSqlDatabase db)
{
    // Existence probes for exists: the task, the asset and the schedule itself, each keyed by
    // number.
    const QString task = QStringLiteral("SELECT ChecklistNo FROM pm_PMChecklist WHERE ChecklistNo = ?");
    const QString asset = QStringLiteral("SELECT AssetNumber FROM base_assets WHERE AssetNumber = ?");
    const QString known = QStringLiteral("SELECT PMNo FROM pm_PMSchedule WHERE PMNo = ?");
    // `today` is read once so every date in this run is derived from the same day.
    const QDate today = QDate::currentDate();
    const QDate nextMonth = today.addMonths(1);

    // The `kind` string picks the date rule below: "1" counts days from a week ahead, "3" uses the
    // first Monday of a month, and the rest start on the 15th of next month. An empty asset makes
    // the schedule location-based.
    const Schedule schedules[] = {
        {"PMS-PMP102-M", "Feed pump B monthly inspection", "1", "PMP-102", "L-BH", "PM-PUMP-M", 1, 28, 1, 2,
         true},
        {"PMS-CMP01-Q", "Compressor quarterly service", "1", "CMP-01", "L-CH", "PM-CMP-Q", 1, 84, 1, 1, true},
        {"PMS-BH-SP", "Boiler house round, first Monday", "3", "", "L-BH", "PM-BLR-M", 6, 0, 1, 1, true},
        {"PMS-MTR101-Y", "Feed pump A motor insulation test", "4", "MTR-101", "L-BH", "PM-MTR-Y", 2, 0, 12, 1,
         true},
        {"PMS-BLR01-MON", "Boiler monthly inspection", "5", "BLR-01", "L-BH", "PM-BLR-M", 1, 0, 1, 0, true},
        {"PMS-MTR102-Y", "Feed pump B motor insulation test (retired)", "4", "MTR-102", "L-BH", "PM-MTR-Y", 2,
         0, 12, 1, false},
    };
    for (const Schedule &s : schedules) {
        // A schedule already in pm_PMSchedule, or one whose task is not in pm_PMChecklist, is
        // skipped.
        if (exists(db, known, QString::fromUtf8(s.number)) || !exists(db, task, QString::fromUtf8(s.task)))
            continue;
        // A location-based schedule (empty asset) is not checked against base_assets; a named
        // asset that is missing skips the row.
        if (*s.asset && !exists(db, asset, QString::fromUtf8(s.asset)))
            continue;
        const QString kind = QString::fromUtf8(s.kind);
        QDate start, comp, next, startDate;
        int period = s.periodDays;
        // Worked example with today = 1 March: start 8 March; period 2 gives comp 9 March; next =
        // 8 March + 28 = 5 April; startDate = 8 February. For the compressor the interval is 84 ×
        // 1 = 84 days.
        if (kind == QLatin1String("1")) {
            start = today.addDays(7);
            comp = start.addDays(period - 1);
            next = start.addDays(s.freqUnits * s.frequency);
            startDate = start.addDays(-s.freqUnits * s.frequency);
        } else if (kind == QLatin1String("3")) {
            // Target start is the first Monday of next month; next is the first Monday `frequency`
            // months after that, so 1 gives the following month's first Monday.
            start = firstWeekday(nextMonth, 1);
            comp = start.addDays(period - 1);
            next = firstWeekday(nextMonth.addMonths(s.frequency), 1);
            startDate = start;
        } else {
            // Starting on the 15th of next month: kind "5" completes the day before the same date
            // a month later (15 April → 14 May) and stores period 1 instead of the table's 0. Kind
            // "4" with period 1 completes on its start day, and next lies `frequency` months
            // later.
            start = QDate(nextMonth.year(), nextMonth.month(), 15);
            comp = kind == QLatin1String("5") ? start.addMonths(1).addDays(-1) : start.addDays(period - 1);
            next = start.addMonths(s.frequency);
            startDate = start;
            if (kind == QLatin1String("5"))
                period = 1;
        }
        // TypePM is "1" with an asset and "2" without, and only one of AssetNo or PhyLocationNo is
        // non-null. PMMultiple is -1 only for PMS-PMP102-M, the schedule given a PM_MultiplePM row
        // below. WeekofMonth, DayofWeek, YearNew and MonthNew are filled only for kind "3".
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_PMSchedule (PMNo, PMName, TypePM, AssetNo, PhyLocationNo, ChecklistNo, "
                "WorkTypeID, PMWOTrade, FreqUnits, Frequency, PeriodDays, StartDate, TargetStartDate, "
                "TargetCompDate, NextDate, TypePMgen, PMCounter, PMMultiple, PMActive, WeekofMonth, "
                "DayofWeek, YearNew, MonthNew) "
                "VALUES (?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(s.number),
             QString::fromUtf8(s.name),
             *s.asset ? QStringLiteral("1") : QStringLiteral("2"),
             *s.asset ? QVariant(QString::fromUtf8(s.asset)) : QVariant(QMetaType::fromType<QString>()),
             *s.asset ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(s.location)),
             QString::fromUtf8(s.task),
             s.trade,
             s.freqUnits ? QVariant(s.freqUnits) : QVariant(QMetaType::fromType<int>()),
             s.frequency,
             period,
             day(startDate),
             day(start),
             day(comp),
             day(next),
             kind,
             qstrcmp(s.number, "PMS-PMP102-M") == 0 ? -1 : 0,
             s.active ? -1 : 0,
             kind == QLatin1String("3") ? QVariant(0) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(1) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(nextMonth.year()) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(nextMonth.month())
                                        : QVariant(QMetaType::fromType<int>())});
    }

    // The monthly pump inspection becomes the yearly motor test every twelfth time, from the sixth.
    if (exists(db, known, QStringLiteral("PMS-PMP102-M")) &&
        !exists(db, QStringLiteral("SELECT MPMNo FROM PM_MultiplePM WHERE MPMNo = ?"),
                QStringLiteral("PMS-PMP102-M")))
        execPositional(
            db,
            QStringLiteral("INSERT INTO PM_MultiplePM (MPMNo, MTaskNo, MSeq, MCount, MPMCounter, MStartDate, "
                           "MStartDateCount, MDescription, MtaskSeq) VALUES (?, ?, 12, 12, 1, ?, 6, ?, 2)"),
            {QStringLiteral("PMS-PMP102-M"), QStringLiteral("PM-MTR-Y"), day(today.addDays(7 + 5 * 28)),
             QStringLiteral("Motor insulation test with the pump inspection")});
    // fillMeters makes its own existence checks, so it adds what is missing even when every
    // schedule above was skipped.
    fillMeters(db);
}

namespace
{

// `type` decides which task must exist before insert (`lowTask` for 1, `incTask` for 2) and
// whether IncPMDue is start + increment. `timeBased` adds a 90-day interval on top of the meter
// trigger.
struct DemoMeter {
    const char *number, *description, *asset, *units;
    int type; // 1 threshold, 2 incremental
    int kind; // 1 actual PM, 2 scheduled PM
    double lower, upper, start, increment, lastPM;
    const char *lowTask, *highTask, *incTask;
    bool timeBased;
};

// A reading is dated `daysAgo` days before today at 08:30; `status` is stored unchanged as
// GenStatus.
struct DemoReading {
    const char *meter;
    int daysAgo;
    double reading;
    const char *status; // as the entry judged it
};

} // namespace

// Meters of both kinds with their readings: the feed pump's running hours have passed their due
// reading and the boiler pressure has left its band, so both wait in the meter generation.
void fillMeters(QSqlDatabase db)
{
    const QString asset = QStringLiteral("SELECT AssetNumber FROM base_assets WHERE AssetNumber = ?");
    const QString task = QStringLiteral("SELECT ChecklistNo FROM pm_PMChecklist WHERE ChecklistNo = ?");
    const QString known = QStringLiteral("SELECT MeterNo FROM pm_PMMeters WHERE MeterNo = ?");
    const QDate today = QDate::currentDate();
    // Pump: start 1000 + increment 500 gives IncPMDue 1500, so the 1520 reading passes it.
    // Compressor: 0 + 4000 gives 4000. Boiler: band 8 to 10.5, and the final 11.2 lies above it.
    const DemoMeter meters[] = {
        {"MTR-PMP102-RH", "Feed pump B running hours", "PMP-102", "h", 2, 1, 0, 0, 1000, 500, 1000, "", "",
         "PM-PUMP-M", false},
        {"MTR-CMP01-RH", "Compressor running hours", "CMP-01", "h", 2, 2, 0, 0, 0, 4000, 0, "", "",
         "PM-CMP-Q", true},
        {"MTR-BLR01-BAR", "Boiler steam pressure", "BLR-01", "bar", 1, 1, 8, 10.5, 0, 0, 0, "PM-BLR-M",
         "PM-BLR-M", "", false},
    };
    // Readings go only to meters inserted in this call, so a second run adds no duplicate readings
    // to meters that already existed.
    QStringList fresh; // the meters made now get their readings
    // An empty C string becomes NULL rather than an empty text value.
    auto text = [](const char *t) {
        return *t ? QVariant(QString::fromUtf8(t)) : QVariant(QMetaType::fromType<QString>());
    };
    for (const DemoMeter &m : meters) {
        if (exists(db, known, QString::fromUtf8(m.number)) || !exists(db, asset, QString::fromUtf8(m.asset)))
            continue;
        // Only the task the meter type uses is checked; a threshold meter's `highTask` is inserted
        // without a check.
        const char *taskNo = m.type == 1 ? m.lowTask : m.incTask;
        if (!exists(db, task, QString::fromUtf8(taskNo)))
            continue;
        // For time-based meters, StartDate is today − 60, target start and completion are today +
        // 30, and NextDate is today + 120.
        const QDate start = today.addDays(30);
        QSqlQuery location =
            execPositional(db, QStringLiteral("SELECT LocationNo FROM base_assets WHERE AssetNumber = ?"),
                           {QString::fromUtf8(m.asset)});
        const QVariant locationNo =
            location.next() ? location.value(0) : QVariant(QMetaType::fromType<QString>());
        // finish releases the lookup before the next statement runs on the same connection; an
        // asset without a row would give a NULL location.
        location.finish();
        // ActCompPMReading is "Yes" for kind 1 and "No" otherwise; IncPMDue is 0 for threshold
        // meters.
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_PMMeters (MeterNo, MeterDescription, AssetNo, LocationNo, PMWOTrade, Units, "
                "MeterType, PMType, ActCompPMReading, PMActive, PMCounter, Lowerlimit, UpperLimit, "
                "PMLowTaskNo, PMUppTaskNo, PMIncTaskNo, StartMeterReading, IncFreq, IncPMDue, "
                "LastPMreading, TimeBased, FreqUnits, Frequency, PeriodDays, StartDate, TargetStartDate, "
                "TargetCompDate, NextDate) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, -1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)"),
            {QString::fromUtf8(m.number),
             QString::fromUtf8(m.description),
             QString::fromUtf8(m.asset),
             locationNo,
             QString::fromUtf8(m.units),
             QString::number(m.type),
             m.kind,
             m.kind == 1 ? QStringLiteral("Yes") : QStringLiteral("No"),
             m.lower,
             m.upper,
             text(m.lowTask),
             text(m.highTask),
             text(m.incTask),
             m.start,
             m.increment,
             m.type == 2 ? m.start + m.increment : 0.0,
             m.lastPM,
             m.timeBased ? -1 : 0,
             m.timeBased ? QVariant(1) : QVariant(QMetaType::fromType<int>()),
             m.timeBased ? QVariant(90) : QVariant(QMetaType::fromType<int>()),
             m.timeBased ? QVariant(1) : QVariant(QMetaType::fromType<int>()),
             day(m.timeBased ? start.addDays(-90) : QDate()),
             day(m.timeBased ? start : QDate()),
             day(m.timeBased ? start : QDate()),
             day(m.timeBased ? start.addDays(90) : QDate())});
        // Recorded only once the insert has run, so a skipped meter never receives readings.
        fresh << QString::fromUtf8(m.number);
    }
    // Every fourth PM of the feed pump also tests the motor.
    if (exists(db, known, QStringLiteral("MTR-PMP102-RH")) &&
        !exists(db, QStringLiteral("SELECT MPMNo FROM pm_MultiplePMMeter WHERE MPMNo = ?"),
                QStringLiteral("MTR-PMP102-RH")) &&
        exists(db, task, QStringLiteral("PM-MTR-Y")))
        execPositional(
            db,
            QStringLiteral("INSERT INTO pm_MultiplePMMeter (MPMNo, MTaskNo, MSeq, MCount, MPMCounter, "
                           "MDescription, FreqDays) VALUES (?, ?, 4, 4, 1, ?, 0)"),
            {QStringLiteral("MTR-PMP102-RH"), QStringLiteral("PM-MTR-Y"),
             QStringLiteral("Motor insulation test with the pump service")});

    const DemoReading readings[] = {
        {"MTR-PMP102-RH", 40, 1120, "NO"}, {"MTR-PMP102-RH", 20, 1340, "NO"},
        {"MTR-PMP102-RH", 2, 1520, "YES"}, {"MTR-CMP01-RH", 30, 850, "NO"},
        {"MTR-CMP01-RH", 3, 1650, "NO"},   {"MTR-BLR01-BAR", 10, 9.8, "NO"},
        {"MTR-BLR01-BAR", 5, 10.1, "NO"},  {"MTR-BLR01-BAR", 1, 11.2, "YES"},
    };
    for (const DemoReading &r : readings) {
        const QString meter = QString::fromUtf8(r.meter);
        if (!fresh.contains(meter))
            continue;
        // Each reading copies the meter's stored LastPMreading and IncPMDue. The boiler's readings
        // therefore carry its LastPMreading before the 11.2 update that follows the loop.
        QSqlQuery m = execPositional(
            db,
            QStringLiteral(
                "SELECT MeterDescription, Units, LastPMreading, IncPMDue FROM pm_PMMeters WHERE MeterNo = ?"),
            {meter});
        if (!m.next())
            continue;
        // Example: "Feed pump B running hours.(Last Reading :1520 h".
        const QString description = m.value(0).toString() + QStringLiteral(".(Last Reading :") +
                                    QString::number(r.reading) + QLatin1Char(' ') + m.value(1).toString();
        const QVariant last = m.value(2), due = m.value(3);
        m.finish();
        // daysAgo 40 gives 08:30 forty days before today; Date receives the timestamp and
        // Enterdate only the day.
        const QDateTime at(today.addDays(-r.daysAgo), QTime(8, 30));
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_Readings (MeterNo, MeterDescription, Reading, LastReading, "
                "LastPMDue, PMActive, Date, Enterdate, GenStatus) VALUES (?, ?, ?, ?, ?, -1, ?, ?, ?)"),
            {meter, description, r.reading, last, due, DbTime::value(at), day(at.date()),
             QString::fromUtf8(r.status)});
    }
    // A threshold meter's last reading is its last PM reading.
    if (fresh.contains(QStringLiteral("MTR-BLR01-BAR")))
        execPositional(db, QStringLiteral("UPDATE pm_PMMeters SET LastPMreading = 11.2 WHERE MeterNo = ?"),
                       {QStringLiteral("MTR-BLR01-BAR")});
}

} // namespace DemoDataPM
