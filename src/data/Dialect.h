#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <memory>

// What a failed write means for the user, whatever engine reported it.
enum class DbErrorKind { ChildExists, Duplicate, ParentMissing, TooLong, Other };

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

    // Schema: the column type, with its collation for text.
    virtual QString columnType(ColumnType type) const = 0;
    // Statements that turn an empty database into one that can hold the schema (extensions, functions).
    virtual QStringList schemaPrologue() const = 0;
    // Lists the tables and views present, lower-cased.
    virtual QStringList existingTables(const QSqlDatabase &db) const = 0;
    virtual QStringList existingViews(const QSqlDatabase &db) const = 0;

    // Connection set-up: functions, pragmas, session settings. Throws DbError.
    virtual void prepareConnection(QSqlDatabase &db) const = 0;

    // A writing transaction that serialises MAX + 1 numbering between seats.
    virtual QString beginWriteStatement() const = 0;
    // Inside a transaction: hold the named counter until commit (no-op where the transaction already holds
    // the file).
    virtual void lockCounter(QSqlDatabase &db, const QString &counter) const = 0;

    virtual DbErrorKind classify(const QSqlError &error, bool deleting) const = 0;

    // A condition true when the text expression is made of digits 0-9 only (and not empty).
    virtual QString digitsOnly(const QString &expression) const = 0;

    // After rows were inserted with explicit values in an autonumber column: the next generated
    // value follows the highest stored one.
    virtual void afterExplicitIds(QSqlDatabase &db, const QString &table, const QString &column) const = 0;

    // The day part of a date-time expression, as a value comparable with DbTime::text(QDate).
    virtual QString dayOf(const QString &expression) const = 0;

    // Both engines also know karv_days_between(a, b): whole calendar days from the day of a to the
    // day of b (time of day ignored; NULL when either is NULL).

    // Test seam for karv_now(): pins "now" for this connection (invalid = the real clock).
    virtual void pinNow(QSqlDatabase &db, const QDateTime &now) const = 0;

    // Copies the open database to a file. Returns false with the reason on failure.
    virtual bool backup(QSqlDatabase &db, const QString &targetPath, QString *error) const = 0;
};
