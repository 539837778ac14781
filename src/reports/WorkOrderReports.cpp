/*
 * Builds the SQL and the printed layouts for the work-order report family, with both sides chosen
 * by p.reportNo. The row builders join one shared select list to the dictionary tables, add the
 * non-preventive filter, and then append date, trade and status conditions. byTrade,
 * statusCondition and ageLimit decide those conditions. The layout builders take the finished
 * SqlStatement, lay out columns, group headers and count or sum summaries, and apply the captions
 * of a form. A layout can only print the columns its row builder selects, such as AgingDays,
 * PersonNo or TotalCost, so the two must be changed together.
 */
#include "reports/WorkOrderReports.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"
#include "reports/CentreLayouts.h"

namespace WorkOrderReports
{

namespace
{

using namespace CentreLayouts;

// WorkStatusID and WorkTradeID alias the ids so they stay apart from the WorkStatus and WorkTrade
// names that the joins bring in. TotalCost uses COALESCE so a missing cost counts as zero instead
// of making the sum null: labour 100, direct null and parts 25 give 125.
const char *const kSelect =
    "SELECT w.WorkorderNo, w.DateReceived, w.DateRequired, w.ProblemDescription, w.AssetNo, "
    "a.AssetDescription, w.LocationNo, l.LocationDescription, w.WorkStatus AS WorkStatusID, ws.WorkStatus, "
    "wt.WorkTypeDescription, w.WOTrade AS WorkTradeID, tr.WorkTrade, wp.WorkPriority, w.RequestorNo, "
    "rq.FirstName AS Requester, w.EmployeeNo, em.FirstName AS Employee, w.EstDateStart, w.EstDateEnd, "
    "w.ActDateStart, w.ActDateEnd, w.ActionTaken, w.FailureCauseCode, fc.FailureCauseDescription, "
    "w.WOLaborCost, w.WODICost, w.WOPartCost, "
    "COALESCE(w.WOLaborCost, 0) + COALESCE(w.WODICost, 0) + COALESCE(w.WOPartCost, 0) AS TotalCost, "
    "w.DownTime";

// Every join is LEFT, so an order whose dictionary, asset, location or employee row is missing
// still prints, with a null name. base_employees is joined twice, as rq for the requester and em
// for the assigned employee. The text expects the alias w from the FROM clause written before it.
const char *const kJoins = " LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus"
                           " LEFT JOIN dict_worktype wt ON wt.WorkTypeID = w.WorkType"
                           " LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade"
                           " LEFT JOIN dict_workpriority wp ON wp.WorkPriorityID = w.WorkPriority"
                           " LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo"
                           " LEFT JOIN dict_location l ON l.LocationNo = w.LocationNo"
                           " LEFT JOIN base_employees rq ON rq.EmployeeNO = w.RequestorNo"
                           " LEFT JOIN base_employees em ON em.EmployeeNO = w.EmployeeNo"
                           " LEFT JOIN dict_failurecause fc ON fc.FailureCauseCode = w.FailureCauseCode";

// Orders without a work type are not preventive: every report of the family counts them, so a list by
// trade never shows an order the list of all trades leaves out.
const char *const kNotPreventive = " (w.WorkType IS NULL OR w.WorkType NOT IN (2, 7))";

// Whole days: the last day's orders are in whatever their time of day.
SqlStatement received(const QString &column, const ReportParameters &p)
{
    // The range is half-open on the day after p.to. With from 1 March and to 31 March the test is
    // < 1 April, so an order received at 23:59 on 31 March is included. The fragment starts with
    // AND, so the caller's WHERE must already hold a condition.
    return SqlStatement(QStringLiteral(" AND %1 >= :recFrom AND %1 < :recToNext").arg(column))
        .bind(QStringLiteral(":recFrom"), DbTime::value(p.from))
        .bind(QStringLiteral(":recToNext"), DbTime::dayAfter(p.to));
}

SqlStatement tradeIs(const ReportParameters &p)
{
    // The trade comes as text and is bound as an integer; text that is not a number converts to 0.
    return SqlStatement(" AND w.WOTrade = :trade").bind(QStringLiteral(":trade"), p.trade.toInt());
}

// The report numbers that filter on p.trade and print the trade line are 12 and the odd numbers
// from 15 to 31. Each even partner from 14 to 30 selects the same rows for all trades.
bool byTrade(int reportNo)
{
    switch (reportNo) {
    case 12:
    case 15:
    case 17:
    case 19:
    case 21:
    case 23:
    case 25:
    case 27:
    case 29:
    case 31:
        return true;
    default:
        return false;
    }
}

// The status condition of a list of 14-23.
QString statusCondition(int reportNo)
{
    // Each even and odd pair shares one condition. 18 and 19 take every status except 2 and 3,
    // which are the statuses of 14/15 and 16/17. Any other number gives an empty string, so
    // appending it adds nothing.
    switch (reportNo) {
    case 14:
    case 15:
        return QStringLiteral(" AND w.WorkStatus = 3");
    case 16:
    case 17:
        return QStringLiteral(" AND w.WorkStatus = 2");
    case 18:
    case 19:
        return QStringLiteral(" AND w.WorkStatus NOT IN (2, 3)");
    case 20:
    case 21:
        return QStringLiteral(" AND w.WorkStatus = 5");
    case 22:
    case 23:
        return QStringLiteral(" AND w.WorkStatus = 4");
    default:
        return QString();
    }
}

// Reads the name of the trade whose id is the given text, converted to an integer.
QString tradeName(QSqlDatabase db, const QString &trade)
{
    return firstValue(db, SqlStatement("SELECT WorkTrade FROM dict_worktrade WHERE WorkTradeID = :t")
                              .bind(QStringLiteral(":t"), trade.toInt()))
        .toString();
}

QString tradeLine(QSqlDatabase db, const ReportParameters &p)
{
    // Gives an empty string for reports that are not by trade, so only the by-trade reports show a
    // trade under the range.
    return byTrade(p.reportNo)
               ? text(db, p, "MESSAGE_REPORT_WORKTRADE") + QLatin1Char(' ') + tradeName(db, p.trade)
               : QString();
}

// "Work Orders: n" under a group or the whole list.
void addCount(ReportBand &band, const char *suffix, double right, const ReportGroup *group)
{
    // The suffix keeps the element names of a group counter and of the total counter apart when
    // both are in one report.
    const QString s = QString::fromLatin1(suffix);
    // Both elements are placed from the right edge of the columns: the label fills the 50 units
    // that end 20 before it, and the count fills the last 20.
    band.label(QStringLiteral("lblCount") + s, QStringLiteral("Work Orders:"), right - 70, 1, 50, 6)
        .bold()
        .align(Qt::AlignRight);
    // over(group) restricts the count to the rows of one group; the summary passes nullptr to
    // count the whole list.
    band.count(QStringLiteral("fldCount") + s, right - 20, 1, 20, 6).over(group).bold().align(Qt::AlignRight);
    band.setHeight(8);
}

const Qt::Alignment kRight = Qt::AlignRight;

} // namespace

// Returns the starting age and whether that age itself is included. Numbers outside 24-31 give {0,
// false}.
AgeLimit ageLimit(int reportNo)
{
    switch (reportNo) {
    case 24:
        return {5, false};
    case 25:
        return {5, true};
    case 26:
    case 27:
        return {10, false};
    case 28:
    case 29:
        return {15, false};
    case 30:
    case 31:
        return {30, false};
    default:
        return {};
    }
}

SqlStatement listRows(QSqlDatabase, const ReportParameters &p)
{
    // The order of the parts matters: the select list, FROM, joins, WHERE with the non-preventive
    // test, then the appended AND conditions, and ORDER BY last.
    SqlStatement s(QString::fromLatin1(kSelect) + QStringLiteral(" FROM base_workorders w") +
                   QString::fromLatin1(kJoins) + QStringLiteral(" WHERE") +
                   QString::fromLatin1(kNotPreventive));
    // Applies the received-date range to every list of 11-23; the aging reports use agingRows
    // instead.
    s.append(received(QStringLiteral("w.DateReceived"), p));
    if (byTrade(p.reportNo))
        s.append(tradeIs(p));
    // Adds a status test only for 14-23; for 11 and 12 it appends nothing.
    s += statusCondition(p.reportNo);
    // The lists by trade group on the trade; the others list the orders by number.
    if (p.reportNo == 11 || p.reportNo == 12)
        s += QStringLiteral(" ORDER BY tr.WorkTrade, w.WOTrade, w.WorkorderNo");
    else
        s += QStringLiteral(" ORDER BY w.WorkorderNo");
    return s;
}

SqlStatement agingRows(QSqlDatabase db, const ReportParameters &p)
{
    // The age counts whole days from the day received to the database's today: an order is older than
    // n days when it came in before the day n days ago (indexable, unlike the age itself).
    const AgeLimit limit = ageLimit(p.reportNo);
    const QDate now = today(db);
    // With today 10 June, 5 days excluded gives a cut-off of 5 June, so orders received up to 4
    // June are 6 or more days old. With 5 days included the cut-off is 6 June, so orders up to 5
    // June (age 5 or more) are taken. A limit of {0, false} keeps every order received before
    // today.
    const QDate receivedBefore = now.addDays(-limit.days + (limit.included ? 1 : 0));
    // AgingDays is computed by database functions and feeds the Age column that statusList adds
    // for 24-31. Statuses 2 and 3 are left out here, as in lists 18 and 19.
    SqlStatement s(QString::fromLatin1(kSelect) +
                   QStringLiteral(", karv_days_between(w.DateReceived, karv_now()) AS AgingDays FROM "
                                  "base_workorders w") +
                   QString::fromLatin1(kJoins) + QStringLiteral(" WHERE") +
                   QString::fromLatin1(kNotPreventive) +
                   QStringLiteral(" AND w.WorkStatus NOT IN (2, 3) AND w.DateReceived < :receivedBefore"));
    s.bind(QStringLiteral(":receivedBefore"), DbTime::value(receivedBefore));
    if (byTrade(p.reportNo))
        s.append(tradeIs(p));
    // Oldest orders come first, and orders received on the same day are sorted by number.
    s += QStringLiteral(" ORDER BY w.DateReceived, w.WorkorderNo");
    return s;
}

SqlStatement byPersonRows(QSqlDatabase, const ReportParameters &p)
{
    // 32: the employee the order is assigned to (category 1); 33: its requester (category 2).
    const bool requester = p.reportNo == 33;
    // A plain JOIN is used here, so an order whose person is missing or has a different category
    // is left out. This differs from the LEFT joins of kJoins. The pe alias is separate from rq
    // and em.
    SqlStatement s(
        QString::fromLatin1(kSelect) +
        QStringLiteral(", pe.EmployeeNO AS PersonNo, pe.FirstName AS PersonName FROM base_workorders w "
                       "JOIN base_employees pe ON pe.EmployeeNO = %1 AND pe.Category = :category")
            .arg(requester ? QStringLiteral("w.RequestorNo") : QStringLiteral("w.EmployeeNo")) +
        QString::fromLatin1(kJoins) + QStringLiteral(" WHERE") + QString::fromLatin1(kNotPreventive));
    // The category is bound as text, "2" for requesters and "1" for employees.
    s.bind(QStringLiteral(":category"), requester ? QStringLiteral("2") : QStringLiteral("1"));
    s.append(received(QStringLiteral("w.DateReceived"), p));
    // By name, and by number among people of the same name, so each person is one group.
    s += QStringLiteral(" ORDER BY pe.FirstName, pe.EmployeeNO, w.WorkorderNo");
    return s;
}

// Counts orders of every work type, with no non-preventive filter. "1 = 1" gives the appended AND
// of the date range something to follow. Orders with a null status form one group of their own,
// with a null name.
SqlStatement statisticsRows(QSqlDatabase, const ReportParameters &p)
{
    // Counted first, named after: the status names are looked up once per status, not per order.
    SqlStatement s(
        "SELECT g.WorkStatus AS WorkStatusID, ws.WorkStatus, g.WorkOrders FROM (SELECT w.WorkStatus, "
        "COUNT(*) AS WorkOrders FROM base_workorders w WHERE 1 = 1");
    s.append(received(QStringLiteral("w.DateReceived"), p));
    s += QStringLiteral(
        " GROUP BY w.WorkStatus) g LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = g.WorkStatus "
        "ORDER BY g.WorkStatus");
    return s;
}

SqlStatement agingListRows(QSqlDatabase db, const ReportParameters &p)
{
    // Reads the WorkorderAgingList view under the alias v, so the date column is passed in with
    // that alias. The work type, trade and priority filters come from the parameter lists.
    SqlStatement s("SELECT v.* FROM WorkorderAgingList v WHERE 1 = 1");
    s.append(received(QStringLiteral("v.DateReceived"), p));
    s.append(inCondition(QStringLiteral("v.WorkTypeid"), p.workTypes));
    s.append(inCondition(QStringLiteral("v.WorkTradeID"), p.trades));
    s.append(inCondition(QStringLiteral("v.WorkPriorityID"), p.priorities));
    // AgingDays >= n, written on the day received so the index serves it.
    s += QStringLiteral(" AND v.DateReceived < :agedFrom");
    // The cut-off is today plus 1 minus agingDays. With agingDays 7 and today 10 June it is 4
    // June, so orders received up to 3 June, aged 7 days or more, are taken. With agingDays 0 the
    // cut-off is tomorrow, which keeps everything up to today.
    s.bind(QStringLiteral(":agedFrom"), DbTime::value(today(db).addDays(1 - p.agingDays)));
    s += QStringLiteral(" ORDER BY v.DateReceived, v.WorkorderNo");
    return s;
}

std::unique_ptr<Report> listByTrade(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // The header joins the date range and the trade line, which is empty unless the report is 12.
    auto r = newReport(db, p, "qrWorkOrdersListbyTrade", QPageLayout::Landscape, rows,
                       joined({rangeLine(db, p), tradeLine(db, p)}));
    // The trade group relies on the ORDER BY in listRows, which keeps each trade's rows together.
    ReportGroup &g = tradeGroup(*r);
    // The group is passed to the columns, and the returned right edge positions the per-trade and
    // total counts.
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("WorkorderNo", "WO No", 24), dateCol("DateReceived", "Date Received", 22),
         col("AssetNo", "Asset No", 24), memoCol("AssetDescription", "Asset Description", 40),
         col("LocationNo", "Location", 22), memoCol("ProblemDescription", "Problem Description", 60),
         col("WorkTypeDescription", "Work Type", 22), col("WorkPriority", "Priority", 18),
         col("WorkStatus", "Status", 18), col("Requester", "Requester", 17)},
        0, 5, &g);
    addCount(g.footer(), "Trade", right, &g);
    addCount(r->summary(), "Total", right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport2"));
    return r;
}

std::unique_ptr<Report> statusList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // Reports 24-31 share this layout with the status lists. Their rows are not limited to a
    // received range, so the range line is left out.
    const bool aging = p.reportNo >= 24 && p.reportNo <= 31;
    auto r = newReport(db, p, "qrCancelledWorkOrderList", QPageLayout::Landscape, rows,
                       joined({aging ? QString() : rangeLine(db, p), tradeLine(db, p)}));
    QVector<ReportColumn> columns{numberCol(),
                                  col("WorkorderNo", "WO No", 24),
                                  dateCol("DateReceived", "Date Received", 22),
                                  col("AssetNo", "Asset No", 22),
                                  memoCol("AssetDescription", "Asset Description", 36),
                                  memoCol("ProblemDescription", "Problem Description", aging ? 44 : 56),
                                  col("WorkTypeDescription", "Work Type", 20),
                                  col("WorkTrade", "Trade", 20),
                                  col("WorkStatus", "Status", 18),
                                  col("Requester", "Requester", 20),
                                  dateCol("DateRequired", "Date Required", 22)};
    // The age column goes in at index 3, right after Date Received. The problem description is
    // narrowed from 56 to 44 to make room for it.
    if (aging)
        columns.insert(
            3, ReportColumn(QStringLiteral("AgingDays"), QStringLiteral("Age (Days)"), 12, {}, kRight));
    const double right = addListColumns(r->main(), columns);
    addCount(r->summary(), "Total", right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport2"));
    return r;
}

std::unique_ptr<Report> byPerson(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrWorkOrdersbyEmployees", QPageLayout::Landscape, rows, rangeLine(db, p));
    // Groups on PersonNo rather than the name, so two people with the same first name get separate
    // groups. This matches the ORDER BY in byPersonRows.
    ReportGroup &g = r->addGroup(QStringLiteral("grpPerson"), QStringLiteral("PersonNo"));
    // Repeats the person's header on each page a group continues onto.
    g.setRepeatHeader();
    ReportBand &h = g.header();
    if (p.reportNo == 33)
        h.label(QStringLiteral("lblRequesterGroup"), QStringLiteral("Requester:"), 0, 1, 26, 6).bold();
    else
        h.label(QStringLiteral("lblEmployeeGroup"), QStringLiteral("Employee:"), 0, 1, 26, 6).bold();
    h.field(QStringLiteral("fldPersonNo"), QStringLiteral("PersonNo"), 26, 1, 30, 6).bold();
    h.field(QStringLiteral("fldPersonName"), QStringLiteral("PersonName"), 58, 1, 100, 6).bold();
    h.setHeight(8);
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("WorkorderNo", "WO No", 24), dateCol("DateReceived", "Date Received", 22),
         col("AssetNo", "Asset No", 22), memoCol("AssetDescription", "Asset Description", 40),
         memoCol("ProblemDescription", "Problem Description", 64),
         col("WorkTypeDescription", "Work Type", 20), col("WorkTrade", "Trade", 20),
         col("WorkStatus", "Status", 18), dateCol("DateRequired", "Date Required", 22)},
        0, 5, &g);
    addCount(g.footer(), "Person", right, &g);
    addCount(r->summary(), "Total", right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport2"));
    return r;
}

std::unique_ptr<Report> statistics(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // The summary sums the WorkOrders column, so the total equals the number of orders received in
    // the range.
    auto r = newReport(db, p, "qrWorkOrderStatistics", QPageLayout::Portrait, rows, rangeLine(db, p));
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("WorkStatus", "Work Status", 80),
         ReportColumn(QStringLiteral("WorkOrders"), QStringLiteral("Work Orders"), 30, {}, kRight)});
    ReportBand &s = r->summary();
    s.label(QStringLiteral("lblTotal"), QStringLiteral("Total:"), right - 80, 1, 50, 6).bold().align(kRight);
    s.sum(QStringLiteral("fldTotal"), QStringLiteral("WorkOrders"), right - 30, 1, 30, 6)
        .bold()
        .align(kRight);
    s.setHeight(8);
    applyCaptions(*r, QStringLiteral("FrmReport2"));
    return r;
}

std::unique_ptr<Report> details(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrWorkOrderDetails", QPageLayout::Portrait, rows, rangeLine(db, p));
    // Every x in the detail band is a fraction of the content width, so the two-column layout
    // follows the page width.
    const double w = r->contentWidth();
    ReportBand &d = r->detail();
    // Label and value pairs in two columns of the page.
    double y = 1;
    // A label 38 wide, then the value from x + 38 up to 2 units before the half, so the left value
    // never runs into the right label.
    auto pair = [&](double x, const char *column, const char *title, const char *format = nullptr) {
        const QString c = QString::fromLatin1(column);
        d.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), x, y, 38, 5).bold();
        ReportElement &e = d.field(QStringLiteral("fld") + c, c, x + 38, y, w / 2 - 40, 5);
        if (format)
            e.format(QString::fromLatin1(format));
    };
    // A row with no right column prints only its left pair; either way y moves down 5.5.
    auto line = [&](const char *left, const char *leftTitle, const char *rightColumn, const char *rightTitle,
                    const char *format = nullptr) {
        pair(0, left, leftTitle, format);
        if (rightColumn)
            pair(w / 2, rightColumn, rightTitle, format);
        y += 5.5;
    };
    // The first row is built by hand so the line number and a bold order number share the left
    // half.
    d.lineNumber(QStringLiteral("fldNo"), 0, y, 10, 5).bold();
    d.label(QStringLiteral("lblWorkorderNo"), QStringLiteral("WO No"), 10, y, 28, 5).bold();
    d.field(QStringLiteral("fldWorkorderNo"), QStringLiteral("WorkorderNo"), 38, y, w / 2 - 40, 5).bold();
    pair(w / 2, "WorkStatus", "Status");
    y += 5.5;
    line("WorkTypeDescription", "Work Type", "WorkTrade", "Trade");
    line("WorkPriority", "Priority", "Requester", "Requester");
    line("AssetNo", "Asset No", "AssetDescription", "Asset Description");
    line("LocationNo", "Location", "LocationDescription", "Location Description");
    line("DateReceived", "Date Received", "DateRequired", "Date Required", "yyyy-mm-dd hh:nn");
    line("EstDateStart", "Est. Start", "EstDateEnd", "Est. End", "yyyy-mm-dd hh:nn");
    line("ActDateStart", "Actual Start", "ActDateEnd", "Actual End", "yyyy-mm-dd hh:nn");
    line("Employee", "Employee", "FailureCauseDescription", "Failure Cause");
    // Each memo advances y by 10.5, which keeps the rows after it in fixed places however long the
    // text is.
    auto memo = [&](const char *column, const char *title) {
        const QString c = QString::fromLatin1(column);
        d.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), 0, y, 38, 5).bold();
        // Room for both lines: the values under it stay where they are.
        d.field(QStringLiteral("fld") + c, c, 38, y, w - 38, 10)
            .wrapReportText(2)
            .align(Qt::AlignLeft | Qt::AlignTop);
        y += 10.5;
    };
    memo("ProblemDescription", "Problem Description");
    memo("ActionTaken", "Action Taken");
    const char *costs[][2] = {{"WOLaborCost", "Labour Cost"},
                              {"WODICost", "Direct Cost"},
                              {"WOPartCost", "Part Cost"},
                              {"TotalCost", "Total Cost"}};
    // Four label and value pairs, each in a quarter of the width. A label is 24 wide and a value
    // fills the rest of its quarter less 2.
    for (int i = 0; i < 4; ++i) {
        const QString c = QString::fromLatin1(costs[i][0]);
        const double x = i * w / 4;
        d.label(QStringLiteral("lbl") + c, QString::fromLatin1(costs[i][1]), x, y, 24, 5).bold();
        d.field(QStringLiteral("fld") + c, c, x + 24, y, w / 4 - 26, 5)
            .format(QStringLiteral("0.00"))
            .align(kRight);
    }
    y += 6;
    d.line(0, y, w, y);
    // The band height follows the final y, so rows added above push the rule and the height down
    // together.
    d.setHeight(y + 1.5);

    ReportBand &s = r->summary();
    // The count ends at the half, and the total cost sum fills the last quarter.
    addCount(s, "Total", w / 2, nullptr);
    s.label(QStringLiteral("lblTotalCostSum"), QStringLiteral("Total Cost:"), w / 2, 1, w / 4, 6)
        .bold()
        .align(kRight);
    s.sum(QStringLiteral("fldTotalCostSum"), QStringLiteral("TotalCost"), w * 3 / 4, 1, w / 4, 6)
        .format(QStringLiteral("0.00"))
        .bold()
        .align(kRight);
    applyCaptions(*r, QStringLiteral("FrmReport2"));
    return r;
}

std::unique_ptr<Report> agingList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // An empty key list prints the language's "all" message. Otherwise the names of the chosen
    // keys are read from the dictionary, sorted by key and joined with commas. A key with no
    // dictionary row is left out of the line.
    auto descriptions = [&](const char *table, const char *key, const char *text, const QStringList &keys) {
        if (keys.isEmpty())
            return ReportCentre::message(db, QStringLiteral("MESSAGE_ALL"), p.language);
        SqlStatement s(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1")
                           .arg(QString::fromLatin1(text), QString::fromLatin1(table)));
        s.append(inCondition(QString::fromLatin1(key), keys));
        s += QStringLiteral(" ORDER BY %1").arg(QString::fromLatin1(key));
        QStringList names;
        QSqlQuery q = execStatement(db, s);
        while (q.next())
            names << q.value(0).toString();
        return names.join(QStringLiteral(","));
    };
    // The filters take a line of their own under the date range, on every page.
    const QString filters =
        joined({text(db, p, "MESSAGE_REPORTWORKTYPE") + QLatin1Char(' ') +
                    descriptions("dict_worktype", "WorkTypeID", "WorkTypeDescription", p.workTypes),
                text(db, p, "MESSAGE_REPORTWORKTRADE") + QLatin1Char(' ') +
                    descriptions("dict_worktrade", "WorkTradeID", "WorkTrade", p.trades),
                text(db, p, "MESSAGE_REPORTWORKPRIORITY") + QLatin1Char(' ') +
                    descriptions("dict_workpriority", "WorkPriorityID", "WorkPriority", p.priorities),
                text(db, p, "MESSAGE_REPORTAGINGDAYS") + QLatin1Char(' ') + QString::number(p.agingDays)});
    auto r = newReport(db, p, "qrWorkOrderAging", QPageLayout::Landscape, rows, rangeLine(db, p));
    ReportBand &head = r->pageHeader();
    // The filter line sits at 22 in the page header, and the header height of 29 makes room for
    // it; wrapping to the width keeps long lists on the page.
    head.label(QStringLiteral("lblFilters"), filters, 0, 22, r->contentWidth(), 5).wrap(ReportWrap::Width);
    head.setHeight(29);
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("WorkorderNo", "WO No", 24), dateCol("DateReceived", "Date Received", 22),
         ReportColumn(QStringLiteral("AgingDays"), QStringLiteral("Age (Days)"), 14, {}, kRight),
         col("WorkStatus", "Status", 20), col("WorkTypeDescription", "Work Type", 22),
         col("WorkTrade", "Trade", 20), col("WorkPriority", "Priority", 18), col("AssetNo", "Asset No", 22),
         memoCol("ProblemDescription", "Problem Description", 70), col("Requester", "Requester", 25)});
    addCount(r->summary(), "Total", right, nullptr);
    // These captions come from FrmReport4, while the other layouts use FrmReport2.
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace WorkOrderReports
