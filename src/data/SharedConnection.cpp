/*
 * Holds one process-wide QSqlDatabase in a function-local static, which stays empty until
 * setSharedConnection() is called; the getter returns it by value.
 */
#include "data/SharedConnection.h"

namespace
{
QSqlDatabase &shared()
{
    static QSqlDatabase db;
    return db;
}
} // namespace

QSqlDatabase sharedConnection()
{
    return shared();
}

void setSharedConnection(QSqlDatabase db)
{
    shared() = std::move(db);
}
