#pragma once

#include "data/SqlStatement.h"
#include "framework/unt_CustomFunction.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVector>

// A column the form designs: the field of the statement's result it shows, its title (the caption
// service may replace it), its display format and width.
struct DataGridColumn {
    QString field;
    QString title;
    // "0", "0.00", "#,##0.00" for numbers; a date format such as "yyyy-MM-dd" for dates.
    QString format;
    int width = -1; // pixels; -1 sizes to the contents
    Qt::Alignment alignment = {};
    // Stored texts shown as others: words a seat of the other language wrote, in this seat's language.
    QHash<QString, QString> shownTexts;
};

enum class FooterKind { None, Sum, Count, Average, Min, Max };

// The read-only rows of a list statement for a data grid. Rows are read as they are shown: a small
// result is read whole, a large one in pages (LIMIT/OFFSET windows), so a list of a million rows
// opens at once on both engines. The row count, the footers and the sorting are worked out in SQL
// over the whole result.
class DataGridModel : public QAbstractTableModel, public RowStreamSource
{
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    // Designed columns; without them every field of the result is a column titled by its name, as the
    // schema spells it.
    void setColumns(const QVector<DataGridColumn> &columns);
    const QVector<DataGridColumn> &designedColumns() const { return m_designed; }
    void setPageSize(int rows) { m_pageSize = qMax(10, rows); }
    int pageSize() const { return m_pageSize; }

    // Runs the statement; the user's sort order stays. Throws DbError with the engine's text.
    void open(QSqlDatabase db, const SqlStatement &statement);
    // The same, with the statement that counts its rows when the list is paged: for a list whose joins
    // only describe its rows, a count that reads the rows' own tables.
    void open(QSqlDatabase db, const SqlStatement &statement, const SqlStatement &count);
    // Rows held in memory, the result of a computation that is not a statement: the fields by name and a
    // row of values each. Sorting, footers, search and export work on them in memory.
    void openRows(const QStringList &fields, const QVector<QVector<QVariant>> &rows);
    // Reads the same statement again.
    void refresh();
    void close();
    bool isOpen() const { return m_open; }
    const SqlStatement &statement() const { return m_statement; }
    QSqlDatabase database() const { return m_db; }
    // True when the rows are read page by page.
    bool isPaged() const { return m_paged; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // ORDER BY the column in SQL (nulls first ascending); -1 returns to the statement's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Columns by the name of their field (without regard to case); -1 when absent.
    int fieldIndex(const QString &field) const;
    QString fieldName(int column) const;
    QMetaType fieldType(int column) const;
    // The stored value of a cell (null when outside the rows).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // The value as the grid shows it.
    QString displayText(int row, int column) const;

    // Footers, computed in SQL over the whole result after every open.
    void setFooter(int column, FooterKind kind);
    FooterKind footer(int column) const { return m_footers.value(column, FooterKind::None); }
    bool hasFooters() const;
    QVariant footerValue(int column) const { return m_footerValues.value(column); }
    QString footerText(int column) const;

    // The first row, in the order shown, whose column starts with the text (without regard to
    // case); -1 when none. Throws DbError.
    int locate(int column, const QString &prefix) const;

    void streamRows(const std::function<bool(const QVector<QVariant> &)> &row) const override;

signals:
    void footersChanged();

private:
    using Row = QVector<QVariant>;
    struct Column {
        int field = -1; // position in the result, -1 when the statement lacks it
        QString name;
        QString title;
        QString format;
        int width = -1;
        Qt::Alignment alignment;
        QHash<QString, QString> shownTexts;
    };

    void reload(bool recount);
    void buildColumns(const QSqlRecord &record);
    QString baseSql() const;
    SqlStatement pageStatement(int offset, int limit) const;
    QString orderBy(bool byName) const;
    QString quotedField(int field) const;
    void readInto(QSqlQuery &query, QVector<Row> &rows) const;
    const Row *row(int r) const;
    void computeFooters();
    void computeFootersInMemory();
    void sortInMemory();
    QString formatted(const QVariant &v, const QString &format) const;

    QSqlDatabase m_db;
    SqlStatement m_statement;
    SqlStatement m_countStatement; // empty: count the statement itself
    QVector<DataGridColumn> m_designed;
    QVector<Column> m_columns;
    QHash<QString, QString> m_titles; // lower-case field → title set by the caption service
    QSqlRecord m_record;
    bool m_open = false;
    bool m_paged = false;
    int m_count = 0;
    int m_pageSize = 50; // about a screen of rows: the first read stays small
    int m_maxPages = 50;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<Row> m_all;                       // the whole result when not paged
    bool m_inMemory = false;                  // opened with openRows
    QVector<Row> m_memoryRows;                // those rows in their own order
    mutable QHash<int, QVector<Row>> m_pages; // page number → rows
    mutable QList<int> m_recent;              // pages, most recently used last
    QHash<int, FooterKind> m_footers;
    QHash<int, QVariant> m_footerValues;
};
