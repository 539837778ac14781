// PM generation at plant scale: a year of the schedules raised as work orders beside the bare insert of
// the same rows, and the nightly command for a fortnight. Each run is undone afterwards (untimed): the
// plant keeps its orders, its schedules and its runs.
#include "Bench.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "pm/rules/PMGeneration.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace
{

// Statements without parameters run unprepared: PostgreSQL prepares no DDL.
void run(QSqlDatabase db, const QString &sql)
{
    // Each call uses a fresh query on the given connection, with no prepare step.
    QSqlQuery q(db);
    // A failed statement throws DbError with the driver's error, so failed DDL stops the bench
    // before any mark is built on it.
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

// Probes by counting rows: any failure of that query, not only a missing table, reads as the table
// being absent.
bool tableExists(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

// Where the plant stood before the runs, kept in tables of the plant so that a bench stopped in the
// middle of a run is undone by the next one.
struct Mark {
    // The greatest WorkorderNo before the runs; each later row is removed by comparing WorkorderNo
    // > lastOrder.
    QString lastOrder;
    // The greatest PMGenerationID before the runs, or 0 when pm_PMGenDates was empty, so every run
    // row goes on undoing.
    qlonglong lastRun = 0;
};

// One-row table holding the mark; it is created after the two copies below, so its presence means
// they exist.
const char *const kMark = "karv_bench_pm_mark";
const char *const kSchedules = "karv_bench_pm_schedules";
const char *const kExtras = "karv_bench_pm_extras";

// Puts the plant back as it was at the mark: the runs' orders with their steps, assignees and history
// go, the schedules and extra tasks take their stored dates and counters again.
void restore(QSqlDatabase db, const Mark &m)
{
    // Every delete and update below takes effect together at tx.commit().
    TransactionGuard tx(db);
    const QVariant last = m.lastOrder;
    // The steps, assignees and status history are deleted before base_workorders, the orders they
    // refer to.
    for (const char *sql :
         {"DELETE FROM pm_PMWOtaskList WHERE WorkorderNo > :last",
          "DELETE FROM wo_AssignTo WHERE WONo > :last", "DELETE FROM wo_WOStatusAudit WHERE WONo > :last",
          "DELETE FROM base_workorders WHERE WorkorderNo > :last"})
        execStatement(db, SqlStatement(sql).bind(QStringLiteral(":last"), last));
    // Emptied whole: copyRun treats every row of pm_PMGenerate as the run's (1 = 1).
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerate"));
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenDates WHERE PMGenerationID > :run")
                          .bind(QStringLiteral(":run"), m.lastRun));
    // Every schedule is rewritten from the copy taken at the mark, not just those the run touched;
    // a schedule with no row in the copy keeps its values.
    execStatement(
        db, SqlStatement(QStringLiteral(
                             "UPDATE pm_PMSchedule SET PMCounter = b.PMCounter, TargetStartDate = "
                             "b.TargetStartDate, TargetCompDate = b.TargetCompDate, NextDate = b.NextDate, "
                             "ActualCompDate = b.ActualCompDate FROM %1 b WHERE b.PMNo = pm_PMSchedule.PMNo")
                             .arg(QLatin1String(kSchedules))));
    // The extra tasks are put back the same way, matched by MPmID.
    execStatement(db,
                  SqlStatement(QStringLiteral("UPDATE PM_MultiplePM SET MScount = b.MScount, MPMCounter = "
                                              "b.MPMCounter FROM %1 b WHERE b.MPmID = PM_MultiplePM.MPmID")
                                   .arg(QLatin1String(kExtras))));
    tx.commit();
}

// Takes the first row of the mark table; with no row the Mark keeps its defaults, lastRun 0.
Mark readMark(QSqlDatabase db)
{
    QSqlQuery q = execStatement(
        db, SqlStatement(QStringLiteral("SELECT LastOrder, LastRun FROM %1").arg(QLatin1String(kMark))));
    Mark m;
    if (q.next()) {
        m.lastOrder = q.value(0).toString();
        m.lastRun = q.value(1).toLongLong();
    }
    return m;
}

// The mark of the plant, made once; a mark left by a stopped bench puts the plant back first.
Mark plantMark(QSqlDatabase db)
{
    // A mark table left by an earlier bench is reused rather than remade, so the copies stay those
    // of the first mark and the plant is put back before timing starts.
    if (tableExists(db, QLatin1String(kMark))) {
        const Mark m = readMark(db);
        restore(db, m);
        return m;
    }
    Mark m;
    m.lastOrder = bareValue(db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders")).toString();
    // COALESCE gives 0 when no run exists yet.
    m.lastRun = bareValue(db, SqlStatement("SELECT COALESCE(MAX(PMGenerationID), 0) FROM pm_PMGenDates"))
                    .toLongLong();
    // Plain tables, not temporary ones, so they outlive the connection and a later bench can
    // restore from them.
    run(db, QStringLiteral("CREATE TABLE %1 AS SELECT PMNo, PMCounter, TargetStartDate, TargetCompDate, "
                           "NextDate, ActualCompDate FROM pm_PMSchedule")
                .arg(QLatin1String(kSchedules)));
    run(db, QStringLiteral("CREATE TABLE %1 AS SELECT MPmID, MScount, MPMCounter FROM PM_MultiplePM")
                .arg(QLatin1String(kExtras)));
    run(db,
        QStringLiteral("CREATE TABLE %1 (LastOrder VARCHAR(50), LastRun INTEGER)").arg(QLatin1String(kMark)));
    // The single row readMark reads back.
    execStatement(
        db,
        SqlStatement(
            QStringLiteral("INSERT INTO %1 (LastOrder, LastRun) VALUES (:o, :r)").arg(QLatin1String(kMark)))
            .bind(QStringLiteral(":o"), m.lastOrder)
            .bind(QStringLiteral(":r"), m.lastRun));
    return m;
}

// The rows a run wrote, copied aside (temporary tables of the connection) for the bare insert.
const char *const kCopies[][3] = {
    // copy, table, rows of the run
    {"karv_bench_gen", "pm_PMGenerate", "1 = 1"},
    {"karv_bench_wo", "base_workorders", "WorkorderNo > :last"},
    {"karv_bench_assign", "wo_AssignTo", "WONo > :last"},
    {"karv_bench_steps", "pm_PMWOtaskList", "WorkorderNo > :last"},
    {"karv_bench_audit", "wo_WOStatusAudit", "WONo > :last"},
    {"karv_bench_run", "pm_PMGenDates", "PMGenerationID > :run"},
};

// Must run after a program run and before restore, which empties pm_PMGenerate and deletes the
// orders copied here; afterProgram keeps that order.
void copyRun(QSqlDatabase db, const Mark &m)
{
    for (const auto &c : kCopies) {
        // The mark's values go in as literals because DDL is not prepared: a lastRun of 7 makes
        // the run condition PMGenerationID > 7.
        QString where = QString::fromLatin1(c[2]);
        where.replace(QLatin1String(":last"), QStringLiteral("'%1'").arg(m.lastOrder));
        where.replace(QLatin1String(":run"), QString::number(m.lastRun));
        // Dropped first so a later copy in the same connection replaces the earlier one.
        run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(c[0])));
        run(db, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE %3")
                    .arg(QLatin1String(c[0]), QLatin1String(c[1]), where));
    }
    run(db, QStringLiteral("DROP TABLE IF EXISTS karv_bench_sched_after"));
    // The schedules' state after generation, kept only for those in the run's list, for bareInsert
    // to write back.
    run(db,
        QStringLiteral("CREATE TEMP TABLE karv_bench_sched_after AS SELECT PMNo, PMCounter, TargetStartDate, "
                       "TargetCompDate, NextDate, ActualCompDate FROM pm_PMSchedule "
                       "WHERE PMNo IN (SELECT PMNo FROM pm_PMGenerate)"));
    run(db, QStringLiteral("DROP TABLE IF EXISTS karv_bench_extras_after"));
    // The extra tasks are picked by their MPMNo being in the run's list and kept by MPmID, the key
    // bareInsert matches on.
    run(db, QStringLiteral("CREATE TEMP TABLE karv_bench_extras_after AS SELECT MPmID, MScount, MPMCounter "
                           "FROM PM_MultiplePM WHERE MPMNo IN (SELECT PMNo FROM pm_PMGenerate)"));
}

// The bare SQL of a run: the same rows into the same tables and the schedules' new dates, committed.
qint64 bareInsert(QSqlDatabase db)
{
    TransactionGuard tx(db);
    // Clears the list so the copied rows replace it rather than add to it.
    execStatement(db, SqlStatement("DELETE FROM pm_PMGenerate"));
    // Inserted in kCopies order, the list first and the orders before their assignees, steps and
    // history; SELECT * works because each copy was made by SELECT * from its own table.
    for (const auto &c : kCopies)
        execStatement(db, SqlStatement(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                                           .arg(QLatin1String(c[1]), QLatin1String(c[0]))));
    execStatement(db,
                  SqlStatement("UPDATE pm_PMSchedule SET PMCounter = b.PMCounter, TargetStartDate = "
                               "b.TargetStartDate, TargetCompDate = b.TargetCompDate, NextDate = b.NextDate, "
                               "ActualCompDate = b.ActualCompDate FROM karv_bench_sched_after b "
                               "WHERE b.PMNo = pm_PMSchedule.PMNo"));
    execStatement(db, SqlStatement("UPDATE PM_MultiplePM SET MScount = b.MScount, MPMCounter = b.MPMCounter "
                                   "FROM karv_bench_extras_after b WHERE b.MPmID = PM_MultiplePM.MPmID"));
    tx.commit();
    // The orders in the copy, read after commit, the same count the program returns.
    return bareValue(db, SqlStatement("SELECT COUNT(*) FROM karv_bench_wo")).toLongLong();
}

// Shared by every lambda of both operations, so they use one mark, one start date and one
// employee.
struct State {
    bool marked = false;
    Mark mark;
    bool copied = false;
    QDate from;           // the first day a run starts on
    bool firstRun = true; // no run was made yet: the range names its start
    QString employee;
};

// The first call takes the mark (which may first restore a stopped bench) and the start date;
// later calls return the state unchanged.
State &prepared(const std::shared_ptr<State> &s, QSqlDatabase db)
{
    if (!s->marked) {
        s->mark = plantMark(db);
        const QDate next = PmGeneration::nextRunStart(db);
        // No valid next start means the plant has no earlier run, so the range starts today and
        // names that start.
        s->firstRun = !next.isValid();
        s->from = next.isValid() ? next : QDate::currentDate();
        // The lowest employee number of category '1' acts as the user the runs are made for.
        s->employee = bareValue(db, SqlStatement("SELECT MIN(EmployeeNO) FROM base_employees "
                                                 "WHERE Category = '1'"))
                          .toString();
        s->marked = true;
    }
    return *s;
}

qint64 generate(QSqlDatabase db, const State &s, const QDate &to)
{
    const PmGeneration::Result r =
        PmGeneration::generate(db, s.firstRun ? s.from : QDate(), to, s.employee, QDate::currentDate());
    return qint64(r.workOrders.size());
}

QString adminTool()
{
    const QString set = qEnvironmentVariable("KARV_ADMIN");
    // KARV_ADMIN names the tool; otherwise it is looked for beside the bench's own folder, at
    // ../tools/karv-admin.
    return set.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/karv-admin/karv-admin")
               : set;
}

// karv-admin pm-generate through `to` as a scheduled job runs it; returns the lines it printed.
qint64 command(const ConnectionOptions &o, const State &s, const QDate &to)
{
    QStringList args{QStringLiteral("pm-generate")};
    if (o.isPostgres())
        args << QStringLiteral("--postgres") << QStringLiteral("--host") << o.host << QStringLiteral("--port")
             << QString::number(o.port) << QStringLiteral("--database") << o.database
             << QStringLiteral("--user") << o.user;
    else
        args << o.database;
    // The end date goes in ISO form; the start is added below only on a first run.
    args << QStringLiteral("--through") << to.toString(Qt::ISODate) << QStringLiteral("--as") << s.employee;
    if (s.firstRun)
        args << QStringLiteral("--from") << s.from.toString(Qt::ISODate);
    // The folder and its file are removed when this function returns, after the output has been
    // read.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, not the argument list.
    if (o.isPostgres() && !o.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), o.password);
    p.setProcessEnvironment(env);
    // Standard output goes to the file; standard error stays on the pipe for the message below.
    p.setStandardOutputFile(out);
    p.start(adminTool(), args);
    // Up to ten minutes (600000 ms); a timeout, crash or nonzero exit throws with the first 200
    // characters of the simplified error output.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("karv-admin pm-generate failed (%1): %2")
                                     .arg(p.exitCode())
                                     .arg(QString::fromUtf8(p.readAllStandardError()).simplified().left(200))
                                     .toStdString());
    QFile f(out);
    // An unreadable output file counts as no lines.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Counts newline characters: "a\nb\n" gives 2.
    return f.readAll().count('\n');
}

} // namespace

void addPmGenerationOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // One State for both operations, so the year run and the command start from the same mark and
    // date.
    auto state = std::make_shared<State>();
    {
        Operation op;
        op.name = QStringLiteral("PM generation of one year (work orders, steps, assignees, history)");
        op.maxRatio = 1.5;
        // One timed run and no warm-up.
        op.runs = 1;
        op.warmUp = false;
        op.note = QStringLiteral(
            "program: PmGeneration::generate for the year after the last run, committed; bare: the same rows "
            "(generation list, orders, task steps, assignees, status history, the run) copied aside from a "
            "program run, INSERT … SELECT into the same tables and the schedules' new dates in one UPDATE, "
            "committed. Each run is undone afterwards, untimed");
        op.program = [db = ctx.db, state] {
            const State &s = prepared(state, db);
            // A year less one day: a start on the 1st of a month ends on the last day of the month
            // before, a year on.
            return generate(db, s, s.from.addYears(1).addDays(-1));
        };
        op.afterProgram = [db = ctx.db, state] {
            // Only the first program run is copied; restore follows every run, so each starts from
            // the mark.
            if (!state->copied) {
                copyRun(db, state->mark);
                state->copied = true;
            }
            restore(db, state->mark);
        };
        op.bare = [db = ctx.db, state] {
            // Depends on a program run having been made first, so its rows exist to insert.
            if (!state->copied)
                throw std::runtime_error("the bare insert needs a program run to copy");
            return bareInsert(db);
        };
        op.afterBare = [db = ctx.db, state] { restore(db, state->mark); };
        ops << op;
    }
    {
        Operation op;
        op.name = QStringLiteral("karv-admin pm-generate, 14 days (start-up included)");
        op.targetMs = 2000;
        op.runs = 3;
        op.note =
            QStringLiteral("program: the command run as a nightly job runs it, through the 14th day "
                           "after the last run, its lines written to a file; bare: PmGeneration::generate "
                           "of the same range in this process. Each run is undone afterwards, untimed");
        op.program = [db = ctx.db, options = ctx.options, state] {
            const State &s = prepared(state, db);
            // Fourteen days inclusive: from plus 13 days gives the start day up to the 14th.
            return command(options, s, s.from.addDays(13));
        };
        // Nothing is copied here, since the bare side generates the same range itself rather than
        // inserting copied rows.
        op.afterProgram = [db = ctx.db, state] { restore(db, state->mark); };
        op.bare = [db = ctx.db, state] {
            const State &s = prepared(state, db);
            return generate(db, s, s.from.addDays(13));
        };
        op.afterBare = [db = ctx.db, state] { restore(db, state->mark); };
        ops << op;
    }
}
