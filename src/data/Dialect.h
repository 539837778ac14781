#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>

// What a failed write means for the user, whatever engine reported it. Busy: another seat held what
// the statement needed for longer than the connection waits (lockWait). Conflict: two seats took the
// same rows in opposite orders at the same moment and the engine gave up one of them.
enum class DbErrorKind { ChildExists, Duplicate, ParentMissing, TooLong, Busy, Conflict, Other };

// How a copy of the database ended.
enum class BackupResult { Done, Failed, Cancelled };
// Progress of a copy: bytes written so far of about `total`; returning false asks it to stop.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// Column kinds of the schema, mapped to each engine's types.
enum class ColumnType { Text, Memo, Double, Money, Integer, SmallInt, YesNo, DateTime, AutoNumber };

// Every difference between SQLite and PostgreSQL lives here; nothing outside asks which
// engine is in use.
class Dialect
{
public:
    virtual ~Dialect() = default;

    static std::unique_ptr<Dialect> forDatabase(const QSqlDatabase &db);

    virtual QString engineName() const = 0; // for messages and the benchmark table only

    // Whether a forward-only result keeps streaming while other statements run on the connection
    // (reports read a list row by row and run each row's sub-lists meanwhile). Where it cannot, the
    // list is read whole first.
    virtual bool streamsBesideOtherStatements() const { return false; }

    // Rows per multi-row INSERT of a bulk write: the SQLite driver matches every bound value, so its
    // statements stay small; a PostgreSQL statement costs a round trip, so its statements are large.
    virtual int rowsPerInsert() const { return 8; }

    // Schema: the column type, with its collation for text.
    virtual QString columnType(ColumnType type) const = 0;
    // Statements that turn an empty database into one that can hold the schema (extensions, functions).
    virtual QStringList schemaPrologue() const = 0;
    // Lists the tables and views present, lower-cased.
    virtual QStringList existingTables(const QSqlDatabase &db) const = 0;
    virtual QStringList existingViews(const QSqlDatabase &db) const = 0;

    // Connection set-up: functions, pragmas, session settings, and toolLockWaitMs. Throws DbError.
    virtual void prepareConnection(QSqlDatabase &db) const = 0;

    // How long a statement waits for what another seat holds (SQLite: the file, while another seat
    // writes; PostgreSQL: a row or a series) before it fails as DbErrorKind::Busy. A tool gives up
    // soon, so a script can say why and run again later; a seat where a person waits waits longer
    // (seatLockWaitMs), so a save rides out another seat's short write instead of failing.
    virtual void setLockWait(QSqlDatabase &db, int milliseconds) const = 0;
    static constexpr int toolLockWaitMs = 5000;
    static constexpr int seatLockWaitMs = 20000;

    // A writing transaction that serialises MAX + 1 numbering between seats.
    virtual QString beginWriteStatement() const = 0;
    // Inside a transaction: hold the named counter until commit (no-op where the transaction already holds
    // the file).
    virtual void lockCounter(QSqlDatabase &db, const QString &counter) const = 0;
    // The same lock shared: holders of it shared do not wait on each other, only on one holding it
    // alone (no-op where the transaction already holds the file).
    virtual void lockCounterShared(QSqlDatabase &db, const QString &counter) const = 0;

    virtual DbErrorKind classify(const QSqlError &error, bool deleting) const = 0;

    // A condition true when the text expression is made of digits 0-9 only (and not empty).
    virtual QString digitsOnly(const QString &expression) const = 0;

    // After rows were inserted with explicit values in an autonumber column: the next generated
    // value follows the highest stored one.
    virtual void afterExplicitIds(QSqlDatabase &db, const QString &table, const QString &column) const = 0;

    // The day part of a date-time expression, as a value comparable with DbTime::text(QDate).
    virtual QString dayOf(const QString &expression) const = 0;
    // Whole seconds from one date-time expression to another (negative when `to` is earlier; NULL when
    // either is NULL). Either may be a placeholder bound to a DbTime text.
    virtual QString secondsBetween(const QString &from, const QString &to) const = 0;

    // Both engines also know karv_days_between(a, b): whole calendar days from the day of a to the
    // day of b (time of day ignored; NULL when either is NULL).

    // Test seam for karv_now(): pins "now" for this connection (invalid = the real clock).
    virtual void pinNow(QSqlDatabase &db, const QDateTime &now) const = 0;

    // Copies the open database into `targetPath`, an empty file made for it, as one consistent
    // snapshot however busy the other seats are. Reports its progress (done == total once the copy
    // is complete; total 0 when unknown); a progress call that returns false stops it, and it
    // returns Cancelled. Returns Failed with the reason otherwise.
    virtual BackupResult backup(QSqlDatabase &db, const QString &targetPath, const BackupProgress &progress,
                                QString *error) const = 0;
    // Before a copy is written to `targetPath`: clears the files the engine would read beside it (a
    // stale journal of an older file of that name), or returns false with the reason when they
    // belong to a database in use.
    virtual bool clearBackupTarget(const QString &targetPath, QString *error) const = 0;
    // Whether a finished copy, opened on its own, is sound. Returns false with the reason.
    virtual bool checkBackup(const QString &path, QString *error) const = 0;
};
