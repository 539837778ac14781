#pragma once

#include "work/rules/WorkOrderRules.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

// Saving a work order from the work-order screen. The screen asks its questions first, then calls one
// operation: each opens its own TransactionGuard, commits it and returns, or throws DbError after the
// guard has rolled back (nothing of the save is stored then).
//
// The order's own row is written by the caller's `writeOrder`, inside the transaction, with every field
// the screen holds; a failure it throws rolls the whole save back.
namespace WorkOrderRules
{

// Writes the order's row under the number given (the one just allocated for a new order).
using OrderWriter = std::function<void(const QString &workOrderNo)>;

// Operation. A new order: its number is allocated (saveNewOrder), `writeOrder` writes the row with it,
// then the technicians assigned while it had no number are stored. Returns the number.
QString CreateWorkOrder(QSqlDatabase db, const QVector<Assignment> &assignments,
                        const OrderWriter &writeOrder);

// A stored order saved again.
struct OrderChange {
    QString workOrderNo;
    int loadedStatus = 0; // as the screen read it
    int status = 0;       // as saved now
    QString employeeNo;   // who saves
    QDate today;
};

// Operation. A cancelled order (status 3) records who cancelled it and when; a status other than the one
// read gets a status-history row; then `writeOrder` writes the row.
void SaveWorkOrderChanges(QSqlDatabase db, const OrderChange &change, const OrderWriter &writeOrder);

} // namespace WorkOrderRules
