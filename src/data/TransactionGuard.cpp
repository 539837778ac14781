#include "data/TransactionGuard.h"

#include "data/DbError.h"
#include "data/Dialect.h"

#include <QHash>
#include <QSqlQuery>

namespace
{
// What is open on each connection (by connection name): seats of a test, or a tool's second
// connection, each keep their own.
struct Open {
    int transactions = 0;
    TransactionGuard *innermost = nullptr;
};
QHash<QString, Open> &openByConnection()
{
    static QHash<QString, Open> map;
    return map;
}
Open &openOn(const QSqlDatabase &db)
{
    return openByConnection()[db.connectionName()];
}
} // namespace

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(std::move(db))
{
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
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
        m_open = false;
        --o.transactions;
    }
    freeFailedStatements();
    if (o.transactions == 0 && !o.innermost)
        openByConnection().remove(m_db.connectionName());
}

void TransactionGuard::freeFailedStatements()
{
    m_failed.clear();
}

void TransactionGuard::keepFailedStatement(const QSqlDatabase &db, std::unique_ptr<QSqlQuery> failed)
{
    TransactionGuard *innermost = openOn(db).innermost;
    if (innermost && innermost->m_open)
        innermost->m_failed.push_back(std::move(failed));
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
    m_open = false;
    --openOn(m_db).transactions;
    freeFailedStatements();
}

void TransactionGuard::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --openOn(m_db).transactions;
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

void TransactionGuard::rollbackInnermost(const QSqlDatabase &db)
{
    if (TransactionGuard *innermost = openOn(db).innermost)
        innermost->rollback();
}

bool TransactionGuard::anyOpen(const QSqlDatabase &db)
{
    const auto it = openByConnection().constFind(db.connectionName());
    return it != openByConnection().constEnd() && it->transactions > 0;
}
