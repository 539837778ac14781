#pragma once

#include "data/DbTime.h"
#include "data/Dialect.h"
#include "support/TestDb.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A small plant for the asset tests, on a fresh database of the engine with "today" pinned:
//
//   L1 Line One:  P ─┬─ C1 ── G1        (three levels)
//                    └─ C2
//   L2 Line Two:  Q ── R (R stands in L3 on purpose)   S (top, no children)
//   L3 Store:     (R only, shown under Q)
//   LE Empty Bay: no assets
//
// Work orders: W1 (P, closed, labour 10 + parts 5, no direct issue, 2.5 h), W2 (P, closed, no costs at all),
// W3 (C1, open, direct issue 7), W4 (S, closed, 4 + 1 + 2).
namespace AssetFixture
{

inline QDate today()
{
    return QDate(2024, 6, 15);
}

inline void asset(QSqlDatabase db, const QString &no, const QString &location, const QString &parent = {},
                  int status = 1)
{
    QVariantMap row{{"AssetNumber", no},
                    {"AssetDescription", QStringLiteral("Asset ") + no},
                    {"LocationNo", location},
                    {"Status", status}};
    if (!parent.isEmpty())
        row.insert("Parent", parent);
    TestDb::insert(db, "base_assets", row);
    if (!parent.isEmpty())
        TestDb::insert(db, "dict_assetsibling", {{"AssetNo", parent}, {"Sibling", no}});
}

inline void order(QSqlDatabase db, const QString &no, const QString &asset, int status,
                  const QVariant &labour, const QVariant &parts, const QVariant &direct,
                  const QDateTime &end = QDateTime())
{
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", no},
                    {"AssetNo", asset},
                    {"WorkStatus", status},
                    {"WorkType", 3},
                    {"ProblemDescription", QStringLiteral("Problem of ") + no},
                    {"ActDateStart", DbTime::value(end.isValid() ? end.addDays(-1) : QDateTime())},
                    {"ActDateEnd", DbTime::value(end)},
                    {"WOLaborCost", labour},
                    {"WOPartCost", parts},
                    {"WODICost", direct}});
}

inline QVariant none()
{
    return QVariant(QMetaType::fromType<double>());
}

// Writes the plant and pins "today" on the connection.
inline void fill(QSqlDatabase db)
{
    Dialect::forDatabase(db)->pinNow(db, QDateTime(today(), QTime(10, 0)));
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Line One"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L2"}, {"LocationDescription", "Line Two"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L3"}, {"LocationDescription", "Store"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "LE"}, {"LocationDescription", "Empty Bay"}});
    asset(db, "P", "L1");
    asset(db, "C1", "L1", "P");
    asset(db, "G1", "L1", "C1");
    asset(db, "C2", "L1", "P");
    asset(db, "Q", "L2");
    asset(db, "R", "L3", "Q");
    asset(db, "S", "L2");
    const QDateTime end(QDate(2024, 5, 10), QTime(16, 0));
    order(db, "W1", "P", 2, 10.0, 5.0, none(), end);
    order(db, "W2", "P", 2, none(), none(), none(), end.addDays(2));
    order(db, "W3", "C1", 1, none(), none(), 7.0);
    order(db, "W4", "S", 2, 4.0, 1.0, 2.0, end.addDays(5));
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "T1"}, {"FirstName", "Tom"}});
    TestDb::insert(db, "base_workorderlabor",
                   {{"WorkorderNo", "W1"}, {"EmployeeNo", "T1"}, {"TotHour", 2.5}, {"TotCost", 10.0}});
}

// The plant on a database of its own: for the tests of rules.
inline QSqlDatabase open(const QString &engine)
{
    QSqlDatabase db = TestDb::create(engine);
    fill(db);
    return db;
}

// The plant under the data module: for the tests of screens.
inline QSqlDatabase create(const QString &engine, int language = 2)
{
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    fill(db);
    return db;
}

inline int count(QSqlDatabase db, const QString &sql, const QVariantMap &bindings = {})
{
    return TestDb::scalar(db, sql, bindings).toInt();
}

inline QString text(QSqlDatabase db, const QString &sql, const QVariantMap &bindings = {})
{
    return TestDb::scalar(db, sql, bindings).toString();
}

inline QString locationOf(QSqlDatabase db, const QString &asset)
{
    return text(db, "SELECT LocationNo FROM base_assets WHERE AssetNumber = :a", {{":a", asset}});
}

// Makes every later update of the asset's row fail, so a change can be stopped midway.
inline void failUpdatesOf(QSqlDatabase db, const QString &engine, const QString &asset)
{
    QSqlQuery q(db);
    if (engine == QLatin1String("postgres")) {
        QVERIFY2(q.exec(QStringLiteral(
                            "CREATE FUNCTION karv_test_boom() RETURNS trigger AS $$ BEGIN "
                            "IF NEW.AssetNumber = '%1' THEN RAISE EXCEPTION 'stopped for the test'; END IF; "
                            "RETURN NEW; END $$ LANGUAGE plpgsql")
                            .arg(asset)),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec("CREATE TRIGGER karv_test_boom BEFORE UPDATE ON base_assets FOR EACH ROW "
                        "EXECUTE FUNCTION karv_test_boom()"),
                 qPrintable(q.lastError().text()));
    } else {
        QVERIFY2(q.exec(QStringLiteral(
                            "CREATE TRIGGER karv_test_boom BEFORE UPDATE ON base_assets "
                            "WHEN NEW.AssetNumber = '%1' BEGIN SELECT RAISE(ABORT, 'stopped for the test'); "
                            "END")
                            .arg(asset)),
                 qPrintable(q.lastError().text()));
    }
}

} // namespace AssetFixture
