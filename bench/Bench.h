#pragma once

#include "data/Settings.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

struct ReportParameters;

// One measured piece of work: the program doing it through its own classes (the ones the forms
// use), and the bare SQL of the same work on the same connection. Each returns a count of what it
// produced (rows, pages) so the two can be checked against each other.
struct Operation {
    QString name;
    std::function<qint64()> program; // empty while that code path is not built yet
    std::function<qint64()> bare;
    std::function<void()> afterProgram; // untimed clean-up after each program run
    std::function<void()> afterBare;    // untimed clean-up after each bare run
    int runs = 0;                       // at most this many timed runs (long writes); 0: the run's count
    bool warmUp = true;                 // an unmeasured run first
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
// The day the newest order was received (today in an empty plant): where the ranges of reports end.
QDate newestOrderDay(QSqlDatabase db);
// A list's first screen without the program: the first rows and the count of all of them, which the
// status bar shows.
qint64 bareFirstScreen(QSqlDatabase db, const SqlStatement &statement, int rows);
inline const char *const kListOpenNote =
    "program: the list form opened as the main form opens it (its widgets, look-up lists, captions, the "
    "list read and the first paint), to its first screen; bare: the first 40 rows of its statement and the "
    "count of all (the status bar's)";
inline const char *const kListReadNote =
    "program: in the open list form the grid reads its default view again, as Refresh does (first page "
    "and count), to its first screen; bare: the first 40 rows of its statement and the count of all";
inline const char *const kListSearchNote =
    "program: Search pressed in the open list form, to its first screen; bare: the first 40 rows of the "
    "search's statement and the count of all";

class DataGrid;
class QDialog;

// Forms opened through FormRegistry are shown, given to this function while open (when set), and
// closed again at once.
void whileFormOpen(std::function<void(QDialog *)> fn);
// Processor time of this process in milliseconds.
double processCpuMs();
// A program run that times only part of its work (a search in a form already open) reports it here;
// the runner takes it in place of the whole run's time.
struct PartTime {
    bool set = false;
    double wallMs = 0;
    double cpuMs = 0;
};
PartTime &partTime();

// Reads the cells of a grid's first rows as painting reads them; returns the grid's row count.
qint64 readFirstScreen(const DataGrid *grid, int rows);
// Opens a list form as the main form opens it; returns the row count of its grid DBGridEh1 after
// its first screen was read.
qint64 formFirstScreen(const QString &formClass, int rows);
// The two rows of a list form's default view: the form opened to its first screen (under 200 ms)
// and its grid reading the view again (within 1.5× of the bare SQL of `view`).
void addListFormOperations(QVector<Operation> &ops, BenchContext &ctx, const QString &label,
                           const QString &formClass, const SqlStatement &view);
// Opens a list form (untimed) and times its grid reading the default view again (Refresh) up to the
// first screen (reported through partTime()).
qint64 formListRead(const QString &formClass, int rows);
// Opens a list form (untimed), fills its search panel, and times pressing btnSearch up to the first
// screen of its grid (reported through partTime()).
qint64 formSearch(const QString &formClass, int rows, const std::function<void(QDialog *)> &fill);

// The groups of operations, in the order the table shows them.
Operation openDatabaseOperation(BenchContext &ctx);
void addAssetOperations(QVector<Operation> &ops, BenchContext &ctx);
void addWorkOperations(QVector<Operation> &ops, BenchContext &ctx);
void addInventoryOperations(QVector<Operation> &ops, BenchContext &ctx);
void addReportOperations(QVector<Operation> &ops, BenchContext &ctx);
void addWorkOrderSheetOperations(QVector<Operation> &ops, BenchContext &ctx);
void addPmOperations(QVector<Operation> &ops, BenchContext &ctx);
void addPmCalendarOperations(QVector<Operation> &ops, BenchContext &ctx);
void addPmGenerationOperations(QVector<Operation> &ops, BenchContext &ctx);
void addMeterGenerationOperations(QVector<Operation> &ops, BenchContext &ctx);
void addPurchaseOperations(QVector<Operation> &ops, BenchContext &ctx);
// A report of the centre as an operation: prepared and written to the PDF file; bare: its rows read.
void setReportCentreRun(Operation &op, QSqlDatabase db, const ReportParameters &p, const QString &pdf);
void addReportCentreOperations(QVector<Operation> &ops, BenchContext &ctx);
void addStockReportOperations(QVector<Operation> &ops, BenchContext &ctx);
void addReceivingOperations(QVector<Operation> &ops, BenchContext &ctx);
void addAnalysisOperations(QVector<Operation> &ops, BenchContext &ctx);
// Imports of generated files (100,000 assets, 20,000 parts, 20,000 opening receipts), rolled back.
void addImportOperations(QVector<Operation> &ops, BenchContext &ctx);
