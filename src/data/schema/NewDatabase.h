#pragma once

#include "data/DbError.h"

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

// The place holds something a new database must not replace (an existing database, one being made
// by another run at this moment).
class Refused : public DbError
{
public:
    using DbError::DbError;
};

// Builds the file beside its final name ("PATH.partial", owner-only: it holds the administrator's
// password hash) and renames it only when complete, so a failure leaves no half-made file. A partial
// file left by a run that was killed is removed and made again; one that another run is building
// is Refused, and so is an existing non-empty file.
void createSqlite(const QString &path, const QString &adminPassword, const Fill &fill = {});

// Fills an empty server database. The schema goes in one transaction; the fill in a second, and the
// database counts as unfinished until the fill is done. A database that holds tables is Refused,
// except that `startOver` empties one whose making never finished (a run killed or failed half way).
void createOnServer(const ConnectionOptions &options, const QString &adminPassword, const Fill &fill = {},
                    bool startOver = false);

// Brings an existing database up to this program's schema. Returns the version it had before.
int upgrade(const ConnectionOptions &options);

} // namespace NewDatabase
