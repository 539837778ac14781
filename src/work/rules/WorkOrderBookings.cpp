/*
 * Books labour, direct charges and part issues against a work order, deletes them, and builds the
 * SQL for the lists that the work-order screens show. Every booking and deletion runs in one
 * transaction. It first locks the order row through lockOpenOrder, which refuses a missing, closed
 * or cancelled order. It then writes or removes its row, recomputes labour, direct and part costs
 * with costTotals and stores them on base_workorders before committing. The labour, direct-charge
 * and part-issue checks run before the transaction opens, and every refusal is thrown as a DbError
 * carrying a message key.
 */
#include "work/rules/WorkOrderBookings.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "inventory/rules/StockMovements.h"

#include <QSqlQuery>

namespace WorkOrderRules
{

namespace
{

// Every refusal in this file leaves through here as a thrown DbError, so a TransactionGuard opened
// by the caller never reaches its commit.
[[noreturn]] void refuse(const QString &key, const QString &text)
{
    throw DbError::refused(key, text);
}

// Turns a non-empty Refusal into an exception whose text carries the key, e.g. a start after the
// end gives "The labour booking refused (MESSAGE_DATETIMEERROR).".
void refuseUnless(const Refusal &r, const QString &what)
{
    if (!r.accepted())
        refuse(r.key, QStringLiteral("%1 refused (%2).").arg(what, r.key));
}

// Binds the order number to :wo, and callers chain further bindings onto the returned statement,
// as deleteLabour does for :id.
SqlStatement forOrder(const char *sql, const QString &workOrderNo)
{
    return SqlStatement(sql).bind(QStringLiteral(":wo"), workOrderNo);
}

} // namespace

// ---------------------------------------------------------------- cost totals

CostTotals costTotals(QSqlDatabase db, const QString &workOrderNo)
{
    // Both sums come back in one row, and the order number is bound twice, once under each
    // placeholder name.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT (SELECT SUM(TotCost) FROM base_workorderlabor WHERE WorkorderNo = :wo1), "
                         "(SELECT SUM(Qty * Price) FROM wo_Direct WHERE WONo = :wo2)")
                .bind(QStringLiteral(":wo1"), workOrderNo)
                .bind(QStringLiteral(":wo2"), workOrderNo));
    CostTotals t;
    // If no row comes back, labour and direct keep the values a default CostTotals holds.
    if (q.next()) {
        t.labour = Money::fromVariant(q.value(0));
        t.direct = Money::fromVariant(q.value(1));
    }
    // Part cost is not summed from wo_issue here but taken from StockMovements.
    t.parts = StockMovements::workOrderPartCost(db, workOrderNo);
    return t;
}

// The unnamed TransactionGuard is not used in the body, but requiring it means callers must
// already hold a transaction, so the totals are stored together with the change they reflect.
CostTotals storeCostTotals(TransactionGuard &, QSqlDatabase db, const QString &workOrderNo)
{
    const CostTotals t = costTotals(db, workOrderNo);
    // The three sums overwrite the order's stored costs as they stand, and the same values are
    // returned to the caller.
    execStatement(db, SqlStatement("UPDATE base_workorders SET WOLaborCost = :labour, WODICost = :direct, "
                                   "WOPartCost = :parts WHERE WorkorderNo = :wo")
                          .bind(QStringLiteral(":labour"), t.labour.toVariant())
                          .bind(QStringLiteral(":direct"), t.direct.toVariant())
                          .bind(QStringLiteral(":parts"), t.parts.toVariant())
                          .bind(QStringLiteral(":wo"), workOrderNo));
    return t;
}

// Each writer below calls this first inside its transaction, so the status check and the write
// that follows see the same order state.
void lockOpenOrder(TransactionGuard &, QSqlDatabase db, const QString &workOrderNo)
{
    // Touching the row takes its lock (PostgreSQL) until the transaction ends, so the status read
    // next cannot change before the booking is stored; SQLite's write transaction holds the file.
    execStatement(db, forOrder("UPDATE base_workorders SET WorkStatus = WorkStatus WHERE WorkorderNo = :wo",
                               workOrderNo));
    QSqlQuery q = execStatement(
        db, forOrder("SELECT WorkStatus FROM base_workorders WHERE WorkorderNo = :wo", workOrderNo));
    // An unknown order number is refused under the same key as a closed or cancelled order.
    if (!q.next())
        refuse(QStringLiteral("MESSAGE_WO_ORDERLOCKED"),
               QStringLiteral("There is no work order %1.").arg(workOrderNo));
    // Any status other than StatusClosed or StatusCancelled lets the caller go on.
    const int status = q.value(0).toInt();
    if (status == StatusClosed || status == StatusCancelled)
        refuse(QStringLiteral("MESSAGE_WO_ORDERLOCKED"),
               QStringLiteral("Work order %1 is closed or cancelled.").arg(workOrderNo));
}

// ---------------------------------------------------------------- labour

std::optional<Rates> technicianRates(QSqlDatabase db, const QString &employeeNo)
{
    // Rates come only from an employee row with Category '1'; any other employee, or an unknown
    // number, gives std::nullopt.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT HourlySalary, OverTime1, OverTime2, OverTime3 FROM base_employees "
                         "WHERE EmployeeNO = :no AND Category = '1'")
                .bind(QStringLiteral(":no"), employeeNo));
    if (!q.next())
        return std::nullopt;
    return Rates{Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)),
                 Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3))};
}

// Elapsed hours are rounded to two decimals. For example, 08:00 to 09:40 is 6000 seconds, which is
// 1.666… hours and becomes 1.67, while an end before the start gives a negative value.
Money hoursBetween(const QDateTime &start, const QDateTime &end)
{
    return Money::fromDouble(double(start.secsTo(end)) / 3600.0).rounded(2);
}

// The checks run in a fixed order and only the first failure is returned; an empty Refusal means
// the entry may be booked. Each failure pairs a message key with the column it concerns, such as
// "StartDate".
Refusal labourRefusal(const LabourEntry &e)
{
    const std::pair<Money, const char *> bands[] = {{e.hours.normal, "HourlySalary"},
                                                    {e.hours.ot1, "OverTime1"},
                                                    {e.hours.ot2, "OverTime2"},
                                                    {e.hours.ot3, "OverTime3"}};
    // A negative band is refused even when the total is positive, e.g. 3 normal hours with -1 in
    // OT1.
    for (const auto &band : bands)
        if (band.first < Money())
            return {QStringLiteral("MESSAGE_WO_HOURSNEGATIVE"), QLatin1String(band.second)};
    // Dates are compared only when both are set, so an entry missing either date skips both date
    // checks.
    const bool bothDates = e.start.isValid() && e.end.isValid();
    if (bothDates && e.start > e.end)
        return {QStringLiteral("MESSAGE_DATETIMEERROR"), QStringLiteral("StartDate")};
    // A booking of no hours records nothing.
    if (e.hours.total().isZero())
        return {QStringLiteral("MESSAGE_TOTALHOURSINPUTERROR"), QStringLiteral("HourlySalary")};
    // Booked hours cannot exceed the elapsed time. For example, 08:00 to 10:30 allows 2.5 hours,
    // so 2 normal plus 1 OT1 (3.0) is refused.
    if (bothDates && e.hours.total() > hoursBetween(e.start, e.end))
        return {QStringLiteral("MESSAGE_TOTALHOURSENOTBETWEENSTARTANDEND"), QStringLiteral("HourlySalary")};
    // The employee is checked last, so a blank employee with bad hours reports the hours first.
    if (e.employeeNo.trimmed().isEmpty())
        return {QStringLiteral("MESSAGE_PLEASESELECTLABOUREMPLOYEE"), QStringLiteral("EmployeeNo")};
    return {};
}

CostTotals bookLabour(QSqlDatabase db, const LabourEntry &e)
{
    // The entry is checked before the transaction opens, so a refused entry writes nothing.
    refuseUnless(labourRefusal(e), QStringLiteral("The labour booking"));
    TransactionGuard tx(db);
    // The lock comes before the rate look-up and the insert, so for a closed order nothing after
    // this line runs.
    lockOpenOrder(tx, db, e.workOrderNo);
    // The cost follows the stored rates, whatever the screen showed when the hours were typed.
    const std::optional<Rates> rates = technicianRates(db, e.employeeNo);
    // An employee with no Category '1' row is refused under the same key as a blank employee.
    if (!rates)
        refuse(QStringLiteral("MESSAGE_PLEASESELECTLABOUREMPLOYEE"),
               QStringLiteral("%1 is not a technician.").arg(e.employeeNo));
    // TotHour is the sum of the four bands, and TotCost is worked out from those bands and the
    // stored rates, not the screen's.
    execStatement(db,
                  SqlStatement("INSERT INTO base_workorderlabor (WorkorderNo, EmployeeNo, StartDate, "
                               "EndDate, Comment, HourlySalary, OverTime1, OverTime2, OverTime3, TotHour, "
                               "TotCost) VALUES (:wo, :emp, :start, :end, :comment, :normal, :ot1, :ot2, "
                               ":ot3, :hours, :cost)")
                      .bind(QStringLiteral(":wo"), e.workOrderNo)
                      .bind(QStringLiteral(":emp"), e.employeeNo)
                      .bind(QStringLiteral(":start"), DbTime::value(e.start))
                      .bind(QStringLiteral(":end"), DbTime::value(e.end))
                      .bind(QStringLiteral(":comment"), textOrNull(e.comment))
                      .bind(QStringLiteral(":normal"), e.hours.normal.toVariant())
                      .bind(QStringLiteral(":ot1"), e.hours.ot1.toVariant())
                      .bind(QStringLiteral(":ot2"), e.hours.ot2.toVariant())
                      .bind(QStringLiteral(":ot3"), e.hours.ot3.toVariant())
                      .bind(QStringLiteral(":hours"), e.hours.total().toVariant())
                      .bind(QStringLiteral(":cost"), e.hours.cost(*rates).toVariant()));
    // Totals are recomputed after the insert so the new row is counted, then committed together
    // with it.
    const CostTotals totals = storeCostTotals(tx, db, e.workOrderNo);
    tx.commit();
    return totals;
}

// Deletes only a labour row belonging to this order. An id from another order, or an unknown id,
// deletes nothing, but the totals are still recomputed and stored.
CostTotals deleteLabour(QSqlDatabase db, const QString &workOrderNo, qlonglong labourId)
{
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, workOrderNo);
    execStatement(db, forOrder("DELETE FROM base_workorderlabor WHERE WorkorderLaborID = :id "
                               "AND WorkorderNo = :wo",
                               workOrderNo)
                          .bind(QStringLiteral(":id"), labourId));
    const CostTotals totals = storeCostTotals(tx, db, workOrderNo);
    tx.commit();
    return totals;
}

// ---------------------------------------------------------------- direct charges

Refusal directChargeRefusal(const DirectCharge &c)
{
    // The date is checked first. Zero is tested before negative for both quantity and price so
    // that each gets its own key, e.g. quantity -2 passes the zero test and is refused as
    // MESSAGE_QTYMUSTBEPOSITIVE.
    if (!c.date.isValid())
        return {QStringLiteral("MESSAGE_PLEASEINPUTDATE"), QStringLiteral("Date")};
    if (c.description.trimmed().isEmpty())
        return {QStringLiteral("MESSAGE_PLEASEINPUTDESC"), QStringLiteral("StockDesc")};
    if (c.quantity.isZero())
        return {QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"), QStringLiteral("Qty")};
    if (c.quantity < Money())
        return {QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE"), QStringLiteral("Qty")};
    if (c.price.isZero())
        return {QStringLiteral("MESSAGE_PLEASEINPUTPRICE"), QStringLiteral("Price")};
    if (c.price < Money())
        return {QStringLiteral("MESSAGE_PRICEMUSTBEPOSITIVE"), QStringLiteral("Price")};
    return {};
}

CostTotals chargeDirect(QSqlDatabase db, const DirectCharge &c)
{
    // As with labour, a refused charge is rejected before any transaction opens.
    refuseUnless(directChargeRefusal(c), QStringLiteral("The direct charge"));
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, c.workOrderNo);
    // The description is stored trimmed, as the check judged it, so a description of spaces alone
    // never reaches this insert.
    execStatement(db, SqlStatement("INSERT INTO wo_Direct (WONo, Date, StockDesc, PRNo, Price, Qty) "
                                   "VALUES (:wo, :date, :desc, :po, :price, :qty)")
                          .bind(QStringLiteral(":wo"), c.workOrderNo)
                          .bind(QStringLiteral(":date"), DbTime::value(c.date))
                          .bind(QStringLiteral(":desc"), c.description.trimmed())
                          .bind(QStringLiteral(":po"), textOrNull(c.poNo.trimmed()))
                          .bind(QStringLiteral(":price"), c.price.toVariant())
                          .bind(QStringLiteral(":qty"), c.quantity.toVariant()));
    const CostTotals totals = storeCostTotals(tx, db, c.workOrderNo);
    tx.commit();
    return totals;
}

// As with deleteLabour, an id not on this order removes nothing, and the totals are rewritten
// anyway.
CostTotals deleteDirectCharge(QSqlDatabase db, const QString &workOrderNo, qlonglong directId)
{
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, workOrderNo);
    execStatement(db, forOrder("DELETE FROM wo_Direct WHERE DirectID = :id AND WONo = :wo", workOrderNo)
                          .bind(QStringLiteral(":id"), directId));
    const CostTotals totals = storeCostTotals(tx, db, workOrderNo);
    tx.commit();
    return totals;
}

// ---------------------------------------------------------------- parts

CostTotals issuePart(QSqlDatabase db, const PartIssue &is)
{
    // These checks throw directly rather than through a Refusal, and all of them run before the
    // transaction opens.
    if (is.stockNo.trimmed().isEmpty())
        refuse(QStringLiteral("MESSAGE_PLEASEINPUTPART"), QStringLiteral("No part was chosen."));
    if (is.quantity.isZero())
        refuse(QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"), QStringLiteral("The quantity is 0."));
    if (is.quantity < Money())
        refuse(QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE"), QStringLiteral("The quantity is below 0."));
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, is.workOrderNo);
    StockMovements::Issue movement;
    movement.stockNo = is.stockNo;
    movement.date = is.date;
    movement.workOrderNo = is.workOrderNo;
    movement.quantity = is.quantity;
    // The issue asks StockMovements::issue for its NeverNegative balance check, and any refusal
    // thrown there skips the totals and the commit.
    movement.check = StockMovements::BalanceCheck::NeverNegative;
    StockMovements::issue(tx, db, movement);
    const CostTotals totals = storeCostTotals(tx, db, is.workOrderNo);
    tx.commit();
    return totals;
}

CostTotals deleteIssue(QSqlDatabase db, const QString &workOrderNo, qlonglong issueId)
{
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, workOrderNo);
    // The order number is in the WHERE, so an issue id belonging to another order is treated as
    // missing.
    QSqlQuery q = execStatement(db, forOrder("SELECT StockNo, QtyIssue FROM wo_issue "
                                             "WHERE IssueID = :id AND WONo = :wo",
                                             workOrderNo)
                                        .bind(QStringLiteral(":id"), issueId));
    // When no issue matches, nothing is deleted, but the totals are still recomputed and stored.
    if (q.next()) {
        const QString stockNo = q.value(0).toString();
        const Money quantity = Money::fromVariant(q.value(1));
        // The read query is finished before any further statement runs on the same connection.
        q.finish();
        // Under the part's lock, so a return made meanwhile on the material screen is counted.
        StockMovements::lockParts(tx, {stockNo});
        // Sums this order's quantities of the part, with :wo bound by forOrder and :no bound here.
        const auto sum = [&](const char *sql) {
            return Money::fromVariant(
                firstValue(db, forOrder(sql, workOrderNo).bind(QStringLiteral(":no"), stockNo)));
        };
        const Money issued = sum("SELECT SUM(QtyIssue) FROM wo_issue WHERE WONo = :wo AND StockNo = :no");
        const Money returned = sum("SELECT SUM(Qty) FROM wo_return WHERE WONo = :wo AND StockNo = :no");
        // The issue may go only if the remaining issues still cover what was returned. For
        // example, with 10 issued in all, this row at 4 and 7 returned, 6 < 7 and the delete is
        // refused; with 5 returned, the row is deleted.
        if (issued - quantity < returned)
            refuse(QStringLiteral("MESSAGE_WO_ISSUERETURNED"),
                   QStringLiteral("%1 of %2 came back to stock from work order %3; its issue stays.")
                       .arg(returned.toString(), stockNo, workOrderNo));
        // The read above already matched the order, so the id alone identifies the row.
        execStatement(
            db,
            SqlStatement("DELETE FROM wo_issue WHERE IssueID = :id").bind(QStringLiteral(":id"), issueId));
    }
    const CostTotals totals = storeCostTotals(tx, db, workOrderNo);
    tx.commit();
    return totals;
}

// ---------------------------------------------------------------- task lines

void saveTaskRemarks(QSqlDatabase db, const QString &workOrderNo, const QVector<TaskRemark> &remarks)
{
    // The order is locked even for an empty list, so any save on a closed or cancelled order is
    // refused.
    TransactionGuard tx(db);
    lockOpenOrder(tx, db, workOrderNo);
    // Each remark updates only a task line of this order, so an id from another order changes
    // nothing; cost totals are left alone.
    for (const TaskRemark &r : remarks)
        execStatement(db, forOrder("UPDATE pm_PMWOtaskList SET Remarks = :remarks "
                                   "WHERE ID = :id AND WorkorderNo = :wo",
                                   workOrderNo)
                              .bind(QStringLiteral(":remarks"), textOrNull(r.remarks))
                              .bind(QStringLiteral(":id"), r.id));
    tx.commit();
}

// ---------------------------------------------------------------- lists

SqlStatement labourRows(const QString &workOrderNo)
{
    // The LEFT JOIN keeps labour rows whose employee has no base_employees row, and their Employee
    // column is then null. Rows are listed by WorkorderLaborID.
    return forOrder(
        "SELECT WorkorderLabor.WorkorderLaborID, Employees.FirstName AS Employee, "
        "WorkorderLabor.StartDate, WorkorderLabor.EndDate, WorkorderLabor.HourlySalary AS Normal, "
        "WorkorderLabor.OverTime1 AS OT1, WorkorderLabor.OverTime2 AS OT2, "
        "WorkorderLabor.OverTime3 AS OT3, WorkorderLabor.TotHour AS TotalHours, "
        "WorkorderLabor.TotCost AS TotalCosts, WorkorderLabor.Comment "
        "FROM base_workorderlabor WorkorderLabor "
        "LEFT JOIN base_employees Employees ON Employees.EmployeeNO = WorkorderLabor.EmployeeNo "
        "WHERE WorkorderLabor.WorkorderNo = :wo ORDER BY WorkorderLabor.WorkorderLaborID",
        workOrderNo);
}

SqlStatement technicians()
{
    // Missing rates read as 0, and only Category '1' employees are listed, the same filter
    // technicianRates applies.
    return SqlStatement("SELECT EmployeeNO, FirstName, COALESCE(HourlySalary, 0) AS HourlySalary, "
                        "COALESCE(OverTime1, 0) AS OverTime1, COALESCE(OverTime2, 0) AS OverTime2, "
                        "COALESCE(OverTime3, 0) AS OverTime3 FROM base_employees "
                        "WHERE Category = '1' ORDER BY EmployeeNO");
}

SqlStatement directRows(const QString &workOrderNo)
{
    // TotalPrice is worked out per row as Qty times Price, the same product that costTotals sums.
    return forOrder(
        "SELECT Direct.DirectID, Direct.Date, Direct.StockDesc, Direct.PRNo, Direct.Qty AS Quantity, "
        "Direct.Price AS UnitPrice, Direct.Qty * Direct.Price AS TotalPrice "
        "FROM wo_Direct Direct WHERE Direct.WONo = :wo ORDER BY Direct.DirectID",
        workOrderNo);
}

SqlStatement directDescriptions()
{
    // Lists each distinct non-null description used on any order, sorted.
    return SqlStatement(
        "SELECT DISTINCT StockDesc FROM wo_Direct WHERE StockDesc IS NOT NULL ORDER BY StockDesc");
}

SqlStatement orderPurchaseOrderLines(const QString &workOrderNo)
{
    // UNION drops duplicate pairs, and ORDER BY 1, 2 sorts by order number, then description,
    // whichever table a row came from. Each placeholder appears once, so the number is bound
    // twice.
    return SqlStatement("SELECT POno, DirectDesc FROM po_PODirect WHERE WONo = :wo1 "
                        "UNION SELECT PONo, PartDesc FROM po_POInv WHERE WONo = :wo2 ORDER BY 1, 2")
        .bind(QStringLiteral(":wo1"), workOrderNo)
        .bind(QStringLiteral(":wo2"), workOrderNo);
}

SqlStatement issuedParts(const QString &workOrderNo)
{
    // The INNER JOIN leaves out issues whose StockNo has no base_stockcode row, and Total is
    // QtyIssue times Price3.
    return forOrder(
        "SELECT issue.IssueID, issue.DateIssue AS Date, issue.StockNo, stockcode.StockDescription, "
        "issue.QtyIssue AS Quantity, issue.Price3 AS AvgUPrice, issue.QtyIssue * issue.Price3 AS Total "
        "FROM wo_issue issue INNER JOIN base_stockcode stockcode ON stockcode.StockNo = issue.StockNo "
        "WHERE issue.WONo = :wo ORDER BY issue.IssueID",
        workOrderNo);
}

SqlStatement returnedParts(const QString &workOrderNo)
{
    // Has the same shape as issuedParts, with RetPrice as the unit price and the same INNER JOIN
    // on base_stockcode.
    return forOrder(
        "SELECT ret.ReturnID, ret.Date, ret.StockNo, stockcode.StockDescription, "
        "ret.Qty AS Quantity, ret.RetPrice AS ReturnPrice, ret.Qty * ret.RetPrice AS Total "
        "FROM wo_return ret INNER JOIN base_stockcode stockcode ON stockcode.StockNo = ret.StockNo "
        "WHERE ret.WONo = :wo ORDER BY ret.ReturnID",
        workOrderNo);
}

SqlStatement activeParts()
{
    // Lists only parts with Status 'A', in stock-number order, with their AvgPrice.
    return SqlStatement("SELECT StockNo, StockDescription, AvgPrice FROM base_stockcode "
                        "WHERE Status = 'A' ORDER BY StockNo");
}

SqlStatement taskLines(const QString &workOrderNo)
{
    // Lines are sorted by SqNo, with ID breaking ties between lines of equal SqNo.
    return forOrder("SELECT SqNo, TaskDesc, Remarks, ID FROM pm_PMWOtaskList WHERE WorkorderNo = :wo "
                    "ORDER BY SqNo, ID",
                    workOrderNo);
}

// The INNER JOIN on TaskNo means an order whose TaskNo matches no po_checklistInv row gives an
// empty list.
SqlStatement requiredMaterials(const QString &workOrderNo)
{
    // The task's own materials, each with its balance and what is on order (0 when nothing is).
    return forOrder(
        "SELECT checklistInv.PartNo, stockcode.StockDescription, checklistInv.Qty, "
        "COALESCE(balance.Balance, 0) AS Balance, COALESCE(ordered.SumOfBalance, 0) AS QtyOrdered "
        "FROM base_workorders workorders "
        "INNER JOIN po_checklistInv checklistInv ON checklistInv.ChecklistNo = workorders.TaskNo "
        "LEFT JOIN base_stockcode stockcode ON stockcode.StockNo = checklistInv.PartNo "
        "LEFT JOIN StockbalanceQuery balance ON balance.StockNo = checklistInv.PartNo "
        "LEFT JOIN PartNoOrderedQty ordered ON ordered.PartNo = checklistInv.PartNo "
        "WHERE workorders.WorkorderNo = :wo ORDER BY checklistInv.PartNo",
        workOrderNo);
}

// Each CASE takes the value from the linked request header when MasterPRNo is set and from the
// order itself otherwise. The UNION in the IN list shows an order linked both directly and through
// a request only once.
SqlStatement purchaseOrders(const QString &workOrderNo)
{
    // The orders come from four indexed look-ups by work order; an order raised from a request shows
    // the request's header.
    return SqlStatement(
               "SELECT o.PONo, o.DStatus, o.Status, "
               "CASE WHEN o.MasterPRNo IS NULL THEN orderBy.FirstName ELSE requestBy.FirstName END AS "
               "OrderBy, "
               "CASE WHEN o.MasterPRNo IS NULL THEN supplier.SupplierName ELSE requestSupplier.SupplierName "
               "END "
               "AS Supplier, o.OrderStatus, "
               "CASE WHEN o.MasterPRNo IS NULL THEN o.OrderDate ELSE request.OrderDate END AS OrderDate, "
               "CASE WHEN o.MasterPRNo IS NULL THEN o.ExpDate ELSE request.ExpDate END AS "
               "ExpectedDeliveryDate, "
               "CASE WHEN o.MasterPRNo IS NULL THEN terms.PaymentDescription "
               "ELSE requestTerms.PaymentDescription END AS PaymentTerms "
               "FROM wo_PurchaseOrder o "
               "LEFT JOIN po_PORequestMaster request ON request.POReqNo = o.MasterPRNo "
               "LEFT JOIN base_employees orderBy ON orderBy.EmployeeNO = o.OrderBy "
               "LEFT JOIN base_employees requestBy ON requestBy.EmployeeNO = request.OrderBy "
               "LEFT JOIN dict_suppliers supplier ON supplier.SupplierNo = o.Supplier "
               "LEFT JOIN dict_suppliers requestSupplier ON requestSupplier.SupplierNo = request.Supplier "
               "LEFT JOIN dict_payterms terms ON terms.PayID = o.PayTerms "
               "LEFT JOIN dict_payterms requestTerms ON requestTerms.PayID = request.PayTerms "
               "WHERE o.PONo IN (SELECT POno FROM po_PODirect WHERE WONo = :wo1 "
               "UNION SELECT PONo FROM po_POInv WHERE WONo = :wo2 "
               "UNION SELECT linked.PONo FROM po_PORequestDirect rd "
               "INNER JOIN wo_PurchaseOrder linked ON linked.MasterPRNo = rd.POReqNo WHERE rd.WONo = :wo3 "
               "UNION SELECT linked.PONo FROM po_PORequestInv ri "
               "INNER JOIN wo_PurchaseOrder linked ON linked.MasterPRNo = ri.POReqNo WHERE ri.WONo = :wo4) "
               "ORDER BY o.PONo")
        .bind(QStringLiteral(":wo1"), workOrderNo)
        .bind(QStringLiteral(":wo2"), workOrderNo)
        .bind(QStringLiteral(":wo3"), workOrderNo)
        .bind(QStringLiteral(":wo4"), workOrderNo);
}

} // namespace WorkOrderRules
