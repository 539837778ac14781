#pragma once

#include <QSqlDatabase>
#include <QString>

// The asset side of the demo plant: a spare motor to move about, warranties and contracts, past
// transfers, documents (small files written beside the database) and closed work orders with costs,
// so the history tab and the maintenance history report have something to show.
namespace DemoDataAssets
{
// Adds to a demo plant whose assets, people, suppliers and first work orders exist, inside the
// caller's transaction. Throws DbError.
void fill(QSqlDatabase db);
// Where the demo's documents go: a "documents" folder beside an SQLite database file, else in the
// settings folder.
QString documentsFolder(const QSqlDatabase &db);
} // namespace DemoDataAssets
