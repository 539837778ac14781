#include "demo/DemoDataWork.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

QVariant first(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = execPositional(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

bool exists(QSqlDatabase db, const QString &sql, const QVariant &key)
{
    return !first(db, sql, {key}).isNull();
}

// Dates of the demo are counted back from the day the database is made, so lists look current.
QVariant daysAgo(int days, int hour = 8, int minute = 0)
{
    return DbTime::value(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute)));
}

QVariant none()
{
    return QVariant(QMetaType::fromType<QString>());
}

class Orders
{
public:
    explicit Orders(QSqlDatabase db) : m_db(db)
    {
        m_number =
            first(db, QStringLiteral("SELECT MAX(WorkorderNo) FROM base_workorders")).toString().toLongLong();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT ID FROM wo_WOStatusAudit")))
            throw DbError(q.lastError());
        while (q.next())
            m_audit = qMax(m_audit, q.value(0).toString().left(8).toLongLong());
    }

    QString next() { return QStringLiteral("%1").arg(++m_number, 10, 10, QLatin1Char('0')); }

    // Identifier: an eight-digit sequence and the two-digit year; DT holds the date only.
    void history(const QString &no, int status, int daysBack, const char *employee)
    {
        const QDate day = QDate::currentDate().addDays(-daysBack);
        execPositional(
            m_db,
            QStringLiteral(
                "INSERT INTO wo_WOStatusAudit (ID, WONo, WOStatus, DT, EmpNo) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("%1%2")
                 .arg(++m_audit, 8, 10, QLatin1Char('0'))
                 .arg(day.year() % 100, 2, 10, QLatin1Char('0')),
             no, status, DbTime::value(day), QString::fromLatin1(employee)});
    }

    void assign(const QString &no, const char *employee, int startDaysAgo, int endDaysAgo)
    {
        execPositional(
            m_db,
            QStringLiteral("INSERT INTO wo_AssignTo (WONo, EmpNo, StartDate, EndDate) VALUES (?, ?, ?, ?)"),
            {no, QString::fromLatin1(employee), daysAgo(startDaysAgo, 8), daysAgo(endDaysAgo, 17)});
    }

private:
    QSqlDatabase m_db;
    qlonglong m_number = 0;
    qlonglong m_audit = 0;
};

} // namespace

namespace DemoDataWork
{

void fill(QSqlDatabase db)
{
    Orders orders(db);
    const QString text = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?");
    const bool haveTask =
        exists(db, text.arg(QStringLiteral("ChecklistNo"), QStringLiteral("pm_PMChecklist")),
               QStringLiteral("PM-PUMP-M"));
    const bool havePlan = exists(db, text.arg(QStringLiteral("Job_Plan_No"), QStringLiteral("dict_jobplan")),
                                 QStringLiteral("JP-LUB"));
    const bool haveSafety =
        exists(db, text.arg(QStringLiteral("Safety_Ins_No"), QStringLiteral("dict_safetyins")),
               QStringLiteral("SI-LOTO"));

    // A monthly pump inspection whose next date follows the actual completion: closing its open
    // order moves the schedule; cancelling it is refused.
    const QString schedule = QStringLiteral("PMS-PMP101-ACT");
    if (!exists(db, text.arg(QStringLiteral("PMNo"), QStringLiteral("pm_PMSchedule")), schedule))
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_PMSchedule (PMNo, PMName, AssetNo, PhyLocationNo, ChecklistNo, PeriodDays, "
                "WorkTypeID, FreqUnits, Frequency, StartDate, TargetStartDate, TargetCompDate, "
                "ActualCompDate, TypePMgen, PMCounter, PMMultiple, PMActive, PMWOTrade) "
                "VALUES (?, ?, ?, ?, ?, ?, 2, 1, 30, ?, ?, ?, ?, '2', 3, 0, -1, 1)"),
            {schedule, QStringLiteral("Feed pump A monthly inspection (from completion)"),
             QStringLiteral("PMP-101"), QStringLiteral("L-BH"),
             haveTask ? QVariant(QStringLiteral("PM-PUMP-M")) : none(), 2, daysAgo(62), daysAgo(2),
             daysAgo(1), daysAgo(32)});
    const QString pm = orders.next();
    execPositional(
        db,
        QStringLiteral(
            "INSERT INTO base_workorders (WorkorderNo, RequestorNo, EmployeeNo, AssetNo, LocationNo, "
            "ProblemDescription, DateReceived, DateRequired, WorkType, WorkStatus, WorkPriority, WOTrade, "
            "PMNo, PMtype, TaskNo, PMTarStartDate, PMTarCompDate, JobPlanNo, JobPlanDesc, SafetyNo, "
            "SafetyDesc, DownTime) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 2, 1, 1, 1, ?, '1', ?, ?, ?, ?, ?, ?, ?, 0)"),
        {pm, QStringLiteral("T001"), QStringLiteral("T001"), QStringLiteral("PMP-101"),
         QStringLiteral("L-BH"), QStringLiteral("Monthly feed pump inspection"), daysAgo(3, 6),
         daysAgo(-1, 17), schedule, haveTask ? QVariant(QStringLiteral("PM-PUMP-M")) : none(), daysAgo(2, 0),
         daysAgo(1, 0), havePlan ? QVariant(QStringLiteral("JP-LUB")) : none(),
         havePlan ? QVariant(QStringLiteral(
                        "Grease every point on the route card; note any hot or noisy bearing."))
                  : none(),
         haveSafety ? QVariant(QStringLiteral("SI-LOTO")) : none(),
         haveSafety
             ? QVariant(QStringLiteral("Stop the machine, isolate every energy source, lock and tag it, and "
                                       "prove it dead before work."))
             : none()});
    orders.assign(pm, "T003", 1, 1);
    orders.history(pm, 1, 3, "T001");

    // Closed, then found not fixed and re-opened: its whole road is in the status history.
    const QString reopened = orders.next();
    execPositional(
        db,
        QStringLiteral(
            "INSERT INTO base_workorders (WorkorderNo, RequestorNo, EmployeeNo, AssetNo, LocationNo, "
            "ProblemDescription, ActionTaken, DateReceived, EstDateStart, WorkType, WorkStatus, "
            "WorkPriority, WOTrade, DownTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 3, 1, 2, 2, 0)"),
        {reopened, QStringLiteral("R001"), QStringLiteral("T001"), QStringLiteral("MCC-1"),
         QStringLiteral("L-P1"), QStringLiteral("Conveyor starter trips on overload after start-up"),
         QStringLiteral("Reset the overload; trips again under load, motor to be checked."), daysAgo(9, 9),
         daysAgo(8, 8)});
    orders.assign(reopened, "T002", 8, 8);
    orders.history(reopened, 1, 9, "R001");
    orders.history(reopened, 7, 8, "T001");
    orders.history(reopened, 2, 7, "T001");
    orders.history(reopened, 1, 5, "T001");

    // Given to a supplier: the motor goes out for rewinding.
    const QString outside = orders.next();
    execPositional(
        db,
        QStringLiteral(
            "INSERT INTO base_workorders (WorkorderNo, RequestorNo, EmployeeNo, AssetNo, LocationNo, "
            "ProblemDescription, DateReceived, EstDateStart, EstDateEnd, WorkType, WorkStatus, "
            "WorkPriority, WOTrade, EmployeeID2, DownTime) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 3, 4, 2, 2, ?, 0)"),
        {outside, QStringLiteral("T005"), QStringLiteral("T001"), QStringLiteral("MTR-101"),
         QStringLiteral("L-BH"), QStringLiteral("Feed pump A motor insulation low: send out for rewinding"),
         daysAgo(4, 10), daysAgo(2, 8), daysAgo(-5, 17), QStringLiteral("S002")});
    orders.history(outside, 1, 4, "T005");
    orders.history(outside, 4, 3, "T001");
}

} // namespace DemoDataWork
