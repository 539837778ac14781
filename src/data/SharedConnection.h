#pragma once

#include <QSqlDatabase>

// The process's one shared connection (the data module's adocon), for the few places below the
// forms that are handed no connection of their own (a report's rows, say). Rules take theirs as a
// parameter.
QSqlDatabase sharedConnection();
void setSharedConnection(QSqlDatabase db);
