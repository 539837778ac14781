/*
 * Locates the settings folder and its files, reads and writes the connection section of
 * connection.ini, and keeps the remembered login names in Custom.ini. It also turns the connection
 * settings plus a clear password into an open database connection. readConnection() keeps the
 * defaults for missing keys. BuildConnectionString() copies the fields that one engine needs.
 * openConnection() registers a named Qt connection and opens it, removing the registration again
 * when opening fails. Every path helper goes through folder(), which creates the folder if it is
 * missing.
 */
#include "data/Settings.h"

#include "data/Cipher.h"
#include "data/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QSqlError>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

namespace Settings
{

namespace
{

// Every key lives under the INI group "connection", so keys read as "connection/path".
const QString kSection = QStringLiteral("connection/");

void checkStatus(const QSettings &ini, const QString &path)
{
    // QSettings reports problems only through status(), so callers check it after construction or
    // after sync() to turn them into Settings::Error.
    if (ini.status() == QSettings::AccessError)
        throw Error(
            QStringLiteral("The settings file %1 cannot be read or written.").arg(path).toStdString());
    if (ini.status() == QSettings::FormatError)
        throw Error(QStringLiteral("The settings file %1 is not a valid INI file.").arg(path).toStdString());
}

int intOr(const QVariant &value, int fallback)
{
    bool ok = false;
    // Text that is empty or not a number falls back: a port of "abc" gives 5432. Surrounding
    // spaces are allowed.
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

bool isInstalledProgramFolder(const QString &exeDir)
{
    if (exeDir.isEmpty())
        return false;
    const QString dir = QDir::cleanPath(QFileInfo(exeDir).absoluteFilePath());
    // These are compared after cleanPath, so "/usr/bin/" also matches "/usr/bin".
    static const QStringList systemFolders{
        QStringLiteral("/bin"),      QStringLiteral("/sbin"),          QStringLiteral("/usr/bin"),
        QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/local/sbin")};
    if (systemFolders.contains(dir))
        return true;
    // An installation leaves share/karv one level above the executable's folder.
    return QFileInfo(dir + QStringLiteral("/../share/karv")).isDir();
}

QString folderFor(const QString &exeDir)
{
    // KARV_HOME overrides every other choice and is used as given, whether it is writable or not.
    QString dir = qEnvironmentVariable("KARV_HOME");
    if (dir.isEmpty()) {
        // root runs an installed program with its folder writable: never put settings there.
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable() && !isInstalledProgramFolder(exeDir))
            dir = exeDir;
        else
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/karv");
    }
    QDir d(dir);
    // The folder is created with its parents on first use, so callers can open files in it
    // directly.
    if (!d.exists())
        QDir().mkpath(d.absolutePath());
    QString out = QDir::cleanPath(d.absolutePath());
    // cleanPath drops trailing separators except on "/", so one is added back where it is missing.
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

QString folder()
{
    // Without an application object there is no executable folder. The empty string then steers
    // folderFor() to KARV_HOME or the config location.
    return folderFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString connectionIniPath()
{
    return folder() + QStringLiteral("connection.ini");
}

QString showIniPath()
{
    return folder() + QStringLiteral("show.ini");
}

QString customIniPath()
{
    return folder() + QStringLiteral("Custom.ini");
}

QString defaultDatabasePath()
{
    return folder() + QStringLiteral("karv.db");
}

QByteArray unscramble(const QString &pass, const QString &cipherKey)
{
    return CipherDecodeHex(pass.toUtf8(), cipherKey.toUtf8());
}

Connection readConnection()
{
    const QString path = connectionIniPath();
    const QFileInfo info(path);
    // A missing file is accepted: QSettings yields no keys and the defaults stay. A directory or
    // an unreadable file at that path is reported instead.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw Error(QStringLiteral("The settings file %1 cannot be read.").arg(path).toStdString());
    QSettings ini(path, QSettings::IniFormat);
    checkStatus(ini, path);
    Connection c;
    c.path = ini.value(kSection + QStringLiteral("path")).toString();
    c.pass = ini.value(kSection + QStringLiteral("pass")).toString().trimmed();
    c.lag = intOr(ini.value(kSection + QStringLiteral("lag")), 1);
    const QString driver = ini.value(kSection + QStringLiteral("driver")).toString().trimmed().toLower();
    // An absent or empty driver keeps the default "sqlite". A given driver is lowercased, so
    // "Postgres" is accepted.
    if (!driver.isEmpty())
        c.driver = driver;
    if (c.driver != QLatin1String("sqlite") && c.driver != QLatin1String("postgres"))
        throw Error(QStringLiteral("connection.ini: unknown driver \"%1\" (use sqlite or postgres).")
                        .arg(driver)
                        .toStdString());
    c.host = ini.value(kSection + QStringLiteral("host")).toString().trimmed();
    c.port = intOr(ini.value(kSection + QStringLiteral("port")), 5432);
    c.database = ini.value(kSection + QStringLiteral("database")).toString().trimmed();
    c.user = ini.value(kSection + QStringLiteral("user")).toString().trimmed();
    // The key replaces the default only when the file has it, even when its value is empty.
    if (ini.contains(kSection + QStringLiteral("cipherkey")))
        c.cipherKey = ini.value(kSection + QStringLiteral("cipherkey")).toString();
    return c;
}

void writeConnectionPath(const QString &path)
{
    const QString file = connectionIniPath();
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(kSection + QStringLiteral("path"), path);
    // sync() writes now, so the status check that follows sees a failed write.
    ini.sync();
    checkStatus(ini, file);
}

void writeServerKeys(const Connection &connection)
{
    const QString file = connectionIniPath();
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(kSection + QStringLiteral("driver"), connection.driver);
    // For SQLite only the driver is written; server keys already in the file stay as they were.
    if (connection.isPostgres()) {
        ini.setValue(kSection + QStringLiteral("host"), connection.host);
        ini.setValue(kSection + QStringLiteral("port"), connection.port);
        ini.setValue(kSection + QStringLiteral("database"), connection.database);
        ini.setValue(kSection + QStringLiteral("user"), connection.user);
    }
    ini.sync();
    checkStatus(ini, file);
}

QSettings *openShowIni()
{
    // The object is allocated with no parent; the caller must delete it.
    return new QSettings(showIniPath(), QSettings::IniFormat);
}

QStringList loadCustomNames()
{
    QFile f(customIniPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    // Lines are split on '\n' and a trailing '\r' is cut, so both line-end styles read the same.
    // Empty lines are dropped.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QString name = line;
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool rememberCustomName(const QString &name)
{
    const QString path = customIniPath();
    // The file is never created here: without it, the name is not remembered.
    if (name.isEmpty() || !QFileInfo::exists(path))
        return false;
    QFile in(path);
    // This open proves the file is readable. loadCustomNames() returns no names for an unreadable
    // file, and the save below would then replace the file with a single name.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList names = loadCustomNames();
    in.close();
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    names << name;
    // QSaveFile writes to a temporary file and replaces the original only in commit(), so a failed
    // write leaves the old list intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    out.write((names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

} // namespace Settings

QString ConnectionOptions::describe() const
{
    if (isPostgres())
        return QStringLiteral("PostgreSQL database %1 on %2:%3")
            .arg(database, host.isEmpty() ? QStringLiteral("localhost") : host)
            .arg(port);
    return database;
}

ConnectionOptions BuildConnectionString(const Settings::Connection &settings, const QByteArray &clearPassword)
{
    ConnectionOptions o;
    o.driver = settings.isPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    // The decoder reads the whole array at once, and hasError() reports any invalid UTF-8. The
    // Latin-1 fallback maps each byte to one character, so it never fails.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    o.password = utf8.decode(clearPassword);
    if (utf8.hasError())
        o.password = QString::fromLatin1(clearPassword);
    if (o.isPostgres()) {
        o.database = settings.database;
        o.host = settings.host;
        o.port = settings.port;
        o.user = settings.user;
    } else {
        // For SQLite the file path travels in database; host, port and user keep their defaults.
        o.database = settings.path;
    }
    return o;
}

namespace
{

// Opens the connection; one that cannot open is let go (this handle too) before its error is thrown.
void openOrRelease(QSqlDatabase &db, const QString &connectionName)
{
    if (db.open())
        return;
    const QSqlError error = db.lastError();
    // The caller's handle is reset before removeDatabase, so no copy of the connection is still
    // alive when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    throw DbError(error);
}

} // namespace

QSqlDatabase openConnection(const ConnectionOptions &options, const QString &connectionName)
{
    // An older connection of the same name is removed first; addDatabase would otherwise replace
    // it with a warning.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    if (options.isPostgres()) {
        if (options.database.isEmpty())
            throw DbError(
                QStringLiteral("No PostgreSQL database is named (key \"database\" of connection.ini)."));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(options.host);
        db.setPort(options.port);
        db.setDatabaseName(options.database);
        db.setUserName(options.user);
        db.setPassword(options.password);
        // libpq gives up after 10 seconds when the server does not answer.
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        openOrRelease(db, connectionName);
        return db;
    }
    if (options.database.isEmpty())
        throw DbError(QStringLiteral("No database file is given."));
    const QFileInfo file(options.database);
    if (!file.exists())
        throw DbError(QStringLiteral("The database file %1 does not exist.").arg(options.database));
    if (!file.isFile())
        throw DbError(QStringLiteral("%1 is not a database file.").arg(options.database));
    // mode=rw opens the file without ever creating it, so a path that vanished in between stays absent.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // The absolute path becomes a percent-encoded file: URI so that QSQLITE_OPEN_URI accepts it
    // and "?mode=rw" can follow. Spaces or '?' in the path are encoded rather than being read as
    // URI syntax.
    db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    // A locked database is retried for up to 5000 ms before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    openOrRelease(db, connectionName);
    return db;
}
