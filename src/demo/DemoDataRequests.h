#pragma once

#include <QSqlDatabase>

// The demo plant's work requests: new ones waiting on the main form's banner, requests converted into
// work orders (one still open, one finished) and a cancelled one.
namespace DemoDataRequests
{
// Runs inside DemoData::fill's transaction, after the people, assets and work orders. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataRequests
