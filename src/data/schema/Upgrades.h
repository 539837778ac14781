#pragma once

#include <QSqlDatabase>

class Dialect;

// Ordered upgrade steps. Version 1 is the first released schema; each later step brings a database of
// the previous version to its own, checking before it changes anything.
namespace Upgrades
{
int latestVersion();
void apply(QSqlDatabase db, const Dialect &dialect, int fromVersion);
} // namespace Upgrades
