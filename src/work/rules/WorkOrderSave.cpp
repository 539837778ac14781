#include "work/rules/WorkOrderSave.h"

#include "data/TransactionGuard.h"
#include "work/rules/WorkOrderBookings.h"

namespace WorkOrderRules
{

QString CreateWorkOrder(QSqlDatabase db, const QVector<Assignment> &assignments,
                        const OrderWriter &writeOrder)
{
    TransactionGuard tx(db);
    // The assignments go with the row: a number that collides is retried with both undone.
    const QString saved = saveNewOrder(tx, db, [&](const QString &no) {
        writeOrder(no);
        writeAssignments(tx, db, no, assignments);
    });
    tx.commit();
    return saved;
}

void SaveWorkOrderChanges(QSqlDatabase db, const OrderChange &change, const OrderWriter &writeOrder)
{
    TransactionGuard tx(db);
    if (change.status == StatusCancelled)
        RecordCancellation(tx, db, change.workOrderNo, change.employeeNo, change.today);
    if (change.status != change.loadedStatus)
        RecordStatusChange(tx, db, change.workOrderNo, change.status, change.employeeNo, change.today);
    writeOrder(change.workOrderNo);
    // The totals from the rows: a screen that opened the order earlier never writes older ones back.
    storeCostTotals(tx, db, change.workOrderNo);
    tx.commit();
}

} // namespace WorkOrderRules
