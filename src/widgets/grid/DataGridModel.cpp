/*
 * Serves the rows of a SQL statement, or of rows handed over in memory, to Qt views as a read-only
 * table. open and openRows store the source and call reload, which reads the first page plus one
 * row: a result that fits one page is held whole in m_all, while a larger one is counted in SQL
 * and its later pages are fetched by row() into a cache capped at m_maxPages. The user's sort
 * wraps the statement in an outer query ordered by field position, and footers and locate build
 * aggregate and ROW_NUMBER queries over the same wrapped statement. buildColumns maps designed or
 * automatic columns onto result fields and runs again whenever m_record changes.
 */
#include "widgets/grid/DataGridModel.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TableCatalogue.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

namespace
{

// "0", "0.00", "#,##0.00": decimals after the point, grouping when there is a comma.
bool numberFormat(const QString &format, int *decimals, bool *grouped)
{
    // The pattern takes any run of '#' and ',' then one '0', optionally followed by a point and
    // zeros, and capture 2 holds those zeros. "#,##0.00" gives 2 decimals, grouped; "0" gives 0
    // decimals from the empty capture; "0.0#" fails, so the caller falls back to other text.
    static const QRegularExpression pattern(QStringLiteral("^[#,]*0(\\.(0+))?$"));
    const QRegularExpressionMatch m = pattern.match(format);
    if (!m.hasMatch())
        return false;
    *decimals = m.captured(2).size();
    *grouped = format.contains(QLatin1Char(','));
    return true;
}

// Letters, digits and underscore join a word, so keyword matching tells ORDER apart from REORDER
// or ORDER_NO.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where the statement's final ORDER BY starts (-1 when none) and whether LIMIT, OFFSET or FETCH ends it.
void finalClauses(const QString &sql, int *orderAt, bool *limited)
{
    // One pass over the text that skips quoted text and comments and tracks parenthesis depth, so
    // only top-level keywords count. A later top-level ORDER BY replaces an earlier one, and
    // UNION, EXCEPT or INTERSECT forget both results.
    int depth = 0;
    *orderAt = -1;
    *limited = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // An opening quote jumps to the next quote of the same kind. A doubled quote such as
        // 'it''s' is read as two literals side by side, with the same outcome. An unclosed quote
        // ends the scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int close = sql.indexOf(c, i + 1);
            i = close < 0 ? sql.size() : close;
            continue;
        }
        // The scan lands on the newline, and the loop's ++i steps past it.
        if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end;
            continue;
        }
        if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Parentheses are counted before this test, so ORDER BY inside a subquery or a window
        // clause is passed over. A word is only looked at from its first character.
        if (depth != 0 || !c.isLetter() || (i > 0 && isWordChar(sql.at(i - 1))))
            continue;
        int end = i;
        while (end < sql.size() && isWordChar(sql.at(end)))
            ++end;
        const QString word = sql.mid(i, end - i).toUpper();
        // ORDER counts only when the whole word BY follows after whitespace. It clears limited, so
        // only a LIMIT, OFFSET or FETCH after the final ORDER BY marks the order as part of the
        // result.
        if (word == QLatin1String("ORDER")) {
            int next = end;
            while (next < sql.size() && sql.at(next).isSpace())
                ++next;
            if (sql.mid(next, 2).toUpper() == QLatin1String("BY") &&
                (next + 2 >= sql.size() || !isWordChar(sql.at(next + 2)))) {
                *orderAt = i;
                *limited = false;
            }
        } else if (word == QLatin1String("LIMIT") || word == QLatin1String("OFFSET") ||
                   word == QLatin1String("FETCH")) {
            *limited = true;
        } else if (word == QLatin1String("UNION") || word == QLatin1String("EXCEPT") ||
                   word == QLatin1String("INTERSECT")) {
            *orderAt = -1; // an ORDER BY before a compound belongs to a part
            *limited = false;
        }
        // Resumes at the last character of the word, so the loop's ++i moves just past it.
        i = end - 1;
    }
}

// The statement without its final ORDER BY, for counts and sums (an order there only costs time: an
// ordered subquery is read through its index row by row) and under an order of the user's. A final
// LIMIT, OFFSET or FETCH makes the order part of the result, so the text is then left as it is.
QString withoutFinalOrderBy(const QString &sql)
{
    int orderAt = -1;
    bool limited = false;
    finalClauses(sql, &orderAt, &limited);
    // "SELECT a FROM t ORDER BY a" becomes "SELECT a FROM t " plus a newline, so the callers'
    // closing parenthesis starts on a line of its own. "SELECT a FROM t ORDER BY a LIMIT 5" comes
    // back unchanged.
    return orderAt >= 0 && !limited ? sql.left(orderAt) + QLatin1Char('\n') : sql;
}

// True when a top-level LIMIT, OFFSET or FETCH follows the final ORDER BY, or appears with no
// ORDER BY after it.
bool hasFinalLimit(const QString &sql)
{
    int orderAt = -1;
    bool limited = false;
    finalClauses(sql, &orderAt, &limited);
    return limited;
}

} // namespace

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

DataGridModel::~DataGridModel() = default;

// The column count may change, so views get a full reset. Columns are rebuilt from the current
// result, so an open grid keeps its rows.
void DataGridModel::setColumns(const QVector<DataGridColumn> &columns)
{
    beginResetModel();
    m_designed = columns;
    buildColumns(m_record);
    endResetModel();
}

void DataGridModel::open(QSqlDatabase db, const SqlStatement &statement)
{
    open(db, statement, SqlStatement());
}

// m_record is cleared so that reload learns the fields from the new statement. The sort column and
// the footer choices carry over. If reload fails, the model is left closed.
void DataGridModel::open(QSqlDatabase db, const SqlStatement &statement, const SqlStatement &count)
{
    m_countStatement = count;
    m_inMemory = false;
    m_memoryRows.clear();
    m_db = db;
    m_statement = statement;
    m_record = QSqlRecord(); // the fields come from this statement
    reload(true);
}

// No database is kept, so every later read, sort and footer works on m_memoryRows.
void DataGridModel::openRows(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    m_inMemory = true;
    m_memoryRows = rows;
    m_db = QSqlDatabase();
    m_statement = SqlStatement();
    // Each field takes the type of its first value, for the alignment and the export.
    m_record = QSqlRecord();
    for (int f = 0; f < fields.size(); ++f) {
        // A field whose values are all null, or that has no rows, is typed as text.
        QMetaType type = QMetaType::fromType<QString>();
        for (const Row &r : rows)
            if (!r.value(f).isNull()) {
                type = r.value(f).metaType();
                break;
            }
        m_record.append(QSqlField(fields.at(f), type));
    }
    reload(true);
}

void DataGridModel::refresh()
{
    // Does nothing until a database or in-memory rows have been given. close keeps m_db, so a
    // refresh after close reads the statement again.
    if (m_db.isValid() || m_inMemory)
        reload(true);
}

// The user's order over rows in memory: the sort column, nulls first ascending; equal values keep
// their own order.
void DataGridModel::sortInMemory()
{
    // Copying the rows back first means that with no sort column the rows keep their openRows
    // order.
    m_all = m_memoryRows;
    const int field =
        m_sortColumn >= 0 && m_sortColumn < m_columns.size() ? m_columns.at(m_sortColumn).field : -1;
    if (field < 0)
        return;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // Ascending [3, null, 1] becomes [null, 1, 3], and descending gives [3, 1, null]. Two nulls
    // compare as equal, and the stable sort keeps their order.
    std::stable_sort(m_all.begin(), m_all.end(), [field, ascending](const Row &a, const Row &b) {
        const QVariant &x = a.at(field);
        const QVariant &y = b.at(field);
        if (x.isNull() || y.isNull())
            return ascending ? (x.isNull() && !y.isNull()) : (!x.isNull() && y.isNull());
        const QPartialOrdering order = QVariant::compare(x, y);
        return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
    });
}

void DataGridModel::close()
{
    // The source, the designed columns, the titles, and the sort and footer choices stay, so a
    // later refresh or open reuses them.
    beginResetModel();
    m_open = false;
    m_paged = false;
    m_count = 0;
    m_all.clear();
    m_inMemory = false;
    m_memoryRows.clear();
    m_pages.clear();
    m_recent.clear();
    m_record = QSqlRecord();
    buildColumns(m_record);
    m_footerValues.clear();
    endResetModel();
    emit footersChanged();
}

QString DataGridModel::baseSql() const
{
    // Trailing semicolons are removed so the statement can sit inside "SELECT * FROM ( ... )".
    QString sql = m_statement.sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    // A closing comment must not swallow what is added after the statement.
    if (sql.contains(QLatin1String("--")))
        sql += QLatin1Char('\n');
    return sql;
}

QString DataGridModel::quotedField(int field) const
{
    // Standard identifier quoting: a field named a"b becomes "a""b".
    QString name = m_record.fieldName(field);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The user's order: the sort column, nulls first ascending, then every other column so that rows
// with equal sort values keep one order from page to page.
QString DataGridModel::orderBy(bool byName) const
{
    const int sortField =
        m_sortColumn >= 0 && m_sortColumn < m_columns.size() ? m_columns.at(m_sortColumn).field : -1;
    if (sortField < 0)
        return {};
    auto term = [&](int field) {
        // Names are for the ROW_NUMBER window in locate, which takes no result positions.
        // Positions are 1-based. For example, a sort on field 2 of 4, ascending, gives "3 ASC
        // NULLS FIRST, 1, 2, 4".
        return byName ? QStringLiteral("karv_q.") + quotedField(field) : QString::number(field + 1);
    };
    QStringList terms;
    terms << term(sortField) + (m_sortOrder == Qt::AscendingOrder ? QStringLiteral(" ASC NULLS FIRST")
                                                                  : QStringLiteral(" DESC NULLS LAST"));
    for (int f = 0; f < m_record.count(); ++f)
        if (f != sortField)
            terms << term(f);
    return terms.join(QStringLiteral(", "));
}

SqlStatement DataGridModel::pageStatement(int offset, int limit) const
{
    SqlStatement s;
    // The order needs the fields, so before the first read the statement keeps its own order.
    // Offset 100 with limit 50 appends " LIMIT 50 OFFSET 100", and limit -1 appends no window at
    // all (streamRows).
    const QString order = m_record.isEmpty() ? QString() : orderBy(false);
    if (order.isEmpty() && limit >= 0 && hasFinalLimit(baseSql()))
        s.sql = QStringLiteral("SELECT * FROM (") + baseSql() +
                QStringLiteral(") karv_q"); // a window of its window
    else if (order.isEmpty())
        s.sql = baseSql();
    else
        s.sql = QStringLiteral("SELECT * FROM (") + withoutFinalOrderBy(baseSql()) +
                QStringLiteral(") karv_q ORDER BY ") + order;
    if (limit >= 0)
        s.sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    s.bindings = m_statement.bindings;
    return s;
}

// Appends every remaining row of the query to rows without clearing it.
void DataGridModel::readInto(QSqlQuery &query, QVector<Row> &rows) const
{
    const int fields = query.record().count();
    while (query.next()) {
        Row r(fields);
        for (int i = 0; i < fields; ++i)
            r[i] = query.value(i);
        rows.append(r);
    }
}

void DataGridModel::reload(bool recount)
{
    // The reset spans the whole read, so views never see a half-built state. With recount false,
    // which is how sort calls it, the footers are not worked out again.
    WaitCursor wait;
    beginResetModel();
    m_all.clear();
    m_pages.clear();
    m_recent.clear();
    if (m_inMemory) {
        buildColumns(m_record);
        // The new rows may have fewer fields, so a sort column past the end is dropped.
        if (m_sortColumn >= m_columns.size())
            m_sortColumn = -1;
        sortInMemory();
        m_paged = false;
        m_count = int(m_all.size());
        m_open = true;
        endResetModel();
        if (recount)
            computeFooters();
        return;
    }
    try {
        // A sort needs the fields before the first read: the statement's own order otherwise.
        if (m_sortColumn >= 0 && m_record.isEmpty()) {
            // LIMIT 0 returns no rows, only the fields and their types.
            SqlStatement fields(QStringLiteral("SELECT * FROM (") + withoutFinalOrderBy(baseSql()) +
                                QStringLiteral(") karv_q LIMIT 0"));
            fields.bindings = m_statement.bindings;
            QSqlQuery probe = execStatement(m_db, fields);
            m_record = probe.record();
            buildColumns(m_record);
            if (m_sortColumn >= m_columns.size())
                m_sortColumn = -1;
        }
        // The first page and one row more: a result that fits one page is held whole, a larger one is
        // paged and counted, so the first screen never waits for the rest of the rows.
        const bool wasPaged = m_paged;
        // With 50 rows a page, reading 50 rows holds them whole with a count of 50. Reading 51
        // makes the result paged, runs a count query, and the extra row is cut off by the resize
        // below.
        QSqlQuery q = execStatement(m_db, pageStatement(0, m_pageSize + 1));
        const QSqlRecord record = q.record();
        QVector<Row> rows;
        readInto(q, rows);
        // An empty SQLite result knows fewer types than the probe did.
        if (!rows.isEmpty() || m_record.count() != record.count())
            m_record = record;
        if (rows.size() <= m_pageSize) {
            m_paged = false;
            m_all = rows;
            m_count = rows.size();
        } else {
            m_paged = true;
            // A sort does not change the row count, so a paged result is counted again only on
            // open or refresh, or when it was not paged before.
            if (recount || !wasPaged) {
                SqlStatement count(QStringLiteral("SELECT COUNT(*) FROM (") + withoutFinalOrderBy(baseSql()) +
                                   QStringLiteral(") karv_q"));
                count.bindings = m_statement.bindings;
                // A count statement given to open replaces the generated one, bindings included.
                if (!m_countStatement.sql.isEmpty())
                    count = m_countStatement;
                QSqlQuery c = execStatement(m_db, count);
                m_count = c.next() ? c.value(0).toInt() : 0;
            }
            rows.resize(m_pageSize);
            m_pages.insert(0, rows);
            m_recent << 0;
        }
        buildColumns(m_record);
        m_open = true;
    } catch (const DbError &) {
        m_open = false;
        m_paged = false;
        m_count = 0;
        buildColumns(m_record);
        endResetModel();
        throw;
    }
    endResetModel();
    if (recount)
        computeFooters();
}

// Without designed columns there is one column per field, and a title set through setHeaderData is
// found again by lower-case name. A designed column whose field is not in the result gets field -1
// and shows empty cells.
void DataGridModel::buildColumns(const QSqlRecord &record)
{
    m_columns.clear();
    if (m_designed.isEmpty()) {
        for (int f = 0; f < record.count(); ++f) {
            Column c;
            c.field = f;
            // The schema's spelling: PostgreSQL reports the names folded to lower case.
            c.name = TableCatalogue::spelling(record.fieldName(f));
            c.title = m_titles.value(c.name.toLower(), c.name);
            m_columns << c;
        }
        return;
    }
    for (const DataGridColumn &d : m_designed) {
        Column c;
        c.field = record.indexOf(d.field);
        c.name = d.field;
        c.title = d.title.isEmpty() ? d.field : d.title;
        c.format = d.format;
        c.width = d.width;
        c.alignment = d.alignment;
        c.shownTexts = d.shownTexts;
        m_columns << c;
    }
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

// A paged row is found by page and place. For example, row 237 with 50 rows a page is page 4, read
// from offset 200, at place 37. The page cache is mutable, so this const method can fill it.
const DataGridModel::Row *DataGridModel::row(int r) const
{
    if (r < 0 || r >= m_count)
        return nullptr;
    if (!m_paged)
        return r < m_all.size() ? &m_all.at(r) : nullptr;
    const int page = r / m_pageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        QVector<Row> rows;
        try {
            QSqlQuery q = execStatement(m_db, pageStatement(page * m_pageSize, m_pageSize));
            readInto(q, rows);
        } catch (const DbError &) {
            return nullptr; // painting cannot report; the cells stay empty and are read again later
        }
        // The oldest pages are evicted until there is room for one more, so at most m_maxPages
        // pages are held.
        while (m_recent.size() >= m_maxPages)
            m_pages.remove(m_recent.takeFirst());
        it = m_pages.insert(page, rows);
    } else {
        // A hit moves the page to the end of m_recent, the most recently used place.
        m_recent.removeOne(page);
    }
    m_recent << page;
    const int at = r % m_pageSize;
    // A page shorter than expected (the rows changed since the count) gives null for the missing
    // places.
    return at < it->size() ? &it->at(at) : nullptr;
}

QVariant DataGridModel::value(int r, int column) const
{
    // Null for a column without a field, and for a row outside the result.
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).field < 0)
        return {};
    const Row *values = row(r);
    return values ? values->value(m_columns.at(column).field) : QVariant();
}

QVariant DataGridModel::value(int r, const QString &field) const
{
    // Shown columns are searched first. The record lookup also reaches fields that designed
    // columns leave out.
    const int c = fieldIndex(field);
    if (c >= 0)
        return value(r, c);
    // A field of the statement that no designed column shows.
    const int f = m_record.indexOf(field);
    const Row *values = f >= 0 ? row(r) : nullptr;
    return values ? values->value(f) : QVariant();
}

int DataGridModel::fieldIndex(const QString &field) const
{
    // Linear and case-insensitive; the first matching column wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString DataGridModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).name : QString();
}

QMetaType DataGridModel::fieldType(int column) const
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).field < 0)
        return QMetaType();
    return m_record.field(m_columns.at(column).field).metaType();
}

QString DataGridModel::formatted(const QVariant &v, const QString &format) const
{
    if (v.isNull() || !v.isValid())
        return {};
    const int type = v.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate ||
        (type == QMetaType::QString && DbTime::isStoredText(v.toString()))) {
        const QDateTime dt = DbTime::toDateTime(v);
        // A format without a '0' is taken as a date pattern. An empty or numeric-looking format
        // gives the ISO form, and a value at midnight shows only its day.
        if (!format.isEmpty() && !format.contains(QLatin1Char('0')))
            return dt.toString(format);
        // ISO forms, "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss": the pattern formatter costs more per cell.
        const QString day = dt.date().toString(Qt::ISODate);
        return dt.time() == QTime(0, 0) ? day : day + QLatin1Char(' ') + dt.time().toString(Qt::ISODate);
    }
    int decimals = 0;
    bool grouped = false;
    // For example, 1234.5 with "#,##0.00" gives "1,234.50".
    if (!format.isEmpty() && numberFormat(format, &decimals, &grouped)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) {
            // An English locale fixes the grouping to comma and the decimal mark to point,
            // whatever the system's locale is.
            const QString text = grouped ? QLocale(QLocale::English).toString(d, 'f', decimals)
                                         : QString::number(d, 'f', decimals);
            // A negative value that rounds to zero loses its sign: -0.004 with "0.00" gives
            // "-0.00", which is shown as "0.00".
            return text == QStringLiteral("-") + QString::number(0.0, 'f', decimals) ? text.mid(1) : text;
        }
    }
    // A double without a format shows up to 15 significant digits with trailing zeros dropped, so
    // 2.50 shows as 2.5.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString DataGridModel::displayText(int r, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const Column &c = m_columns.at(column);
    const QString text = formatted(value(r, column), c.format);
    // shownTexts is keyed by the formatted text, so its keys have to match the column's format.
    return c.shownTexts.isEmpty() ? text : c.shownTexts.value(text, text);
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // The edit role gives the stored value unformatted.
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Column &c = m_columns.at(index.column());
        // A designed alignment wins. Otherwise the column is right-aligned when IsNumberType
        // accepts its field's type id, and left-aligned when not.
        if (c.alignment)
            return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
        const bool number = IsNumberType(fieldType(index.column()).id());
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers number the rows from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_columns.at(section).title;
    if (role == FieldTypeRole) {
        const QMetaType t = fieldType(section);
        return t.isValid() ? QVariant(t.id()) : QVariant();
    }
    return {};
}

bool DataGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= m_columns.size())
        return false;
    // Kept by field, so titles given by the caption service survive the next open.
    const QString title = value.toString();
    m_columns[section].title = title;
    // buildColumns makes one column per designed entry in the same order, so the section number
    // also indexes m_designed. Automatic titles go into m_titles by lower-case name, which
    // buildColumns reads again.
    if (!m_designed.isEmpty())
        m_designed[section].title = title;
    else
        m_titles.insert(m_columns.at(section).name.toLower(), title);
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    // A column past the end means the statement's own order.
    if (column >= m_columns.size())
        column = -1;
    // Repeating the current sort skips a reload. Otherwise a reload(false) reads the first page in
    // the new order and keeps the row count and footers.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    if (m_open)
        reload(false);
}

void DataGridModel::setFooter(int column, FooterKind kind)
{
    if (kind == FooterKind::None)
        m_footers.remove(column);
    else
        m_footers.insert(column, kind);
    // Setting a footer works out all the footers again, not only this one.
    if (m_open)
        computeFooters();
}

bool DataGridModel::hasFooters() const
{
    return !m_footers.isEmpty();
}

void DataGridModel::computeFootersInMemory()
{
    // Mirrors the SQL footers. For the values 2, null, 4, Count gives 3 (nulls included), Sum 6,
    // Average 3, Min 2, Max 4. With only nulls, Sum is 0 and the others are null.
    for (auto it = m_footers.constBegin(); it != m_footers.constEnd(); ++it) {
        const int c = it.key();
        if (c < 0 || c >= m_columns.size())
            continue;
        const int f = m_columns.at(c).field;
        if (it.value() == FooterKind::Count) {
            // Count is the number of rows, so it works even for a column with no field.
            m_footerValues.insert(c, qlonglong(m_all.size()));
            continue;
        }
        if (f < 0)
            continue;
        double sum = 0;
        int counted = 0;
        QVariant least, most;
        for (const Row &r : m_all) {
            const QVariant &v = r.at(f);
            if (v.isNull())
                continue;
            sum += v.toDouble();
            ++counted;
            if (least.isNull() || QVariant::compare(v, least) == QPartialOrdering::Less)
                least = v;
            if (most.isNull() || QVariant::compare(v, most) == QPartialOrdering::Greater)
                most = v;
        }
        switch (it.value()) {
        case FooterKind::Sum:
            m_footerValues.insert(c, sum);
            break;
        case FooterKind::Average:
            m_footerValues.insert(c, counted > 0 ? QVariant(sum / counted) : QVariant());
            break;
        case FooterKind::Min:
            m_footerValues.insert(c, least);
            break;
        case FooterKind::Max:
            m_footerValues.insert(c, most);
            break;
        default:
            break;
        }
    }
    emit footersChanged();
}

void DataGridModel::computeFooters()
{
    m_footerValues.clear();
    if (m_inMemory) {
        computeFootersInMemory();
        return;
    }
    // All the footers go into one query. columns records, in the same order as terms, which column
    // each term belongs to, so q.value(i) lands on the right column.
    QStringList terms;
    QList<int> columns;
    for (auto it = m_footers.constBegin(); it != m_footers.constEnd(); ++it) {
        const int c = it.key();
        if (c < 0 || c >= m_columns.size())
            continue;
        const int f = m_columns.at(c).field;
        if (it.value() == FooterKind::Count) {
            terms << QStringLiteral("COUNT(*)");
        } else if (f >= 0) {
            const QString col = QStringLiteral("karv_q.") + quotedField(f);
            switch (it.value()) {
            case FooterKind::Sum:
                terms << QStringLiteral("COALESCE(SUM(%1), 0)").arg(col);
                break;
            case FooterKind::Average:
                terms << QStringLiteral("AVG(%1)").arg(col);
                break;
            case FooterKind::Min:
                terms << QStringLiteral("MIN(%1)").arg(col);
                break;
            case FooterKind::Max:
                terms << QStringLiteral("MAX(%1)").arg(col);
                break;
            default:
                // This continue inside the switch moves on to the next footer, so no column is
                // recorded without a term.
                continue;
            }
        } else {
            continue;
        }
        columns << c;
    }
    // When nothing is open or no footer applies, the values stay cleared and the signal still
    // fires.
    if (!terms.isEmpty() && m_open) {
        SqlStatement s(QStringLiteral("SELECT ") + terms.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM (") + withoutFinalOrderBy(baseSql()) +
                       QStringLiteral(") karv_q"));
        s.bindings = m_statement.bindings;
        QSqlQuery q = execStatement(m_db, s);
        if (q.next())
            for (int i = 0; i < columns.size(); ++i)
                m_footerValues.insert(columns.at(i), q.value(i));
    }
    emit footersChanged();
}

QString DataGridModel::footerText(int column) const
{
    if (!m_footerValues.contains(column) || column < 0 || column >= m_columns.size())
        return {};
    const QVariant v = m_footerValues.value(column);
    // A count shows as a plain integer, while other footers use the column's format.
    if (footer(column) == FooterKind::Count)
        return QString::number(v.toLongLong());
    return formatted(v, m_columns.at(column).format);
}

int DataGridModel::locate(int column, const QString &prefix) const
{
    if (prefix.isEmpty() || column < 0 || column >= m_columns.size() || m_columns.at(column).field < 0)
        return -1;
    // An unpaged result is searched by display text, format and shown texts included.
    if (!m_paged) {
        for (int r = 0; r < m_all.size(); ++r)
            if (displayText(r, column).startsWith(prefix, Qt::CaseInsensitive))
                return r;
        return -1;
    }
    // Numbered in the order shown; the first number whose value starts with the text.
    const QString order = orderBy(true);
    SqlStatement s(QStringLiteral("SELECT karv_rn FROM (SELECT ROW_NUMBER() OVER (") +
                   (order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order) +
                   QStringLiteral(") AS karv_rn, karv_q.* FROM (") + baseSql() +
                   QStringLiteral(") karv_q) karv_r WHERE LOWER(CAST(karv_r.") +
                   quotedField(m_columns.at(column).field) + QStringLiteral(" AS VARCHAR(4000))) LIKE ") +
                   likeOperand(QStringLiteral(":karv_prefix")) + QStringLiteral(" ORDER BY karv_rn LIMIT 1"));
    s.bindings = m_statement.bindings;
    // The prefix is lower-cased to match the LOWER applied to the column.
    s.bind(QStringLiteral(":karv_prefix"), startsWithPattern(prefix.toLower()));
    WaitCursor wait;
    QSqlQuery q = execStatement(m_db, s);
    return q.next() ? q.value(0).toInt() - 1 : -1;
}

void DataGridModel::streamRows(const std::function<bool(const QVector<QVariant> &)> &rowOut) const
{
    // Builds one output value per column in column order: null where the field is missing, and
    // replaced by its shown text when the raw value's text has a mapping.
    auto emitRow = [&](const Row &values) {
        QVector<QVariant> out(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &column = m_columns.at(c);
            if (column.field < 0)
                continue;
            out[c] = values.value(column.field);
            if (!column.shownTexts.isEmpty()) {
                const auto shown = column.shownTexts.constFind(out.at(c).toString());
                if (shown != column.shownTexts.constEnd())
                    out[c] = *shown;
            }
        }
        return rowOut(out);
    };
    // Returning false from the callback stops the stream. A closed model streams nothing.
    if (!m_open)
        return;
    if (!m_paged) {
        for (const Row &values : m_all)
            if (!emitRow(values))
                return;
        return;
    }
    // A paged result is read in one query without a window, in the order shown, and the page cache
    // is not used.
    QSqlQuery q = execStatement(m_db, pageStatement(0, -1));
    const int fields = q.record().count();
    // One buffer serves every row, since emitRow copies what it needs into out.
    Row values(fields);
    while (q.next()) {
        for (int i = 0; i < fields; ++i)
            values[i] = q.value(i);
        if (!emitRow(values))
            return;
    }
}
