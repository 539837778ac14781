/*
 * Builds the SqlStatement queries behind pick lists and single-record lookups; nothing here runs
 * them. Fixed lists return every row ordered by key. The matching queries add a case of LIKE
 * filters on key and description, bound to containsPattern of the trimmed text, then order by key
 * and cap the row count. Only bound values carry user text; column names and the limit are put
 * into the SQL as text.
 */
#include "data/Lookups.h"

namespace Lookups
{

SqlStatement employees()
{
    return SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY EmployeeNO");
}

SqlStatement employeesByName()
{
    // Same rows as employees() with the name as the first column; the order is still by number.
    return SqlStatement("SELECT FirstName, EmployeeNO FROM base_employees ORDER BY EmployeeNO");
}

SqlStatement locations()
{
    return SqlStatement("SELECT LocationNo, LocationDescription FROM dict_location ORDER BY LocationNo");
}

SqlStatement assets()
{
    return SqlStatement(
        "SELECT AssetNumber, AssetDescription, LocationNo FROM base_assets ORDER BY AssetNumber");
}

SqlStatement asset(const QString &assetNo)
{
    return SqlStatement(
               "SELECT AssetNumber, AssetDescription, LocationNo FROM base_assets WHERE AssetNumber = :no")
        .bind(QStringLiteral(":no"), assetNo);
}

SqlStatement assetsOfLocation(const QString &locationNo)
{
    return SqlStatement("SELECT AssetNumber, AssetDescription, LocationNo FROM base_assets "
                        "WHERE LocationNo = :loc ORDER BY AssetNumber")
        .bind(QStringLiteral(":loc"), locationNo);
}

SqlStatement assetsByLocation()
{
    // The LEFT JOIN keeps assets whose location has no dict_location row, with a NULL description.
    // Rows are grouped by location, then sorted by description.
    return SqlStatement("SELECT a.AssetNumber, a.AssetDescription, a.LocationNo, b.LocationDescription "
                        "FROM base_assets a LEFT JOIN dict_location b ON a.LocationNo = b.LocationNo "
                        "ORDER BY a.LocationNo, a.AssetDescription");
}

SqlStatement suppliers()
{
    return SqlStatement("SELECT SupplierNo, SupplierName FROM dict_suppliers ORDER BY SupplierNo");
}

SqlStatement parts()
{
    return SqlStatement("SELECT StockNo, StockDescription FROM base_stockcode ORDER BY StockNo");
}

namespace
{
// The first `limit` rows by key whose key or description contains the text.
SqlStatement matching(const QString &select, const QString &key, const QString &description,
                      const QString &text, int limit)
{
    // The select must already end in a WHERE clause so that " AND" can follow; callers with no
    // other condition pass "WHERE 1 = 1".
    SqlStatement st(select);
    const QString t = text.trimmed();
    // Blank or whitespace-only text adds no filter, so the result is simply the first rows by key.
    if (!t.isEmpty()) {
        // Parentheses keep the OR inside the caller's WHERE condition. Both placeholders are bound
        // to the same pattern, so a row matches when either column contains the text.
        st += QStringLiteral(" AND (%1 LIKE %2 OR %3 LIKE %4)")
                  .arg(key, likeOperand(QStringLiteral(":key")), description,
                       likeOperand(QStringLiteral(":description")));
        st.bind(QStringLiteral(":key"), containsPattern(t))
            .bind(QStringLiteral(":description"), containsPattern(t));
    }
    // The limit never drops below 1: a limit of 0 or -5 gives LIMIT 1.
    st += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(key).arg(qMax(1, limit));
    return st;
}
} // namespace

SqlStatement partsMatching(const QString &text, int limit, bool activeOnly)
{
    // activeOnly keeps only parts whose Status is 'A'.
    return matching(activeOnly ? QStringLiteral("SELECT StockNo, StockDescription FROM base_stockcode "
                                                "WHERE Status = 'A'")
                               : QStringLiteral("SELECT StockNo, StockDescription FROM base_stockcode "
                                                "WHERE 1 = 1"),
                    QStringLiteral("StockNo"), QStringLiteral("StockDescription"), text, limit);
}

SqlStatement assetsMatching(const QString &text, int limit)
{
    return matching(QStringLiteral("SELECT AssetNumber, AssetDescription FROM base_assets WHERE 1 = 1"),
                    QStringLiteral("AssetNumber"), QStringLiteral("AssetDescription"), text, limit);
}

SqlStatement purchaseOrders()
{
    return SqlStatement("SELECT PONo FROM wo_PurchaseOrder ORDER BY PONo");
}

SqlStatement departments()
{
    return SqlStatement(
        "SELECT DepartmentNo, DepartmentDescription FROM dict_department ORDER BY DepartmentNo");
}

SqlStatement workOrder(const QString &workOrderNo)
{
    return SqlStatement("SELECT WorkorderNo, ProblemDescription FROM base_workorders WHERE WorkorderNo = :no")
        .bind(QStringLiteral(":no"), workOrderNo);
}

SqlStatement workOrdersMatching(const QString &text, int limit)
{
    // With no base condition, the filter opens its own WHERE; the OR is the only condition, so it
    // needs no parentheses.
    SqlStatement st("SELECT WorkorderNo, ProblemDescription FROM base_workorders");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        st += QStringLiteral(" WHERE WorkorderNo LIKE ") + likeOperand(QStringLiteral(":no")) +
              QStringLiteral(" OR ProblemDescription LIKE ") + likeOperand(QStringLiteral(":problem"));
        st.bind(QStringLiteral(":no"), containsPattern(t))
            .bind(QStringLiteral(":problem"), containsPattern(t));
    }
    // The highest work order numbers come first. As in matching, the limit is at least 1.
    st += QStringLiteral(" ORDER BY WorkorderNo DESC LIMIT %1").arg(qMax(1, limit));
    return st;
}

SqlStatement pmTasks()
{
    return SqlStatement("SELECT ChecklistNo, CheckListName FROM pm_PMChecklist ORDER BY ChecklistNo");
}

SqlStatement criticalities()
{
    return SqlStatement("SELECT Criticality FROM dict_criticality ORDER BY Criticality");
}

} // namespace Lookups
