#pragma once

#include <QSqlDatabase>

// The demo plant's PM masters: job plans, safety instructions, PM tasks with their steps, assignees
// and materials, and bills of materials for the pumps and the compressor.
namespace DemoDataMasters
{
// Runs inside DemoData::fill's transaction, after the people, parts and assets. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataMasters
