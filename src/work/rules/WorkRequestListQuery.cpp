/*
 * Builds the SQL for the work-request list. A fixed SELECT joins each request with its requester,
 * type, status, priority, trade, linked work order and that order's status. The list mode picks
 * the WHERE clause, and Search mode adds a LIKE filter for each non-empty text and IN conditions
 * for the chosen codes. Every mode ends with ordering by request number.
 */
#include "work/rules/WorkRequestListQuery.h"

#include "data/SqlStatement.h"

namespace WorkRequestListQuery
{

namespace
{

// LEFT JOINs keep requests with no work order or with missing dictionary entries. Their joined
// columns come back NULL.
const char *const kSelect =
    "SELECT WORequest.RequestNo, WorkStatus.WorkStatus, WORequest.WorkOrderNo, "
    "workstatus_1.WorkStatus AS WorkOrderStatus, WORequest.ProblemDesc, WORequest.ReceivedDate, "
    "WorkType.WorkTypeDescription, worktrade.WorkTrade, Employees.FirstName, workpriority.WorkPriority "
    "FROM ((((((wo_WORequest WORequest "
    "LEFT JOIN base_employees Employees ON WORequest.RequesterNo = Employees.EmployeeNO) "
    "LEFT JOIN dict_worktype WorkType ON WORequest.WorkType = WorkType.WorkTypeID) "
    "LEFT JOIN dict_workstatus WorkStatus ON WORequest.RequestStatus = WorkStatus.WorkStatusID) "
    "LEFT JOIN base_workorders workorders ON WORequest.WorkOrderNo = workorders.WorkorderNo) "
    "LEFT JOIN dict_workstatus workstatus_1 ON workorders.WorkStatus = workstatus_1.WorkStatusID) "
    "LEFT JOIN dict_workpriority workpriority ON WORequest.WorkPriority = workpriority.WorkPriorityID) "
    "LEFT JOIN dict_worktrade worktrade ON WORequest.WorkTrade = worktrade.WorkTradeID";

// Empty text adds no condition. Otherwise the placeholder goes through likeOperand and is bound to
// containsPattern of the text.
void like(SqlStatement &st, const char *column, const char *placeholder, const QString &text)
{
    if (text.isEmpty())
        return;
    st += QStringLiteral(" AND %1 LIKE %2").arg(QLatin1String(column), likeOperand(QLatin1String(placeholder)));
    st.bind(QLatin1String(placeholder), containsPattern(text));
}

} // namespace

SqlStatement requestListStatement(ListMode mode, const RequestSearch &search)
{
    SqlStatement st(kSelect);
    switch (mode) {
    case ListMode::Open:
        // NOT IN on a NULL order status is not true, so requests without an order match only
        // through the second branch: any status except 3.
        st += QStringLiteral(
            " WHERE ((WORequest.RequestStatus IN (1, 8)) AND (workorders.WorkStatus NOT IN (2, 3)))"
            " OR ((WORequest.RequestStatus NOT IN (3)) AND (workorders.WorkStatus IS NULL))");
        break;
    case ListMode::NewOnly:
        st += QStringLiteral(" WHERE (workorders.WorkStatus IS NULL) AND (WORequest.RequestStatus = 1)");
        break;
    case ListMode::Search:
        // The always-true condition lets every filter below start with AND.
        st += QStringLiteral(" WHERE 1 = 1");
        like(st, "WORequest.RequestNo", ":requestNo", search.requestNo);
        like(st, "Employees.FirstName", ":requester", search.requester);
        like(st, "WORequest.ProblemDesc", ":problem", search.problem);
        like(st, "WORequest.WorkOrderNo", ":workOrderNo", search.workOrderNo);
        st.append(inCondition(QStringLiteral("workstatus_1.WorkStatusID"), search.workOrderStatuses));
        st.append(inCondition(QStringLiteral("workpriority.WorkPriorityID"), search.priorities));
        st.append(inCondition(QStringLiteral("WorkStatus.WorkStatusID"), search.requestStatuses));
        st.append(inCondition(QStringLiteral("WorkType.WorkTypeID"), search.workTypes));
        break;
    // All applies no WHERE clause at all.
    case ListMode::All:
        break;
    }
    // Appended in every mode, after any filters.
    st += QStringLiteral(" ORDER BY WORequest.RequestNo");
    return st;
}

} // namespace WorkRequestListQuery
