/*
 * Runs SQL for the data layer. Every call prepares, binds and executes a statement, and turns a
 * failure into a thrown DbError. One-off statements go through run(), which hands a failed query
 * to the transaction guard. execKept reuses a prepared query that the transaction keeps for each
 * SQL text, and drops that query when it fails. Named bindings are checked for NUL characters
 * before anything is prepared.
 */
#include "data/SqlExec.h"

#include "data/DbError.h"
#include "data/TransactionGuard.h"

#include <memory>

namespace
{

// Prepares, binds and runs; a statement that fails inside a transaction is kept until it ends.
template <class Bind> QSqlQuery run(QSqlDatabase db, const QString &sql, bool forwardOnly, Bind bind)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    bool ok = q.prepare(sql);
    if (ok) {
        bind(q);
        ok = q.exec();
    }
    if (!ok) {
        const DbError error(q.lastError());
        // The error is copied before q is moved into the guard. The failed query is kept alive
        // rather than destroyed here.
        TransactionGuard::keepFailedStatement(db, std::make_unique<QSqlQuery>(std::move(q)));
        throw error;
    }
    return q;
}

// PostgreSQL text cannot hold NUL and SQLite would keep it: refused alike, before either sees it.
void refuseNul(const SqlStatement &statement)
{
    // Only QString bindings are checked; byte arrays and other types pass through unchanged.
    for (const auto &b : statement.bindings)
        if (b.second.metaType().id() == QMetaType::QString && b.second.toString().contains(QChar(0)))
            throw DbError::refused(QStringLiteral("MESSAGE_INPUT_CONTROLCHARACTER"),
                                   QStringLiteral("The text holds a NUL character, which cannot be stored."));
}

} // namespace

QSqlQuery execStatement(QSqlDatabase db, const SqlStatement &statement, bool forwardOnly)
{
    refuseNul(statement);
    return run(db, statement.sql, forwardOnly, [&statement](QSqlQuery &q) {
        for (const auto &b : statement.bindings)
            q.bindValue(b.first, b.second);
    });
}

QSqlQuery execPositional(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    // Values bind by index from 0 in the order of the placeholders. These queries are always
    // forward-only, and their values get no NUL check.
    return run(db, sql, true, [&values](QSqlQuery &q) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
    });
}

QVariant firstValue(QSqlDatabase db, const SqlStatement &statement)
{
    QSqlQuery q = execStatement(db, statement);
    return q.next() ? q.value(0) : QVariant();
}

QSqlQuery &execKept(TransactionGuard &tx, const SqlStatement &statement)
{
    refuseNul(statement);
    bool created = false;
    // created tells whether the guard has just made this query. Only a new query is prepared;
    // later calls with the same SQL rebind and rerun the prepared one.
    QSqlQuery &q = tx.keptStatement(statement.sql, &created);
    bool ok = true;
    if (created) {
        q.setForwardOnly(true);
        ok = q.prepare(statement.sql);
    }
    if (ok) {
        for (const auto &b : statement.bindings)
            q.bindValue(b.first, b.second);
        ok = q.exec();
    }
    if (!ok) {
        const DbError error(q.lastError());
        // A failed kept statement is discarded, so the next call with that SQL prepares it afresh.
        tx.dropKeptStatement(statement.sql);
        throw error;
    }
    return q;
}

QVariant firstValueKept(TransactionGuard &tx, const SqlStatement &statement)
{
    QSqlQuery &q = execKept(tx, statement);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    // finish() releases the result set, so the kept query can run again while it stays prepared.
    q.finish();
    return v;
}

void freshStagingTable(QSqlDatabase db, const QString &name, const QString &columns)
{
    QSqlQuery create(db);
    // A temporary table belongs to its connection. IF NOT EXISTS reuses one made earlier on the
    // same connection, and the DELETE below then empties the rows left from that earlier use.
    if (!create.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columns))) {
        const DbError error(create.lastError());
        TransactionGuard::keepFailedStatement(db, std::make_unique<QSqlQuery>(std::move(create)));
        throw error;
    }
    execStatement(db, SqlStatement(QStringLiteral("DELETE FROM %1").arg(name)));
}
