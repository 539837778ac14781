#pragma once

#include "data/SqlStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

class TransactionGuard;

// Runs a statement on a connection (forward-only by default). Throws DbError with the engine's text.
// Inside a transaction a statement that fails fails the transaction, caught or not (its commit throws):
// work whose failure the caller means to survive runs under TransactionGuard::trySavepoint.
QSqlQuery execStatement(QSqlDatabase db, const SqlStatement &statement, bool forwardOnly = true);
// First column of the first row, or a null value when there is no row.
QVariant firstValue(QSqlDatabase db, const SqlStatement &statement);
// Runs a statement that the caller's transaction prepares once and keeps to its end, for work that runs
// the same few statements thousands of times in one transaction (PostgreSQL then plans it once). The
// query belongs to the guard: read it before the same text runs again. Throws DbError.
QSqlQuery &execKept(TransactionGuard &tx, const SqlStatement &statement);
QVariant firstValueKept(TransactionGuard &tx, const SqlStatement &statement);
// Runs a statement with positional "?" placeholders, the values in their order (the bulk loaders of the
// demo plant). Throws DbError with the engine's text.
QSqlQuery execPositional(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// A table of this connection alone, emptied, for rows a statement then reads as one set. Its definition
// is run unprepared: PostgreSQL prepares no DDL. Throws DbError.
void freshStagingTable(QSqlDatabase db, const QString &name, const QString &columns);
