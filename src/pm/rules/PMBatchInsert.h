#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QSqlQuery;

// Appends many rows to one table through statements prepared once and run again and again, each of
// the engine's rows per statement (Dialect::rowsPerInsert, unless given). Every value is bound. Throws
// DbError with the engine's text; a statement that failed inside a transaction is kept until that
// transaction ends, as the shared statement runner does.
class PMBatchInsert
{
public:
    PMBatchInsert(QSqlDatabase db, const QString &table, const QStringList &columns,
                  int rowsPerStatement = 0);
    ~PMBatchInsert();
    PMBatchInsert(const PMBatchInsert &) = delete;
    PMBatchInsert &operator=(const PMBatchInsert &) = delete;

    // One row: a value per column, in the columns' order.
    void add(const QVariantList &row);
    // Writes the rows still waiting.
    void finish();

private:
    void run(QSqlQuery &query, int rows);
    QString statement(int rows) const;

    QSqlDatabase m_db;
    QString m_head;
    int m_width;
    int m_rowsPerStatement;
    QVariantList m_pending;
    std::unique_ptr<QSqlQuery> m_full;
};
