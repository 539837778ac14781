#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

class TransactionGuard;

// Purchase orders: numbering by the year of the order date, lines of two kinds with their cost, the
// states an order goes through, authorisation and cancellation. No windows here: the order screens call
// these, tests call them directly.
//
// A refusal throws DbError::refused with the message key that says why (DbError::messageKey()); a
// database failure throws DbError with the engine's text. An operation opens its own TransactionGuard
// and commits it; a step takes the caller's guard and never commits. Locks: number series, then the
// order, then parts.
namespace PurchaseOrderRules
{

// The number an order holds until its first save.
QString newOrderPlaceholder();
// The key that asks an order screen for a new order.
QString newOrderKey();

// The status words an order stores, in one language; comparisons use the language in use.
struct StatusTexts {
    QString notAuthorised;   // OrderStatus of a new order
    QString noDelivery;      // DStatus of a new order
    QString authorised;      // OrderStatus once authorised
    QString active;          // Status once authorised
    QString cancelled;       // Status, OrderStatus and DStatus once cancelled
    QString completed;       // DStatus once every ordered quantity is received or cancelled
    QString partKind;        // the kind text of a stock-part line
    QString directKind;      // the kind text of a direct line
    QString received;        // Status of a receipt row
    QString partialDelivery; // DStatus while an order is partly received or cancelled
    QString fullDelivery;    // the status of a line received and cancelled in full
    // Read from the message table: 1 Chinese, 2 English.
    static StatusTexts read(QSqlDatabase db, int language);
    // Each word of the other language mapped to the same word in `language`: an order keeps the words
    // of the seat that wrote them, and a seat shows them in its own.
    static QHash<QString, QString> shownIn(QSqlDatabase db, int language);
};

// ---- the states of an order

enum class State { New, NotAuthorised, Authorised, Completed, Cancelled };

// Cancelled: a cancelling user is stored (or the cancelled word); completed: the completed word in
// OrderStatus; authorised: the flag. The flag and the user do not depend on the language the words
// were written in.
State stateOf(bool authorised, const QString &orderStatus, const QString &cancelBy, const StatusTexts &texts);

// What the order screens let the user do in a state.
struct Controls {
    bool headerEditable = false;
    bool linesEditable = false;
    bool authorise = false;
    bool cancel = false;
    bool print = false;
    bool proposals = false;
};
// `pendingLines`: the new-order screen, whose lines wait in a list until the order is saved.
Controls controlsFor(State state, bool pendingLines);

// ---- lines

enum class LineKind { Part, Direct };

// quantity x unit price, less the discount, plus the tax (percent), each step at four decimals; the
// cost stored and authorised is that rounded to two decimals.
Money lineCost(Money quantity, Money unitPrice, int discount, int tax);

struct Line {
    qlonglong id = 0; // POId; 0 for a line not stored
    LineKind kind = LineKind::Part;
    QString partNo; // stock parts only
    QString description;
    QString uom;
    Money quantity;
    Money unitPrice;
    int discount = 0;
    int tax = 0;
    QString workOrderNo; // empty: none
    Money total() const { return lineCost(quantity, unitPrice, discount, tax); }
};

// The message key that refuses the line beside the order's other lines, empty when it may be added.
// In order: a work order not open, a quantity or price not above 0, a discount or tax outside 0 to 100,
// no description, a part that does not exist, a part or direct description the order has already.
QString lineRefusal(QSqlDatabase db, const Line &line, const QVector<Line> &otherLines);

// The order's stored lines: stock parts first, by POId.
QVector<Line> orderLines(QSqlDatabase db, const QString &poNo);
// The sum of the stored lines' TotalPrice.
Money orderTotal(QSqlDatabase db, const QString &poNo);

// ---- the header

struct Header {
    QString orderBy;
    QString reqBy;
    QString supplier;
    QString costCenter;
    QString delTo;
    QString invTo;
    int payTerms = 0; // PayID; 0: none
    std::optional<Money> deliveryCharge;
    QDate orderDate;
    QDate expDate;
    QString notes;
};

// The column of the first required field left empty (Supplier, OrderDate, ExpDate, PayTerms, DelTo,
// InvTo), empty when all are given.
QString missingField(const Header &header);
// An expected delivery before the order date.
bool expectedDateRefused(const QDate &orderDate, const QDate &expDate);

// ---- operations

// Operation. Numbers the order by the year of its order date, writes the header (not authorised, no
// delivery) and its lines in one transaction; returns the number. Refused: MESSAGE_NEEDDATA (text():
// the column), MESSAGE_PO_DCHARGESINVALID (a delivery charge below 0),
// MESSAGE_ERROR_EXPDATESHOULDLARGERORDERD, MESSAGE_PLEASEINPUTDETAILPURCHASE (no lines,
// unless allowed), a line's refusal, MESSAGE_PO_YEARFULL (the year has 99 999 orders).
QString CreateOrder(QSqlDatabase db, const Header &header, const QVector<Line> &lines,
                    const StatusTexts &texts, bool allowNoLines = false);

// Operation. Writes the header of an order that is not authorised, completed or cancelled. Refused as
// CreateOrder, and MESSAGE_PO_NOTEDITABLE.
void SaveHeader(QSqlDatabase db, const QString &poNo, const Header &header, const StatusTexts &texts);

// Operations on the lines of a stored order that is not authorised, completed or cancelled (else
// MESSAGE_PO_NOTEDITABLE). A refused line leaves the order as it was.
qlonglong AddLine(QSqlDatabase db, const QString &poNo, const Line &line, const StatusTexts &texts);
// The stored line `line.id` of kind `storedKind` takes the new values (and kind).
void ReplaceLine(QSqlDatabase db, const QString &poNo, LineKind storedKind, const Line &line,
                 const StatusTexts &texts);
void DeleteLine(QSqlDatabase db, const QString &poNo, LineKind kind, qlonglong id, const StatusTexts &texts);

// Operation. The approver's password is checked, then, in one transaction under the order's lock: the
// order is still neither authorised nor cancelled, has lines, the approver holds the purchase-order
// right, and the total of the stored lines does not exceed the approver's limit (none: 0). Writes the
// authorisation with that total. Refused: MESSAGE_INPURTUSER, MESSAGE_INPURTPASSWORD,
// MESSAGE_INVALIDPASSWORD, MESSAGE_PO_NOTEDITABLE, MESSAGE_PO_NOLINES,
// MESSAGE_PERSONNOTELIGABLETOAUTHORIZE, MESSAGE_AHTORIZEAMOUNTLESS. Returns the total authorised.
Money Authorise(QSqlDatabase db, const QString &poNo, const QString &approverNo, const QString &password,
                const StatusTexts &texts);

// Whether goods were received or lines cancelled against the order.
bool hasReceipts(QSqlDatabase db, const QString &poNo);

// Operation. Cancels the order in one transaction under its lock: an authorised order only with the
// user's password and while it has no receipt rows. Writes the cancelled word into the three statuses,
// the user and the day. Refused: MESSAGE_PO_NOTEDITABLE (cancelled or completed already),
// MESSAGE_INPURTPASSWORD, MESSAGE_INVALIDPASSWORD, MESSAGE_DATAISEXISTSINRECEIVEFORM.
void Cancel(QSqlDatabase db, const QString &poNo, const QString &userNo, const QString &password,
            const StatusTexts &texts);

// Step. Holds the order until the transaction ends (receiving, cancelling and authorising one order
// never interleave); false when there is no such order.
bool lockOrder(TransactionGuard &tx, QSqlDatabase db, const QString &poNo);

// ---- reorder proposals

enum class Priority { Normal, High };
// The parts at or below their reorder level and above their minimum (Normal), or at or below their
// minimum (High), over the stock balance: StockNo, StockDescription, Balance, UOM, the level, MaxLevel,
// Reorder (MaxLevel - Balance), Price (the average price). Levels left empty count as 0.
SqlStatement proposalStatement(Priority priority);
// A proposal's line: the reorder quantity at the average price, no discount, tax or work order.
Line proposalLine(const QString &partNo, const QString &description, const QString &uom, Money reorder,
                  Money price);
// The key that refuses adding the proposal to an order with these lines: the part is on the order
// (MESSAGE_THISPARTHASBEENSELECTED), nothing to order (MESSAGE_PO_PROPOSALNOQTY), no price
// (MESSAGE_PO_PROPOSALNOPRICE); empty when it may be added.
QString proposalRefusal(const Line &line, const QVector<Line> &orderLines);

} // namespace PurchaseOrderRules
