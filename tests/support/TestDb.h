#pragma once

#include "data/SqlStatement.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QTestData;

// Fresh databases built from the real schema and reference data, one per configured engine:
// SQLite in memory always, PostgreSQL when KARV_TEST_PG holds a connection string
// ("host=… port=… dbname=… user=… password=…").
namespace TestDb
{

struct Engine {
    QString name; // "sqlite" or "postgres"
};

// The engines this run tests: for QTest data tables (QTest::addColumn<QString>("engine")).
QStringList engines();
// The "engine" column of a QTest data table with one row per engine of this run.
void engineData();

// Starts the row "<engine> <name>" of a crossed table, the engine already filled in.
using EngineRow = std::function<QTestData &(const char *name)>;
// A table of cases run on every engine of this run: the "engine" column first, then `columns` adds
// the cases' own; `rows` is called once per engine and adds each case through row("name") << ….
void engineData(const std::function<void()> &columns, const std::function<void(const EngineRow &row)> &rows);

// The parts of KARV_TEST_PG ("host", "port", "dbname", "user", "password").
QMap<QString, QString> pgOptions();

// Opens a new, empty connection of the engine under a unique connection name. For PostgreSQL the
// connection works in a schema of its own, dropped first, so every call starts from nothing.
QSqlDatabase openEmpty(const QString &engine, const QString &connectionName = QString());

// A second connection to the same database (and PostgreSQL schema) as `db` (another seat), for tests
// of what two seats do at once. Not for SQLite in memory, which no other connection can reach: see
// createShared.
QSqlDatabase openAnotherSeat(QSqlDatabase db, const QString &connectionName);

// create() in a database other seats can reach: PostgreSQL as create(); SQLite in a file of a folder
// that lives until the test ends.
QSqlDatabase createShared(const QString &engine);

// openEmpty plus the whole schema and reference data, administrator password "admin-test".
QSqlDatabase create(const QString &engine, const QString &connectionName = QString());

// Creates the data module `dm` over a fresh database of the engine (replacing any previous one),
// with the message service in the given language. Returns the connection. `shared`: in a database
// other seats can reach (createShared).
QSqlDatabase createDataModule(const QString &engine, int language = 2, bool shared = false);
void destroyDataModule();

// Inserts a row from column/value pairs; throws DbError on failure.
void insert(QSqlDatabase db, const QString &table, const QVariantMap &values);
// First column of the first row.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantMap &bindings = {});
// The first column of the first row as a whole number (a COUNT, say).
inline int count(QSqlDatabase db, const QString &sql, const QVariantMap &bindings = {})
{
    return scalar(db, sql, bindings).toInt();
}
// The first column of every row, as text, in the statement's order.
QStringList column(QSqlDatabase db, const SqlStatement &statement);

// An employee who may sign in: `no` is also the user id unless withUserId is false; the password is
// stored hashed, a null one not at all.
void addUser(QSqlDatabase db, const QString &no, const QString &name, const QString &password,
             bool withUserId = true);
// The user's right ("1" granted, "2" withheld) to a main-form function.
void grant(QSqlDatabase db, const QString &no, int formId, const QString &right);

inline const char *adminPassword()
{
    return "admin-test";
}

} // namespace TestDb
