#pragma once

#include <QSqlDatabase>

// A small believable plant for trying the program: departments, locations, an asset hierarchy,
// people, suppliers, parts with stock movements and work orders in several states.
namespace DemoData
{
// Fills a new database (schema and reference data present): the plant in one transaction, then the
// goods received against its purchase orders, each receipt in a transaction of its own, as the store
// books them. A failure part way leaves an unfinished database (karv-admin create-db discards or marks
// it). Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoData
