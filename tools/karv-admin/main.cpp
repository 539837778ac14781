// karv-admin: create or upgrade a karv database; encode or decode the scrambled password of
// connection.ini; raise the PM work orders of the next range; write a report; import records. Every error is
// one line on stderr and a non-zero exit (see the usage text).
#include "GeneratePlant.h"
#include "ImportCommand.h"
#include "LabelsCommand.h"
#include "PmGenerate.h"
#include "ReportCommand.h"
#include "data/Cipher.h"
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Settings.h"
#include "data/schema/NewDatabase.h"
#include "data/schema/Schema.h"
#include "demo/DemoData.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace
{

// Printed on stdout with exit 0 for --help or -h, and on stderr with exit 2 when no command is
// given. Commands with their own --help are only listed here.
const char *const kUsage =
    "Usage:\n"
    "  karv-admin create-db PATH [--demo] [--admin-password-file F]\n"
    "  karv-admin create-db --postgres --host H --port P --database D --user U\n"
    "                       [--password-file F] [--demo] [--admin-password-file F] [--force]\n"
    "  karv-admin upgrade-db PATH\n"
    "  karv-admin upgrade-db --postgres --host H --port P --database D --user U [--password-file F]\n"
    "  karv-admin encode-password [--key K]    clear text on standard input, hex on output\n"
    "  karv-admin decode-password [--key K]    hex on standard input, clear text on output\n"
    "  karv-admin generate-plant --help       a large generated plant for the benchmarks\n"
    "  karv-admin pm-generate --help          PM work orders of the next range, for a scheduled job\n"
    "  karv-admin report --help               a report of the report centre as a PDF file\n"
    "  karv-admin import --help               records from a CSV or workbook file, all or nothing\n"
    "  karv-admin labels --help               QR-code labels of assets, locations or parts as a PDF file\n"
    "\n"
    "create-db makes a new database with the schema, the reference data and the administrator\n"
    "'admin'. The administrator password is the first line of --admin-password-file, or is read\n"
    "from standard input (asked twice on a terminal). --demo adds a small demo plant.\n"
    "A SQLite file that exists and is not empty is refused. The file is built as PATH.partial and\n"
    "renamed when complete; a PATH.partial left by a run that was stopped is removed by the next run.\n"
    "A PostgreSQL database must be empty. One whose making never finished (create-db or\n"
    "generate-plant was stopped, or its demo plant failed) is refused with a hint; --force then drops\n"
    "the tables karv made there and starts over. --force never empties a finished karv database nor\n"
    "drops tables karv did not make.\n"
    "The PostgreSQL server password comes from the environment variable PGPASSWORD or the first\n"
    "line of --password-file; it is never given on the command line.\n"
    "The cipher key of encode-password and decode-password defaults to 48260, the default of\n"
    "'cipherkey' in connection.ini. Passwords and keys are UTF-8 text.\n"
    "\n"
    "Exit status: 0 done; 1 database error; 2 usage; 3 refused (an existing database, one being\n"
    "made by another run at this moment, or an unfinished one without --force; pm-generate: see its\n"
    "--help); 4 rows refused (import: see its --help).\n";

// A failure with its one line for stderr.
struct Failure {
    // The single stderr line; fail folds any newlines in it.
    QString text;
    // Exit status: 1 unless the thrower sets another, as the usage errors do with 2.
    int code = 1;
};

// The parsed command line of the commands run through the shared parser. The first word that is
// not an option is the command, and later such words are positional.
struct Arguments {
    QString command;
    QStringList positional;
    QMap<QString, QString> options; // "--host" → value
    QStringList flags;              // "--demo", "--postgres"
};

// Scans from index 1, since index 0 is the program. An option in withValue takes the next argument
// as its value even if that argument starts with --. A known flag is recorded, and any other word
// starting with -- is refused with exit 2. A repeated option keeps its last value, because
// QMap::insert replaces the earlier one.
Arguments parse(const QStringList &args)
{
    static const QStringList withValue{
        QStringLiteral("--host"), QStringLiteral("--port"),          QStringLiteral("--database"),
        QStringLiteral("--user"), QStringLiteral("--password-file"), QStringLiteral("--admin-password-file"),
        QStringLiteral("--key"),  QStringLiteral("--through"),       QStringLiteral("--from"),
        QStringLiteral("--as")};
    static const QStringList flags{QStringLiteral("--demo"), QStringLiteral("--postgres"),
                                   QStringLiteral("--force"), QStringLiteral("--meters"),
                                   QStringLiteral("--dry-run")};
    Arguments a;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // --password and --password=... get their own refusal instead of the unknown-option
        // message, so the text points to the ways a password may be given.
        if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")))
            throw Failure{
                QStringLiteral("passwords are never taken from the command line; use --password-file or "
                               "PGPASSWORD"),
                2};
        if (withValue.contains(arg)) {
            if (i + 1 >= args.size())
                throw Failure{QStringLiteral("%1 needs a value").arg(arg), 2};
            a.options.insert(arg, args.at(++i));
        } else if (flags.contains(arg)) {
            a.flags << arg;
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw Failure{QStringLiteral("unknown option %1 (see karv-admin --help)").arg(arg), 2};
        } else if (a.command.isEmpty()) {
            a.command = arg;
        } else {
            a.positional << arg;
        }
    }
    return a;
}

// Keeps the text before the first newline and drops one trailing carriage return, so a file with
// CRLF endings gives the same value. Data without a newline is kept whole, and empty data gives an
// empty result.
QByteArray firstLineBytes(const QByteArray &data)
{
    QByteArray line = data;
    const int nl = int(line.indexOf('\n'));
    if (nl >= 0)
        line.truncate(nl);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QString firstLine(const QByteArray &data)
{
    return QString::fromUtf8(firstLineBytes(data));
}

// A file that cannot be opened is a Failure with exit 1. Only the first line is used, so a
// trailing newline is never part of the value.
QString readFileLine(const QString &path, const char *what)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{
            QStringLiteral("cannot read the %1 file %2: %3").arg(QLatin1String(what), path, f.errorString())};
    return firstLine(f.readAll());
}

// Reads stdin up to the next newline. At end of input the string stays empty, which adminPassword
// then refuses.
QByteArray readStdinLine()
{
    std::string line;
    std::getline(std::cin, line);
    return firstLineBytes(QByteArray::fromStdString(line));
}

// Reads a line from the terminal without echoing it.
QString askHidden(const char *prompt)
{
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    // tcgetattr fails when stdin is not a terminal. Echo is then left unchanged and nothing needs
    // restoring.
    termios old{};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Only ECHO is cleared. The old settings are restored after the read, and a newline is
        // printed because the Enter key was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QByteArray line = readStdinLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromUtf8(line);
}

// There are three sources, tried in this order. The first is the first line of
// --admin-password-file. On a terminal, the password is asked twice without echo and refused if
// the two differ. Otherwise one line is read from piped stdin. An empty result from any source is
// a Failure with exit 1.
QString adminPassword(const Arguments &a)
{
    QString password;
    if (a.options.contains(QStringLiteral("--admin-password-file"))) {
        password =
            readFileLine(a.options.value(QStringLiteral("--admin-password-file")), "administrator password");
    } else if (isatty(STDIN_FILENO)) {
        password = askHidden("Password of the administrator 'admin': ");
        if (askHidden("Type it again: ") != password)
            throw Failure{QStringLiteral("the two passwords differ")};
    } else {
        password = QString::fromUtf8(readStdinLine());
    }
    if (password.isEmpty())
        throw Failure{QStringLiteral("the administrator password must not be empty")};
    return password;
}

// The port defaults to 5432 and must be 1 to 65535, and --database is required. An empty --host or
// --user is passed on as given. --password-file takes precedence over PGPASSWORD.
ConnectionOptions serverOptions(const Arguments &a)
{
    ConnectionOptions o;
    o.driver = QStringLiteral("postgres");
    o.host = a.options.value(QStringLiteral("--host"));
    o.database = a.options.value(QStringLiteral("--database"));
    o.user = a.options.value(QStringLiteral("--user"));
    const QString port = a.options.value(QStringLiteral("--port"), QStringLiteral("5432"));
    bool ok = false;
    o.port = port.toInt(&ok);
    if (!ok || o.port <= 0 || o.port > 65535)
        throw Failure{QStringLiteral("--port must be a port number, not \"%1\"").arg(port), 2};
    if (o.database.isEmpty())
        throw Failure{QStringLiteral("--postgres needs --database"), 2};
    if (a.options.contains(QStringLiteral("--password-file")))
        o.password = readFileLine(a.options.value(QStringLiteral("--password-file")), "server password");
    else
        o.password = qEnvironmentVariable("PGPASSWORD");
    return o;
}

// SQLite takes exactly one positional argument, the file path; none or two are usage errors.
ConnectionOptions sqliteOptions(const Arguments &a)
{
    if (a.positional.size() != 1)
        throw Failure{QStringLiteral("%1 needs one database file (or --postgres)").arg(a.command), 2};
    ConnectionOptions o;
    o.driver = QStringLiteral("sqlite");
    o.database = a.positional.first();
    return o;
}

// --force without --postgres is refused before the connection options or the password are read, so
// no password is asked for a command that would fail anyway.
int createDb(const Arguments &a)
{
    const bool server = a.flags.contains(QStringLiteral("--postgres"));
    const bool demo = a.flags.contains(QStringLiteral("--demo"));
    const bool force = a.flags.contains(QStringLiteral("--force"));
    if (force && !server)
        throw Failure{QStringLiteral("--force is for a PostgreSQL database; a half-made file is removed by "
                                     "the next run by itself"),
                      2};
    const ConnectionOptions o = server ? serverOptions(a) : sqliteOptions(a);
    const QString password = adminPassword(a);
    // Only --demo passes DemoData::fill; otherwise the Fill is default-constructed.
    const NewDatabase::Fill fill = demo ? NewDatabase::Fill(DemoData::fill) : NewDatabase::Fill();
    if (server)
        NewDatabase::createOnServer(o, password, fill, force);
    else
        NewDatabase::createSqlite(o.database, password, fill);
    std::printf("Created a karv database: %s (schema version %d%s).\n", qUtf8Printable(o.describe()),
                Schema::currentVersion(), demo ? ", with the demo plant" : "");
    return 0;
}

int upgradeDb(const Arguments &a)
{
    const bool server = a.flags.contains(QStringLiteral("--postgres"));
    const ConnectionOptions o = server ? serverOptions(a) : sqliteOptions(a);
    // upgrade returns the version found before upgrading, so a value equal to the current version
    // means nothing was changed.
    const int before = NewDatabase::upgrade(o);
    if (before == Schema::currentVersion())
        std::printf("%s is up to date (schema version %d).\n", qUtf8Printable(o.describe()), before);
    else
        std::printf("Upgraded %s from schema version %d to %d.\n", qUtf8Printable(o.describe()), before,
                    Schema::currentVersion());
    return 0;
}

// --key defaults to Settings::defaultCipherKey(), and the key is used as its UTF-8 bytes.
QByteArray cipherKey(const Arguments &a)
{
    return a.options.value(QStringLiteral("--key"), QString::fromLatin1(Settings::defaultCipherKey()))
        .toUtf8();
}

int encodePassword(const Arguments &a)
{
    const QByteArray clear = readStdinLine();
    // The line is encoded as read, without trimming, so spaces that belong to the password are
    // kept.
    std::printf("%s\n", CipherEncodeHex(clear, cipherKey(a)).constData());
    return 0;
}

int decodePassword(const Arguments &a)
{
    // Whitespace around the hex is trimmed. The clear bytes go out with fwrite unchanged, followed
    // by one newline.
    const QByteArray hex = readStdinLine().trimmed();
    const QByteArray clear = CipherDecodeHex(hex, cipherKey(a));
    std::fwrite(clear.constData(), 1, size_t(clear.size()), stdout);
    std::printf("\n");
    return 0;
}

// The same rule as the report's dayOf: a valid ISO date of exactly ten characters, or else exit 2.
QDate dayOption(const Arguments &a, const QString &option)
{
    const QString text = a.options.value(option);
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid() || text.size() != 10)
        throw Failure{QStringLiteral("%1 must be a day as YYYY-MM-DD, not \"%2\"").arg(option, text), 2};
    return d;
}

// Every pm-generate argument is checked before connecting. --through is required, and --as must be
// present and not empty. A given --from must not lie after --through, and an absent --from stays
// an invalid date, which PmGenerateOptions takes as the day after the last run. The connection
// options are built last, so a password-file error comes only after the dates are accepted.
int pmGenerateCommand(const Arguments &a)
{
    PmGenerateOptions o;
    const bool server = a.flags.contains(QStringLiteral("--postgres"));
    if (!a.options.contains(QStringLiteral("--through")))
        throw Failure{QStringLiteral("pm-generate needs --through DATE"), 2};
    if (!a.options.contains(QStringLiteral("--as")) || a.options.value(QStringLiteral("--as")).isEmpty())
        throw Failure{QStringLiteral("pm-generate needs --as EMPNO, the employee the orders are raised by"),
                      2};
    o.through = dayOption(a, QStringLiteral("--through"));
    if (a.options.contains(QStringLiteral("--from"))) {
        o.from = dayOption(a, QStringLiteral("--from"));
        if (o.from > o.through)
            throw Failure{QStringLiteral("--from lies after --through"), 2};
    }
    o.employeeNo = a.options.value(QStringLiteral("--as"));
    o.dryRun = a.flags.contains(QStringLiteral("--dry-run"));
    o.meters = a.flags.contains(QStringLiteral("--meters"));
    o.connection = server ? serverOptions(a) : sqliteOptions(a);
    return pmGenerate(o);
}

int run(const QStringList &args)
{
    // size > 2 requires a word after pm-generate. A bare "pm-generate --help" still matches, while
    // a bare "pm-generate" goes on to the shared parser and its missing --through error.
    if (args.size() > 2 && args.at(1) == QLatin1String("pm-generate") &&
        (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))) {
        std::fputs(kPmGenerateUsage, stdout);
        return 0;
    }
    // Commands with their own parsers are dispatched on args[1] before the shared parse, so their
    // options never reach its unknown-option check.
    if (args.size() > 1 && args.at(1) == QLatin1String("generate-plant"))
        return generatePlant(args);
    if (args.size() > 1 && args.at(1) == QLatin1String("report"))
        return reportCommand(args);
    if (args.size() > 1 && args.at(1) == QLatin1String("import"))
        return importCommand(args);
    if (args.size() > 1 && args.at(1) == QLatin1String("labels"))
        return labelsCommand(args);
    // With no command, the usage goes to stderr with exit 2. --help anywhere else prints it on
    // stdout with exit 0.
    if (args.size() < 2 || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    const Arguments a = parse(args);
    // The shared parser accepts every known option for every command, so options that only one
    // command reads are refused here for the others.
    if (a.flags.contains(QStringLiteral("--force")) && a.command != QLatin1String("create-db"))
        throw Failure{QStringLiteral("--force belongs to create-db"), 2};
    for (const QString &option :
         {QStringLiteral("--through"), QStringLiteral("--from"), QStringLiteral("--as"),
          QStringLiteral("--meters"), QStringLiteral("--dry-run")})
        if ((a.options.contains(option) || a.flags.contains(option)) &&
            a.command != QLatin1String("pm-generate"))
            throw Failure{QStringLiteral("%1 belongs to pm-generate").arg(option), 2};
    if (a.command == QLatin1String("pm-generate"))
        return pmGenerateCommand(a);
    if (a.command == QLatin1String("create-db"))
        return createDb(a);
    if (a.command == QLatin1String("upgrade-db"))
        return upgradeDb(a);
    // These commands read only stdin, so a positional argument is refused instead of being
    // ignored.
    if (a.command == QLatin1String("encode-password") || a.command == QLatin1String("decode-password")) {
        if (!a.positional.isEmpty())
            throw Failure{
                QStringLiteral("%1 reads its text from standard input, not the command line").arg(a.command),
                2};
        return a.command == QLatin1String("encode-password") ? encodePassword(a) : decodePassword(a);
    }
    throw Failure{QStringLiteral("unknown command \"%1\" (see karv-admin --help)").arg(a.command), 2};
}

// One line: newlines inside an engine's message are folded.
void fail(const QString &text)
{
    // simplified() also collapses runs of whitespace and trims the ends, so a driver message that
    // spans several lines prints as one.
    QString line = text.simplified();
    std::fprintf(stderr, "karv-admin: %s\n", qUtf8Printable(line));
}

} // namespace

int main(int argc, char *argv[])
{
    // Commands read dates by the hundred thousand: the local zone is read once, not at every date.
    DbTime::readLocalZoneOnce();
    // A report lays its text out in fonts, which takes the GUI application; it never needs a display.
    const bool report = argc > 1 && (QByteArray(argv[1]) == "report" || QByteArray(argv[1]) == "labels");
    // The platform plugin is chosen when QGuiApplication is constructed, so the variable is set
    // before that. argv[1] is tested directly because nothing has been parsed yet.
    if (report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only report and labels pay for a QGuiApplication; every other command gets a
    // QCoreApplication.
    std::unique_ptr<QCoreApplication> app(report ? new QGuiApplication(argc, argv)
                                                 : new QCoreApplication(argc, argv));
    // Failure carries its own exit code and NewDatabase::Refused gives 3. DbError and any other
    // std::exception fall through to exit 1.
    try {
        return run(QCoreApplication::arguments());
    } catch (const Failure &f) {
        fail(f.text);
        return f.code;
    } catch (const NewDatabase::Refused &e) {
        fail(e.text());
        return 3;
    } catch (const DbError &e) {
        fail(e.text());
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
    return 1;
}
