/*
 * Implements the report row and three forward cursors over report rows: one that runs an SQL
 * statement, one over rows already held in memory, and one over an item model's cells. Each cursor
 * builds one shared column index from its names when it is constructed and hands it to every
 * ReportRow it produces, so each row carries only its values. Callers get a cursor from the static
 * factories, call next() until it returns false, and read row() after each true.
 */
#include "report/ReportData.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/SharedConnection.h"

#include <QAbstractItemModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QVariant ReportRow::value(const QString &column) const
{
    // Checked before the lookup: a default row has no index, so indexOf would give -1 and this
    // would throw instead of answering null.
    if (m_values.isEmpty())
        return {};
    const int i = indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("The report field \"%1\" is not in its data source.").arg(column));
    return m_values.at(i);
}

std::shared_ptr<const QHash<QString, int>> ReportRow::columnIndex(const QStringList &names)
{
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < names.size(); ++i) {
        // Keys are lower-cased because indexOf lowers the name it looks up; e.g. names Id, NAME,
        // id give {id:0, name:1}, and the second id is skipped.
        const QString key = names.at(i).toLower();
        if (!index->contains(key)) // the first of two equal names wins, as in a record
            index->insert(key, i);
    }
    return index;
}

namespace
{

class QueryData : public ReportData
{
public:
    QueryData(const SqlStatement &statement, QSqlDatabase db) : m_query(db)
    {
        // Row by row where the engine allows other statements meanwhile (sub-lists, look-ups);
        // elsewhere the driver reads the result whole.
        m_query.setForwardOnly(Dialect::forDatabase(db)->streamsBesideOtherStatements());
        // Prepare, bind and exec run in this order, and any failure throws with the driver's
        // error, so a constructed cursor always holds an executed query.
        if (!m_query.prepare(statement.sql))
            throw DbError(m_query.lastError());
        for (const auto &b : statement.bindings)
            m_query.bindValue(b.first, b.second);
        if (!m_query.exec())
            throw DbError(m_query.lastError());
        const QSqlRecord record = m_query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        m_columns = ReportRow::columnIndex(names);
        // Kept so next() copies exactly this many values for every row.
        m_count = record.count();
    }
    bool next() override
    {
        if (!m_query.next()) {
            // A false next() is either the end of the result or a driver failure; only the failure
            // throws, so a broken result is not taken for the last row.
            if (m_query.lastError().isValid())
                throw DbError(m_query.lastError());
            return false;
        }
        QVector<QVariant> values(m_count);
        for (int i = 0; i < m_count; ++i)
            values[i] = m_query.value(i);
        m_row = ReportRow(m_columns, std::move(values));
        return true;
    }
    ReportRow row() const override { return m_row; }

private:
    QSqlQuery m_query;
    std::shared_ptr<const QHash<QString, int>> m_columns;
    int m_count = 0;
    ReportRow m_row;
};

class TableData : public ReportData
{
public:
    TableData(const QStringList &columns, QVector<QVector<QVariant>> rows)
        : m_columns(ReportRow::columnIndex(columns)), m_width(int(columns.size())), m_rows(std::move(rows))
    {
    }
    // Keeps advancing past the end, where row() then answers an empty row.
    bool next() override { return ++m_at < m_rows.size(); }
    ReportRow row() const override
    {
        if (m_at < 0 || m_at >= m_rows.size())
            return {};
        QVector<QVariant> values = m_rows.at(m_at);
        // Rows are padded with invalid values or cut to the column count so positions match the
        // index; e.g. columns a,b,c and row {1} give {1, invalid, invalid}.
        values.resize(m_width);
        return ReportRow(m_columns, std::move(values));
    }

private:
    std::shared_ptr<const QHash<QString, int>> m_columns;
    int m_width;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_at = -1;
};

class ModelData : public ReportData
{
public:
    // columns and names are paired by position; the model is only pointed to, never deleted here.
    ModelData(const QAbstractItemModel *model, const QVector<int> &columns, const QStringList &names,
              int role)
        : m_model(model), m_source(columns), m_columns(ReportRow::columnIndex(names)), m_role(role)
    {
    }
    bool next() override
    {
        ++m_at;
        // Models that load as they are scrolled hand over the rest here.
        if (m_at >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            const_cast<QAbstractItemModel *>(m_model)->fetchMore(QModelIndex());
        // rowCount is read again because fetchMore may have added rows.
        return m_at < m_model->rowCount();
    }
    ReportRow row() const override
    {
        QVector<QVariant> values;
        values.reserve(m_source.size());
        // values[k] comes from model column m_source[k] and is named by names[k].
        for (int c : m_source)
            values << m_model->data(m_model->index(m_at, c), m_role);
        return ReportRow(m_columns, std::move(values));
    }

private:
    const QAbstractItemModel *m_model;
    QVector<int> m_source;
    std::shared_ptr<const QHash<QString, int>> m_columns;
    int m_role;
    int m_at = -1;
};

} // namespace

std::unique_ptr<ReportData> ReportData::query(const SqlStatement &statement, QSqlDatabase db)
{
    // A default QSqlDatabase is invalid, so a caller passing none gets the shared connection; if
    // that is invalid too it throws before anything is prepared.
    if (!db.isValid())
        db = sharedConnection();
    if (!db.isValid())
        throw DbError(QStringLiteral("No database connection for the report."));
    return std::make_unique<QueryData>(statement, db);
}

std::unique_ptr<ReportData> ReportData::table(const QStringList &columns, QVector<QVector<QVariant>> rows)
{
    return std::make_unique<TableData>(columns, std::move(rows));
}

std::unique_ptr<ReportData> ReportData::model(const QAbstractItemModel *model, const QVector<int> &columns,
                                              const QStringList &names, int role)
{
    return std::make_unique<ModelData>(model, columns, names, role);
}
