/*
 * Builds the purchasing family's queries and their printed layouts. Each report number has a row
 * function (orderRows, lineRows or itemRows) that returns parameterised SQL, and a layout function
 * (orderList, receiveReport or itemList) that receives those same rows and shapes the report.
 * Status words are stored in either language, so filters go through statusWords to match both
 * spellings, and printed cells go through shownStatus to show the report's language. Receipt and
 * cancellation rows are matched against the word lists read by Receiving::Words.
 */
#include "reports/PurchasingReports.h"

#include "purchasing/rules/PurchaseOrderRules.h"
#include "purchasing/rules/Receiving.h"
#include "reports/CentreLayouts.h"

using namespace CentreLayouts;
using PurchaseOrderRules::StatusTexts;

namespace PurchasingReports
{

namespace
{

using Word = QString StatusTexts::*;

// Every order word that statusWords tries, in one fixed order; each entry points to a member so
// the same field can be read from both languages' StatusTexts.
const Word kOrderWords[] = {
    &StatusTexts::notAuthorised,   &StatusTexts::noDelivery,   &StatusTexts::authorised,
    &StatusTexts::active,          &StatusTexts::cancelled,    &StatusTexts::completed,
    &StatusTexts::partialDelivery, &StatusTexts::fullDelivery, &StatusTexts::received};

// Shows a stored status word in the report's language.
ReportValue shownStatus(QSqlDatabase db, const ReportParameters &p, const char *column)
{
    // The map is read once when the report is built and copied into the lambda, so no query runs
    // for each row.
    const QHash<QString, QString> words = StatusTexts::shownIn(db, p.language);
    const QString c = QString::fromLatin1(column);
    return [words, c](const ReportContext &ctx) {
        const QString stored = ctx.value(c).toString();
        // A stored word that is not in the map is shown as stored, rather than blank.
        return QVariant(words.value(stored, stored));
    };
}

bool received(int reportNo)
{
    // Report 93 lists cancellations; 92 and every other number take the received words.
    return reportNo != 93;
}

} // namespace

QStringList statusWords(QSqlDatabase db, const QString &status)
{
    const QString chosen = status.trimmed();
    const StatusTexts cn = StatusTexts::read(db, 1), en = StatusTexts::read(db, 2);
    // The chosen word always comes first, even when it matches no order word, so a custom status
    // still filters on itself.
    QStringList words{chosen};
    // A match in either language adds both spellings: "Cancelled" equal to en.cancelled also
    // brings in cn.cancelled. Empty texts and words already present are skipped, so a word shared
    // by both languages appears once.
    for (Word w : kOrderWords)
        if (chosen.compare(cn.*w, Qt::CaseInsensitive) == 0 ||
            chosen.compare(en.*w, Qt::CaseInsensitive) == 0)
            for (const QString &word : {cn.*w, en.*w})
                if (!word.isEmpty() && !words.contains(word))
                    words << word;
    return words;
}

QStringList statusChoices(QSqlDatabase db, int reportNo, int language)
{
    const StatusTexts t = StatusTexts::read(db, language);
    // Any report number other than 90 or 91 has no status to choose and gets an empty list.
    if (reportNo == 90)
        return {t.noDelivery, t.partialDelivery, t.completed, t.cancelled};
    if (reportNo == 91)
        return {t.notAuthorised, t.authorised, t.completed, t.cancelled};
    return {};
}

SqlStatement orderRows(QSqlDatabase db, const ReportParameters &p)
{
    SqlStatement st("SELECT po.PONo, po.OrderDate, po.Supplier, s.SupplierName, po.OrderStatus, po.DStatus, "
                    "po.ExpDate, po.GRNNo, po.TotalAmt FROM wo_PurchaseOrder po "
                    "LEFT JOIN dict_suppliers s ON s.SupplierNo = po.Supplier WHERE 1 = 1");
    // The range always applies; only 90 and 91 add a status filter, so 89 lists every order placed
    // in the range.
    st.append(wholeDays(QStringLiteral("po.OrderDate"), p.from, p.to));
    if (p.reportNo == 90)
        st.append(inCondition(QStringLiteral("po.DStatus"), statusWords(db, p.status)));
    else if (p.reportNo == 91)
        st.append(inCondition(QStringLiteral("po.OrderStatus"), statusWords(db, p.status)));
    st += QStringLiteral(" ORDER BY po.OrderDate, po.PONo");
    return st;
}

SqlStatement lineRows(QSqlDatabase db, const ReportParameters &p)
{
    // Every line of the orders of the range, part and direct alike, beside what its receipt rows say.
    const Receiving::Words words = Receiving::Words::read(db, p.language);
    auto isOneOf = [](const QStringList &statusWords) {
        SqlStatement c = inCondition(QStringLiteral("t.Status"), statusWords);
        // An empty word list becomes a condition that is never true, so no receipt row counts as
        // received (or cancelled) and the CASE stays valid SQL.
        c.sql = c.sql.isEmpty() ? QStringLiteral("1 = 0") : c.sql.mid(5); // without its leading " AND "
        return c;
    };
    const SqlStatement received = isOneOf(words.received), cancelled = isOneOf(words.cancelled);
    // Part lines carry Direct 0 and direct lines -1, and receipt rows with no DirectOrPart count
    // as 0. A part line and a direct line with the same POId therefore join to different receipt
    // totals.
    SqlStatement st(
        "SELECT po.PONo, po.OrderDate, po.Supplier, s.SupplierName, po.DStatus, l.ItemNo, "
        "l.Description, l.UOM, l.Qty AS Ordered, "
        "COALESCE(rc.ReceivedUnits, 0) AS ReceivedUnits, "
        "COALESCE(rc.CancelledUnits, 0) AS CancelledUnits "
        "FROM wo_PurchaseOrder po "
        "JOIN (SELECT PONo, POId, 0 AS Direct, PartNo AS ItemNo, PartDesc AS Description, UOM, Qty "
        "FROM po_POInv UNION ALL SELECT POno, POId, -1, NULL, DirectDesc, UOM, Qty "
        "FROM po_PODirect) l ON l.PONo = po.PONo "
        "LEFT JOIN dict_suppliers s ON s.SupplierNo = po.Supplier LEFT JOIN (SELECT t.PONO, "
        "t.POItemId, COALESCE(t.DirectOrPart, 0) AS Direct, ");
    st += QStringLiteral("%1 AS ReceivedUnits, ")
              .arg(unitsSum(QStringLiteral("CASE WHEN %1 THEN t.Qty END").arg(received.sql)));
    // Bindings are appended in the same order as the SQL text they belong to: received first, then
    // cancelled, then the dates.
    st.bindings += received.bindings;
    // A cancellation is stored below 0; it counts as the quantity cancelled.
    st += QStringLiteral("%1 AS CancelledUnits FROM dict_trans t WHERE (t.PODR IS NULL OR t.PODR = 0)")
              .arg(unitsSum(QStringLiteral("CASE WHEN %1 THEN ABS(t.Qty) END").arg(cancelled.sql)));
    st.bindings += cancelled.bindings;
    // The receipt subquery is limited to orders in the same range, so it groups only the rows that
    // the outer query can join.
    st += QStringLiteral(" AND t.PONO IN (SELECT o.PONo FROM wo_PurchaseOrder o WHERE 1 = 1");
    st.append(wholeDays(QStringLiteral("o.OrderDate"), p.from, p.to));
    st += QStringLiteral(") GROUP BY t.PONO, t.POItemId, COALESCE(t.DirectOrPart, 0)) rc ON rc.PONO = l.PONo "
                         "AND rc.POItemId = l.POId AND rc.Direct = l.Direct WHERE 1 = 1");
    st.append(wholeDays(QStringLiteral("po.OrderDate"), p.from, p.to));
    // Direct DESC puts part lines (0) before direct lines (-1) within each order.
    st += QStringLiteral(" ORDER BY po.PONo, l.Direct DESC, l.POId");
    return st;
}

SqlStatement itemRows(QSqlDatabase db, const ReportParameters &p)
{
    const Receiving::Words words = Receiving::Words::read(db, p.language);
    SqlStatement st("SELECT t.RecDate, t.PONO, po.GRNNo, s.SupplierName, t.PartNo, t.PartDesc, "
                    "ABS(t.Qty) AS Qty, t.UnitPrice, t.InvoiceNo, t.DoNo, t.Status FROM dict_trans t "
                    "LEFT JOIN wo_PurchaseOrder po ON po.PONo = t.PONO "
                    "LEFT JOIN dict_suppliers s ON s.SupplierNo = po.Supplier WHERE 1 = 1");
    st.append(wholeDays(QStringLiteral("t.RecDate"), p.from, p.to));
    st.append(
        inCondition(QStringLiteral("t.Status"), received(p.reportNo) ? words.received : words.cancelled));
    st += QStringLiteral(" ORDER BY t.RecDate, t.PONO");
    return st;
}

std::unique_ptr<Report> orderList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // Only 90 and 91 have a chosen status to print under the date range; for 89 the second line is
    // an empty string.
    const char *key = p.reportNo == 90   ? "MESSAGE_REPORTDELIVERYSTATUS"
                      : p.reportNo == 91 ? "MESSAGE_REPORTORDERSTATUS"
                                         : nullptr;
    // The chosen word in the report's language, as the list shows the statuses.
    const QString chosen = StatusTexts::shownIn(db, p.language).value(p.status.trimmed(), p.status.trimmed());
    auto r = newReport(db, p, "qrPOListByDate", QPageLayout::Landscape, rows,
                       joined({rangeLine(db, p), key ? parameterLine(db, p, key, chosen) : QString()}));
    addListColumns(r->main(), {numberCol(), col("PONo", "PO No", 28), dateCol("OrderDate", "Order Date", 22),
                               col("Supplier", "Supplier", 24), memoCol("SupplierName", "Supplier Name", 52),
                               col("OrderStatus", "Order Status", 30), col("DStatus", "Delivery Status", 30),
                               dateCol("ExpDate", "Expected", 22), col("GRNNo", "GRN No", 26),
                               numCol("TotalAmt", "Total Amount", 28)});
    // Both status columns are replaced with the word in the report's language, the same way the
    // group header does in receiveReport.
    computeCell(*r, QStringLiteral("OrderStatus"), shownStatus(db, p, "OrderStatus"));
    computeCell(*r, QStringLiteral("DStatus"), shownStatus(db, p, "DStatus"));
    addTotals(*r, r->summary(), QString(), QStringLiteral("Total:"), {{QStringLiteral("TotalAmt"), {}}},
              nullptr);
    addCount(r->summary(), QStringLiteral("Orders"), QStringLiteral("Orders:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

std::unique_ptr<Report> receiveReport(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrPOReceiveReport", QPageLayout::Landscape, rows, rangeLine(db, p));
    // The grouping key is PONo, which matches lineRows ordering by po.PONo first, so each order's
    // lines stay together. The header repeats on every page the group spans.
    ReportGroup &g = r->addGroup(QStringLiteral("grpOrder"), QStringLiteral("PONo"));
    g.setRepeatHeader();
    ReportBand &h = g.header();
    h.label(QStringLiteral("lblOrderGroup"), QStringLiteral("PO No:"), 0, 1, 22, 6).bold();
    h.field(QStringLiteral("fldOrderGroup"), QStringLiteral("PONo"), 22, 1, 40, 6).bold();
    h.field(QStringLiteral("fldOrderDateGroup"), QStringLiteral("OrderDate"), 64, 1, 26, 6)
        .format(QStringLiteral("yyyy-mm-dd"));
    h.label(QStringLiteral("lblSupplierGroup"), QStringLiteral("Supplier:"), 92, 1, 22, 6).bold();
    h.field(QStringLiteral("fldSupplierGroup"), QStringLiteral("SupplierName"), 114, 1, 100, 6);
    h.value(QStringLiteral("fldDStatusGroup"), shownStatus(db, p, "DStatus"), 216, 1, 60, 6);
    h.setHeight(8);
    addListColumns(r->main(),
                   {numberCol(), col("ItemNo", "Part No", 36), memoCol("Description", "Description", 100),
                    col("UOM", "UOM", 16), numCol("Ordered", "Ordered", 28),
                    numCol("Received", "Received", 28), numCol("Cancelled", "Cancelled", 28),
                    numCol("Outstanding", "Outstanding", 28)},
                   0, 5, &g);
    // Receipts arrive as summed units from lineRows and are converted back for display; an order
    // line with no receipt rows shows 0 through the query's COALESCE.
    const ReportValue rec = [](const ReportContext &c) {
        return fromUnits(c.value(QStringLiteral("ReceivedUnits")));
    };
    const ReportValue canc = [](const ReportContext &c) {
        return fromUnits(c.value(QStringLiteral("CancelledUnits")));
    };
    computeCell(*r, QStringLiteral("Received"), rec);
    computeCell(*r, QStringLiteral("Cancelled"), canc);
    // Outstanding is ordered minus received minus cancelled, each converted to Money before
    // subtracting. For example, ordered 10, received 6 and cancelled 1 gives 3.
    computeCell(*r, QStringLiteral("Outstanding"), [](const ReportContext &c) {
        return (Money::fromVariant(c.value(QStringLiteral("Ordered"))) -
                Money::fromUnits(c.value(QStringLiteral("ReceivedUnits")).toLongLong()) -
                Money::fromUnits(c.value(QStringLiteral("CancelledUnits")).toLongLong()))
            .toVariant();
    });
    addCount(r->summary(), QStringLiteral("Lines"), QStringLiteral("Lines:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

std::unique_ptr<Report> itemList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrItemReceivedList", QPageLayout::Landscape, rows, rangeLine(db, p));
    addListColumns(r->main(), {numberCol(), dateCol("RecDate", "Date", 22), col("PONO", "PO No", 28),
                               col("GRNNo", "GRN No", 26), memoCol("SupplierName", "Supplier Name", 40),
                               col("PartNo", "Part No", 30), memoCol("PartDesc", "Description", 50),
                               numCol("Qty", "Quantity", 20), numCol("UnitPrice", "Unit Price", 22),
                               numCol("Amount", "Amount", 26)});
    // The amount is computed on each row, not read from the query. The same value goes to the
    // totals so that the total adds the computed amounts: Qty 3 at 2.50 contributes 7.50.
    const ReportValue amount = product(QStringLiteral("Qty"), QStringLiteral("UnitPrice"));
    computeCell(*r, QStringLiteral("Amount"), amount);
    addTotals(*r, r->summary(), QString(), QStringLiteral("Total:"),
              {{QStringLiteral("Qty"), {}}, {QStringLiteral("Amount"), amount}}, nullptr);
    addCount(r->summary(), QStringLiteral("Items"), QStringLiteral("Items:"), nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace PurchasingReports
