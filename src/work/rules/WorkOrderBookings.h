#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"
#include "work/rules/WorkOrderRules.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

class TransactionGuard;

// What went into the work of an order: labour in four hour bands, services and purchases charged
// directly, parts issued from stock, the remarks of its PM task lines, and the order's three stored
// cost totals. No windows here: tests call these directly.
//
// Every booking and every deletion is one operation in a transaction of its own: the order is locked
// and its status read afresh (a booking on an order closed or cancelled meanwhile is refused), the row
// is written or removed, and the three cost totals are computed from the rows and stored with it, so
// the totals the lists and reports read always equal the rows. A refusal throws DbError::refused with
// the message key that says why (DbError::messageKey()); a database failure throws DbError. Either way
// nothing was kept.
namespace WorkOrderRules
{

// ---- cost totals

struct CostTotals {
    Money labour; // sum of the labour rows' TotCost
    Money direct; // sum of Qty x Price of the direct charges
    Money parts;  // issues less returns, at their prices
    Money overall() const { return labour + direct + parts; }
};

// The totals as the rows give them.
CostTotals costTotals(QSqlDatabase db, const QString &workOrderNo);
// Step. Computes the totals from the rows and stores them in WOLaborCost, WODICost and WOPartCost.
CostTotals storeCostTotals(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo);
// Step. Locks the order (the document, before any part) and refuses a booking on an order that is
// closed or cancelled, or gone: MESSAGE_WO_ORDERLOCKED.
void lockOpenOrder(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo);

// ---- labour

// A technician's hourly rates: normal time and overtime bands 1 to 3.
struct Rates {
    Money normal, ot1, ot2, ot3;
};
// The rates of a technician (category "1"); none when there is no such technician.
std::optional<Rates> technicianRates(QSqlDatabase db, const QString &employeeNo);

// Hours of the four bands.
struct LabourHours {
    Money normal, ot1, ot2, ot3;
    Money total() const { return normal + ot1 + ot2 + ot3; }
    Money cost(const Rates &r) const { return normal * r.normal + ot1 * r.ot1 + ot2 * r.ot2 + ot3 * r.ot3; }
};

// Hours between two date-times, two decimals ("Calculate" beside a band; the span a booking may fill).
Money hoursBetween(const QDateTime &start, const QDateTime &end);

struct LabourEntry {
    QString workOrderNo;
    QString employeeNo;
    QDateTime start; // invalid: not given
    QDateTime end;
    QString comment;
    LabourHours hours;
};

// The checks of a labour booking, in the order the screen asks them. Refusal fields: "StartDate",
// "EndDate", "HourlySalary" (the bands), "OverTime1".."OverTime3", "EmployeeNo".
// A band below 0: MESSAGE_WO_HOURSNEGATIVE; start after end: MESSAGE_DATETIMEERROR; no hours at all:
// MESSAGE_TOTALHOURSINPUTERROR; more hours than the span between the dates:
// MESSAGE_TOTALHOURSENOTBETWEENSTARTANDEND; no technician: MESSAGE_PLEASESELECTLABOUREMPLOYEE.
Refusal labourRefusal(const LabourEntry &entry);

// Operation. Books the labour with its hours and cost computed from the technician's stored rates
// (whatever the screen showed), then stores the totals. Refused as labourRefusal, MESSAGE_WO_ORDERLOCKED,
// and MESSAGE_PLEASESELECTLABOUREMPLOYEE for someone who is not a technician.
CostTotals bookLabour(QSqlDatabase db, const LabourEntry &entry);
// Operation. Removes one labour row of the order and stores the totals.
CostTotals deleteLabour(QSqlDatabase db, const QString &workOrderNo, qlonglong labourId);

// ---- direct charges (services and purchases charged straight to the order, no stock movement)

struct DirectCharge {
    QString workOrderNo;
    QDate date;
    QString description;
    QString poNo; // empty: none
    Money quantity;
    Money price;
};

// MESSAGE_PLEASEINPUTDATE ("Date"), MESSAGE_PLEASEINPUTDESC ("StockDesc"), MESSAGE_PLEASEINPUTQUALITY
// (quantity 0) or MESSAGE_QTYMUSTBEPOSITIVE ("Qty"), MESSAGE_PLEASEINPUTPRICE (price 0) or
// MESSAGE_PRICEMUSTBEPOSITIVE ("Price").
Refusal directChargeRefusal(const DirectCharge &charge);
// Operation. Refused as directChargeRefusal and MESSAGE_WO_ORDERLOCKED.
CostTotals chargeDirect(QSqlDatabase db, const DirectCharge &charge);
// Operation.
CostTotals deleteDirectCharge(QSqlDatabase db, const QString &workOrderNo, qlonglong directId);

// ---- parts issued from stock

struct PartIssue {
    QString workOrderNo;
    QString stockNo;
    QDate date;
    Money quantity;
};

// Operation. Issues through the stock service, which checks the balance afresh under the part's lock
// (never below 0: MESSAGE_BANLCEERROR; exactly the balance passes), at the part's average price.
// Refused also: MESSAGE_PLEASEINPUTQUALITY (0), MESSAGE_QTYMUSTBEPOSITIVE, MESSAGE_WO_ORDERLOCKED and
// the stock service's own keys.
CostTotals issuePart(QSqlDatabase db, const PartIssue &issue);
// Operation. Removes an issue of the order, which puts the parts back in stock. Refused with
// MESSAGE_WO_ISSUERETURNED when the order would then hold more of the part returned than issued.
CostTotals deleteIssue(QSqlDatabase db, const QString &workOrderNo, qlonglong issueId);

// ---- PM task lines

struct TaskRemark {
    qlonglong id = 0; // pm_PMWOtaskList.ID
    QString remarks;
};
// Operation. Stores the remarks of the order's task lines (lines of other orders are left alone).
// Refused: MESSAGE_WO_ORDERLOCKED.
void saveTaskRemarks(QSqlDatabase db, const QString &workOrderNo, const QVector<TaskRemark> &remarks);

// ---- the tabs' lists, each of one order

// WorkorderLaborID, Employee, StartDate, EndDate, Normal, OT1, OT2, OT3, TotalHours, TotalCosts, Comment.
SqlStatement labourRows(const QString &workOrderNo);
// EmployeeNO, FirstName, HourlySalary, OverTime1, OverTime2, OverTime3 (rates; 0 when empty).
SqlStatement technicians();
// DirectID, Date, StockDesc, PRNo, Quantity, UnitPrice, TotalPrice.
SqlStatement directRows(const QString &workOrderNo);
// StockDesc: the texts charged before, for the description list.
SqlStatement directDescriptions();
// POno, DirectDesc: the purchase orders with a line for this order.
SqlStatement orderPurchaseOrderLines(const QString &workOrderNo);
// IssueID, Date, StockNo, StockDescription, Quantity, AvgUPrice, Total.
SqlStatement issuedParts(const QString &workOrderNo);
// ReturnID, Date, StockNo, StockDescription, Quantity, ReturnPrice, Total.
SqlStatement returnedParts(const QString &workOrderNo);
// StockNo, StockDescription, AvgPrice of the active parts (no balances: those are read per part).
SqlStatement activeParts();
// SqNo, TaskDesc, Remarks, ID.
SqlStatement taskLines(const QString &workOrderNo);
// PartNo, StockDescription, Qty, Balance, QtyOrdered: the materials the order's PM task needs.
SqlStatement requiredMaterials(const QString &workOrderNo);
// PONo, DStatus, Status, OrderBy, Supplier, OrderStatus, OrderDate, ExpectedDeliveryDate, PaymentTerms
// of the purchase orders with a line for this order, directly or through the request they came from.
SqlStatement purchaseOrders(const QString &workOrderNo);

} // namespace WorkOrderRules
