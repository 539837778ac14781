#pragma once

#include "core/Settings.h"
#include "core/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

// One measured piece of work: the program doing it through its own classes (the ones the forms
// use), and the bare SQL of the same work on the same connection. Each returns a count of what it
// produced (rows, pages) so the two can be checked against each other.
struct Operation {
    QString name;
    std::function<qint64()> program; // empty while that code path is not built yet
    std::function<qint64()> bare;
    std::function<void()> afterProgram; // untimed clean-up after each program run
    double targetMs = 0;                // the program's time target; 0 none
    double maxRatio = 0;                // program / bare target (lists and searches); 0 none
    bool sameCount = true;              // program and bare must report the same count
    QString note;                       // what the bare side does, when not obvious
};

// What every group of operations needs: the plant's connection (dm->adocon once the program's
// data module is up) and how to reach the database again.
struct BenchContext {
    ConnectionOptions options;
    QSqlDatabase db;
    int screenRows = 40; // rows of a list's first screen
    QString loadAtStart; // the machine's load average when the run began
};

// Bare SQL: runs the statement forward-only and reads every value of up to maxRows rows (all when
// negative). Returns the rows read. Throws DbError.
qint64 bareRows(QSqlDatabase db, const SqlStatement &statement, qint64 maxRows = -1);
// SELECT COUNT(*) over the statement.
qint64 bareCount(QSqlDatabase db, const SqlStatement &statement);
// The first value of the first row (setup of the operations, not timed).
QVariant bareValue(QSqlDatabase db, const SqlStatement &statement);
// A list's first screen without the program: the first rows and the count of all of them, which the
// status bar shows.
qint64 bareFirstScreen(QSqlDatabase db, const SqlStatement &statement, int rows);
inline const char *const kListNote =
    "program: a new data grid opens the list's statement and its first screen "
    "is read; bare: the first 40 rows and the count of all (the status bar's)";

// A list's first screen through the program: a new data grid (as a form makes one) with the given
// columns opens the statement on dm->adocon, and the cells of its first rows are read as painting
// reads them. Returns the grid's row count.
qint64 gridFirstScreen(const QStringList &fields, const SqlStatement &statement, int rows);

// The groups of operations, in the order the table shows them.
Operation openDatabaseOperation(BenchContext &ctx);
void addAssetOperations(QVector<Operation> &ops, BenchContext &ctx);
void addWorkOperations(QVector<Operation> &ops, BenchContext &ctx);
void addInventoryOperations(QVector<Operation> &ops, BenchContext &ctx);
void addReportOperations(QVector<Operation> &ops, BenchContext &ctx);
