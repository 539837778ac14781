#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <QDate>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class TransactionGuard;

// Goods received against authorised purchase orders, and lines cancelled. Every receipt or cancellation
// of a line is one dict_trans row (a receipt's quantity above 0, a cancellation's below 0); the first
// gives the order its goods-receipt number (GRN); each moves the order's delivery status. A stock-part
// receipt puts the quantity into stock and re-prices the part through the stock service; a direct
// line's receipt charges the work order it was bought for. No windows here: the receiving screens call
// these, tests call them directly.
//
// Each action is one operation in one transaction: the order is locked, its lines' balances are read
// afresh under that lock (two seats cannot receive the same balance twice), then rows, stock, prices,
// the work-order charge, hand quantities and statuses are written together. A refusal throws
// DbError::refused with the message key that says why; a database failure throws DbError. Either way
// nothing was kept. Locks: GRN series, then the order, then the work order, then parts.
//
// Status words are stored in the language of the seat that wrote them; they are recognised in either.
namespace Receiving
{

// The status words of both languages, for recognising what another seat wrote.
struct Words {
    PurchaseOrderRules::StatusTexts current; // written by this seat
    QStringList received, cancelled, completed;
    static Words read(QSqlDatabase db, int language);
    bool isReceived(const QString &status) const { return received.contains(status); }
    bool isCancelled(const QString &status) const { return cancelled.contains(status); }
    bool isCompleted(const QString &status) const { return completed.contains(status); }
};

// ---- what has arrived

struct LineBalance {
    qlonglong id = 0; // POId, or POReqId for an order made from a purchase request
    PurchaseOrderRules::LineKind kind = PurchaseOrderRules::LineKind::Part;
    QString partNo; // stock parts only
    QString description;
    QString uom;
    QString workOrderNo; // empty: none
    Money ordered;
    Money unitPrice;
    int discount = 0;
    Money received;  // sum of the receipt rows
    Money cancelled; // sum of the cancellation rows (0 or below)
    QDate lastReceived;
    Money balance() const { return ordered - received + cancelled; }
};

// The lines received against: the order's own lines, or those of the purchase request it was made
// from; stock parts first, by id. Rows are told apart by their status words (either language).
QVector<LineBalance> lineBalances(QSqlDatabase db, const QString &poNo);
QVector<LineBalance> lineBalances(QSqlDatabase db, const QString &poNo, const Words &words);

struct OrderSummary {
    QDate lastReceived; // invalid: nothing received or cancelled yet
    Money ordered, received, cancelled;
    Money balance() const { return ordered - received + cancelled; }
    bool complete() const { return ordered == received - cancelled; }
};
OrderSummary orderSummary(const QVector<LineBalance> &lines);

enum class LineStatus { NoDelivery, PartialDelivery, FullDelivery, Cancelled };
// Open lines: no delivery while the balance is the whole order, else partial; closed lines: full
// delivery when anything was ordered, else cancelled.
LineStatus lineStatus(const LineBalance &line);
// The message key of the status.
const char *lineStatusKey(LineStatus status);

// "Receive Item"'s price: the unit price less the discount, four decimals.
Money netUnitPrice(Money unitPrice, int discount);

// GRN numbers: ten digits, the first "0000000001".
QString formatGrn(qlonglong number);

// ---- receiving

struct Receipt {
    QString poNo;
    qlonglong lineId = 0;
    PurchaseOrderRules::LineKind kind = PurchaseOrderRules::LineKind::Part;
    Money quantity; // above 0, not above the balance
    Money price;    // above 0
    QDate receivedDate;
    QString doNo;
    QString invoiceNo;
    QDate invoiceDate; // invalid: none
    QString remarks;
};

// A direct line whose work order is closed or cancelled (status 2 or 3): the screen asks whether to
// charge it before the transaction begins.
struct ClosedWorkOrder {
    qlonglong lineId = 0;
    QString workOrderNo;
    QString statusName; // the order's status as the work-status dictionary names it
};
// Of these direct lines (the open lines of the order when `lineIds` is empty), those whose work order
// is closed or cancelled. The dictionary holds one name per status, whatever `language`.
QVector<ClosedWorkOrder> closedWorkOrders(QSqlDatabase db, const QString &poNo, int language,
                                          const QVector<qlonglong> &lineIds = {});

// The message key that refuses the receipt before anything is written, in the order the screen asks:
// MESSAGE_POREC_ENTERRECITEMQTY (quantity 0), MESSAGE_QTYMUSTBEPOSITIVE (below 0),
// MESSAGE_PROEC_QTYLARGERTHANBALANCE, MESSAGE_POREC_ENTERRECDATE, MESSAGE_POREC_RECDATELARGER (before
// the order date), MESSAGE_POREC_SUPPLIERDATE (invoice before the order date),
// MESSAGE_POREC_SUPPDATESMALLERTHENRECDATE, MESSAGE_POREC_ENTERPRICE (price 0),
// MESSAGE_PO_PRICEMUSTBEPOSITIVE (below 0). Empty: accepted.
QString receiptRefusal(const Receipt &receipt, const QDate &orderDate, Money balance);

struct Outcome {
    QString grnNo;          // the order's GRN
    QString deliveryStatus; // the DStatus written
    bool completed = false;
};

// Operation. Receives one line: the checks above (the balance read under the order's lock), the
// receipt row, the work-order charge unless `chargeWorkOrder` is false (the user answered No to
// the closed-order question), the GRN when the order has none, the stock receipt and re-pricing of a
// stock part (MESSAGE_AVERAGEPRICEDIVZERO when it cannot be priced), the hand quantity, and the delivery
// status of the order and of its purchase request. Refused also: MESSAGE_POREC_ORDERNOTOPEN (the order
// is not authorised or was cancelled), MESSAGE_PO_LINEGONE (no such line).
Outcome ReceiveItem(QSqlDatabase db, const Receipt &receipt, const Words &words, bool chargeWorkOrder = true);

struct ReceiveAllEntry {
    QString poNo;
    QDate receivedDate;
    QString doNo;
    QString invoiceNo;
    QDate invoiceDate;
    QString remarks;
};
// MESSAGE_POREC_ALL_ENTERDATE, MESSAGE_POREC_RECDATELARGER, MESSAGE_POREC_ALL_SUPPDATELARGER,
// MESSAGE_POREC_ALL_SUPPDATELARGERTHENREC. Empty: accepted.
QString receiveAllRefusal(const ReceiveAllEntry &entry, const QDate &orderDate);

// Operation. Receives the balance of every open line in grid order, each at its unit price less its
// discount, as ReceiveItem does. Refused: MESSAGE_POREC_ORDERNOTOPEN, MESSAGE_POREC_ALL_COMPLETED
// (completed in either language, or nothing open), the checks above, MESSAGE_POREC_ENTERPRICE (an open
// line without a price). `skipCharge`: the direct lines whose closed work order the user chose not to charge.
Outcome ReceiveAll(QSqlDatabase db, const ReceiveAllEntry &entry, const Words &words,
                   const QSet<qlonglong> &skipCharge = {});

struct Cancellation {
    QString poNo;
    qlonglong lineId = 0;
    PurchaseOrderRules::LineKind kind = PurchaseOrderRules::LineKind::Part;
    Money quantity; // above 0, not above the balance
    QDate date;
    QString reasons;
};
// MESSAGE_POCAN_ENTERQTY (0), MESSAGE_QTYMUSTBEPOSITIVE (below 0), MESSAGE_POCAN_LARGERTHANQTY,
// MESSAGE_POCAN_CANDATE, MESSAGE_POCAN_CANDATELARGER. Empty: accepted.
QString cancellationRefusal(const Cancellation &cancellation, const QDate &orderDate, Money balance);

// Operation. Writes the cancellation row, the GRN when missing and the delivery statuses; stock,
// prices and hand quantities are left alone. Refused also: MESSAGE_POREC_ORDERNOTOPEN,
// MESSAGE_PO_LINEGONE.
Outcome CancelItem(QSqlDatabase db, const Cancellation &cancellation, const Words &words);

// ---- lists

// PONo, GRNNo, MasterPRNo, Date, SupplierName, TotalAmount, DStatus: authorised orders not cancelled,
// by PONo. The view's condition and the search's apply together ("&Search" uses View::All).
struct ReceivingFilter {
    enum class View { Open, All, ReadyForInvoicing };
    View view = View::Open;
    QString poNo, supplierName, deliveryStatus, grnNo; // contained, escaped
    QDate authorisedFrom, authorisedTo;                // either may be invalid
};
SqlStatement receivingList(const ReceivingFilter &filter, const Words &words);

// Every row of one order: PartNo (direct rows: the direct kind text), Description, Status, Qty,
// UnitPrice, RecDate, DoNo, InvoiceNo, InvoiceDate, Remark.
SqlStatement orderTransactions(const QString &poNo, const QString &directText);

// The transaction view: PONO, OrderDate, PartNo, PartDesc, Status, Qty, UnitPrice, RecDate, DoNo, GRNNo,
// in one statement (direct rows: "(Direct Issue)" and the line's description). A status matches its
// word in either language.
struct TransactionFilter {
    QString partNo;           // empty: all
    QDate orderFrom, orderTo; // whole days; either may be invalid
    QString status;           // empty: all
};
SqlStatement transactions(const TransactionFilter &filter);

} // namespace Receiving
