// Work orders: the list's default view, a search with a date range, one order opened for editing.
#include "Bench.h"

#include "core/Dataset.h"
#include "core/DbTime.h"
#include "core/unt_DataModule.h"

namespace
{

// The work-order list's statement and its grid columns, as the list form builds them.
const char *const kListBase =
    "SELECT Workorders.WorkorderNo, WorkType.WorkTypeDescription, WorkStatus.WorkStatus, Workorders.AssetNo, "
    "Workorders.ProblemDescription, Employees.FirstName, Workorders.ActionTaken, workpriority.WorkPriority, "
    "Employees.WorkPhone, Employees.Housephone, Employees.HandPhone, WorkTrade.WorkTrade, "
    "Workorders.LocationNo, "
    "location.LocationDescription, Workorders.PMTarStartDate, Workorders.EstDateStart, "
    "Workorders.ActDateEnd, "
    "failurecause.FailureCauseDescription, Workorders.DateReceived, Workorders.DownTime, "
    "ASSETS.AssetDescription, "
    "Workorders.FailureCauseCode, Workorders.TaskNo, Workorders.PMNo "
    "FROM base_Workorders Workorders "
    "LEFT JOIN base_Employees Employees ON Workorders.RequestorNo = Employees.EmployeeNO "
    "LEFT JOIN dict_WorkType WorkType ON Workorders.WorkType = WorkType.WorkTypeID "
    "LEFT JOIN dict_WorkStatus WorkStatus ON Workorders.WorkStatus = WorkStatus.WorkStatusID "
    "LEFT JOIN dict_WorkTrade WorkTrade ON Workorders.WOTrade = WorkTrade.WorkTradeID "
    "LEFT JOIN dict_location location ON Workorders.LocationNo = location.LocationNo "
    "LEFT JOIN dict_workpriority workpriority ON Workorders.WorkPriority = workpriority.WorkPriorityID "
    "LEFT JOIN dict_failurecause failurecause ON Workorders.FailureCauseCode = failurecause.FailureCauseCode "
    "LEFT JOIN BASE_ASSETS ASSETS ON ASSETS.AssetNumber = Workorders.AssetNo";

QStringList listColumns()
{
    return {QStringLiteral("WorkorderNo"),
            QStringLiteral("WorkTypeDescription"),
            QStringLiteral("WorkStatus"),
            QStringLiteral("AssetNo"),
            QStringLiteral("AssetDescription"),
            QStringLiteral("ProblemDescription"),
            QStringLiteral("FirstName"),
            QStringLiteral("ActionTaken"),
            QStringLiteral("WorkPriority"),
            QStringLiteral("WorkPhone"),
            QStringLiteral("Housephone"),
            QStringLiteral("HandPhone"),
            QStringLiteral("WorkTrade"),
            QStringLiteral("LocationNo"),
            QStringLiteral("LocationDescription"),
            QStringLiteral("PMNo"),
            QStringLiteral("TaskNo"),
            QStringLiteral("PMTarStartDate"),
            QStringLiteral("EstDateStart"),
            QStringLiteral("ActDateEnd"),
            QStringLiteral("FailureCauseCode"),
            QStringLiteral("FailureCauseDescription"),
            QStringLiteral("DateReceived"),
            QStringLiteral("DownTime")};
}

SqlStatement defaultView()
{
    return SqlStatement(QString::fromLatin1(kListBase) +
                        QStringLiteral(" WHERE NOT Workorders.WorkStatus IN (2,3)"));
}

// Breakdowns and corrective work received in the last quarter whose problem mentions a leak.
SqlStatement search(const QDate &from, const QDate &to)
{
    SqlStatement s(QString::fromLatin1(kListBase) + QStringLiteral(" WHERE 1=1"));
    s += QStringLiteral(" AND Workorders.WorkType IN (:wt0, :wt1)");
    s.bind(QStringLiteral(":wt0"), 1).bind(QStringLiteral(":wt1"), 3);
    s += QStringLiteral(" AND Workorders.ProblemDescription LIKE :prob");
    s.bind(QStringLiteral(":prob"), QStringLiteral("%leak%"));
    s += QStringLiteral(" AND Workorders.DateReceived >= :recFrom AND Workorders.DateReceived < :recTo");
    s.bind(QStringLiteral(":recFrom"), DbTime::value(from))
        .bind(QStringLiteral(":recTo"), DbTime::dayAfter(to));
    return s;
}

} // namespace

void addWorkOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const int rows = ctx.screenRows;
    {
        Operation op;
        op.name = QStringLiteral("work-order list, default view (first screen)");
        op.targetMs = 200;
        op.maxRatio = 1.5;
        op.note = QStringLiteral("bare: the first screen of rows and the count");
        op.program = [rows] { return gridFirstScreen(listColumns(), defaultView(), rows); };
        op.bare = [db = ctx.db, rows] { return bareFirstScreen(db, defaultView(), rows); };
        ops << op;
    }
    {
        const QDate last =
            DbTime::toDate(bareValue(ctx.db, SqlStatement("SELECT MAX(DateReceived) FROM base_workorders")));
        const QDate to = last.isValid() ? last : QDate::currentDate();
        const QDate from = to.addDays(-90);
        Operation op;
        op.name = QStringLiteral("work-order search: types, problem text, 90-day range");
        op.maxRatio = 1.5;
        op.program = [rows, from, to] { return gridFirstScreen(listColumns(), search(from, to), rows); };
        op.bare = [db = ctx.db, rows, from, to] { return bareFirstScreen(db, search(from, to), rows); };
        ops << op;
    }
    {
        // An order from the middle of the history.
        const QString no =
            bareValue(ctx.db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders")).toString();
        const QString middle =
            QStringLiteral("%1").arg(qMax<qint64>(1, no.toLongLong() / 2), 10, 10, QLatin1Char('0'));
        const auto record = [middle] {
            return SqlStatement("SELECT * FROM base_workorders WHERE WorkorderNo = :no")
                .bind(QStringLiteral(":no"), middle);
        };
        Operation op;
        op.name = QStringLiteral("open one work order for editing");
        op.maxRatio = 1.5;
        op.program = [record] {
            Dataset ado(QStringLiteral("adoWorkOrders"));
            ado.setTable(QStringLiteral("base_workorders"));
            ado.setSelect(record());
            ado.open();
            return qint64(ado.recordCount());
        };
        op.bare = [db = ctx.db, record] { return bareRows(db, record()); };
        ops << op;
    }
}
