/*
 * Keeps a query's result in memory as rows with a cursor and Browse, Edit and Insert states, and
 * writes changes back to one table by its key. open and refresh read through buildFields, which
 * maps columns to reusable DatasetField objects and makes only the setTable table's columns
 * writable. post writes the current row, in its own transaction unless one is open; a cached
 * dataset, such as a detail with a master, only marks rows until applyUpdates, which the master's
 * post runs. Bound widgets are filled by showField and write back through writeFromWidget;
 * m_showing stops echoes.
 */
#include "Dataset.h"

#include "BlankDateEdit.h"
#include "DbTime.h"
#include "SqlExec.h"
#include "TransactionGuard.h"
#include "YesNo.h"
#include "schema/Schema.h"
#include "unt_DataModule.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>
#include <cmath>

namespace
{

// Column names both engines accept only quoted.
QString columnSql(const QString &name)
{
    // Listed names are matched in any case and returned quoted in lower case, so Order becomes
    // "order"; any other name is returned as given.
    static const QStringList reserved{QStringLiteral("index"), QStringLiteral("order"),
                                      QStringLiteral("group"), QStringLiteral("user"),
                                      QStringLiteral("desc")};
    if (reserved.contains(name.toLower()))
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    return name;
}

// Whole and fractional column kinds; bind uses these to pick an integer or a double validator.
bool isNumeric(ColumnType k)
{
    return k == ColumnType::Integer || k == ColumnType::SmallInt || k == ColumnType::AutoNumber ||
           k == ColumnType::Double || k == ColumnType::Money;
}

bool isWhole(ColumnType k)
{
    return k == ColumnType::Integer || k == ColumnType::SmallInt || k == ColumnType::AutoNumber;
}

// Guesses a kind from the driver's value type for columns that are not in the dataset's own table;
// anything not listed, strings included, counts as Text.
ColumnType kindOfField(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Double;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ColumnType::DateTime;
    case QMetaType::Bool:
        return ColumnType::YesNo;
    default:
        return ColumnType::Text;
    }
}

// PostgreSQL reports column names folded to lower case; fields keep the schema's spelling on both engines.
QString canonicalName(const QString &column)
{
    // Built once from all schema tables; when two tables spell the same name differently, the
    // first one read wins.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const QString &t : Schema::tableNames())
            for (const Schema::ColumnInfo &c : Schema::columnsOf(t))
                if (!h.contains(c.name.toLower()))
                    h.insert(c.name.toLower(), c.name);
        return h;
    }();
    // A name with any upper-case letter is taken as already spelled; an all-lower name is replaced
    // by the schema spelling, or kept if the schema lacks it, so orderdate becomes OrderDate when
    // a table declares it so.
    if (column != column.toLower())
        return column;
    return names.value(column, column);
}

// Null equals only null; values of one type use QVariant equality and mixed types are compared as
// text, so qlonglong 5 equals the string "5".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

QString numberText(const QVariant &v, ColumnType k)
{
    if (isWhole(k))
        return QString::number(v.toLongLong());
    const double d = v.toDouble();
    if (k == ColumnType::Money) {
        // Money is rounded to four decimals, then trailing zeros and a bare point are stripped:
        // 12.5 gives 12.5000 then 12.5, 3 gives 3.0000 then 3, and a tiny negative that rounds to
        // -0.0000 ends as 0 rather than -0.
        QString t = QString::number(std::round(d * 10000.0) / 10000.0, 'f', 4);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t == QLatin1String("-0") ? QStringLiteral("0") : t;
    }
    // Other fractional kinds keep 15 significant digits, in whichever of fixed or scientific
    // notation is shorter.
    return QString::number(d, 'g', 15);
}

} // namespace

// ------------------------------------------------------------------ DatasetField

QString DatasetField::componentName() const
{
    // Key under which captions are looked up: the dataset's object name followed directly by the
    // field name, with no separator.
    return m_dataset->objectName() + m_name;
}

QVariant DatasetField::value() const
{
    // With no current row, as when closed or empty, the value is null rather than an index error.
    if (m_dataset->m_current < 0 || m_dataset->m_current >= int(m_dataset->m_rows.size()))
        return QVariant();
    return m_dataset->valueAt(m_dataset->m_current, this);
}

void DatasetField::setValue(const QVariant &value)
{
    m_dataset->setFieldValue(*this, value);
}

bool DatasetField::isNull() const
{
    return value().isNull();
}

QString DatasetField::asString() const
{
    if (m_dataset->m_current < 0 || m_dataset->m_current >= int(m_dataset->m_rows.size()))
        return QString();
    return m_dataset->textAt(m_dataset->m_current, this);
}

void DatasetField::setAsString(const QString &text)
{
    // Empty text clears the field to NULL for every kind.
    if (text.isEmpty()) {
        setValue(QVariant());
        return;
    }
    QVariant v;
    bool ok = true;
    const QString t = text.trimmed();
    switch (m_kind) {
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber: {
        // Numbers are parsed in the C form first and in the default locale's form only if that
        // fails, so input typed with the locale's separators is still accepted.
        qlonglong n = t.toLongLong(&ok);
        if (!ok)
            n = QLocale().toLongLong(t, &ok);
        v = n;
        break;
    }
    case ColumnType::Double:
    case ColumnType::Money: {
        double d = t.toDouble(&ok);
        if (!ok)
            d = QLocale().toDouble(t, &ok);
        v = d;
        break;
    }
    case ColumnType::DateTime: {
        // Formats are tried from full seconds down to a bare date, which is taken at midnight, and
        // finally ISO text with a 'T' separator; the first valid one wins.
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!dt.isValid())
            dt = QDateTime::fromString(t, Qt::ISODate);
        ok = dt.isValid();
        v = dt;
        break;
    }
    case ColumnType::YesNo: {
        const QString l = t.toLower();
        // Yes is stored as -1 and no as 0; any other word fails the field.
        if (l == QLatin1String("-1") || l == QLatin1String("1") || l == QLatin1String("true") ||
            l == QLatin1String("yes"))
            v = -1;
        else if (l == QLatin1String("0") || l == QLatin1String("false") || l == QLatin1String("no"))
            v = 0;
        else
            ok = false;
        break;
    }
    case ColumnType::Text:
    case ColumnType::Memo:
        // Text keeps the caller's untrimmed string; only the parsed kinds use the trimmed copy.
        v = text;
        break;
    }
    // Unparsable input throws before the buffer is touched, so the field keeps its old value.
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid value for %2").arg(text, displayLabel()));
    setValue(v);
}

QDateTime DatasetField::asDateTime() const
{
    return DbTime::toDateTime(value());
}

QDate DatasetField::asDate() const
{
    return asDateTime().date();
}

bool DatasetField::asBool() const
{
    return isYes(value());
}

double DatasetField::asFloat() const
{
    return value().toDouble();
}

qlonglong DatasetField::asInteger() const
{
    return value().toLongLong();
}

QWidget *DatasetField::focusControl() const
{
    // Returns the first bound widget for this field, matched case-insensitively, or null; post
    // uses it to focus the field that beforePost objects to.
    for (const Dataset::Binding &b : m_dataset->m_bindings)
        if (b.widget && b.field.compare(m_name, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

// ------------------------------------------------------------------ Dataset

Dataset::Dataset(const QString &objectName, QObject *parent) : QObject(parent)
{
    setObjectName(objectName);
    // Without the global data module the handle stays a default, invalid QSqlDatabase.
    if (dm)
        m_db = dm->adocon;
}

Dataset::Dataset(const QString &objectName, QSqlDatabase db, QObject *parent)
    : QObject(parent), m_db(std::move(db))
{
    setObjectName(objectName);
}

Dataset::~Dataset()
{
    // Unlinks from both sides so neither a master nor a detail keeps a pointer to this object
    // after it is gone.
    if (m_master)
        m_master->m_details.removeAll(this);
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_master = nullptr;
}

// Records the table's schema columns by lower-case name, with type and spelling; buildFields makes
// exactly these columns writable. Key fields are the schema's primary-key columns unless the
// caller names others.
void Dataset::setTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_ownColumns.clear();
    m_ownNames.clear();
    QStringList keys;
    for (const Schema::ColumnInfo &c : Schema::columnsOf(table)) {
        m_ownColumns.insert(c.name.toLower(), c.type);
        m_ownNames.insert(c.name.toLower(), c.name);
        if (c.primaryKey)
            keys << c.name;
    }
    m_keyFields = keyFields.isEmpty() ? keys : keyFields;
}

void Dataset::setSelect(const SqlStatement &statement)
{
    m_select = statement;
}

void Dataset::open()
{
    // Reopening goes through close first, so the buffer and signals start again from the inactive
    // state.
    if (m_state != Inactive)
        close();
    QVector<Row> rows;
    readRows(rows);
    m_rows.assign(rows.begin(), rows.end());
    m_pendingDeletes.clear();
    // The cursor starts on the first row, or at -1 with bof and eof both set when nothing came
    // back.
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    setState(Browse);
    emit rowsReset();
    scrolled();
}

void Dataset::readRows(QVector<Row> &into)
{
    SqlStatement st = m_select;
    // Without a statement the whole table is read; with neither a statement nor a table there is
    // nothing to open and it throws.
    if (st.sql.trimmed().isEmpty()) {
        if (m_table.isEmpty())
            throw DbError(QStringLiteral("%1: no statement to open").arg(objectName()));
        st = SqlStatement(QStringLiteral("SELECT * FROM ") + m_table);
    }
    QSqlQuery q = ::execStatement(m_db, st);
    buildFields(q.record());
    const int width = int(m_fields.size());
    while (q.next()) {
        Row r;
        // Each row has one slot per field, look-ups included; look-up slots stay null because
        // their values are computed on read. The copy in original is what writes and key
        // conditions compare against.
        r.values.resize(width);
        for (const auto &f : m_fields)
            if (f->m_column >= 0 && !f->m_lookup)
                r.values[f->m_column] = normalise(*f, q.value(f->m_column));
        r.original = r.values;
        into.append(std::move(r));
    }
}

void Dataset::buildFields(const QSqlRecord &record)
{
    // Fields keep their settings (labels, required, tags) across re-opening; look-ups come after the
    // statement's columns.
    std::vector<std::unique_ptr<DatasetField>> old;
    old.swap(m_fields);
    m_fieldByName.clear();
    // take moves a matching field out of old, so each earlier field is reused at most once; fields
    // neither matched nor look-ups are destroyed with old when the method ends.
    auto take = [&old](const QString &name) -> std::unique_ptr<DatasetField> {
        for (auto &f : old)
            if (f && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (int i = 0; i < record.count(); ++i) {
        QString name = record.fieldName(i);
        auto own = m_ownColumns.constFind(name.toLower());
        name = own != m_ownColumns.constEnd() ? m_ownNames.value(name.toLower()) : canonicalName(name);
        // For example two Name columns from a join become Name and Name_1, and the second can
        // never be written.
        if (m_fieldByName.contains(name.toLower())) {
            name += QStringLiteral("_1"); // a joined column of the same name: display-only
            own = m_ownColumns.constEnd();
        }
        std::unique_ptr<DatasetField> f = take(name);
        const bool known = f != nullptr;
        if (!f) {
            f = std::make_unique<DatasetField>();
            f->m_name = name;
            f->m_tag = m_fieldTagDefault;
        }
        f->m_dataset = this;
        f->m_column = i;
        f->m_lookup.reset();
        // Only columns of the dataset's own table are writable, and they take the schema type; a
        // reused foreign field keeps its earlier kind, a new one is guessed from the driver type.
        f->m_writable = own != m_ownColumns.constEnd();
        if (f->m_writable)
            f->m_kind = *own;
        else if (!known)
            f->m_kind = kindOfField(record.field(i));
        m_fieldByName.insert(name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
    // Look-ups not matched by a statement column go after the columns again, with fresh indexes
    // past the last column.
    for (auto &f : old) {
        if (!f || !f->m_lookup)
            continue;
        f->m_column = int(m_fields.size());
        m_fieldByName.insert(f->m_name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
}

// Brings a driver or caller value into buffer form: NULL stays null, dates become QDateTime (a
// QDate at midnight, invalid ones null), yes/no becomes yesNoValue, whole kinds qlonglong,
// fractional kinds double, and empty text null, so an empty string and NULL compare equal.
QVariant Dataset::normalise(const DatasetField &f, const QVariant &raw) const
{
    if (raw.isNull())
        return QVariant();
    switch (f.m_kind) {
    case ColumnType::DateTime: {
        const QDateTime dt = raw.metaType().id() == QMetaType::QDate ? QDateTime(raw.toDate(), QTime(0, 0))
                                                                     : DbTime::toDateTime(raw);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::YesNo:
        return yesNoValue(isYes(raw));
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber:
        return raw.toLongLong();
    case ColumnType::Double:
    case ColumnType::Money:
        return raw.toDouble();
    case ColumnType::Text:
    case ColumnType::Memo: {
        const QString s = raw.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    return raw;
}

// The value as bound into a statement: dates through DbTime, money to four decimals, empty as NULL.
QVariant Dataset::storable(const DatasetField &f, const QVariant &v) const
{
    // Numeric and yes/no nulls are bound as null variants of the column's type; money is rounded
    // to four decimals, so 1.23456 is bound as 1.2346.
    switch (f.m_kind) {
    case ColumnType::DateTime:
        return v.isNull() ? DbTime::value(QDateTime()) : DbTime::value(v.toDateTime());
    case ColumnType::YesNo:
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(yesNoValue(isYes(v)));
    case ColumnType::Money:
        return v.isNull() ? QVariant(QMetaType::fromType<double>())
                          : QVariant(std::round(v.toDouble() * 10000.0) / 10000.0);
    case ColumnType::Double:
        return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber:
        return v.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(v.toLongLong());
    case ColumnType::Text:
    case ColumnType::Memo:
        return textOrNull(v.toString());
    }
    return v;
}

void Dataset::close()
{
    // Closing clears rows, cursor and pending deletes but keeps the fields, so their settings
    // survive the next open; showAll then blanks the bound widgets.
    if (m_state == Inactive)
        return;
    m_rows.clear();
    m_pendingDeletes.clear();
    m_current = -1;
    m_modified = false;
    m_eof = m_bof = true;
    setState(Inactive);
    emit rowsReset();
    showAll();
}

void Dataset::refresh()
{
    if (m_state == Inactive) {
        open();
        return;
    }
    // The key is taken from the original values, so a key edited but not posted still finds the
    // stored row.
    QVariantList key;
    if (m_current >= 0 && !m_keyFields.isEmpty())
        for (const QString &k : std::as_const(m_keyFields))
            if (DatasetField *f = findField(k))
                key << m_rows[m_current].original.value(f->m_column);
    const int oldPos = m_current;
    // Unsaved edits, inserts and pending deletes are discarded by the re-read.
    QVector<Row> rows;
    readRows(rows);
    m_rows.assign(rows.begin(), rows.end());
    m_pendingDeletes.clear();
    m_modified = false;
    setState(Browse);
    m_current = m_rows.empty() ? -1 : 0;
    emit rowsReset();
    if (!m_rows.empty()) {
        // When the old row is found again, locate has already moved the cursor and refreshed the
        // widgets; otherwise the old position is kept within range, so position 7 with 5 rows left
        // becomes 4.
        if (key.size() == m_keyFields.size() && !key.isEmpty() && locate(m_keyFields, key))
            return;
        m_current = qBound(0, oldPos, int(m_rows.size()) - 1);
    }
    m_eof = m_rows.empty();
    m_bof = true;
    scrolled();
}

Dataset::Row &Dataset::currentRow()
{
    // No bounds check: callers make sure m_current names a row.
    return m_rows[size_t(m_current)];
}

const Dataset::Row &Dataset::currentRow() const
{
    return m_rows[size_t(m_current)];
}

void Dataset::setState(State s)
{
    // stateChanged is emitted only for a real change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::scrolled()
{
    // Widgets are refreshed before afterScroll, so handlers see them showing the new row.
    showAll();
    emit afterScroll(this);
}

bool Dataset::checkBrowseMode()
{
    // An inserted row with no changes is dropped rather than saved; a pending edit is posted, and
    // a post refused by beforePost or the error handler returns false so the caller stays put.
    if (m_state == Insert && !m_modified) {
        cancel();
        return true;
    }
    if (isEditing())
        return post();
    return true;
}

bool Dataset::moveTo(int row)
{
    if (m_state == Inactive)
        return false;
    // Asking for the current row is not a move: it reports whether a row exists, and during
    // editing it succeeds without posting.
    if (row == m_current && !isEditing())
        return row >= 0;
    if (row == m_current && isEditing())
        return true;
    if (!checkBrowseMode())
        return false;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return false;
    }
    // Targets past either end set bof or eof and clamp to the end row, so next on the last row
    // returns false without scrolling, and prior on row 0 does the same at the start.
    m_bof = row < 0;
    m_eof = row >= int(m_rows.size());
    const int target = qBound(0, row, int(m_rows.size()) - 1);
    if (target != m_current) {
        m_current = target;
        scrolled();
    }
    return !m_bof && !m_eof;
}

bool Dataset::first()
{
    return moveTo(0);
}

bool Dataset::last()
{
    return moveTo(int(m_rows.size()) - 1);
}

bool Dataset::next()
{
    return moveTo(m_current + 1);
}

bool Dataset::prior()
{
    return moveTo(m_current - 1);
}

bool Dataset::locate(const QString &field, const QVariant &value)
{
    return locate(QStringList{field}, QVariantList{value});
}

bool Dataset::locate(const QStringList &fieldNames, const QVariantList &values)
{
    // Names and values must pair up; an unknown field name throws through field.
    if (m_state == Inactive || fieldNames.size() != values.size())
        return false;
    QVector<DatasetField *> fs;
    QVariantList wanted;
    for (int i = 0; i < fieldNames.size(); ++i) {
        DatasetField *f = field(fieldNames.at(i));
        fs << f;
        // Wanted values are normalised to each field's kind, so the string 5 searches an Integer
        // field for 5 and an empty string searches a Text field for NULL.
        wanted << normalise(*f, values.at(i));
    }
    for (int r = 0; r < int(m_rows.size()); ++r) {
        bool match = true;
        for (int i = 0; i < fs.size() && match; ++i) {
            const QVariant v = valueAt(r, fs.at(i));
            const QVariant &w = wanted.at(i);
            // Text matches case-insensitively and null only matches null; other kinds use
            // sameValue. The first matching row wins.
            if (fs.at(i)->m_kind == ColumnType::Text || fs.at(i)->m_kind == ColumnType::Memo)
                match = v.isNull()
                            ? w.isNull()
                            : !w.isNull() && v.toString().compare(w.toString(), Qt::CaseInsensitive) == 0;
            else
                match = sameValue(v, w);
        }
        if (match) {
            // Moving to a different row first settles a pending edit; if that fails the search
            // reports not found.
            if (r != m_current && !checkBrowseMode())
                return false;
            m_bof = m_eof = false;
            if (r != m_current) {
                m_current = r;
                scrolled();
            } else {
                showAll();
            }
            return true;
        }
    }
    return false;
}

void Dataset::append()
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the dataset cannot be modified").arg(objectName()));
    if (isEditing() && !checkBrowseMode())
        throw DbError(QStringLiteral("%1: the pending record could not be saved").arg(objectName()));
    // The new row is all nulls, marked New and placed at the end whatever the cursor was;
    // newRecord handlers may fill defaults while in Insert state.
    Row r;
    r.values.resize(int(m_fields.size()));
    r.status = RowStatus::New;
    m_rows.push_back(r);
    m_current = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_modified = false;
    setState(Insert);
    emit rowAdded(m_current);
    emit newRecord(this);
    m_modified = false; // defaults alone do not make a record worth saving
    scrolled();
}

void Dataset::edit()
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
    // Already editing is not an error; the read-only check comes after, so it never blocks an edit
    // in progress.
    if (isEditing())
        return;
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the dataset cannot be modified").arg(objectName()));
    // An empty dataset has no row to edit, so editing one starts an insert instead.
    if (m_rows.empty()) {
        append();
        return;
    }
    // The whole row is copied so cancel can restore it.
    m_editBackup = currentRow();
    m_modified = false;
    setState(Edit);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    // A cancelled insert removes its row and the cursor stays at that index or the new last row,
    // so cancelling the row at index 3 of 4 leaves index 2; a cancelled edit restores the backup.
    if (m_state == Insert) {
        const int gone = m_current;
        m_rows.erase(m_rows.begin() + gone);
        m_current = m_rows.empty() ? -1 : qMin(gone, int(m_rows.size()) - 1);
        if (m_current >= 0 && gone > 0 && gone >= int(m_rows.size()))
            m_current = int(m_rows.size()) - 1;
        m_modified = false;
        setState(Browse);
        emit rowRemoved(gone);
    } else {
        currentRow() = m_editBackup;
        m_modified = false;
        setState(Browse);
        emit rowChanged(m_current);
    }
    m_eof = m_bof = m_rows.empty();
    scrolled();
}

void Dataset::setFieldValue(DatasetField &f, const QVariant &v)
{
    if (!isEditing())
        throw DbError(QStringLiteral("%1: not in edit or insert state").arg(objectName()));
    // Look-up fields are computed and refuse values; other non-writable fields can change in the
    // buffer, though writeRow skips them.
    if (f.m_lookup)
        throw DbError(QStringLiteral("%1: field %2 cannot be modified").arg(objectName(), f.m_name));
    QVariant n;
    // Dates and booleans are taken as they come, with an invalid date stored as NULL; everything
    // else goes through normalise.
    if (f.m_kind == ColumnType::DateTime && v.metaType().id() == QMetaType::QDate)
        n = v.toDate().isValid() ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : QVariant();
    else if (f.m_kind == ColumnType::DateTime && v.metaType().id() == QMetaType::QDateTime)
        n = v.toDateTime().isValid() ? v : QVariant();
    else if (f.m_kind == ColumnType::YesNo && v.metaType().id() == QMetaType::Bool)
        n = yesNoValue(v.toBool());
    else
        n = normalise(f, v);
    QVariant &slot = currentRow().values[f.m_column];
    // An unchanged value neither marks the row modified nor emits any signal.
    if (sameValue(slot, n))
        return;
    slot = n;
    m_modified = true;
    emit rowChanged(m_current);
    showField(&f);
    // Look-ups that show this key follow it.
    for (const auto &other : m_fields)
        if (other->m_lookup && other->m_lookup->keyField.compare(f.m_name, Qt::CaseInsensitive) == 0)
            showField(other.get());
    emit fieldChanged(&f);
}

// Resolves a look-up by scanning the model for the first row whose key column matches the key
// field's value as text, case-insensitively, and returns that row's result column; a missing key
// field or model, a null key or no match gives null.
QVariant Dataset::lookupValue(const DatasetField &f, const QVector<QVariant> &values) const
{
    const DatasetField *key = findField(f.m_lookup->keyField);
    QAbstractItemModel *model = f.m_lookup->model;
    if (!key || !model || key->m_column < 0)
        return QVariant();
    const QVariant k = values.value(key->m_column);
    if (k.isNull())
        return QVariant();
    const QString kt = k.toString();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, f.m_lookup->keyColumn).data().toString().compare(kt, Qt::CaseInsensitive) == 0)
            return model->index(r, f.m_lookup->resultColumn).data();
    return QVariant();
}

QVariant Dataset::valueAt(int row, const DatasetField *f) const
{
    if (row < 0 || row >= int(m_rows.size()) || !f)
        return QVariant();
    const Row &r = m_rows[size_t(row)];
    // Look-ups are computed from the row on every read; stored fields are read by column, and
    // QVector::value gives null for a column beyond the row.
    if (f->m_lookup)
        return lookupValue(*f, r.values);
    return r.values.value(f->m_column);
}

QString Dataset::textAt(int row, const DatasetField *f) const
{
    const QVariant v = valueAt(row, f);
    if (v.isNull())
        return QString();
    if (f->m_lookup)
        return v.toString();
    switch (f->m_kind) {
    case ColumnType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is shown as a bare date, so dates set without a time read
        // back as yyyy-MM-dd.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case ColumnType::YesNo:
        // Yes/no shows as the number yesNoValue yields.
        return QString::number(yesNoValue(isYes(v)));
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString();
    default:
        return numberText(v, f->m_kind);
    }
}

bool Dataset::isKeyChanged() const
{
    // Compares each key field's buffer value with its original; key fields missing from the
    // statement are skipped.
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return false;
    const Row &r = currentRow();
    for (const QString &k : m_keyFields)
        if (const DatasetField *f = findField(k))
            if (!sameValue(r.values.value(f->m_column), r.original.value(f->m_column)))
                return true;
    return false;
}

bool Dataset::isNewRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].status == RowStatus::New;
}

DatasetField *Dataset::findField(const QString &name) const
{
    // Names are looked up in lower case, so field access ignores case; field throws where
    // findField returns null.
    return m_fieldByName.value(name.toLower(), nullptr);
}

DatasetField *Dataset::field(const QString &name) const
{
    DatasetField *f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
    return f;
}

void Dataset::setFieldTag(int tag)
{
    // The default tag applies to fields created later as well as to every current field;
    // captionKeys lists only fields with a tag above zero.
    m_fieldTagDefault = tag;
    for (const auto &f : m_fields)
        f->m_tag = tag;
}

void Dataset::setRequired(const QStringList &names, bool required)
{
    for (const QString &n : names)
        field(n)->setRequired(required);
}

DatasetField *Dataset::addLookupField(const QString &name, const QString &keyField, QAbstractItemModel *model,
                                      int keyColumn, int resultColumn)
{
    DatasetField *f = findField(name);
    // A new look-up field is appended after all columns and every buffered row is widened, so its
    // column index is valid in values and original.
    if (!f) {
        auto nf = std::make_unique<DatasetField>();
        nf->m_dataset = this;
        nf->m_name = name;
        nf->m_tag = m_fieldTagDefault;
        nf->m_column = int(m_fields.size());
        f = nf.get();
        m_fieldByName.insert(name.toLower(), f);
        m_fields.push_back(std::move(nf));
        for (Row &r : m_rows) {
            r.values.resize(int(m_fields.size()));
            r.original.resize(int(m_fields.size()));
        }
    }
    // An existing field of this name is turned into a look-up: read-only Text from now on.
    f->m_writable = false;
    f->m_kind = ColumnType::Text;
    f->m_lookup = std::make_unique<DatasetField::Lookup>();
    f->m_lookup->keyField = keyField;
    f->m_lookup->model = model;
    f->m_lookup->keyColumn = keyColumn;
    f->m_lookup->resultColumn = resultColumn;
    showField(f);
    return f;
}

// ------------------------------------------------------------------ writing

SqlStatement Dataset::keyCondition(const Row &row, const QString &prefix) const
{
    // Writing needs a key, and each key field must be among the columns read.
    if (m_keyFields.isEmpty())
        throw DbError(QStringLiteral("%1: table %2 has no key to write by").arg(objectName(), m_table));
    SqlStatement w;
    QStringList parts;
    int i = 0;
    for (const QString &k : m_keyFields) {
        const DatasetField *f = findField(k);
        if (!f)
            throw DbError(QStringLiteral("%1: key field '%2' is not read").arg(objectName(), k));
        // Placeholders are the prefix and a running number, such as :k0 and :k1 for two keys,
        // joined with AND; the prefix keeps them apart from the :v placeholders of the same
        // statement.
        const QString ph = QStringLiteral(":%1%2").arg(prefix).arg(i++);
        parts << columnSql(f->m_name) + QStringLiteral(" = ") + ph;
        // Rows are found by their original key values, so an update still hits the stored row
        // after its key was changed in the buffer.
        w.bind(ph, storable(*f, row.original.value(f->m_column)));
    }
    w.sql = parts.join(QStringLiteral(" AND "));
    return w;
}

void Dataset::execStatement(const SqlStatement &st, QVariant *insertId)
{
    // lastInsertId is read only when the caller asks for it.
    const QSqlQuery q = ::execStatement(m_db, st, false);
    if (insertId)
        *insertId = q.lastInsertId();
}

void Dataset::writeRow(Row &row, bool inserting)
{
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("%1: no table to write").arg(objectName()));
    if (inserting) {
        SqlStatement st;
        QStringList cols, phs;
        const DatasetField *autoField = nullptr;
        int i = 0;
        // Only writable, non-null fields are inserted; a null AutoNumber is left for the database
        // to fill and its new id is read back. A null AutoNumber Id and Name "A" give INSERT INTO
        // t (Name) VALUES (:v0).
        for (const auto &f : m_fields) {
            if (!f->m_writable)
                continue;
            const QVariant v = row.values.value(f->m_column);
            if (f->m_kind == ColumnType::AutoNumber && v.isNull())
                autoField = f.get();
            if (v.isNull())
                continue;
            const QString ph = QStringLiteral(":v%1").arg(i++);
            cols << columnSql(f->m_name);
            phs << ph;
            st.bind(ph, storable(*f, v));
        }
        // With every field null the row is inserted with the table's defaults.
        if (cols.isEmpty())
            st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
        else
            st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(m_table, cols.join(QStringLiteral(", ")), phs.join(QStringLiteral(", ")));
        QVariant id;
        execStatement(st, autoField ? &id : nullptr);
        if (autoField && id.isValid() && !id.isNull())
            row.values[autoField->m_column] = id.toLongLong();
    } else {
        SqlStatement st;
        QStringList sets;
        int i = 0;
        for (const auto &f : m_fields) {
            if (!f->m_writable)
                continue;
            const QVariant v = row.values.value(f->m_column);
            // Only columns that differ from the values last read or written are set; when none
            // differ no statement is run.
            if (sameValue(v, row.original.value(f->m_column)))
                continue;
            const QString ph = QStringLiteral(":v%1").arg(i++);
            sets << columnSql(f->m_name) + QStringLiteral(" = ") + ph;
            st.bind(ph, storable(*f, v));
        }
        if (sets.isEmpty())
            return;
        const SqlStatement where = keyCondition(row, QStringLiteral("k"));
        st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                     .arg(m_table, sets.join(QStringLiteral(", ")), where.sql);
        st.bindings += where.bindings;
        execStatement(st);
    }
}

void Dataset::deleteRow(const Row &row)
{
    const SqlStatement where = keyCondition(row, QStringLiteral("k"));
    SqlStatement st(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.sql));
    st.bindings = where.bindings;
    execStatement(st);
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    // beforePost may veto the post and name a field; its bound widget gets focus and the row stays
    // in Edit or Insert.
    if (m_beforePost) {
        QString focusField;
        if (!m_beforePost(*this, &focusField)) {
            if (DatasetField *f = findField(focusField))
                if (QWidget *w = f->focusControl())
                    w->setFocus();
            return false;
        }
    }
    return postCurrent();
}

bool Dataset::postCurrent()
{
    const bool inserting = m_state == Insert;
    Row &row = currentRow();
    // A cached dataset only marks the row; a New row stays New, and nothing reaches the database
    // until applyUpdates.
    if (m_cached) {
        // Kept on screen until applyUpdates.
        if (!inserting && row.status == RowStatus::Clean)
            row.status = RowStatus::Modified;
    } else {
        // The buffer is copied so a failed write, including one in a detail, can be undone.
        const Row before = row;
        // Inside a caller's transaction the caller rolls back and reports; no box may wait while it is open.
        const bool outer = TransactionGuard::anyOpen();
        try {
            std::unique_ptr<TransactionGuard> tx;
            // Own transaction only when none is open; the row and its details then commit
            // together.
            if (!outer)
                tx = std::make_unique<TransactionGuard>(m_db);
            writeRow(row, inserting);
            applyDetails();
            if (tx)
                tx->commit();
        } catch (const DbError &e) {
            // The guard has rolled back: nothing of this post is stored.
            row = before;
            if (outer)
                throw;
            // A postError handler may choose Abort, which returns false and leaves the row being
            // edited; any other choice rethrows.
            PostAction action = PostAction::Fail;
            if (m_postError)
                m_postError(*this, e, action);
            if (action == PostAction::Abort)
                return false;
            throw;
        }
        // After a successful write the row becomes the new baseline for change detection.
        row.status = RowStatus::Clean;
        row.original = row.values;
    }
    m_modified = false;
    setState(Browse);
    if (!m_cached)
        resync(m_current);
    emit rowChanged(m_current);
    showAll();
    emit afterPost(this);
    return true;
}

void Dataset::applyDetails()
{
    for (const QPointer<Dataset> &d : std::as_const(m_details)) {
        if (!d || !d->isOpen())
            continue;
        // A detail's own edit is posted first, which for a cached detail only marks it; an
        // untouched insert is cancelled instead.
        if (d->isEditing() && !(d->m_state == Insert && !d->m_modified))
            d->postCurrent(); // a cached detail keeps it in memory
        else if (d->m_state == Insert)
            d->cancel();
        for (Row &r : d->m_rows) {
            if (r.status != RowStatus::New && r.status != RowStatus::Modified)
                continue;
            // Each link pairs a detail field with a master field; the master's current values,
            // such as an AutoNumber just read back, are copied into every New or Modified detail
            // row before those rows are written.
            for (const auto &link : std::as_const(d->m_links)) {
                DatasetField *mine = d->field(link.first);
                DatasetField *theirs = field(link.second);
                r.values[mine->m_column] = d->normalise(*mine, valueAt(m_current, theirs));
            }
        }
        // A DbError from a detail reaches the master's catch, which restores the master row.
        d->applyUpdates();
    }
}

void Dataset::resync(int rowIndex)
{
    // Joined and default values as the database now has them; best effort, the buffer stays otherwise.
    if (rowIndex < 0 || m_keyFields.isEmpty() || m_table.isEmpty())
        return;
    SqlStatement where;
    try {
        where = keyCondition(m_rows[size_t(rowIndex)], QStringLiteral("rk"));
    } catch (const DbError &) {
        return;
    }
    // The dataset's own statement becomes a subquery filtered by key, reusing its bindings; a
    // trailing semicolon is dropped because it cannot stand inside the parentheses. The rk prefix
    // keeps key placeholders apart from any the statement binds.
    QString inner = m_select.sql.trimmed();
    if (inner.isEmpty())
        inner = QStringLiteral("SELECT * FROM ") + m_table;
    if (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    SqlStatement st(QStringLiteral("SELECT * FROM (%1) karv_row WHERE %2").arg(inner, where.sql));
    st.bindings = m_select.bindings + where.bindings;
    QSqlQuery q;
    try {
        q = ::execStatement(m_db, st);
    } catch (const DbError &) {
        return;
    }
    if (!q.next())
        return;
    Row &r = m_rows[size_t(rowIndex)];
    // Columns are matched by index, which holds because the subquery is the same statement that
    // built the fields.
    for (const auto &f : m_fields)
        if (!f->m_lookup && f->m_column >= 0 && f->m_column < q.record().count())
            r.values[f->m_column] = normalise(*f, q.value(f->m_column));
    r.original = r.values;
}

void Dataset::deleteRecord()
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the dataset cannot be modified").arg(objectName()));
    if (m_rows.empty())
        return;
    // Deleting an insert just cancels it; an edit is cancelled first so the row deleted is the
    // stored version.
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_state == Edit)
        cancel();
    Row row = currentRow();
    if (m_cached) {
        // Cached: a New row was never stored and simply vanishes, others wait in the pending list;
        // uncached rows are deleted at once.
        if (row.status != RowStatus::New) {
            row.status = RowStatus::Deleted;
            m_pendingDeletes.push_back(row);
        }
    } else {
        deleteRow(row);
    }
    const int gone = m_current;
    m_rows.erase(m_rows.begin() + gone);
    // The cursor stays at the same index, or the new last row when the end was deleted.
    m_current = m_rows.empty() ? -1 : qMin(gone, int(m_rows.size()) - 1);
    m_eof = m_bof = m_rows.empty();
    emit rowRemoved(gone);
    scrolled();
    emit afterDelete(this);
}

bool Dataset::hasPendingUpdates() const
{
    // Pending means any queued delete or any row whose status is not Clean.
    if (!m_pendingDeletes.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != RowStatus::Clean)
            return true;
    return false;
}

void Dataset::applyUpdates()
{
    // An untouched insert is dropped; a pending edit that cannot be posted stops the whole apply.
    if (m_state == Insert && !m_modified)
        cancel();
    else if (isEditing() && !postCurrent())
        throw DbError(QStringLiteral("%1: the pending record could not be saved").arg(objectName()));
    // Deletes run before inserts and updates.
    for (const Row &r : m_pendingDeletes)
        deleteRow(r);
    // Autonumbers read back are kept aside until every row is written, so a failure leaves the
    // pending rows exactly as they were.
    std::vector<Row> written = m_rows;
    for (Row &r : written) {
        if (r.status == RowStatus::New)
            writeRow(r, true);
        else if (r.status == RowStatus::Modified)
            writeRow(r, false);
    }
    // Statuses and baselines change only after every write has succeeded.
    for (Row &r : written) {
        r.status = RowStatus::Clean;
        r.original = r.values;
    }
    m_rows.swap(written);
    m_pendingDeletes.clear();
    emit rowsReset();
    showAll();
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    // New rows are dropped, modified rows get their originals back and rows deleted in cache
    // return at the end of the buffer, not at their old places.
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == RowStatus::New)
            continue;
        if (r.status == RowStatus::Modified) {
            r.values = r.original;
            r.status = RowStatus::Clean;
        }
        kept.push_back(r);
    }
    for (Row &r : m_pendingDeletes) {
        r.values = r.original;
        r.status = RowStatus::Clean;
        kept.push_back(r);
    }
    m_pendingDeletes.clear();
    m_rows.swap(kept);
    // The cursor keeps its index where it still exists.
    m_current = m_rows.empty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
    m_eof = m_bof = m_rows.empty();
    emit rowsReset();
    scrolled();
}

void Dataset::setMaster(Dataset *master, const QVector<std::pair<QString, QString>> &links)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    // Each link pairs a detail field (first) with a master field (second). Having a master makes
    // the dataset cached, so its changes wait for the master's post; clearing the master does not
    // turn caching off.
    m_master = master;
    m_links = links;
    if (master) {
        master->m_details.append(this);
        m_cached = true;
    }
}

// ------------------------------------------------------------------ widgets

void Dataset::showAll()
{
    for (const auto &f : m_fields)
        showField(f.get());
}

void Dataset::showField(const DatasetField *f)
{
    if (!f)
        return;
    // m_showing marks updates made by the program, so widget signals they raise do not write back;
    // the old value is restored to allow nested calls.
    const bool was = m_showing;
    m_showing = true;
    for (const Binding &b : std::as_const(m_bindings))
        if (b.widget && b.show && b.field.compare(f->m_name, Qt::CaseInsensitive) == 0)
            b.show(const_cast<DatasetField *>(f));
    m_showing = was;
}

bool Dataset::writeFromWidget(QWidget *, const QString &fieldName, const QVariant &value)
{
    // A signal raised while showing is ignored and reported as accepted.
    if (m_showing)
        return true;
    DatasetField *f = findField(fieldName);
    // Returning false makes the binding show the field again, putting the widget back to the
    // stored value.
    if (!f || m_state == Inactive || m_readOnly || f->m_lookup)
        return false;
    try {
        // Typing into a bound widget starts editing the current row, or an insert when there are
        // no rows.
        if (!isEditing())
            edit();
        // Strings are parsed for the field's kind, so typed text is checked and converted; other
        // values go straight to setValue.
        if (value.metaType().id() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
    } catch (const DbError &) {
        return false;
    }
    return true;
}

void Dataset::unbind(QWidget *widget)
{
    // Walks backwards so removals do not skip entries; entries whose widget pointer is null are
    // dropped as well.
    for (int i = m_bindings.size() - 1; i >= 0; --i)
        if (m_bindings.at(i).widget == widget || !m_bindings.at(i).widget)
            m_bindings.removeAt(i);
}

void Dataset::bindCustom(QWidget *widget, const QString &fieldName, std::function<void(DatasetField *)> show)
{
    // A widget has one binding at a time; it is filled at once if the field already exists,
    // otherwise on the next open.
    unbind(widget);
    m_bindings.append({widget, fieldName, std::move(show)});
    if (DatasetField *f = findField(fieldName))
        showField(f);
}

void Dataset::bind(QLineEdit *edit, const QString &fieldName)
{
    bindCustom(edit, fieldName, [edit](DatasetField *f) {
        const QString t = f->asString();
        // Text is set only when it differs, so refreshes that change nothing leave the cursor
        // position alone.
        if (edit->text() != t)
            edit->setText(t);
    });
    if (DatasetField *f = findField(fieldName)) {
        // The validator follows the field kind; Text fields of the own table get the schema length
        // as maximum.
        if (isWhole(f->kind()))
            edit->setValidator(new QIntValidator(edit));
        else if (isNumeric(f->kind()))
            edit->setValidator(new QDoubleValidator(edit));
        if (f->kind() == ColumnType::Text && !m_table.isEmpty())
            for (const Schema::ColumnInfo &c : Schema::columnsOf(m_table))
                if (c.length > 0 && c.name.compare(f->name(), Qt::CaseInsensitive) == 0)
                    edit->setMaxLength(c.length);
        if (f->isLookup() || !f->isWritable())
            edit->setReadOnly(true);
    }
    // textEdited comes only from user edits, not from setText, so no m_showing check is needed
    // here.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, fieldName](const QString &t) {
        if (!writeFromWidget(edit, fieldName, t))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

void Dataset::bind(QPlainTextEdit *memo, const QString &fieldName)
{
    bindCustom(memo, fieldName, [memo](DatasetField *f) {
        const QString t = f->asString();
        if (memo->toPlainText() != t)
            memo->setPlainText(t);
    });
    // textChanged also fires for setPlainText, hence the explicit m_showing check; each change is
    // written back as it happens.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, fieldName] {
        if (!m_showing && !writeFromWidget(memo, fieldName, memo->toPlainText()))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

void Dataset::bind(QTextEdit *memo, const QString &fieldName)
{
    bindCustom(memo, fieldName, [memo](DatasetField *f) {
        const QString t = f->asString();
        if (memo->toPlainText() != t)
            memo->setPlainText(t);
    });
    connect(memo, &QTextEdit::textChanged, this, [this, memo, fieldName] {
        if (!m_showing && !writeFromWidget(memo, fieldName, memo->toPlainText()))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

void Dataset::bind(QCheckBox *box, const QString &fieldName)
{
    bindCustom(box, fieldName, [box](DatasetField *f) { box->setChecked(f->asBool()); });
    // clicked comes only from the user, and the ticked state is stored as yesNoValue.
    connect(box, &QCheckBox::clicked, this, [this, box, fieldName](bool checked) {
        if (!writeFromWidget(box, fieldName, yesNoValue(checked)))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

void Dataset::bind(BlankDateEdit *date, const QString &fieldName)
{
    bindCustom(date, fieldName, [date](DatasetField *f) {
        const QDateTime v = f->isNull() ? QDateTime() : f->asDateTime();
        if (date->dateTimeValue() != v)
            date->setDateTimeValue(v);
    });
    connect(date, &BlankDateEdit::valueEdited, this, [this, date, fieldName] {
        const QDateTime v = date->dateTimeValue();
        // An invalid date from the editor is written as NULL.
        if (!writeFromWidget(date, fieldName, v.isValid() ? QVariant(v) : QVariant()))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

void Dataset::bind(QComboBox *combo, const QString &fieldName, QAbstractItemModel *model, int keyColumn,
                   int resultColumn)
{
    // Items: the shown text, with the stored key as item data; a blank first item stands for "none".
    auto fill = [combo, model, keyColumn, resultColumn] {
        // Signals are blocked while the list is rebuilt.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(QString(), QVariant());
        if (!model)
            return;
        for (int r = 0; r < model->rowCount(); ++r)
            combo->addItem(model->index(r, resultColumn).data().toString(),
                           model->index(r, keyColumn).data());
    };
    fill();
    auto show = [combo](DatasetField *f) {
        const QSignalBlocker block(combo);
        const QVariant key = f->value();
        int at = 0;
        // The item whose data matches the key as text, case-insensitively, is selected; a null or
        // unknown key selects the blank item 0.
        if (!key.isNull())
            for (int i = 1; i < combo->count(); ++i)
                if (combo->itemData(i).toString().compare(key.toString(), Qt::CaseInsensitive) == 0) {
                    at = i;
                    break;
                }
        combo->setCurrentIndex(at);
    };
    bindCustom(combo, fieldName, show);
    if (model) {
        // A model reset rebuilds the items and reselects the current key; the connection ends with
        // the combo.
        connect(model, &QAbstractItemModel::modelReset, combo, [this, fill, fieldName] {
            fill();
            if (DatasetField *f = findField(fieldName))
                showField(f);
        });
    }
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, fieldName](int i) {
        // The blank first item writes NULL.
        const QVariant key = i > 0 ? combo->itemData(i) : QVariant();
        if (!writeFromWidget(combo, fieldName, key.isNull() ? QVariant() : QVariant(key)))
            if (DatasetField *f = findField(fieldName))
                showField(f);
    });
}

// ------------------------------------------------------------------ captions

QStringList Dataset::captionKeys() const
{
    QStringList keys;
    for (const auto &f : m_fields)
        if (f->m_tag > 0)
            keys << f->componentName();
    return keys;
}

void Dataset::setCaptionFor(const QString &key, const QString &caption)
{
    // Every field whose key matches, ignoring case, gets the caption as its label.
    for (const auto &f : m_fields)
        if (f->componentName().compare(key, Qt::CaseInsensitive) == 0)
            f->m_label = caption;
}
