/*
 * Collects rows as one flat list of values and writes them with multi-row INSERT statements whose
 * every value is a bound placeholder. Each time a full batch has gathered, `add` runs it through a
 * statement prepared once on first use and kept for later batches. `finish` writes the remainder
 * through a one-off statement sized to it. On a failed prepare or exec, the DbError is taken from
 * the query first, then the query is handed to TransactionGuard::keepFailedStatement, and then the
 * error is thrown.
 */
#include "pm/rules/PMBatchInsert.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/TransactionGuard.h"

#include <QSqlError>
#include <QSqlQuery>

// A rowsPerStatement of zero or less takes the dialect's rowsPerInsert. For a table `t` with
// columns A and B, the head is "INSERT INTO t (A, B) VALUES ".
PMBatchInsert::PMBatchInsert(QSqlDatabase db, const QString &table, const QStringList &columns,
                             int rowsPerStatement)
    : m_db(db),
      m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")))),
      m_width(int(columns.size())),
      m_rowsPerStatement(rowsPerStatement > 0 ? rowsPerStatement : Dialect::forDatabase(db)->rowsPerInsert())
{
}

PMBatchInsert::~PMBatchInsert() = default;

QString PMBatchInsert::statement(int rows) const
{
    // For width 2, statement(2) yields the head followed by "(?, ?), (?, ?)".
    const QString row = QLatin1Char('(') +
                        QStringList(m_width, QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QLatin1Char(')');
    return m_head + QStringList(rows, row).join(QStringLiteral(", "));
}

void PMBatchInsert::run(QSqlQuery &query, int rows)
{
    // Binds by position the first rows × width values of the flat pending list, row after row.
    for (int i = 0; i < rows * m_width; ++i)
        query.bindValue(i, m_pending.at(i));
    if (!query.exec()) {
        const DbError error(query.lastError());
        TransactionGuard::keepFailedStatement(m_db, std::make_unique<QSqlQuery>(std::move(query)));
        throw error;
    }
}

void PMBatchInsert::add(const QVariantList &row)
{
    m_pending += row;
    // The batch is full when the pending values reach rowsPerStatement × width; with 3 columns and
    // 100 rows per statement, that is 300 values.
    if (m_pending.size() < m_rowsPerStatement * m_width)
        return;
    if (!m_full) {
        m_full = std::make_unique<QSqlQuery>(m_db);
        if (!m_full->prepare(statement(m_rowsPerStatement))) {
            const DbError error(m_full->lastError());
            TransactionGuard::keepFailedStatement(m_db, std::move(m_full));
            throw error;
        }
    }
    run(*m_full, m_rowsPerStatement);
    m_pending.clear();
}

void PMBatchInsert::finish()
{
    // Integer division; with 100 rows per statement, 250 added rows leave 50 here, written by
    // statement(50).
    const int rows = int(m_pending.size()) / m_width;
    if (rows > 0) {
        QSqlQuery rest(m_db);
        if (!rest.prepare(statement(rows))) {
            const DbError error(rest.lastError());
            TransactionGuard::keepFailedStatement(m_db, std::make_unique<QSqlQuery>(std::move(rest)));
            throw error;
        }
        run(rest, rows);
    }
    m_pending.clear();
}
