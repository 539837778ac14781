/*
 * Builds the cost-by-trade report. costRows takes the work orders with WorkStatus 2 whose
 * ActDateEnd falls in the parameters' days, groups them by trade, counts them and sums each cost
 * column as whole units. costByTrade lays those rows out and turns the units back into money, both
 * per row and in the summary. The two go together: costByTrade reads the LabourUnits, DirectUnits
 * and PartUnits columns that only costRows provides.
 */
#include "reports/LabourReports.h"

#include "reports/CentreLayouts.h"

using namespace CentreLayouts;

namespace LabourReports
{

SqlStatement costRows(QSqlDatabase, const ReportParameters &p)
{
    SqlStatement st(
        QStringLiteral("SELECT w.WOTrade AS WorkTradeID, tr.WorkTrade, COUNT(*) AS WorkOrders, "
                       "%1 AS LabourUnits, %2 AS DirectUnits, %3 AS PartUnits "
                       "FROM base_workorders w LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade "
                       "WHERE w.WorkStatus = 2")
            .arg(unitsSum(QStringLiteral("w.WOLaborCost")), unitsSum(QStringLiteral("w.WODICost")),
                 unitsSum(QStringLiteral("w.WOPartCost"))));
    // The range condition has to come before the GROUP BY added on the next line, because both are
    // appended to the same text in order.
    st.append(wholeDays(QStringLiteral("w.ActDateEnd"), p.from, p.to));
    st += QStringLiteral(" GROUP BY w.WOTrade, tr.WorkTrade ORDER BY tr.WorkTrade, w.WOTrade");
    return st;
}

std::unique_ptr<Report> costByTrade(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrWorkOrderCost", QPageLayout::Portrait, rows, rangeLine(db, p));
    addListColumns(
        r->main(),
        {numberCol(), col("WorkTrade", "Trade", 46),
         ReportColumn(QStringLiteral("WorkOrders"), QStringLiteral("Work Orders"), 22, {}, Qt::AlignRight),
         numCol("WOLaborCost", "Labour Cost", 28), numCol("WODICost", "Direct Cost", 28),
         numCol("WOPartCost", "Part Cost", 28), numCol("TotalCost", "Total Cost", 28)});
    // Makes a reader for one units column. The name is copied into the returned closure as a
    // QString, so the closure does not depend on the char pointer it was given.
    auto units = [](const char *column) {
        const QString c = QString::fromLatin1(column);
        return [c](const ReportContext &ctx) { return Money::fromUnits(ctx.value(c).toLongLong()); };
    };
    const auto labour = units("LabourUnits"), direct = units("DirectUnits"), part = units("PartUnits");
    const ReportValue labourValue = [labour](const ReportContext &c) { return labour(c).toVariant(); };
    const ReportValue directValue = [direct](const ReportContext &c) { return direct(c).toVariant(); };
    const ReportValue partValue = [part](const ReportContext &c) { return part(c).toVariant(); };
    // The total adds the three Money values before converting to a variant, so it matches the
    // shown cells; for example 1.50 + 2.25 + 0 gives 3.75.
    const ReportValue total = [=](const ReportContext &c) {
        return (labour(c) + direct(c) + part(c)).toVariant();
    };
    computeCell(*r, QStringLiteral("WOLaborCost"), labourValue);
    computeCell(*r, QStringLiteral("WODICost"), directValue);
    computeCell(*r, QStringLiteral("WOPartCost"), partValue);
    computeCell(*r, QStringLiteral("TotalCost"), total);
    // The summary's totals get the same value functions as the cells, so they are built from the
    // converted amounts. WorkOrders is given an empty value.
    addTotals(*r, r->summary(), QString(), QStringLiteral("Total:"),
              {{QStringLiteral("WorkOrders"), {}},
               {QStringLiteral("WOLaborCost"), labourValue},
               {QStringLiteral("WODICost"), directValue},
               {QStringLiteral("WOPartCost"), partValue},
               {QStringLiteral("TotalCost"), total}},
              nullptr);
    // Orders are whole numbers.
    if (ReportElement *e = r->summary().element(QStringLiteral("sumWorkOrders")))
        e->format(QStringLiteral("0"));
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace LabourReports
