#pragma once

#include <QSqlDatabase>
#include <QString>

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
// refresh() when the bundled messages or captions changed since the last time.
void refreshIfChanged(QSqlDatabase db);
void createAdministrator(QSqlDatabase db, const QString &passwordHash);
} // namespace ReferenceData
