/*
 * Turns the arguments of a karv-admin command into options, a database connection and written
 * report files. parseCommandLine sorts the arguments into flags, values and positionals.
 * connectionOf turns the result into ConnectionOptions for a server or for one existing SQLite
 * file. AdminConnection opens that database under a unique name and brings its schema up to date.
 * writePdfInPlace renders a report into a file reserved beside the target and moves it into place
 * only when complete. Every refusal of the user's input is a thrown Usage.
 */
#include "CommandLine.h"

#include "data/Dialect.h"
#include "data/FilePlacing.h"
#include "data/schema/Schema.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace
{

// Accepted as value options by every command, even when its own valueNames leave them out. The
// list is built once, on first use.
const QStringList &serverOptions()
{
    static const QStringList names{QStringLiteral("--host"), QStringLiteral("--port"),
                                   QStringLiteral("--database"), QStringLiteral("--user"),
                                   QStringLiteral("--password-file")};
    return names;
}

// Only the first line counts, with its line ending removed. A file holding "secret\r\n" gives
// "secret", and an empty file gives an empty password.
QString firstLineOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Usage{QStringLiteral("cannot read the server password file %1: %2").arg(path, f.errorString())};
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

CommandLine parseCommandLine(const QStringList &args, const QString &command, const QStringList &flagNames,
                             const QStringList &valueNames)
{
    CommandLine c;
    // Index 0 is the program and index 1 the command, so parsing starts at 2. A flag given twice
    // is simply kept once. A value option takes the next argument whatever it is, so "--host
    // --port" makes "--port" the host.
    for (int i = 2; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--postgres") || flagNames.contains(arg)) {
            c.flags.insert(arg);
        } else if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password="))) {
            throw Usage{QStringLiteral("passwords are never taken from the command line; use --password-file "
                                       "or PGPASSWORD")};
        } else if (arg.startsWith(QLatin1String("--"))) {
            if (!valueNames.contains(arg) && !serverOptions().contains(arg))
                throw Usage{QStringLiteral("unknown option %1 (see karv-admin %2 --help)").arg(arg, command)};
            if (i + 1 >= args.size())
                throw Usage{QStringLiteral("%1 needs a value").arg(arg)};
            // Unlike a flag, a repeated value option is refused.
            if (c.values.contains(arg))
                throw Usage{QStringLiteral("%1 is given twice").arg(arg)};
            c.values.insert(arg, args.at(++i));
        } else {
            c.positional << arg;
        }
    }
    return c;
}

ConnectionOptions connectionOf(const CommandLine &c, const QStringList &files, const QString &command)
{
    ConnectionOptions o;
    // Server branch: host and user pass through even when empty, the port defaults to 5432 and
    // must lie within 1..65535, and only --database is required.
    if (c.flag("--postgres")) {
        if (!files.isEmpty())
            throw Usage{QStringLiteral("--postgres takes no database file")};
        o.driver = QStringLiteral("postgres");
        o.host = c.values.value(QStringLiteral("--host"));
        o.database = c.values.value(QStringLiteral("--database"));
        o.user = c.values.value(QStringLiteral("--user"));
        bool ok = false;
        o.port = c.values.value(QStringLiteral("--port"), QStringLiteral("5432")).toInt(&ok);
        if (!ok || o.port <= 0 || o.port > 65535)
            throw Usage{QStringLiteral("--port must be a port number")};
        if (o.database.isEmpty())
            throw Usage{QStringLiteral("--postgres needs --database")};
        // --password-file wins over PGPASSWORD. With neither given, the password is empty.
        o.password = c.values.contains(QStringLiteral("--password-file"))
                         ? firstLineOf(c.values.value(QStringLiteral("--password-file")))
                         : qEnvironmentVariable("PGPASSWORD");
        return o;
    }
    if (files.size() != 1)
        throw Usage{QStringLiteral("%1 needs one database file (or --postgres)").arg(command)};
    // The file must already exist; these commands open a database rather than make one.
    if (!QFileInfo::exists(files.first()))
        throw Usage{QStringLiteral("there is no database file %1").arg(files.first())};
    o.driver = QStringLiteral("sqlite");
    o.database = files.first();
    return o;
}

AdminConnection::AdminConnection(const ConnectionOptions &o, const QString &purpose)
    : m_name(purpose + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128))
{
    // The name carries a random suffix, so two connections opened for the same purpose never share
    // a name in Qt's connection registry. The destructor removes the connection by that same name.
    m_db = openConnection(o, m_name);
    const auto dialect = Dialect::forDatabase(m_db);
    dialect->prepareConnection(m_db);
    dialect->setLockWait(m_db, Dialect::seatLockWaitMs);
    Schema::ensureCurrent(m_db, *dialect);
}

AdminConnection::~AdminConnection()
{
    // Qt expects no QSqlDatabase to refer to a connection when removeDatabase is called, so the
    // member handle is released first.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

int writePdfInPlace(const Report &report, const QString &out, QString *error)
{
    // An empty path means no file could be reserved; *error is then already set.
    const QString partial = FilePlacing::reserveBeside(out, QStringLiteral("/.karv-admin-XXXXXX.pdf"), error);
    if (partial.isEmpty())
        return -1;
    int pages = -1;
    // The partial file is removed on an exception, as on a failed render, and the exception then
    // goes on to the caller. Only a complete render is moved over `out`.
    try {
        pages = renderReportToPdf(report, partial, error);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (pages < 0) {
        QFile::remove(partial);
        return -1;
    }
    return FilePlacing::moveIntoPlace(partial, out, error) ? pages : -1;
}
