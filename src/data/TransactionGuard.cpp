/*
 * Wraps a database transaction in an object whose destructor rolls back unless commit ran. For
 * each connection and thread it records how many guards are open and which one is innermost.
 * Guards on one connection form a chain through m_outer, so static helpers such as tryOptional and
 * rollbackInnermost reach the newest guard from the connection alone. A statement that fails
 * inside a transaction marks the innermost guard failed through keepFailedStatement. Commit then
 * rolls back and throws, unless a savepoint around the work has undone that failure first.
 */
#include "data/TransactionGuard.h"

#include "data/DbError.h"
#include "data/Dialect.h"

#include <QHash>
#include <QSqlQuery>

namespace
{
// What is open on each connection (by connection name): seats of a test, or a tool's second
// connection, each keep their own. A connection is used only by the thread that opened it, so each
// thread keeps the state of its own.
struct Open {
    // Counts guards still open, not guards still alive: commit and rollback lower it before the
    // guard is destroyed.
    int transactions = 0;
    TransactionGuard *innermost = nullptr;
};
QHash<QString, Open> &openByConnection()
{
    thread_local QHash<QString, Open> map;
    return map;
}
Open &openOn(const QSqlDatabase &db)
{
    // operator[] creates an empty entry on first use. The destructor removes it once no guard is
    // open or innermost.
    return openByConnection()[db.connectionName()];
}
} // namespace

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(std::move(db))
{
    // BEGIN runs before the guard is registered. If it throws, the constructor never completes, no
    // destructor runs, and the counts stay untouched.
    exec(Dialect::forDatabase(m_db)->beginWriteStatement());
    m_open = true;
    Open &o = openOn(m_db);
    ++o.transactions;
    m_outer = o.innermost;
    o.innermost = this;
}

TransactionGuard::~TransactionGuard()
{
    Open &o = openOn(m_db);
    if (o.innermost == this)
        o.innermost = m_outer;
    finishKeptStatements();
    if (m_open) {
        QSqlQuery q(m_db);
        // A failing ROLLBACK is not checked here, since this runs in a destructor.
        q.exec(QStringLiteral("ROLLBACK"));
        m_open = false;
        --o.transactions;
    }
    m_kept.clear();
    freeFailedStatements();
    if (o.transactions == 0 && !o.innermost)
        openByConnection().remove(m_db.connectionName());
}

void TransactionGuard::freeFailedStatements()
{
    m_failedStatements.clear();
}

void TransactionGuard::keepFailedStatement(const QSqlDatabase &db, std::unique_ptr<QSqlQuery> failed)
{
    // A failure outside any open guard is not recorded, and the statement is destroyed on return.
    TransactionGuard *innermost = openOn(db).innermost;
    if (!innermost || !innermost->m_open)
        return;
    // Only the first failure's error is kept for commit to report. Later failed statements are
    // held but not reported.
    if (!innermost->m_failed) {
        innermost->m_failed = true;
        innermost->m_failure = failed->lastError();
    }
    innermost->m_failedStatements.push_back(std::move(failed));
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
    if (m_failed) {
        // Whoever caught the failure, the transaction did not do its work: nothing of it is kept.
        const QSqlError failure = m_failure;
        rollback();
        throw DbError(QStringLiteral("Nothing was saved: a statement inside the transaction failed: ") +
                          DbError::errorText(failure),
                      failure);
    }
    finishKeptStatements();
    // If COMMIT throws, m_open stays true, so the destructor rolls back.
    exec(QStringLiteral("COMMIT"));
    m_open = false;
    --openOn(m_db).transactions;
    m_kept.clear();
    freeFailedStatements();
}

void TransactionGuard::rollback()
{
    if (!m_open)
        return;
    // The guard is marked closed before ROLLBACK runs. Even if ROLLBACK throws, the destructor
    // does not roll back a second time.
    m_open = false;
    --openOn(m_db).transactions;
    finishKeptStatements();
    exec(QStringLiteral("ROLLBACK"));
    m_kept.clear();
    freeFailedStatements();
}

QString TransactionGuard::insertNumbered(const QString &counter, const std::function<QString()> &first,
                                         const std::function<QString(const QString &)> &following,
                                         const std::function<void(const QString &)> &insert)
{
    // The counter lock is taken once, so every retry runs under it. Attempts 0 to 4 give five
    // numbers at most: first(), then following() of the previous number after each duplicate.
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
                // Only a duplicate-key error leads to another number. Any other error ends the
                // loop with that error's text.
                collided = dialect->classify(e.sqlError(), false) == DbErrorKind::Duplicate;
                failure = e.text();
                // The error is rethrown so that trySavepoint rolls back to its savepoint and
                // returns false.
                throw;
            }
        });
        if (saved)
            return number;
        if (!collided || attempt >= 4)
            throw DbError(failure);
        number = following(number);
    }
}

QSqlQuery &TransactionGuard::keptStatement(const QString &sql, bool *created)
{
    // Queries are keyed by their SQL text, so the same text returns the same object, and *created
    // tells the caller to prepare it.
    auto it = m_kept.find(sql);
    *created = it == m_kept.end();
    if (*created)
        it = m_kept.insert(sql, std::make_shared<QSqlQuery>(m_db));
    return **it;
}

void TransactionGuard::dropKeptStatement(const QString &sql)
{
    const std::shared_ptr<QSqlQuery> q = m_kept.take(sql);
    if (q)
        keepFailedStatement(m_db, std::make_unique<QSqlQuery>(std::move(*q)));
}

// Kept statements stop reading before the transaction ends (SQLite ends no transaction under a
// statement still reading) and are freed after it (PostgreSQL frees no statement inside a failed one).
void TransactionGuard::finishKeptStatements()
{
    for (const auto &q : std::as_const(m_kept))
        q->finish();
}

void TransactionGuard::lockCounter(const QString &counter)
{
    if (holdsAlone(counter))
        return;
    Dialect::forDatabase(m_db)->lockCounter(m_db, counter);
    // Only locks taken outside any savepoint are remembered. A lock taken under a savepoint is
    // requested again on the next call.
    if (m_depth == 0)
        m_held.insert(counter, true);
}

void TransactionGuard::lockCounterShared(const QString &counter)
{
    // Any lock already held, shared or exclusive, covers a shared request. holdsAlone is true only
    // for an exclusive one.
    if (m_held.contains(counter))
        return;
    Dialect::forDatabase(m_db)->lockCounterShared(m_db, counter);
    if (m_depth == 0)
        m_held.insert(counter, false);
}

bool TransactionGuard::holdsAlone(const QString &counter) const
{
    return m_held.value(counter, false);
}

bool TransactionGuard::trySavepoint(const std::function<void()> &work)
{
    // Names count up for each guard, so nested savepoints never share a name: sp1, then sp2 inside
    // it.
    const QString name = QStringLiteral("sp%1").arg(++m_savepoints);
    exec(QStringLiteral("SAVEPOINT ") + name);
    const bool failedBefore = m_failed;
    bool done = false;
    ++m_depth;
    try {
        work();
        // A failure the work caught itself spoils the savepoint all the same.
        done = m_failed == failedBefore;
        if (done)
            exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    } catch (const DbError &) {
        done = false;
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
    if (done)
        return true;
    // The savepoint is rolled back and then released, so it does not stay on the savepoint stack.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    // What failed under the savepoint is undone with it.
    m_failed = failedBefore;
    if (!failedBefore)
        m_failure = QSqlError();
    freeFailedStatements();
    return false;
}

bool TransactionGuard::tryOptional(const QSqlDatabase &db, const std::function<void()> &work)
{
    if (TransactionGuard *innermost = openOn(db).innermost; innermost && innermost->m_open)
        return innermost->trySavepoint(work);
    // Without an open guard the work runs bare: a DbError becomes false, and other exceptions pass
    // through.
    try {
        work();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void TransactionGuard::rollbackInnermost(const QSqlDatabase &db)
{
    if (TransactionGuard *innermost = openOn(db).innermost)
        innermost->rollback();
}

bool TransactionGuard::anyOpen(const QSqlDatabase &db)
{
    // constFind is used so that, unlike openOn, asking never creates an entry.
    const auto it = openByConnection().constFind(db.connectionName());
    return it != openByConnection().constEnd() && it->transactions > 0;
}
