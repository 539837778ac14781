#include "data/schema/Upgrades.h"

#include "data/Dialect.h"

#include <functional>
#include <vector>

namespace
{

struct Step {
    int version;
    std::function<void(QSqlDatabase &, const Dialect &)> apply;
};

// Add a step here for every schema change after version 1; never edit a released step.
const std::vector<Step> &steps()
{
    static const std::vector<Step> list;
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
