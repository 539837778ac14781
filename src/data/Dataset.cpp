/*
 * Keeps the rows of a SELECT in memory with a current-row cursor, Inactive/Browse/Edit/Insert
 * states, and writing back through DatasetWriter. Each Row holds its current values plus the
 * values as read, and the stored record is found by those read values for update and delete.
 * Fields map names case-insensitively to column indexes; look-up fields sit after the statement's
 * columns and take their value from another model. A non-cached dataset writes each post at once
 * inside a transaction and then re-reads the row. A cached one, which every detail of setMaster
 * becomes, keeps New and Modified rows and a list of deleted rows until applyUpdates. The master's
 * post calls applyUpdates for its details after copying the linked values. Moving the cursor first
 * posts or drops a pending edit through checkBrowseMode.
 */
#include "data/Dataset.h"

#include "data/DatasetWriter.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SharedConnection.h"
#include "data/SqlExec.h"
#include "data/TableCatalogue.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

bool isWhole(ColumnType k)
{
    return k == ColumnType::Integer || k == ColumnType::SmallInt || k == ColumnType::AutoNumber;
}

// Gives the kind of a column that is not one of the table's own: any integer width becomes
// Integer, and every type not listed, strings included, becomes Text.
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

QString numberText(const QVariant &v, ColumnType k)
{
    if (isWhole(k))
        return QString::number(v.toLongLong());
    if (k == ColumnType::Money) {
        // All four decimals, without the trailing zeros.
        QString t = Money::fromVariant(v).toString(4);
        // Example: a money text of 12.5000 becomes 12.5, and 3.0000 becomes 3. and then 3.
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t;
    }
    // Other numbers are written with up to 15 significant digits.
    return QString::number(v.toDouble(), 'g', 15);
}

} // namespace

// ------------------------------------------------------------------ DatasetField

QString DatasetField::componentName() const
{
    // Example: dataset "adoWorkOrders" with field "WorkorderNo" gives "adoWorkOrdersWorkorderNo",
    // the key that captionKeys lists.
    return m_dataset->objectName() + m_name;
}

QVariant DatasetField::value() const
{
    // With no current row (closed or empty) the value is null, and the row buffer is not touched.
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
    // An empty text stores null for every kind. Whitespace-only text is not empty here; it reaches
    // the parsing below.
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
        // The plain C format is tried first, then the workstation's locale format.
        qlonglong n = t.toLongLong(&ok);
        if (!ok)
            n = QLocale().toLongLong(t, &ok);
        v = n;
        break;
    }
    case ColumnType::Double:
    case ColumnType::Money: {
        // Money is parsed through double here, like Double.
        double d = t.toDouble(&ok);
        if (!ok)
            d = QLocale().toDouble(t, &ok);
        v = d;
        break;
    }
    case ColumnType::DateTime: {
        const QDateTime dt = DbTime::fromFieldText(t);
        // An invalid date-time counts as a failed parse.
        ok = dt.isValid();
        v = dt;
        break;
    }
    case ColumnType::YesNo: {
        const QString l = t.toLower();
        // Matched after lowercasing, so "TRUE" and "Yes" both work. Yes is stored as -1 and no as
        // 0.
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
        // Stores the untrimmed text; the trimmed copy is only used for parsing the other kinds.
        v = text;
        break;
    }
    // A text the field's kind does not accept throws, naming the display label, and nothing is
    // stored.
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

// ------------------------------------------------------------------ Dataset

Dataset::Dataset(const QString &objectName, QObject *parent) : QObject(parent), m_db(sharedConnection())
{
    setObjectName(objectName);
}

Dataset::Dataset(const QString &objectName, QSqlDatabase db, QObject *parent)
    : QObject(parent), m_db(std::move(db))
{
    setObjectName(objectName);
}

Dataset::~Dataset()
{
    // Unlinks itself from both sides so neither master nor detail keeps a pointer to a destroyed
    // dataset. Details already destroyed are null QPointers and are skipped.
    if (m_master)
        m_master->m_details.removeAll(this);
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_master = nullptr;
}

void Dataset::setTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_ownColumns.clear();
    m_ownNames.clear();
    QStringList keys;
    // The catalogue's columns are the writable ones. Their types and exact spelling are kept under
    // the lowercased name.
    for (const TableCatalogue::ColumnInfo &c : TableCatalogue::columnsOf(table)) {
        m_ownColumns.insert(c.name.toLower(), c.type);
        m_ownNames.insert(c.name.toLower(), c.name);
        if (c.primaryKey)
            keys << c.name;
    }
    // Explicit key fields override the catalogue's primary keys. With neither, m_keyFields is
    // empty and resync returns at once.
    m_keyFields = keyFields.isEmpty() ? keys : keyFields;
}

void Dataset::setSelect(const SqlStatement &statement)
{
    m_select = statement;
}

void Dataset::open()
{
    if (m_state != Inactive)
        close();
    QVector<Row> rows;
    // execStatement runs before buildFields, so a failing statement throws before any field or row
    // changes, and the dataset stays Inactive.
    readRows(rows);
    m_rows.assign(rows.begin(), rows.end());
    m_pendingDeletes.clear();
    // The cursor goes to the first row, or to -1 when there is none. eof is set only for an empty
    // result.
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
    // Without a statement, all columns of the table are read. Without either, open throws.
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
        r.values.resize(width);
        // Look-up slots stay null, because they are computed on read. A statement field's column
        // index is its position in the record.
        for (const auto &f : m_fields)
            if (f->m_column >= 0 && !f->m_lookup)
                r.values[f->m_column] = DatasetWriter::rowValue(f->m_kind, q.value(f->m_column));
        // This copy of the values as read is what update, delete and isKeyChanged compare against.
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
    // Moves a matching old field out and leaves null in its place, so each old field is reused at
    // most once.
    auto take = [&old](const QString &name) -> std::unique_ptr<DatasetField> {
        for (auto &f : old)
            if (f && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (int i = 0; i < record.count(); ++i) {
        QString name = record.fieldName(i);
        auto own = m_ownColumns.constFind(name.toLower());
        // The table's own columns take the table's spelling; other columns take the catalogue's
        // spelling.
        name = own != m_ownColumns.constEnd() ? m_ownNames.value(name.toLower())
                                              : TableCatalogue::spelling(name);
        if (m_fieldByName.contains(name.toLower())) {
            name += QStringLiteral("_1"); // a joined column of the same name: display-only
            own = m_ownColumns.constEnd();
        }
        // A reused field keeps its label, tag and required flag. A new field takes the default
        // tag.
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
        // Only the table's own columns are writable, with the catalogue's type. Other columns keep
        // the kind they had, or take it from the driver's type when first seen.
        f->m_writable = own != m_ownColumns.constEnd();
        if (f->m_writable)
            f->m_kind = *own;
        else if (!known)
            f->m_kind = kindOfField(record.field(i));
        m_fieldByName.insert(name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
    // Old look-up fields are added back after the statement's columns. Old plain fields whose
    // columns are gone are destroyed along with old.
    for (auto &f : old) {
        if (!f || !f->m_lookup)
            continue;
        f->m_column = int(m_fields.size());
        m_fieldByName.insert(f->m_name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
}

void Dataset::close()
{
    if (m_state == Inactive)
        return;
    m_rows.clear();
    m_pendingDeletes.clear();
    m_current = -1;
    m_modified = false;
    m_eof = m_bof = true;
    setState(Inactive);
    emit rowsReset();
    emit currentValuesChanged(nullptr);
}

void Dataset::refresh()
{
    if (m_state == Inactive) {
        open();
        return;
    }
    QVariantList key;
    // The key is read from the original values, i.e. the record as stored, before the rows are
    // replaced.
    if (m_current >= 0 && !m_keyFields.isEmpty())
        for (const QString &k : std::as_const(m_keyFields))
            if (DatasetField *f = findField(k))
                key << m_rows[m_current].original.value(f->m_column);
    const int oldPos = m_current;
    QVector<Row> rows;
    readRows(rows);
    m_rows.assign(rows.begin(), rows.end());
    // Unsaved edits and cached pending changes are dropped without being written.
    m_pendingDeletes.clear();
    m_modified = false;
    setState(Browse);
    m_current = m_rows.empty() ? -1 : 0;
    emit rowsReset();
    if (!m_rows.empty()) {
        // Tries to land on the same record by key; locate does its own scrolling. Otherwise the
        // old index is clamped: old row 7 with 5 rows left gives row 4.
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
    // No bounds check: callers must have a current row.
    return m_rows[size_t(m_current)];
}

const Dataset::Row &Dataset::currentRow() const
{
    return m_rows[size_t(m_current)];
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::scrolled()
{
    emit currentValuesChanged(nullptr);
    emit afterScroll(this);
}

bool Dataset::checkBrowseMode()
{
    // An insert with nothing typed is dropped rather than posted. Any other edit is posted, and
    // false means the post was stopped.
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
    // Staying on the same row while browsing only reports whether a row exists.
    if (row == m_current && !isEditing())
        return row >= 0;
    // Moving to the same row while editing keeps the edit open.
    if (row == m_current && isEditing())
        return true;
    if (!checkBrowseMode())
        return false;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return false;
    }
    // bof and eof record an attempt to go past an end, while the cursor itself is clamped.
    // Example: next() on the last of 5 rows asks for 5, sets eof, stays at 4 and returns false.
    m_bof = row < 0;
    m_eof = row >= int(m_rows.size());
    const int target = qBound(0, row, int(m_rows.size()) - 1);
    // afterScroll fires only when the row actually changes.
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
    if (m_state == Inactive || fieldNames.size() != values.size())
        return false;
    QVector<DatasetField *> fs;
    QVariantList wanted;
    for (int i = 0; i < fieldNames.size(); ++i) {
        // field() throws for an unknown name.
        DatasetField *f = field(fieldNames.at(i));
        fs << f;
        // The wanted values go through the same rowValue conversion as stored values, so both
        // sides compare in one form.
        wanted << DatasetWriter::rowValue(f->m_kind, values.at(i));
    }
    for (int r = 0; r < int(m_rows.size()); ++r) {
        bool match = true;
        for (int i = 0; i < fs.size() && match; ++i) {
            const QVariant v = valueAt(r, fs.at(i));
            const QVariant &w = wanted.at(i);
            // Text and memo compare case-insensitively, and null matches only null. The first
            // matching row wins.
            if (fs.at(i)->m_kind == ColumnType::Text || fs.at(i)->m_kind == ColumnType::Memo)
                match = v.isNull()
                            ? w.isNull()
                            : !w.isNull() && v.toString().compare(w.toString(), Qt::CaseInsensitive) == 0;
            else
                match = DatasetWriter::sameValue(v, w);
        }
        if (match) {
            // Leaving the current row may post a pending edit. If that post is stopped, the cursor
            // stays where it is and the result is false.
            if (r != m_current && !checkBrowseMode())
                return false;
            m_bof = m_eof = false;
            if (r != m_current) {
                m_current = r;
                scrolled();
            } else {
                // Already on the row: views are refreshed without afterScroll.
                emit currentValuesChanged(nullptr);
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
    Row r;
    r.values.resize(int(m_fields.size()));
    r.status = RowStatus::New;
    // The new row goes at the end with every value null and status New.
    m_rows.push_back(r);
    m_current = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_modified = false;
    setState(Insert);
    emit rowAdded(m_current);
    // Handlers of newRecord set defaults through setFieldValue, which marks the row modified; the
    // next line clears that again.
    emit newRecord(this);
    m_modified = false; // defaults alone do not make a record worth saving
    scrolled();
}

void Dataset::edit()
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
    if (isEditing())
        return;
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the dataset cannot be modified").arg(objectName()));
    // On an empty dataset, edit starts an insert instead.
    if (m_rows.empty()) {
        append();
        return;
    }
    // Copy of the whole row (values, originals, status) that cancel puts back.
    m_editBackup = currentRow();
    m_modified = false;
    setState(Edit);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == Insert) {
        const int gone = m_current;
        // The unsaved row is removed. The cursor keeps its index, or moves to the new last row, or
        // to -1 when none is left.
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
    if (f.m_lookup)
        throw DbError(QStringLiteral("%1: field %2 cannot be modified").arg(objectName(), f.m_name));
    // An unstorable value throws before anything changes.
    DatasetWriter::checkStorable(f.m_kind, v);
    const QVariant n = DatasetWriter::rowValue(f.m_kind, v);
    QVariant &slot = currentRow().values[f.m_column];
    // Writing the same value again neither marks the row modified nor emits anything.
    if (DatasetWriter::sameValue(slot, n))
        return;
    slot = n;
    m_modified = true;
    emit rowChanged(m_current);
    emit currentValuesChanged(&f);
    // Look-ups that show this key follow it.
    for (const auto &other : m_fields)
        if (other->m_lookup && other->m_lookup->keyField.compare(f.m_name, Qt::CaseInsensitive) == 0)
            emit currentValuesChanged(other.get());
    emit fieldChanged(&f);
}

QVariant Dataset::lookupValue(const DatasetField &f, const QVector<QVariant> &values) const
{
    // Each read scans the model's rows, comparing the key as text case-insensitively. The first
    // hit gives resultColumn; a null key, missing model or no hit gives null.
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
    case ColumnType::DateTime:
        return DbTime::fieldText(v.toDateTime());
    case ColumnType::YesNo:
        // Yes/no values are shown as the number yesNoValue gives.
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
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return false;
    const Row &r = currentRow();
    // Key names that match no field are ignored.
    for (const QString &k : m_keyFields)
        if (const DatasetField *f = findField(k))
            if (!DatasetWriter::sameValue(r.values.value(f->m_column), r.original.value(f->m_column)))
                return true;
    return false;
}

bool Dataset::isNewRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].status == RowStatus::New;
}

DatasetField *Dataset::findField(const QString &name) const
{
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
    // Applies to the existing fields and becomes the tag for fields made later.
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
    // An existing field of that name becomes a look-up, and its stored slot is no longer read.
    DatasetField *f = findField(name);
    if (!f) {
        auto nf = std::make_unique<DatasetField>();
        nf->m_dataset = this;
        nf->m_name = name;
        nf->m_tag = m_fieldTagDefault;
        nf->m_column = int(m_fields.size());
        f = nf.get();
        m_fieldByName.insert(name.toLower(), f);
        m_fields.push_back(std::move(nf));
        // Every loaded row grows by one slot so the new column index is valid in values and
        // originals.
        for (Row &r : m_rows) {
            r.values.resize(int(m_fields.size()));
            r.original.resize(int(m_fields.size()));
        }
    }
    f->m_writable = false;
    f->m_kind = ColumnType::Text;
    f->m_lookup = std::make_unique<DatasetField::Lookup>();
    f->m_lookup->keyField = keyField;
    f->m_lookup->model = model;
    f->m_lookup->keyColumn = keyColumn;
    f->m_lookup->resultColumn = resultColumn;
    emit currentValuesChanged(f);
    return f;
}

// ------------------------------------------------------------------ writing

DatasetWriter Dataset::writer() const
{
    QVector<DatasetWriter::Column> columns, keys;
    // Built anew on each call, from the writable fields only. Key names without a field are passed
    // as Text with column -1.
    for (const auto &f : m_fields)
        if (f->m_writable)
            columns.append({f->m_name, f->m_kind, f->m_column});
    for (const QString &k : m_keyFields) {
        const DatasetField *f = findField(k);
        keys.append({f ? f->m_name : k, f ? f->m_kind : ColumnType::Text, f ? f->m_column : -1});
    }
    return DatasetWriter(m_db, m_table, columns, keys, objectName());
}

void Dataset::writeRow(Row &row, bool inserting)
{
    if (inserting)
        writer().insert(row.values);
    else
        writer().update(row.values, row.original);
}

void Dataset::deleteRow(const Row &row)
{
    writer().remove(row.original);
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    if (m_beforePost) {
        QString focusField;
        // beforePost may refuse and name a field to focus; postStopped gets that field, or null if
        // the name is unknown.
        if (!m_beforePost(*this, &focusField)) {
            emit postStopped(findField(focusField));
            return false;
        }
    }
    return postCurrent();
}

bool Dataset::postCurrent()
{
    const bool inserting = m_state == Insert;
    Row &row = currentRow();
    // Cached: a New row stays New and is written later.
    if (m_cached) {
        // Kept on screen until applyUpdates.
        if (!inserting && row.status == RowStatus::Clean)
            row.status = RowStatus::Modified;
    } else {
        // Restored on failure, so the typed values survive an aborted post.
        const Row before = row;
        // Inside a caller's transaction the caller rolls back and reports; no box may wait while it is open.
        const bool outer = TransactionGuard::anyOpen(m_db);
        try {
            std::unique_ptr<TransactionGuard> tx;
            if (!outer)
                tx = std::make_unique<TransactionGuard>(m_db);
            writeRow(row, inserting);
            // Details are written after the master row in the same transaction, so linked values
            // come from the master as just written.
            applyDetails();
            if (tx)
                tx->commit();
        } catch (const DbError &e) {
            // The guard has rolled back: nothing of this post is stored.
            row = before;
            if (outer)
                throw;
            // Without a handler, or with Fail, the error is rethrown. Abort returns false and
            // leaves the dataset editing with the typed values.
            PostAction action = PostAction::Fail;
            if (m_postError)
                m_postError(*this, e, action);
            if (action == PostAction::Abort)
                return false;
            throw;
        }
        row.status = RowStatus::Clean;
        row.original = row.values;
    }
    m_modified = false;
    setState(Browse);
    // Only the non-cached path re-reads the row from the database.
    if (!m_cached)
        resync(m_current);
    emit rowChanged(m_current);
    emit currentValuesChanged(nullptr);
    emit afterPost(this);
    return true;
}

void Dataset::applyDetails()
{
    for (const QPointer<Dataset> &d : std::as_const(m_details)) {
        if (!d || !d->isOpen())
            continue;
        // A detail's pending edit is posted into its cache, and an untouched insert is dropped.
        if (d->isEditing() && !(d->m_state == Insert && !d->m_modified))
            d->postCurrent(); // a cached detail keeps it in memory
        else if (d->m_state == Insert)
            d->cancel();
        for (Row &r : d->m_rows) {
            if (r.status != RowStatus::New && r.status != RowStatus::Modified)
                continue;
            // Each link is a pair (detail field, master field). The master's current value is
            // copied into every New or Modified detail row.
            for (const auto &link : std::as_const(d->m_links)) {
                DatasetField *mine = d->field(link.first);
                DatasetField *theirs = field(link.second);
                r.values[mine->m_column] = DatasetWriter::rowValue(mine->m_kind, valueAt(m_current, theirs));
            }
        }
        // Writes the detail's rows. A failure throws into the master's postCurrent handler.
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
        where = writer().keyCondition(m_rows[size_t(rowIndex)].original, QStringLiteral("rk"));
    } catch (const DbError &) {
        return;
    }
    QString inner = m_select.sql.trimmed();
    if (inner.isEmpty())
        inner = QStringLiteral("SELECT * FROM ") + m_table;
    // A trailing ';' cannot sit inside the parentheses of the subquery below.
    if (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    // Wrapping the select as a subquery re-reads joined columns too; the bindings of both parts
    // are combined.
    SqlStatement st(QStringLiteral("SELECT * FROM (%1) karv_row WHERE %2").arg(inner, where.sql));
    st.bindings = m_select.bindings + where.bindings;
    // Under a savepoint of the caller's transaction, if one is open: a re-read that fails must not
    // take the saved row down with it.
    TransactionGuard::tryOptional(m_db, [&] {
        QSqlQuery q = ::execStatement(m_db, st);
        if (!q.next())
            return;
        Row &r = m_rows[size_t(rowIndex)];
        // Only columns the re-read returned are updated; look-ups are left to be computed.
        for (const auto &f : m_fields)
            if (!f->m_lookup && f->m_column >= 0 && f->m_column < q.record().count())
                r.values[f->m_column] = DatasetWriter::rowValue(f->m_kind, q.value(f->m_column));
        r.original = r.values;
    });
}

void Dataset::deleteRecord()
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
    if (m_readOnly)
        throw DbError(QStringLiteral("%1: the dataset cannot be modified").arg(objectName()));
    if (m_rows.empty())
        return;
    // Deleting an unsaved insert only cancels it.
    if (m_state == Insert) {
        cancel();
        return;
    }
    // A pending edit is discarded, not saved, before the delete.
    if (m_state == Edit)
        cancel();
    Row row = currentRow();
    if (m_cached) {
        // A New row was never stored, so in cached mode it simply disappears.
        if (row.status != RowStatus::New) {
            row.status = RowStatus::Deleted;
            m_pendingDeletes.push_back(row);
        }
    } else {
        // Deletes the record at once by its original values. If that throws, the row stays in the
        // list.
        deleteRow(row);
    }
    const int gone = m_current;
    m_rows.erase(m_rows.begin() + gone);
    // The cursor keeps its index, or moves to the new last row.
    m_current = m_rows.empty() ? -1 : qMin(gone, int(m_rows.size()) - 1);
    m_eof = m_bof = m_rows.empty();
    emit rowRemoved(gone);
    scrolled();
    emit afterDelete(this);
}

bool Dataset::hasPendingUpdates() const
{
    if (!m_pendingDeletes.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != RowStatus::Clean)
            return true;
    return false;
}

void Dataset::applyUpdates()
{
    if (m_state == Insert && !m_modified)
        cancel();
    else if (isEditing() && !postCurrent())
        throw DbError(QStringLiteral("%1: the pending record could not be saved").arg(objectName()));
    // Queued deletes are run before the inserts and updates.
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
    // Statuses are reset, and the written copy is swapped in, only after every write has returned.
    for (Row &r : written) {
        r.status = RowStatus::Clean;
        r.original = r.values;
    }
    m_rows.swap(written);
    m_pendingDeletes.clear();
    emit rowsReset();
    emit currentValuesChanged(nullptr);
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        // New rows are dropped and Modified rows get their original values back.
        if (r.status == RowStatus::New)
            continue;
        if (r.status == RowStatus::Modified) {
            r.values = r.original;
            r.status = RowStatus::Clean;
        }
        kept.push_back(r);
    }
    // Queued deletes return at the end of the list, not at their old positions.
    for (Row &r : m_pendingDeletes) {
        r.values = r.original;
        r.status = RowStatus::Clean;
        kept.push_back(r);
    }
    m_pendingDeletes.clear();
    m_rows.swap(kept);
    m_current = m_rows.empty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
    m_eof = m_bof = m_rows.empty();
    emit rowsReset();
    scrolled();
}

void Dataset::setMaster(Dataset *master, const QVector<std::pair<QString, QString>> &links)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_links = links;
    if (master) {
        master->m_details.append(this);
        // A detail becomes cached so its rows wait for the master's post. Passing null unlinks the
        // detail but leaves it cached.
        m_cached = true;
    }
}

// ------------------------------------------------------------------ captions

QStringList Dataset::captionKeys() const
{
    QStringList keys;
    // Only fields with a tag above 0 take captions.
    for (const auto &f : m_fields)
        if (f->m_tag > 0)
            keys << f->componentName();
    return keys;
}

void Dataset::setCaptionFor(const QString &key, const QString &caption)
{
    // Every field whose component name matches the key, ignoring case, gets the caption as its
    // label.
    for (const auto &f : m_fields)
        if (f->componentName().compare(key, Qt::CaseInsensitive) == 0)
            f->m_label = caption;
}
