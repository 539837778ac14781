#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

// One writing transaction on a connection: begun on construction, rolled back on destruction
// unless commit() ran (also when an exception passes). Never wait for the user while one is open.
//
// A statement that fails inside the transaction fails the whole transaction: commit() then rolls back
// and throws, whoever caught the failure meanwhile (PostgreSQL would answer the COMMIT of such a
// transaction with a silent ROLLBACK). Work whose failure the caller means to survive runs under
// trySavepoint() or tryOptional().
class TransactionGuard
{
public:
    explicit TransactionGuard(QSqlDatabase db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throws DbError (after rolling back) when a statement failed inside the transaction.
    void commit();
    void rollback();
    bool isOpen() const { return m_open; }

    // Holds MAX + 1 numbering of the named counter until the transaction ends.
    void lockCounter(const QString &counter);
    // The counter's lock shared until the transaction ends: work on one member of a class of records
    // holds the class's lock shared, work on all of them holds it alone (lockCounter).
    void lockCounterShared(const QString &counter);
    // True when this transaction holds the counter's lock alone (taken outside a savepoint).
    bool holdsAlone(const QString &counter) const;

    // Runs work under a savepoint: a failure inside is undone and swallowed, the transaction goes on.
    // Returns false when the work failed.
    bool trySavepoint(const std::function<void()> &work);
    // Work whose failure the caller ignores (a re-read for show): under a savepoint of the innermost
    // open transaction of the connection, or alone when none is open. Returns false when it failed.
    static bool tryOptional(const QSqlDatabase &db, const std::function<void()> &work);

    // Inserts a row under a MAX + 1 number: the counter is locked before `first` reads the highest
    // number, and a number taken anyway (a duplicate key) moves on to the following one, up to five
    // tries. Returns the number used; any other failure is thrown.
    QString insertNumbered(const QString &counter, const std::function<QString()> &first,
                           const std::function<QString(const QString &)> &following,
                           const std::function<void(const QString &)> &insert);

    // True while a guard has a transaction open on the connection.
    static bool anyOpen(const QSqlDatabase &db);
    // Rolls back the innermost open guard's transaction on the connection now (an error is being
    // reported inside its scope).
    static void rollbackInnermost(const QSqlDatabase &db);
    // A statement failed on the connection: the innermost open transaction there is marked failed
    // (its commit() will throw), and keeps the statement until it has ended, as PostgreSQL refuses to
    // free a statement inside a failed transaction. Freed at once when no transaction is open there.
    static void keepFailedStatement(const QSqlDatabase &db, std::unique_ptr<QSqlQuery> failed);

    // The statement of that text prepared once for the rest of the transaction, for work that runs the
    // same few statements thousands of times (execKept in SqlExec.h); created empty on first use.
    QSqlQuery &keptStatement(const QString &sql, bool *created);
    // A kept statement failed: it is kept as a failed statement from now on (see keepFailedStatement).
    void dropKeptStatement(const QString &sql);

private:
    void exec(const QString &sql);
    void finishKeptStatements();
    void freeFailedStatements();
    QSqlDatabase m_db;
    bool m_open = false;
    int m_savepoints = 0;
    int m_depth = 0; // savepoints open now
    // Locks taken outside a savepoint, so held to the end: true alone, false shared.
    QHash<QString, bool> m_held;
    bool m_failed = false;
    QSqlError m_failure;                 // of the first statement that failed outside a savepoint
    TransactionGuard *m_outer = nullptr; // the guard open before this one on the same connection
    std::vector<std::unique_ptr<QSqlQuery>> m_failedStatements;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_kept;
};
