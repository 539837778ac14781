/*
 * Prepares, binds and runs a statement. On failure it hands the failed query to the innermost open
 * TransactionGuard, which keeps it until that transaction or savepoint ends, and then throws
 * DbError.
 */
#include "SqlExec.h"

#include "DbError.h"
#include "TransactionGuard.h"

#include <memory>

QSqlQuery execStatement(QSqlDatabase db, const SqlStatement &statement, bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    bool ok = q.prepare(statement.sql);
    if (ok) {
        for (const auto &b : statement.bindings)
            q.bindValue(b.first, b.second);
        ok = q.exec();
    }
    if (!ok) {
        // Captured before q is moved away.
        const DbError error(q.lastError());
        TransactionGuard::keepFailedStatement(std::make_unique<QSqlQuery>(std::move(q)));
        throw error;
    }
    return q;
}

QVariant firstValue(QSqlDatabase db, const SqlStatement &statement)
{
    QSqlQuery q = execStatement(db, statement);
    return q.next() ? q.value(0) : QVariant();
}
