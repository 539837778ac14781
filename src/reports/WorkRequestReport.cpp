/*
 * Builds the printed work request for one request number. A single statement joins the request to
 * its status, asset, location, type, trade, priority and requester names, bound to the number. The
 * page header carries the company name and title. The detail band lays out six rows of caption and
 * value pairs in two columns, then the problem and cancel-reason memos across the page. Captions
 * for `formName` are applied last.
 */
#include "reports/WorkRequestReport.h"

#include "data/Company.h"
#include "report/Report.h"

namespace WorkRequestReport
{

std::unique_ptr<Report> build(const QString &requestNo, const QString &formName)
{
    auto report = std::make_unique<Report>(QStringLiteral("qrPrintWR"));
    report->setTitle(QStringLiteral("WORK REQUEST"));
    // Every lookup is a LEFT JOIN, so a request whose status, asset or requester row is missing
    // still prints, with those values null.
    report->setQuery(
        SqlStatement(
            "SELECT WORequest.RequestNo, workstatus.WorkStatus AS ReqStatus, WORequest.ReceivedDate, "
            "WORequest.RequireDateTime, WORequest.AssetNo, Assets.AssetDescription, WORequest.LocationNo, "
            "Location.LocationDescription, WorkType.WorkTypeDescription, worktrade.WorkTrade, "
            "workpriority.WorkPriority, WORequest.RequesterNo, Employees.FirstName, WORequest.ProblemDesc, "
            "WORequest.CancelReason, WORequest.WorkOrderNo "
            "FROM ((((((wo_WORequest WORequest "
            "LEFT JOIN dict_workstatus workstatus ON WORequest.RequestStatus = workstatus.WorkStatusID) "
            "LEFT JOIN base_assets Assets ON WORequest.AssetNo = Assets.AssetNumber) "
            "LEFT JOIN dict_location Location ON WORequest.LocationNo = Location.LocationNo) "
            "LEFT JOIN dict_worktype WorkType ON WORequest.WorkType = WorkType.WorkTypeID) "
            "LEFT JOIN dict_worktrade worktrade ON WORequest.WorkTrade = worktrade.WorkTradeID) "
            "LEFT JOIN dict_workpriority workpriority ON WORequest.WorkPriority = "
            "workpriority.WorkPriorityID) "
            "LEFT JOIN base_employees Employees ON WORequest.RequesterNo = Employees.EmployeeNO "
            "WHERE WORequest.RequestNo = :no")
            .bind(QStringLiteral(":no"), requestNo));

    const double w = report->contentWidth();
    ReportBand &head = report->pageHeader();
    // The company name is read through the lambda when the value is rendered, not when the band is
    // built.
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            8)
        .font(14, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("qlblTitle"), QStringLiteral("WORK REQUEST"), 0, 10, w, 8)
        .font(16, true)
        .align(Qt::AlignHCenter);
    head.line(0, 20, w, 20);
    // The rule sits at 20, so a height of 23 leaves 3 units below it.
    head.setHeight(23);

    // Two columns of caption and value pairs, then the two memos across the page.
    ReportBand &d = report->detail();
    const double rowH = 8, labelW = 32, half = w / 2;
    // With a content width of 190, half is 95 and each value box is 95 - 32 - 4 = 59 wide, leaving
    // a gap of 4 before the right column's caption.
    const double valueW = half - labelW - 4;
    struct Pair {
        const char *label, *caption, *field, *format;
    };
    const Pair left[] = {
        {"qlblRequestNo", "Request No", "RequestNo", ""},
        {"qlblReceivedDate", "Received", "ReceivedDate", "yyyy/mm/dd hh:nn"},
        {"qlblAssetNo", "Asset No", "AssetNo", ""},
        {"qlblLocationNo", "Location No", "LocationNo", ""},
        {"qlblWorkType", "Work Type", "WorkTypeDescription", ""},
        {"qlblWorkPriority", "Priority", "WorkPriority", ""},
    };
    const Pair right[] = {
        {"qlblReqStatus", "Request Status", "ReqStatus", ""},
        {"qlblRequireDateTime", "Required", "RequireDateTime", "yyyy/mm/dd hh:nn"},
        {"qlblAssetDesc", "Asset", "AssetDescription", ""},
        {"qlblLocationDesc", "Location", "LocationDescription", ""},
        {"qlblWorkTrade", "Trade", "WorkTrade", ""},
        {"qlblRequester", "Requester", "FirstName", ""},
    };
    double y = 2;
    // The loop count is fixed at 6, so `left` and `right` must each keep six entries. Starting
    // from 2, y ends at 2 + 6 × 8 = 50.
    for (int i = 0; i < 6; ++i, y += rowH) {
        for (const Pair *p : {&left[i], &right[i]}) {
            // The column is picked by which array the pointer came from.
            const double x = p == &left[i] ? 0 : half;
            d.label(QLatin1String(p->label), QLatin1String(p->caption), x, y, labelW, 6).bold();
            ReportElement &v = d.field(QStringLiteral("fld") + QLatin1String(p->field),
                                       QLatin1String(p->field), x + labelW, y, valueW, 6);
            v.frame(ReportElement::Bottom);
            // Only the two date fields carry a format string. An empty string skips the call.
            if (*p->format)
                v.format(QLatin1String(p->format));
        }
    }
    // With y at 50, the problem caption sits at 54 and its memo spans 61 to 79. The cancel caption
    // follows at 83 and its memo spans 90 to 108.
    y += 4;
    d.label(QStringLiteral("qlblProblemDesc"), QStringLiteral("Problem"), 0, y, w, 6).bold();
    y += 7;
    d.field(QStringLiteral("fldProblemDesc"), QStringLiteral("ProblemDesc"), 0, y, w, 18)
        .wrapReportText(3)
        .align(Qt::AlignLeft | Qt::AlignTop)
        .frame();
    y += 22;
    d.label(QStringLiteral("qlblCancelReason"), QStringLiteral("Cancel Reason"), 0, y, w, 6).bold();
    y += 7;
    d.field(QStringLiteral("fldCancelReason"), QStringLiteral("CancelReason"), 0, y, w, 18)
        .wrapReportText(3)
        .align(Qt::AlignLeft | Qt::AlignTop)
        .frame();
    // This gives a height of 110, which leaves 2 below the last memo.
    d.setHeight(y + 20);

    // Captions are applied after every named label exists, so each one can be found by name.
    applyCaptions(*report, formName);
    return report;
}

} // namespace WorkRequestReport
