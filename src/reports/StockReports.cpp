/*
 * Builds the stock reports of the report centre. Each family has a rows function that writes the
 * SQL over the receipt, issue, adjustment and return tables and the parts' balances, and a layout
 * function that lays a Report over the statement it is given. The report number in
 * ReportParameters picks the movement table, whether one part is filtered, the sort order and the
 * group or bin filter, so a rows function and its layout must agree on the column names the
 * statement returns. Amounts, stock values, reorder quantities and turnover figures are not read
 * from the database but computed per row in the layout with Money.
 */
#include "reports/StockReports.h"

#include "data/SqlExec.h"
#include "inventory/rules/StockCodeRules.h"
#include "reports/CentreLayouts.h"

using namespace CentreLayouts;

namespace StockReports
{

namespace
{

// The movement table a report reads; movementRows picks the SQL by it and movements picks the
// layout name and the kind's own columns.
enum class Kind { Receipt, Issue, Adjustment, Return };

// Any number not listed here, not only 50, 51 and 78, is read as a receipt report.
Kind kindOf(int reportNo)
{
    switch (reportNo) {
    case 52:
    case 53:
        return Kind::Issue;
    case 54:
    case 55:
        return Kind::Adjustment;
    case 56:
    case 57:
        return Kind::Return;
    default: // 50, 51, 78
        return Kind::Receipt;
    }
}

// The odd numbers 51 to 57 are the one-part variants: movementRows adds a StockNo condition for
// them and partLine prints the part in the header.
bool onePart(int reportNo)
{
    return reportNo == 51 || reportNo == 53 || reportNo == 55 || reportNo == 57;
}

// Each movement table under the same column names: TransDate, StockNo, Qty, Price, Remarks, and the
// columns of its kind.
struct Table {
    // The full SELECT with joins and no WHERE; movementRows appends the conditions after it.
    const char *select;
    // The date column of the range, without its TransDate alias.
    const char *date;
    // The part column, which is Stockcode in wo_receive and StockNo in the other tables.
    const char *part;
    // The ORDER BY list; adjustments have no id column here, so they are ordered by date and then
    // part.
    const char *order;
};

Table tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Receipt:
        return {"SELECT m.Date AS TransDate, m.Stockcode AS StockNo, sc.StockDescription, sc.UOM, m.PONo, "
                "m.Vendor, s.SupplierName, m.QtyRec AS Qty, m.Price1 AS Price, m.remarks AS Remarks "
                "FROM wo_receive m LEFT JOIN base_stockcode sc ON sc.StockNo = m.Stockcode "
                "LEFT JOIN dict_suppliers s ON s.SupplierNo = m.Vendor",
                "m.Date", "m.Stockcode", "m.Date, m.ReceiveID"};
    case Kind::Issue:
        return {"SELECT m.DateIssue AS TransDate, m.StockNo, sc.StockDescription, sc.UOM, m.WONo, m.Dept, "
                "d.DepartmentDescription, m.QtyIssue AS Qty, m.Price3 AS Price, m.Remarks "
                "FROM wo_issue m LEFT JOIN base_stockcode sc ON sc.StockNo = m.StockNo "
                "LEFT JOIN dict_department d ON d.DepartmentNo = m.Dept",
                "m.DateIssue", "m.StockNo", "m.DateIssue, m.IssueID"};
    case Kind::Adjustment:
        return {"SELECT m.Date AS TransDate, m.StockNo, sc.StockDescription, sc.UOM, m.Person, "
                "m.QtyAdj AS Qty, m.Price4 AS Price, m.Comment AS Remarks "
                "FROM wo_adjustment m LEFT JOIN base_stockcode sc ON sc.StockNo = m.StockNo",
                "m.Date", "m.StockNo", "m.Date, m.StockNo"};
    case Kind::Return:
        // Returns leave the switch so that every path, including an out-of-range Kind, returns the
        // wo_return query below.
        break;
    }
    return {"SELECT m.Date AS TransDate, m.StockNo, sc.StockDescription, sc.UOM, m.WONo, m.Dept, "
            "d.DepartmentDescription, m.Qty, m.RetPrice AS Price, m.Comment AS Remarks "
            "FROM wo_return m LEFT JOIN base_stockcode sc ON sc.StockNo = m.StockNo "
            "LEFT JOIN dict_department d ON d.DepartmentNo = m.Dept",
            "m.Date", "m.StockNo", "m.Date, m.ReturnID"};
}

// An empty string for reports over every part, so joined in movements then has only the range
// line.
QString partLine(QSqlDatabase db, const ReportParameters &p)
{
    if (!onePart(p.reportNo))
        return QString();
    const QString description =
        firstValue(db, SqlStatement("SELECT StockDescription FROM base_stockcode WHERE StockNo = :no")
                           .bind(QStringLiteral(":no"), p.part))
            .toString();
    // The trim drops the trailing space when no description was found, leaving only the part
    // number.
    return parameterLine(db, p, "MESSAGE_REPORTPART", (p.part + QLatin1Char(' ') + description).trimmed());
}

// Quantity, unit price and amount at the right of a movement list, and their totals.
QVector<ReportColumn> withAmounts(QVector<ReportColumn> columns)
{
    // Amount is not a column of any movement query; movements and receiptsByOrder fill it with
    // computeCell as Qty × Price.
    columns << numCol("Qty", "Quantity", 20) << numCol("Price", "Unit Price", 22)
            << numCol("Amount", "Amount", 26);
    return columns;
}

void amountsAndTotals(Report &r, ReportBand &band, const QString &suffix, const ReportGroup *group,
                      const QString &label)
{
    // For a row with Qty 4 and Price 2.50 this gives 10.00.
    const ReportValue amount = product(QStringLiteral("Qty"), QStringLiteral("Price"));
    // Qty is passed with an empty value and Amount with the product; the suffix and group keep an
    // order footer's totals apart from the summary's, since receiptsByOrder calls this twice.
    addTotals(r, band, suffix, label, {{QStringLiteral("Qty"), {}}, {QStringLiteral("Amount"), amount}},
              group);
}

// 59 and 62 filter on AttrGroup, 61 on Location, and 58 and 60 list every active part.
SqlStatement activeParts(const ReportParameters &p)
{
    // The chosen group or bin, as the parts store it; the balances are worked out for those parts only.
    const bool byGroup = p.reportNo == 59 || p.reportNo == 62;
    const bool byLocation = p.reportNo == 61;
    const QString column = byGroup ? QStringLiteral("AttrGroup") : QStringLiteral("Location");
    const QString value = byGroup ? p.attrGroup : p.partLocation;
    SqlStatement st("SELECT sc.StockNo, sc.StockDescription, sc.UOM, sc.AttrGroup, sc.Location, "
                    "COALESCE(bal.Balance, 0) AS Balance, sc.AvgPrice FROM base_stockcode sc LEFT JOIN ");
    if (byGroup || byLocation) {
        // The callback is handed the balances table's part column and narrows its rows to the
        // parts of the group or bin, so balances are not worked out for the whole store.
        st.append(StockCodeRules::balancesTable([&](const QString &part) {
            // The inner and outer conditions use separate placeholders, each bound to the same
            // value.
            const QString v = placeholder("part");
            return SqlStatement(
                       QStringLiteral(" WHERE %1 IN (SELECT StockNo FROM base_stockcode WHERE %2 = %3)")
                           .arg(part, column, v))
                .bind(v, value);
        }));
    } else {
        // Without a filter the balances cover every part.
        st.append(StockCodeRules::balancesTable());
    }
    // Parts without a balance row stay in the list with a Balance of 0 through the LEFT JOIN and
    // COALESCE, and only parts with status 'A' are listed.
    st += QStringLiteral(" bal ON bal.StockNo = sc.StockNo WHERE sc.Status = 'A'");
    if (byGroup || byLocation) {
        const QString v = placeholder("value");
        // The outer filter repeats the inner one on base_stockcode itself, because the LEFT JOIN
        // alone would still keep every active part.
        st += QStringLiteral(" AND sc.%1 = %2").arg(column, v);
        st.bind(v, value);
    }
    return st;
}

} // namespace

int turnoverDays(const ReportParameters &p)
{
    // daysTo counts the gaps between the dates, so a range from the first to the thirtieth of a
    // month gives 29 + 1 = 30.
    return int(p.from.daysTo(p.to)) + 1;
}

SqlStatement movementRows(QSqlDatabase, const ReportParameters &p)
{
    const Table t = tableOf(kindOf(p.reportNo));
    // WHERE 1 = 1 lets every later condition start with AND, whether or not a part is given.
    SqlStatement st(QString::fromLatin1(t.select) + QStringLiteral(" WHERE 1 = 1"));
    st.append(wholeDays(QString::fromLatin1(t.date), p.from, p.to));
    if (onePart(p.reportNo)) {
        st += QStringLiteral(" AND %1 = :part").arg(QLatin1String(t.part));
        // The part is trimmed here before it is bound, so surrounding spaces do not stop the
        // match.
        st.bind(QStringLiteral(":part"), p.part.trimmed());
    }
    // Receipts by order: each order's receipts together, orders by number.
    st += p.reportNo == 78 ? QStringLiteral(" ORDER BY m.PONo, m.Date, m.ReceiveID")
                           : QStringLiteral(" ORDER BY ") + QLatin1String(t.order);
    return st;
}

SqlStatement stockListRows(QSqlDatabase, const ReportParameters &p)
{
    // activeParts already ends in a WHERE clause, so only the order is added here.
    SqlStatement st = activeParts(p);
    // The balance lists by group; the stock-take lists by bin, as a storekeeper walks the store.
    st += p.reportNo == 58 || p.reportNo == 59 ? QStringLiteral(" ORDER BY sc.AttrGroup, sc.StockNo")
                                               : QStringLiteral(" ORDER BY sc.Location, sc.StockNo");
    return st;
}

// The parameters are not read: the proposal always covers every part of base_stockcode.
SqlStatement proposalRows(QSqlDatabase, const ReportParameters &)
{
    // At or below the minimum; a part without a minimum is never proposed.
    SqlStatement st("SELECT sc.StockNo, sc.StockDescription, sc.UOM, COALESCE(bal.Balance, 0) AS Balance, "
                    "sc.Minimun, sc.MinLevel, sc.MaxLevel FROM base_stockcode sc LEFT JOIN ");
    // The same balances table as the stock lists, unfiltered.
    st.append(StockCodeRules::balancesTable());
    st += QStringLiteral(" bal ON bal.StockNo = sc.StockNo WHERE COALESCE(bal.Balance, 0) <= sc.Minimun "
                         "ORDER BY sc.StockNo");
    return st;
}

// Every movement is summed within the range, but only parts issued in the range are kept.
SqlStatement turnoverRows(QSqlDatabase, const ReportParameters &p)
{
    // Each movement table summed by part over the range (its date index), then the four sums side by
    // side; only parts issued in the range are kept.
    struct Branch {
        const char *table, *part, *date, *quantity;
        // The position of this table's sum among Rec, Iss, Ret and Adj; the other three are
        // written as 0.
        int slot; // 0 received, 1 issued, 2 returned, 3 adjusted
    };
    const Branch branches[] = {{"wo_issue", "StockNo", "DateIssue", "QtyIssue", 1},
                               {"wo_receive", "Stockcode", "Date", "QtyRec", 0},
                               {"wo_return", "StockNo", "Date", "Qty", 2},
                               {"wo_adjustment", "StockNo", "Date", "QtyAdj", 3}};
    SqlStatement st("SELECT m.StockNo, sc.StockDescription, sc.UOM, SUM(m.Rec) AS TotrecUnits, "
                    "SUM(m.Iss) AS TotissueUnits, SUM(m.Ret) AS TotretUnits, SUM(m.Adj) AS TotadjUnits, "
                    "MAX(m.LastIssue) AS LastIssue FROM (");
    for (const Branch &b : branches) {
        // Every branch but the first is joined with UNION ALL, so a part that has no movement of
        // one kind still keeps its rows from the other kinds.
        if (&b != branches)
            st += QStringLiteral(" UNION ALL ");
        QStringList sums{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        // The issue branch, for instance, gives "0, <sum>, 0, 0", so summing a part's rows in the
        // outer query sets each total from its own table.
        sums[b.slot] = unitsSum(QLatin1String(b.quantity));
        st += QStringLiteral(
                  "SELECT %1 AS StockNo, %2 AS Rec, %3 AS Iss, %4 AS Ret, %5 AS Adj, %6 AS LastIssue "
                  "FROM %7 WHERE 1 = 1")
                  .arg(QLatin1String(b.part), sums[0], sums[1], sums[2], sums[3],
                       b.slot == 1 ? QStringLiteral("MAX(DateIssue)") : QStringLiteral("NULL"),
                       QLatin1String(b.table));
        st.append(wholeDays(QLatin1String(b.date), p.from, p.to));
        // Each branch is already one row per part; the outer GROUP BY merges the up to four rows
        // of a part.
        st += QStringLiteral(" GROUP BY ") + QLatin1String(b.part);
    }
    // The LEFT JOIN keeps a part with movements even when it has no base_stockcode row, but its
    // description and UOM are then empty.
    st +=
        QStringLiteral(") m LEFT JOIN base_stockcode sc ON sc.StockNo = m.StockNo "
                       "GROUP BY m.StockNo, sc.StockDescription, sc.UOM HAVING MAX(m.LastIssue) IS NOT NULL "
                       "ORDER BY m.StockNo");
    return st;
}

std::unique_ptr<Report> movements(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    const Kind kind = kindOf(p.reportNo);
    // Adjustment is the last case, so any other kind gets the adjustment layout.
    const char *layout = kind == Kind::Receipt  ? "qrPartReceiveReport"
                         : kind == Kind::Issue  ? "qrPartIssueReport"
                         : kind == Kind::Return ? "qrPartReturnReport"
                                                : "qrPartAdjustmentReport";
    auto r =
        newReport(db, p, layout, QPageLayout::Landscape, rows, joined({rangeLine(db, p), partLine(db, p)}));
    QVector<ReportColumn> columns{numberCol(), dateCol("TransDate", "Date", 30, "yyyy-mm-dd hh:nn"),
                                  col("StockNo", "Part No", 26),
                                  memoCol("StockDescription", "Description", 44), col("UOM", "UOM", 12)};
    // The kind's own columns sit between UOM and the amounts; issues and returns share the work
    // order and department columns.
    switch (kind) {
    case Kind::Receipt:
        columns << col("PONo", "PO No", 26) << col("SupplierName", "Supplier", 28);
        break;
    case Kind::Issue:
    case Kind::Return:
        columns << col("WONo", "WO No", 26) << col("DepartmentDescription", "Department", 28);
        break;
    case Kind::Adjustment:
        columns << col("Person", "Adjusted By", 30);
        break;
    }
    columns = withAmounts(columns);
    // The single Person column is narrower than the two columns of the other kinds, so Remarks is
    // wider for adjustments.
    columns << memoCol("Remarks", "Remarks", kind == Kind::Adjustment ? 49 : 33);
    addListColumns(r->main(), columns);
    // Fills the Amount column that withAmounts added, per row, as Qty × Price.
    computeCell(*r, QStringLiteral("Amount"), product(QStringLiteral("Qty"), QStringLiteral("Price")));
    amountsAndTotals(*r, r->summary(), QString(), nullptr, QStringLiteral("Total:"));
    addCount(r->summary(), QStringLiteral("Movements"), QStringLiteral("Movements:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> receiptsByOrder(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrPartReceiveReportGroupbyPO", QPageLayout::Landscape, rows, rangeLine(db, p));
    // The group breaks on PONo, which depends on movementRows ordering report 78 by PONo first.
    ReportGroup &g = r->addGroup(QStringLiteral("grpOrder"), QStringLiteral("PONo"));
    // The order and supplier are printed again at the top of a page when an order runs over a page
    // break.
    g.setRepeatHeader();
    ReportBand &h = g.header();
    h.label(QStringLiteral("lblOrderGroup"), QStringLiteral("PO No:"), 0, 1, 22, 6).bold();
    h.field(QStringLiteral("fldOrderGroup"), QStringLiteral("PONo"), 22, 1, 50, 6).bold();
    h.label(QStringLiteral("lblSupplierGroup"), QStringLiteral("Supplier:"), 74, 1, 22, 6).bold();
    h.field(QStringLiteral("fldSupplierGroup"), QStringLiteral("SupplierName"), 96, 1, 120, 6).bold();
    h.setHeight(8);
    // The Remarks column is added after withAmounts so that it comes after the amounts. The
    // columns are placed under the group header through the 0, 5 and &g arguments.
    addListColumns(r->main(),
                   withAmounts({numberCol(), dateCol("TransDate", "Date", 30, "yyyy-mm-dd hh:nn"),
                                col("StockNo", "Part No", 34), memoCol("StockDescription", "Description", 80),
                                col("UOM", "UOM", 14)}) +
                       QVector<ReportColumn>{memoCol("Remarks", "Remarks", 41)},
                   0, 5, &g);
    computeCell(*r, QStringLiteral("Amount"), product(QStringLiteral("Qty"), QStringLiteral("Price")));
    // Each order gets its own Qty and Amount totals in its footer, and the report total is added
    // to the summary below.
    amountsAndTotals(*r, g.footer(), QStringLiteral("Order"), &g, QStringLiteral("Order Total:"));
    amountsAndTotals(*r, r->summary(), QString(), nullptr, QStringLiteral("Total:"));
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> balanceList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrStockBalanceReportbyAttributeGroup", QPageLayout::Landscape, rows,
                       parameterLine(db, p, "MESSAGE_REPORTATTRGROUP", p.attrGroup));
    // A break on AttrGroup matches the order of stockListRows for 58 and 59, which sort by
    // AttrGroup first.
    ReportGroup &g = r->addGroup(QStringLiteral("grpAttrGroup"), QStringLiteral("AttrGroup"));
    g.setRepeatHeader();
    g.header()
        .label(QStringLiteral("lblAttrGroupGroup"), QStringLiteral("Attribute Group:"), 0, 1, 36, 6)
        .bold();
    g.header().field(QStringLiteral("fldAttrGroupGroup"), QStringLiteral("AttrGroup"), 36, 1, 120, 6).bold();
    g.header().setHeight(8);
    addListColumns(r->main(),
                   {numberCol(), col("StockNo", "Part No", 36),
                    memoCol("StockDescription", "Description", 90), col("UOM", "UOM", 16),
                    col("Location", "Location", 30), numCol("Balance", "Balance", 26),
                    numCol("AvgPrice", "Avg Price", 26), numCol("StockValue", "Stock Value", 30)},
                   0, 5, &g);
    // Stock value is Balance × AvgPrice: a balance of 12 at 3.50 gives 42.00.
    const ReportValue value = product(QStringLiteral("Balance"), QStringLiteral("AvgPrice"));
    computeCell(*r, QStringLiteral("StockValue"), value);
    // Only the stock value is totalled, for each group and for the whole list; balances of
    // different parts and units are not added up.
    addTotals(*r, g.footer(), QStringLiteral("AttrGroup"), QStringLiteral("Group Total:"),
              {{QStringLiteral("StockValue"), value}}, &g);
    addCount(g.footer(), QStringLiteral("GroupParts"), QStringLiteral("Parts:"), &g);
    addTotals(*r, r->summary(), QString(), QStringLiteral("Total:"), {{QStringLiteral("StockValue"), value}},
              nullptr);
    addCount(r->summary(), QStringLiteral("Parts"), QStringLiteral("Parts:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> stockTakeList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrStockTakeListbyAttributeGroup", QPageLayout::Portrait, rows,
                       joined({parameterLine(db, p, "MESSAGE_REPORTATTRGROUP", p.attrGroup),
                               parameterLine(db, p, "MESSAGE_REPORTPARTLOCATION", p.partLocation)}));
    // One bin after the other, each starting with its name; the counted figures are written in by hand.
    ReportGroup &g = r->addGroup(QStringLiteral("grpLocation"), QStringLiteral("Location"));
    g.setRepeatHeader();
    g.header()
        .label(QStringLiteral("lblLocationGroup"), QStringLiteral("Part Location:"), 0, 1, 34, 6)
        .bold();
    g.header().field(QStringLiteral("fldLocationGroup"), QStringLiteral("Location"), 34, 1, 100, 6).bold();
    g.header().setHeight(8);
    addListColumns(r->main(),
                   {numberCol(), col("StockNo", "Part No", 32),
                    memoCol("StockDescription", "Description", 62), col("UOM", "UOM", 14),
                    numCol("Balance", "Balance", 22), col("Counted", "Counted", 25),
                    col("Difference", "Difference", 25)},
                   0, 7, &g);
    // Both cells are always empty, which leaves blank columns for the counted figures.
    computeCell(*r, QStringLiteral("Counted"), [](const ReportContext &) { return QVariant(); });
    computeCell(*r, QStringLiteral("Difference"), [](const ReportContext &) { return QVariant(); });
    addCount(g.footer(), QStringLiteral("GroupParts"), QStringLiteral("Parts:"), &g);
    addCount(r->summary(), QStringLiteral("Parts"), QStringLiteral("Parts:"), nullptr);
    // A "Counted by:" caption and a line after it, for a signature at the end of the list.
    r->summary().label(QStringLiteral("lblCountedBy"), QStringLiteral("Counted by:"), 70, 1, 30, 6);
    r->summary().line(100, 7, 180, 7);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> proposal(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // No parameter line, since proposalRows takes no parameters.
    auto r = newReport(db, p, "qrPurchaseProposal", QPageLayout::Landscape, rows, QString());
    addListColumns(r->main(), {numberCol(), col("StockNo", "Part No", 36),
                               memoCol("StockDescription", "Description", 90), col("UOM", "UOM", 16),
                               numCol("Balance", "Balance", 24), numCol("Minimun", "Minimum", 24),
                               numCol("MinLevel", "Min Level", 24), numCol("MaxLevel", "Max Level", 24),
                               numCol("Reorder", "Reorder", 24)});
    // Up to the maximum level; no maximum, nothing proposed.
    computeCell(*r, QStringLiteral("Reorder"), [](const ReportContext &c) {
        const QVariant max = c.value(QStringLiteral("MaxLevel"));
        // For a MaxLevel of 50 and a Balance of 8 the proposal is 42. Minimun and MinLevel only
        // decide which rows are listed and are shown as they are.
        return max.isNull()
                   ? QVariant()
                   : (Money::fromVariant(max) - Money::fromVariant(c.value(QStringLiteral("Balance"))))
                         .toVariant();
    });
    addCount(r->summary(), QStringLiteral("Parts"), QStringLiteral("Parts:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> turnover(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // The same day count that prepare's rows covered, both ends included; it is printed in the
    // header and used for the per-month and per-year rates.
    const int days = turnoverDays(p);
    auto r = newReport(
        db, p, "qrPartsTurnoverReport", QPageLayout::Landscape, rows,
        joined({rangeLine(db, p), parameterLine(db, p, "MESSAGE_REPORTDAYS", QString::number(days))}));
    addListColumns(r->main(), {numberCol(), col("StockNo", "Part No", 32),
                               memoCol("StockDescription", "Description", 59), col("UOM", "UOM", 12),
                               numCol("Totrec", "Received", 20), numCol("Totret", "Returned", 20),
                               numCol("Totissue", "Issued", 20), numCol("Totadj", "Adjusted", 20),
                               numCol("Balance", "Balance", 20), numCol("ConMonth", "Per Month", 20),
                               numCol("ConAnnum", "Per Year", 20), dateCol("LastIssue", "Last Issue", 22)});
    // Turns one of the integer ten-thousandths sums of turnoverRows into Money, so 12500 units
    // becomes 1.25.
    auto units = [](const char *column) {
        const QString c = QString::fromLatin1(column);
        return [c](const ReportContext &ctx) { return Money::fromUnits(ctx.value(c).toLongLong()); };
    };
    const auto rec = units("TotrecUnits"), iss = units("TotissueUnits"), ret = units("TotretUnits"),
               adj = units("TotadjUnits");
    computeCell(*r, QStringLiteral("Totrec"), [rec](const ReportContext &c) { return rec(c).toVariant(); });
    computeCell(*r, QStringLiteral("Totret"), [ret](const ReportContext &c) { return ret(c).toVariant(); });
    computeCell(*r, QStringLiteral("Totissue"), [iss](const ReportContext &c) { return iss(c).toVariant(); });
    computeCell(*r, QStringLiteral("Totadj"), [adj](const ReportContext &c) { return adj(c).toVariant(); });
    // The net movement of the range: what was received and returned, less what was issued, plus
    // the adjustments. Receipts 100, returns 5, issues 60 and adjustments −2 give 43.
    computeCell(*r, QStringLiteral("Balance"),
                [=](const ReportContext &c) { return (rec(c) + ret(c) - iss(c) + adj(c)).toVariant(); });
    // Consumption is what was issued and not returned, spread over the days of the range.
    auto per = [=](int period) {
        return [=](const ReportContext &c) {
            // (iss − ret) × period ÷ days: 60 issued and 0 returned over 30 days gives 60 per
            // month and 730 per year.
            const auto q = ((iss(c) - ret(c)) * Money::fromUnits(period * 10000LL))
                               .divided(Money::fromUnits(days * 10000LL));
            // When divided gives no result, the cell is left empty.
            return q ? q->toVariant() : QVariant();
        };
    };
    computeCell(*r, QStringLiteral("ConMonth"), per(30));
    computeCell(*r, QStringLiteral("ConAnnum"), per(365));
    // Counts the parts listed, and so the parts issued in the range.
    addCount(r->summary(), QStringLiteral("Parts"), QStringLiteral("Parts:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace StockReports
