/*
 * Adds work orders beyond the basic set: a preventive order on a schedule planned from its actual
 * completion, a re-opened order, and an order given to a supplier, each with labour, direct
 * charges or parts. Orders reads the highest order number and audit sequence once, when it is
 * built, and then numbers in memory. Bookings prices each booking from the rates and stock held at
 * that moment. storeCostTotals runs last, so each order's stored totals match the rows written
 * before it. Optional masters (task, job plan, safety instruction) are looked up first, and any
 * that are missing are written as NULL.
 */
#include "demo/DemoDataWork.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

// Returns the first column of the first row. With no row the QVariant is invalid, and an SQL NULL
// also reads as null.
QVariant first(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = execPositional(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

// The queries select the key itself, so any row found counts as existing.
bool exists(QSqlDatabase db, const QString &sql, const QVariant &key)
{
    return !first(db, sql, {key}).isNull();
}

// Dates of the demo are counted back from the day the database is made, so lists look current.
QVariant daysAgo(int days, int hour = 8, int minute = 0)
{
    // Negative days lie in the future: daysAgo(-1, 17) is tomorrow at 17:00.
    return DbTime::value(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute)));
}

QVariant none()
{
    // A string-typed null, written as NULL.
    return QVariant(QMetaType::fromType<QString>());
}

// What went into the work, booked at the rates and prices the plant holds at the time.
class Bookings
{
public:
    // Holds only the connection. Each call reads what it needs and inserts at once.
    explicit Bookings(QSqlDatabase db) : m_db(db) {}

    // Hours in the four bands at the technician's stored rates.
    void labour(const QString &no, const char *employee, int daysBack, double normal, double ot1, double ot2,
                double ot3, const char *comment)
    {
        // Rates missing from the employee row count as 0 through COALESCE.
        QSqlQuery rates = execPositional(
            m_db,
            QStringLiteral("SELECT COALESCE(HourlySalary, 0), COALESCE(OverTime1, 0), "
                           "COALESCE(OverTime2, 0), COALESCE(OverTime3, 0) FROM base_employees "
                           "WHERE EmployeeNO = ?"),
            {QString::fromLatin1(employee)});
        // An unknown employee books nothing and raises no error.
        if (!rates.next())
            return;
        // For T002 with 3, 1 and 2 hours in the first three bands, the cost is 3×HourlySalary +
        // 1×OverTime1 + 2×OverTime2.
        const Money cost = Money::fromDouble(normal) * Money::fromVariant(rates.value(0)) +
                           Money::fromDouble(ot1) * Money::fromVariant(rates.value(1)) +
                           Money::fromDouble(ot2) * Money::fromVariant(rates.value(2)) +
                           Money::fromDouble(ot3) * Money::fromVariant(rates.value(3));
        // The total hours also set the end time: 6 hours from 08:00 ends at 14:00.
        const double hours = normal + ot1 + ot2 + ot3;
        execPositional(
            m_db,
            QStringLiteral("INSERT INTO base_workorderlabor (WorkorderNo, EmployeeNo, StartDate, EndDate, "
                           "Comment, HourlySalary, OverTime1, OverTime2, OverTime3, TotHour, TotCost) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {no, QString::fromLatin1(employee), daysAgo(daysBack, 8),
             DbTime::value(QDateTime(QDate::currentDate().addDays(-daysBack), QTime(8, 0))
                               .addSecs(qint64(hours * 3600))),
             QString::fromLatin1(comment), normal, ot1, ot2, ot3, hours, cost.toVariant()});
    }

    // Dated at midnight. storeCostTotals later sums Qty × Price for each order.
    void direct(const QString &no, int daysBack, const char *text, double qty, double price)
    {
        execPositional(
            m_db,
            QStringLiteral(
                "INSERT INTO wo_Direct (WONo, Date, StockDesc, Qty, Price) VALUES (?, ?, ?, ?, ?)"),
            {no, daysAgo(daysBack, 0), QString::fromLatin1(text), qty, price});
    }

    // Parts out of stock at the part's average price, as long as the stock holds them; some come back.
    void issueAndReturn(const QString &no, const char *part, int daysBack, double issued, double returned)
    {
        // Both the issue and the return are priced at the current average price.
        const QString key = QString::fromLatin1(part);
        const QVariant average =
            first(m_db, QStringLiteral("SELECT AvgPrice FROM base_stockcode WHERE StockNo = ?"), {key});
        const double balance =
            first(m_db, QStringLiteral("SELECT Balance FROM StockbalanceQuery WHERE StockNo = ?"), {key})
                .toDouble();
        // An unknown part, or stock short of the quantity issued, books nothing.
        if (average.isNull() || balance < issued)
            return;
        execPositional(m_db,
                       QStringLiteral("INSERT INTO wo_issue (StockNo, DateIssue, WONo, QtyIssue, Price3) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {key, daysAgo(daysBack, 10), no, issued, average});
        // The return falls a day after the issue, at 15:00. For CNT-9A, 2 are issued and 1 is
        // returned, so the part cost is 1 × average.
        if (returned > 0)
            execPositional(
                m_db,
                QStringLiteral("INSERT INTO wo_return (StockNo, Date, Qty, RetPrice, Comment, WONo) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {key, daysAgo(daysBack - 1, 15), returned, average, QStringLiteral("Not used"), no});
    }

private:
    QSqlDatabase m_db;
};

// The stored cost totals of every order that has rows of a kind are those rows' totals; an order
// without rows of a kind keeps what it holds.
void storeCostTotals(QSqlDatabase db)
{
    // Orders of the history whose contractor costs were entered without a row get the row.
    execPositional(db,
                   QStringLiteral("INSERT INTO wo_Direct (WONo, Date, StockDesc, Qty, Price) "
                                  "SELECT w.WorkorderNo, w.ActDateEnd, 'Contractor services', 1, w.WODICost "
                                  "FROM base_workorders w WHERE w.WODICost > 0 AND NOT EXISTS "
                                  "(SELECT 1 FROM wo_Direct d WHERE d.WONo = w.WorkorderNo)"));
    // Must follow the insert above, so the history orders' new contractor rows (1 × WODICost)
    // reproduce their stored value. Each total is recomputed only when rows of that kind exist;
    // otherwise the ELSE branch keeps the stored figure. Parts cost is issues minus returns, and
    // an order with no returns subtracts 0.
    execPositional(
        db,
        QStringLiteral(
            "UPDATE base_workorders SET "
            "WOLaborCost = CASE WHEN EXISTS (SELECT 1 FROM base_workorderlabor l WHERE l.WorkorderNo = "
            "base_workorders.WorkorderNo) THEN (SELECT SUM(l.TotCost) FROM base_workorderlabor l "
            "WHERE l.WorkorderNo = base_workorders.WorkorderNo) ELSE WOLaborCost END, "
            "WODICost = CASE WHEN EXISTS (SELECT 1 FROM wo_Direct d WHERE d.WONo = "
            "base_workorders.WorkorderNo) "
            "THEN (SELECT SUM(d.Qty * d.Price) FROM wo_Direct d WHERE d.WONo = base_workorders.WorkorderNo) "
            "ELSE WODICost END, "
            "WOPartCost = CASE WHEN EXISTS (SELECT 1 FROM wo_issue i WHERE i.WONo = "
            "base_workorders.WorkorderNo) "
            "THEN COALESCE((SELECT SUM(i.QtyIssue * i.Price3) FROM wo_issue i "
            "WHERE i.WONo = base_workorders.WorkorderNo), 0) - COALESCE((SELECT SUM(r.Qty * r.RetPrice) "
            "FROM wo_return r WHERE r.WONo = base_workorders.WorkorderNo), 0) ELSE WOPartCost END"));
}

// Numbers are read once, in the constructor. Every later order and history row must go through the
// same object so the in-memory counters stay ahead of the table.
class Orders
{
public:
    explicit Orders(QSqlDatabase db) : m_db(db)
    {
        // With no orders, MAX gives NULL, which converts to 0.
        m_number =
            first(db, QStringLiteral("SELECT MAX(WorkorderNo) FROM base_workorders")).toString().toLongLong();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT ID FROM wo_WOStatusAudit")))
            throw DbError(q.lastError());
        // left(8) drops the two year digits, leaving the sequence.
        while (q.next())
            m_audit = qMax(m_audit, q.value(0).toString().left(8).toLongLong());
    }

    // Pre-increments, so when the highest stored number is 57 the next order is "0000000058".
    QString next() { return QStringLiteral("%1").arg(++m_number, 10, 10, QLatin1Char('0')); }

    // Identifier: an eight-digit sequence and the two-digit year; DT holds the date only.
    void history(const QString &no, int status, int daysBack, const char *employee)
    {
        // DT stores the date only.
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
        // The assignment runs from 08:00 on the start day to 17:00 on the end day.
        execPositional(
            m_db,
            QStringLiteral("INSERT INTO wo_AssignTo (WONo, EmpNo, StartDate, EndDate) VALUES (?, ?, ?, ?)"),
            {no, QString::fromLatin1(employee), daysAgo(startDaysAgo, 8), daysAgo(endDaysAgo, 17)});
    }

private:
    QSqlDatabase m_db;
    // The highest order number issued so far.
    qlonglong m_number = 0;
    // The highest status-history sequence issued so far.
    qlonglong m_audit = 0;
};

} // namespace

namespace DemoDataWork
{

void fill(QSqlDatabase db)
{
    // Built before any insert, so its counters start from the stored maximum.
    Orders orders(db);
    // %1 is used twice, for example "SELECT ChecklistNo FROM pm_PMChecklist WHERE ChecklistNo =
    // ?".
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
    // Inserted only when absent. It started 62 days ago, was last actually completed 32 days ago,
    // and targets 2 and 1 days ago. The task is NULL without PM-PUMP-M.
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
    // Received 3 days ago at 06:00 and required tomorrow at 17:00, with the schedule's target days
    // at midnight. Plan and safety fields are NULL when their masters are missing.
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
    // Assigned to T003 for yesterday, and opened in the history 3 days ago.
    orders.assign(pm, "T003", 1, 1);
    orders.history(pm, 1, 3, "T001");
    // Its task steps, copied from the task as generation copies them, with what the fitter noted.
    if (haveTask) {
        // Copies every step of the task. Remarks go to the lowest and highest SqNo, so with a
        // single step the second remark overwrites the first.
        execPositional(
            db,
            QStringLiteral("INSERT INTO pm_PMWOtaskList (CheckListNo, SqNo, TaskDesc, WorkorderNo) "
                           "SELECT CheckListNo, SqNo, TaskDesc, ? FROM pm_tasklist WHERE CheckListNo = ?"),
            {pm, QStringLiteral("PM-PUMP-M")});
        execPositional(
            db,
            QStringLiteral("UPDATE pm_PMWOtaskList SET Remarks = ? WHERE WorkorderNo = ? AND SqNo = "
                           "(SELECT MIN(SqNo) FROM pm_PMWOtaskList WHERE WorkorderNo = ?)"),
            {QStringLiteral("Done; drive-end bearing slightly warm, checked again after an hour."), pm, pm});
        execPositional(
            db,
            QStringLiteral("UPDATE pm_PMWOtaskList SET Remarks = ? WHERE WorkorderNo = ? AND SqNo = "
                           "(SELECT MAX(SqNo) FROM pm_PMWOtaskList WHERE WorkorderNo = ?)"),
            {QStringLiteral("Seal weeping a little: watch at the next round."), pm, pm});
    }
    Bookings book(db);
    // 2.5 hours at the normal rate, 08:00 to 10:30 yesterday.
    book.labour(pm, "T003", 1, 2.5, 0, 0, 0, "Inspection route");

    // Closed, then found not fixed and re-opened: its whole road is in the status history.
    const QString reopened = orders.next();
    // Stored as status 1, matching the last history row written below.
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
    // Its history runs 1, 7, 2, 1 over days 9, 8, 7 and 5, written oldest first.
    orders.history(reopened, 1, 9, "R001");
    orders.history(reopened, 7, 8, "T001");
    orders.history(reopened, 2, 7, "T001");
    orders.history(reopened, 1, 5, "T001");
    // Two electricians, one of them called out at night and on the weekend, an outside test, and a
    // contactor of which one came back unused.
    book.labour(reopened, "T002", 8, 3, 1, 2, 0, "Overload reset, load test; night call-out");
    // 1 normal hour plus 1.5 in the fourth band: 2.5 hours.
    book.labour(reopened, "T001", 5, 1, 0, 0, 1.5, "Weekend re-check after the trip");
    book.direct(reopened, 6, "Motor insulation test by contractor", 1, 180);
    // Either issue is skipped when the store holds too few of the part.
    book.issueAndReturn(reopened, "CNT-9A", 6, 2, 1);
    book.issueAndReturn(reopened, "FUSE-32A", 6, 3, 0);

    // Given to a supplier: the motor goes out for rewinding.
    const QString outside = orders.next();
    // Stored at status 4 with supplier S002 and an estimated end 5 days from today.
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
    // The history moves from 1 to 4 a day after receipt.
    orders.history(outside, 4, 3, "T001");
    book.direct(outside, 3, "Motor rewinding, 55 kW", 1, 1650);
    // With the rewinding, the direct cost comes to 1650 + 2 × 85 = 1820.
    book.direct(outside, 3, "Transport to and from the rewinder", 2, 85);
    book.labour(outside, "T003", 3, 2, 0, 0, 0, "Motor disconnected and lifted out");

    // Last, so the totals include every row written above.
    storeCostTotals(db);
}

} // namespace DemoDataWork
