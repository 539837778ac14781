/*
 * Builds the SQL statements behind the inventory lists as SqlStatement values: text plus bound
 * values, with nothing executed here. The transaction list, its totals and its count all walk the
 * kBranches table through branchesOf. Each joins one SELECT per movement table with UNION ALL and
 * appends that branch's own WHERE from conditions, so for one filter the three statements cover
 * the same rows. The on-order list and the attribute lists left-join
 * StockCodeRules::balancesTable, handing it a callback that narrows each movement table to the
 * parts wanted. Every placeholder name comes from placeholder, whose shared counter keeps names
 * apart within one statement.
 */
#include "inventory/rules/InventoryLists.h"

#include "inventory/rules/StockCodeRules.h"

#include <atomic>

namespace InventoryLists
{

namespace
{

// Makes a fresh placeholder name from the stem and one counter shared by all stems, e.g. ":part1"
// then ":type2". A condition built more than once for one statement (once per branch, once per
// movement table) therefore never reuses a name. The atomic increment gives concurrent callers
// distinct numbers.
QString placeholder(const char *stem)
{
    static std::atomic<int> calls{0};
    return QStringLiteral(":%1%2").arg(QLatin1String(stem)).arg(++calls);
}

// One movement table as a branch of the transaction list.
struct Branch {
    // The TransType code of the branch; it is written into the TransType column and selects the
    // type name.
    int type;
    const char *table;     // with its alias
    const char *part;      // part column
    const char *date;      // date column
    const char *quantity;  // quantity column
    const char *price;     // unit price column
    const char *workOrder; // work-order column; null when the movement names none
};

// In code order: the list shows receipts, returns, issues, adjustments.
const Branch kBranches[] = {
    {Receipt, "wo_receive m", "m.Stockcode", "m.Date", "m.QtyRec", "m.Price1", nullptr},
    {Return, "wo_return m", "m.StockNo", "m.Date", "m.Qty", "m.RetPrice", "m.WONo"},
    {Issue, "wo_issue m", "m.StockNo", "m.DateIssue", "m.QtyIssue", "m.Price3", "m.WONo"},
    {Adjustment, "wo_adjustment m", "m.StockNo", "m.Date", "m.QtyAdj", "m.Price4", nullptr},
};

// Keeps a branch when the filter asks for all types or exactly this one, and, when an asset is
// given, only if the table has a work-order column. E.g. AllTypes with an asset keeps Return and
// Issue; Receipt with an asset keeps none.
bool wanted(const Branch &b, const TransactionFilter &f)
{
    return (f.type == AllTypes || f.type == b.type) && (f.assetNo.isEmpty() || b.workOrder);
}

// The filter's conditions on one table, with placeholders of their own: the part and the day range
// through the table's indexes, the asset as the work orders of that asset.
SqlStatement conditions(const Branch &b, const TransactionFilter &f)
{
    // Starting with an always-true test lets each condition below begin with AND, whether or not
    // another came before it.
    SqlStatement st(" WHERE 1 = 1");
    if (!f.stockNo.isEmpty()) {
        const QString p = placeholder("part");
        st += QStringLiteral(" AND %1 = %2").arg(QLatin1String(b.part), p);
        st.bind(p, f.stockNo);
    }
    // An asset filter on a table with no work-order column is reached only through the fallback in
    // branchesOf; the false test makes that branch return no rows while keeping its columns.
    if (!f.assetNo.isEmpty() && !b.workOrder) {
        st += QStringLiteral(" AND 1 = 0"); // the movement names no work order, so no asset
    } else if (!f.assetNo.isEmpty()) {
        const QString p = placeholder("asset");
        // Column names cannot be bound, so the branch's column is written into the text and only
        // the asset number is bound.
        st += QStringLiteral(" AND %1 IN (SELECT WorkorderNo FROM base_workorders WHERE AssetNo = %2)")
                  .arg(QLatin1String(b.workOrder), p);
        st.bind(p, f.assetNo);
    }
    // The day range applies to the branch's own date column, e.g. DateIssue for issues.
    st.append(AssetSearch::dayRangeCondition(QLatin1String(b.date), f.dates));
    return st;
}

// The branches the filter keeps; a filter that keeps none (receipts of an asset) keeps its type's
// branch, whose conditions then find no rows, so the statement still has its columns.
QVector<const Branch *> branchesOf(const TransactionFilter &f)
{
    QVector<const Branch *> kept;
    for (const Branch &b : kBranches)
        if (wanted(b, f))
            kept << &b;
    // The fallback runs only when nothing was kept, and then takes the branch whose type the
    // filter names. With AllTypes, Return and Issue are always kept above.
    for (const Branch &b : kBranches)
        if (kept.isEmpty() && b.type == f.type)
            kept << &b;
    return kept;
}

} // namespace

SqlStatement transactions(const TransactionFilter &filter, const QStringList &typeNames)
{
    SqlStatement st;
    for (const Branch *b : branchesOf(filter)) {
        // Branches after the first are joined with UNION ALL, so identical rows from two tables
        // both stay.
        if (!st.sql.isEmpty())
            st += QStringLiteral(" UNION ALL ");
        // The type name is bound rather than written in, with a new placeholder in each branch.
        const QString name = placeholder("type");
        const QString q = QLatin1String(b->quantity), price = QLatin1String(b->price);
        // %2 and %4 each appear twice, so TtlCost is the quantity times the unit price of the same
        // row. The CAST gives the bound name a declared text type in every branch.
        st += QStringLiteral("SELECT %1 AS StockNo, sc.StockDescription, %2 AS Quantity, %3 AS TransDate, "
                             "%4 AS Price1, %2 * %4 AS TtlCost, %5 AS TransType, "
                             "CAST(%6 AS VARCHAR(100)) AS TransTypeName, ")
                  .arg(QLatin1String(b->part), q, QLatin1String(b->date), price)
                  .arg(b->type)
                  .arg(name);
        // Type codes start at 1, so Issue (3) takes typeNames[2]; QStringList::value gives an
        // empty string when the list is shorter.
        st.bind(name, typeNames.value(b->type - 1));
        // Only tables with a work order reach the asset through it. The others select typed NULLs,
        // so every branch of the union has the same twelve columns in the same order.
        if (b->workOrder)
            st +=
                QStringLiteral("w.AssetNo AS AssetNo, a.AssetDescription AS AssetDescription, sc.AttrGroup, "
                               "ac.AssetCategory AS AssetCategory FROM %1 "
                               "LEFT JOIN base_stockcode sc ON sc.StockNo = %2 "
                               "LEFT JOIN base_workorders w ON w.WorkorderNo = %3 "
                               "LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo "
                               "LEFT JOIN dict_assetcategories ac ON ac.AssetCatCode = a.AssetCatCode")
                    .arg(QLatin1String(b->table), QLatin1String(b->part), QLatin1String(b->workOrder));
        else
            st += QStringLiteral("CAST(NULL AS VARCHAR(50)) AS AssetNo, "
                                 "CAST(NULL AS VARCHAR(255)) AS AssetDescription, sc.AttrGroup, "
                                 "CAST(NULL AS VARCHAR(255)) AS AssetCategory FROM %1 "
                                 "LEFT JOIN base_stockcode sc ON sc.StockNo = %2")
                      .arg(QLatin1String(b->table), QLatin1String(b->part));
        st.append(conditions(*b, filter));
    }
    // Written after the last branch, the ORDER BY sorts the whole union by the column aliases.
    st += QStringLiteral(" ORDER BY TransDate, TransType, StockNo");
    return st;
}

SqlStatement transactionTotals(const TransactionFilter &filter)
{
    // Each branch sums its own rows and the outer SUM adds the branch sums. A branch with no rows
    // yields NULLs, which SUM skips, so the result is NULL only when every branch is empty.
    SqlStatement st("SELECT SUM(t.Qty), SUM(t.Cost) FROM (");
    bool first = true;
    for (const Branch *b : branchesOf(filter)) {
        if (!first)
            st += QStringLiteral(" UNION ALL ");
        first = false;
        st += QStringLiteral("SELECT SUM(%1) AS Qty, SUM(%1 * %2) AS Cost FROM %3")
                  .arg(QLatin1String(b->quantity), QLatin1String(b->price), QLatin1String(b->table));
        st.append(conditions(*b, filter));
    }
    st += QStringLiteral(") t");
    return st;
}

SqlStatement transactionCount(const TransactionFilter &filter)
{
    SqlStatement st("SELECT SUM(t.n) FROM (");
    bool first = true;
    for (const Branch *b : branchesOf(filter)) {
        if (!first)
            st += QStringLiteral(" UNION ALL ");
        first = false;
        // Counts only the movement table under the branch's conditions; the outer SUM adds the
        // counts, e.g. 3 receipts and 5 issues give 8.
        st += QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(b->table));
        st.append(conditions(*b, filter));
    }
    st += QStringLiteral(") t");
    return st;
}

SqlStatement onOrder(const QString &stockNo, const DayRange &orderDates)
{
    SqlStatement st("SELECT pending.PartNo, line.PartDesc, COALESCE(bal.Balance, 0) AS Balance, pending.Qty, "
                    "pending.PoNo AS PONo, COALESCE(po.Date, po.OrderDate) AS PODate, po.DStatus "
                    "FROM PartNoWithPendingPO pending "
                    "INNER JOIN po_POInv line ON line.POId = pending.POId "
                    "INNER JOIN wo_PurchaseOrder po ON po.PONo = pending.PoNo LEFT JOIN ");
    // Only the balances of parts on order are worked out.
    st.append(StockCodeRules::balancesTable([&stockNo](const QString &part) {
        // Called once per movement table with that table's part column, so each call gets its own
        // part placeholder. The IN keeps the sums to parts that appear on some order line.
        SqlStatement c(QStringLiteral(" WHERE %1 IN (SELECT PartNo FROM po_POInv)").arg(part));
        if (!stockNo.isEmpty()) {
            const QString p = placeholder("part");
            c += QStringLiteral(" AND %1 = %2").arg(part, p);
            c.bind(p, stockNo);
        }
        return c;
    }));
    // pending.Balance is the quantity still to come on the line, unlike bal.Balance, which is the
    // stock; only lines with something outstanding are listed.
    st += QStringLiteral(" bal ON bal.StockNo = pending.PartNo WHERE pending.Balance > 0");
    // The part filter is repeated outside the derived table, because the inner one only narrows
    // the sums.
    if (!stockNo.isEmpty()) {
        const QString p = placeholder("part");
        st += QStringLiteral(" AND pending.PartNo = ") + p;
        st.bind(p, stockNo);
    }
    // An order is dated when it is authorised; until then by the day it was ordered.
    st.append(AssetSearch::dayRangeCondition(QStringLiteral("COALESCE(po.Date, po.OrderDate)"), orderDates));
    st += QStringLiteral(" ORDER BY pending.PartNo, pending.PoNo");
    return st;
}

SqlStatement pendingOrders(const QString &stockNo, bool openOnly)
{
    SqlStatement st("SELECT PoNo, Qty, Balance, UnitPrice, TotalPrice FROM PartNoWithPendingPO "
                    "WHERE PartNo = :no");
    // One fixed placeholder is enough, since the statement binds a single value.
    st.bind(QStringLiteral(":no"), stockNo);
    if (openOnly)
        st += QStringLiteral(" AND Balance > 0");
    st += QStringLiteral(" ORDER BY PoNo");
    return st;
}

namespace
{
QString columnOf(PartAttribute attribute)
{
    // Any attribute other than Location maps to AttrGroup. The result is written into SQL text, so
    // it stays one of these two fixed column names.
    return attribute == PartAttribute::Location ? QStringLiteral("Location") : QStringLiteral("AttrGroup");
}
} // namespace

SqlStatement attributeValues(PartAttribute attribute, const QString &text)
{
    const QString column = columnOf(attribute);
    SqlStatement st(
        QStringLiteral("SELECT DISTINCT %1 AS attr FROM base_stockcode WHERE %1 <> ''").arg(column));
    st.append(likeCondition(column, text.trimmed()));
    st += QStringLiteral(" ORDER BY attr");
    return st;
}

SqlStatement partsWith(PartAttribute attribute, const QString &value)
{
    const QString column = columnOf(attribute);
    SqlStatement st("SELECT sc.StockNo, sc.StockDescription, COALESCE(bal.Balance, 0) AS Balance, "
                    "sc.AttrGroup, sc.Location FROM base_stockcode sc LEFT JOIN ");
    // Runs once per movement table, each time with its own placeholder bound to the same value, so
    // the sums cover only parts carrying that bin or group.
    st.append(StockCodeRules::balancesTable([&](const QString &part) {
        const QString p = placeholder("attr");
        return SqlStatement(QStringLiteral(" WHERE %1 IN (SELECT StockNo FROM base_stockcode WHERE %2 = %3)")
                                .arg(part, column, p))
            .bind(p, value);
    }));
    // A separate placeholder, distinct from the four inside the derived table, filters the outer
    // list.
    const QString p = placeholder("attr");
    st += QStringLiteral(" bal ON bal.StockNo = sc.StockNo WHERE sc.%1 = %2 ORDER BY sc.StockNo")
              .arg(column, p);
    st.bind(p, value);
    return st;
}

} // namespace InventoryLists
