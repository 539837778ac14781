#include "data/schema/NewDatabase.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Settings.h"
#include "data/TableCatalogue.h"
#include "data/TransactionGuard.h"
#include "data/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using NewDatabase::Refused;

QString uniqueConnectionName()
{
    return QStringLiteral("newdb_") + QUuid::createUuid().toString(QUuid::Id128);
}

void removeSqliteFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Scoped connection: closed and removed on every path out.
class Connection
{
public:
    explicit Connection(QSqlDatabase db) : m_db(db), m_name(db.connectionName()) {}
    ~Connection()
    {
        if (m_db.isValid())
            m_db.close();
        m_db = QSqlDatabase();
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_name;
};

int storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT version FROM karv_schema")) && q.next())
        return q.value(0).toInt();
    return -1;
}

// The partial file of one run, owner-only and locked for as long as the run lives: the next run tells
// a file left by a run that was killed (made again from nothing) from one still being built.
class PartialFile
{
public:
    explicit PartialFile(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        // A run that finished between this open and this lock moved that file to its final name:
        // look again.
        for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd < 0)
                throw DbError(QStringLiteral("%1 cannot be made: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                throw Refused(QStringLiteral("%1 is being made by another run at this moment.").arg(path));
            }
            struct stat held {
            };
            struct stat named {
            };
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                m_fd = fd;
            else
                ::close(fd);
        }
        if (m_fd < 0)
            throw DbError(QStringLiteral("%1 cannot be made.").arg(path));
        // Whatever it holds was left by a run that is gone; it holds a password hash: owner-only.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        if (::ftruncate(m_fd, 0) != 0 || ::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0) {
            ::close(m_fd);
            m_fd = -1;
            throw DbError(QStringLiteral("%1 cannot be made.").arg(path));
        }
    }
    ~PartialFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

private:
    int m_fd = -1;
};

void refuseExisting(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || target.size() > 0))
        throw Refused(QStringLiteral("%1 already exists; a new database needs a new file.").arg(path));
}

// A server database stays marked by this view from before its schema is made until its fill is done.
const char *const kUnfinished = "karv_unfinished";

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

// Only one run makes a database in a schema at a time; the server lets go of a run that dies.
void holdCreationLock(QSqlDatabase &db, const ConnectionOptions &options)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT pg_try_advisory_lock(hashtext('karv new database ' || current_schema()))")) ||
        !q.next())
        throw DbError(q.lastError());
    if (!q.value(0).toBool())
        throw Refused(
            QStringLiteral("%1 is being made by another run at this moment.").arg(options.describe()));
}

// Makes sure the schema is empty before a new database goes in: a database whose making never
// finished is emptied when `startOver` says so; anything else is left as it is and refused.
void makeRoom(QSqlDatabase &db, const Dialect &dialect, const ConnectionOptions &options, bool startOver)
{
    const QStringList tables = dialect.existingTables(db);
    if (tables.isEmpty())
        return;
    const bool unfinished = dialect.existingViews(db).contains(QLatin1String(kUnfinished));
    if (!unfinished) {
        if (tables.contains(QLatin1String("karv_schema")))
            throw Refused(
                QStringLiteral("%1 already holds a karv database (schema version %2); it is left as "
                               "it is. A new database needs an empty one.")
                    .arg(options.describe())
                    .arg(storedVersion(db)));
        throw Refused(
            QStringLiteral("%1 is not empty; a new database needs an empty one.").arg(options.describe()));
    }
    if (!startOver)
        throw Refused(QStringLiteral("%1 holds a karv database whose making never finished; run the "
                                     "command again with --force to empty it and start over.")
                          .arg(options.describe()));
    // Only what a karv database is made of goes; anything else stays, and is refused below.
    QStringList own = TableCatalogue::tableNames();
    own << QStringLiteral("karv_schema");
    TransactionGuard tx(db);
    for (const QString &table : tables)
        if (own.contains(table, Qt::CaseInsensitive))
            exec(db, QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table));
    tx.commit();
    const QStringList left = dialect.existingTables(db);
    if (!left.isEmpty())
        throw Refused(QStringLiteral("%1 also holds tables that karv did not make (%2); they are left as "
                                     "they are.")
                          .arg(options.describe(), left.join(QStringLiteral(", "))));
}

} // namespace

namespace NewDatabase
{

void createSqlite(const QString &path, const QString &adminPassword, const Fill &fill)
{
    if (path.isEmpty())
        throw DbError(QStringLiteral("No file name is given for the new database."));
    if (adminPassword.isEmpty())
        throw DbError(QStringLiteral("The administrator password must not be empty."));
    const QFileInfo target(path);
    refuseExisting(path);
    if (!target.absoluteDir().exists())
        throw DbError(QStringLiteral("The folder %1 does not exist.").arg(target.absolutePath()));

    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    const PartialFile held(partial);
    try {
        refuseExisting(path); // made meanwhile by a run that has just finished
        Connection c(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueConnectionName()));
        c.db().setDatabaseName(partial);
        if (!c.db().open())
            throw DbError(c.db().lastError());
        auto dialect = Dialect::forDatabase(c.db());
        dialect->prepareConnection(c.db());
        Schema::createDatabase(c.db(), *dialect, adminPassword);
        if (fill)
            fill(c.db());
        // One self-contained file to rename: leave WAL mode (the program turns it on again when it opens).
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
            throw DbError(q.lastError());
    } catch (...) {
        removeSqliteFiles(partial);
        throw;
    }
    // rename() replaces an empty placeholder atomically.
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        removeSqliteFiles(partial);
        throw DbError(QStringLiteral("The new database could not be moved to %1.").arg(path));
    }
}

void createOnServer(const ConnectionOptions &options, const QString &adminPassword, const Fill &fill,
                    bool startOver)
{
    if (adminPassword.isEmpty())
        throw DbError(QStringLiteral("The administrator password must not be empty."));
    Connection c(openConnection(options, uniqueConnectionName()));
    auto dialect = Dialect::forDatabase(c.db());
    dialect->prepareConnection(c.db());
    holdCreationLock(c.db(), options);
    makeRoom(c.db(), *dialect, options, startOver);
    exec(c.db(), QStringLiteral("CREATE OR REPLACE VIEW %1 AS SELECT CAST('karv-admin began making this "
                                "database and has not finished' AS TEXT) AS note")
                     .arg(QLatin1String(kUnfinished)));
    Schema::createDatabase(c.db(), *dialect, adminPassword);
    if (fill) {
        try {
            fill(c.db());
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("The database was made, but filling it failed: %1 It is left "
                                         "unfinished; run the command again with --force to start over.")
                              .arg(e.text()),
                          e.sqlError());
        }
    }
    exec(c.db(), QStringLiteral("DROP VIEW %1").arg(QLatin1String(kUnfinished)));
}

int upgrade(const ConnectionOptions &options)
{
    Connection c(openConnection(options, uniqueConnectionName()));
    auto dialect = Dialect::forDatabase(c.db());
    dialect->prepareConnection(c.db());
    const int before = storedVersion(c.db());
    Schema::ensureCurrent(c.db(), *dialect);
    return before;
}

} // namespace NewDatabase
