#pragma once

#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QString>

// The copy of the open database the main form's "DB Backup" makes.
namespace DatabaseBackup
{

// Copies the open database to `target` as one consistent snapshot, replacing an existing file only
// once the copy is complete and has passed its check, opened on its own. `databasePath` is the file
// in use (SQLite): a target that is that file is refused, so a backup can never write over the
// database itself. `progress` hears how far the copy is and may stop it. Failed comes with the
// reason; neither Failed nor Cancelled leaves a file behind or touches an older one of that name.
// The database is not touched either way.
BackupResult run(QSqlDatabase &db, const Dialect &dialect, const QString &databasePath, const QString &target,
                 const BackupProgress &progress, QString *error);

} // namespace DatabaseBackup
