#pragma once

#include "data/SqlStatement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QAbstractItemModel;

// One row of a report's data: values by column name, found without regard to case (PostgreSQL folds
// unquoted names to lower case, SQLite keeps them as written).
class ReportRow
{
public:
    ReportRow() = default;
    ReportRow(std::shared_ptr<const QHash<QString, int>> columns, QVector<QVariant> values)
        : m_columns(std::move(columns)), m_values(std::move(values))
    {
    }

    bool isEmpty() const { return m_values.isEmpty(); }
    bool contains(const QString &column) const { return indexOf(column) >= 0; }
    int indexOf(const QString &column) const
    {
        return m_columns ? m_columns->value(column.toLower(), -1) : -1;
    }
    // An empty row (no data yet) answers null; a row without the column throws DbError, so a misspelt
    // field fails loudly instead of printing blank.
    QVariant value(const QString &column) const;
    QVariant value(int index) const { return m_values.value(index); }
    const QVector<QVariant> &values() const { return m_values; }

    // Builds the shared column index of a result's names.
    static std::shared_ptr<const QHash<QString, int>> columnIndex(const QStringList &names);

private:
    std::shared_ptr<const QHash<QString, int>> m_columns;
    QVector<QVariant> m_values;
};

// A forward cursor over a report's rows. Reports read each row once, so a source never needs to hold
// more than the row under the cursor.
class ReportData
{
public:
    virtual ~ReportData() = default;
    // Moves to the next row; false past the last one.
    virtual bool next() = 0;
    virtual ReportRow row() const = 0;

    // A statement run on a connection (the shared connection when none is given), read row by row. Throws
    // DbError.
    static std::unique_ptr<ReportData> query(const SqlStatement &statement, QSqlDatabase db = QSqlDatabase());
    // Rows held in memory.
    static std::unique_ptr<ReportData> table(const QStringList &columns, QVector<QVector<QVariant>> rows);
    // The display texts of a model's rows for the given columns, under the given names. The model must
    // outlive the cursor.
    static std::unique_ptr<ReportData> model(const QAbstractItemModel *model, const QVector<int> &columns,
                                             const QStringList &names, int role = Qt::DisplayRole);
};
