#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <stdexcept>

class QSettings;

// The settings folder and its three files: connection.ini (where the database is), show.ini
// (visible grid columns) and Custom.ini (remembered login names).
namespace Settings
{

// A settings file that cannot be read; what() is the text the user sees.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// KARV_HOME when set; else the executable's folder when writable and not an installed program's;
// else $XDG_CONFIG_HOME/karv (created). Always ends with a separator.
QString folder();
// folder() for a program whose executable lies in exeDir.
QString folderFor(const QString &exeDir);
// An installed program's folder is shared by every user of the machine and never holds settings: a
// folder with share/karv beside it (the layout an installation leaves) or a system program folder.
bool isInstalledProgramFolder(const QString &exeDir);
QString connectionIniPath();
QString showIniPath();
QString customIniPath();
// The database used when connection.ini names none: the settings folder + "karv.db".
QString defaultDatabasePath();

inline const char *defaultCipherKey()
{
    return "48260";
}

// Section "connection" of connection.ini.
struct Connection {
    QString path; // the SQLite database file
    QString pass; // the scrambled password (lowercase hex); for PostgreSQL the server's
    int lag = 1;  // language of the connection dialog: 1 Chinese, other English
    QString driver = QStringLiteral("sqlite"); // or "postgres"
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString cipherKey = QString::fromLatin1(defaultCipherKey());

    bool isPostgres() const { return driver.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0; }
};

// The clear password kept scrambled in "pass": the cipher works on the UTF-8 bytes of the password
// and of the key, as karv-admin encode-password writes them. Throws Cipher::Error on a "pass" that
// is not hex.
QByteArray unscramble(const QString &pass, const QString &cipherKey);

// Reads connection.ini (a missing file gives the defaults). Throws Settings::Error when the file
// exists but cannot be read.
Connection readConnection();
// "path" is the one key the program writes: at first start and after a successful connect.
void writeConnectionPath(const QString &path);
// The server keys, after a successful connect to a server chosen in the connection dialog
// ("pass" and "lag" are never written).
void writeServerKeys(const Connection &connection);

// show.ini in INI format; the caller owns it (the data module keeps it as ShowIni).
QSettings *openShowIni();

// Custom.ini: one remembered login name per line. A missing or unreadable file gives no names.
QStringList loadCustomNames();
// Appends the name unless present (ignoring letter case) and saves. Does nothing, silently, when
// the file is missing or cannot be written. True when the file holds the name afterwards.
bool rememberCustomName(const QString &name);

} // namespace Settings

// What a connection is opened from: the settings with the clear password.
struct ConnectionOptions {
    QString driver;   // "sqlite" or "postgres"
    QString database; // SQLite: the file path; PostgreSQL: the database name
    QString host;
    int port = 5432;
    QString user;
    QString password; // clear; never printed or logged

    bool isPostgres() const { return driver == QLatin1String("postgres"); }
    // Where the data lives, for messages (no password).
    QString describe() const;
};

// The one place the settings and the clear password become connection options. The password is
// UTF-8; bytes that are not (a password scrambled as 8-bit text elsewhere) are read as Latin-1.
ConnectionOptions BuildConnectionString(const Settings::Connection &settings,
                                        const QByteArray &clearPassword);

// Opens a connection under the given name. A SQLite file must exist already: it is opened without
// being created. Throws DbError with the engine's text.
QSqlDatabase openConnection(const ConnectionOptions &options, const QString &connectionName);
