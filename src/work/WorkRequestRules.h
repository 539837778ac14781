#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class TransactionGuard;

// The rules of a work request: its number, which requests may still be cancelled or turned into a
// work order, and what the conversion copies into the new order. No windows here: the request form
// calls these and tests call them directly. Database failures throw DbError.
namespace WorkRequestRules
{

// Request statuses with a fixed meaning (texts in dict_workstatus).
enum Status { StatusNew = 1, StatusClosed = 2, StatusCancelled = 3, StatusConverted = 8 };

// The number a new request holds until it is saved, and the key that opens a form on a new request.
QString newRequestPlaceholder();
QString newRequestKey();
// Ten digits, left-padded with "0"; longer numbers stay unpadded.
QString formatRequestNo(qlonglong number);

// The counter that serialises request numbering between seats (TransactionGuard::lockCounter).
QString numberCounter();
// Highest stored number + 1 ("0000000001" for the first request). Call inside the save transaction
// after lockCounter(numberCounter()).
QString NextRequestNo(QSqlDatabase db);

// Saves a new request inside the caller's transaction: takes the counter, allocates the number and
// hands it to `insert`, which writes the row with it; a number taken meanwhile by a seat that did not
// take the counter is retried with the next one. Returns the number saved.
QString saveNewRequest(TransactionGuard &tx, QSqlDatabase db,
                       const std::function<void(const QString &number)> &insert);

// The required date must be later than the received date (an empty one is left to the required-field
// check).
bool requiredDateRefused(const QDateTime &received, const QDateTime &required);

// A request without a work order whose status is neither closed nor cancelled may be cancelled or
// converted.
bool mayCancelOrConvert(int status, const QString &workOrderNo);
// The same test on the request as stored now (another seat may have changed it); false when it is gone.
bool storedMayCancelOrConvert(QSqlDatabase db, const QString &requestNo);

// What the conversion wrote.
struct Conversion {
    bool done = false; // false: the request was converted or cancelled meanwhile; nothing written
    QString workOrderNo;
};

// Turns a stored request into a work order inside the caller's transaction: the order gets the next
// work-order number, status 1, the received time `now`, the creator `employeeNo`, and the request's
// type, priority, problem, asset, location, requester, request number, required date and trade;
// nothing else. The request then holds the order's number and status 8.
Conversion ConvertToWorkOrder(TransactionGuard &tx, QSqlDatabase db, const QString &requestNo,
                              const QString &employeeNo, const QDateTime &now);

} // namespace WorkRequestRules
