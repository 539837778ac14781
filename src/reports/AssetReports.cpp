/*
 * Builds the asset report centre's printed reports. Each report has a rows function that turns
 * ReportParameters into a SqlStatement, and a layout function that takes such rows and builds the
 * Report with the CentreLayouts helpers. The report number picks the variant: 2 and 4 group by
 * department; 5, 94 and 74 are maintenance histories; 72 and 73 are down-time lists. The asset
 * range filter, the count and totals bands and the department group are shared helpers. The SQL
 * sort order has to match the groups the layouts declare, or group breaks repeat.
 */
#include "reports/AssetReports.h"

#include "assets/rules/AssetSearch.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "reports/AssetHistoryReport.h"
#include "reports/CentreLayouts.h"

namespace AssetReports
{

namespace
{

using namespace CentreLayouts;

const Qt::Alignment kRight = Qt::AlignRight;

bool byDepartment(int reportNo)
{
    // Report 2 and 4 are the department variants of both the asset list and the asset details.
    return reportNo == 2 || reportNo == 4;
}

// Either end of an asset range may be left empty (open); a start after the end is taken the other way
// round, as the user meant it.
SqlStatement assetBetween(const QString &column, const ReportParameters &p)
{
    // "P200" to "P100" is compared case-insensitively and swapped to "P100" to "P200". Each end
    // adds its own bound condition only when given, so with both empty the statement is empty and
    // nothing is filtered.
    QString from = p.assetFrom.trimmed(), to = p.assetTo.trimmed();
    if (!from.isEmpty() && !to.isEmpty() && QString::compare(from, to, Qt::CaseInsensitive) > 0)
        std::swap(from, to);
    SqlStatement s;
    if (!from.isEmpty()) {
        const QString name = placeholder("assetFrom");
        s.append(SqlStatement(QStringLiteral(" AND %1 >= %2").arg(column, name)).bind(name, from));
    }
    if (!to.isEmpty()) {
        const QString name = placeholder("assetTo");
        s.append(SqlStatement(QStringLiteral(" AND %1 <= %2").arg(column, name)).bind(name, to));
    }
    return s;
}

QString assetRangeLine(QSqlDatabase db, const ReportParameters &p)
{
    // The ends are shown trimmed but as entered, unswapped; with only a start the line ends in
    // "P100 ~ ".
    if (p.assetFrom.trimmed().isEmpty() && p.assetTo.trimmed().isEmpty())
        return QString();
    return text(db, p, "MESSAGE_REPORTASSETNO") + QLatin1Char(' ') + p.assetFrom.trimmed() +
           QStringLiteral(" ~ ") + p.assetTo.trimmed();
}

QString oneAssetLine(QSqlDatabase db, const ReportParameters &p)
{
    // Reports over one asset take it from assetFrom alone.
    return parameterLine(db, p, "MESSAGE_REPORTASSETNO", p.assetFrom.trimmed());
}

bool isStatus(const ReportParameters &p, const char *status)
{
    // Surrounding spaces and letter case are ignored.
    return p.status.trimmed().compare(QLatin1String(status), Qt::CaseInsensitive) == 0;
}

// "<label> n" and the sums of the money columns under their cells.
void addTotals(ReportSection &section, ReportBand &band, const QString &labelName, const QString &label,
               const QStringList &columns, const ReportGroup *group, const char *format = "0.00")
{
    // first becomes the leftmost x among the summed cells. Columns that have no "fld" cell in the
    // detail band are skipped.
    double first = -1;
    for (const QString &column : columns) {
        const ReportElement *cell = section.detail().element(QStringLiteral("fld") + column);
        if (!cell)
            continue;
        const QRectF at = cell->rect();
        first = first < 0 ? at.x() : std::min(first, at.x());
        // Each sum is named "fld", the label name and the column, for example
        // fldGrandTotalDownTime.
        band.sum(QStringLiteral("fld") + labelName + column, column, at.x(), 1, at.width(), 6)
            .over(group)
            .format(QString::fromLatin1(format))
            .bold()
            .align(kRight | Qt::AlignVCenter);
    }
    // The label sits 52 units left of the leftmost sum and is 50 wide, so 2 units remain between
    // them. If no column was found, it goes to x 0.
    band.label(QStringLiteral("lbl") + labelName, label, std::max(0.0, first - 52), 1, 50, 6)
        .bold()
        .align(kRight | Qt::AlignVCenter);
    band.setHeight(8);
}

void addCount(ReportBand &band, const QString &name, const QString &label, double right,
              const ReportGroup *group)
{
    // `right` is the right edge: the label takes the 50 units ending 20 before it, and the count
    // takes the last 20.
    band.label(QStringLiteral("lbl") + name, label, right - 70, 1, 50, 6).bold().align(kRight);
    band.count(QStringLiteral("fld") + name, right - 20, 1, 20, 6).over(group).bold().align(kRight);
    band.setHeight(8);
}

// The department an asset list by department groups on, above its assets.
ReportGroup &departmentGroup(Report &r)
{
    // Grouped on DepartmentNo, so the rows must come sorted by department, as assetRows does for
    // reports 2 and 4.
    ReportGroup &g = r.addGroup(QStringLiteral("grpDepartment"), QStringLiteral("DepartmentNo"));
    g.setRepeatHeader();
    ReportBand &h = g.header();
    h.label(QStringLiteral("lblDepartmentGroup"), QStringLiteral("Department:"), 0, 1, 26, 6).bold();
    h.field(QStringLiteral("fldDepartmentNo"), QStringLiteral("DepartmentNo"), 26, 1, 30, 6).bold();
    h.field(QStringLiteral("fldDepartmentDescription"), QStringLiteral("DepartmentDescription"), 58, 1, 120,
            6)
        .bold();
    h.setHeight(8);
    return g;
}

} // namespace

SqlStatement assetRows(QSqlDatabase, const ReportParameters &p)
{
    // "WHERE 1 = 1" lets every filter start with AND. LEFT JOINs keep assets whose lookup codes
    // have no match, with blanks in those columns.
    SqlStatement s(
        "SELECT a.AssetNumber, a.AssetDescription AS Description, a.LocationNo, l.LocationDescription, "
        "a.DepartmentNo, d.DepartmentDescription, c.AssetCategory, st.AssetStatusDesc, "
        "a.SerialNumber, a.ModelNumber, a.Manufacturer, a.DateAcquired, a.PurchasePrice, "
        "a.CurrentValue, wc.Warranty_contract, a.Warranty_ContractExpiry, "
        "sup.SupplierName AS Contractor, a.Parent AS ParentAsset, a.Criticality, em.FirstName AS Employee, "
        "a.Comments "
        "FROM base_assets a"
        " LEFT JOIN dict_location l ON l.LocationNo = a.LocationNo"
        " LEFT JOIN dict_department d ON d.DepartmentNo = a.DepartmentNo"
        " LEFT JOIN dict_assetcategories c ON c.AssetCatCode = a.AssetCatCode"
        " LEFT JOIN dict_assetstatus st ON st.AssetStatusID = a.Status"
        " LEFT JOIN dict_warrantycontract wc ON wc.Warranty_contractID = a.Warranty_Contract"
        " LEFT JOIN dict_suppliers sup ON sup.SupplierNo = a.Contractor"
        " LEFT JOIN base_employees em ON em.EmployeeNO = a.EmployeeNo"
        " WHERE 1 = 1");
    s.append(assetBetween(QStringLiteral("a.AssetNumber"), p));
    // The department reports filter on one department and sort it first so the group breaks line
    // up.
    if (byDepartment(p.reportNo)) {
        s.append(SqlStatement(" AND a.DepartmentNo = :department")
                     .bind(QStringLiteral(":department"), p.department.trimmed()));
        s += QStringLiteral(" ORDER BY a.DepartmentNo, a.AssetNumber");
    } else {
        s += QStringLiteral(" ORDER BY a.AssetNumber");
    }
    return s;
}

SqlStatement historyRows(QSqlDatabase, const ReportParameters &p)
{
    using AssetSearch::HistoryDay;
    // Report 5 is one asset's whole history (an empty range). 94 is one asset over the range by
    // received day. Any other number, 74 included, lists every asset over the range.
    switch (p.reportNo) {
    case 5:
        return AssetSearch::maintenanceHistory(p.assetFrom.trimmed(), {});
    case 94:
        return AssetSearch::maintenanceHistory(p.assetFrom.trimmed(), {p.from, p.to}, HistoryDay::Received);
    default: // 74: every asset, over the range, never the whole history of a plant at once
        return AssetSearch::maintenanceHistory(QString(), {p.from, p.to}, HistoryDay::Received);
    }
}

SqlStatement downTimeRows(QSqlDatabase, const ReportParameters &p)
{
    SqlStatement s("SELECT w.AssetNo AS AssetNumber, a.AssetDescription AS Description, w.WorkorderNo, "
                   "w.DateReceived, w.ActDateStart, w.ActDateEnd, w.ProblemDescription, ws.WorkStatus, "
                   "fc.FailureCauseDescription, w.DownTime "
                   "FROM base_workorders w"
                   " LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo"
                   " LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus"
                   " LEFT JOIN dict_failurecause fc ON fc.FailureCauseCode = w.FailureCauseCode"
                   " WHERE w.DownTime IS NOT NULL");
    // Report 72 ignores the dates and 73 ignores the asset range. Only 73 is sorted by date, since
    // the other variants are grouped per asset.
    if (p.reportNo != 72)
        s.append(wholeDays(QStringLiteral("w.DateReceived"), p.from, p.to));
    if (p.reportNo != 73)
        s.append(assetBetween(QStringLiteral("w.AssetNo"), p));
    s += p.reportNo == 73 ? QStringLiteral(" ORDER BY w.DateReceived, w.WorkorderNo")
                          : QStringLiteral(" ORDER BY w.AssetNo, w.DateReceived, w.WorkorderNo");
    return s;
}

SqlStatement locationRows(QSqlDatabase, const ReportParameters &p)
{
    // COALESCE makes a missing cost count as 0, so TotalCost still adds the other two. Only orders
    // at work status 2 at the one location are listed.
    return SqlStatement("SELECT w.WorkorderNo, w.DateReceived, w.ActDateEnd, w.AssetNo, a.AssetDescription, "
                        "w.ProblemDescription, wt.WorkTypeDescription, tr.WorkTrade, "
                        "COALESCE(w.WOLaborCost, 0) AS WOLaborCost, COALESCE(w.WODICost, 0) AS WODICost, "
                        "COALESCE(w.WOPartCost, 0) AS WOPartCost, COALESCE(w.WOLaborCost, 0) + "
                        "COALESCE(w.WODICost, 0) + COALESCE(w.WOPartCost, 0) AS TotalCost "
                        "FROM base_workorders w"
                        " LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo"
                        " LEFT JOIN dict_worktype wt ON wt.WorkTypeID = w.WorkType"
                        " LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade"
                        " WHERE w.LocationNo = :location AND w.WorkStatus = 2"
                        " ORDER BY w.DateReceived, w.WorkorderNo")
        .bind(QStringLiteral(":location"), p.location.trimmed());
}

SqlStatement warrantyRows(QSqlDatabase db, const ReportParameters &p)
{
    // Cover runs to the end of its expiry day: on that day it is still active, from the next it has
    // expired, so every asset with an expiry is in one list or the other.
    SqlStatement s("SELECT a.AssetNumber AS AssetNo, a.AssetDescription, a.LocationNo, wc.Warranty_contract, "
                   "a.Warranty_ContractExpiry, sup.SupplierName AS Contractor, a.Warranty_ContractNotes "
                   "FROM base_assets a"
                   " LEFT JOIN dict_warrantycontract wc ON wc.Warranty_contractID = a.Warranty_Contract"
                   " LEFT JOIN dict_suppliers sup ON sup.SupplierNo = a.Contractor");
    // Assets without an expiry match neither comparison. An unknown status keeps :today in the
    // text so the bind below always has its placeholder, but "1 = 0" returns no rows.
    if (isStatus(p, warrantyExpired()))
        s += QStringLiteral(" WHERE a.Warranty_ContractExpiry < :today");
    else if (isStatus(p, warrantyActive()))
        s += QStringLiteral(" WHERE a.Warranty_ContractExpiry >= :today");
    else
        s += QStringLiteral(" WHERE 1 = 0 AND a.Warranty_ContractExpiry = :today"); // no such status
    // "Today" is the database's day.
    s.bind(QStringLiteral(":today"), DbTime::value(today(db)));
    s += QStringLiteral(" ORDER BY a.Warranty_ContractExpiry, a.AssetNumber");
    return s;
}

std::unique_ptr<Report> assetList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    const bool grouped = byDepartment(p.reportNo);
    auto r = newReport(db, p, grouped ? "qrAssetLisbyDepartment" : "qrAssetList", QPageLayout::Landscape,
                       rows, assetRangeLine(db, p));
    ReportGroup *g = grouped ? &departmentGroup(*r) : nullptr;
    // The returned right edge of the list places the asset counts.
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("AssetNumber", "Asset No", 25), memoCol("Description", "Description", 47),
         col("LocationNo", "Location", 22), col("AssetCategory", "Category", 28),
         col("AssetStatusDesc", "Status", 20), col("SerialNumber", "Serial No", 28),
         col("ModelNumber", "Model No", 25), memoCol("Manufacturer", "Manufacturer", 30),
         dateCol("DateAcquired", "Date Acquired", 20),
         dateCol("Warranty_ContractExpiry", "Warranty Expiry", 22)},
        0, 5, g);
    // A count per department over the group, then one over every asset in the summary.
    if (g)
        addCount(g->footer(), QStringLiteral("CountDepartment"), QStringLiteral("Assets:"), right, g);
    addCount(r->summary(), QStringLiteral("CountAssets"), QStringLiteral("Assets:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport1"));
    return r;
}

std::unique_ptr<Report> assetDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    const bool grouped = byDepartment(p.reportNo);
    auto r = newReport(db, p, grouped ? "qrAssetDetailByDepartment" : "qrAssetDetails", QPageLayout::Portrait,
                       rows, assetRangeLine(db, p));
    ReportGroup *g = grouped ? &departmentGroup(*r) : nullptr;
    const double w = r->contentWidth();
    ReportBand &d = r->detail();
    double y = 1;
    // pair puts a 40-wide bold label and then the field, 2 units narrower than what remains. line
    // places one pair across the full width or two at half width each, then moves y down 5.5.
    auto pair = [&](double x, const char *column, const char *title, double width, const char *format) {
        const QString c = QString::fromLatin1(column);
        d.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), x, y, 40, 5).bold();
        ReportElement &e = d.field(QStringLiteral("fld") + c, c, x + 40, y, width - 42, 5);
        if (format)
            e.format(QString::fromLatin1(format));
    };
    auto line = [&](const char *left, const char *leftTitle, const char *rightColumn, const char *rightTitle,
                    const char *format = nullptr) {
        pair(0, left, leftTitle, rightColumn ? w / 2 : w, format);
        if (rightColumn)
            pair(w / 2, rightColumn, rightTitle, w / 2, format);
        y += 5.5;
    };
    d.lineNumber(QStringLiteral("fldNo"), 0, y, 10, 5, g).bold();
    d.label(QStringLiteral("lblAssetNumber"), QStringLiteral("Asset No"), 10, y, 30, 5).bold();
    d.field(QStringLiteral("fldAssetNumber"), QStringLiteral("AssetNumber"), 40, y, w / 2 - 42, 5).bold();
    pair(w / 2, "AssetStatusDesc", "Status", w / 2, nullptr);
    y += 5.5;
    d.label(QStringLiteral("lblDescription"), QStringLiteral("Description"), 0, y, 40, 5).bold();
    d.field(QStringLiteral("fldDescription"), QStringLiteral("Description"), 40, y, w - 40, 5)
        .wrap(ReportWrap::Width);
    y += 5.5;
    line("LocationNo", "Location", "LocationDescription", "Location Description");
    line("DepartmentNo", "Department", "DepartmentDescription", "Department Description");
    line("AssetCategory", "Category", "Criticality", "Criticality");
    line("SerialNumber", "Serial No", "ModelNumber", "Model No");
    line("Manufacturer", "Manufacturer", "ParentAsset", "Parent");
    line("DateAcquired", "Date Acquired", "Employee", "Employee", "yyyy-mm-dd");
    line("PurchasePrice", "Purchase Price", "CurrentValue", "Current Value", "0.00");
    line("Warranty_contract", "Warranty/Contract", "Warranty_ContractExpiry", "Warranty Expiry");
    // line gives both pairs the same format, so the date format goes on the expiry field alone
    // after the fact.
    d.element(QStringLiteral("fldWarranty_ContractExpiry"))->format(QStringLiteral("yyyy-mm-dd"));
    line("Contractor", "Contractor", nullptr, nullptr);
    d.label(QStringLiteral("lblComments"), QStringLiteral("Comments"), 0, y, 40, 5).bold();
    // The comments field is twice the normal height and wraps to two lines. The ruled line and the
    // band height follow it.
    d.field(QStringLiteral("fldComments"), QStringLiteral("Comments"), 40, y, w - 40, 10)
        .wrapReportText(2)
        .align(Qt::AlignLeft | Qt::AlignTop);
    y += 10.5;
    d.line(0, y, w, y);
    d.setHeight(y + 1.5);
    if (g)
        addCount(g->footer(), QStringLiteral("CountDepartment"), QStringLiteral("Assets:"), w, g);
    addCount(r->summary(), QStringLiteral("CountAssets"), QStringLiteral("Assets:"), w, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport1"));
    return r;
}

std::unique_ptr<Report> history(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // 5, 94 and anything else pick their own layout names. The parameter line shows the asset, the
    // asset and the range, or the range only.
    const char *name = p.reportNo == 5    ? "qrAssetMaintenanceHistory"
                       : p.reportNo == 94 ? "qrAssetMaintenanceHistorybyDate"
                                          : "qrAssetMaintenanceHistoryAll";
    const QString parameters = p.reportNo == 5    ? oneAssetLine(db, p)
                               : p.reportNo == 94 ? joined({oneAssetLine(db, p), rangeLine(db, p)})
                                                  : rangeLine(db, p);
    auto r = newReport(db, p, name, QPageLayout::Landscape, rows, parameters);
    AssetHistoryReport::addBody(*r, AssetHistoryReport::Costs::LabourDirectParts);
    // Report 74 takes its captions from FrmReport5 and the others from FrmReport1.
    applyCaptions(*r, p.reportNo == 74 ? QStringLiteral("FrmReport5") : QStringLiteral("FrmReport1"));
    return r;
}

std::unique_ptr<Report> downTime(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // Report 73 lists by date with no asset group, so it gets an asset column after WO No and a
    // narrower problem column.
    const bool byAsset = p.reportNo != 73;
    auto r = newReport(db, p, byAsset ? "qrAssetDownTimeReportByAsset" : "qrAssetDownTimeReportbyDate",
                       QPageLayout::Landscape, rows,
                       joined({p.reportNo == 72 ? QString() : rangeLine(db, p),
                               p.reportNo == 73 ? QString() : assetRangeLine(db, p)}));
    ReportGroup *g = nullptr;
    if (byAsset) {
        g = &r->addGroup(QStringLiteral("grpAsset"), QStringLiteral("AssetNumber"));
        g->setRepeatHeader();
        ReportBand &h = g->header();
        h.label(QStringLiteral("lblAssetNo"), QStringLiteral("Asset No:"), 0, 1, 22, 6).bold();
        h.field(QStringLiteral("fldGroupAsset"), QStringLiteral("AssetNumber"), 22, 1, 40, 6).bold();
        h.label(QStringLiteral("lblAssetDescription"), QStringLiteral("Description:"), 64, 1, 24, 6).bold();
        h.field(QStringLiteral("fldGroupDescription"), QStringLiteral("Description"), 88, 1, 150, 6).bold();
        h.setHeight(8);
    }
    QVector<ReportColumn> columns{numberCol(),
                                  col("WorkorderNo", "WO No", 25),
                                  dateCol("DateReceived", "Date Received", 22),
                                  dateCol("ActDateStart", "Date Start", 28, "yyyy-mm-dd hh:nn"),
                                  dateCol("ActDateEnd", "Date End", 28, "yyyy-mm-dd hh:nn"),
                                  memoCol("ProblemDescription", "Problem Description", byAsset ? 84 : 52),
                                  col("WorkStatus", "Work Status", 20),
                                  memoCol("FailureCauseDescription", "Failure Cause", 38),
                                  numCol("DownTime", "Down Time", 22)};
    if (!byAsset)
        columns.insert(2, col("AssetNumber", "Asset No", 32));
    addListColumns(r->main(), columns, 0, 5, g);
    if (g)
        addTotals(r->main(), g->footer(), QStringLiteral("AssetTotal"), QStringLiteral("Asset Total:"),
                  {QStringLiteral("DownTime")}, g);
    addTotals(r->main(), r->summary(), QStringLiteral("GrandTotal"), QStringLiteral("Grand Total:"),
              {QStringLiteral("DownTime")}, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport1"));
    return r;
}

std::unique_ptr<Report> locationHistory(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // The location's description is looked up on its own and shown beside its number in the
    // parameter line.
    const QString description =
        firstValue(db, SqlStatement("SELECT LocationDescription FROM dict_location WHERE LocationNo = :l")
                           .bind(QStringLiteral(":l"), p.location.trimmed()))
            .toString();
    auto r = newReport(db, p, "qrLocationWorkOrderHistory", QPageLayout::Landscape, rows,
                       parameterLine(db, p, "MESSAGE_REPORTLOCATION",
                                     CentreLayouts::joined({p.location.trimmed(), description})));
    addListColumns(r->main(),
                   {numberCol(), col("WorkorderNo", "WO No", 24),
                    dateCol("DateReceived", "Date Received", 22), dateCol("ActDateEnd", "Date End", 22),
                    col("AssetNo", "Asset No", 22), memoCol("AssetDescription", "Asset Description", 35),
                    memoCol("ProblemDescription", "Problem Description", 52),
                    col("WorkTypeDescription", "Work Type", 20), numCol("WOLaborCost", "Labour Cost", 17),
                    numCol("WODICost", "Direct Cost", 17), numCol("WOPartCost", "Part Cost", 17),
                    numCol("TotalCost", "Total Cost", 19)});
    addTotals(r->main(), r->summary(), QStringLiteral("LocationTotal"), QStringLiteral("Total:"),
              {QStringLiteral("WOLaborCost"), QStringLiteral("WODICost"), QStringLiteral("WOPartCost"),
               QStringLiteral("TotalCost")},
              nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> warranty(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // Any status other than expired shows the active text, even an unknown one, whose list is
    // empty.
    const QString status = text(db, p,
                                isStatus(p, warrantyExpired()) ? "MESSAGE_REPORTWARRANTYEXPIRED"
                                                               : "MESSAGE_REPORTWARRANTYACTIVE");
    auto r = newReport(db, p, "qrWarrantyReport", QPageLayout::Landscape, rows,
                       parameterLine(db, p, "MESSAGE_REPORTWARRANTYSTATUS", status));
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("AssetNo", "Asset No", 25), memoCol("AssetDescription", "Asset Description", 70),
         col("LocationNo", "Location", 25), col("Warranty_contract", "Warranty/Contract", 32),
         dateCol("Warranty_ContractExpiry", "Expiry", 22), memoCol("Contractor", "Contractor", 45),
         memoCol("Warranty_ContractNotes", "Notes", 48)});
    addCount(r->summary(), QStringLiteral("CountAssets"), QStringLiteral("Assets:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace AssetReports
