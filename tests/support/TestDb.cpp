/*
 * Builds throwaway databases for tests, on SQLite always and on PostgreSQL when KARV_TEST_PG is
 * set, plus small helpers that fill and read them. openEmpty makes a connection under a new name:
 * SQLite in memory, or on PostgreSQL a private schema that is dropped and made again. create and
 * createShared first let the dialect prepare the connection, then have Schema::createDatabase add
 * the whole schema with the administrator password. openAnotherSeat clones a connection onto the
 * same database and, on PostgreSQL, copies its search_path so both connections see the same
 * schema. Any database failure is thrown as DbError instead of being returned.
 */
#include "TestDb.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/PasswordHash.h"
#include "data/SqlExec.h"
#include "data/schema/Schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <mutex>

namespace TestDb
{

namespace
{

// Advanced by both openEmpty and createShared. Together with the process id and the prefix, each
// generated connection name in a run is new, e.g. test4711_1, then shared4711_2, then test4711_3.
int g_counter = 0;

} // namespace

// Splits on every space, so a value can hold no space. A part with no '=', or with '=' as its
// first character (eq <= 0), is dropped. A value keeps everything after the first '=', so
// "password=a=b" gives "a=b".
QMap<QString, QString> pgOptions()
{
    QMap<QString, QString> out;
    const QString s = qEnvironmentVariable("KARV_TEST_PG");
    for (const QString &part : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

QStringList engines()
{
    // SQLite comes first, so every data table lists its sqlite rows before its postgres rows.
    QStringList e{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        e << QStringLiteral("postgres");
    return e;
}

void engineData()
{
    // Each row is named after its engine alone, e.g. "sqlite".
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines())
        QTest::newRow(qPrintable(e)) << e;
}

// Example: with both engines, a case added as row("empty") becomes the rows "sqlite empty" and
// "postgres empty". QTest::newRow returns the row, so the caller streams its own columns after the
// engine.
void engineData(const std::function<void()> &columns, const std::function<void(const EngineRow &row)> &rows)
{
    QTest::addColumn<QString>("engine");
    // Called once, after the engine column is added, so "engine" is always the first column.
    columns();
    for (const QString &e : engines())
        rows([&e](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(e + QLatin1Char(' ') + QString::fromUtf8(name))) << e;
        });
}

QSqlDatabase openEmpty(const QString &engine, const QString &connectionName)
{
    // A name from the caller is used as it is, so repeating it reaches the same PostgreSQL schema
    // again. Only an empty name gets a generated one.
    const QString name =
        connectionName.isEmpty()
            ? QStringLiteral("test%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter)
            : connectionName;
    // Any earlier registration under this name is removed first, so addDatabase below starts from
    // a clean entry.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    if (engine == QLatin1String("postgres")) {
        const auto o = pgOptions();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(o.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        db.setPort(o.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        db.setDatabaseName(o.value(QStringLiteral("dbname")));
        db.setUserName(o.value(QStringLiteral("user")));
        db.setPassword(o.value(QStringLiteral("password")));
        if (!db.open())
            throw DbError(db.lastError());
        // The schema is named after the connection, in lower case, e.g. test4711_3 becomes
        // t_test4711_3. The three statements stop at the first failure. public stays in the path
        // after the private schema, so objects kept there still resolve.
        const QString schema = QStringLiteral("t_%1").arg(name.toLower());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)) ||
            !q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)) ||
            !q.exec(QStringLiteral("SET search_path TO %1, public").arg(schema)))
            throw DbError(q.lastError());
        return db;
    }
    // The in-memory database exists only for this connection, so no second seat can reach it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        throw DbError(db.lastError());
    return db;
}

QSqlDatabase openAnotherSeat(QSqlDatabase db, const QString &connectionName)
{
    // The seat name comes from the caller, and an earlier registration under it is dropped first.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase other = QSqlDatabase::cloneDatabase(db, connectionName);
    if (!other.open())
        throw DbError(other.lastError());
    // SQLite needs only the dialect's preparation here, because the clone already opens the same
    // file.
    if (db.driverName() != QLatin1String("QPSQL")) {
        Dialect::forDatabase(other)->prepareConnection(other);
        return other;
    }
    // Seats are often opened from threads of their own at the same moment: the first connection answers
    // one of them at a time.
    QString searchPath;
    {
        // Function-static, so every call in every thread shares one lock. Only the query on db
        // runs under it; the new connection is set up outside the lock.
        static std::mutex firstConnection;
        std::lock_guard<std::mutex> lock(firstConnection);
        QSqlQuery path(db);
        if (!path.exec(QStringLiteral("SHOW search_path")) || !path.next())
            throw DbError(path.lastError());
        // Something like "t_test4711_3, public", copied as it stands into the new connection, so
        // both seats resolve table names in the same private schema.
        searchPath = path.value(0).toString();
    }
    QSqlQuery q(other);
    if (!q.exec(QStringLiteral("SET search_path TO ") + searchPath))
        throw DbError(q.lastError());
    Dialect::forDatabase(other)->prepareConnection(other);
    return other;
}

QSqlDatabase create(const QString &engine, const QString &connectionName)
{
    // Set before Schema::createDatabase stores the administrator's hash.
    PasswordHash::useMinimalCostForTests();
    QSqlDatabase db = openEmpty(engine, connectionName);
    auto dialect = Dialect::forDatabase(db);
    dialect->prepareConnection(db);
    Schema::createDatabase(db, *dialect, QString::fromLatin1(adminPassword()));
    return db;
}

QSqlDatabase createShared(const QString &engine)
{
    // A PostgreSQL schema is already reachable from other connections, so a plain create is
    // enough.
    if (engine == QLatin1String("postgres"))
        return create(engine);
    // Made on the first SQLite call and shared by every later one. Each database is the file
    // shared<pid>_<n>.db inside it.
    static QTemporaryDir folder;
    PasswordHash::useMinimalCostForTests();
    const QString name =
        QStringLiteral("shared%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(folder.filePath(name + QStringLiteral(".db")));
    if (!db.open())
        throw DbError(db.lastError());
    auto dialect = Dialect::forDatabase(db);
    dialect->prepareConnection(db);
    Schema::createDatabase(db, *dialect, QString::fromLatin1(adminPassword()));
    return db;
}

// Builds e.g. INSERT INTO t (a,b) VALUES (:0,:1). QVariantMap iterates in key order, so the column
// loop and the binding loop pair each column with its own value.
void insert(QSqlDatabase db, const QString &table, const QVariantMap &values)
{
    QStringList cols, params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        // params.size() is taken before the append, so the placeholders count :0, :1, :2 and so
        // on.
        params << QLatin1Char(':') + QString::number(params.size());
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + QString::number(i++), it.value());
    if (!q.exec())
        throw DbError(q.lastError());
}

// Bindings are matched by name, so each key carries its own colon, e.g. ":no". When there is no
// row the result is a null QVariant, which count() turns into 0.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantMap &bindings)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        throw DbError(q.lastError());
    return q.next() ? q.value(0) : QVariant();
}

QStringList column(QSqlDatabase db, const SqlStatement &statement)
{
    QSqlQuery q = execStatement(db, statement);
    QStringList out;
    // Every value is converted to text, so a NULL becomes an empty string.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void addUser(QSqlDatabase db, const QString &no, const QString &name, const QString &password,
             bool withUserId)
{
    // Category "1" for every user made here. UserID is added only when withUserId is set, and then
    // it copies `no`.
    QVariantMap row{{QStringLiteral("EmployeeNO"), no},
                    {QStringLiteral("FirstName"), name},
                    {QStringLiteral("Category"), QStringLiteral("1")}};
    if (withUserId)
        row.insert(QStringLiteral("UserID"), no);
    // A null password leaves the column unset, but an empty one ("") is still hashed and stored.
    if (!password.isNull())
        row.insert(QStringLiteral("Password"), PasswordHash::hash(password));
    insert(db, QStringLiteral("base_employees"), row);
}

void grant(QSqlDatabase db, const QString &no, int formId, const QString &right)
{
    // The column names are written in lower case, as the UserRight table is addressed here.
    insert(db, QStringLiteral("UserRight"),
           {{QStringLiteral("userno"), no},
            {QStringLiteral("formid"), formId},
            {QStringLiteral("userright"), right}});
}

} // namespace TestDb
