#pragma once

#include <QSqlDatabase>

// A small believable plant for trying the program: departments, locations, an asset hierarchy,
// people, suppliers, parts with stock movements and work orders in several states.
namespace DemoData
{
// Fills a new database (schema and reference data present) in one transaction. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoData
