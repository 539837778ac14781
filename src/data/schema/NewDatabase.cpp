#include "data/schema/NewDatabase.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Settings.h"
#include "data/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

namespace
{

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
    if (target.exists() && (!target.isFile() || target.size() > 0))
        throw DbError(QStringLiteral("%1 already exists; a new database needs a new file.").arg(path));
    if (!target.absoluteDir().exists())
        throw DbError(QStringLiteral("The folder %1 does not exist.").arg(target.absolutePath()));

    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    removeSqliteFiles(partial);
    try {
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

void createOnServer(const ConnectionOptions &options, const QString &adminPassword, const Fill &fill)
{
    if (adminPassword.isEmpty())
        throw DbError(QStringLiteral("The administrator password must not be empty."));
    Connection c(openConnection(options, uniqueConnectionName()));
    auto dialect = Dialect::forDatabase(c.db());
    dialect->prepareConnection(c.db());
    Schema::createDatabase(c.db(), *dialect, adminPassword);
    if (fill) {
        try {
            fill(c.db());
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("The database was created without the demo plant: %1").arg(e.text()),
                          e.sqlError());
        }
    }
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
