#pragma once

#include <QSqlDatabase>

// The demo plant's time-based PM schedules: some of every kind (fixed interval, weekday of the month,
// fixed date every few months, monthly), one with an extra task, one inactive.
namespace DemoDataPM
{
// Runs inside DemoData::fill's transaction, after the PM tasks and the work orders. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataPM
