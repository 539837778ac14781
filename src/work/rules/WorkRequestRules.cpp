#include "work/rules/WorkRequestRules.h"

#include "work/rules/WorkOrderRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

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

QString NextRequestNo(QSqlDatabase db)
{
    return Numbering::requests().next(db);
}

QString saveNewRequest(TransactionGuard &tx, QSqlDatabase db,
                       const std::function<void(const QString &number)> &insert)
{
    return Numbering::requests().insert(tx, db, insert);
}

bool requiredDateRefused(const QDateTime &received, const QDateTime &required)
{
    return required.isValid() && received.isValid() && required <= received;
}

bool mayCancelOrConvert(int status, const QString &workOrderNo)
{
    return workOrderNo.trimmed().isEmpty() && status != StatusClosed && status != StatusCancelled;
}

namespace
{

// Locks are taken in one order on every path: the number series (requests, then work orders), then
// the request's row (the claim, the form's edits), then what the new order brings. A seat converting
// and one cancelling the same request at once then queue on the first series instead of each holding
// what the other waits for.
void lockSeries(QSqlDatabase db, bool converting)
{
    Numbering::requests().lock(db);
    if (converting)
        Numbering::workOrders().lock(db);
}

// Sets the request's status (and what `update` adds) when the stored request may still be cancelled or
// converted (mayCancelOrConvert). The caller holds the requests' series (lockSeries): a seat converting
// or cancelling it at the same moment waits there and then finds it taken. False when it was taken.
bool claim(QSqlDatabase db, const QString &requestNo, int status, SqlStatement update = {})
{
    update.sql = QStringLiteral("UPDATE wo_WORequest SET RequestStatus = :claimedStatus") + update.sql +
                 QStringLiteral(" WHERE RequestNo = :claimedNo AND WorkOrderNo IS NULL "
                                "AND (RequestStatus IS NULL OR RequestStatus NOT IN (2, 3))");
    update.bind(QStringLiteral(":claimedStatus"), status).bind(QStringLiteral(":claimedNo"), requestNo);
    return execStatement(db, update).numRowsAffected() == 1;
}

} // namespace

Conversion ConvertToWorkOrder(TransactionGuard &tx, QSqlDatabase db, const QString &requestNo,
                              const QString &employeeNo, const QDateTime &now)
{
    lockSeries(db, true);
    // Claimed first, so one request never makes two orders.
    if (!claim(db, requestNo, StatusConverted))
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
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    };
    const QVariant required = DbTime::value(DbTime::toDateTime(r.value(QStringLiteral("RequireDateTime"))));

    Conversion done;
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
    execStatement(db, SqlStatement("UPDATE wo_WORequest SET WorkOrderNo = :wo WHERE RequestNo = :no")
                          .bind(QStringLiteral(":wo"), done.workOrderNo)
                          .bind(QStringLiteral(":no"), requestNo));
    done.done = true;
    return done;
}

// ---------------------------------------------------------------- the form's operations

QString CreateRequest(QSqlDatabase db, const std::function<void(const QString &number)> &writeRequest)
{
    TransactionGuard tx(db);
    const QString saved = saveNewRequest(tx, db, writeRequest);
    tx.commit();
    return saved;
}

bool CancelRequest(QSqlDatabase db, const Cancellation &cancellation,
                   const std::function<void()> &writeRequest)
{
    TransactionGuard tx(db);
    lockSeries(db, false);
    if (!claim(db, cancellation.requestNo, StatusCancelled,
               SqlStatement(", CancelledBy = :by, CancelledDate = :on, CancelReason = :reason")
                   .bind(QStringLiteral(":by"), textOrNull(cancellation.cancelledBy))
                   .bind(QStringLiteral(":on"), DbTime::value(cancellation.cancelledOn))
                   .bind(QStringLiteral(":reason"), textOrNull(cancellation.reason))))
        return false;
    writeRequest();
    tx.commit();
    return true;
}

Conversion ConvertRequest(QSqlDatabase db, const QString &requestNo, const QString &employeeNo,
                          const QDateTime &now, const std::function<void()> &writeRequest)
{
    TransactionGuard tx(db);
    // The series before the row the form's edits write.
    lockSeries(db, true);
    writeRequest();
    const Conversion done = ConvertToWorkOrder(tx, db, requestNo, employeeNo, now);
    if (done.done)
        tx.commit();
    return done;
}

} // namespace WorkRequestRules
