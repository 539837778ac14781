/*
 * Implements the record rules for work orders. New order numbers and status-history identifiers
 * come from Numbering series, and status-history ids carry a two-digit year suffix. The file
 * writes status-history, cancellation and assignment rows, writes a preventive order's schedule or
 * meter back when the order closes, checks dates and assignments, returns a Refusal whose empty
 * key means accepted, and works out what a chosen status does to the closing tab. Functions taking
 * a TransactionGuard& only run statements on db inside the caller's transaction and never commit.
 * The others run their statements directly.
 */
#include "work/rules/WorkOrderRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>
#include <QVector>

namespace WorkOrderRules
{

namespace
{

// Reads a NULL column explicitly as 0, so a missing TimeBased, frequency, period or MSeq counts as
// zero.
int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

QString newOrderPlaceholder()
{
    return QStringLiteral("0000000000");
}

QString NextWorkOrderNo(QSqlDatabase db)
{
    return Numbering::workOrders().next(db);
}

QString saveNewOrder(TransactionGuard &tx, QSqlDatabase db,
                     const std::function<void(const QString &)> &insert)
{
    return Numbering::workOrders().insert(tx, db, insert);
}

namespace
{
// Keeps the last two digits of the year, zero-padded: a year ending in 5 gives "05".
QString yearSuffix(const QDate &day)
{
    return QString::number(day.year() % 100).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString NextStatusAuditId(QSqlDatabase db, const QDate &today)
{
    // Only asks the series for its next id and reserves nothing, so the value can differ from the
    // id a later RecordStatusChange takes.
    return Numbering::statusHistory().next(db, {}, yearSuffix(today));
}

void RecordStatusChange(TransactionGuard &, QSqlDatabase db, const QString &workOrderNo, int status,
                        const QString &employeeNo, const QDate &today)
{
    // Takes exactly one id from the series and uses the first of the returned list.
    const QString id = Numbering::statusHistory().reserve(db, 1, {}, yearSuffix(today)).first();
    execStatement(db, SqlStatement("INSERT INTO wo_WOStatusAudit (ID, WONo, WOStatus, DT, EmpNo) "
                                   "VALUES (:id, :wo, :st, :dt, :emp)")
                          .bind(QStringLiteral(":id"), id)
                          .bind(QStringLiteral(":wo"), workOrderNo)
                          .bind(QStringLiteral(":st"), status)
                          .bind(QStringLiteral(":dt"), DbTime::value(today))
                          .bind(QStringLiteral(":emp"), textOrNull(employeeNo)));
}

void RecordCancellation(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo,
                        const QString &employeeNo, const QDate &today)
{
    // Unlike RecordStatusChange, the insert runs through the caller's guard via trySavepoint
    // rather than directly on db.
    tx.trySavepoint([&] {
        execStatement(
            db, SqlStatement("INSERT INTO wo_WOCancel (CLWONo, CLEmpNo, CLDate) VALUES (:wo, :emp, :dt)")
                    .bind(QStringLiteral(":wo"), workOrderNo)
                    .bind(QStringLiteral(":emp"), textOrNull(employeeNo))
                    .bind(QStringLiteral(":dt"), DbTime::value(today)));
    });
}

bool cancellationBlockedByActualSchedule(QSqlDatabase db, const QString &pmType, const QString &pmNo)
{
    // An order with no PM source is never blocked.
    if (pmNo.isEmpty())
        return false;
    // Schedule type "1" looks for a schedule of kind '2'. Any other type is checked against the
    // meter table with PMType 1. Blocked means a matching row exists.
    if (pmType == QLatin1String("1"))
        return execStatement(
                   db,
                   SqlStatement("SELECT TypePMgen FROM pm_PMSchedule WHERE PMNo = :no AND TypePMgen = '2'")
                       .bind(QStringLiteral(":no"), pmNo))
            .next();
    return execStatement(db, SqlStatement("SELECT PMType FROM pm_PMMeters WHERE MeterNo = :no AND PMType = 1")
                                 .bind(QStringLiteral(":no"), pmNo))
        .next();
}

double downTimeHours(const QDateTime &start, const QDateTime &end)
{
    // If either date is missing, the downtime counts as zero.
    if (!start.isValid() || !end.isValid())
        return 0;
    // Start 08:00, end 10:30: 9000 s / 3600 = 2.5 hours.
    return double(start.secsTo(end)) / 3600.0;
}

std::optional<double> readingAtGeneration(QSqlDatabase db, const QString &meterNo)
{
    // MAX over no rows yields NULL, so an unknown meter or one without readings gives nullopt.
    const QVariant v = firstValue(db, SqlStatement("SELECT MAX(Reading) FROM pm_readings WHERE MeterNo = :no")
                                          .bind(QStringLiteral(":no"), meterNo));
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

bool meterReadingRefused(const QString &meterType, std::optional<double> atGeneration,
                         std::optional<double> afterWork)
{
    // Only meter type "2" (after trimming) is tested. Every other type passes.
    if (meterType.trimmed() != QLatin1String("2"))
        return false;
    if (!atGeneration || !afterWork)
        return true;
    // Equal readings pass. At generation 120 and after work 119 is refused.
    return *afterWork < *atGeneration;
}

void UpdatePmSourceAtClose(TransactionGuard &, QSqlDatabase db, const ClosedPreventiveOrder &order)
{
    // An invalid actualEnd gives an invalid date, which suppresses every date computed below.
    const QDate end = order.actualEnd.date();
    if (order.pmType == QLatin1String("1")) {
        // Only a schedule of kind '2' is written back. If none matches, the function returns
        // without any update.
        QSqlQuery s = execStatement(db, SqlStatement("SELECT FreqUnits, Frequency FROM pm_PMSchedule "
                                                     "WHERE TypePMgen = '2' AND PMNo = :no")
                                            .bind(QStringLiteral(":no"), order.pmNo));
        if (!s.next())
            return;
        QVariant next = nullText();
        // NextDate stays NULL when FreqUnits or Frequency is NULL. Otherwise it is end + FreqUnits
        // × Frequency days (7 × 4 = 28), multiplied as qlonglong so large products do not overflow
        // int.
        if (!s.value(0).isNull() && !s.value(1).isNull() && end.isValid())
            next = DbTime::value(end.addDays(qlonglong(s.value(0).toInt()) * s.value(1).toInt()));
        // The select is finished before the update runs on the same connection.
        s.finish();
        execStatement(
            db,
            SqlStatement("UPDATE pm_PMSchedule SET ActualCompDate = :done, NextDate = :next WHERE PMNo = :no")
                .bind(QStringLiteral(":done"), DbTime::value(end))
                .bind(QStringLiteral(":next"), next)
                .bind(QStringLiteral(":no"), order.pmNo));
        return;
    }

    // Any pmType other than "1" is treated as a meter.
    QSqlQuery m = execStatement(
        db, SqlStatement("SELECT IncFreq, TimeBased, FreqUnits, Frequency, PeriodDays FROM pm_PMMeters "
                         "WHERE MeterNo = :no AND PMType = 1")
                .bind(QStringLiteral(":no"), order.pmNo));
    if (!m.next())
        return;
    // Without a reading, 0 is stored as the last reading and as the base of the next increment.
    const double reading = order.meterReading.value_or(0.0);
    const QVariant incFreq = m.value(0);
    // Only the value -1 counts as time-based.
    const bool timeBased = toInt(m.value(1)) == -1;
    const qlonglong freqDays = qlonglong(toInt(m.value(2))) * toInt(m.value(3));
    const int periodDays = toInt(m.value(4));
    m.finish();

    SqlStatement update(
        "UPDATE pm_PMMeters SET ActCompPMReading = :done, LastPMreading = :last, IncPMDue = :due");
    update.bind(QStringLiteral(":done"), order.actCompPMReadingText)
        .bind(QStringLiteral(":last"), reading)
        .bind(QStringLiteral(":due"), incFreq.isNull() ? reading : reading + incFreq.toDouble());
    // With freqDays 30 and periodDays 5, counting from end day D: target start D+30, target
    // completion D+34, next date D+60, start date D.
    if (timeBased && end.isValid()) {
        update +=
            QStringLiteral(", TargetStartDate = :ts, TargetCompDate = :tc, NextDate = :nd, StartDate = :sd");
        update.bind(QStringLiteral(":ts"), DbTime::value(end.addDays(freqDays)))
            .bind(QStringLiteral(":tc"), DbTime::value(end.addDays(freqDays + periodDays - 1)))
            .bind(QStringLiteral(":nd"), DbTime::value(end.addDays(2 * freqDays)))
            .bind(QStringLiteral(":sd"), DbTime::value(end));
    }
    // The WHERE clause is appended last, so the optional SET columns above must be added before
    // it.
    update += QStringLiteral(" WHERE MeterNo = :no");
    update.bind(QStringLiteral(":no"), order.pmNo);
    execStatement(db, update);

    if (timeBased && end.isValid()) {
        // Each extra task falls due its own number of intervals after the completion.
        QSqlQuery rows = execStatement(db, SqlStatement("SELECT Mpmid, MSeq FROM pm_MultiplePMMeter "
                                                        "WHERE MPMNo = :no AND NextDate IS NOT NULL")
                                               .bind(QStringLiteral(":no"), order.pmNo));
        // The task rows are collected and the select is finished before any update is issued on
        // the same connection.
        QVector<std::pair<qlonglong, int>> extra;
        while (rows.next())
            extra.append({rows.value(0).toLongLong(), toInt(rows.value(1))});
        rows.finish();
        // MSeq 2 with freqDays 30 gives end + 60 days. A NULL MSeq gives the completion day
        // itself.
        for (const auto &row : extra)
            execStatement(db,
                          SqlStatement("UPDATE pm_MultiplePMMeter SET NextDate = :nd WHERE Mpmid = :id")
                              .bind(QStringLiteral(":nd"), DbTime::value(end.addDays(freqDays * row.second)))
                              .bind(QStringLiteral(":id"), row.first));
    }
}

// ---------------------------------------------------------------- the screen's rules

Refusal saveDateRefusal(const QDateTime &actualStart, const QDateTime &actualEnd)
{
    // If either date is missing, or the dates are equal, the save is accepted. Only a valid end
    // strictly before a valid start is refused.
    if (actualStart.isValid() && actualEnd.isValid() && actualEnd < actualStart)
        return {QStringLiteral("MESSAGE_ACTUALENDTIMESMALLERSTARTTIME"), QStringLiteral("ActDateStart")};
    return {};
}

Refusal closeDateRefusal(const QDateTime &actualStart, const QDateTime &actualEnd)
{
    // Checks run in order, so the first missing or misordered field decides the message. Equal
    // dates pass.
    if (!actualStart.isValid())
        return {QStringLiteral("MESSAGE_INPUTACTUALSTARTDATETIME"), QStringLiteral("ActDateStart")};
    if (!actualEnd.isValid())
        return {QStringLiteral("MESSAGE_INPUTACTUALENDDATETIME"), QStringLiteral("ActDateEnd")};
    if (actualStart > actualEnd)
        return {QStringLiteral("MESSAGE_ENDTIMEMUSTLARGERSTARTTIME"), QStringLiteral("ActDateStart")};
    return {};
}

StatusEffect statusChangeEffect(int previous, int next, int type)
{
    StatusEffect e;
    // Closing opens the actual dates, enables calculating them and the close button, and sets the
    // closer.
    if (next == StatusClosed) {
        e.actualDatesEditable = true;
        e.calcActualEnabled = true;
        e.closeButton = true;
        e.setCloser = true;
        // The actual dates are entered or calculated again before closing.
        e.clearActualDates = type != TypePreventiveEditable;
        e.pmTargetsEditable = type == TypePreventiveEditable;
    } else if (next == StatusInProgress) {
        e.actualDatesEditable = true;
        e.calcActualEnabled = true;
    }
    // Returning to New from New or Closed undoes the dates and the closer. Coming from In Progress
    // (7) leaves them as they are.
    if ((previous == StatusNew || previous == StatusClosed) && next == StatusNew) {
        e.clearActualDates = true;
        e.clearCloser = true;
    }
    return e;
}

QString downTimeText(const QDateTime &start, const QDateTime &end)
{
    // 2.5 hours shows as "2.50". Missing dates show "0.00".
    return QString::asprintf("%.2f", downTimeHours(start, end));
}

std::pair<QDateTime, QDateTime> actualDatesFromLabour(QSqlDatabase db, const QString &workOrderNo)
{
    // The aggregate query returns one row even when the order has no labour, so NULL values are
    // passed to DbTime::toDateTime. The empty pair covers only a query that returns no row.
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT MIN(StartDate), MAX(EndDate) FROM base_workorderlabor "
                                       "WHERE WorkorderNo = :no")
                              .bind(QStringLiteral(":no"), workOrderNo));
    if (!q.next())
        return {};
    return {DbTime::toDateTime(q.value(0)), DbTime::toDateTime(q.value(1))};
}

Refusal assignmentRefusal(const QString &employeeNo, const QDateTime &start, const QDateTime &end)
{
    // Whitespace-only employee numbers are refused. The checks run in order: employee, start, end,
    // order.
    if (employeeNo.trimmed().isEmpty())
        return {QStringLiteral("MESSAGE_SELECTEMPLOYEE"), QStringLiteral("EmpNo")};
    if (!start.isValid())
        return {QStringLiteral("MESSAGE_INPUTRIGHTBEGINDATETIME"), QStringLiteral("StartDate")};
    if (!end.isValid())
        return {QStringLiteral("MESSAGE_INPUTRIGHTENDDATETIME"), QStringLiteral("EndDate")};
    // A start equal to the end is accepted.
    if (end < start)
        return {QStringLiteral("MESSAGE_ENDATETIMELAGERBEGINDATETIME"), QStringLiteral("EndDate")};
    return {};
}

void insertAssignment(QSqlDatabase db, const QString &workOrderNo, const Assignment &a)
{
    // The assignment's id is not written, so the database gives the row its AssId.
    execStatement(
        db,
        SqlStatement("INSERT INTO wo_AssignTo (WONo, EmpNo, StartDate, EndDate) VALUES (:wo, :emp, :s, :e)")
            .bind(QStringLiteral(":wo"), workOrderNo)
            .bind(QStringLiteral(":emp"), textOrNull(a.employeeNo))
            .bind(QStringLiteral(":s"), DbTime::value(a.start))
            .bind(QStringLiteral(":e"), DbTime::value(a.end)));
}

void deleteAssignment(QSqlDatabase db, qlonglong assId)
{
    execStatement(
        db, SqlStatement("DELETE FROM wo_AssignTo WHERE AssId = :id").bind(QStringLiteral(":id"), assId));
}

QVector<Assignment> assignments(QSqlDatabase db, const QString &workOrderNo)
{
    // The LEFT JOIN keeps assignments whose employee is not in base_employees. Their name comes
    // back as an empty string. Ordering by AssId keeps insertion order.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT AssignTo.AssId, AssignTo.EmpNo, employees.FirstName, "
                         "AssignTo.StartDate, AssignTo.EndDate FROM wo_AssignTo AssignTo "
                         "LEFT JOIN base_employees employees ON AssignTo.EmpNo = employees.EmployeeNO "
                         "WHERE AssignTo.WONo = :no ORDER BY AssignTo.AssId")
                .bind(QStringLiteral(":no"), workOrderNo));
    QVector<Assignment> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     DbTime::toDateTime(q.value(3)), DbTime::toDateTime(q.value(4))});
    return rows;
}

void writeAssignments(TransactionGuard &, QSqlDatabase db, const QString &workOrderNo,
                      const QVector<Assignment> &rows)
{
    // An empty list returns before the delete, so the order's stored assignments stay untouched.
    if (rows.isEmpty())
        return;
    // Every existing row is deleted and the given rows are inserted again, so their previous
    // AssIds are not kept.
    execStatement(
        db,
        SqlStatement("DELETE FROM wo_AssignTo WHERE WONo = :no").bind(QStringLiteral(":no"), workOrderNo));
    for (const Assignment &a : rows)
        insertAssignment(db, workOrderNo, a);
}

bool meterShowsReadings(QSqlDatabase db, const QString &pmType, const QString &pmNo)
{
    // Only meter-based orders ("2") with a source number are looked up.
    if (pmNo.isEmpty() || pmType.trimmed() != QLatin1String("2"))
        return false;
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT MeterType, PMType FROM pm_PMMeters WHERE MeterNo = :no")
                              .bind(QStringLiteral(":no"), pmNo));
    if (!q.next())
        return false;
    // Both conditions must hold: PMType 1 and MeterType "2" after trimming.
    return q.value(1).toInt() == 1 && q.value(0).toString().trimmed() == QLatin1String("2");
}

QString meterType(QSqlDatabase db, const QString &meterNo)
{
    if (meterNo.isEmpty())
        return {};
    // The type is trimmed, so padded stored values compare equal to "2".
    return firstValue(db, SqlStatement("SELECT MeterType FROM pm_PMMeters WHERE MeterNo = :no")
                              .bind(QStringLiteral(":no"), meterNo))
        .toString()
        .trimmed();
}

bool assetHasMeters(QSqlDatabase db, const QString &assetNo)
{
    if (assetNo.isEmpty())
        return false;
    // Any positive count of meter rows for the asset means true.
    return firstValue(db, SqlStatement("SELECT COUNT(AssetNo) FROM pm_PMMeters WHERE AssetNo = :no")
                              .bind(QStringLiteral(":no"), assetNo))
               .toInt() > 0;
}

} // namespace WorkOrderRules

// ---- many orders at once (PM generation)
namespace WorkOrderRules
{

void RecordNewOrdersStatus(QSqlDatabase db, const QStringList &workOrderNos, int status,
                           const QString &employeeNo, const QDate &today)
{
    // An empty list reserves no ids and runs no statement.
    if (workOrderNos.isEmpty())
        return;
    // One id is reserved per order, and ids.at(i) pairs with workOrderNos.at(i).
    const QStringList ids =
        Numbering::statusHistory().reserve(db, workOrderNos.size(), {}, yearSuffix(today));
    const QVariant day = DbTime::value(today);
    const QVariant employee = textOrNull(employeeNo);
    // Rows per statement as the engine takes them best: a few on SQLite, whose driver matches every bound
    // value, many on PostgreSQL, where each statement costs a round trip.
    const int chunk = Dialect::forDatabase(db)->rowsPerInsert();
    const QString row = QStringLiteral("(?, ?, ?, ?, ?)");
    // With 250 orders and a chunk of 100, three statements insert 100, 100 and 50 rows.
    for (int start = 0; start < workOrderNos.size(); start += chunk) {
        const int end = std::min<int>(start + chunk, workOrderNos.size());
        QVariantList values;
        values.reserve((end - start) * 5);
        for (int i = start; i < end; ++i)
            values << ids.at(i) << workOrderNos.at(i) << status << day << employee;
        execPositional(
            db,
            QStringLiteral("INSERT INTO wo_WOStatusAudit (ID, WONo, WOStatus, DT, EmpNo) VALUES ") +
                QStringList(end - start, row).join(QStringLiteral(", ")),
            values);
    }
}

} // namespace WorkOrderRules
