#pragma once

#include "work/rules/WorkOrderRules.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Closing and re-opening a work order. The screen checks the dates and the meter reading and asks its
// question first, then calls one operation: each opens its own TransactionGuard, commits it and
// returns, or throws DbError after the guard has rolled back.
namespace WorkOrderRules
{

struct OrderClosing {
    QString workOrderNo;
    int type = 0;
    QDateTime actualStart;
    QDateTime actualEnd;
    // A preventive order's source (pmNo empty: none) and the meter reading after the work.
    QString pmType;
    QString pmNo;
    std::optional<double> meterReading;
    QString actCompPMReadingText = QStringLiteral("Yes");
    QString employeeNo; // who closes
    QDate today;
};

// Operation. `writeOrder` writes the order's row as the screen holds it (closing fields and all); the
// order is then stored closed (status 2) with its actual dates and a status-history row, and a
// preventive order writes back to its schedule or meter (UpdatePmSourceAtClose) so the next due point
// follows the actual completion.
void CloseWorkOrder(QSqlDatabase db, const OrderClosing &closing, const std::function<void()> &writeOrder);

// Operation. A closed or cancelled order goes back to status 1, with a status-history row.
void ReopenWorkOrder(QSqlDatabase db, const QString &workOrderNo, const QString &employeeNo,
                     const QDate &today);

} // namespace WorkOrderRules
