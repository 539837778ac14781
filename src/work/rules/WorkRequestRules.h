#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class TransactionGuard;

// The rules of a work request: its number, which requests may still be cancelled or turned into a
// work order, and what the conversion copies into the new order. No windows here: the request form
// calls these and tests call them directly. Database failures throw DbError.
//
// Transactions: an operation a form calls opens its own TransactionGuard, commits it, and returns a
// result (or throws DbError after the guard has rolled back); a step that other operations call inside
// their transaction takes the caller's TransactionGuard & and never commits. Locks, on every path: the
// requests' series, then the work orders' series, then the request's row, then the order's rows.
namespace WorkRequestRules
{

// Request statuses with a fixed meaning (texts in dict_workstatus).
enum Status { StatusNew = 1, StatusClosed = 2, StatusCancelled = 3, StatusConverted = 8 };

// The number a new request holds until it is saved, and the key that opens a form on a new request.
QString newRequestPlaceholder();
QString newRequestKey();
// Highest stored number + 1 ("0000000001" for the first request), of Numbering::requests(). For
// showing: a saved request takes its number in saveNewRequest.
QString NextRequestNo(QSqlDatabase db);

// Step. Saves a new request inside the caller's transaction: allocates the number under the series' lock and
// hands it to `insert`, which writes the row with it; a number taken meanwhile by a seat that did not
// take the lock is retried with the next one. Returns the number saved.
QString saveNewRequest(TransactionGuard &tx, QSqlDatabase db,
                       const std::function<void(const QString &number)> &insert);

// The required date must be later than the received date (an empty one is left to the required-field
// check).
bool requiredDateRefused(const QDateTime &received, const QDateTime &required);

// A request without a work order whose status is neither closed nor cancelled may be cancelled or
// converted.
bool mayCancelOrConvert(int status, const QString &workOrderNo);

// What the conversion wrote.
struct Conversion {
    bool done = false; // false: the request was converted or cancelled meanwhile; nothing written
    QString workOrderNo;
};

// Step. Turns a stored request into a work order inside the caller's transaction: the order gets the next
// work-order number, status 1, the received time `now`, the creator `employeeNo`, and the request's
// type, priority, problem, asset, location, requester, request number, required date and trade;
// nothing else. The request then holds the order's number and status 8.
Conversion ConvertToWorkOrder(TransactionGuard &tx, QSqlDatabase db, const QString &requestNo,
                              const QString &employeeNo, const QDateTime &now);

// ---- the operations of the request form
// The form's own record is written by the caller's `writeRequest`, inside the transaction, with every
// field the form holds.

// Operation. A new request: its number is allocated (saveNewRequest) and `writeRequest` writes the row
// with it. Returns the number.
QString CreateRequest(QSqlDatabase db, const std::function<void(const QString &number)> &writeRequest);

struct Cancellation {
    QString requestNo;
    QString cancelledBy;
    QDate cancelledOn;
    QString reason;
};
// Operation. Claims the request as cancelled (status 3, who, when, why) when it may still be cancelled,
// then `writeRequest` writes the form's other edits. False when another seat converted or cancelled it
// meanwhile: nothing is written.
bool CancelRequest(QSqlDatabase db, const Cancellation &cancellation,
                   const std::function<void()> &writeRequest);

// Operation. `writeRequest` writes the form's unsaved edits, then the request becomes a work order
// (ConvertToWorkOrder). When the request was taken meanwhile nothing is stored, the edits neither.
Conversion ConvertRequest(QSqlDatabase db, const QString &requestNo, const QString &employeeNo,
                          const QDateTime &now, const std::function<void()> &writeRequest);

} // namespace WorkRequestRules
