#pragma once

#include "../core/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// The database: tables, views for the saved queries, indexes, reference data, and the ordered
// upgrade steps. One description serves both engines.
namespace Schema
{

int currentVersion();

// Builds the schema and its reference data in an empty database, with the administrator "admin"
// holding the given password (hashed). One transaction: a failure leaves no half-made schema.
void createDatabase(QSqlDatabase db, const Dialect &dialect, const QString &adminPassword);

// Opening: checks this is a karv database, applies pending upgrade steps in order and adds
// reference rows (messages, captions, catalogue) that a newer program brings. Throws DbError.
void ensureCurrent(QSqlDatabase db, const Dialect &dialect);

// The statements that create every table and index, in order (for tests and the admin tool).
QStringList tableStatements(const Dialect &dialect);
QStringList viewStatements();
// Lower-cased names of every table and view of the schema.
QStringList tableNames();
QStringList viewNames();

// One column of a table of the schema, for code that writes rows of any table (the dataset).
struct ColumnInfo {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;          // text(n); 0 = unbounded
    bool primaryKey = false; // alone or as part of a composite key
};
// The columns of a table in their declared order; empty when the name is not a table of the schema.
QVector<ColumnInfo> columnsOf(const QString &table);

} // namespace Schema
