#pragma once

#include "data/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class TransactionGuard;

// Every stock movement goes through here: receipts (the Material screen, bulk receipt, goods receipt),
// issues (the Material screen, the work-order screen), returns and adjustments. Each movement, inside
// one transaction: the part is locked, its balance (receipts + returns + adjustments - issues), average
// price and "allow negative" flag are read afresh, checked, the row is written, and a receipt re-prices
// the part. No windows here: a refusal throws DbError::refused with the message key that says why
// (DbError::messageKey()); a database failure throws DbError with the engine's text. An operation then
// has kept nothing; a step leaves the rollback to its caller's guard.
//
// Transactions: an operation opens its own TransactionGuard and commits it; a step takes the caller's
// TransactionGuard & and never commits (goods receipt and the work-order screen call steps inside their
// own transaction). Locks, on every path: number series, then the document (the work order an issue or
// return names), then the part (the lock over all parts shared, then the part's own). Work that moves
// several parts in one transaction locks them all first with lockParts, so two such transactions never
// wait on each other.
namespace StockMovements
{

// Step. Takes the locks of the parts in one order (their keys, without regard to letter case), held
// until the transaction ends. SQLite: the writing transaction holds the database already.
void lockParts(TransactionGuard &tx, const QStringList &stockNos);

// Step. Takes one lock over every part, held until the transaction ends: work that moves a great many
// parts (an import) takes it in place of the parts' own locks. Every movement holds it shared beside
// its part's lock, so movements of other transactions wait for this one to end, and this one waits
// for those under way. The movements of this transaction then take no lock of their own.
void lockAllParts(TransactionGuard &tx);

// How a receipt counts the balance B it finds in the new average
//   (Bn x OldAvg + Q x P) / (Bd + Q), rounded to 4 decimals, stored at 2;
// a part with no stock (B = 0) takes the receipt price.
enum class Averaging {
    Magnitude,       // Bn = Bd = |B|: the Material screen's receipt
    Signed,          // Bn = Bd = B: the bulk receipt
    MagnitudeSigned, // Bn = |B|, Bd = B: the goods receipt against a purchase order
};

// The new average price, stored at 2 decimals; none when Bd + Q is 0 (the receipt cannot be priced).
std::optional<Money> averagePrice(Money balance, Money oldAverage, Money quantity, Money price,
                                  Averaging averaging);

// What a part holds after a movement.
struct Outcome {
    Money balance;      // receipts + returns + adjustments - issues
    Money averagePrice; // the price an issue, return or adjustment carried; a receipt's new average
};

// ---- receipts

struct Receipt {
    QString stockNo;
    QDate date;
    QString poNo;   // empty: none
    QString vendor; // supplier number; empty: none
    Money quantity; // not 0; a negative receipt lowers the balance
    Money price;    // not 0
    QString remarks;
    Averaging averaging = Averaging::Magnitude;
};

// Step. Writes the receipt row and re-prices the part (only its AvgPrice is written). Refused:
// MESSAGE_CHOOSESTOCK (no such part), MESSAGE_PLEASEINPUTDATE, MESSAGE_PLEASEINPUTQUALITY (0),
// MESSAGE_PLEASEINPUTPRICE (0), MESSAGE_AVERAGEPRICEDIVZERO (Bd + Q is 0).
Outcome receive(TransactionGuard &tx, QSqlDatabase db, const Receipt &receipt);
// Operation: receive() in a transaction of its own.
Outcome receive(QSqlDatabase db, const Receipt &receipt);

// Operation. The bulk receipt: every line in list order in one transaction, each priced with
// Averaging::Signed on the balance and average the part holds at that line, so two lines of one part
// build on each other. The parts are locked (lockParts) before the first line. Refused as receive(),
// and MESSAGE_PLEASEINPUTVENDOR for a line without a vendor; one refused line keeps nothing of any.
// Returns one outcome per line.
QVector<Outcome> receiveBulk(QSqlDatabase db, const QVector<Receipt> &lines);

// ---- issues and returns: to or from a work order, a department, or both

// How an issue guards the balance.
enum class BalanceCheck {
    FollowPart,   // the Material screen: refused below zero unless the part allows a negative balance
                  // (MESSAGE_BALANCECANTBELOWZEROR)
    NeverNegative // the work-order screen: never below zero (MESSAGE_BANLCEERROR)
};

struct Issue {
    QString stockNo;
    QDate date;
    QString workOrderNo; // empty: none
    QString department;  // empty: none
    Money quantity;      // above 0
    QString remarks;
    BalanceCheck check = BalanceCheck::FollowPart;
};

// Step. Writes the issue at the part's average price and, for a work order, sets the order's
// WOPartCost anew from its issues and returns. Refused: MESSAGE_CHOOSESTOCK, MESSAGE_PLEASEINPUTDATE,
// MESSAGE_WONOORDEPTNOINPUT (neither given, or one that does not exist), MESSAGE_QTYMUSTBEPOSITIVE,
// and the balance check's key.
Outcome issue(TransactionGuard &tx, QSqlDatabase db, const Issue &issue);
// Operation: issue() in a transaction of its own.
Outcome issue(QSqlDatabase db, const Issue &issue);

struct Return {
    QString stockNo;
    QDate date;
    QString workOrderNo; // empty: none
    QString department;  // empty: none
    Money quantity;      // above 0
    QString comment;
};

// What is still out on a return's target: the part's issues less its returns with exactly that work
// order and department (an empty one matching only rows without).
Money outstanding(QSqlDatabase db, const QString &stockNo, const QString &workOrderNo,
                  const QString &department);

// The part cost of a work order: its issues (quantity x price) less its returns, 0 when it has none.
Money workOrderPartCost(QSqlDatabase db, const QString &workOrderNo);

// Step. Writes the return at the part's average price when no more comes back than is still out on its
// target and, for a work order, sets the order's WOPartCost anew. Refused as issue() (without the
// balance check), then: MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO (nothing out), and for more than is
// out MESSAGE_RETURNQTYCANNOTMOREISSUED (work order alone) or MESSAGE_PARTSCANNOTRETURNEDWITHTHISDEPT.
Outcome returnToStock(TransactionGuard &tx, QSqlDatabase db, const Return &ret);
// Operation: returnToStock() in a transaction of its own.
Outcome returnToStock(QSqlDatabase db, const Return &ret);

// ---- adjustments

struct Adjustment {
    QString stockNo;
    QDate date;
    QString person; // the authorised person, free text
    Money quantity; // signed, not 0
    QString comment;
    bool authorised = false; // the user holds the Adjustment right
};

// Step. Writes the adjustment at the part's average price. Refused: MESSAGE_NOAHTHORISE (first),
// MESSAGE_CHOOSESTOCK, MESSAGE_PLEASEINPUTDATE, MESSAGE_PLEASEINPUTQUALITY, and
// MESSAGE_BALANCECANTBELOWZEROR when the balance would fall below zero and the part does not allow it.
Outcome adjust(TransactionGuard &tx, QSqlDatabase db, const Adjustment &adjustment);
// Operation: adjust() in a transaction of its own.
Outcome adjust(QSqlDatabase db, const Adjustment &adjustment);

} // namespace StockMovements
