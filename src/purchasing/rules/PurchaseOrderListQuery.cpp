/*
 * Builds the SQL statement for the purchase-order list. Every statement starts from kSelect and
 * ends ordered by order number; the mode decides the WHERE clause between them. Open leaves out
 * orders whose delivery status equals a completed word. Search adds a LIKE or date bound for each
 * filled field, and All adds nothing. The helpers like and days bind their values under distinct
 * placeholder names, so several fields can be combined in one statement.
 */
#include "purchasing/rules/PurchaseOrderListQuery.h"

#include "data/DbTime.h"

namespace PurchaseOrderListQuery
{

namespace
{

// Each column comes from the order itself when MasterPRNo is null, and otherwise from the linked
// request, which has its own employee, supplier and payment-terms joins. All joins are LEFT, so an
// order missing any of them is still listed, with nulls. POPD -1 becomes a mark character; any
// other value becomes an empty string.
const char *const kSelect =
    "SELECT PurchaseOrder.PONo, CASE WHEN PurchaseOrder.POPD = -1 THEN '\u2713' ELSE '' END AS POPD, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN Employees.FirstName ELSE employees_1.FirstName END "
    "AS OrderByName, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN suppliers.SupplierName ELSE suppliers_1.SupplierName "
    "END "
    "AS SupplierName, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN PurchaseOrder.OrderStatus ELSE "
    "PORequestMaster.OrderStatus "
    "END AS OrderStatus, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN PurchaseOrder.DStatus ELSE PORequestMaster.DStatus END "
    "AS DStatus, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN PurchaseOrder.OrderDate ELSE PORequestMaster.OrderDate "
    "END "
    "AS OrderDate, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN PurchaseOrder.ExpDate ELSE PORequestMaster.ExpDate END "
    "AS ExpDate, "
    "CASE WHEN PurchaseOrder.MasterPRNo IS NULL THEN PayTerms.PaymentDescription "
    "ELSE PayTerms_1.PaymentDescription END AS PaymentDescription "
    "FROM wo_PurchaseOrder PurchaseOrder "
    "LEFT JOIN base_employees Employees ON PurchaseOrder.OrderBy = Employees.EmployeeNO "
    "LEFT JOIN dict_suppliers suppliers ON PurchaseOrder.Supplier = suppliers.SupplierNo "
    "LEFT JOIN dict_payterms PayTerms ON PurchaseOrder.PayTerms = PayTerms.PayID "
    "LEFT JOIN po_PORequestMaster PORequestMaster ON PurchaseOrder.MasterPRNo = PORequestMaster.POReqNo "
    "LEFT JOIN base_employees employees_1 ON PORequestMaster.OrderBy = employees_1.EmployeeNO "
    "LEFT JOIN dict_suppliers suppliers_1 ON PORequestMaster.Supplier = suppliers_1.SupplierNo "
    "LEFT JOIN dict_payterms PayTerms_1 ON PORequestMaster.PayTerms = PayTerms_1.PayID";

void like(SqlStatement &st, const char *column, const char *placeholder, const QString &text)
{
    // An empty field adds no condition and binds nothing.
    if (text.isEmpty())
        return;
    st +=
        QStringLiteral(" AND %1 LIKE %2").arg(QLatin1String(column), likeOperand(QLatin1String(placeholder)));
    st.bind(QLatin1String(placeholder), containsPattern(text));
}

// Whole days: col >= from AND col < the day after to, so the column's index serves.
void days(SqlStatement &st, const char *column, const char *name, const QDate &from, const QDate &to)
{
    const QString c = QLatin1String(column);
    const QString n = QLatin1String(name);
    // A blank, invalid date leaves that end of the range open, and each end is handled on its own.
    if (from.isValid()) {
        st += QStringLiteral(" AND %1 >= :%2From").arg(c, n);
        st.bind(QStringLiteral(":%1From").arg(n), DbTime::value(from));
    }
    if (to.isValid()) {
        st += QStringLiteral(" AND %1 < :%2To").arg(c, n);
        // For example, a to-date of the 10th binds the 11th, so an order stamped at any hour of
        // the 10th still falls in.
        st.bind(QStringLiteral(":%1To").arg(n), DbTime::dayAfter(to));
    }
}

} // namespace

SqlStatement orderListStatement(ListMode mode, const QStringList &completedTexts, const OrderSearch &search)
{
    SqlStatement st(kSelect);
    switch (mode) {
    case ListMode::Open:
        // An order without a delivery status is not completed either.
        st += QStringLiteral(" WHERE (PurchaseOrder.DStatus IS NULL OR NOT (1 = 0");
        for (int i = 0; i < completedTexts.size(); ++i) {
            st += QStringLiteral(" OR PurchaseOrder.DStatus = :completed%1").arg(i);
            st.bind(QStringLiteral(":completed%1").arg(i), completedTexts[i]);
        }
        st += QStringLiteral("))");
        break;
    case ListMode::Search:
        // Search conditions read the order's own columns and joins, never the request's.
        st += QStringLiteral(" WHERE 1 = 1");
        like(st, "PurchaseOrder.PONo", ":poNo", search.poNo);
        like(st, "Employees.FirstName", ":orderBy", search.orderBy);
        like(st, "suppliers.SupplierName", ":supplier", search.supplier);
        like(st, "PurchaseOrder.OrderStatus", ":orderStatus", search.orderStatus);
        days(st, "PurchaseOrder.OrderDate", "order", search.orderFrom, search.orderTo);
        days(st, "PurchaseOrder.ExpDate", "exp", search.expFrom, search.expTo);
        break;
    case ListMode::All:
        break;
    }
    st += QStringLiteral(" ORDER BY PurchaseOrder.PONo");
    return st;
}

} // namespace PurchaseOrderListQuery
