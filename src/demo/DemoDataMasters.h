#pragma once

#include <QSqlDatabase>

// The demo plant's masters: job plans, safety instructions, PM tasks with their steps, assignees
// and materials, bills of materials for the pumps and the compressor, failure causes and the company.
namespace DemoDataMasters
{
// Runs inside DemoData::fill's transaction, after the people, parts and assets. Throws DbError.
void fill(QSqlDatabase db);
// The cause found on each closed repair, once every demo order exists, so failure analyses have data.
void closedRepairCauses(QSqlDatabase db);
} // namespace DemoDataMasters
