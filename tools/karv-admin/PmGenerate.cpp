/*
 * Runs the pm-generate command on one database connection. It first checks the --as employee. It
 * then either previews the next range (dry run) or generates that range's PM work orders through
 * PmGeneration, printing one tab-separated line per order on stdout and a summary and overdue
 * warnings on stderr. With --meters it runs the meter generation last. A Connection object opens a
 * connection under a unique name, the whole run shares it, and its destructor removes the
 * connection when pmGenerate returns or throws. Range verdicts and refusals become exit status 2
 * or 3 here, while database errors pass up to the caller as DbError.
 */
#include "PmGenerate.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "data/schema/Schema.h"
#include "pm/rules/MeterGeneration.h"
#include "pm/rules/PMGeneration.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

// main's run prints this when pm-generate comes with --help or -h. The exit statuses it lists are
// the values returned by pmGenerate and refused below.
const char *const kPmGenerateUsage =
    "Usage:\n"
    "  karv-admin pm-generate PATH --through DATE [--from DATE] --as EMPNO [--meters] [--dry-run]\n"
    "  karv-admin pm-generate --postgres --host H --port P --database D --user U [--password-file F]\n"
    "                         --through DATE [--from DATE] --as EMPNO [--meters] [--dry-run]\n"
    "\n"
    "Raises the PM work orders of the time-based schedules due from the day after the last run\n"
    "through --through (YYYY-MM-DD), as the PM Generation window does, recorded as made by the\n"
    "employee --as. --from is needed for the first run and accepted later only when it is exactly\n"
    "the day after the last run. A --through on or before the last run's end has nothing to do, so a\n"
    "nightly --through of today + 14 days may run again and again and catches up after a missed night.\n"
    "\n"
    "Standard output: one line per work order made, tab-separated: work-order number, PM number,\n"
    "task number, target start, target completion (YYYY-MM-DD), asset number, location number.\n"
    "--dry-run prints the same lines with an empty work-order number and writes nothing.\n"
    "Standard error: a summary line, and the schedules whose target start lies before the range\n"
    "(no range reaches them any more: correct their dates).\n"
    "--meters then also runs the meter generation, as the PM Meter Generation window does: meters due\n"
    "by date get their pending reading, and each meter with pending readings gets one work order\n"
    "(lines as above: work order, meter number, task, target start and completion, asset, location).\n"
    "It runs also when the schedules have nothing to do; with --dry-run it lists the meters whose\n"
    "readings are pending and counts those due by date, writing nothing.\n"
    "\n"
    "Exit status: 0 done or nothing to do; 1 database error, nothing written (of the meters, with\n"
    "--meters: the schedules' orders stay); 2 usage; 3 refused: the\n"
    "range overlaps the last run or leaves a gap after it, or a schedule names an asset or location\n"
    "that does not exist; nothing written.\n";

namespace
{

// An invalid date gives an empty string rather than text, so that field of a tab-separated output
// line is simply empty.
QString day(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// PmGeneration::workOrderLines builds the lines. The dry run passes an empty workOrders list,
// which, as the usage says, leaves the work-order column empty. stdout is flushed so the lines are
// out before the summary goes to stderr.
void printOccurrences(QSqlDatabase db, const QVector<PmGeneration::Occurrence> &occurrences,
                      const QStringList &workOrders)
{
    for (const QStringList &line : PmGeneration::workOrderLines(db, occurrences, workOrders)) {
        std::fputs(qUtf8Printable(line.join(QLatin1Char('\t'))), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

// Lists the overdue schedules that PmGeneration::overdueSchedules reports for a range starting at
// from. The first 20 are named with their target start, then one line counts the rest. For
// example, 25 overdue give 20 named lines and one "5 more" line.
void warnOverdue(QSqlDatabase db, const QDate &from)
{
    // A few by name; the schedule list marks every one of them.
    constexpr int named = 20;
    const QVector<PmGeneration::Overdue> overdue = PmGeneration::overdueSchedules(db, from);
    for (int i = 0; i < overdue.size() && i < named; ++i)
        std::fprintf(stderr,
                     "karv-admin: schedule %s is overdue: its target start %s lies before the range\n",
                     qUtf8Printable(overdue.at(i).pmNo), qUtf8Printable(day(overdue.at(i).targetStart)));
    if (overdue.size() > named)
        std::fprintf(stderr, "karv-admin: %lld more schedules are overdue (marked in the schedule list)\n",
                     static_cast<long long>(overdue.size() - named));
}

// Called only with verdicts other than Go and NothingToDo. Overlaps and LeavesGap print the last
// run's end and the day after it, where the next range must start, and return 3. Any other verdict
// is reported as a missing first run that needs --from and returns 2, a usage error.
int refused(PmGeneration::RangeVerdict verdict, const QDate &lastTo)
{
    switch (verdict) {
    case PmGeneration::RangeVerdict::Overlaps:
        std::fprintf(
            stderr,
            "karv-admin: refused: the range overlaps the last run, which ended on %s; the next range "
            "starts on %s\n",
            qUtf8Printable(day(lastTo)), qUtf8Printable(day(lastTo.addDays(1))));
        break;
    case PmGeneration::RangeVerdict::LeavesGap:
        std::fprintf(stderr,
                     "karv-admin: refused: the range leaves a gap after the last run, which ended on %s; the "
                     "next range starts on %s\n",
                     qUtf8Printable(day(lastTo)), qUtf8Printable(day(lastTo.addDays(1))));
        break;
    default:
        std::fprintf(stderr, "karv-admin: no run was made yet: give the first day with --from\n");
        return 2;
    }
    return 3;
}

// Reads every asset's location number in one query, keyed by asset number, so the meter lines need
// no query per row. An asset missing from the table gives an empty location through QHash::value.
void locationsOf(QSqlDatabase db, QHash<QString, QString> *out)
{
    QSqlQuery q = execStatement(db, SqlStatement("SELECT AssetNumber, LocationNo FROM base_assets"));
    while (q.next())
        out->insert(q.value(0).toString(), q.value(1).toString());
}

// The meter generation after the schedules': one line per meter order.
int generateMeters(QSqlDatabase db, const QString &employeeNo, bool dryRun)
{
    // now comes from the database's karv_now(), not the local clock. Its date is both target dates
    // of every printed meter line and is also passed to the real generation.
    const QDateTime now = DbTime::toDateTime(firstValue(db, SqlStatement("SELECT karv_now()")));
    QHash<QString, QString> locations;
    locationsOf(db, &locations);
    // Prints and counts only the rows with makesOrder set. The count is what the dry run reports
    // as the meter orders that would be made.
    auto print = [&](const QVector<PmMeterGeneration::Row> &rows) {
        int orders = 0;
        for (const PmMeterGeneration::Row &r : rows) {
            if (!r.makesOrder)
                continue;
            ++orders;
            const QStringList line{r.workOrder,
                                   r.meterNo,
                                   r.task(),
                                   day(now.date()),
                                   day(now.date()),
                                   r.assetNo,
                                   locations.value(r.assetNo)};
            std::fputs(qUtf8Printable(line.join(QLatin1Char('\t'))), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
        return orders;
    };
    if (dryRun) {
        // The count covers the meters listed by PmMetersToGenerate that have no pm_Readings row
        // matching the GenStatus and PMActive test. The summary reports them as the meters due by
        // date.
        const int orders = print(PmMeterGeneration::pendingRows(db));
        const int byDate =
            firstValue(db,
                       SqlStatement("SELECT COUNT(*) FROM PmMetersToGenerate v WHERE NOT EXISTS (SELECT 1 "
                                    "FROM pm_Readings r WHERE r.MeterNo = v.MeterNo AND r.GenStatus = 'YES' "
                                    "AND r.PMActive = -1)"))
                .toInt();
        std::fprintf(stderr,
                     "karv-admin: dry run: %d meter work orders would be made from pending readings, and %d "
                     "meters due by date would get a reading; nothing written\n",
                     orders, byDate);
        return 0;
    }
    // The real run writes through PmMeterGeneration::generate and prints its rows the same way as
    // the dry run. The summary names the first and last work order, or says that none was due.
    const PmMeterGeneration::Result r = PmMeterGeneration::generate(db, employeeNo, now);
    print(r.rows);
    if (r.workOrders.isEmpty())
        std::fprintf(stderr, "karv-admin: meters: no work order was due\n");
    else
        std::fprintf(stderr, "karv-admin: meters: %lld work orders, %s to %s\n",
                     static_cast<long long>(r.workOrders.size()), qUtf8Printable(r.firstWorkOrder()),
                     qUtf8Printable(r.lastWorkOrder()));
    return 0;
}

// Closes and forgets the connection on every way out.
class Connection
{
public:
    // The name is "pmgen_" plus a fresh UUID, so this connection does not share its name with
    // another named connection in the process. openConnection opens it under that name.
    explicit Connection(const ConnectionOptions &o)
        : m_name(QStringLiteral("pmgen_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = openConnection(o, m_name);
    }
    // The handle is closed and this object's copy is replaced before removeDatabase, because Qt's
    // removeDatabase expects no QSqlDatabase copy of the connection to remain. In pmGenerate, the
    // copy db is declared after c, so it is destroyed before c.
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

int pmGenerate(const PmGenerateOptions &o)
{
    // c is the first local, so it is destroyed last, after db and every query made from it.
    Connection c(o.connection);
    QSqlDatabase db = c.db();
    const auto dialect = Dialect::forDatabase(db);
    dialect->prepareConnection(db);
    // A job that runs unattended can wait out a seat's short save as a person would.
    dialect->setLockWait(db, Dialect::seatLockWaitMs);
    Schema::ensureCurrent(db, *dialect);
    // An --as that names no employee is a usage error (exit 2). It is checked before any range
    // work, so nothing is written for an unknown author.
    if (firstValue(db, SqlStatement("SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = :no")
                           .bind(QStringLiteral(":no"), o.employeeNo))
            .toInt() == 0) {
        std::fprintf(stderr, "karv-admin: --as %s is not an employee number\n", qUtf8Printable(o.employeeNo));
        return 2;
    }

    // The dry run resolves the range itself and writes nothing. lastRun gives the last run's end,
    // resolveRange fills from with the range's first day, and the verdict picks the branch.
    if (o.dryRun) {
        const PmGeneration::LastRun last = PmGeneration::lastRun(db);
        QDate from;
        const PmGeneration::RangeVerdict verdict = PmGeneration::resolveRange(last, o.from, o.through, &from);
        // A range ending on or before the last run's end has nothing to do. The meters still run
        // when asked, as the usage states.
        if (verdict == PmGeneration::RangeVerdict::NothingToDo) {
            std::fprintf(stderr, "karv-admin: nothing to do: PM work orders are generated through %s\n",
                         qUtf8Printable(day(last.toDate)));
            return o.meters ? generateMeters(db, o.employeeNo, true) : 0;
        }
        if (verdict != PmGeneration::RangeVerdict::Go)
            return refused(verdict, last.toDate);
        // The asset and location check runs before printing, but the lines and overdue warnings
        // are printed even when it refuses. The dry run therefore shows what would be raised and
        // then exits 3.
        const PmGeneration::Preview p = PmGeneration::preview(db, from, o.through);
        const PmGeneration::Refusal refusal = PmGeneration::checkBeforeGenerating(db, p.occurrences);
        printOccurrences(db, p.occurrences, {});
        warnOverdue(db, from);
        if (!refusal.accepted()) {
            std::fprintf(stderr, "karv-admin: refused: %s %s\n", qUtf8Printable(refusal.key),
                         qUtf8Printable(refusal.detail));
            return 3;
        }
        std::fprintf(stderr,
                     "karv-admin: dry run: %lld work orders would be made for %s to %s; nothing written\n",
                     static_cast<long long>(p.occurrences.size()), qUtf8Printable(day(from)),
                     qUtf8Printable(day(o.through)));
        return o.meters ? generateMeters(db, o.employeeNo, true) : 0;
    }

    // today is the database's date from karv_now(), the same source the meter generation uses for
    // its time.
    const QDate today = DbTime::toDate(firstValue(db, SqlStatement("SELECT karv_now()")));
    PmGeneration::Result r;
    // generate resolves and checks the range itself. A refused range goes through refused (3, or 2
    // when no run was made yet), and a missing asset or location gives 3. The usage states that
    // nothing is written in either case.
    try {
        r = PmGeneration::generate(db, o.from, o.through, o.employeeNo, today);
    } catch (const PmGeneration::RangeRefused &e) {
        return refused(e.verdict, e.lastToDate);
    } catch (const PmGeneration::ObjectMissing &e) {
        std::fprintf(stderr, "karv-admin: refused: %s %s\n", qUtf8Printable(e.refusal.key),
                     qUtf8Printable(e.refusal.detail));
        return 3;
    }
    // The last run's end is printed as the day before r.from, the same day the dry run prints from
    // last.toDate.
    if (r.nothingToDo) {
        std::fprintf(stderr, "karv-admin: nothing to do: PM work orders are generated through %s\n",
                     qUtf8Printable(day(r.from.addDays(-1))));
        return o.meters ? generateMeters(db, o.employeeNo, false) : 0;
    }
    printOccurrences(db, r.occurrences, r.workOrders);
    // Here the overdue check looks from the day after r.to, the start of the next range. The dry
    // run looks from the first day of the range it previews.
    warnOverdue(db, r.to.addDays(1));
    if (r.workOrders.isEmpty())
        std::fprintf(stderr, "karv-admin: generated %s to %s: no work order was due\n",
                     qUtf8Printable(day(r.from)), qUtf8Printable(day(r.to)));
    else
        std::fprintf(stderr, "karv-admin: generated %s to %s: %lld work orders, %s to %s\n",
                     qUtf8Printable(day(r.from)), qUtf8Printable(day(r.to)),
                     static_cast<long long>(r.workOrders.size()), qUtf8Printable(r.firstWorkOrder()),
                     qUtf8Printable(r.lastWorkOrder()));
    // The meters run after the schedules' orders are written, so a DbError from the meter run
    // leaves those orders in place, as the usage's exit status 1 notes.
    return o.meters ? generateMeters(db, o.employeeNo, false) : 0;
}
