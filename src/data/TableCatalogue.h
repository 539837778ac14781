#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The tables of the schema as tables.schema describes them, read once: what the dataset needs to
// write rows of any table, and what creating the database turns into statements.
namespace TableCatalogue
{

// One column as declared.
struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0; // text(n); 0 = unbounded
    bool primaryKey = false;
    bool unique = false;
    bool notNull = false;
    bool indexed = false;
    QString defaultValue;
    QString references;    // "table(column)"
    bool deferred = false; // checked at commit: a parent written later in the same transaction
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QStringList tableConstraints;           // "PRIMARY KEY (a, b)", "UNIQUE (a, b)"
    QVector<QStringList> constraintColumns; // the columns of each table constraint
    QVector<QStringList> indexes;
};

// Every table in declared order. Throws DbError when tables.schema cannot be read.
const QVector<TableDef> &tables();

// Lower-cased names of every table of the schema.
QStringList tableNames();

// One column of a table, for code that writes rows of any table (the dataset).
struct ColumnInfo {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;          // text(n); 0 = unbounded
    bool primaryKey = false; // alone or as part of a composite key (an autonumber is a key)
};
// The columns of a table in their declared order; empty when the name is not a table of the schema.
QVector<ColumnInfo> columnsOf(const QString &table);

// A column name as both engines accept it in a statement: the few reserved words quoted (and
// lower-cased, as they are stored).
QString sqlName(const QString &column);

// The schema's spelling of a column name (PostgreSQL reports names folded to lower case); the name
// itself when it has capitals already or no table has such a column.
QString spelling(const QString &column);

} // namespace TableCatalogue
