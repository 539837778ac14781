/*
 * Checks each row of an import file against the columns of its kind and writes the rows only when
 * nothing was refused. Importer::run builds a Run; mapHeader matches the file's headers to the
 * kind's columns, then run() picks a path by kind. Stock movements go row by row through the stock
 * service, pm-tasks groups rows by checklist, and every other kind converts all cells with value()
 * and checks keys in checkTableRows before schedules, meters or a plain insert. Refusals pile up
 * in m_out; a dry run does all the work but never commits, and a false answer from the progress
 * callback throws Cancelled, which only run() catches.
 */
#include "import/Importer.h"

#include "assets/rules/AssetRules.h"
#include "data/DatasetWriter.h"
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SqlExec.h"
#include "data/TableCatalogue.h"
#include "data/TextRules.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "inventory/rules/StockMovements.h"
#include "pm/rules/MeterRules.h"
#include "pm/rules/PMScheduleRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

using Phase = ImportOptions::Phase;

// Every key lookup in this file compares case-folded text, so "ab-1" in a file finds "AB-1" in the
// table, and two rows differing only in case are duplicates.
QString fold(const QString &key)
{
    return key.toCaseFolded();
}

// The column of the file each column of the kind is read from.
struct Mapping {
    // One entry per header cell, in file order, so the indexes stay aligned with the cells; an
    // empty or unknown header gets nullptr.
    QVector<const ImportColumn *> columns; // per column of the file; nullptr: unknown
    // Holds only the first header that names a column. A column missing from the file has no entry
    // here, which text() and headerOf() read as position -1.
    QHash<const ImportColumn *, int> position;
};

// Thrown by tell() when the progress callback answers false. Only run() catches it, so it unwinds
// out of any open TransactionGuard before that guard's commit is reached.
struct Cancelled {
};

// One pass over one file. It keeps references to the kind, file and options, so these must outlive
// it, as they do inside Importer::run. m_out gathers every refusal and the final outcome.
class Run
{
public:
    Run(QSqlDatabase db, const ImportKind &kind, const TableFile &file, const ImportOptions &options)
        : m_db(db), m_kind(kind), m_file(file), m_options(options)
    {
        // The total row count, passed to the progress callback as the denominator.
        m_out.rows = int(file.rows.size());
    }

    ImportOutcome run();

private:
    bool mapHeader();
    // The row is reported by the file's own row number, falling back to the header row for an
    // index rowNumbers lacks. The column is reported by the header as the file spelled it.
    void refuse(int row, const ImportColumn *c, const QString &key, const QString &value,
                const QString &detail = QString())
    {
        m_out.refusals.append({m_file.rowNumbers.value(row, m_file.headerRow), c ? headerOf(c) : QString(),
                               key, value, detail});
    }
    QString headerOf(const ImportColumn *c) const
    {
        // A column absent from the file is named by its English name instead.
        const int p = m_map.position.value(c, -1);
        return p >= 0 ? m_file.header.at(p) : c->name;
    }
    QString text(int row, const ImportColumn *c) const
    {
        // A column the file lacks reads as empty, so value() treats it like a blank cell: null, or
        // refused when required.
        const int p = m_map.position.value(c, -1);
        return p >= 0 ? m_file.cell(row, p).trimmed() : QString();
    }
    // At least 1, so the modulo in tell() can never divide by zero.
    int step() const { return qMax(1, m_options.progressStep); }
    // Reports only counts that are multiples of step(). With a step of 100 and 250 rows it reports
    // 100 and 200; the final 50 rows are never reported.
    void tell(Phase phase, int done)
    {
        if (m_options.progress && done > 0 && done % step() == 0 &&
            !m_options.progress(phase, done, m_out.rows))
            throw Cancelled{};
    }
    // The value of a cell as its column stores it; a refusal (and a null value) when it cannot be.
    QVariant value(int row, const ImportColumn *c, bool *ok);
    // Keys of a table column, folded, to the spelling stored.
    QHash<QString, QVariant> keysOf(const QString &table, const QString &column,
                                    const QString &textColumn = {});
    // Loads each referenced table once per run and caches it under its table, key column and text
    // column.
    const QHash<QString, QVariant> &refsOf(const ImportColumn *c);

    void checkTableRows(QVector<QVector<QVariant>> &values);
    void checkAssetParents(QVector<QVector<QVariant>> &values);
    void writeTableRows(const QVector<QVector<QVariant>> &values);
    void stockMovements();
    void pmTasks();
    void schedules(const QVector<QVector<QVariant>> &values);
    void meters(const QVector<QVector<QVariant>> &values);
    // The position of a column of the kind in a row of values.
    int at(const char *name) const
    {
        // Index of the named column within the kind's columns, found by pointer difference. The
        // name must be one of the kind's columns.
        return int(m_kind.column(QLatin1String(name)) - m_kind.columns.constData());
    }
    const ImportColumn *columnOf(const char *name) const { return m_kind.column(QLatin1String(name)); }

    QSqlDatabase m_db;
    const ImportKind &m_kind;
    const TableFile &m_file;
    const ImportOptions &m_options;
    ImportOutcome m_out;
    Mapping m_map;
    // Filled by mapHeader: only columns that have a table field and appear in the file are
    // inserted.
    QVector<const ImportColumn *> m_written; // table columns present in the file, in kind order
    // Cache for refsOf, keyed by "table.column.text".
    QHash<QString, QHash<QString, QVariant>> m_refs;
};

// Returns false, so the import stops before any row is read, when any header is unknown, repeated
// or required but missing. Every problem is recorded first, so one run reports them all.
bool Run::mapHeader()
{
    QSet<const ImportColumn *> seen;
    for (int i = 0; i < m_file.header.size(); ++i) {
        const QString h = m_file.header.at(i);
        // An empty header cell is ignored without a refusal but still takes a slot in
        // m_map.columns.
        const ImportColumn *c = h.isEmpty() ? nullptr : m_kind.column(h);
        m_map.columns << c;
        if (h.isEmpty())
            continue;
        if (!c) {
            m_out.refusals.append(
                {m_file.headerRow, h, QStringLiteral("MESSAGE_IMPORT_UNKNOWNCOLUMN"), h, {}});
        } else if (seen.contains(c)) {
            m_out.refusals.append({m_file.headerRow, h, QStringLiteral("MESSAGE_IMPORT_COLUMNTWICE"), h, {}});
        } else {
            seen.insert(c);
            m_map.position.insert(c, i);
        }
    }
    for (const ImportColumn &c : m_kind.columns) {
        if (c.required && !seen.contains(&c))
            m_out.refusals.append(
                {m_file.headerRow, c.name, QStringLiteral("MESSAGE_IMPORT_COLUMNMISSING"), {}, {}});
        // Column order here follows the kind, not the file, so inserts list columns in kind order.
        if (seen.contains(&c) && !c.field.isEmpty())
            m_written << &c;
    }
    return m_out.refusals.isEmpty();
}

// Maps each folded key to the key as stored, so a value taken from the file can be replaced by the
// table's own spelling. With a text column, the entry's text also maps to its key.
QHash<QString, QVariant> Run::keysOf(const QString &table, const QString &column, const QString &textColumn)
{
    QHash<QString, QVariant> keys;
    QSqlQuery q = execStatement(
        m_db, SqlStatement(QStringLiteral("SELECT %1%2 FROM %3")
                               .arg(TableCatalogue::sqlName(column),
                                    textColumn.isEmpty()
                                        ? QString()
                                        : QStringLiteral(", ") + TableCatalogue::sqlName(textColumn),
                                    table)));
    while (q.next()) {
        const QVariant key = q.value(0);
        // Keys that fold alike overwrite each other, so the last row read wins.
        keys.insert(fold(key.toString()), key);
        // An entry of an autonumber list is named by its text too (the first of equal texts).
        if (!textColumn.isEmpty() && !q.value(1).toString().isEmpty() &&
            !keys.contains(fold(q.value(1).toString())))
            keys.insert(fold(q.value(1).toString()), key);
    }
    return keys;
}

const QHash<QString, QVariant> &Run::refsOf(const ImportColumn *c)
{
    // Columns that refer to the same table, key and text column share a single query.
    const QString id = c->refTable + QLatin1Char('.') + c->refColumn + QLatin1Char('.') + c->refText;
    auto it = m_refs.find(id);
    if (it == m_refs.end())
        it = m_refs.insert(id, keysOf(c->refTable, c->refColumn, c->refText));
    return *it;
}

// Yes/no as a user writes it.
bool yesNoOf(const QString &text, bool *ok)
{
    // Matched after lowercasing; "-1" and "x" also count as yes.
    static const QStringList yes{QStringLiteral("yes"), QStringLiteral("y"),  QStringLiteral("true"),
                                 QStringLiteral("1"),   QStringLiteral("-1"), QStringLiteral("是"),
                                 QStringLiteral("x")};
    static const QStringList no{QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("false"),
                                QStringLiteral("0"), QStringLiteral("否")};
    // toLower does not change the Chinese words, so they must match exactly.
    const QString t = text.toLower();
    *ok = yes.contains(t) || no.contains(t);
    // Text that is in neither list returns false with *ok false; callers must check ok rather than
    // the result.
    return yes.contains(t);
}

// A number as a spreadsheet or a user writes it: "1234.5", "1,234.5" (commas grouping thousands), or
// "1234,5" (a decimal comma, as files from a semicolon-separated list hold). A comma that fits neither
// is refused rather than guessed away.
double numberOf(const QString &text, bool *ok)
{
    // "1,234.5" and "1,234" match the grouped form and lose their commas, giving 1234.5 and 1234.
    // "12,34" fails grouping because it has two digits after the comma, matches the decimal-comma
    // form and becomes 12.34. "1,2,3" matches neither and is refused.
    static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    static const QRegularExpression decimalComma(QStringLiteral("^[-+]?\\d*,\\d+$"));
    QString n = text;
    if (n.contains(QLatin1Char(','))) {
        if (grouped.match(n).hasMatch())
            n.remove(QLatin1Char(','));
        else if (decimalComma.match(n).hasMatch())
            n.replace(QLatin1Char(','), QLatin1Char('.'));
        else {
            *ok = false;
            return 0;
        }
    }
    return n.toDouble(ok);
}

// The steps run in order: blank cell, then lookup by text for an autonumber list, then conversion
// by type, then the storage check, then the parent lookup. Each failure records exactly one
// refusal and returns null with *ok false.
QVariant Run::value(int row, const ImportColumn *c, bool *ok)
{
    *ok = true;
    const QString t = text(row, c);
    // A blank optional cell is null with *ok true.
    if (t.isEmpty()) {
        if (c->required) {
            refuse(row, c, QStringLiteral("MESSAGE_NEEDDATA"), t);
            *ok = false;
        }
        return QVariant();
    }
    const auto bad = [&](const char *key) {
        refuse(row, c, QLatin1String(key), t);
        *ok = false;
        return QVariant();
    };
    // An entry of a list kept by autonumber may be named by its text.
    if (!c->refText.isEmpty()) {
        const QHash<QString, QVariant> &refs = refsOf(c);
        const auto it = refs.constFind(fold(t));
        if (it == refs.constEnd())
            return bad("MESSAGE_ERROR_DATAHASMAIN");
        return *it;
    }
    QVariant v;
    switch (c->type) {
    case ColumnType::Text:
        // The length is counted in UTF-16 code units, as QString::size does.
        if (c->length > 0 && t.size() > c->length)
            return bad("MESSAGE_ERROR_DATALARGELEN");
        v = t;
        break;
    case ColumnType::Memo:
        v = t;
        break;
    case ColumnType::Money:
    case ColumnType::Double: {
        bool good = false;
        const double d = numberOf(t, &good);
        if (!good)
            return bad("MESSAGE_ERROR_DATALARGELEN");
        v = d;
        break;
    }
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber: {
        bool good = false;
        // Parsed as a double, so "12.0" and "1e3" pass as whole numbers while "12.5" is refused.
        const double d = t.toDouble(&good);
        if (!good || std::floor(d) != d)
            return bad("MESSAGE_ERROR_DATALARGELEN");
        // Keeps the value below 2^53 (about 9.007e15), the range where a double holds every
        // integer exactly, before the cast to qlonglong.
        if (std::fabs(d) > 9e15)
            return bad("MESSAGE_INPUT_OUTOFRANGE");
        v = qlonglong(d);
        break;
    }
    case ColumnType::YesNo: {
        bool good = false;
        const bool yes = yesNoOf(t, &good);
        if (!good)
            return bad("MESSAGE_ERROR_DATALARGELEN");
        // Stored in the form yesNoValue gives, not as a plain bool.
        v = yesNoValue(yes);
        break;
    }
    case ColumnType::DateTime: {
        // The day alone, as templates and spreadsheets write it, without the general parser.
        QDateTime dt;
        // A ten-character day with dashes at positions 4 and 7 that is not a real day, such as
        // month 13, is refused here and never reaches the other parsers.
        if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
            const QDate d(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
            else
                return bad("MESSAGE_PLEASEINPUTDATE");
        }
        // Fallbacks in order: the database's field text, then "yyyy/M/d", then IsDateTimeText.
        if (!dt.isValid())
            dt = DbTime::fromFieldText(t);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        // Clears whatever a failed IsDateTimeText may have left in dt.
        if (!dt.isValid() && !IsDateTimeText(t, &dt))
            dt = QDateTime();
        if (!dt.isValid())
            return bad("MESSAGE_PLEASEINPUTDATE");
        v = dt;
        break;
    }
    }
    try {
        // A DbError with no message key is reported as out of range.
        DatasetWriter::checkStorable(c->type, v);
    } catch (const DbError &e) {
        return bad(e.messageKey().isEmpty() ? "MESSAGE_INPUT_OUTOFRANGE" : qPrintable(e.messageKey()));
    }
    // The lookup uses the trimmed cell text, not the converted value, and its result replaces the
    // value, so the parent's stored spelling or type is written.
    if (!c->refTable.isEmpty()) {
        const QHash<QString, QVariant> &refs = refsOf(c);
        const auto it = refs.constFind(fold(t));
        if (it == refs.constEnd())
            return bad("MESSAGE_ERROR_DATAHASMAIN");
        v = *it; // as the parent stores it (an autonumber list's number for its text)
    }
    return v;
}

// Fills values with one converted row per file row, indexed like the kind's columns; a refused
// cell is left null. It then checks the key or unique column against the table and against earlier
// rows, and for assets checks the warranty and the parents.
void Run::checkTableRows(QVector<QVector<QVariant>> &values)
{
    // A kind with an autonumber key is checked on its unique text column instead. One of key and
    // unique must name a column of the kind.
    const ImportColumn *keyColumn = m_kind.column(m_kind.key.isEmpty() ? m_kind.unique : m_kind.key);
    QHash<QString, QVariant> existing = keysOf(m_kind.table, keyColumn->field);
    QHash<QString, int> inFile; // folded key → row number
    const bool assets = m_kind.table == QLatin1String("base_assets");
    QDate today;
    const ImportColumn *kind = nullptr, *expiry = nullptr;
    if (assets) {
        today = AssetRules(m_db).today();
        kind = m_kind.column(QStringLiteral("Warranty_Contract"));
        expiry = m_kind.column(QStringLiteral("Warranty_ContractExpiry"));
    }
    values.resize(m_file.rows.size());
    for (int r = 0; r < m_file.rows.size(); ++r) {
        QVector<QVariant> &row = values[r];
        row.resize(m_kind.columns.size());
        for (int i = 0; i < m_kind.columns.size(); ++i) {
            const ImportColumn *c = &m_kind.columns.at(i);
            // ok is not needed here: value() records its own refusal.
            bool ok = false;
            row[i] = value(r, c, &ok);
        }
        const int k = int(keyColumn - m_kind.columns.constData());
        const QString key = row.at(k).toString();
        // A blank or refused key skips the duplicate check.
        if (!key.isEmpty()) {
            if (existing.contains(fold(key)))
                refuse(r, keyColumn, QStringLiteral("MESSAGE_DATAHASEXISTS"), key);
            else if (inFile.contains(fold(key)))
                refuse(r, keyColumn, QStringLiteral("MESSAGE_DATAHASEXISTS"), key,
                       QStringLiteral("row %1").arg(inFile.value(fold(key))));
            else
                inFile.insert(fold(key), m_file.rowNumbers.at(r));
        }
        if (assets) {
            const QVariant kindValue = row.at(int(kind - m_kind.columns.constData()));
            const QVariant expiryValue = row.at(int(expiry - m_kind.columns.constData()));
            // The check takes the converted warranty kind and expiry against the rules' today, and
            // any failure is reported on the expiry column.
            const WarrantyCheck w = AssetRules::checkWarranty(kindValue, expiryValue.toDate(), today);
            if (w != WarrantyCheck::Ok)
                refuse(r, expiry, AssetRules::messageKey(w), text(r, expiry));
        }
        tell(Phase::Checking, r + 1);
    }
    // Runs after every row has been converted, because a parent may be named by a later row.
    if (assets)
        checkAssetParents(values);
}

// Parents may come in any row, or be assets already stored; a chain of parents may not close a loop.
void Run::checkAssetParents(QVector<QVector<QVariant>> &values)
{
    const ImportColumn *parentColumn = m_kind.column(QStringLiteral("Parent"));
    // Without a Parent column in the file there is nothing to check, and writeTableRows writes no
    // links.
    if (!m_map.position.contains(parentColumn))
        return;
    const int p = int(parentColumn - m_kind.columns.constData());
    // Assets are keyed by m_kind.key, so that key must name a column.
    const int k = int(m_kind.column(m_kind.key) - m_kind.columns.constData());
    const QHash<QString, QVariant> stored =
        keysOf(QStringLiteral("base_assets"), QStringLiteral("AssetNumber"));
    QHash<QString, int> rowOf; // folded number → row index of the file
    // If two rows share a number, the later index wins; the duplicate itself was already refused.
    for (int r = 0; r < values.size(); ++r)
        if (!values.at(r).at(k).toString().isEmpty())
            rowOf.insert(fold(values.at(r).at(k).toString()), r);
    QVector<int> parentRow(values.size(), -1); // the row of the file that is the parent
    for (int r = 0; r < values.size(); ++r) {
        const QString parent = values.at(r).at(p).toString();
        if (parent.isEmpty())
            continue;
        // An asset naming itself as parent is a loop of one.
        if (fold(parent) == fold(values.at(r).at(k).toString())) {
            refuse(r, parentColumn, QStringLiteral("MESSAGE_IMPORT_PARENTLOOP"), parent);
            continue;
        }
        // The parent must be a row of this file or an asset already stored.
        if (!rowOf.contains(fold(parent)) && !stored.contains(fold(parent))) {
            refuse(r, parentColumn, QStringLiteral("MESSAGE_ERROR_DATAHASMAIN"), parent);
            continue;
        }
        // Written as the parent spells its own number.
        const auto inFile = rowOf.constFind(fold(parent));
        // A parent in the file wins over a stored one, and its row is recorded so loops can be
        // found.
        if (inFile != rowOf.constEnd()) {
            parentRow[r] = *inFile;
            // The child's Parent value is replaced by the parent row's key as written, so the link
            // matches the parent exactly.
            values[r][p] = values.at(*inFile).at(k);
        } else {
            values[r][p] = stored.value(fold(parent));
        }
    }
    // Each row's chain of parents among the file's rows is walked once: a chain that comes back to a
    // row of its own walk is a loop, and every row on the loop is refused.
    enum { Unseen, OnWalk, Done };
    // A three-state walk along the parent links. With rows 0→1, 1→2 and 2→1, the walk from row 0
    // marks 0, 1 and 2 and then reaches row 1 still OnWalk, so only rows 1 and 2, from row 1's
    // place in the walk onward, are refused.
    QVector<int> state(values.size(), Unseen);
    for (int r = 0; r < values.size(); ++r) {
        QVector<int> walk;
        int at = r;
        // Stops at a stored parent (-1) or at a row an earlier walk finished, so each row is
        // walked once and the whole check is linear.
        while (at >= 0 && state.at(at) == Unseen) {
            state[at] = OnWalk;
            walk << at;
            at = parentRow.at(at);
        }
        if (at >= 0 && state.at(at) == OnWalk)
            for (int i = int(walk.indexOf(at)); i < walk.size(); ++i)
                refuse(walk.at(i), parentColumn, QStringLiteral("MESSAGE_IMPORT_PARENTLOOP"),
                       text(walk.at(i), parentColumn));
        // Marking the walk done keeps later walks from refusing the same loop again.
        for (int w : walk)
            state[w] = Done;
    }
}

// Rows go in as multi-row INSERTs, one prepared statement run again and again: far fewer round trips
// than a statement per row. Few values per statement: the SQLite driver looks each bound value up
// among all the statement's placeholders, so the cost of a statement grows with their square.
void insertRows(QSqlDatabase db, const QString &table, const QStringList &columns,
                const QVector<ColumnType> &kinds, const QVector<QVector<QVariant>> &rows,
                const std::function<void(int)> &done)
{
    if (rows.isEmpty())
        return;
    // About 240 placeholders per statement: 7 columns give 34 rows per statement (238 values), and
    // 300 columns give 1.
    const int perStatement = qMax(1, 240 / int(qMax<qsizetype>(1, columns.size())));
    QStringList names;
    for (const QString &c : columns)
        names << TableCatalogue::sqlName(c);
    // One "(?,?,…)" group per row, repeated n times after the INSERT head.
    const QString one = QStringLiteral("(") +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QStringLiteral(")");
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QLatin1Char(',')));
    std::unique_ptr<QSqlQuery> full;
    int fullRows = 0;
    for (int from = 0; from < rows.size(); from += perStatement) {
        const int n = int(qMin<qsizetype>(perStatement, rows.size() - from));
        // Prepares again only when the batch size changes. For 100 rows of 34 per statement the
        // batches are 34, 34 and 32, so the statement is prepared twice.
        if (!full || fullRows != n) {
            full = std::make_unique<QSqlQuery>(db);
            fullRows = n;
            if (!full->prepare(head + QStringList(n, one).join(QLatin1Char(',')))) {
                const DbError error(full->lastError());
                // The failed query is handed to the guard, and its ownership moves there, before
                // the error is thrown.
                TransactionGuard::keepFailedStatement(db, std::move(full));
                throw error;
            }
        }
        int i = 0;
        for (int r = from; r < from + n; ++r)
            for (int c = 0; c < columns.size(); ++c)
                full->bindValue(i++, DatasetWriter::boundValue(kinds.at(c), rows.at(r).at(c)));
        if (!full->exec()) {
            const DbError error(full->lastError());
            TransactionGuard::keepFailedStatement(db, std::move(full));
            throw error;
        }
        // Tells the caller how many rows have been inserted so far.
        done(from + n);
    }
}

// Inserts the table rows in the transaction run() opened, then for assets with a Parent column
// adds one link row per child that has a parent.
void Run::writeTableRows(const QVector<QVector<QVariant>> &values)
{
    QStringList columns;
    QVector<ColumnType> kinds;
    QVector<int> from;
    for (const ImportColumn *c : m_written) {
        columns << c->field;
        kinds << c->type;
        // The index in the kind's value rows that each written column is taken from.
        from << int(c - m_kind.columns.constData());
    }
    const bool assets = m_kind.table == QLatin1String("base_assets");
    const ImportColumn *parentColumn = assets ? m_kind.column(QStringLiteral("Parent")) : nullptr;
    // Parents are written only when the file has a Parent column.
    const bool parents = parentColumn && m_map.position.contains(parentColumn);
    const int p = parentColumn ? int(parentColumn - m_kind.columns.constData()) : -1;
    if (parents) {
        // base_assets.Parent repeats the parent of the link row.
        columns << QStringLiteral("Parent");
        kinds << ColumnType::Text;
        from << p;
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(values.size());
    for (const QVector<QVariant> &v : values) {
        QVector<QVariant> row;
        row.reserve(from.size());
        for (int i : from)
            row << v.at(i);
        rows << row;
    }
    int written = 0;
    // Turns batch ends into step-sized reports. With a step of 100 and batches of 34, done reaches
    // 34, 68, then 102, and 100 is reported at 102.
    insertRows(m_db, m_kind.table, columns, kinds, rows, [&](int done) {
        for (; written + step() <= done; written += step())
            tell(Phase::Writing, written + step());
    });
    if (!parents)
        return;
    const int k = int(m_kind.column(m_kind.key) - m_kind.columns.constData());
    QVector<QVector<QVariant>> links;
    // Each link row is (parent as its row spells it, child key), written after every asset row.
    for (const QVector<QVariant> &v : values)
        if (!v.at(p).toString().isEmpty())
            links << QVector<QVariant>{v.at(p), v.at(k)};
    insertRows(m_db, QStringLiteral("dict_assetsibling"),
               {QStringLiteral("AssetNo"), QStringLiteral("Sibling")}, {ColumnType::Text, ColumnType::Text},
               links, [](int) {});
}

// ---------------------------------------------------------------- stock movements

enum class MoveKind { None, Receipt, Issue, Return, Adjustment };

// Accepts the English and Chinese words after trimming and lowercasing; anything else gives None,
// which the caller refuses.
MoveKind moveKindOf(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("receipt") || w == QLatin1String("receive") || w == QStringLiteral("入库") ||
        w == QStringLiteral("收货") || w == QStringLiteral("接收"))
        return MoveKind::Receipt;
    if (w == QLatin1String("issue") || w == QStringLiteral("发料") || w == QStringLiteral("领用") ||
        w == QStringLiteral("出库"))
        return MoveKind::Issue;
    if (w == QLatin1String("return") || w == QStringLiteral("退库") || w == QStringLiteral("退料") ||
        w == QStringLiteral("退回"))
        return MoveKind::Return;
    if (w == QLatin1String("adjustment") || w == QLatin1String("adjust") || w == QStringLiteral("调整") ||
        w == QStringLiteral("盘点调整"))
        return MoveKind::Adjustment;
    return MoveKind::None;
}

// The column a refusal of the stock service belongs to.
QString columnOfKey(const QString &key)
{
    // A stock-service refusal key not listed here is put on the Quantity column.
    static const QHash<QString, QString> columns{
        {QStringLiteral("MESSAGE_CHOOSESTOCK"), QStringLiteral("StockNo")},
        {QStringLiteral("MESSAGE_PLEASEINPUTDATE"), QStringLiteral("Date")},
        {QStringLiteral("MESSAGE_PLEASEINPUTPRICE"), QStringLiteral("UnitPrice")},
        {QStringLiteral("MESSAGE_AVERAGEPRICEDIVZERO"), QStringLiteral("UnitPrice")},
        {QStringLiteral("MESSAGE_PLEASEINPUTVENDOR"), QStringLiteral("Vendor")},
        {QStringLiteral("MESSAGE_WONOORDEPTNOINPUT"), QStringLiteral("WorkOrderNo")},
        {QStringLiteral("MESSAGE_NOAHTHORISE"), QStringLiteral("Kind")},
    };
    return columns.value(key, QStringLiteral("Quantity"));
}

// Sends each row to the stock service inside one transaction that locks all parts first. The
// transaction is committed only when no row was refused and the run is not dry; otherwise nothing
// is kept.
void Run::stockMovements()
{
    const auto c = [this](const char *name) { return m_kind.column(QLatin1String(name)); };
    const ImportColumn *stockNo = c("StockNo"), *date = c("Date"), *kindColumn = c("Kind"),
                       *qty = c("Quantity"), *price = c("UnitPrice"), *wo = c("WorkOrderNo"),
                       *dept = c("Department"), *vendor = c("Vendor"), *po = c("PONo"),
                       *remarks = c("Remarks");
    // Adjustments are authorised by the employee's Adjustment flag; with no employee given, they
    // are not.
    bool authorised = false;
    if (!m_options.asEmployee.isEmpty())
        authorised = isYes(
            firstValue(m_db, SqlStatement("SELECT Adjustment FROM base_employees WHERE EmployeeNO = :no")
                                 .bind(QStringLiteral(":no"), m_options.asEmployee)));
    // Loaded once and checked by folded key, because these two columns do not go through a ref
    // lookup in value().
    const QHash<QString, QVariant> suppliers =
        keysOf(QStringLiteral("dict_suppliers"), QStringLiteral("SupplierNo"));
    const QHash<QString, QVariant> orders =
        keysOf(QStringLiteral("wo_PurchaseOrder"), QStringLiteral("PONo"));

    // One lock over all parts: a lock a part held by one transaction costs PostgreSQL bookkeeping on
    // every later statement of it.
    TransactionGuard tx(m_db);
    StockMovements::lockAllParts(tx);

    for (int r = 0; r < m_file.rows.size(); ++r) {
        // The refusal count before this row, used to tell whether this row added any.
        const int before = int(m_out.refusals.size());
        bool ok = false;
        // The ok results are ignored because every refusal is already in m_out; a refused cell
        // reads as null, which converts to empty or zero.
        const QString part = value(r, stockNo, &ok).toString();
        const QDate day = value(r, date, &ok).toDate();
        const MoveKind kind = moveKindOf(text(r, kindColumn));
        if (kind == MoveKind::None && !text(r, kindColumn).isEmpty())
            refuse(r, kindColumn, QStringLiteral("MESSAGE_IMPORT_UNKNOWNMOVEMENT"), text(r, kindColumn));
        else if (kind == MoveKind::None)
            refuse(r, kindColumn, QStringLiteral("MESSAGE_NEEDDATA"), QString());
        const Money quantity = Money::fromVariant(value(r, qty, &ok));
        const Money unitPrice = Money::fromVariant(value(r, price, &ok));
        const QString order = value(r, wo, &ok).toString();
        const QString department = value(r, dept, &ok).toString();
        const QString supplier = value(r, vendor, &ok).toString();
        const QString poNo = value(r, po, &ok).toString();
        const QString remark = value(r, remarks, &ok).toString();
        if (!supplier.isEmpty() && !suppliers.contains(fold(supplier)))
            refuse(r, vendor, QStringLiteral("MESSAGE_ERROR_DATAHASMAIN"), supplier);
        if (!poNo.isEmpty() && !orders.contains(fold(poNo)))
            refuse(r, po, QStringLiteral("MESSAGE_ERROR_DATAHASMAIN"), poNo);
        // A row with any refusal is not sent to the service, but progress is still reported.
        if (m_out.refusals.size() > before) {
            tell(Phase::Checking, r + 1);
            continue;
        }
        try {
            switch (kind) {
            case MoveKind::Receipt: {
                StockMovements::Receipt m;
                m.stockNo = part;
                m.date = day;
                m.poNo = poNo;
                m.vendor = supplier;
                m.quantity = quantity;
                m.price = unitPrice;
                m.remarks = remark;
                StockMovements::receive(tx, m_db, m);
                break;
            }
            case MoveKind::Issue: {
                StockMovements::Issue m;
                m.stockNo = part;
                m.date = day;
                m.workOrderNo = order;
                m.department = department;
                m.quantity = quantity;
                m.remarks = remark;
                StockMovements::issue(tx, m_db, m);
                break;
            }
            case MoveKind::Return: {
                StockMovements::Return m;
                m.stockNo = part;
                m.date = day;
                m.workOrderNo = order;
                m.department = department;
                m.quantity = quantity;
                m.comment = remark;
                StockMovements::returnToStock(tx, m_db, m);
                break;
            }
            case MoveKind::Adjustment: {
                StockMovements::Adjustment m;
                m.stockNo = part;
                m.date = day;
                m.person = m_options.asEmployee;
                m.quantity = quantity;
                m.comment = remark;
                m.authorised = authorised;
                StockMovements::adjust(tx, m_db, m);
                break;
            }
            case MoveKind::None:
                break;
            }
        } catch (const DbError &e) {
            if (e.messageKey().isEmpty())
                throw;
            const ImportColumn *at = m_kind.column(columnOfKey(e.messageKey()));
            refuse(r, at, e.messageKey(), text(r, at));
        }
        tell(Phase::Checking, r + 1);
    }
    if (m_out.refusals.isEmpty() && !m_options.dryRun) {
        tx.commit();
        m_out.written = true;
    }
}

// ---------------------------------------------------------------- PM schedules

QVariant dayOrNull(const QDate &d)
{
    // A day becomes its midnight; an invalid day becomes null.
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// Keeps null as null; any other value becomes a 64-bit integer.
QVariant intOrNull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

// Each row as the schedule screen of its kind saves it: the kind's inputs checked, the dates derived
// from them by the same rules, counter 1, no extra tasks.
void Run::schedules(const QVector<QVector<QVariant>> &values)
{
    // Target starts are compared with this date, read once for the whole file.
    const QDate lastGenerated = PmSchedules::lastGeneratedToDate(m_db);
    const QString outOfRange = QStringLiteral("MESSAGE_INPUT_OUTOFRANGE");
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < values.size(); ++r) {
        const QVector<QVariant> &v = values.at(r);
        const int before = int(m_out.refusals.size());
        const auto bad = [&](const char *column, const QString &key) {
            refuse(r, columnOf(column), key, text(r, columnOf(column)));
        };
        // A null type reads as 0, which none of the kinds below matches and the range check skips.
        const qlonglong kind = v.at(at("TypePMgen")).toLongLong();
        if (!v.at(at("TypePMgen")).isNull() && (kind < 1 || kind > 5))
            bad("TypePMgen", outOfRange);
        // Types 1 and 2 are interval kinds, 3 is the weekday-of-month kind, and 4 and 5 are
        // monthly kinds.
        const bool interval = kind == 1 || kind == 2, special = kind == 3, byMonth = kind == 4 || kind == 5;
        const QVariant asset = v.at(at("AssetNo")), location = v.at(at("PhyLocationNo"));
        // Exactly one of asset and location must be given.
        if (asset.isNull() && location.isNull())
            bad("AssetNo", QStringLiteral("MESSAGE_PLEASEINPUTASSETNO"));
        else if (!asset.isNull() && !location.isNull())
            bad("PhyLocationNo", QStringLiteral("MESSAGE_IMPORT_ASSETORLOCATION"));
        // Frequency and period default to 1 when blank.
        const int frequency = v.at(at("Frequency")).isNull() ? 1 : int(v.at(at("Frequency")).toLongLong());
        const int period = v.at(at("PeriodDays")).isNull() ? 1 : int(v.at(at("PeriodDays")).toLongLong());
        if (frequency < 1)
            bad("Frequency", outOfRange);
        // Type 4 also limits the period to at most 30 days.
        if (period < 1 || (kind == 4 && period > 30))
            bad("PeriodDays", outOfRange);
        const QVariant units = v.at(at("FreqUnits"));
        // Days between runs for interval kinds, derived from the units and the frequency; other
        // kinds use 0.
        const int days = interval ? PmSchedules::intervalDays(int(units.toLongLong()), frequency) : 0;
        // Null units with non-blank text means value() already refused the cell, so it is not
        // refused twice. The same pattern recurs below.
        if (interval && units.isNull() && text(r, columnOf("FreqUnits")).isEmpty())
            bad("FreqUnits", QStringLiteral("MESSAGE_NEEDDATA"));
        else if (interval && days > 0 && period > days)
            bad("PeriodDays", QStringLiteral("MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS"));
        QDate start = v.at(at("TargetStartDate")).toDate();
        const QVariant week = v.at(at("WeekofMonth")), weekday = v.at(at("DayofWeek")),
                       year = v.at(at("YearNew")), month = v.at(at("MonthNew"));
        if (special) {
            // Range of each input of the weekday kind: week 0 to 4, weekday 1 to 7, year 1900 to
            // 9999, month 1 to 12.
            const struct {
                const char *column;
                const QVariant &value;
                int low, high;
            } inputs[] = {{"WeekofMonth", week, 0, 4},
                          {"DayofWeek", weekday, 1, 7},
                          {"YearNew", year, 1900, 9999},
                          {"MonthNew", month, 1, 12}};
            for (const auto &in : inputs) {
                if (in.value.isNull() && text(r, columnOf(in.column)).isEmpty())
                    bad(in.column, QStringLiteral("MESSAGE_NEEDDATA"));
                else if (!in.value.isNull() &&
                         (in.value.toLongLong() < in.low || in.value.toLongLong() > in.high))
                    bad(in.column, outOfRange);
            }
            // The weekday rule sets the target start of this kind; the file's is not asked for.
            start = m_out.refusals.size() > before
                        ? QDate()
                        : PmSchedules::NthWeekdayOfMonth(int(year.toLongLong()), int(month.toLongLong()),
                                                         int(weekday.toLongLong()), int(week.toLongLong()));
        } else if (!v.at(at("TypePMgen")).isNull() && !start.isValid() &&
                   text(r, columnOf("TargetStartDate")).isEmpty()) {
            bad("TargetStartDate", QStringLiteral("MESSAGE_NEEDDATA"));
        }
        // For the weekday kind the file gave no start, so the refusal is put on YearNew instead.
        if (start.isValid() && !PmSchedules::passesLastGeneration(start, lastGenerated))
            bad(special ? "YearNew" : "TargetStartDate", QStringLiteral("MESSAGE_TARGETSTARTDATEISBELOW"));
        if (m_out.refusals.size() > before)
            continue;
        const QString kindText = QString::number(kind);
        QDate next, first;
        // Type 1 gets an interval next date, type 3 a weekday one and types 4 and 5 a monthly one;
        // type 2 leaves next invalid, so it is written as null.
        if (kind == 1)
            next = PmSchedules::nextDateInterval(start, days);
        else if (special)
            next = PmSchedules::nextDateSpecial(start, frequency, int(weekday.toLongLong()),
                                                int(week.toLongLong()));
        else if (byMonth)
            next = PmSchedules::nextDateByMonth(start, frequency);
        // For interval kinds the start date is one interval before the target: 30 days of interval
        // puts it 30 days before the target start.
        first = interval ? start.addDays(-days) : start;
        const QVariant active = v.at(at("PMActive"));
        // The order must match the column list of the insert below. TypePM is "1" for an asset and
        // "2" for a location, WorkTypeID defaults to 2, PMCounter and PMMultiple are 1 and 0, and
        // PMActive defaults to -1.
        rows << QVector<QVariant>{
            v.at(at("PMNo")),
            v.at(at("PMName")),
            kindText,
            asset.isNull() ? QStringLiteral("2") : QStringLiteral("1"),
            asset,
            location,
            v.at(at("ChecklistNo")),
            v.at(at("WorkTypeID")).isNull() ? QVariant(2) : v.at(at("WorkTypeID")),
            v.at(at("PMWOTrade")),
            interval ? units : QVariant(),
            frequency,
            period,
            dayOrNull(first),
            dayOrNull(start),
            dayOrNull(PmSchedules::targetCompletion(kindText, start, period)),
            dayOrNull(next),
            special ? intOrNull(week) : QVariant(),
            special ? intOrNull(weekday) : QVariant(),
            special ? intOrNull(year) : QVariant(),
            special ? intOrNull(month) : QVariant(),
            1,
            0,
            active.isNull() ? -1 : active,
        };
    }
    // Refusals from checkTableRows count too, so a single one stops every row.
    if (!m_out.refusals.isEmpty())
        return;
    using T = ColumnType;
    // The transaction is opened here because run() returns before opening its own for this kind.
    TransactionGuard tx(m_db);
    int written = 0;
    insertRows(
        m_db, m_kind.table,
        {QStringLiteral("PMNo"),        QStringLiteral("PMName"),          QStringLiteral("TypePMgen"),
         QStringLiteral("TypePM"),      QStringLiteral("AssetNo"),         QStringLiteral("PhyLocationNo"),
         QStringLiteral("ChecklistNo"), QStringLiteral("WorkTypeID"),      QStringLiteral("PMWOTrade"),
         QStringLiteral("FreqUnits"),   QStringLiteral("Frequency"),       QStringLiteral("PeriodDays"),
         QStringLiteral("StartDate"),   QStringLiteral("TargetStartDate"), QStringLiteral("TargetCompDate"),
         QStringLiteral("NextDate"),    QStringLiteral("WeekofMonth"),     QStringLiteral("DayofWeek"),
         QStringLiteral("YearNew"),     QStringLiteral("MonthNew"),        QStringLiteral("PMCounter"),
         QStringLiteral("PMMultiple"),  QStringLiteral("PMActive")},
        {T::Text,    T::Text,    T::Text,    T::Text,    T::Text,     T::Text,     T::Text,     T::Integer,
         T::Integer, T::Integer, T::Integer, T::Integer, T::DateTime, T::DateTime, T::DateTime, T::DateTime,
         T::Integer, T::Integer, T::Integer, T::Integer, T::Integer,  T::Integer,  T::Integer},
        rows, [&](int done) {
            for (; written + step() <= done; written += step())
                tell(Phase::Writing, written + step());
        });
    if (!m_options.dryRun) {
        tx.commit();
        m_out.written = true;
    }
}

// ---------------------------------------------------------------- meters

std::optional<double> optionalNumber(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<int> wholeOf(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(int(v.toLongLong()));
}

// Each row checked as the meter editor checks a new meter, then saved by the editor's own save inside
// the one transaction.
void Run::meters(const QVector<QVector<QVariant>> &values)
{
    // Used to refuse a time-based meter whose target start is before today.
    const QDate today = AssetRules(m_db).today();
    const QString outOfRange = QStringLiteral("MESSAGE_INPUT_OUTOFRANGE");
    QVector<PmMeters::MeterRecord> records;
    for (int r = 0; r < values.size(); ++r) {
        const QVector<QVariant> &v = values.at(r);
        const int before = int(m_out.refusals.size());
        const auto bad = [&](const char *column, const QString &key) {
            refuse(r, columnOf(column), key, text(r, columnOf(column)));
        };
        PmMeters::MeterRecord m;
        m.meterNo = v.at(at("MeterNo")).toString();
        m.description = v.at(at("MeterDescription")).toString();
        m.assetNo = v.at(at("AssetNo")).toString();
        m.trade = v.at(at("PMWOTrade"));
        m.units = v.at(at("Units")).toString();
        // A blank meter type means incremental, and a blank PM type means actual.
        m.meterType =
            v.at(at("MeterType")).isNull() ? PmMeters::Incremental : int(v.at(at("MeterType")).toLongLong());
        m.pmKind = v.at(at("PMType")).isNull() ? PmMeters::ActualPM : int(v.at(at("PMType")).toLongLong());
        if (m.meterType != PmMeters::Threshold && m.meterType != PmMeters::Incremental)
            bad("MeterType", outOfRange);
        if (m.pmKind != PmMeters::ActualPM && m.pmKind != PmMeters::ScheduledPM)
            bad("PMType", outOfRange);
        else if (m.meterType == PmMeters::Threshold && m.pmKind == PmMeters::ScheduledPM)
            bad("PMType", QStringLiteral("MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE"));
        // A blank active cell counts as active.
        m.active = v.at(at("PMActive")).isNull() || isYes(v.at(at("PMActive")));
        // Only incremental meters can be time based; the cell is ignored otherwise.
        m.timeBased = m.meterType == PmMeters::Incremental && isYes(v.at(at("TimeBased")));
        m.lowerLimit = optionalNumber(v.at(at("Lowerlimit")));
        m.upperLimit = optionalNumber(v.at(at("UpperLimit")));
        m.lowTask = v.at(at("PMLowTaskNo")).toString();
        m.highTask = v.at(at("PMUppTaskNo")).toString();
        m.startReading = optionalNumber(v.at(at("StartMeterReading")));
        m.increment = optionalNumber(v.at(at("IncFreq")));
        m.incTask = v.at(at("PMIncTaskNo")).toString();
        m.lastPMReading = optionalNumber(v.at(at("LastPMreading")));
        m.freqUnits = wholeOf(v.at(at("FreqUnits")));
        m.frequency = wholeOf(v.at(at("Frequency")));
        m.periodDays = wholeOf(v.at(at("PeriodDays")));
        m.targetStart = v.at(at("TargetStartDate")).toDate();
        // The editor's field check runs only for a row with no refusal yet, so bad cells are not
        // reported twice.
        if (m_out.refusals.size() == before) {
            const PmMeters::FieldRefusal refusal = PmMeters::checkMeterFields(m);
            // A cell given but refused has its own refusal already; the field check names what is missing.
            if (!refusal.accepted()) {
                const ImportColumn *c = m_kind.column(refusal.field);
                // A missing-data answer for a column whose cell is not blank is skipped, because
                // value() refused that cell already.
                if (!(refusal.key == QLatin1String("MESSAGE_NEEDDATA") && c && !text(r, c).isEmpty()))
                    refuse(r, c, refusal.key, c ? text(r, c) : QString());
            } else if (m.timeBased && m.targetStart < today) {
                bad("TargetStartDate", QStringLiteral("MESSAGE_TARGETSTARTDATESHOULDBELARGERTHANCURRENT"));
            } else if (m.timeBased && *m.periodDays < 1) {
                bad("PeriodDays", outOfRange);
            }
        }
        // A time-based meter gets its dates as an interval schedule of type "1" would: next date
        // and start date one interval after and before the target start.
        if (m.timeBased && m_out.refusals.size() == before) {
            const int days = PmSchedules::intervalDays(*m.freqUnits, *m.frequency);
            m.targetComp = PmSchedules::targetCompletion(QStringLiteral("1"), m.targetStart, *m.periodDays);
            m.nextDate = PmSchedules::nextDateInterval(m.targetStart, days);
            m.startDate = m.targetStart.addDays(-days);
        }
        // Refused records are kept too; none of them is saved, because any refusal returns below.
        records << m;
    }
    if (!m_out.refusals.isEmpty())
        return;
    TransactionGuard tx(m_db);
    for (int r = 0; r < records.size(); ++r) {
        // An existing meter number is refused and the loop goes on, so every duplicate is
        // reported; the transaction is then left uncommitted.
        if (PmMeters::addMeter(tx, m_db, records.at(r), {}) == PmMeters::AddOutcome::Exists)
            refuse(r, columnOf("MeterNo"), QStringLiteral("MESSAGE_DATAHASEXISTS"), records.at(r).meterNo);
        tell(Phase::Writing, r + 1);
    }
    if (m_out.refusals.isEmpty() && !m_options.dryRun) {
        tx.commit();
        m_out.written = true;
    }
}

// ---------------------------------------------------------------- PM tasks

void Run::pmTasks()
{
    // Rows are grouped by checklist number into one task each. A task's own columns take the first
    // non-blank value any of its rows gives, and each row may add a step, a part line and an
    // assignee.
    const auto c = [this](const char *name) { return m_kind.column(QLatin1String(name)); };
    const ImportColumn *no = c("ChecklistNo"), *stepNo = c("StepNo"), *stepDesc = c("StepDescription"),
                       *part = c("PartNo"), *qty = c("PartQty"), *employee = c("EmployeeNo");
    const QVector<const ImportColumn *> own{c("CheckListName"), c("EstimatedLaborHours"), c("Tasks"),
                                            c("SafetyNo"), c("SafetyDesc")};
    // Checklist numbers already stored; a task using one of them is refused on its first row only.
    const QHash<QString, QVariant> existing = keysOf(m_kind.table, QStringLiteral("ChecklistNo"));

    // Per task: its key as first spelled, its own values, the file row number that set each one,
    // and the step numbers, parts and employees already seen.
    struct Task {
        QVariant no;
        QVector<QVariant> own;
        QVector<int> ownRow; // the row that gave each of the task's own values
        QSet<qlonglong> steps;
        QSet<QString> parts, employees;
    };
    QHash<QString, int> taskOf;
    QVector<Task> tasks;
    QVector<QVector<QVariant>> steps, materials, assignees;
    for (int r = 0; r < m_file.rows.size(); ++r) {
        bool ok = false;
        const QVariant key = value(r, no, &ok);
        QVector<QVariant> values;
        for (const ImportColumn *o : own)
            values << value(r, o, &ok);
        const QVariant seq = value(r, stepNo, &ok), desc = value(r, stepDesc, &ok);
        const QVariant partNo = value(r, part, &ok), quantity = value(r, qty, &ok);
        const QVariant employeeNo = value(r, employee, &ok);
        // Reported before the skip below, so rows without a checklist still count as progress.
        tell(Phase::Checking, r + 1);
        // A row with no checklist number adds nothing; if the column is required, value() has
        // refused it already.
        if (key.isNull())
            continue;
        const QString folded = fold(key.toString());
        auto it = taskOf.find(folded);
        if (it == taskOf.end()) {
            if (existing.contains(folded))
                refuse(r, no, QStringLiteral("MESSAGE_DATAHASEXISTS"), key.toString());
            it = taskOf.insert(folded, int(tasks.size()));
            tasks.append({key, QVector<QVariant>(own.size()), QVector<int>(own.size(), -1), {}, {}, {}});
        }
        Task &t = tasks[*it];
        for (int i = 0; i < own.size(); ++i) {
            if (values.at(i).isNull())
                continue;
            if (t.ownRow.at(i) < 0) {
                t.own[i] = values.at(i);
                t.ownRow[i] = m_file.rowNumbers.at(r);
            } else if (!DatasetWriter::sameValue(t.own.at(i), values.at(i))) {
                refuse(r, own.at(i), QStringLiteral("MESSAGE_IMPORT_TASKDIFFERS"), text(r, own.at(i)),
                       QStringLiteral("row %1").arg(t.ownRow.at(i)));
            }
        }
        // A step needs its number; a number repeated within one task is refused.
        if (!seq.isNull() || !desc.isNull()) {
            if (seq.isNull())
                refuse(r, stepNo, QStringLiteral("MESSAGE_NEEDDATA"), QString());
            else if (t.steps.contains(seq.toLongLong()))
                refuse(r, stepNo, QStringLiteral("MESSAGE_DATAHASEXISTS"), text(r, stepNo));
            else {
                t.steps.insert(seq.toLongLong());
                steps << QVector<QVariant>{t.no, seq, desc};
            }
        }
        // A part line needs both the part and the quantity, and a part may appear once per task
        // (compared folded).
        if (!partNo.isNull() || !quantity.isNull()) {
            if (partNo.isNull())
                refuse(r, part, QStringLiteral("MESSAGE_NEEDDATA"), QString());
            else if (quantity.isNull())
                refuse(r, qty, QStringLiteral("MESSAGE_NEEDDATA"), QString());
            else if (t.parts.contains(fold(partNo.toString())))
                refuse(r, part, QStringLiteral("MESSAGE_DATAHASEXISTS"), text(r, part));
            else {
                t.parts.insert(fold(partNo.toString()));
                materials << QVector<QVariant>{t.no, partNo, quantity};
            }
        }
        // Each employee is assigned once per task.
        if (!employeeNo.isNull()) {
            if (t.employees.contains(fold(employeeNo.toString())))
                refuse(r, employee, QStringLiteral("MESSAGE_DATAHASEXISTS"), text(r, employee));
            else {
                t.employees.insert(fold(employeeNo.toString()));
                assignees << QVector<QVariant>{t.no, employeeNo};
            }
        }
    }
    if (!m_out.refusals.isEmpty())
        return;
    // One header row per task, in order of first appearance: the key followed by its own values.
    QVector<QVector<QVariant>> headers;
    for (const Task &t : tasks)
        headers << (QVector<QVariant>{t.no} + t.own);
    QStringList headerColumns{QStringLiteral("ChecklistNo")};
    QVector<ColumnType> headerKinds{ColumnType::Text};
    for (const ImportColumn *o : own) {
        headerColumns << o->field;
        headerKinds << o->type;
    }
    // Headers, steps, parts and assignees go in together in one transaction, headers first; every
    // child row carries the task key as first spelled.
    TransactionGuard tx(m_db);
    const auto none = [](int) {};
    insertRows(m_db, m_kind.table, headerColumns, headerKinds, headers, none);
    insertRows(m_db, QStringLiteral("pm_tasklist"),
               {QStringLiteral("CheckListNo"), QStringLiteral("SqNo"), QStringLiteral("TaskDesc")},
               {ColumnType::Text, ColumnType::Integer, ColumnType::Memo}, steps, none);
    insertRows(m_db, QStringLiteral("po_checklistInv"),
               {QStringLiteral("ChecklistNo"), QStringLiteral("PartNo"), QStringLiteral("Qty")},
               {ColumnType::Text, ColumnType::Text, ColumnType::Integer}, materials, none);
    insertRows(m_db, QStringLiteral("pm_checklistassignto"),
               {QStringLiteral("ChecklistNo"), QStringLiteral("EmployeeNo")},
               {ColumnType::Text, ColumnType::Text}, assignees, none);
    if (!m_options.dryRun) {
        tx.commit();
        m_out.written = true;
    }
}

// Header refusals return before any row is read or any transaction is opened.
ImportOutcome Run::run()
{
    if (!mapHeader())
        return m_out;
    try {
        // A kind with no table is the stock-movements kind.
        if (m_kind.table.isEmpty()) {
            stockMovements();
            return m_out;
        }
        if (m_kind.name == QLatin1String("pm-tasks")) {
            pmTasks();
            return m_out;
        }
        // Schedules, meters and plain tables all convert their cells and check their keys here
        // first.
        QVector<QVector<QVariant>> values;
        checkTableRows(values);
        if (m_kind.name == QLatin1String("pm-schedules")) {
            schedules(values);
            return m_out;
        }
        if (m_kind.name == QLatin1String("meters")) {
            meters(values);
            return m_out;
        }
        // Schedules and meters check refusals themselves; plain kinds stop here when any row was
        // refused.
        if (!m_out.refusals.isEmpty())
            return m_out;
        TransactionGuard tx(m_db);
        writeTableRows(values);
        if (!m_options.dryRun) {
            tx.commit();
            m_out.written = true;
        }
    } catch (const Cancelled &) {
        m_out.cancelled = true;
        m_out.written = false;
    }
    return m_out;
}

} // namespace

namespace Importer
{

// Refusals are sorted by file row; the sort is stable, so refusals on one row keep the order in
// which they were found.
ImportOutcome run(QSqlDatabase db, const ImportKind &kind, const TableFile &file,
                  const ImportOptions &options)
{
    Run r(db, kind, file, options);
    ImportOutcome out = r.run();
    std::stable_sort(out.refusals.begin(), out.refusals.end(),
                     [](const ImportRefusal &a, const ImportRefusal &b) { return a.row < b.row; });
    return out;
}

// Language 1 reads the Chinese caption, any other value the English one; a missing or empty
// caption falls back to the key itself.
QString messageText(QSqlDatabase db, const QString &key, int language)
{
    const QVariant v = firstValue(
        db,
        SqlStatement(QStringLiteral("SELECT %1 FROM sys_multiMessage WHERE MsgNO = :key")
                         .arg(language == 1 ? QStringLiteral("chnCaption") : QStringLiteral("engCaption")))
            .bind(QStringLiteral(":key"), key));
    return v.toString().isEmpty() ? key : v.toString();
}

} // namespace Importer
