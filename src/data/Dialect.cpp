#include "data/Dialect.h"

#include "data/DbError.h"
#include "data/DbTime.h"

#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <sqlite3.h>

namespace
{

void execOrThrow(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

QStringList namesFrom(QSqlDatabase db, const QString &sql)
{
    QStringList names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError());
    while (q.next())
        names << q.value(0).toString().toLower();
    return names;
}

// ---------------------------------------------------------------- SQLite

// "now" pinned by tests; shared by every SQLite connection of the process.
QDateTime &pinnedSqliteNow()
{
    static QDateTime now;
    return now;
}

void karvNowFunction(sqlite3_context *context, int, sqlite3_value **)
{
    const QDateTime now = pinnedSqliteNow().isValid() ? pinnedSqliteNow() : QDateTime::currentDateTime();
    const QByteArray text = DbTime::text(now).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// karv_days_between(a, b): days from the day of a to the day of b; the values are canonical
// date-time texts ("YYYY-MM-DD HH:MM:SS"), of which the first ten characters are the day.
void karvDaysBetweenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    QDate days[2];
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        days[i] = QDate::fromString(QString::fromUtf8(text).left(10), QStringLiteral("yyyy-MM-dd"));
        if (!days[i].isValid()) {
            sqlite3_result_null(context);
            return;
        }
    }
    sqlite3_result_int64(context, days[0].daysTo(days[1]));
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

class SqliteDialect : public Dialect
{
public:
    QString engineName() const override { return QStringLiteral("SQLite"); }
    bool streamsBesideOtherStatements() const override { return true; }

    QString columnType(ColumnType type) const override
    {
        switch (type) {
        case ColumnType::Text:
            return QStringLiteral("VARCHAR COLLATE NOCASE");
        case ColumnType::Memo:
            return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnType::Double:
        case ColumnType::Money:
            return QStringLiteral("REAL");
        case ColumnType::Integer:
            return QStringLiteral("INTEGER");
        case ColumnType::SmallInt:
        case ColumnType::YesNo:
            return QStringLiteral("SMALLINT");
        case ColumnType::DateTime:
            return QStringLiteral("DATETIME");
        case ColumnType::AutoNumber:
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        }
        return {};
    }

    QStringList schemaPrologue() const override { return {}; }

    QStringList existingTables(const QSqlDatabase &db) const override
    {
        return namesFrom(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite_%'"));
    }
    QStringList existingViews(const QSqlDatabase &db) const override
    {
        return namesFrom(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
    }

    void prepareConnection(QSqlDatabase &db) const override
    {
        sqlite3 *h = sqliteHandle(db);
        if (!h)
            throw DbError(QStringLiteral("The SQLite driver gave no handle."));
        sqlite3_extended_result_codes(h, 1);
        sqlite3_create_function_v2(h, "karv_now", 0, SQLITE_UTF8, nullptr, &karvNowFunction, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(h, "karv_days_between", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &karvDaysBetweenFunction, nullptr, nullptr, nullptr);
        // A file that is not a database fails here, on its first read.
        execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        if (db.databaseName() != QLatin1String(":memory:") && !db.databaseName().isEmpty()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
                throw DbError(q.lastError());
        }
        execOrThrow(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
    }

    // AUTOINCREMENT keeps its counter past explicit values by itself.
    void afterExplicitIds(QSqlDatabase &, const QString &, const QString &) const override {}

    QString beginWriteStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    void lockCounter(QSqlDatabase &, const QString &) const override {}

    QString digitsOnly(const QString &expression) const override
    {
        return QStringLiteral("(%1 <> '' AND %1 NOT GLOB '*[^0-9]*')").arg(expression);
    }

    DbErrorKind classify(const QSqlError &error, bool deleting) const override
    {
        const int code = error.nativeErrorCode().toInt();
        const QString text = error.databaseText();
        switch (code) {
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return deleting ? DbErrorKind::ChildExists : DbErrorKind::ParentMissing;
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return DbErrorKind::Duplicate;
        case SQLITE_CONSTRAINT_CHECK:
            return text.contains(QLatin1String("len_")) ? DbErrorKind::TooLong : DbErrorKind::Other;
        default:
            break;
        }
        // Older drivers report only the primary code; fall back on the engine's words.
        if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
            return deleting ? DbErrorKind::ChildExists : DbErrorKind::ParentMissing;
        if (text.contains(QLatin1String("UNIQUE constraint failed")))
            return DbErrorKind::Duplicate;
        if (text.contains(QLatin1String("CHECK constraint failed: len_")))
            return DbErrorKind::TooLong;
        return DbErrorKind::Other;
    }

    QString dayOf(const QString &expression) const override
    {
        return QStringLiteral("(substr(%1, 1, 10) || ' 00:00:00')").arg(expression);
    }

    void pinNow(QSqlDatabase &, const QDateTime &now) const override { pinnedSqliteNow() = now; }

    bool backup(QSqlDatabase &db, const QString &targetPath, QString *error) const override
    {
        sqlite3 *source = sqliteHandle(db);
        sqlite3 *target = nullptr;
        const QByteArray path = QFile::encodeName(targetPath);
        int rc =
            sqlite3_open_v2(path.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main");
            if (b) {
                do {
                    rc = sqlite3_backup_step(b, 1024);
                    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                        sqlite3_sleep(50);
                } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
                sqlite3_backup_finish(b);
            }
            rc = sqlite3_errcode(target);
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
            sqlite3_close(target);
            return false;
        }
        sqlite3_close(target);
        return true;
    }
};

// ---------------------------------------------------------------- PostgreSQL

class PostgresDialect : public Dialect
{
public:
    QString engineName() const override { return QStringLiteral("PostgreSQL"); }

    QString columnType(ColumnType type) const override
    {
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return QStringLiteral("CITEXT");
        case ColumnType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case ColumnType::Money:
            return QStringLiteral("NUMERIC(19,4)");
        case ColumnType::Integer:
            return QStringLiteral("INTEGER");
        case ColumnType::SmallInt:
        case ColumnType::YesNo:
            return QStringLiteral("SMALLINT");
        case ColumnType::DateTime:
            return QStringLiteral("TIMESTAMP");
        case ColumnType::AutoNumber:
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        }
        return {};
    }

    QStringList schemaPrologue() const override
    {
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
                QStringLiteral("CREATE OR REPLACE FUNCTION karv_now() RETURNS timestamp AS $$ "
                               "SELECT COALESCE(NULLIF(current_setting('karv.now', true), '')::timestamp, "
                               "LOCALTIMESTAMP(0)) $$ LANGUAGE sql STABLE"),
                QStringLiteral("CREATE OR REPLACE FUNCTION karv_days_between(a timestamp, b timestamp) "
                               "RETURNS integer AS $$ SELECT CAST(b AS date) - CAST(a AS date) $$ "
                               "LANGUAGE sql IMMUTABLE")};
    }

    QStringList existingTables(const QSqlDatabase &db) const override
    {
        return namesFrom(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                            "table_schema = current_schema() AND table_type = 'BASE TABLE'"));
    }
    QStringList existingViews(const QSqlDatabase &db) const override
    {
        return namesFrom(db, QStringLiteral("SELECT table_name FROM information_schema.views WHERE "
                                            "table_schema = current_schema()"));
    }

    void prepareConnection(QSqlDatabase &db) const override
    {
        execOrThrow(db, QStringLiteral("SET client_min_messages = warning"));
        execOrThrow(db, QStringLiteral("SET datestyle = 'ISO, YMD'"));
    }

    void afterExplicitIds(QSqlDatabase &db, const QString &table, const QString &column) const override
    {
        // Identity columns are GENERATED BY DEFAULT: explicit values leave their sequence behind.
        // Unquoted names were folded to lower case when the table was made.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :c), "
                                 "COALESCE((SELECT MAX(%1) FROM %2), 0) + 1, false)")
                      .arg(column, table));
        q.bindValue(QStringLiteral(":t"), table.toLower());
        q.bindValue(QStringLiteral(":c"), column.toLower());
        if (!q.exec())
            throw DbError(q.lastError());
    }

    QString beginWriteStatement() const override { return QStringLiteral("BEGIN"); }

    void lockCounter(QSqlDatabase &db, const QString &counter) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:k))"));
        q.bindValue(QStringLiteral(":k"), counter);
        if (!q.exec())
            throw DbError(q.lastError());
    }

    QString digitsOnly(const QString &expression) const override
    {
        return QStringLiteral("(CAST(%1 AS TEXT) ~ '^[0-9]+$')").arg(expression);
    }

    DbErrorKind classify(const QSqlError &error, bool deleting) const override
    {
        const QString state = error.nativeErrorCode();
        if (state == QLatin1String("23503"))
            return deleting ? DbErrorKind::ChildExists : DbErrorKind::ParentMissing;
        if (state == QLatin1String("23505"))
            return DbErrorKind::Duplicate;
        if (state == QLatin1String("22001"))
            return DbErrorKind::TooLong;
        if (state == QLatin1String("23514"))
            return error.databaseText().contains(QLatin1String("len_")) ? DbErrorKind::TooLong
                                                                        : DbErrorKind::Other;
        return DbErrorKind::Other;
    }

    QString dayOf(const QString &expression) const override
    {
        return QStringLiteral("CAST(CAST(%1 AS DATE) AS TIMESTAMP)").arg(expression);
    }

    void pinNow(QSqlDatabase &db, const QDateTime &now) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT set_config('karv.now', :v, false)"));
        q.bindValue(QStringLiteral(":v"), now.isValid() ? DbTime::text(now) : QString());
        if (!q.exec())
            throw DbError(q.lastError());
    }

    bool backup(QSqlDatabase &db, const QString &targetPath, QString *error) const override
    {
        QProcess dump;
        QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file"), targetPath};
        if (!db.hostName().isEmpty())
            args << QStringLiteral("--host") << db.hostName();
        if (db.port() > 0)
            args << QStringLiteral("--port") << QString::number(db.port());
        if (!db.userName().isEmpty())
            args << QStringLiteral("--username") << db.userName();
        args << QStringLiteral("--no-password") << db.databaseName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!db.password().isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), db.password()); // never on the command line
        dump.setProcessEnvironment(env);
        QString program = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        if (program.isEmpty())
            program = QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump");
        dump.start(program, args);
        if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
            if (error)
                *error = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
            if (error && error->isEmpty())
                *error = dump.errorString();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Dialect> Dialect::forDatabase(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}
