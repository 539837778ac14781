#pragma once

#include <QString>

struct ConnectionOptions;

// Making a new karv database: schema, reference data, the administrator "admin" with the given
// password, and on request the demo plant. Throws DbError with a text for the user.
namespace NewDatabase
{

// Builds the file beside its final name ("PATH.partial") and renames it only when complete, so a
// failure leaves no half-made file. Refuses an existing non-empty file.
void createSqlite(const QString &path, const QString &adminPassword, bool demo);

// Fills an empty server database. The schema goes in one transaction; the demo plant in a second.
void createOnServer(const ConnectionOptions &options, const QString &adminPassword, bool demo);

// Brings an existing database up to this program's schema. Returns the version it had before.
int upgrade(const ConnectionOptions &options);

} // namespace NewDatabase
