// Meter generation at plant scale: the pending readings of the plant's meters raised as work orders
// beside the bare insert of the same rows. Each run is undone afterwards (untimed): the readings are
// pending again, the meters and their extra tasks take back their counters and dates.
#include "Bench.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "pm/rules/MeterGeneration.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace
{

// Statements without parameters run unprepared: PostgreSQL prepares no DDL.
void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

bool tableExists(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

// Where the plant stood before the runs, kept in tables of the plant so that a bench stopped between a
// run and its undoing is put back by the next one.
struct Mark {
    QString lastOrder;
    qlonglong lastReading = 0;
};

const char *const kMark = "karv_bench_meter_mark";
const char *const kReadings = "karv_bench_meter_readings"; // the readings pending at the mark
const char *const kMeters = "karv_bench_meter_meters";
const char *const kExtras = "karv_bench_meter_extras";

const char *const kMeterColumns[] = {"IncPMDue",        "ActCompPMReading", "PMCounter", "LastPMreading",
                                     "TargetStartDate", "TargetCompDate",   "NextDate"};
const char *const kExtraColumns[] = {"MCount", "MPMCounter", "NextDate"};

QString assignments(const char *const *columns, int n, const char *from)
{
    QStringList set;
    for (int i = 0; i < n; ++i)
        set << QStringLiteral("%1 = %2.%1").arg(QLatin1String(columns[i]), QLatin1String(from));
    return set.join(QStringLiteral(", "));
}

QString meterSet(const char *from)
{
    return assignments(kMeterColumns, int(std::size(kMeterColumns)), from);
}

QString extraSet(const char *from)
{
    return assignments(kExtraColumns, int(std::size(kExtraColumns)), from);
}

// Puts the plant back as it was at the mark: the runs' orders with their steps, assignees and history
// go, so do the readings the catch-up added; the run's readings are pending again, and its meters and
// their extra tasks take back their stored values.
void restore(QSqlDatabase db, const Mark &m)
{
    TransactionGuard tx(db);
    const QVariant last = m.lastOrder;
    for (const char *sql :
         {"DELETE FROM pm_PMWOtaskList WHERE WorkorderNo > :last",
          "DELETE FROM wo_AssignTo WHERE WONo > :last", "DELETE FROM wo_WOStatusAudit WHERE WONo > :last",
          "DELETE FROM base_workorders WHERE WorkorderNo > :last"})
        execStatement(db, SqlStatement(sql).bind(QStringLiteral(":last"), last));
    execStatement(db, SqlStatement("DELETE FROM pm_Readings WHERE ReadingID > :id")
                          .bind(QStringLiteral(":id"), m.lastReading));
    execStatement(db,
                  SqlStatement(QStringLiteral("UPDATE pm_Readings SET GenStatus = b.GenStatus, GenDate = "
                                              "b.GenDate FROM %1 b WHERE b.ReadingID = pm_Readings.ReadingID "
                                              "AND pm_Readings.GenStatus <> b.GenStatus")
                                   .arg(QLatin1String(kReadings))));
    // Only the meters of the last run's list changed.
    execStatement(db, SqlStatement(QStringLiteral("UPDATE pm_PMMeters SET %1 FROM %2 b WHERE b.MeterNo = "
                                                  "pm_PMMeters.MeterNo AND pm_PMMeters.MeterNo IN "
                                                  "(SELECT g.MeterNo FROM pm_PMGenerateMeter g)")
                                       .arg(meterSet("b"), QLatin1String(kMeters))));
    execStatement(db,
                  SqlStatement(QStringLiteral("UPDATE pm_MultiplePMMeter SET %1 FROM %2 b WHERE b.Mpmid = "
                                              "pm_MultiplePMMeter.Mpmid AND pm_MultiplePMMeter.MPMNo IN "
                                              "(SELECT g.MeterNo FROM pm_PMGenerateMeter g)")
                                   .arg(extraSet("b"), QLatin1String(kExtras))));
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerateMeter"));
    tx.commit();
}

// The mark of the plant, made once; a mark left by a stopped bench puts the plant back first.
Mark plantMark(QSqlDatabase db)
{
    Mark m;
    if (tableExists(db, QLatin1String(kMark))) {
        QSqlQuery q = execStatement(
            db,
            SqlStatement(QStringLiteral("SELECT LastOrder, LastReading FROM %1").arg(QLatin1String(kMark))));
        if (q.next()) {
            m.lastOrder = q.value(0).toString();
            m.lastReading = q.value(1).toLongLong();
        }
        q.finish();
        restore(db, m);
        return m;
    }
    m.lastOrder = bareValue(db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders")).toString();
    m.lastReading =
        bareValue(db, SqlStatement("SELECT COALESCE(MAX(ReadingID), 0) FROM pm_Readings")).toLongLong();
    QStringList meterColumns{QStringLiteral("MeterNo")}, extraColumns{QStringLiteral("Mpmid")};
    for (const char *c : kMeterColumns)
        meterColumns << QLatin1String(c);
    for (const char *c : kExtraColumns)
        extraColumns << QLatin1String(c);
    run(db, QStringLiteral("CREATE TABLE %1 AS SELECT ReadingID, GenStatus, GenDate FROM pm_Readings "
                           "WHERE GenStatus = 'YES'")
                .arg(QLatin1String(kReadings)));
    run(db, QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM pm_PMMeters")
                .arg(QLatin1String(kMeters), meterColumns.join(QStringLiteral(", "))));
    run(db, QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM pm_MultiplePMMeter")
                .arg(QLatin1String(kExtras), extraColumns.join(QStringLiteral(", "))));
    run(db, QStringLiteral("CREATE TABLE %1 (LastOrder VARCHAR(50), LastReading INTEGER)")
                .arg(QLatin1String(kMark)));
    execStatement(db, SqlStatement(QStringLiteral("INSERT INTO %1 (LastOrder, LastReading) VALUES (:o, :r)")
                                       .arg(QLatin1String(kMark)))
                          .bind(QStringLiteral(":o"), m.lastOrder)
                          .bind(QStringLiteral(":r"), m.lastReading));
    return m;
}

// The rows a run wrote, copied aside (temporary tables of the connection) for the bare insert.
const char *const kCopies[][3] = {
    // copy, table, rows of the run
    {"karv_bench_m_readings", "pm_Readings", "ReadingID > :reading"},
    {"karv_bench_m_list", "pm_PMGenerateMeter", "1 = 1"},
    {"karv_bench_m_wo", "base_workorders", "WorkorderNo > :last"},
    {"karv_bench_m_assign", "wo_AssignTo", "WONo > :last"},
    {"karv_bench_m_steps", "pm_PMWOtaskList", "WorkorderNo > :last"},
    {"karv_bench_m_audit", "wo_WOStatusAudit", "WONo > :last"},
};

void copyRun(QSqlDatabase db, const Mark &m)
{
    for (const auto &c : kCopies) {
        QString where = QString::fromLatin1(c[2]);
        where.replace(QLatin1String(":last"), QStringLiteral("'%1'").arg(m.lastOrder));
        where.replace(QLatin1String(":reading"), QString::number(m.lastReading));
        run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(c[0])));
        run(db, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE %3")
                    .arg(QLatin1String(c[0]), QLatin1String(c[1]), where));
    }
    QStringList meterColumns{QStringLiteral("MeterNo")}, extraColumns{QStringLiteral("Mpmid")};
    for (const char *c : kMeterColumns)
        meterColumns << QLatin1String(c);
    for (const char *c : kExtraColumns)
        extraColumns << QLatin1String(c);
    const QString inRun = QStringLiteral("(SELECT g.MeterNo FROM pm_PMGenerateMeter g)");
    run(db, QStringLiteral("DROP TABLE IF EXISTS karv_bench_m_done"));
    run(db,
        QStringLiteral("CREATE TEMP TABLE karv_bench_m_done AS SELECT ReadingID, GenStatus, GenDate "
                       "FROM pm_Readings WHERE ReadingID IN (SELECT g.ReadingID FROM pm_PMGenerateMeter g)"));
    run(db, QStringLiteral("DROP TABLE IF EXISTS karv_bench_m_meters"));
    run(db, QStringLiteral(
                "CREATE TEMP TABLE karv_bench_m_meters AS SELECT %1 FROM pm_PMMeters WHERE MeterNo IN %2")
                .arg(meterColumns.join(QStringLiteral(", ")), inRun));
    run(db, QStringLiteral("DROP TABLE IF EXISTS karv_bench_m_extras"));
    run(db, QStringLiteral("CREATE TEMP TABLE karv_bench_m_extras AS SELECT %1 FROM pm_MultiplePMMeter "
                           "WHERE MPMNo IN %2")
                .arg(extraColumns.join(QStringLiteral(", ")), inRun));
}

// The bare SQL of a run: the same rows into the same tables, the readings done and the meters and extra
// tasks moved on, committed.
qint64 bareInsert(QSqlDatabase db)
{
    TransactionGuard tx(db);
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerateMeter"));
    for (const auto &c : kCopies)
        execStatement(db, SqlStatement(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                                           .arg(QLatin1String(c[1]), QLatin1String(c[0]))));
    execStatement(db, SqlStatement("UPDATE pm_Readings SET GenStatus = b.GenStatus, GenDate = b.GenDate "
                                   "FROM karv_bench_m_done b WHERE b.ReadingID = pm_Readings.ReadingID"));
    execStatement(db, SqlStatement(QStringLiteral("UPDATE pm_PMMeters SET %1 FROM karv_bench_m_meters b "
                                                  "WHERE b.MeterNo = pm_PMMeters.MeterNo")
                                       .arg(meterSet("b"))));
    execStatement(db,
                  SqlStatement(QStringLiteral("UPDATE pm_MultiplePMMeter SET %1 FROM karv_bench_m_extras b "
                                              "WHERE b.Mpmid = pm_MultiplePMMeter.Mpmid")
                                   .arg(extraSet("b"))));
    tx.commit();
    return bareValue(db, SqlStatement("SELECT COUNT(*) FROM karv_bench_m_wo")).toLongLong();
}

struct State {
    bool marked = false;
    Mark mark;
    bool copied = false;
    QString employee;
};

State &prepared(const std::shared_ptr<State> &s, QSqlDatabase db)
{
    if (!s->marked) {
        s->mark = plantMark(db);
        s->employee = bareValue(db, SqlStatement("SELECT MIN(EmployeeNO) FROM base_employees "
                                                 "WHERE Category = '1'"))
                          .toString();
        s->marked = true;
    }
    return *s;
}

} // namespace

void addMeterGenerationOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // A plant made before generate-plant wrote meters has nothing to generate: the row is left out.
    if (bareValue(ctx.db, SqlStatement("SELECT COUNT(*) FROM pm_PMMeters")).toLongLong() == 0) {
        std::fprintf(stderr, "karv-bench: the plant has no meters (made before generate-plant wrote them); "
                             "the meter generation row is left out. Delete the plant to make a new one.\n");
        return;
    }
    auto state = std::make_shared<State>();
    Operation op;
    op.name =
        QStringLiteral("meter generation of the pending readings (work orders, steps, assignees, history)");
    op.targetMs = 5000;
    op.note = QStringLiteral(
        "program: PmMeterGeneration::generate as the generation window's Generate runs it (the catch-up of "
        "time-based meters, the run's list, one order per meter with its assignees, task steps and status "
        "history, the readings done, the meters and their extra tasks moved on), committed; bare: the same "
        "rows copied aside from a program run, INSERT … SELECT into the same tables and the readings, meters "
        "and extra tasks in one UPDATE each, committed. Count: work orders. Each run is undone afterwards, "
        "untimed");
    op.program = [db = ctx.db, state] {
        const State &s = prepared(state, db);
        const PmMeterGeneration::Result r =
            PmMeterGeneration::generate(db, s.employee, QDateTime::currentDateTime());
        return qint64(r.workOrders.size());
    };
    op.afterProgram = [db = ctx.db, state] {
        if (!state->copied) {
            copyRun(db, state->mark);
            state->copied = true;
        }
        restore(db, state->mark);
    };
    op.bare = [db = ctx.db, state] {
        if (!state->copied)
            throw std::runtime_error("the bare insert needs a program run to copy");
        return bareInsert(db);
    };
    op.afterBare = [db = ctx.db, state] { restore(db, state->mark); };
    ops << op;
}
