#pragma once

#include "data/Dialect.h"
#include "data/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

// Writes the rows of a dataset to its table: INSERT, UPDATE and DELETE statements with every value
// bound by the kind of its column (money and quantities to four decimals, dates in the stored form,
// empty text and dates as NULL), a stored row found again by the values its key had when it was read.
class DatasetWriter
{
public:
    // A column of the rows: its name in the table, its kind, its position among a row's values
    // (-1 for a key column the rows do not hold).
    struct Column {
        QString name;
        ColumnType kind = ColumnType::Text;
        int index = -1;
    };

    // `columns` are written; `keys` find a stored row. `owner` names the rows in messages (the
    // dataset's objectName).
    DatasetWriter(QSqlDatabase db, QString table, QVector<Column> columns, QVector<Column> keys,
                  QString owner = QString());

    // Inserts the row's non-empty values; an empty autonumber column takes the number the database
    // gave. Throws DbError.
    void insert(QVector<QVariant> &values) const;
    // Writes the columns whose value differs from the stored one to the row found by its stored key;
    // nothing when none differs. Throws DbError.
    void update(const QVector<QVariant> &values, const QVector<QVariant> &stored) const;
    // Deletes the row found by its stored key. Throws DbError.
    void remove(const QVector<QVariant> &stored) const;
    // "Key = :<prefix>0 AND …" with the stored key values bound. Throws DbError when the table has no
    // key or the rows do not hold one of its columns.
    SqlStatement keyCondition(const QVector<QVariant> &stored, const QString &prefix) const;

    // A value as a row holds it, whatever the engine or the caller handed in: text (empty = null),
    // dates as QDateTime, yes/no as -1/0, whole numbers as qlonglong, money to four decimals.
    static QVariant rowValue(ColumnType kind, const QVariant &value);
    // Refuses a value the column cannot hold on either engine (a number past the column's range, a
    // text with a NUL character): throws DbError::refused with the message key. The same value is
    // stored the same way on both engines or not at all.
    static void checkStorable(ColumnType kind, const QVariant &value);
    // A row's value as a statement binds it (a typed null for an empty one).
    static QVariant boundValue(ColumnType kind, const QVariant &value);
    // Equal as a row holds them; null equals only null.
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    void requireTable() const;
    void exec(const SqlStatement &statement, QVariant *insertId = nullptr) const;

    QSqlDatabase m_db;
    QString m_table;
    QVector<Column> m_columns;
    QVector<Column> m_keys;
    QString m_owner;
};
