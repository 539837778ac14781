#pragma once

#include <QSqlDatabase>

// The demo plant's work orders beyond the basic set: a preventive order of a schedule planned from
// its actual completion (with its job plan, safety instruction and assignee), a re-opened order with
// its whole status history, and an order given to a supplier; labour in several hour bands, direct
// charges, parts issued and returned, task steps with remarks, and the stored cost totals of every
// order equal to its rows.
namespace DemoDataWork
{
// Runs inside DemoData::fill's transaction, after the people, assets and PM masters. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataWork
