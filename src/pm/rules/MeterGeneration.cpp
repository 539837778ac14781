#include "pm/rules/MeterGeneration.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "pm/rules/PMBatchInsert.h"
#include "work/rules/WorkOrderRules.h"

#include <QHash>
#include <QSqlQuery>
#include <memory>

namespace PmMeterGeneration
{

namespace
{

// Runs of the meter generation follow each other, also across seats and the command line.
const char *const kRunLock = "pm_PMGenerateMeter.run";

double toDouble(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// What generation needs of a meter beyond its readings' row.
struct MeterState {
    int counter = 0;
    bool timeBased = false;
    int intervalDays = 0, periodDays = 0;
    QDate targetStart;
};

struct ExtraTask {
    qlonglong id = 0;
    QString taskNo;
    int seq = 0, count = 0;
    QDate nextDate;
    bool used = false;
};

struct Pending {
    QVector<Row> rows;
    QHash<QString, MeterState> meters;
    QHash<QString, QVector<ExtraTask>> extras;
};

// The pending readings, by meter and the meter's latest reading first.
const char *const kPendingOrder = "m.MeterNo, r.Date DESC, r.Reading DESC, r.ReadingID DESC";

// The pending readings with their meters, the meter's latest reading first; the extra task due at each
// meter's next PM replaces its incremental task. `listed`: the run's own list in pm_PMGenerateMeter,
// else the readings pending now.
Pending loadPending(QSqlDatabase db, bool listed)
{
    Pending p;
    QSqlQuery q = execStatement(
        db,
        SqlStatement(QStringLiteral("SELECT r.ReadingID, r.MeterNo, r.MeterDescription, r.Reading, "
                                    "r.LastReading, r.Date, m.MeterType, m.Units, m.AssetNo, m.IncFreq, "
                                    "m.IncPMDue, m.PMIncTaskNo, m.Lowerlimit, m.PMLowTaskNo, m.UpperLimit, "
                                    "m.PMUppTaskNo, m.LastPMreading, m.PMWOTrade, m.PMCounter, m.TimeBased, "
                                    "m.FreqUnits, m.Frequency, m.PeriodDays, m.TargetStartDate FROM ") +
                     (listed ? QStringLiteral("pm_PMGenerateMeter r INNER JOIN pm_PMMeters m ON m.MeterNo = "
                                              "r.MeterNo ORDER BY r.ID")
                             : QStringLiteral("pm_Readings r INNER JOIN pm_PMMeters m ON m.MeterNo = "
                                              "r.MeterNo WHERE r.GenStatus = 'YES' ORDER BY ") +
                                   QLatin1String(kPendingOrder))));
    QString lastMeter;
    while (q.next()) {
        Row r;
        r.readingId = q.value(0).toLongLong();
        r.meterNo = q.value(1).toString();
        r.description = q.value(2).toString();
        r.reading = toDouble(q.value(3));
        r.lastReading = toDouble(q.value(4));
        r.date = DbTime::toDateTime(q.value(5));
        r.meterType = q.value(6).toString().trimmed() == QLatin1String("1") ? 1 : 2;
        r.units = q.value(7).toString();
        r.assetNo = q.value(8).toString();
        r.increment = toDouble(q.value(9));
        r.dueReading = toDouble(q.value(10));
        r.incTask = q.value(11).toString();
        r.lowerLimit = toDouble(q.value(12));
        r.lowTask = q.value(13).toString();
        r.upperLimit = toDouble(q.value(14));
        r.highTask = q.value(15).toString();
        r.lastPMReading = toDouble(q.value(16));
        r.trade = q.value(17);
        // At most one order per meter and run: on its latest reading.
        r.makesOrder = r.meterNo != lastMeter;
        lastMeter = r.meterNo;
        if (r.makesOrder) {
            MeterState m;
            m.counter = toInt(q.value(18));
            m.timeBased = toInt(q.value(19)) == -1;
            m.intervalDays = toInt(q.value(20)) * toInt(q.value(21));
            m.periodDays = toInt(q.value(22));
            m.targetStart = DbTime::toDate(q.value(23));
            p.meters.insert(r.meterNo, m);
        }
        p.rows.append(r);
    }
    q.finish();
    if (p.rows.isEmpty())
        return p;

    // The extra tasks of the meters read above.
    QSqlQuery e = execStatement(
        db, SqlStatement(
                QStringLiteral("SELECT x.Mpmid, x.MPMNo, x.MTaskNo, x.MSeq, x.MCount, x.NextDate "
                               "FROM pm_MultiplePMMeter x WHERE x.MPMNo IN ") +
                (listed ? QStringLiteral("(SELECT g.MeterNo FROM pm_PMGenerateMeter g)")
                        : QStringLiteral("(SELECT r.MeterNo FROM pm_Readings r WHERE r.GenStatus = 'YES')")) +
                QStringLiteral(" ORDER BY x.Mpmid")));
    while (e.next()) {
        const QString meterNo = e.value(1).toString();
        auto meter = p.meters.find(meterNo);
        if (meter == p.meters.end())
            continue;
        ExtraTask t;
        t.id = e.value(0).toLongLong();
        t.taskNo = e.value(2).toString();
        t.seq = toInt(e.value(3));
        t.count = toInt(e.value(4));
        t.nextDate = DbTime::toDate(e.value(5));
        // The task of the meter's next PM (its counter plus one); of two, the later one counts.
        t.used = t.count == meter->counter + 1;
        p.extras[meterNo].append(t);
    }
    for (Row &r : p.rows)
        for (const ExtraTask &t : p.extras.value(r.meterNo))
            if (t.used && r.meterType == 2)
                r.incTask = t.taskNo;
    return p;
}

QVariant day(const QDate &d)
{
    return DbTime::value(d);
}

// The extra tasks this run uses, staged with their next use (`MSeq` PMs later, and as many intervals
// later by date for a time-based meter). Returns whether there are any.
bool stageUsedExtras(QSqlDatabase db, const Pending &p)
{
    const auto dialect = Dialect::forDatabase(db);
    freshStagingTable(db, QStringLiteral("karv_meter_extra_used"),
                      QStringLiteral("Mpmid %1 PRIMARY KEY, MPMNo %2, MTaskNo %2, MCount %1, NextDate %3")
                          .arg(dialect->columnType(ColumnType::Integer),
                               dialect->columnType(ColumnType::Text),
                               dialect->columnType(ColumnType::DateTime)));
    PMBatchInsert insert(db, QStringLiteral("karv_meter_extra_used"),
                         {QStringLiteral("Mpmid"), QStringLiteral("MPMNo"), QStringLiteral("MTaskNo"),
                          QStringLiteral("MCount"), QStringLiteral("NextDate")});
    bool any = false;
    for (auto it = p.extras.cbegin(); it != p.extras.cend(); ++it) {
        const MeterState m = p.meters.value(it.key());
        for (const ExtraTask &t : it.value()) {
            if (!t.used)
                continue;
            const QDate nextDate = m.timeBased && t.nextDate.isValid()
                                       ? t.nextDate.addDays(qlonglong(m.intervalDays) * t.seq)
                                       : t.nextDate;
            insert.add({t.id, it.key(), t.taskNo, t.count + t.seq, day(nextDate)});
            any = true;
        }
    }
    insert.finish();
    return any;
}

// The time-based meters of the run with their dates moved on by one interval, staged. Returns whether
// there are any.
bool stageAdvancedMeters(QSqlDatabase db, const Pending &p)
{
    const auto dialect = Dialect::forDatabase(db);
    freshStagingTable(
        db, QStringLiteral("karv_meter_advanced"),
        QStringLiteral("MeterNo %1 PRIMARY KEY, TargetStartDate %2, TargetCompDate %2, NextDate %2")
            .arg(dialect->columnType(ColumnType::Text), dialect->columnType(ColumnType::DateTime)));
    PMBatchInsert insert(db, QStringLiteral("karv_meter_advanced"),
                         {QStringLiteral("MeterNo"), QStringLiteral("TargetStartDate"),
                          QStringLiteral("TargetCompDate"), QStringLiteral("NextDate")});
    bool any = false;
    for (auto it = p.meters.cbegin(); it != p.meters.cend(); ++it) {
        const MeterState &m = it.value();
        if (!m.timeBased || !m.targetStart.isValid())
            continue;
        const QDate start = m.targetStart.addDays(m.intervalDays);
        insert.add(
            {it.key(), day(start), day(start.addDays(m.periodDays - 1)), day(start.addDays(m.intervalDays))});
        any = true;
    }
    insert.finish();
    return any;
}

} // namespace

QString Row::task() const
{
    if (meterType == 2)
        return incTask;
    // A pending threshold reading lies outside the band: above it when not below the lower limit.
    return lowerLimit <= reading ? highTask : lowTask;
}

int catchUp(TransactionGuard &, QSqlDatabase db, const QDateTime &now)
{
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QSqlQuery added = execStatement(
        db, SqlStatement("INSERT INTO pm_Readings (MeterNo, MeterDescription, Reading, LastReading, "
                         "LastPMDue, PMActive, Date, Enterdate, GenStatus) "
                         "SELECT v.MeterNo, COALESCE(v.MeterDescription, '') || '(Time Based Generation)', "
                         "v.LastPMreading, v.LastPMreading, v.IncPMDue, -1, "
                         "CASE WHEN 1 = 1 THEN :at ELSE v.TargetStartDate END, "
                         "CASE WHEN 1 = 1 THEN :today ELSE v.TargetStartDate END, 'YES' "
                         "FROM PmMetersToGenerate v WHERE NOT EXISTS (SELECT 1 FROM pm_Readings r "
                         "WHERE r.MeterNo = v.MeterNo AND r.GenStatus = 'YES' AND r.PMActive = -1) "
                         "ORDER BY v.MeterNo")
                .bind(QStringLiteral(":at"), DbTime::value(at))
                .bind(QStringLiteral(":today"), day(now.date())));
    return added.numRowsAffected();
}

int catchUp(QSqlDatabase db, const QDateTime &now)
{
    TransactionGuard tx(db);
    tx.lockCounter(QLatin1String(kRunLock));
    const int added = catchUp(tx, db, now);
    tx.commit();
    return added;
}

int metersToRemind(QSqlDatabase db)
{
    // One probe of the (MeterNo, GenStatus) index per meter.
    return firstValue(db, SqlStatement("SELECT COUNT(*) FROM pm_PMMeters m WHERE m.MeterNo IN "
                                       "(SELECT v.MeterNo FROM PmMetersToGenerate v) OR EXISTS "
                                       "(SELECT 1 FROM pm_Readings r WHERE r.MeterNo = m.MeterNo "
                                       "AND r.GenStatus = 'YES' AND r.PMActive = -1)"))
        .toInt();
}

QVector<Row> pendingRows(QSqlDatabase db)
{
    return loadPending(db, false).rows;
}

Result generate(QSqlDatabase db, const QString &employeeNo, const QDateTime &now,
                const std::function<void(int)> &pendingTaken)
{
    TransactionGuard tx(db);
    tx.lockCounter(QLatin1String(kRunLock));
    Numbering::workOrders().lock(db);
    Numbering::statusHistory().lock(db);
    const QDate today = now.date();
    Result result;
    result.caughtUp = catchUp(tx, db, now);

    // The pending set is taken under the lock into the run's list, in one statement: a second run, here
    // or on another seat, finds these readings done; a reading entered after it keeps its "YES" for the
    // next run. The order is raised on each meter's first row in the list ("YES"), and the meters are
    // numbered in list order from the next work-order number: ten digits, as the series writes them.
    const qlonglong firstOrder = Numbering::workOrders().reserve(db, 1).first().toLongLong();
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerateMeter"));
    execStatement(
        db, SqlStatement(
                QStringLiteral(
                    "INSERT INTO pm_PMGenerateMeter (ReadingID, MeterNo, MeterDescription, AssetNo, "
                    "Lowerlimit, Reading, UpperLimit, PMLowTaskNo, PMUppTaskNo, PMIncTaskNo, "
                    "LastReading, IncPMDue, GenStatus, MeterType, Date, Units, IncFreq, "
                    "LastPMreading, PMWOTrade, PMWONo) "
                    "SELECT r.ReadingID, r.MeterNo, r.MeterDescription, m.AssetNo, m.Lowerlimit, "
                    "r.Reading, m.UpperLimit, m.PMLowTaskNo, m.PMUppTaskNo, m.PMIncTaskNo, "
                    "r.LastReading, m.IncPMDue, CASE WHEN ROW_NUMBER() OVER (PARTITION BY m.MeterNo "
                    "ORDER BY r.Date DESC, r.Reading DESC, r.ReadingID DESC) = 1 THEN 'YES' ELSE 'NO' END, "
                    "m.MeterType, r.Date, m.Units, m.IncFreq, m.LastPMreading, m.PMWOTrade, "
                    "SUBSTR(CAST(:base + DENSE_RANK() OVER (ORDER BY m.MeterNo) AS TEXT), 2) "
                    "FROM pm_Readings r INNER JOIN pm_PMMeters m "
                    "ON m.MeterNo = r.MeterNo WHERE r.GenStatus = 'YES' ORDER BY ") +
                QLatin1String(kPendingOrder))
                .bind(QStringLiteral(":base"), Q_INT64_C(10000000000) + firstOrder - 1));
    Pending p = loadPending(db, true);
    if (pendingTaken)
        pendingTaken(int(p.rows.size()));
    if (p.rows.isEmpty()) {
        tx.commit();
        return result;
    }

    result.workOrders = Numbering::workOrders().reserve(db, int(p.meters.size()));
    QHash<QString, QString> orderOf;
    int next = 0;
    for (Row &r : p.rows) {
        if (r.makesOrder)
            orderOf.insert(r.meterNo, result.workOrders.at(next++));
        r.workOrder = orderOf.value(r.meterNo);
    }
    // The extra task due at a meter's PM takes the place of its own task (of two, the later one).
    const bool extrasUsed = stageUsedExtras(db, p);
    if (extrasUsed)
        execStatement(
            db, SqlStatement("UPDATE pm_PMGenerateMeter SET PMIncTaskNo = x.MTaskNo "
                             "FROM karv_meter_extra_used x WHERE x.MPMNo = pm_PMGenerateMeter.MeterNo "
                             "AND pm_PMGenerateMeter.MeterType = '2' AND x.Mpmid = (SELECT MAX(y.Mpmid) "
                             "FROM karv_meter_extra_used y WHERE y.MPMNo = x.MPMNo)"));

    // The day is bound inside a CASE so that PostgreSQL takes its type from a date column.
    execStatement(
        db,
        SqlStatement(
            "INSERT INTO base_workorders (WorkorderNo, DateReceived, ProblemDescription, PMTarStartDate, "
            "PMTarCompDate, PMtype, WorkType, WorkStatus, WorkPriority, WOTrade, PMNo, TaskNo, SafetyNo, "
            "SafetyDesc, AssetNo, LocationNo) "
            "SELECT g.PMWONo, CASE WHEN 1 = 1 THEN :today ELSE g.Date END, g.MeterDescription, "
            "CASE WHEN 1 = 1 THEN :today ELSE g.Date END, CASE WHEN 1 = 1 THEN :today ELSE g.Date END, "
            "'2', 2, 1, 1, g.PMWOTrade, g.MeterNo, c.ChecklistNo, c.SafetyNo, c.SafetyDesc, g.AssetNo, "
            "COALESCE(a.LocationNo, m.LocationNo) "
            "FROM pm_PMGenerateMeter g "
            "INNER JOIN pm_PMMeters m ON m.MeterNo = g.MeterNo "
            "LEFT JOIN base_assets a ON a.AssetNumber = g.AssetNo "
            "LEFT JOIN pm_PMChecklist c ON c.ChecklistNo = CASE WHEN g.MeterType = '2' THEN g.PMIncTaskNo "
            "WHEN g.Lowerlimit <= g.Reading THEN g.PMUppTaskNo ELSE g.PMLowTaskNo END "
            "WHERE g.GenStatus = 'YES' ORDER BY g.ID")
            .bind(QStringLiteral(":today"), day(today)));
    execStatement(
        db, SqlStatement("INSERT INTO wo_AssignTo (WONo, EmpNo, StartDate, EndDate) "
                         "SELECT w.WorkorderNo, t.EmployeeNo, w.PMTarStartDate, w.PMTarCompDate "
                         "FROM pm_PMGenerateMeter g INNER JOIN base_workorders w ON w.WorkorderNo = g.PMWONo "
                         "INNER JOIN pm_ChecklistAssignTo t ON t.ChecklistNo = w.TaskNo "
                         "WHERE g.GenStatus = 'YES' ORDER BY g.ID, t.EmployeeNo"));
    // The orders are new, so none has task steps yet.
    execStatement(
        db, SqlStatement("INSERT INTO pm_PMWOtaskList (CheckListNo, SqNo, TaskDesc, Remarks, WorkorderNo) "
                         "SELECT t.CheckListNo, t.SqNo, t.TaskDesc, NULL, w.WorkorderNo "
                         "FROM pm_PMGenerateMeter g INNER JOIN base_workorders w ON w.WorkorderNo = g.PMWONo "
                         "INNER JOIN pm_tasklist t ON t.CheckListNo = w.TaskNo "
                         "WHERE g.GenStatus = 'YES' ORDER BY g.ID, t.SqNo"));
    WorkOrderRules::RecordNewOrdersStatus(db, result.workOrders, WorkOrderRules::StatusNew, employeeNo,
                                          today);

    // Exactly the readings of this run: one entered meanwhile is not in the list.
    execStatement(
        db, SqlStatement(
                "UPDATE pm_Readings SET GenStatus = 'DONE', GenDate = :today "
                "WHERE GenStatus = 'YES' AND ReadingID IN (SELECT g.ReadingID FROM pm_PMGenerateMeter g)")
                .bind(QStringLiteral(":today"), day(today)));
    // The next PM falls due an increment after the reading the order was raised on; an actual-PM meter
    // waits for this order's completion.
    execStatement(db,
                  SqlStatement("UPDATE pm_PMMeters SET IncPMDue = g.Reading + COALESCE(g.IncFreq, 0), "
                               "ActCompPMReading = 'NO', PMCounter = COALESCE(pm_PMMeters.PMCounter, 0) + 1 "
                               "FROM pm_PMGenerateMeter g WHERE g.MeterNo = pm_PMMeters.MeterNo "
                               "AND g.GenStatus = 'YES'"));

    // A time-based meter's dates move on by its interval.
    if (stageAdvancedMeters(db, p))
        execStatement(db, SqlStatement("UPDATE pm_PMMeters SET TargetStartDate = a.TargetStartDate, "
                                       "TargetCompDate = a.TargetCompDate, NextDate = a.NextDate "
                                       "FROM karv_meter_advanced a WHERE a.MeterNo = pm_PMMeters.MeterNo"));
    // An extra task used by this run is next used `MSeq` PMs later.
    if (extrasUsed)
        execStatement(db,
                      SqlStatement("UPDATE pm_MultiplePMMeter SET MCount = x.MCount, MPMCounter = x.MCount, "
                                   "NextDate = x.NextDate FROM karv_meter_extra_used x "
                                   "WHERE x.Mpmid = pm_MultiplePMMeter.Mpmid"));
    tx.commit();
    result.rows = p.rows;
    return result;
}

} // namespace PmMeterGeneration
