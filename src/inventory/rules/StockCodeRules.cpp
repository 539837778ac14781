/*
 * Builds and runs the part master's queries. Single-part lookups execute at once against a
 * database; lists of parts, movements and reorder proposals come back as statements. balancesTable
 * is the shared piece: a parenthesised derived table of per-part balances. balances, partList and
 * the inventory lists left-join it by StockNo and wrap it in COALESCE, so parts without movements
 * read 0. partSearch and partList pass their texts through withTexts, and movements picks one
 * fixed statement per kind and binds the part to its :no placeholder.
 */
#include "inventory/rules/StockCodeRules.h"

#include "data/SqlExec.h"

#include <QSqlQuery>

namespace StockCodeRules
{

namespace
{
// Trims both texts and appends one likeCondition per column. Callers pass a statement ending in
// WHERE 1=1, so these conditions follow an existing WHERE clause.
SqlStatement withTexts(SqlStatement st, const QString &numberColumn, const QString &descriptionColumn,
                       const QString &partNo, const QString &description)
{
    const QString no = partNo.trimmed();
    const QString desc = description.trimmed();
    st.append(likeCondition(numberColumn, no));
    st.append(likeCondition(descriptionColumn, desc));
    return st;
}
} // namespace

StockTotals totals(QSqlDatabase db, const QString &stockNo)
{
    // The totals stay at their defaults when the view has no row for the part.
    StockTotals t;
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT totrec, totissue, totret, totadj FROM StockbalanceQuery WHERE StockNo = :no")
                .bind(QStringLiteral(":no"), stockNo));
    if (q.next()) {
        t.received = Money::fromVariant(q.value(0));
        t.issued = Money::fromVariant(q.value(1));
        t.returned = Money::fromVariant(q.value(2));
        t.adjusted = Money::fromVariant(q.value(3));
    }
    return t;
}

Money quantityOnOrder(QSqlDatabase db, const QString &stockNo)
{
    return Money::fromVariant(
        firstValue(db, SqlStatement("SELECT SumOfBalance FROM PartNoOrderedQty WHERE PartNo = :no")
                           .bind(QStringLiteral(":no"), stockNo)));
}

bool partExists(QSqlDatabase db, const QString &stockNo)
{
    // A NULL first value means no row matched.
    return !firstValue(db, SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :no")
                               .bind(QStringLiteral(":no"), stockNo))
                .isNull();
}

SqlStatement balancesTable(const PartCondition &onlyParts)
{
    struct Sum {
        const char *table, *part, *quantity;
    };
    // Issues are negated in the inner sum, so the outer SUM gives receipts + returns + adjustments
    // - issues. E.g. 10 received, 2 returned, -1 adjusted and 4 issued give rows 10, 2, -1, -4 and
    // a balance of 7.
    static const Sum sums[] = {{"wo_receive", "Stockcode", "SUM(QtyRec)"},
                               {"wo_return", "StockNo", "SUM(Qty)"},
                               {"wo_adjustment", "StockNo", "SUM(QtyAdj)"},
                               {"wo_issue", "StockNo", "-SUM(QtyIssue)"}};
    SqlStatement st(QStringLiteral("(SELECT moved.StockNo, SUM(moved.Qty) AS Balance FROM ("));
    for (const Sum &sum : sums) {
        const QString part = QLatin1String(sum.part);
        // Comparing the element's address with the array's start picks out the first table; every
        // later one is joined with UNION ALL.
        if (&sum != sums)
            st += QStringLiteral(" UNION ALL ");
        st += QStringLiteral("SELECT %1 AS StockNo, %2 AS Qty FROM %3")
                  .arg(part, QLatin1String(sum.quantity), QLatin1String(sum.table));
        // The caller's condition goes before GROUP BY so it filters movement rows. It receives
        // this table's part column, e.g. Stockcode for receipts.
        if (onlyParts)
            st.append(onlyParts(part));
        st += QStringLiteral(" GROUP BY ") + part;
    }
    // The statement ends at the closing parenthesis, and the caller writes the alias (" bal")
    // after appending it.
    st += QStringLiteral(") moved GROUP BY moved.StockNo)");
    return st;
}

SqlStatement balances()
{
    SqlStatement st(
        "SELECT sc.StockNo, COALESCE(bal.Balance, 0) AS Balance FROM base_stockcode sc LEFT JOIN ");
    st.append(balancesTable());
    // The LEFT JOIN keeps every part, and COALESCE turns a missing balance into 0.
    st += QStringLiteral(" bal ON bal.StockNo = sc.StockNo ORDER BY sc.StockNo");
    return st;
}

SqlStatement partSearch(const QString &partNo, const QString &description)
{
    SqlStatement st =
        withTexts(SqlStatement("SELECT * FROM base_stockcode WHERE 1=1"), QStringLiteral("StockNo"),
                  QStringLiteral("StockDescription"), partNo, description);
    st += QStringLiteral(" ORDER BY StockNo");
    return st;
}

SqlStatement partList(const QString &partNo, const QString &description)
{
    // LogSheetQry drives the list, so its parts appear even without a base_stockcode row or any
    // movements; AttrGroup is then NULL and Balance 0.
    SqlStatement select("SELECT LogSheetQry.StockNo AS PartNo, LogSheetQry.StockDescription, "
                        "COALESCE(bal.Balance, 0) AS Balance, stockcode.AttrGroup "
                        "FROM (LogSheetQry LEFT JOIN base_stockcode stockcode "
                        "ON LogSheetQry.StockNo = stockcode.StockNo) LEFT JOIN ");
    select.append(balancesTable());
    select += QStringLiteral(" bal ON LogSheetQry.StockNo = bal.StockNo WHERE 1 = 1");
    SqlStatement st = withTexts(select, QStringLiteral("LogSheetQry.StockNo"),
                                QStringLiteral("LogSheetQry.StockDescription"), partNo, description);
    st += QStringLiteral(" ORDER BY LogSheetQry.StockNo");
    return st;
}

SqlStatement movements(Movement kind, const QString &stockNo)
{
    SqlStatement st;
    switch (kind) {
    case Movement::Receive:
        // Ties on the date are broken by ReceiveID, so rows of one day come in a fixed order;
        // issues and returns do the same with their IDs.
        st = SqlStatement("SELECT receive.ReceiveID, receive.Stockcode, receive.Date, receive.PONo, "
                          "receive.Vendor, suppliers.SupplierName AS VendorName, receive.QtyRec, "
                          "receive.Price1 AS UnitPrice, receive.QtyRec * receive.Price1 AS TtlReceive, "
                          "receive.remarks "
                          "FROM wo_receive receive LEFT JOIN dict_suppliers suppliers "
                          "ON receive.Vendor = suppliers.SupplierNo "
                          "WHERE receive.Stockcode = :no ORDER BY receive.Date, receive.ReceiveID");
        break;
    case Movement::Issue:
        st = SqlStatement("SELECT issue.IssueID, issue.StockNo, issue.DateIssue, issue.QtyIssue, issue.WONo, "
                          "issue.Dept, department.DepartmentDescription AS DeptName, issue.Price3, "
                          "issue.Remarks, issue.QtyIssue * issue.Price3 AS TtlIssue "
                          "FROM wo_issue issue LEFT JOIN dict_department department "
                          "ON issue.Dept = department.DepartmentNo "
                          "WHERE issue.StockNo = :no ORDER BY issue.DateIssue, issue.IssueID");
        break;
    case Movement::Return:
        st = SqlStatement("SELECT ret.Date, ret.WONo, department.DepartmentDescription, ret.Qty, "
                          "ret.RetPrice AS Price, ret.Qty * ret.RetPrice AS TtlReturn, ret.Comment "
                          "FROM wo_return ret LEFT JOIN dict_department department "
                          "ON ret.Dept = department.DepartmentNo "
                          "WHERE ret.StockNo = :no ORDER BY ret.Date, ret.ReturnID");
        break;
    case Movement::Adjustment:
        st = SqlStatement("SELECT adj.Date, adj.Person, adj.Comment, adj.QtyAdj, adj.Price4 AS Price, "
                          "adj.QtyAdj * adj.Price4 AS TtlPrice "
                          "FROM wo_adjustment adj WHERE adj.StockNo = :no ORDER BY adj.Date");
        break;
    }
    // Every statement uses the one :no placeholder, so a single bind serves all kinds.
    st.bind(QStringLiteral(":no"), stockNo);
    return st;
}

SqlStatement proposal(Priority priority)
{
    // A level left empty counts as 0, as a missing total does: a part with only a reorder level set
    // is still proposed when it falls to it.
    const bool high = priority == Priority::High;
    // %1 is the level shown and %2 the band. High means Balance <= MinLevel; Normal means MinLevel
    // < Balance <= Minimun. With MinLevel 5 and Minimun 10, a balance of 7 is Normal and 5 is
    // High. Reorder is MaxLevel - Balance, e.g. 20 - 7 = 13. PendingPo is Yes when
    // PartNoWithBalance has a row for the part.
    QString sql = QStringLiteral(
        "SELECT sb.StockNo, sb.StockDescription, sb.Balance, COALESCE(sb.%1, 0) AS %1, "
        "COALESCE(sb.MaxLevel, 0) AS MaxLevel, COALESCE(sb.MaxLevel, 0) - sb.Balance AS Reorder, "
        "CASE WHEN pending.PartNo IS NULL THEN 'No' ELSE 'Yes' END AS PendingPo "
        "FROM StockbalanceQuery sb LEFT JOIN PartNoWithBalance pending ON sb.StockNo = pending.PartNo "
        "WHERE %2 AND (COALESCE(sb.MinLevel, 0) <> 0 OR COALESCE(sb.MaxLevel, 0) <> 0 "
        "OR COALESCE(sb.Minimun, 0) <> 0) ORDER BY sb.StockNo");
    sql = sql.arg(high ? QStringLiteral("MinLevel") : QStringLiteral("Minimun"),
                  high ? QStringLiteral("sb.Balance <= COALESCE(sb.MinLevel, 0)")
                       : QStringLiteral("sb.Balance <= COALESCE(sb.Minimun, 0) "
                                        "AND sb.Balance > COALESCE(sb.MinLevel, 0)"));
    return SqlStatement(sql);
}

} // namespace StockCodeRules
