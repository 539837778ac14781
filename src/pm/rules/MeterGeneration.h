#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class TransactionGuard;

// Turning pending meter readings into PM work orders, with no window in sight. The window and the
// command-line generation share it. Functions throw DbError on a database failure.
namespace PmMeterGeneration
{

// One pending reading with its meter, as the generation window lists it.
struct Row {
    qlonglong readingId = 0;
    QString meterNo, description, assetNo, units;
    int meterType = 2; // 1 threshold, 2 incremental
    double reading = 0, lastReading = 0, increment = 0, dueReading = 0, lowerLimit = 0, upperLimit = 0,
           lastPMReading = 0;
    QString incTask, lowTask, highTask;
    QDateTime date;
    QVariant trade;
    QString workOrder;       // once made; every reading of a meter shares its one order
    bool makesOrder = false; // the meter's latest pending reading, which the order is raised on
    // The task of the order: the incremental task (or the extra task due at this PM), or for a threshold
    // meter the high task above the band and the low task below it.
    QString task() const;
};

// Time-based meters due by date that have no pending reading get one (opens and commits its own
// transaction, under generation's lock). Returns the number of readings added. The reading carries the
// meter's last PM reading; `now` is the server's time.
int catchUp(QSqlDatabase db, const QDateTime &now);
// The same inside the caller's transaction, which already holds generation's lock.
int catchUp(TransactionGuard &tx, QSqlDatabase db, const QDateTime &now);

// The meters the start-up reminder names: those due by date and those with a pending reading, so a
// reading that fell due is offered at the next start as well as one due by the calendar.
int metersToRemind(QSqlDatabase db);

// The pending readings as generation would take them now, in the order their orders would be numbered
// (by meter, the latest reading of a meter first), extra tasks put in; nothing is written.
QVector<Row> pendingRows(QSqlDatabase db);

struct Result {
    int caughtUp = 0;
    QVector<Row> rows;      // this run's readings, work orders filled in
    QStringList workOrders; // in number order
    QString firstWorkOrder() const { return workOrders.isEmpty() ? QString() : workOrders.first(); }
    QString lastWorkOrder() const { return workOrders.isEmpty() ? QString() : workOrders.last(); }
};

// Generation (opens and commits its own transaction): under generation's lock runs the catch-up, takes
// the pending readings, raises one work order per meter (assignees, task steps, status history by
// `employeeNo`), marks exactly those readings done, advances the meters (due reading, counter, dates of a
// time-based meter) and the extra tasks they used, and lists the run in pm_PMGenerateMeter. A reading
// entered meanwhile on another seat stays pending for the next run. Locks: generation's own, the work
// orders' and the status history's series, then the readings and meters. `pendingTaken`, when given, is
// called inside the transaction once the pending readings are taken, with their number.
Result generate(QSqlDatabase db, const QString &employeeNo, const QDateTime &now,
                const std::function<void(int)> &pendingTaken = {});

} // namespace PmMeterGeneration
