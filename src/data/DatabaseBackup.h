#pragma once

#include <QSqlDatabase>
#include <QString>

class Dialect;

// The copy of the open database the main form's "DB Backup" makes.
namespace DatabaseBackup
{

// Copies the open database to `target`, replacing an existing file only once the copy is complete.
// `databasePath` is the file in use (SQLite): a target that is that file is refused, so a backup
// can never write over the database itself. Returns false with the reason; the database is not
// touched either way.
bool run(QSqlDatabase &db, const Dialect &dialect, const QString &databasePath, const QString &target,
         QString *error);

} // namespace DatabaseBackup
