/*
 * Scoped write transaction: construction begins it with the dialect's begin statement, and a guard
 * destroyed without commit rolls back. Guards nest as a stack through g_innermost and each
 * m_outer, while g_openTransactions counts the open ones for anyOpen. Failed queries from
 * execStatement are parked on the innermost open guard and freed on commit, rollback, destruction
 * or a savepoint rollback.
 */
#include "TransactionGuard.h"

#include "DbError.h"
#include "Dialect.h"

#include <QSqlQuery>

namespace
{
int g_openTransactions = 0;
TransactionGuard *g_innermost = nullptr;
} // namespace

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(std::move(db))
{
    // If the begin statement throws, the guard is never counted or linked, and no destructor runs.
    exec(Dialect::forDatabase(m_db)->beginWriteStatement());
    m_open = true;
    ++g_openTransactions;
    m_outer = g_innermost;
    g_innermost = this;
}

TransactionGuard::~TransactionGuard()
{
    if (g_innermost == this)
        g_innermost = m_outer;
    // The ROLLBACK result is not checked, so the destructor cannot throw from here.
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
        m_open = false;
        --g_openTransactions;
    }
    freeFailedStatements();
}

void TransactionGuard::freeFailedStatements()
{
    m_failed.clear();
}

void TransactionGuard::keepFailedStatement(std::unique_ptr<QSqlQuery> failed)
{
    if (g_innermost && g_innermost->m_open)
        g_innermost->m_failed.push_back(std::move(failed));
}

void TransactionGuard::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

void TransactionGuard::commit()
{
    if (!m_open)
        return;
    exec(QStringLiteral("COMMIT"));
    // Reached only if COMMIT succeeded; a throwing COMMIT leaves m_open set, so the destructor
    // rolls back.
    m_open = false;
    --g_openTransactions;
    freeFailedStatements();
}

void TransactionGuard::rollback()
{
    if (!m_open)
        return;
    // Cleared before ROLLBACK runs, so if it throws the destructor does not roll back a second
    // time.
    m_open = false;
    --g_openTransactions;
    exec(QStringLiteral("ROLLBACK"));
    freeFailedStatements();
}

QString TransactionGuard::insertNumbered(const QString &counter, const std::function<QString()> &first,
                                         const std::function<QString(const QString &)> &following,
                                         const std::function<void(const QString &)> &insert)
{
    lockCounter(counter);
    const auto dialect = Dialect::forDatabase(m_db);
    QString number = first();
    for (int attempt = 0;; ++attempt) {
        bool collided = false;
        QString failure;
        const bool saved = trySavepoint([&] {
            try {
                insert(number);
            } catch (const DbError &e) {
                collided = dialect->classify(e.sqlError(), false) == DbErrorKind::Duplicate;
                failure = e.text();
                throw;
            }
        });
        if (saved)
            return number;
        // Non-duplicate errors end at once. Duplicates retry with following() over attempts 0 to
        // 4, so the fifth collision throws.
        if (!collided || attempt >= 4)
            throw DbError(failure);
        number = following(number);
    }
}

void TransactionGuard::lockCounter(const QString &counter)
{
    Dialect::forDatabase(m_db)->lockCounter(m_db, counter);
}

bool TransactionGuard::trySavepoint(const std::function<void()> &work)
{
    // The names sp1, sp2 and so on are unique within the guard. A DbError undoes only the work
    // since the savepoint, so the outer transaction stays usable.
    const QString name = QStringLiteral("sp%1").arg(++m_savepoints);
    exec(QStringLiteral("SAVEPOINT ") + name);
    try {
        work();
        exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        return true;
    } catch (const DbError &) {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        freeFailedStatements();
        return false;
    }
}

void TransactionGuard::rollbackInnermost()
{
    if (g_innermost)
        g_innermost->rollback();
}

bool TransactionGuard::anyOpen()
{
    return g_openTransactions > 0;
}
