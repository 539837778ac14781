/*
 * Serves the preventive reports by report number. byTrade, overdue and statusCondition turn
 * p.reportNo into SQL conditions, which orderRows adds to one base query over work orders of types
 * 2 and 7. taskRows lists the tasks, and checklistRows reads one task with its steps and safety
 * instruction. Each layout builder takes the row statement it is given and calls newReport with
 * it. It then adds list columns, and counts where it prints them, and applies the captions of its
 * form.
 */
#include "reports/PMReports.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "reports/CentreLayouts.h"

namespace PMReports
{

namespace
{

using namespace CentreLayouts;

const Qt::Alignment kRight = Qt::AlignRight;

// The odd numbers from 35 to 47 filter by trade: 35, 37, 39 and so on up to 47. 34 and the even
// numbers do not.
bool byTrade(int reportNo)
{
    return reportNo >= 35 && reportNo <= 47 && reportNo % 2 == 1;
}

// 36 and 37 are the over-target pair; 37 is also the by-trade one.
bool overdue(int reportNo)
{
    return reportNo == 36 || reportNo == 37;
}

// The status condition of a list of 38-47.
QString statusCondition(int reportNo)
{
    // Each even number and the odd number after it share a status filter, so a list and its
    // by-trade twin select the same statuses. Any other number gets no status condition.
    switch (reportNo) {
    case 38:
    case 39:
        return QStringLiteral(" AND w.WorkStatus = 3");
    case 40:
    case 41:
        return QStringLiteral(" AND w.WorkStatus = 2");
    case 36:
    case 37:
    case 42:
    case 43:
        return QStringLiteral(" AND w.WorkStatus NOT IN (2, 3)");
    case 44:
    case 45:
        return QStringLiteral(" AND w.WorkStatus = 5");
    case 46:
    case 47:
        return QStringLiteral(" AND w.WorkStatus = 4");
    default:
        return QString();
    }
}

QString tradeLine(QSqlDatabase db, const ReportParameters &p)
{
    // Only the by-trade reports get a trade line; the others return an empty string.
    if (!byTrade(p.reportNo))
        return QString();
    // The trade name is looked up by the numeric id in p.trade. A non-numeric p.trade converts to
    // 0.
    const QString name =
        firstValue(db, SqlStatement("SELECT WorkTrade FROM dict_worktrade WHERE WorkTradeID = :t")
                           .bind(QStringLiteral(":t"), p.trade.toInt()))
            .toString();
    return text(db, p, "MESSAGE_REPORT_WORKTRADE") + QLatin1Char(' ') + name;
}

// "<label> n" under a group or the whole list.
void addCount(ReportBand &band, const QString &name, const QString &label, double right,
              const ReportGroup *group)
{
    // The label takes the 50 units ending 20 before the right edge, and the count fills those last
    // 20. over(group) counts within the group; nullptr counts the whole list.
    band.label(QStringLiteral("lbl") + name, label, right - 70, 1, 50, 6).bold().align(kRight);
    band.count(QStringLiteral("fld") + name, right - 20, 1, 20, 6).over(group).bold().align(kRight);
    band.setHeight(8);
}

} // namespace

SqlStatement orderRows(QSqlDatabase db, const ReportParameters &p)
{
    SqlStatement s(
        "SELECT w.WorkorderNo, w.PMNo, w.TaskNo, ck.CheckListName, w.PMTarStartDate, w.PMTarCompDate, "
        "w.AssetNo, a.AssetDescription, w.ProblemDescription, wt.WorkTypeDescription, "
        "w.WOTrade AS WorkTradeID, tr.WorkTrade, ws.WorkStatus, em.FirstName AS Employee, "
        "karv_days_between(w.PMTarCompDate, karv_now()) AS DaysOver "
        "FROM base_workorders w"
        " LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus"
        " LEFT JOIN dict_worktype wt ON wt.WorkTypeID = w.WorkType"
        " LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade"
        " LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo"
        " LEFT JOIN base_employees em ON em.EmployeeNO = w.EmployeeNo"
        " LEFT JOIN pm_PMChecklist ck ON ck.ChecklistNo = w.TaskNo"
        " WHERE w.WorkType IN (2, 7)");
    // Orders are selected by their target completion day, between p.from and p.to.
    s.append(wholeDays(QStringLiteral("w.PMTarCompDate"), p.from, p.to));
    if (byTrade(p.reportNo))
        s.append(SqlStatement(" AND w.WOTrade = :trade").bind(QStringLiteral(":trade"), p.trade.toInt()));
    // The status condition is literal text with no bound values.
    s += statusCondition(p.reportNo);
    // Over the target: due to be complete before today, by the database's clock, and the twin by trade
    // tests the same day.
    if (overdue(p.reportNo))
        s.append(SqlStatement(" AND w.PMTarCompDate < :today")
                     .bind(QStringLiteral(":today"), DbTime::value(today(db))));
    // Reports 34 and 35 sort by trade name and then trade id, so each trade's orders come together
    // for the trade group. Within a trade they sort by target completion and order number.
    if (p.reportNo == 34 || p.reportNo == 35)
        s += QStringLiteral(" ORDER BY tr.WorkTrade, w.WOTrade, w.PMTarCompDate, w.WorkorderNo");
    else
        s += QStringLiteral(" ORDER BY w.PMTarCompDate, w.WorkorderNo");
    return s;
}

SqlStatement taskRows(QSqlDatabase, const ReportParameters &)
{
    // Ignores the parameters and lists every task. Steps counts each task's rows in pm_tasklist
    // and is 0 for a task with none.
    return SqlStatement("SELECT c.ChecklistNo, c.CheckListName, c.EstimatedLaborHours, c.SafetyNo, "
                        "(SELECT COUNT(*) FROM pm_tasklist t WHERE t.CheckListNo = c.ChecklistNo) AS Steps "
                        "FROM pm_PMChecklist c ORDER BY c.ChecklistNo");
}

SqlStatement checklistRows(QSqlDatabase, const ReportParameters &p)
{
    // The task prints with its header also while it has no steps.
    return SqlStatement("SELECT c.ChecklistNo, c.CheckListName, c.EstimatedLaborHours, c.SafetyNo, "
                        "si.Safety_Ins, c.Tasks, t.SqNo, t.TaskDesc, CAST(NULL AS VARCHAR(1)) AS Done "
                        "FROM pm_PMChecklist c"
                        " LEFT JOIN pm_tasklist t ON t.CheckListNo = c.ChecklistNo"
                        " LEFT JOIN dict_safetyins si ON si.Safety_Ins_No = c.SafetyNo"
                        " WHERE c.ChecklistNo = :task ORDER BY t.SqNo")
        .bind(QStringLiteral(":task"), p.task.trimmed());
}

std::unique_ptr<Report> orderList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // The heading line joins the date range and, for the by-trade numbers, the trade.
    auto r = newReport(db, p, "qrPMWorkOrderList", QPageLayout::Landscape, rows,
                       joined({rangeLine(db, p), tradeLine(db, p)}));
    // The trade group is added before the columns, because the columns and the per-trade count are
    // placed against it.
    ReportGroup &g = tradeGroup(*r);
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("WorkorderNo", "WO No", 24), col("PMNo", "PM No", 22),
         dateCol("PMTarStartDate", "Target Start", 22), dateCol("PMTarCompDate", "Target Completion", 22),
         col("AssetNo", "Asset No", 22), memoCol("AssetDescription", "Asset Description", 38),
         memoCol("CheckListName", "Task", 34), col("WorkStatus", "Status", 18),
         col("Employee", "Employee", 22), memoCol("ProblemDescription", "Problem Description", 43)},
        0, 5, &g);
    // The same label counts the orders per trade in the group footer and for the whole list in the
    // summary.
    addCount(g.footer(), QStringLiteral("CountTrade"), QStringLiteral("Work Orders:"), right, &g);
    addCount(r->summary(), QStringLiteral("CountTotal"), QStringLiteral("Work Orders:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> overTarget(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // In the late lists, a Days Over column of 14 is inserted and the two descriptions shrink from
    // 36+39 to 30+31. 75 = 61 + 14, so the total width stays the same.
    const bool late = overdue(p.reportNo);
    auto r = newReport(db, p, "qrPMWorkOrdersOverTargetDate", QPageLayout::Landscape, rows,
                       joined({rangeLine(db, p), tradeLine(db, p)}));
    QVector<ReportColumn> columns{numberCol(),
                                  col("WorkorderNo", "WO No", 24),
                                  col("PMNo", "PM No", 22),
                                  dateCol("PMTarStartDate", "Target Start", 22),
                                  dateCol("PMTarCompDate", "Target Completion", 22),
                                  col("AssetNo", "Asset No", 22),
                                  memoCol("AssetDescription", "Asset Description", late ? 30 : 36),
                                  memoCol("ProblemDescription", "Problem Description", late ? 31 : 39),
                                  col("WorkTypeDescription", "Work Type", 20),
                                  col("WorkTrade", "Trade", 20),
                                  col("WorkStatus", "Status", 18),
                                  col("Employee", "Employee", 22)};
    // Days past the target, for the lists of orders over it.
    if (late)
        columns.insert(5,
                       ReportColumn(QStringLiteral("DaysOver"), QStringLiteral("Days Over"), 14, {}, kRight));
    const double right = addListColumns(r->main(), columns);
    addCount(r->summary(), QStringLiteral("CountTotal"), QStringLiteral("Work Orders:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport3"));
    return r;
}

std::unique_ptr<Report> taskList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    // Portrait, with no heading line.
    auto r = newReport(db, p, "qrTaskList", QPageLayout::Portrait, rows, QString());
    const double right = addListColumns(
        r->main(), {numberCol(), col("ChecklistNo", "Task No", 30), col("CheckListName", "Task Name", 90),
                    ReportColumn(QStringLiteral("EstimatedLaborHours"), QStringLiteral("Est. Hours"), 20,
                                 QStringLiteral("0.00"), kRight),
                    ReportColumn(QStringLiteral("Steps"), QStringLiteral("Steps"), 15, {}, kRight),
                    col("SafetyNo", "Safety No", 25)});
    addCount(r->summary(), QStringLiteral("CountTasks"), QStringLiteral("Tasks:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> checklist(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = newReport(db, p, "qrPMTaskChecklist", QPageLayout::Portrait, rows, QString());
    const double w = r->contentWidth();
    // The task above its steps, on every page the steps run on.
    ReportGroup &g = r->addGroup(QStringLiteral("grpTask"), QStringLiteral("ChecklistNo"));
    g.setRepeatHeader();
    ReportBand &h = g.header();
    // Places a 32-wide bold caption, with its field directly to the right of it at the given
    // width.
    auto pair = [&](const char *name, const char *title, const char *column, double x, double y,
                    double width) {
        h.label(QStringLiteral("lbl") + QLatin1String(name), QString::fromLatin1(title), x, y, 32, 6).bold();
        h.field(QStringLiteral("fld") + QLatin1String(name), QString::fromLatin1(column), x + 32, y, width,
                6);
    };
    pair("ChecklistNo", "Task No:", "ChecklistNo", 0, 1, w / 2 - 34);
    pair("EstimatedLaborHours", "Est. Hours:", "EstimatedLaborHours", w / 2, 1, w / 2 - 32);
    // Only the estimated hours take the "0.00" number format.
    h.element(QStringLiteral("fldEstimatedLaborHours"))->format(QStringLiteral("0.00"));
    pair("CheckListName", "Task Name:", "CheckListName", 0, 7, w - 32);
    pair("SafetyNo", "Safety:", "SafetyNo", 0, 13, 30);
    h.field(QStringLiteral("fldSafety_Ins"), QStringLiteral("Safety_Ins"), 64, 13, w - 64, 6);
    h.label(QStringLiteral("lblTasks"), QStringLiteral("Description:"), 0, 19, 32, 6).bold();
    h.field(QStringLiteral("fldTasks"), QStringLiteral("Tasks"), 32, 19, w - 32, 6).wrap(ReportWrap::Width);
    // Task Description takes what remains after 10 for the number column, 15 for Step and 30 for
    // Done.
    const QVector<ReportColumn> columns{
        numberCol(), ReportColumn(QStringLiteral("SqNo"), QStringLiteral("Step"), 15, {}, kRight),
        col("TaskDesc", "Task Description", w - 10 - 15 - 30), col("Done", "Done", 30)};
    addListColumns(r->main(), columns, 0, 7, &g);
    // The step titles go under the task, not above it: the group header repeats them on every page.
    r->main().header().setVisibleWhen([](const ReportContext &) { return false; });
    double x = 0;
    for (const ReportColumn &c : columns) {
        // The number column has no column name, so its title is keyed "No".
        const QString key = c.column.isEmpty() ? QStringLiteral("No") : c.column;
        h.label(QStringLiteral("lbl") + key, c.title, x, 27, c.width, 8)
            .bold()
            .align(c.align | Qt::AlignVCenter)
            .frame()
            .fill(QColor(230, 230, 230));
        x += c.width;
    }
    // 35 = the titles' top of 27 plus their height of 8.
    h.setHeight(35);
    // A task without steps prints its header alone.
    r->detail().setVisibleWhen(
        [](const ReportContext &c) { return !c.value(QStringLiteral("SqNo")).isNull(); });
    applyCaptions(*r, QStringLiteral("FrmReport4"));
    return r;
}

} // namespace PMReports
