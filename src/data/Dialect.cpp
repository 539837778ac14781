/*
 * Provides the two engine dialects behind Dialect: column types, schema prologue, connection
 * setup, lock waits, error classification, date SQL fragments, a pinned "now", and backup with its
 * target clearing and its check. forDatabase returns the PostgreSQL dialect for the QPSQL driver
 * and the SQLite dialect for any other driver. karv_now and karv_days_between exist on both
 * engines: SQLite registers them as C callbacks on each connection in prepareConnection, and
 * PostgreSQL creates them as SQL functions through the schema prologue, so the same queries run on
 * either engine. A SQLite backup is VACUUM INTO through a connection of its own; a PostgreSQL
 * backup runs pg_dump as a child process.
 */
#include "data/Dialect.h"

#include "data/DbError.h"
#include "data/DbTime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <algorithm>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace
{

void execOrThrow(QSqlDatabase &db, const QString &sql)
{
    // For statements whose rows are not read; any failure becomes a DbError that carries the
    // driver's error.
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
    // A function-local static: an invalid QDateTime means nothing is pinned, and one pin holds for
    // every connection of the process at once.
    static QDateTime now;
    return now;
}

void karvNowFunction(sqlite3_context *context, int, sqlite3_value **)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the QByteArray goes out of scope.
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
        // A null argument, or one whose first ten characters are not a day, makes the result NULL,
        // not an error.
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
    // For a = "2024-03-15 23:00:00" and b = "2024-03-16 01:00:00" the result is 1: only the days
    // count, and b before a gives a negative number.
    sqlite3_result_int64(context, days[0].daysTo(days[1]));
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    QVariant v = db.driver()->handle();
    // The driver's handle is a QVariant holding a sqlite3*; any other type name gives null, which
    // callers turn into an error.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// ---------------------------------------------------------------- SQLite backup

// A connection of its own, closed on every way out.
struct SqliteHandle {
    sqlite3 *h = nullptr;
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle &) = delete;
    SqliteHandle &operator=(const SqliteHandle &) = delete;
    // sqlite3_close accepts a null handle, so an open that never happened is also closed without
    // harm.
    ~SqliteHandle() { sqlite3_close(h); }
};

QString sqliteText(sqlite3 *h)
{
    return QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(SQLITE_NOMEM));
}

qint64 sqliteNumber(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *q = nullptr;
    qint64 value = 0;
    // A failure to prepare or a missing row leaves the value at 0.
    if (sqlite3_prepare_v2(h, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        value = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return value;
}

BackupResult backupFailed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return BackupResult::Failed;
}

// Called by SQLite every thousand steps of the copy: reports the bytes written so far, at most
// ten times a second, and stops the copy when asked to.
struct CopyWatch {
    QString target;
    const BackupProgress &progress;
    qint64 total = 0;
    bool stopped = false;
    QElapsedTimer sinceReport{};

    static int handler(void *self)
    {
        auto *w = static_cast<CopyWatch *>(self);
        // Without a progress callback the copy simply runs on.
        if (!w->progress)
            return 0;
        // Calls less than 100 ms after the last report return 0 at once, which lets the copy
        // continue.
        if (w->sinceReport.isValid() && w->sinceReport.elapsed() < 100)
            return 0;
        w->sinceReport.start();
        // The target's size is capped at the estimated total, since the copy can grow past it. A
        // false from the callback sets stopped, and the nonzero return interrupts the running
        // statement.
        w->stopped = !w->progress(std::min(QFileInfo(w->target).size(), w->total), w->total);
        return w->stopped ? 1 : 0;
    }
};

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // The file is closed even when fsync failed; true only when both fsync and close succeed.
    return ::close(fd) == 0 && synced;
}

// The locks SQLite takes while a connection has a file open: on the -shm file of a database in WAL
// mode, the lock slots and the byte every open connection holds; on the database file, the pending,
// reserved and shared bytes from 1 GiB on.
constexpr off_t kShmLocks = 120;
constexpr off_t kShmLockBytes = 9;
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kFileLockBytes = 512;

// Whether any process (this one included) holds a lock on the range: open file description locks
// see the plain record locks SQLite takes. Never for the program's own database: closing the probe
// would drop the locks this process holds on it.
bool lockedByAnyone(const QString &path, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, for instance one that does not exist, counts as unlocked.
    if (fd < 0)
        return false;
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    // F_OFD_GETLK reports a conflicting lock by changing probe.l_type; F_UNLCK there, or a failed
    // call, means no lock was found.
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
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
            // COLLATE NOCASE makes SQLite ignore ASCII case in comparisons; PostgreSQL text
            // columns use CITEXT instead.
            return QStringLiteral("VARCHAR COLLATE NOCASE");
        case ColumnType::Memo:
            return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnType::Double:
        // Money is REAL here but NUMERIC(19,4) on PostgreSQL; the four decimals come from how
        // DatasetWriter binds amounts.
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
        // Reached only for a value outside the listed kinds.
        return {};
    }

    QStringList schemaPrologue() const override { return {}; }

    QStringList existingTables(const QSqlDatabase &db) const override
    {
        // Names starting with sqlite_ are SQLite's own tables, such as sqlite_sequence used by
        // AUTOINCREMENT.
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
        // Extended result codes let classify tell a foreign key failure from a unique one by
        // number.
        sqlite3_extended_result_codes(h, 1);
        sqlite3_create_function_v2(h, "karv_now", 0, SQLITE_UTF8, nullptr, &karvNowFunction, nullptr, nullptr,
                                   nullptr);
        // karv_days_between is marked deterministic because its result depends only on its
        // arguments; karv_now, whose result changes between calls, is not.
        sqlite3_create_function_v2(h, "karv_days_between", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &karvDaysBetweenFunction, nullptr, nullptr, nullptr);
        // A file that is not a database fails here, on its first read.
        execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        // The default 2 MB page cache re-reads the indexes of a large plant on every bulk write
        // (generation, imports) and halves their speed; the cache grows only as pages are used.
        execOrThrow(db, QStringLiteral("PRAGMA cache_size = -65536"));
        // In-memory and temporary databases keep their default journal mode; only a named file is
        // switched to WAL.
        if (db.databaseName() != QLatin1String(":memory:") && !db.databaseName().isEmpty()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
                throw DbError(q.lastError());
        }
        // Every new connection starts with the lock wait toolLockWaitMs.
        setLockWait(db, toolLockWaitMs);
    }

    void setLockWait(QSqlDatabase &db, int milliseconds) const override
    {
        execOrThrow(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
    }

    // AUTOINCREMENT keeps its counter past explicit values by itself.
    void afterExplicitIds(QSqlDatabase &, const QString &, const QString &) const override {}

    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails when the transaction
    // begins, not in its middle.
    QString beginWriteStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    void lockCounter(QSqlDatabase &, const QString &) const override {}
    void lockCounterShared(QSqlDatabase &, const QString &) const override {}

    QString digitsOnly(const QString &expression) const override
    {
        // GLOB '*[^0-9]*' matches any text holding a non-digit, so "0042" passes while "42a" and
        // "" do not.
        return QStringLiteral("(%1 <> '' AND %1 NOT GLOB '*[^0-9]*')").arg(expression);
    }

    DbErrorKind classify(const QSqlError &error, bool deleting) const override
    {
        const int code = error.nativeErrorCode().toInt();
        const QString text = error.databaseText();
        // Any kind of busy or locked (the extended codes keep the primary one in the low byte).
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            return DbErrorKind::Busy;
        switch (code) {
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            // When deleting, a foreign key failure means a child row still refers to the row; when
            // writing, it means the referred parent is missing.
            return deleting ? DbErrorKind::ChildExists : DbErrorKind::ParentMissing;
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return DbErrorKind::Duplicate;
        case SQLITE_CONSTRAINT_CHECK:
            // Only a failed CHECK whose name contains len_ counts as a value too long.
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
        if (text.contains(QLatin1String("database is locked")) ||
            text.contains(QLatin1String("database table is locked")))
            return DbErrorKind::Busy;
        return DbErrorKind::Other;
    }

    QString dayOf(const QString &expression) const override
    {
        // dayOf("col") gives the first ten characters plus " 00:00:00", the canonical text of that
        // day's midnight.
        return QStringLiteral("(substr(%1, 1, 10) || ' 00:00:00')").arg(expression);
    }

    QString secondsBetween(const QString &from, const QString &to) const override
    {
        // julianday differences are in days; times 86400 and rounded to whole seconds, 12:00:00 to
        // 12:00:30 gives 30.
        return QStringLiteral("CAST(ROUND((julianday(%2) - julianday(%1)) * 86400) AS INTEGER)")
            .arg(from, to);
    }

    // The connection is ignored: the pin holds for every SQLite connection of the process.
    void pinNow(QSqlDatabase &, const QDateTime &now) const override { pinnedSqliteNow() = now; }

    BackupResult backup(QSqlDatabase &db, const QString &targetPath, const BackupProgress &progress,
                        QString *error) const override
    {
        sqlite3 *source = sqliteHandle(db);
        if (!source)
            return backupFailed(error, QStringLiteral("The SQLite driver gave no handle."));
        // VACUUM refuses to run beside unfinished statements of the program's connection, so a file
        // is read through a connection of its own (an in-memory database has no other).
        SqliteHandle own;
        // By default the copy reads through the program's own connection.
        sqlite3 *reader = source;
        const char *file = sqlite3_db_filename(source, "main");
        // An in-memory or temporary database has an empty file name and is read through the
        // program's connection.
        if (file && *file) {
            if (sqlite3_open_v2(file, &own.h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return backupFailed(error, sqliteText(own.h));
            // Waits up to five seconds for another connection's lock before a step fails as busy.
            sqlite3_busy_timeout(own.h, 5000);
            reader = own.h;
        }
        CopyWatch watch{targetPath, progress};
        // An estimate of the copy's size: page size times the pages in use. With 4096-byte pages,
        // 1000 pages and 100 free ones it is 3686400 bytes.
        watch.total =
            sqliteNumber(reader, "PRAGMA page_size") *
            (sqliteNumber(reader, "PRAGMA page_count") - sqliteNumber(reader, "PRAGMA freelist_count"));
        // One read transaction: writers of other seats go on meanwhile and never restart it.
        sqlite3_progress_handler(reader, 1000, &CopyWatch::handler, &watch);
        sqlite3_stmt *vacuum = nullptr;
        int rc = sqlite3_prepare_v2(reader, "VACUUM INTO ?1", -1, &vacuum, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray path = QFile::encodeName(targetPath);
            sqlite3_bind_text(vacuum, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(vacuum);
        }
        // The message is read before finalize, which can replace it.
        const QString why = sqliteText(reader);
        sqlite3_finalize(vacuum);
        // The handler is removed before watch goes out of scope, since reader may be the program's
        // own connection.
        sqlite3_progress_handler(reader, 0, nullptr, nullptr);
        // Checked before rc: a VACUUM the handler interrupted also fails, and that ends as
        // Cancelled, not as Failed.
        if (watch.stopped)
            return BackupResult::Cancelled;
        if (rc != SQLITE_DONE)
            return backupFailed(error, why);
        // VACUUM INTO leaves the file to the system's cache; a backup belongs on the disk.
        if (!syncFile(targetPath))
            return backupFailed(error, QStringLiteral("%1 cannot be written to the disk.").arg(targetPath));
        // One last report at total of total; the callback can still cancel after the file is on
        // disk.
        if (progress && !progress(watch.total, watch.total))
            return BackupResult::Cancelled;
        return BackupResult::Done;
    }

    bool clearBackupTarget(const QString &targetPath, QString *error) const override
    {
        // The write-ahead log, shared-memory and rollback journal files SQLite keeps beside a
        // database.
        const QStringList beside{targetPath + QStringLiteral("-wal"), targetPath + QStringLiteral("-shm"),
                                 targetPath + QStringLiteral("-journal")};
        // With nothing beside the target there is nothing to clear.
        if (std::none_of(beside.cbegin(), beside.cend(),
                         [](const QString &f) { return QFileInfo::exists(f); }))
            return true;
        // A journal of a database that some connection holds open is no litter: that file is in use.
        if (lockedByAnyone(beside.at(1), kShmLocks, kShmLockBytes) ||
            lockedByAnyone(targetPath, kPendingByte, kFileLockBytes)) {
            if (error)
                *error = QStringLiteral("%1 is a database in use; choose another name.").arg(targetPath);
            return false;
        }
        // The leftovers are removed only after both lock probes found nothing; the first that
        // cannot be removed ends the loop, after any earlier ones were already gone.
        for (const QString &f : beside) {
            if (QFileInfo::exists(f) && !QFile::remove(f)) {
                if (error)
                    *error = QStringLiteral("%1 lies beside the chosen name and cannot be removed.").arg(f);
                return false;
            }
        }
        return true;
    }

    bool checkBackup(const QString &path, QString *error) const override
    {
        SqliteHandle copy;
        QStringList findings;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy.h, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt *check = nullptr;
            // quick_check(5) returns at most five findings, or the single row "ok".
            int rc = sqlite3_prepare_v2(copy.h, "PRAGMA quick_check(5)", -1, &check, nullptr);
            if (rc == SQLITE_OK)
                while ((rc = sqlite3_step(check)) == SQLITE_ROW)
                    findings << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
            sqlite3_finalize(check);
            // A step that ends other than with SQLITE_DONE adds SQLite's message to the findings.
            if (rc != SQLITE_DONE)
                findings << sqliteText(copy.h);
        } else {
            findings << sqliteText(copy.h);
        }
        // Only the exact single finding "ok" passes.
        if (findings == QStringList{QStringLiteral("ok")})
            return true;
        if (error)
            *error = findings.join(QStringLiteral("; "));
        return false;
    }
};

// ---------------------------------------------------------------- PostgreSQL

class PostgresDialect : public Dialect
{
public:
    // The PostgreSQL dialect sets its own number of rows per insert statement; the SQLite dialect
    // keeps Dialect's.
    int rowsPerInsert() const override { return 1000; }
    QString engineName() const override { return QStringLiteral("PostgreSQL"); }

    QString columnType(ColumnType type) const override
    {
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            // CITEXT needs the citext extension, which the schema prologue creates.
            return QStringLiteral("CITEXT");
        case ColumnType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case ColumnType::Money:
            // NUMERIC(19,4) keeps amounts exact to four decimals.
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
        // current_setting with true returns null rather than an error when karv.now was never set;
        // NULLIF also treats an empty setting as unpinned, and the fallback LOCALTIMESTAMP(0) is
        // rounded to whole seconds. karv_days_between subtracts dates, so the times are dropped as
        // in the SQLite function.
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
        // Only base tables of the current schema are listed, not views or other schemas.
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
        // ISO, YMD makes dates come back, and be read, in year-month-day order, the form DbTime
        // writes.
        execOrThrow(db, QStringLiteral("SET datestyle = 'ISO, YMD'"));
        setLockWait(db, toolLockWaitMs);
    }

    void setLockWait(QSqlDatabase &db, int milliseconds) const override
    {
        // A wait past lock_timeout fails with state 55P03, which classify maps to Busy.
        execOrThrow(db, QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    }

    void afterExplicitIds(QSqlDatabase &db, const QString &table, const QString &column) const override
    {
        // Identity columns are GENERATED BY DEFAULT: explicit values leave their sequence behind.
        // Unquoted names were folded to lower case when the table was made.
        QSqlQuery q(db);
        // setval with false makes the next identity value MAX + 1, or 1 for an empty table. Table
        // and column are spliced into the SQL as given, while pg_get_serial_sequence gets them
        // lower-cased as bound values.
        q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :c), "
                                 "COALESCE((SELECT MAX(%1) FROM %2), 0) + 1, false)")
                      .arg(column, table));
        q.bindValue(QStringLiteral(":t"), table.toLower());
        q.bindValue(QStringLiteral(":c"), column.toLower());
        if (!q.exec())
            throw DbError(q.lastError());
    }

    // A plain BEGIN: on PostgreSQL the statements themselves take the write locks they need.
    QString beginWriteStatement() const override { return QStringLiteral("BEGIN"); }

    void lockCounter(QSqlDatabase &db, const QString &counter) const override
    {
        QSqlQuery q(db);
        // hashtext turns the counter's name into the lock key; the lock is held until the
        // transaction ends.
        q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:k))"));
        q.bindValue(QStringLiteral(":k"), counter);
        if (!q.exec())
            throw DbError(q.lastError());
    }

    void lockCounterShared(QSqlDatabase &db, const QString &counter) const override
    {
        QSqlQuery q(db);
        // Shared holders of the same key can hold this lock together, but any of them blocks
        // lockCounter, and lockCounter blocks them.
        q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock_shared(hashtext(:k))"));
        q.bindValue(QStringLiteral(":k"), counter);
        if (!q.exec())
            throw DbError(q.lastError());
    }

    QString digitsOnly(const QString &expression) const override
    {
        // The cast lets the test run on numeric columns too; the pattern needs at least one digit
        // and nothing else.
        return QStringLiteral("(CAST(%1 AS TEXT) ~ '^[0-9]+$')").arg(expression);
    }

    DbErrorKind classify(const QSqlError &error, bool deleting) const override
    {
        const QString state = error.nativeErrorCode();
        // SQLSTATE 23503 is foreign key violation, 23505 unique violation, 22001 string too long
        // and 23514 check violation.
        if (state == QLatin1String("23503"))
            return deleting ? DbErrorKind::ChildExists : DbErrorKind::ParentMissing;
        if (state == QLatin1String("23505"))
            return DbErrorKind::Duplicate;
        if (state == QLatin1String("22001"))
            return DbErrorKind::TooLong;
        if (state == QLatin1String("23514"))
            return error.databaseText().contains(QLatin1String("len_")) ? DbErrorKind::TooLong
                                                                        : DbErrorKind::Other;
        if (state == QLatin1String("55P03")) // lock_not_available: lock_timeout ran out
            return DbErrorKind::Busy;
        if (state == QLatin1String("40P01") || state == QLatin1String("40001")) // deadlock, serialization
            return DbErrorKind::Conflict;
        return DbErrorKind::Other;
    }

    QString dayOf(const QString &expression) const override
    {
        // Casting to DATE drops the time; casting back gives that day's midnight.
        return QStringLiteral("CAST(CAST(%1 AS DATE) AS TIMESTAMP)").arg(expression);
    }

    QString secondsBetween(const QString &from, const QString &to) const override
    {
        // EXTRACT(EPOCH FROM interval) gives the interval in seconds; the cast to BIGINT makes a
        // whole number.
        return QStringLiteral(
                   "CAST(EXTRACT(EPOCH FROM (CAST(%2 AS TIMESTAMP) - CAST(%1 AS TIMESTAMP))) AS BIGINT)")
            .arg(from, to);
    }

    void pinNow(QSqlDatabase &db, const QDateTime &now) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT set_config('karv.now', :v, false)"));
        // An invalid time sets the empty string, which karv_now treats as unpinned; the false
        // makes the setting last for the session.
        q.bindValue(QStringLiteral(":v"), now.isValid() ? DbTime::text(now) : QString());
        if (!q.exec())
            throw DbError(q.lastError());
    }

    BackupResult backup(QSqlDatabase &db, const QString &targetPath, const BackupProgress &progress,
                        QString *error) const override
    {
        QProcess dump;
        // The custom format is an archive for pg_restore, which checkBackup recognises by its
        // first bytes.
        QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file"), targetPath};
        if (!db.hostName().isEmpty())
            args << QStringLiteral("--host") << db.hostName();
        if (db.port() > 0)
            args << QStringLiteral("--port") << QString::number(db.port());
        if (!db.userName().isEmpty())
            args << QStringLiteral("--username") << db.userName();
        // --no-password keeps pg_dump from ever prompting; a password reaches it only through
        // PGPASSWORD.
        args << QStringLiteral("--no-password") << db.databaseName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!db.password().isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), db.password()); // never on the command line
        dump.setProcessEnvironment(env);
        // A pg_dump found on PATH is preferred to the fixed path.
        QString program = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        if (program.isEmpty())
            program = QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump");
        dump.start(program, args);
        // Waits without limit for the start; a process that fails to start is NotRunning, so the
        // loop below is skipped.
        dump.waitForStarted(-1);
        // The dump's size is known only at its end: the progress tells the bytes written so far.
        while (dump.state() != QProcess::NotRunning && !dump.waitForFinished(100)) {
            if (progress && !progress(QFileInfo(targetPath).size(), 0)) {
                dump.kill();
                dump.waitForFinished(-1);
                return BackupResult::Cancelled;
            }
        }
        // A non-zero exit code, a crash or a failed start is a failure; pg_dump's own error output
        // is preferred as the reason.
        if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0 ||
            dump.error() == QProcess::FailedToStart) {
            QString why = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
            return backupFailed(error, why.isEmpty() ? dump.errorString() : why);
        }
        return BackupResult::Done;
    }

    // A dump file is read by pg_restore alone: nothing beside it matters.
    bool clearBackupTarget(const QString &, QString *) const override { return true; }

    // pg_dump reports its own failures; a file that does not even begin as a dump archive is refused.
    bool checkBackup(const QString &path, QString *error) const override
    {
        QFile f(path);
        // A custom-format archive begins with the five bytes "PGDMP"; a file that cannot be opened
        // fails the same way.
        if (f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP")
            return true;
        if (error)
            *error = QStringLiteral("%1 is not a complete dump archive.").arg(path);
        return false;
    }
};

} // namespace

std::unique_ptr<Dialect> Dialect::forDatabase(const QSqlDatabase &db)
{
    // Any driver other than QPSQL gets the SQLite dialect.
    if (db.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}
