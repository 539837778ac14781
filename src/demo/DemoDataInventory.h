#pragma once

#include <QSqlDatabase>

// The demo plant's stores beyond the basic parts: attribute groups for every family, makers, the
// negative-balance flag, and parts whose movements leave them below their levels, so the Material
// screen's balances and both reorder proposals have something to show.
namespace DemoDataInventory
{
// Runs inside DemoData::fill's transaction, after the parts, suppliers and departments. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataInventory
