/*
 * Holds the data rules of work requests, apart from any window: the request number's format and
 * allocation, the date and status checks the request form applies, and the turning of a request
 * into a work order. Numbering and conversion both run inside a TransactionGuard that the caller
 * owns. saveNewRequest passes the cycle of locking, choosing a number, inserting and retrying to
 * insertNumbered. ConvertToWorkOrder claims the request row with a conditional update before it
 * reads the row, then creates the order through WorkOrderRules and links it back.
 * storedMayCancelOrConvert rereads the row, so a decision made on the form's data can be checked
 * against what is stored.
 */
#include "WorkRequestRules.h"

#include "WorkOrderRules.h"

#include "core/DbError.h"
#include "core/DbTime.h"
#include "core/Dialect.h"
#include "core/SqlExec.h"
#include "core/TransactionGuard.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace WorkRequestRules
{

QString newRequestPlaceholder()
{
    return QStringLiteral("0000000000");
}

QString newRequestKey()
{
    return QStringLiteral("-1");
}

QString formatRequestNo(qlonglong number)
{
    // Padding to ten digits keeps text order and number order the same, which is what lets MAX on
    // the text column find the highest number.
    return QString::number(number).rightJustified(10, QLatin1Char('0'));
}

QString numberCounter()
{
    return QStringLiteral("wo_WORequest.RequestNo");
}

QString NextRequestNo(QSqlDatabase db)
{
    const QVariant max = firstValue(db, SqlStatement("SELECT MAX(RequestNo) FROM wo_WORequest"));
    // With no rows, or only blank numbers, the first number is "0000000001".
    if (max.isNull() || max.toString().trimmed().isEmpty())
        return formatRequestNo(1);
    // "0000000041" is read as 41, so the next number is "0000000042".
    return formatRequestNo(max.toString().trimmed().toLongLong() + 1);
}

QString saveNewRequest(TransactionGuard &tx, QSqlDatabase db,
                       const std::function<void(const QString &number)> &insert)
{
    return tx.insertNumbered(
        numberCounter(), [db] { return NextRequestNo(db); },
        [](const QString &taken) { return formatRequestNo(taken.toLongLong() + 1); }, insert);
}

bool requiredDateRefused(const QDateTime &received, const QDateTime &required)
{
    // A time equal to the received time is refused as well: received 09:00, required 09:00 gives
    // true. If either time is invalid, nothing is refused.
    return required.isValid() && received.isValid() && required <= received;
}

bool mayCancelOrConvert(int status, const QString &workOrderNo)
{
    // A number made only of spaces counts as no work order. Any request that holds a work order
    // number is refused, whatever its status.
    return workOrderNo.trimmed().isEmpty() && status != StatusClosed && status != StatusCancelled;
}

bool storedMayCancelOrConvert(QSqlDatabase db, const QString &requestNo)
{
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT RequestStatus, WorkOrderNo FROM wo_WORequest WHERE RequestNo = :no")
                .bind(QStringLiteral(":no"), requestNo));
    // A request that no longer exists may be neither cancelled nor converted.
    if (!q.next())
        return false;
    // A null status reads as 0, which passes, just as the claim update below accepts a null
    // status.
    return mayCancelOrConvert(q.value(0).toInt(), q.value(1).toString());
}

Conversion ConvertToWorkOrder(TransactionGuard &tx, QSqlDatabase db, const QString &requestNo,
                              const QString &employeeNo, const QDateTime &now)
{
    // The request counter is taken before anything else in the conversion.
    tx.lockCounter(numberCounter());
    // Claim the request first: a seat converting or cancelling it at the same moment waits here and
    // then finds it taken, so one request never makes two orders.
    QSqlQuery claim = execStatement(
        db, SqlStatement("UPDATE wo_WORequest SET RequestStatus = :converted WHERE RequestNo = :no "
                         "AND WorkOrderNo IS NULL AND (RequestStatus IS NULL OR RequestStatus NOT IN (2, 3))")
                .bind(QStringLiteral(":converted"), int(StatusConverted))
                .bind(QStringLiteral(":no"), requestNo));
    // Zero affected rows means the request is gone, already has an order, or is closed or
    // cancelled; the empty Conversion tells the caller that nothing was written.
    if (claim.numRowsAffected() != 1)
        return {};

    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT WorkType, WorkPriority, ProblemDesc, AssetNo, LocationNo, RequesterNo, "
                         "RequestNo, RequireDateTime, WorkTrade FROM wo_WORequest WHERE RequestNo = :no")
                .bind(QStringLiteral(":no"), requestNo));
    if (!q.next())
        return {};
    const QSqlRecord r = q.record();
    auto text = [&r](const char *column) { return textOrNull(r.value(QLatin1String(column)).toString()); };
    auto number = [&r](const char *column) {
        const QVariant v = r.value(QLatin1String(column));
        // A null column stays null but typed as int, so the bound parameter keeps an integer type;
        // any other value is converted to int.
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    };
    const QVariant required = DbTime::value(DbTime::toDateTime(r.value(QStringLiteral("RequireDateTime"))));

    Conversion done;
    // WorkOrderRules numbers the order, and the lambda writes the row with the number it receives.
    done.workOrderNo = WorkOrderRules::saveNewOrder(tx, db, [&](const QString &no) {
        execStatement(
            db, SqlStatement("INSERT INTO base_workorders (WorkorderNo, WorkStatus, WorkType, WorkPriority, "
                             "ProblemDescription, DateReceived, AssetNo, LocationNo, RequestorNo, RequestNo, "
                             "DateRequired, EmployeeNO, WOTrade) VALUES (:wo, :status, :type, :priority, "
                             ":problem, :received, :asset, :location, :requester, :request, :required, "
                             ":creator, :trade)")
                    .bind(QStringLiteral(":wo"), no)
                    .bind(QStringLiteral(":status"), int(WorkOrderRules::StatusNew))
                    .bind(QStringLiteral(":type"), number("WorkType"))
                    .bind(QStringLiteral(":priority"), number("WorkPriority"))
                    .bind(QStringLiteral(":problem"), text("ProblemDesc"))
                    .bind(QStringLiteral(":received"), DbTime::value(now))
                    .bind(QStringLiteral(":asset"), text("AssetNo"))
                    .bind(QStringLiteral(":location"), text("LocationNo"))
                    .bind(QStringLiteral(":requester"), text("RequesterNo"))
                    .bind(QStringLiteral(":request"), text("RequestNo"))
                    .bind(QStringLiteral(":required"), required)
                    .bind(QStringLiteral(":creator"), textOrNull(employeeNo))
                    .bind(QStringLiteral(":trade"), number("WorkTrade")));
    });
    // The order number is linked back only after the order exists; the status was already set to
    // converted by the claim.
    execStatement(db, SqlStatement("UPDATE wo_WORequest SET WorkOrderNo = :wo WHERE RequestNo = :no")
                          .bind(QStringLiteral(":wo"), done.workOrderNo)
                          .bind(QStringLiteral(":no"), requestNo));
    done.done = true;
    return done;
}

} // namespace WorkRequestRules
