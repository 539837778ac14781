#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

struct ConnectionOptions;

// Making a new karv database: schema, reference data, the administrator "admin" with the given
// password, and on request more rows (the demo plant). Throws DbError with a text for the user.
namespace NewDatabase
{

// Fills a freshly made database further (DemoData::fill); empty: nothing more.
using Fill = std::function<void(QSqlDatabase)>;

// Builds the file beside its final name ("PATH.partial") and renames it only when complete, so a
// failure leaves no half-made file. Refuses an existing non-empty file.
void createSqlite(const QString &path, const QString &adminPassword, const Fill &fill = {});

// Fills an empty server database. The schema goes in one transaction; the fill in a second.
void createOnServer(const ConnectionOptions &options, const QString &adminPassword, const Fill &fill = {});

// Brings an existing database up to this program's schema. Returns the version it had before.
int upgrade(const ConnectionOptions &options);

} // namespace NewDatabase
