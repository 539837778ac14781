#pragma once

#include "data/Dialect.h"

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
// Lower-cased names of every view of the schema (the tables: TableCatalogue::tableNames).
QStringList viewNames();

} // namespace Schema
