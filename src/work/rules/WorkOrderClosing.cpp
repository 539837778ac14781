/*
 * Closes and re-opens a work order, each inside one TransactionGuard that commits only after every
 * step has run, so an exception from any step leaves nothing kept. Closing writes the screen's row
 * through the caller's callback, then stores the closed status and actual dates over it, records
 * the status change, stores the cost totals and, for a preventive order with a source, updates
 * that source. Re-opening sets the order back to StatusNew and records that change the same way.
 */
#include "work/rules/WorkOrderClosing.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "work/rules/WorkOrderBookings.h"

namespace WorkOrderRules
{

void CloseWorkOrder(QSqlDatabase db, const OrderClosing &closing, const std::function<void()> &writeOrder)
{
    TransactionGuard tx(db);
    // Runs first and inside the same transaction: the UPDATE below then overrides whatever status
    // or dates the callback wrote, and a failure in any later step undoes the callback's write
    // too.
    writeOrder();
    // What makes the order closed, whatever else the screen changed.
    execStatement(db, SqlStatement("UPDATE base_workorders SET WorkStatus = :closed, ActDateStart = :start, "
                                   "ActDateEnd = :end WHERE WorkorderNo = :no")
                          .bind(QStringLiteral(":closed"), int(StatusClosed))
                          .bind(QStringLiteral(":start"), DbTime::value(closing.actualStart))
                          .bind(QStringLiteral(":end"), DbTime::value(closing.actualEnd))
                          .bind(QStringLiteral(":no"), closing.workOrderNo));
    // Written after the status UPDATE in the same transaction, so the history row and the stored
    // status commit or roll back together.
    RecordStatusChange(tx, db, closing.workOrderNo, StatusClosed, closing.employeeNo, closing.today);
    // A closed order keeps the totals of its rows.
    storeCostTotals(tx, db, closing.workOrderNo);
    if (closing.type == TypePreventive && !closing.pmNo.isEmpty()) {
        ClosedPreventiveOrder source;
        source.pmType = closing.pmType;
        source.pmNo = closing.pmNo;
        source.actualEnd = closing.actualEnd;
        source.meterReading = closing.meterReading;
        source.actCompPMReadingText = closing.actCompPMReadingText;
        UpdatePmSourceAtClose(tx, db, source);
    }
    tx.commit();
}

void ReopenWorkOrder(QSqlDatabase db, const QString &workOrderNo, const QString &employeeNo,
                     const QDate &today)
{
    TransactionGuard tx(db);
    execStatement(db, SqlStatement("UPDATE base_workorders SET WorkStatus = :open WHERE WorkorderNo = :no")
                          .bind(QStringLiteral(":open"), int(StatusNew))
                          .bind(QStringLiteral(":no"), workOrderNo));
    RecordStatusChange(tx, db, workOrderNo, StatusNew, employeeNo, today);
    tx.commit();
}

} // namespace WorkOrderRules
