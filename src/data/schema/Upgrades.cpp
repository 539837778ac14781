#include "data/schema/Upgrades.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/schema/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <vector>

namespace
{

// Schema statements run as they are: PostgreSQL cannot prepare them.
void ddl(QSqlDatabase &db, const char *sql)
{
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(sql)))
        throw DbError(q.lastError());
}

void ddlText(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q(db);
    q.prepare(db.driverName() == QLatin1String("QSQLITE")
                  ? QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(:t) WHERE lower(name) = lower(:c)")
                  : QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                   "current_schema() AND lower(table_name) = lower(:t) "
                                   "AND lower(column_name) = lower(:c)"));
    q.bindValue(QStringLiteral(":t"), table);
    q.bindValue(QStringLiteral(":c"), column);
    if (!q.exec() || !q.next())
        throw DbError(q.lastError());
    return q.value(0).toInt() > 0;
}

// The statements of today's schema that make one table or its indexes, or one view.
QStringList schemaStatementsOf(const Dialect &dialect, const QString &table)
{
    QStringList out;
    for (const QString &s : Schema::tableStatements(dialect))
        if (s.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table), Qt::CaseInsensitive) ||
            s.contains(QStringLiteral(" ON %1 (").arg(table), Qt::CaseInsensitive))
            out << s;
    return out;
}

QString viewStatementOf(const QString &view)
{
    for (const QString &s : Schema::viewStatements())
        if (s.contains(QStringLiteral("CREATE VIEW %1 ").arg(view), Qt::CaseInsensitive))
            return s;
    throw DbError(QStringLiteral("No view %1 in the schema").arg(view));
}

struct Step {
    int version;
    std::function<void(QSqlDatabase &, const Dialect &)> apply;
};

// Add a step here for every schema change after version 1; never edit a released step.
const std::vector<Step> &steps()
{
    static const std::vector<Step> list{
        // 2: the count of work orders per status over a range of days received reads one index alone;
        // it leads with DateReceived, so it takes the place of that column's own index.
        {2,
         [](QSqlDatabase &db, const Dialect &) {
             ddl(db, "CREATE INDEX IF NOT EXISTS ix_base_workorders_datereceived_workstatus_worktype "
                     "ON base_workorders (DateReceived, WorkStatus, WorkType)");
             ddl(db, "DROP INDEX IF EXISTS ix_base_workorders_datereceived");
         }},
        // 3: meter readings get a key, so generation marks done exactly the readings it turned into
        // orders; pending readings are found by meter and status; an actual-PM meter due by date waits
        // for the completion of its last order.
        {3,
         [](QSqlDatabase &db, const Dialect &dialect) {
             if (!hasColumn(db, QStringLiteral("pm_Readings"), QStringLiteral("ReadingID"))) {
                 if (db.driverName() == QLatin1String("QSQLITE")) {
                     // SQLite adds no key column to a table: the table is made again around its rows.
                     const QString columns = QStringLiteral(
                         "Date, Reading, MeterNo, MeterDescription, LastReading, LastPMDue, PMActive, "
                         "Enterdate, GenStatus, GenDate");
                     ddl(db, "CREATE TABLE karv_readings_old AS SELECT * FROM pm_Readings");
                     ddl(db, "DROP TABLE pm_Readings");
                     for (const QString &s : schemaStatementsOf(dialect, QStringLiteral("pm_Readings")))
                         ddlText(db, s);
                     ddlText(db,
                             QStringLiteral("INSERT INTO pm_Readings (%1) SELECT %1 FROM karv_readings_old "
                                            "ORDER BY rowid")
                                 .arg(columns));
                     ddl(db, "DROP TABLE karv_readings_old");
                 } else {
                     ddlText(db, QStringLiteral("ALTER TABLE pm_Readings ADD COLUMN ReadingID ") +
                                     dialect.columnType(ColumnType::AutoNumber));
                 }
             }
             for (QString s : schemaStatementsOf(dialect, QStringLiteral("pm_Readings")))
                 if (s.startsWith(QLatin1String("CREATE INDEX ")))
                     ddlText(db, s.replace(0, 13, QStringLiteral("CREATE INDEX IF NOT EXISTS ")));
             if (!hasColumn(db, QStringLiteral("pm_PMGenerateMeter"), QStringLiteral("ReadingID")))
                 ddlText(db, QStringLiteral("ALTER TABLE pm_PMGenerateMeter ADD COLUMN ReadingID ") +
                                 dialect.columnType(ColumnType::Integer));
             ddl(db, "DROP VIEW IF EXISTS PmMetersToGenerate");
             ddlText(db, viewStatementOf(QStringLiteral("PmMetersToGenerate")));
         }},
        // 4: the maintenance history of every asset (report 74) takes a range of days received, so it
        // is shown on the report centre's panel with dates.
        {4,
         [](QSqlDatabase &db, const Dialect &) {
             ddl(db, "UPDATE ReportDB SET repvalue = 12 WHERE ReportNo = 74 AND repvalue = 10");
         }},
        // 5: an asset's orders by day received carry what the failure and repair analyses read, so ten
        // years of a large plant are read from the index alone; it leads with AssetNo, so it takes the
        // place of that column's own index.
        {5,
         [](QSqlDatabase &db, const Dialect &dialect) {
             for (QString s : schemaStatementsOf(dialect, QStringLiteral("base_workorders")))
                 if (s.startsWith(QLatin1String("CREATE INDEX ")) &&
                     s.contains(QLatin1String("(AssetNo, DateReceived"), Qt::CaseInsensitive))
                     ddlText(db, s.replace(0, 13, QStringLiteral("CREATE INDEX IF NOT EXISTS ")));
             ddl(db, "DROP INDEX IF EXISTS ix_base_workorders_assetno");
         }},
    };
    return list;
}

} // namespace

namespace Upgrades
{

int latestVersion()
{
    int v = 1;
    for (const Step &s : steps())
        v = std::max(v, s.version);
    return v;
}

void apply(QSqlDatabase db, const Dialect &dialect, int fromVersion)
{
    for (const Step &s : steps())
        if (s.version > fromVersion)
            s.apply(db, dialect);
}

} // namespace Upgrades
