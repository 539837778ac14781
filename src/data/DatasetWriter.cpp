/*
 * Builds and runs the INSERT, UPDATE and DELETE statements for one table from a row's vector of
 * values, where each Column ties a table column to a position in that vector. Every value reaches
 * a statement through boundValue, which gives it the typed form its column kind binds as. update
 * uses sameValue to compare the new values with the stored row, so only changed columns are
 * written. update and remove find the stored row through keyCondition. Each write first checks
 * that a table name is set, then runs on the held connection; rowValue and checkStorable are
 * static and use no connection.
 */
#include "data/DatasetWriter.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SqlExec.h"
#include "data/TableCatalogue.h"
#include "data/YesNo.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

DatasetWriter::DatasetWriter(QSqlDatabase db, QString table, QVector<Column> columns, QVector<Column> keys,
                             QString owner)
    : m_db(std::move(db)), m_table(std::move(table)), m_columns(std::move(columns)), m_keys(std::move(keys)),
      m_owner(std::move(owner))
{
}

void DatasetWriter::requireTable() const
{
    // With an empty table name there is nothing to write to; the owner name tells which dataset
    // was asked to write.
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("%1: no table to write").arg(m_owner));
}

void DatasetWriter::exec(const SqlStatement &statement, QVariant *insertId) const
{
    // The query is kept only so that lastInsertId can be read when the caller passed a place for
    // it.
    const QSqlQuery q = ::execStatement(m_db, statement, false);
    if (insertId)
        *insertId = q.lastInsertId();
}

void DatasetWriter::insert(QVector<QVariant> &values) const
{
    requireTable();
    SqlStatement st;
    QStringList cols, phs;
    // Remembers the last autonumber column left null, so the number the database assigns can be
    // written back into the row.
    const Column *autoColumn = nullptr;
    int i = 0;
    for (const Column &c : m_columns) {
        // QVector::value gives a null QVariant for an index outside the vector, so a column at -1
        // or past the end counts as empty and is left out.
        const QVariant v = values.value(c.index);
        if (v.isNull()) {
            if (c.kind == ColumnType::AutoNumber)
                autoColumn = &c;
            continue;
        }
        // Placeholders are numbered only for the columns actually written: with three columns
        // where the second is null, the statement binds :v0 and :v1.
        const QString ph = QStringLiteral(":v%1").arg(i++);
        cols << TableCatalogue::sqlName(c.name);
        phs << ph;
        st.bind(ph, boundValue(c.kind, v));
    }
    // When every value is null, DEFAULT VALUES lets the table fill every column itself.
    if (cols.isEmpty())
        st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
    else
        st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(m_table, cols.join(QStringLiteral(", ")), phs.join(QStringLiteral(", ")));
    QVariant id;
    // The insert id is asked for only when an autonumber column was left out.
    exec(st, autoColumn ? &id : nullptr);
    // The id is stored only when the driver returned a non-null one and the column's index lies
    // inside the row; otherwise the row keeps its null.
    if (autoColumn && id.isValid() && !id.isNull() && autoColumn->index >= 0 &&
        autoColumn->index < values.size())
        values[autoColumn->index] = id.toLongLong();
}

void DatasetWriter::update(const QVector<QVariant> &values, const QVector<QVariant> &stored) const
{
    requireTable();
    SqlStatement st;
    QStringList sets;
    int i = 0;
    for (const Column &c : m_columns) {
        const QVariant v = values.value(c.index);
        // Unchanged columns are skipped; a null against a null counts as unchanged.
        if (sameValue(v, stored.value(c.index)))
            continue;
        const QString ph = QStringLiteral(":v%1").arg(i++);
        sets << TableCatalogue::sqlName(c.name) + QStringLiteral(" = ") + ph;
        st.bind(ph, boundValue(c.kind, v));
    }
    // With no differing column no statement runs and keyCondition is never called, so an unchanged
    // row cannot fail for lack of a key.
    if (sets.isEmpty())
        return;
    // The key comes from the stored row, not the new values, so a row whose key column was edited
    // is still found by the key it had when read. The k prefix keeps these placeholders apart from
    // the :v ones of the SET list.
    const SqlStatement where = keyCondition(stored, QStringLiteral("k"));
    st.sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, sets.join(QStringLiteral(", ")), where.sql);
    // The key bindings follow the SET bindings; their names differ, so both sets live in one
    // statement.
    st.bindings += where.bindings;
    exec(st);
}

void DatasetWriter::remove(const QVector<QVariant> &stored) const
{
    requireTable();
    // The stored values find the row, as in update.
    const SqlStatement where = keyCondition(stored, QStringLiteral("k"));
    SqlStatement st(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.sql));
    st.bindings = where.bindings;
    exec(st);
}

SqlStatement DatasetWriter::keyCondition(const QVector<QVariant> &stored, const QString &prefix) const
{
    // Without key columns no single row can be named, so writing by key is refused instead of
    // touching every row.
    if (m_keys.isEmpty())
        throw DbError(QStringLiteral("%1: table %2 has no key to write by").arg(m_owner, m_table));
    SqlStatement w;
    QStringList parts;
    int i = 0;
    for (const Column &k : m_keys) {
        if (k.index < 0)
            throw DbError(QStringLiteral("%1: key field '%2' is not read").arg(m_owner, k.name));
        // With the prefix "k" and two key columns this gives :k0 and :k1.
        const QString ph = QStringLiteral(":%1%2").arg(prefix).arg(i++);
        parts << TableCatalogue::sqlName(k.name) + QStringLiteral(" = ") + ph;
        w.bind(ph, boundValue(k.kind, stored.value(k.index)));
    }
    w.sql = parts.join(QStringLiteral(" AND "));
    return w;
}

void DatasetWriter::checkStorable(ColumnType kind, const QVariant &value)
{
    // Null is storable in every kind; only concrete values are checked.
    if (value.isNull())
        return;
    // The same refusal is built for every numeric overflow.
    const auto outOfRange = [] {
        return DbError::refused(QStringLiteral("MESSAGE_INPUT_OUTOFRANGE"),
                                QStringLiteral("The number is out of the range the field can hold."));
    };
    switch (kind) {
    // The SmallInt range is that of a signed 16-bit integer; a value that does not convert to a
    // whole number is refused as well.
    case ColumnType::SmallInt: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < -32768 || n > 32767)
            throw outOfRange();
        break;
    }
    case ColumnType::Integer:
    case ColumnType::AutoNumber: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // Integer and autonumber columns hold signed 32-bit values, so 3000000000 is refused
        // though it fits a qlonglong.
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw outOfRange();
        break;
    }
    case ColumnType::Money: {
        // Infinity and NaN are refused, as are amounts past Money::maxAmount in either direction.
        const double v = value.toDouble();
        if (!std::isfinite(v) || std::fabs(v) > Money::maxAmount)
            throw outOfRange();
        break;
    }
    case ColumnType::Double:
        if (!std::isfinite(value.toDouble()))
            throw outOfRange();
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (value.toString().contains(QChar(0)))
            throw DbError::refused(QStringLiteral("MESSAGE_INPUT_CONTROLCHARACTER"),
                                   QStringLiteral("The text holds a NUL character, which cannot be stored."));
        break;
    default:
        break;
    }
}

QVariant DatasetWriter::rowValue(ColumnType kind, const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (kind) {
    // A date that cannot be read becomes null, not an invalid QDateTime.
    case ColumnType::DateTime: {
        const QDateTime dt = DbTime::toDateTime(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::YesNo:
        return yesNoValue(isYes(value));
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber:
        return value.toLongLong();
    case ColumnType::Double:
        return value.toDouble();
    case ColumnType::Money:
        return Money::fromVariant(value).toDouble();
    case ColumnType::Text:
    case ColumnType::Memo: {
        const QString s = value.toString();
        // Empty text becomes null, so an empty field and a null compare equal in sameValue.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    // Kinds the switch does not list pass through unchanged.
    return value;
}

QVariant DatasetWriter::boundValue(ColumnType kind, const QVariant &value)
{
    switch (kind) {
    case ColumnType::DateTime:
        // A date is bound as canonical text; DbTime::value turns a null or unreadable value into a
        // typed null string.
        return DbTime::value(DbTime::toDateTime(value));
    case ColumnType::YesNo:
        // Nulls are bound as typed nulls, so the driver knows the column's type even without a
        // value.
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(yesNoValue(isYes(value)));
    case ColumnType::Money:
        return value.isNull() ? QVariant(QMetaType::fromType<double>())
                              : Money::fromVariant(value).toVariant();
    case ColumnType::Double:
        return value.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(value.toDouble());
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber:
        return value.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(value.toLongLong());
    case ColumnType::Text:
    case ColumnType::Memo:
        return textOrNull(value.toString());
    }
    return value;
}

bool DatasetWriter::sameValue(const QVariant &a, const QVariant &b)
{
    // A null matches only another null: a null against 0 or against an empty string counts as a
    // change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == b.metaType())
        return a == b;
    // Values of different types are compared by their text, so the qlonglong 5 and the text "5"
    // are equal.
    return a.toString() == b.toString();
}
