/*
 * Builds the SQL statements of the work-order lists: the main list in three filter modes, one
 * employee's unfinished assigned orders, one order's status history and the assignment list. Every
 * function returns a SqlStatement holding its text and bound values; nothing is executed here. The
 * main list's search mode appends one fragment per search field after a constant-true WHERE, using
 * codeCondition for the numeric code lists and the AssetSearch helpers for name look-ups and date
 * ranges. Values always go in as bindings, never pasted into the text.
 */
#include "work/rules/WorkOrderListQuery.h"

#include "data/SqlStatement.h"

#include <atomic>

namespace
{

// " AND column IN (…)" over codes stored as numbers: one bound integer per ticked key; a key that
// is not a number matches nothing.
SqlStatement codeCondition(const QString &column, const QStringList &keys)
{
    // An empty key list returns a statement with no text and no bindings, so that column is not
    // filtered at all.
    SqlStatement s;
    if (keys.isEmpty())
        return s;
    // The counter gives each call its own placeholder names, so two code conditions in one
    // statement (work type and status, say) never bind the same name; being atomic, statements
    // built on different threads also get distinct numbers. Example: the third call names its
    // placeholders :code3_0, :code3_1 and so on.
    static std::atomic<int> calls{0};
    const QString prefix = QStringLiteral(":code%1_").arg(++calls);
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        names << prefix + QString::number(i);
        bool ok = false;
        // Each key is trimmed and parsed as an integer, so " 12 " gives 12 and "A" fails the
        // parse.
        const int code = keys.at(i).trimmed().toInt(&ok);
        // Every key gets exactly one placeholder, parsed or not, so the IN list always has as many
        // names as there are ticked keys.
        s.bind(names.last(), ok ? QVariant(code) : QVariant(-2147483647));
    }
    // Example: keys {"1", "2"} on the third call give " AND Workorders.WorkType IN
    // (:code3_0,:code3_1)" with 1 and 2 bound.
    s.sql = QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + names.join(QLatin1Char(',')) +
            QLatin1Char(')');
    return s;
}

} // namespace

namespace WorkOrderListQuery
{

SqlStatement workOrderListStatement(const WorkOrderSearch &f, ListMode mode)
{
    // The texts of the codes and the requester, location and asset come from one indexed look-up each,
    // written as scalar subqueries rather than joins: the same rows and values, but counting the list
    // (which the grid does over the whole result) then reads only the work-order index, not every
    // joined row of a million orders.
    SqlStatement st(
        "SELECT Workorders.WorkorderNo, "
        "(SELECT WorkType.WorkTypeDescription FROM dict_worktype WorkType "
        "WHERE WorkType.WorkTypeID = Workorders.WorkType) AS WorkTypeDescription, "
        "(SELECT WorkStatus.WorkStatus FROM dict_workstatus WorkStatus "
        "WHERE WorkStatus.WorkStatusID = Workorders.WorkStatus) AS WorkStatus, "
        "Workorders.AssetNo, Workorders.ProblemDescription, "
        "(SELECT Employees.FirstName FROM base_employees Employees "
        "WHERE Employees.EmployeeNO = Workorders.RequestorNo) AS FirstName, "
        "Workorders.ActionTaken, "
        "(SELECT workpriority.WorkPriority FROM dict_workpriority workpriority "
        "WHERE workpriority.WorkPriorityID = Workorders.WorkPriority) AS WorkPriority, "
        "(SELECT Employees.WorkPhone FROM base_employees Employees "
        "WHERE Employees.EmployeeNO = Workorders.RequestorNo) AS WorkPhone, "
        "(SELECT Employees.Housephone FROM base_employees Employees "
        "WHERE Employees.EmployeeNO = Workorders.RequestorNo) AS Housephone, "
        "(SELECT Employees.HandPhone FROM base_employees Employees "
        "WHERE Employees.EmployeeNO = Workorders.RequestorNo) AS HandPhone, "
        "(SELECT WorkTrade.WorkTrade FROM dict_worktrade WorkTrade "
        "WHERE WorkTrade.WorkTradeID = Workorders.WOTrade) AS WorkTrade, "
        "Workorders.LocationNo, "
        "(SELECT location.LocationDescription FROM dict_location location "
        "WHERE location.LocationNo = Workorders.LocationNo) AS LocationDescription, "
        "Workorders.PMTarStartDate, Workorders.EstDateStart, Workorders.ActDateEnd, "
        "(SELECT failurecause.FailureCauseDescription FROM dict_failurecause failurecause "
        "WHERE failurecause.FailureCauseCode = Workorders.FailureCauseCode) AS FailureCauseDescription, "
        "Workorders.DateReceived, Workorders.DownTime, "
        "(SELECT ASSETS.AssetDescription FROM base_assets ASSETS "
        "WHERE ASSETS.AssetNumber = Workorders.AssetNo) AS AssetDescription, "
        "Workorders.FailureCauseCode, Workorders.TaskNo, Workorders.PMNo "
        "FROM base_workorders Workorders");
    // The mode alone picks the WHERE clause; the search fields in f are read only in Search mode.
    switch (mode) {
    case ListMode::Unfinished:
        // Leaves out statuses 2 and 3; an order whose WorkStatus is NULL drops out as well, since
        // NOT over a NULL IN test is unknown, not true.
        st += QStringLiteral(" WHERE NOT Workorders.WorkStatus IN (2, 3)");
        break;
    case ListMode::All:
        break;
    case ListMode::Search:
        // The constant-true clause lets every filter below append its own " AND …" fragment
        // without tracking whether an earlier one was added.
        st += QStringLiteral(" WHERE 1=1");
        st.append(codeCondition(QStringLiteral("Workorders.WorkType"), f.workTypes));
        st.append(codeCondition(QStringLiteral("Workorders.WorkStatus"), f.workStatuses));
        st.append(codeCondition(QStringLiteral("Workorders.WOTrade"), f.workTrades));
        st.append(likeCondition(QStringLiteral("Workorders.WorkorderNo"), f.workOrderNo));
        // The requester is matched through a subquery of employee numbers selected on FirstName,
        // not on the stored RequestorNo text; the asset and location descriptions further down are
        // passed the same way.
        st.append(AssetSearch::keyLike(
            QStringLiteral("Workorders.RequestorNo"),
            QStringLiteral("SELECT Employees.EmployeeNO FROM base_employees Employees WHERE "
                           "Employees.FirstName"),
            f.requester));
        st.append(likeCondition(QStringLiteral("Workorders.AssetNo"), f.assetNo));
        st.append(codeCondition(QStringLiteral("Workorders.WorkPriority"), f.priorities));
        st.append(inCondition(QStringLiteral("Workorders.FailureCauseCode"), f.failureCodes));
        st.append(likeCondition(QStringLiteral("Workorders.ProblemDescription"),
                                             f.problemDescription));
        st.append(
            AssetSearch::keyLike(QStringLiteral("Workorders.AssetNo"),
                                 QStringLiteral("SELECT ASSETS.AssetNumber FROM base_assets ASSETS WHERE "
                                                "ASSETS.AssetDescription"),
                                 f.assetDescription));
        st.append(AssetSearch::keyLike(
            QStringLiteral("Workorders.LocationNo"),
            QStringLiteral("SELECT location.LocationNo FROM dict_location location WHERE "
                           "location.LocationDescription"),
            f.locationDescription));
        st.append(likeCondition(QStringLiteral("Workorders.PMNo"), f.pmNo));
        st.append(likeCondition(QStringLiteral("Workorders.TaskNo"), f.pmTaskNo));
        // Whole days as index-friendly ranges: an order with no date in the column never matches.
        st.append(AssetSearch::dayRangeCondition(QStringLiteral("Workorders.DateReceived"), f.received));
        st.append(
            AssetSearch::dayRangeCondition(QStringLiteral("Workorders.EstDateStart"), f.estimatedStart));
        st.append(AssetSearch::dayRangeCondition(QStringLiteral("Workorders.ActDateEnd"), f.actualEnd));
        st.append(
            AssetSearch::dayRangeCondition(QStringLiteral("Workorders.PMTarStartDate"), f.pmTargetStart));
        break;
    }
    // Every mode ends with the same ordering, appended after whatever WHERE clause the switch
    // produced.
    st += QStringLiteral(" ORDER BY Workorders.WorkorderNo");
    return st;
}

SqlStatement employeeWorkOrders(const QString &employeeNo)
{
    // Unlike the main list this uses joins. The WHERE on AssignTo.EmpNo keeps only orders with a
    // matching assignment row, and the test on WorkStatusID drops an order whose status has no
    // dictionary row, since that column is then NULL; statuses 2 and 3 are left out.
    return SqlStatement(
               "SELECT Workorders.WorkorderNo AS WorkOrderNo, WorkType.WorkTypeDescription AS WorkType, "
               "WorkStatus.WorkStatus AS WorkStatus, Workorders.ProblemDescription AS ProblemDescription, "
               "Employees.FirstName AS Requester, Workorders.DateReceived AS ReceivedDate, "
               "Employees.WorkPhone AS OfficePhone, Employees.Housephone AS HousePhone, "
               "Employees.HandPhone AS MobilePhone, WorkTrade.WorkTrade AS WorkTrade, Workorders.AssetNo, "
               "Workorders.LocationNo AS LocationNo, location.LocationDescription AS LocationDescription, "
               "Workorders.PMTarStartDate AS PMTargetStartDate, Workorders.EstDateStart, "
               "Workorders.ActDateEnd, "
               "employees_1.FirstName AS AssTo "
               "FROM base_workorders Workorders "
               "LEFT JOIN base_employees Employees ON Workorders.RequestorNo = Employees.EmployeeNO "
               "LEFT JOIN dict_worktype WorkType ON Workorders.WorkType = WorkType.WorkTypeID "
               "LEFT JOIN dict_workstatus WorkStatus ON Workorders.WorkStatus = WorkStatus.WorkStatusID "
               "LEFT JOIN dict_worktrade WorkTrade ON Workorders.WOTrade = WorkTrade.WorkTradeID "
               "LEFT JOIN dict_location location ON Workorders.LocationNo = location.LocationNo "
               "LEFT JOIN wo_AssignTo AssignTo ON Workorders.WorkorderNo = AssignTo.WONo "
               "LEFT JOIN base_employees employees_1 ON AssignTo.EmpNo = employees_1.EmployeeNO "
               "WHERE WorkStatus.WorkStatusID NOT IN (2, 3) AND AssignTo.EmpNo = :emp "
               "ORDER BY Workorders.WorkorderNo DESC")
        .bind(QStringLiteral(":emp"), employeeNo);
}

SqlStatement statusHistory(const QString &workOrderNo)
{
    // ID breaks ties between entries with an equal DT, so entries stamped at the same time still
    // come out in a fixed order.
    return SqlStatement(
               "SELECT workstatus.WorkStatus, WOStatusAudit.DT, employees.FirstName, WOStatusAudit.ID "
               "FROM wo_WOStatusAudit WOStatusAudit "
               "LEFT JOIN dict_workstatus workstatus ON WOStatusAudit.WOStatus = workstatus.WorkStatusID "
               "LEFT JOIN base_employees employees ON WOStatusAudit.EmpNo = employees.EmployeeNO "
               "WHERE WOStatusAudit.WONo = :no "
               "ORDER BY WOStatusAudit.DT, WOStatusAudit.ID")
        .bind(QStringLiteral(":no"), workOrderNo);
}

SqlStatement assignedWorkOrders(const QString &employeeNo)
{
    // Starts from the assignment rows, so an order appears once per assignment and an unassigned
    // order not at all; the left joins keep an assignment whose order or lookup rows are missing,
    // showing NULLs there.
    SqlStatement st(
        "SELECT AssignTo.EmpNo, workorders.WorkorderNo, workorders.LocationNo, workorders.AssetNo, "
        "assets.AssetDescription, workorders.ProblemDescription, workorders.DateReceived, "
        "workorders.EstDateStart, workorders.EstDateEnd, workstatus.WorkStatus, "
        "worktype.WorkTypeDescription, worktrade.WorkTrade "
        "FROM wo_AssignTo AssignTo "
        "LEFT JOIN base_workorders workorders ON AssignTo.WONo = workorders.WorkorderNo "
        "LEFT JOIN base_assets assets ON workorders.AssetNo = assets.AssetNumber "
        "LEFT JOIN dict_workstatus workstatus ON workorders.WorkStatus = workstatus.WorkStatusID "
        "LEFT JOIN dict_worktype worktype ON workorders.WorkType = worktype.WorkTypeID "
        "LEFT JOIN dict_worktrade worktrade ON workorders.WOTrade = worktrade.WorkTradeID");
    // An empty employee number adds no WHERE and binds nothing, so every assignment is listed.
    if (!employeeNo.isEmpty()) {
        st += QStringLiteral(" WHERE AssignTo.EmpNo = :emp");
        st.bind(QStringLiteral(":emp"), employeeNo);
    }
    // Rows come grouped by employee, and within one employee by AssId.
    st += QStringLiteral(" ORDER BY AssignTo.EmpNo, AssignTo.AssId");
    return st;
}

} // namespace WorkOrderListQuery
