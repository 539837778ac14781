#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class TransactionGuard;

// The record rules of a work order that every writer of base_workorders follows (the work-order
// screen, request conversion, PM generation). No windows here: tests call these directly. Every
// function throws DbError on a database failure.
//
// Transactions: an operation a form calls opens its own TransactionGuard, commits it, and returns a
// result (or throws DbError after the guard has rolled back); a step that other operations call inside
// their transaction takes the caller's TransactionGuard & and never commits. The steps are here; the
// operations of the work-order screen are in WorkOrderSave.h and WorkOrderClosing.h.
namespace WorkOrderRules
{

// Status and type codes with a fixed meaning.
enum Status { StatusNew = 1, StatusClosed = 2, StatusCancelled = 3, StatusInProgress = 7 };
enum Type { TypePreventive = 2, TypeCorrective = 3, TypePreventiveEditable = 7 };

// "0000000000": the number a new order holds until it is saved.
QString newOrderPlaceholder();
// Highest stored number + 1 ("0000000001" for the first order), of Numbering::workOrders(). For
// showing: a saved order takes its number in saveNewOrder.
QString NextWorkOrderNo(QSqlDatabase db);

// Step. Saves a new order inside the caller's transaction: allocates the number under the series' lock and
// hands it to `insert`, which writes the row (and its child rows) with it. Should a number collide
// anyway (a seat that did not take the lock), the insert is undone to a savepoint and retried with the
// next number, a few times at most. Returns the number saved.
QString saveNewOrder(TransactionGuard &tx, QSqlDatabase db,
                     const std::function<void(const QString &number)> &insert);

// Status history: eight-digit sequence (highest + 1) followed by the two-digit year of `today`.
QString NextStatusAuditId(QSqlDatabase db, const QDate &today);
// Step. One status-history row.
void RecordStatusChange(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo, int status,
                        const QString &employeeNo, const QDate &today);
// Step. Who cancelled and when; a failure of this row does not stop the save (it runs under a savepoint).
void RecordCancellation(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo,
                        const QString &employeeNo, const QDate &today);

// A preventive order whose next PM is planned from its actual completion (a schedule of kind "2",
// or a meter of PM type 1) cannot be cancelled.
bool cancellationBlockedByActualSchedule(QSqlDatabase db, const QString &pmType, const QString &pmNo);

// Hours between the actual dates, negative when the end is before the start.
double downTimeHours(const QDateTime &start, const QDateTime &end);

// The highest recorded reading of a meter, or none.
std::optional<double> readingAtGeneration(QSqlDatabase db, const QString &meterNo);
// The meter test at closing: an incremental meter ("2") needs both readings, and the one after the
// work may not be below the one at generation.
bool meterReadingRefused(const QString &meterType, std::optional<double> atGeneration,
                         std::optional<double> afterWork);

// Closing a preventive order writes back to its source so the next due point follows the actual
// completion: a time-based schedule of kind "2" gets ActualCompDate and NextDate; a meter of PM type
// 1 gets its last reading, next increment and, when time-based, its dates and the next dates of its
// extra tasks (end + FreqUnits × Frequency × MSeq days). Step of the closing.
struct ClosedPreventiveOrder {
    QString pmType; // "1" schedule, "2" meter
    QString pmNo;
    QDateTime actualEnd;
    std::optional<double> meterReading; // PMMetReading
    QString actCompPMReadingText = QStringLiteral("Yes");
};
void UpdatePmSourceAtClose(TransactionGuard &tx, QSqlDatabase db, const ClosedPreventiveOrder &order);

// ---- the work-order screen's rules

// A refusal: the message key to show and the field that gets the focus; empty key = accepted.
struct Refusal {
    QString key;
    QString field;
    bool accepted() const { return key.isEmpty(); }
};

// Saving an edited order: the actual end may not be before the actual start.
Refusal saveDateRefusal(const QDateTime &actualStart, const QDateTime &actualEnd);
// Closing: both actual dates are needed and the start may not be after the end.
Refusal closeDateRefusal(const QDateTime &actualStart, const QDateTime &actualEnd);

// What choosing a status on the closing tab does to the order's other fields and controls.
struct StatusEffect {
    bool clearActualDates = false; // status 2 on an order that is not of type 7
    bool clearCloser = false;      // back to 1 from 1 or 2: the closing is undone
    bool setCloser = false;        // status 2: the user closes it
    bool actualDatesEditable = false;
    bool calcActualEnabled = false;
    bool closeButton = false;       // "Close WO" instead of "Save"
    bool pmTargetsEditable = false; // status 2 on a type-7 order
};
StatusEffect statusChangeEffect(int previous, int next, int type);

// Hours between the actual dates as the closing tab shows them ("%.2f").
QString downTimeText(const QDateTime &start, const QDateTime &end);
// The first labour start and the last labour end of an order (invalid when none).
std::pair<QDateTime, QDateTime> actualDatesFromLabour(QSqlDatabase db, const QString &workOrderNo);

// An assignment of a technician: employee chosen, valid start and end, end not before start.
Refusal assignmentRefusal(const QString &employeeNo, const QDateTime &start, const QDateTime &end);
struct Assignment {
    qlonglong id = 0; // AssId; 0 for a row not yet stored
    QString employeeNo;
    QString employeeName;
    QDateTime start;
    QDateTime end;
};
void insertAssignment(QSqlDatabase db, const QString &workOrderNo, const Assignment &a);
void deleteAssignment(QSqlDatabase db, qlonglong assId);
QVector<Assignment> assignments(QSqlDatabase db, const QString &workOrderNo);
// Step. The rows kept on screen for an order saved just now: replaces the order's assignments.
void writeAssignments(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo,
                      const QVector<Assignment> &rows);

// The meter of a meter-based order shows both readings when it is a PM-type-1 incremental meter.
bool meterShowsReadings(QSqlDatabase db, const QString &pmType, const QString &pmNo);
// The MeterType of a meter ("" when there is none).
QString meterType(QSqlDatabase db, const QString &meterNo);
// Whether an asset has meters (the "Meter Reading" button of a closing order).
bool assetHasMeters(QSqlDatabase db, const QString &assetNo);

} // namespace WorkOrderRules

// ---- many orders at once (PM generation)
namespace WorkOrderRules
{
// One status-history row per order, with consecutive identifiers, in a few multi-row statements.
void RecordNewOrdersStatus(QSqlDatabase db, const QStringList &workOrderNos, int status,
                           const QString &employeeNo, const QDate &today);
} // namespace WorkOrderRules
