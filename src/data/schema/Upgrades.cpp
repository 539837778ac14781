#include "data/schema/Upgrades.h"

#include "data/DbError.h"
#include "data/Dialect.h"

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
