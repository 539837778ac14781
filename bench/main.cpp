// karv-bench: measures the program's own code paths on a generated plant beside the bare SQL of the
// same work, and prints one table (medians over several runs). make bench runs it; see
// docs/performance.md.
#include "Bench.h"

#include "data/Cipher.h"
#include "data/DbError.h"
#include "data/DbTime.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{

// Printed to stdout for `--help` and to stderr for any other unknown option or for missing
// arguments.
const char *const kUsage =
    "Usage: karv-bench [--runs N] [--only TEXT] (PLANT.db | --postgres)\n"
    "  PLANT.db     a SQLite plant made by karv-admin generate-plant\n"
    "  --postgres   the plant on the server named by KARV_BENCH_PG (\"host=… port=… dbname=… user=…\n"
    "               password=…\"); PGOPTIONS may choose its schema\n"
    "  --runs N     timed runs per operation (default 5), after one unmeasured warm-up run\n"
    "  --only TEXT  only the operations whose name contains TEXT\n";

// Messages of the program go to stderr; nothing waits for a user.
class BenchPresenter : public Presenter
{
public:
    QMessageBox::StandardButton message(QWidget *, const QString &text, const QString &title,
                                        QMessageBox::Icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override
    {
        std::fprintf(stderr, "karv-bench: message \"%s\": %s\n", qUtf8Printable(title), qUtf8Printable(text));
        // If No is among the buttons the answer is No, otherwise Ok, so every confirmation is
        // declined.
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
    void failure(QWidget *, const QString &text, const QString &title, const QString &details) override
    {
        std::fprintf(stderr, "karv-bench: failure \"%s\": %s (%s)\n", qUtf8Printable(title),
                     qUtf8Printable(text), qUtf8Printable(details));
    }
    // File pickers, text input and links all answer as if cancelled.
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool inputText(QWidget *, const QString &, const QString &, bool, QString *) override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    // The form is shown (its show handlers run and it paints once), handed to the operation when it
    // asked for it, and closed.
    int execDialog(QDialog *dialog) override
    {
        dialog->show();
        QCoreApplication::processEvents();
        // `whileOpen` is set through `whileFormOpen`. Nothing here clears it, so it also runs for
        // later dialogs until it is replaced.
        if (whileOpen)
            whileOpen(dialog);
        dialog->hide();
        // Every dialog reports Rejected, so callers treat it as cancelled.
        return QDialog::Rejected;
    }
    std::function<void(QDialog *)> whileOpen;
};

// Set in `main` once the presenter exists; until then `whileFormOpen` does nothing.
BenchPresenter *benchPresenter = nullptr;

// A value of -1 marks a side that was not measured or not run; `ms()` shows it as a dash.
struct Result {
    Operation op;
    double programMs = -1;
    double bareMs = -1;
    double programCpuMs = -1; // this process's processor time: the client side alone
    double bareCpuMs = -1;
    qint64 programCount = -1;
    qint64 bareCount = -1;
    double peakMb = 0;
    QString error;
};

// VmHWM is the process's resident peak so far, in kB, so 204800 kB gives 200 MB. It covers the
// whole run up to the call, not one operation. It is 0 where /proc is unreadable.
double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The vector is taken by value and sorted. For example {3,1,2} gives 2 and {4,1,3,2} gives 2.5. An
// empty vector gives -1, which the table shows as a dash.
double median(QVector<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// Wall-clock milliseconds of one run; its processor milliseconds in *cpu.
double timed(const std::function<qint64()> &fn, qint64 *count, double *cpu)
{
    // `partTime` is reset before each run. If the operation sets it, its own wall and CPU figures
    // replace the whole run's, so only the part it marked is counted.
    partTime() = PartTime();
    const double cpuStart = processCpuMs();
    QElapsedTimer t;
    t.start();
    *count = fn();
    double wall = double(t.nsecsElapsed()) / 1e6;
    *cpu = processCpuMs() - cpuStart;
    if (partTime().set) {
        wall = partTime().wallMs;
        *cpu = partTime().cpuMs;
    }
    return wall;
}

// Returns the first field of /proc/loadavg (the one-minute average), or "?" when it cannot be
// read.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0))
                                       : QStringLiteral("?");
}

Result measure(const Operation &op, int runs)
{
    Result r;
    r.op = op;
    std::fprintf(stderr, "  %s …\n", qUtf8Printable(op.name));
    try {
        QVector<double> program, bare, programCpu, bareCpu;
        // An operation's own `runs` caps the count. With `--runs 5` and `op.runs` 2 there are 2
        // timed runs; with `op.runs` 0 there are 5.
        const int timedRuns = op.runs > 0 ? qMin(op.runs, runs) : runs;
        // With `warmUp` set there is one more run, numbered 0, whose times are dropped. Without it
        // the loop starts at 1 and every run counts.
        for (int i = op.warmUp ? 0 : 1; i <= timedRuns; ++i) { // run 0 warms the caches, not counted
            qint64 n = 0;
            double cpu = 0;
            if (op.program) {
                const double ms = timed(op.program, &n, &cpu);
                // The count kept is the last run's.
                r.programCount = n;
                // Called after every run, the warm-up included, and outside the timed span.
                if (op.afterProgram)
                    op.afterProgram();
                if (i > 0) {
                    program << ms;
                    programCpu << cpu;
                }
            }
            // In each round the bare SQL runs right after the program, so the two alternate rather
            // than running in separate blocks.
            if (op.bare) {
                const double ms = timed(op.bare, &n, &cpu);
                r.bareCount = n;
                if (op.afterBare)
                    op.afterBare();
                if (i > 0) {
                    bare << ms;
                    bareCpu << cpu;
                }
            }
        }
        r.programMs = median(program);
        r.bareMs = median(bare);
        r.programCpuMs = median(programCpu);
        r.bareCpuMs = median(bareCpu);
    } catch (const DbError &e) {
        r.error = e.text();
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
    }
    // Read even after an error, so the row shows the process peak up to that point.
    r.peakMb = peakMegabytes();
    return r;
}

QString ms(double v)
{
    if (v < 0)
        return QStringLiteral("—");
    // Precision falls as values grow: 3.14159 gives "3.14", 42.26 gives "42.3", and 1234.4 gives
    // "1234".
    return v < 10    ? QString::number(v, 'f', 2)
           : v < 100 ? QString::number(v, 'f', 1)
                     : QString::number(v, 'f', 0);
}

// The verdict of one row against its targets.
QString verdict(const Result &r)
{
    // An error is checked first, then a missing program time; each gives a single word.
    if (!r.error.isEmpty())
        return QStringLiteral("error");
    if (r.programMs < 0)
        return QStringLiteral("not built yet");
    QStringList missed;
    // Counts are compared only when the operation asks for it and its bare side produced a count.
    if (r.op.sameCount && r.bareCount >= 0 && r.programCount != r.bareCount)
        missed << QStringLiteral("counts differ (%1)").arg(r.programCount);
    if (r.op.targetMs > 0 && r.programMs > r.op.targetMs)
        missed << QStringLiteral("over %1 ms").arg(r.op.targetMs);
    // A ratio check needs a positive bare time. For example, 30 ms against 10 ms with `maxRatio` 2
    // gives "MISSED: ratio over 2".
    if (r.op.maxRatio > 0 && r.bareMs > 0 && r.programMs / r.bareMs > r.op.maxRatio)
        missed << QStringLiteral("ratio over %1").arg(r.op.maxRatio);
    return missed.isEmpty() ? QStringLiteral("ok")
                            : QStringLiteral("MISSED: ") + missed.join(QStringLiteral(", "));
}

QString target(const Operation &op)
{
    QStringList t;
    if (op.targetMs > 0)
        t << QStringLiteral("< %1 ms").arg(op.targetMs);
    if (op.maxRatio > 0)
        t << QStringLiteral("≤ %1×").arg(op.maxRatio);
    return t.isEmpty() ? QStringLiteral("—") : t.join(QStringLiteral(", "));
}

// Returns the text after the colon of the first "model name" line, or the architecture name when
// there is none.
QString cpuModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QSysInfo::currentCpuArchitecture();
}

void printTable(const QVector<Result> &results, const BenchContext &ctx, int runs, double seconds)
{
    // `dm` must already point at a connected data module, so this runs only after `main` sets it.
    std::printf("\nkarv benchmark, %s, %s\n", qUtf8Printable(dm->dialect().engineName()),
                qUtf8Printable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    std::printf(
        "machine: %s, %d cores, %s; load average %s at the start, %s at the end; medians of %d runs\n",
        qUtf8Printable(cpuModel()), QThread::idealThreadCount(),
        qUtf8Printable(QSysInfo::prettyProductName()), qUtf8Printable(ctx.loadAtStart),
        qUtf8Printable(loadAverage()), runs);
    QStringList sizes;
    // Each table's size is its row count from a `SELECT 1` through `bareCount`.
    for (const char *table : {"dict_location", "base_assets", "base_employees", "base_workorders",
                              "wo_WOStatusAudit", "pm_PMSchedule", "base_stockcode"})
        sizes << QStringLiteral("%1 %2")
                     .arg(QString::fromLatin1(table))
                     .arg(bareCount(
                         ctx.db,
                         SqlStatement(QStringLiteral("SELECT 1 FROM %1").arg(QString::fromLatin1(table)))));
    qint64 movements = 0;
    // The four stock-movement tables are summed into one figure.
    for (const char *table : {"wo_receive", "wo_issue", "wo_return", "wo_adjustment"})
        movements += bareCount(
            ctx.db, SqlStatement(QStringLiteral("SELECT 1 FROM %1").arg(QString::fromLatin1(table))));
    sizes << QStringLiteral("stock movements %1").arg(movements);
    std::printf("plant: %s\n\n", qUtf8Printable(sizes.join(QStringLiteral(", "))));

    std::printf(
        "| operation | program ms | bare SQL ms | ratio | program CPU ms | bare CPU ms | count | target "
        "| peak MB | result |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---|---:|---|\n");
    for (const Result &r : results) {
        // The ratio is shown only when both times exist and the bare time is above zero.
        const QString ratio = r.programMs >= 0 && r.bareMs > 0
                                  ? QString::number(r.programMs / r.bareMs, 'f', 2)
                                  : QStringLiteral("—");
        // The bare count is preferred; the program's count shows when there is no bare side.
        const qint64 count = r.bareCount >= 0 ? r.bareCount : r.programCount;
        QString result = verdict(r);
        // The error is collapsed to single spaces and cut to 120 characters so the table row stays
        // on one line.
        if (!r.error.isEmpty())
            result += QStringLiteral(": ") + r.error.simplified().left(120);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %.0f | %s |\n", qUtf8Printable(r.op.name),
                    qUtf8Printable(ms(r.programMs)), qUtf8Printable(ms(r.bareMs)), qUtf8Printable(ratio),
                    qUtf8Printable(ms(r.programCpuMs)), qUtf8Printable(ms(r.bareCpuMs)),
                    count >= 0 ? qUtf8Printable(QString::number(count)) : "—", qUtf8Printable(target(r.op)),
                    r.peakMb, qUtf8Printable(result));
    }
    std::printf("\n");
    for (const Result &r : results)
        if (!r.op.note.isEmpty())
            std::printf("- %s: %s\n", qUtf8Printable(r.op.name), qUtf8Printable(r.op.note));
    // Measured once more at the end, so this is the whole process's peak.
    std::printf("\npeak memory of the run: %.0f MB (target < 500 MB); %.0f s in all\n", peakMegabytes(),
                seconds);
    std::fflush(stdout);
}

// Splits the text on spaces into key=value pairs. "host=db port=5433" gives host db and port 5433.
// Parts with no '=' or starting with '=' are dropped, values cannot hold spaces, and a repeated
// key keeps its last value.
QMap<QString, QString> connectionString(const QString &text)
{
    QMap<QString, QString> out;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

// connection.ini of the run's own settings folder, as a user's would name the plant.
void writeConnectionIni(const QString &folder, const ConnectionOptions &o)
{
    QSettings ini(folder + QStringLiteral("/connection.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("connection"));
    if (o.isPostgres()) {
        ini.setValue(QStringLiteral("driver"), QStringLiteral("postgres"));
        ini.setValue(QStringLiteral("host"), o.host);
        ini.setValue(QStringLiteral("port"), o.port);
        ini.setValue(QStringLiteral("database"), o.database);
        ini.setValue(QStringLiteral("user"), o.user);
        // The password is stored encoded with `CipherEncodeHex` and the settings' default key, not
        // as plain text.
        ini.setValue(QStringLiteral("pass"),
                     QString::fromLatin1(
                         CipherEncodeHex(o.password.toUtf8(), QByteArray(Settings::defaultCipherKey()))));
    } else {
        // A SQLite plant needs only its file path.
        ini.setValue(QStringLiteral("path"), o.database);
    }
    ini.endGroup();
    // Written to disk now, not when `ini` goes out of scope.
    ini.sync();
}

} // namespace

double processCpuMs()
{
    timespec ts{};
    // Processor time of every thread of the process, turned into milliseconds.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

PartTime &partTime()
{
    // One record shared by `timed` and the operations that report part of their time.
    static PartTime part;
    return part;
}

// Sets the handler for the dialogs shown from now on; it does nothing before `main` has set
// `benchPresenter`.
void whileFormOpen(std::function<void(QDialog *)> fn)
{
    if (benchPresenter)
        benchPresenter->whileOpen = std::move(fn);
}

// Showing forms on the offscreen platform warns about window size hints; nothing else is dropped.
QtMessageHandler previousHandler = nullptr;

void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Only messages containing "propagateSizeHints" are dropped. Everything else goes to the
    // previous handler, or to stderr when there was none.
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

int main(int argc, char *argv[])
{
    // The offscreen platform is used unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before `QApplication` exists, so messages written while it starts are filtered
    // too.
    previousHandler = qInstallMessageHandler(quietMessages);
    DbTime::readLocalZoneOnce(); // as the program does
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    int runs = 5;
    QString only;
    BenchContext ctx;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--runs") && i + 1 < args.size()) {
            // A value that is not a number reads as 0 and becomes 1. `--runs` as the last argument
            // falls through to the usage branch and exits with 2.
            runs = qMax(1, args.at(++i).toInt());
        } else if (a == QLatin1String("--only") && i + 1 < args.size()) {
            only = args.at(++i);
        } else if (a == QLatin1String("--postgres")) {
            const auto pg = connectionString(qEnvironmentVariable("KARV_BENCH_PG"));
            ctx.options.driver = QStringLiteral("postgres");
            ctx.options.host = pg.value(QStringLiteral("host"));
            // The port is 5432 when none is given.
            ctx.options.port = pg.value(QStringLiteral("port"), QStringLiteral("5432")).toInt();
            ctx.options.database = pg.value(QStringLiteral("dbname"));
            ctx.options.user = pg.value(QStringLiteral("user"));
            ctx.options.password = pg.value(QStringLiteral("password"));
        } else if (a.startsWith(QLatin1String("-"))) {
            std::fputs(kUsage, a == QLatin1String("--help") ? stdout : stderr);
            return a == QLatin1String("--help") ? 0 : 2;
        } else {
            // Arguments are read in order, so a later plant path replaces an earlier one and also
            // replaces a preceding `--postgres` driver.
            ctx.options.driver = QStringLiteral("sqlite");
            ctx.options.database = a;
        }
    }
    // Both a driver and a database are required; `--postgres` without dbname in `KARV_BENCH_PG`
    // ends here.
    if (ctx.options.driver.isEmpty() || ctx.options.database.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // A settings folder of its own: the user's settings stay untouched.
    ctx.loadAtStart = loadAverage();
    // The settings folder lives until `main` returns, and `KARV_HOME` points the program at it.
    QTemporaryDir home;
    qputenv("KARV_HOME", home.path().toLocal8Bit());
    writeConnectionIni(home.path(), ctx.options);
    BenchPresenter quiet;
    // The presenter is a local of `main`, so it stays alive while every operation runs.
    setPresenter(&quiet);
    benchPresenter = &quiet;

    QElapsedTimer total;
    total.start();
    QVector<Result> results;
    auto wanted = [&](const Operation &op) {
        return only.isEmpty() || op.name.contains(only, Qt::CaseInsensitive);
    };
    // Start-up is measured before the program's data module of the other operations exists.
    {
        // This operation is built before `ctx.db` is set, so it must not rely on that connection.
        const Operation open = openDatabaseOperation(ctx);
        if (wanted(open))
            results << measure(open, runs);
    }
    Tdm data;
    dm = &data;
    // `dm` is set before `DataModuleCreate`, so code run during creation already finds it.
    data.DataModuleCreate();
    if (!data.isConnected()) {
        std::fprintf(stderr, "karv-bench: the plant %s could not be opened\n",
                     qUtf8Printable(ctx.options.describe()));
        return 1;
    }
    // Operations added after this point copy `ctx.db` into their lambdas, which is why they are
    // built only now.
    ctx.db = data.adocon;
    // The seat's language, as signing in sets it: the lists' all-entries and messages have their texts.
    if (ShowMessage)
        ShowMessage->SetLanguage(2);
    // Errors inside a single operation are caught in `measure`; a `DbError` from building the
    // operations or printing the table ends the run with 1.
    try {
        QVector<Operation> ops;
        addAssetOperations(ops, ctx);
        addWorkOperations(ops, ctx);
        addInventoryOperations(ops, ctx);
        addReportOperations(ops, ctx);
        addWorkOrderSheetOperations(ops, ctx);
        addPmOperations(ops, ctx);
        addPmCalendarOperations(ops, ctx);
        addPmGenerationOperations(ops, ctx);
        addMeterGenerationOperations(ops, ctx);
        addPurchaseOperations(ops, ctx);
        addReportCentreOperations(ops, ctx);
        addStockReportOperations(ops, ctx);
        addReceivingOperations(ops, ctx);
        addAnalysisOperations(ops, ctx);
        addImportOperations(ops, ctx);
        for (const Operation &op : std::as_const(ops))
            if (wanted(op))
                results << measure(op, runs);
        printTable(results, ctx, runs, double(total.elapsed()) / 1000.0);
    } catch (const DbError &e) {
        std::fprintf(stderr, "karv-bench: %s\n", qUtf8Printable(e.text()));
        return 1;
    }
    // Missed targets are the table's news; only an operation that failed fails the run.
    bool failed = false;
    // The exit code is 1 if any operation recorded an error.
    for (const Result &r : std::as_const(results))
        failed = failed || !r.error.isEmpty();
    // The operations hold the connection: they go before the data module closes it.
    results.clear();
    // The context's own handle is dropped too, so no copy of the connection outlives the data
    // module.
    ctx.db = QSqlDatabase();
    return failed ? 1 : 0;
}
