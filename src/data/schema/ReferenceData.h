#pragma once

#include <QSqlDatabase>
#include <QString>

class TransactionGuard;

// Rows the program itself relies on: dictionaries with fixed codes, messages, captions, the
// governed functions and the report catalogue.
namespace ReferenceData
{
// Dictionaries, formlist, sys_adminform, ReportDB and the company row (a new database only):
// the files of seed/ in name order.
void seedFixed(QSqlDatabase db);
// Adds every message and caption row the program brings that the database lacks; existing rows
// (perhaps edited translations) stay as they are.
void refresh(QSqlDatabase db);
// True when the stored marker says the bundled messages and captions are in the database. Read
// without a lock: only a hint that no work is due; refreshIfChanged decides under the lock.
bool isCurrent(QSqlDatabase db);
// Step. refresh() when the bundled messages or captions changed since the last time, read again inside
// the caller's transaction, which holds the schema's lock (Schema::ensureCurrent): seats opening at
// once add the rows once.
void refreshIfChanged(TransactionGuard &tx, QSqlDatabase db);
void createAdministrator(QSqlDatabase db, const QString &passwordHash);
} // namespace ReferenceData
