/*
 * Records goods received and quantities cancelled against purchase order lines, and builds the
 * queries that list orders and their receipt rows. Each action (ReceiveItem, ReceiveAll,
 * CancelItem) opens a transaction and calls lockForAction, which holds the GRN series when needed,
 * then the order, and reads each line's ordered, received and cancelled totals by summing the
 * order's dict_trans rows. The request is checked against those balances under the lock. Work
 * orders and then parts are locked, a GRN is given, and rows, stock and hand quantities are
 * written. finish then stores the resulting delivery status before the commit. Words carries the
 * status texts of both languages, so rows written from a seat of either language are counted.
 */
#include "purchasing/rules/Receiving.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "inventory/rules/StockMovements.h"
#include "work/rules/WorkOrderBookings.h"
#include "work/rules/WorkOrderRules.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace Receiving
{

using PurchaseOrderRules::LineKind;

namespace
{

// Throws instead of returning, which lets callers such as findLine end without a return statement;
// the key and text both go into DbError::refused.
[[noreturn]] void refuse(const QString &key, const QString &text)
{
    throw DbError::refused(key, text);
}

// An empty key means the check passed and nothing happens; otherwise the text names what was
// refused and the key, e.g. "The receipt was refused (MESSAGE_POREC_ENTERPRICE)."
void refuseIfAny(const QString &key, const QString &what)
{
    if (!key.isEmpty())
        refuse(key, QStringLiteral("%1 was refused (%2).").arg(what, key));
}

// An invalid date counts as no date, so the other one wins; folding over rows without a date keeps
// the latest real one, and two invalid dates give an invalid result.
QDate later(const QDate &a, const QDate &b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return std::max(a, b);
}

// The order as it stands (under its lock, when the caller holds it).
struct Order {
    // False when no order row has the number; every other field then keeps its default.
    bool found = false;
    QString poNo; // as stored
    QDate orderDate;
    QString supplier;
    QString masterPrNo;
    QString grnNo;
    // Delivery status word, written by finish and compared against the cancelled and completed
    // words.
    QString dStatus;
    QString orderStatus;
    // Any non-empty value makes lockForAction refuse the order.
    QString cancelBy;
    // The isYes reading of the Authorise column; an unauthorised order is refused by
    // lockForAction.
    bool authorised = false;
};

// Reads the header with one query and takes no lock of its own; lockForAction calls it only after
// PurchaseOrderRules::lockOrder succeeds.
Order readOrder(QSqlDatabase db, const QString &poNo)
{
    Order o;
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT PONo, OrderDate, Supplier, MasterPRNo, GRNNo, DStatus, "
                                       "OrderStatus, CancelBy, Authorise FROM wo_PurchaseOrder "
                                       "WHERE PONo = :no")
                              .bind(QStringLiteral(":no"), poNo));
    // An unknown number gives an Order with found false instead of throwing, so lineBalances and
    // closedWorkOrders can return empty.
    if (!q.next())
        return o;
    o.found = true;
    o.poNo = q.value(0).toString();
    o.orderDate = DbTime::toDate(q.value(1));
    o.supplier = q.value(2).toString();
    o.masterPrNo = q.value(3).toString();
    o.grnNo = q.value(4).toString();
    o.dStatus = q.value(5).toString();
    o.orderStatus = q.value(6).toString();
    o.cancelBy = q.value(7).toString();
    o.authorised = isYes(q.value(8));
    return o;
}

// An order made from a purchase request keeps its lines on the request, so this flag picks the
// line tables in readLines, the PODR value in insertRow and the rows counted in addRows.
bool fromRequest(const Order &o)
{
    return !o.masterPrNo.isEmpty();
}

// The lines received against, without their rows: the order's own, or its purchase request's.
QVector<LineBalance> readLines(QSqlDatabase db, const Order &o)
{
    // Both branches give the same column layout: part lines as kind 0, direct lines as kind 1 with
    // a null part number, ordered by kind then id; :no and :no2 carry the same number as two
    // separate placeholders.
    SqlStatement st =
        fromRequest(o)
            ? SqlStatement("SELECT 0 AS Kind, POReqId, PartNo, PartDesc, UOM, WONo, Qty, UnitPrice, Disc "
                           "FROM po_PORequestInv WHERE POReqNo = :no "
                           "UNION ALL SELECT 1, POReqId, NULL, DirectDesc, UOM, WONo, Qty, UnitPrice, Disc "
                           "FROM po_PORequestDirect WHERE POReqNo = :no2 ORDER BY 1, 2")
                  .bind(QStringLiteral(":no"), o.masterPrNo)
                  .bind(QStringLiteral(":no2"), o.masterPrNo)
            : SqlStatement("SELECT 0 AS Kind, POId, PartNo, PartDesc, UOM, WONo, Qty, UnitPrice, Disc "
                           "FROM po_POInv WHERE PONo = :no "
                           "UNION ALL SELECT 1, POId, NULL, DirectDesc, UOM, WONo, Qty, UnitPrice, Disc "
                           "FROM po_PODirect WHERE POno = :no2 ORDER BY 1, 2")
                  .bind(QStringLiteral(":no"), o.poNo)
                  .bind(QStringLiteral(":no2"), o.poNo);
    QVector<LineBalance> lines;
    QSqlQuery q = execStatement(db, st);
    while (q.next()) {
        LineBalance l;
        // received, cancelled and lastReceived stay at their defaults here; addRows fills them in.
        l.kind = q.value(0).toInt() == 0 ? LineKind::Part : LineKind::Direct;
        l.id = q.value(1).toLongLong();
        l.partNo = q.value(2).toString();
        l.description = q.value(3).toString();
        l.uom = q.value(4).toString();
        l.workOrderNo = q.value(5).toString();
        l.ordered = Money::fromVariant(q.value(6));
        l.unitPrice = Money::fromVariant(q.value(7));
        l.discount = q.value(8).toInt();
        lines << l;
    }
    return lines;
}

// Adds up the order's receipt and cancellation rows per line, in fixed point. A row is told by its
// status word in either language; a word the message table no longer holds goes by its sign.
void addRows(QSqlDatabase db, const Order &o, QVector<LineBalance> &lines, const Words &words)
{
    // Keyed by kind as well as id because a part line and a direct line can share an id.
    QHash<QPair<int, qlonglong>, int> index;
    for (int i = 0; i < lines.size(); ++i)
        index.insert({lines[i].kind == LineKind::Part ? 0 : 1, lines[i].id}, i);
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT POItemId, DirectOrPart, Qty, Status, RecDate, PODR FROM dict_trans "
                         "WHERE PONO = :no")
                .bind(QStringLiteral(":no"), o.poNo));
    const bool request = fromRequest(o);
    while (q.next()) {
        // Only rows written in the order's current mode count; a row whose PODR flag differs
        // refers to the other set of line tables.
        if (isYes(q.value(5)) != request)
            continue;
        const auto at = index.constFind({isYes(q.value(1)) ? 1 : 0, q.value(0).toLongLong()});
        // Rows for lines no longer on the order are ignored.
        if (at == index.constEnd())
            continue;
        LineBalance &l = lines[*at];
        const Money qty = Money::fromVariant(q.value(2));
        const QString status = q.value(3).toString();
        // A known word decides; otherwise the sign does. Example: an unknown status with quantity
        // 5 counts as received, one with -3 as cancelled. CancelItem stores its rows negative, so
        // its rows lower the cancelled total.
        const bool received = words.isReceived(status) || (!words.isCancelled(status) && qty > Money());
        if (received)
            l.received += qty;
        else
            l.cancelled += qty;
        // Receipts and cancellations both move the last date.
        l.lastReceived = later(l.lastReceived, DbTime::toDate(q.value(4)));
    }
}

// Lines come first, then their rows, so a row can only land on a line that readLines returned.
QVector<LineBalance> balancesOf(QSqlDatabase db, const Order &o, const Words &words)
{
    QVector<LineBalance> lines = readLines(db, o);
    addRows(db, o, lines, words);
    return lines;
}

// The returned pointer points into lines and stays valid only while the vector is not resized; a
// line removed since it was shown ends in a MESSAGE_PO_LINEGONE refusal.
LineBalance *findLine(QVector<LineBalance> &lines, LineKind kind, qlonglong id)
{
    for (LineBalance &l : lines)
        if (l.kind == kind && l.id == id)
            return &l;
    refuse(QStringLiteral("MESSAGE_PO_LINEGONE"), QStringLiteral("The line is no longer on the order."));
}

// One action on an order: the GRN series is held first when the order may still need its number, then
// the order; its header and the balances of its lines are read under that lock.
struct Locked {
    Order order;
    QVector<LineBalance> lines;
    // Set once the GRN series lock is taken in this transaction, so giveGrn does not take it a
    // second time.
    bool seriesHeld = false;
};

// Locks are taken as series, then order; ReceiveItem and ReceiveAll add work orders and parts only
// after this returns.
Locked lockForAction(TransactionGuard &tx, QSqlDatabase db, const QString &poNo, const Words &words)
{
    Locked l;
    // A GRN once given never changes, so only an order without one needs the series.
    if (firstValue(db, SqlStatement("SELECT GRNNo FROM wo_PurchaseOrder WHERE PONo = :no")
                           .bind(QStringLiteral(":no"), poNo))
            .toString()
            .isEmpty()) {
        Numbering::goodsReceipts().lock(db);
        l.seriesHeld = true;
    }
    // When lockOrder returns false, the order stays unread with found false, and the refusal below
    // follows.
    if (PurchaseOrderRules::lockOrder(tx, db, poNo))
        l.order = readOrder(db, poNo);
    const Order &o = l.order;
    // Not found, unauthorised, cancelled by someone, or carrying a cancelled word in either
    // status: each gives the same refusal key.
    if (!o.found || !o.authorised || !o.cancelBy.isEmpty() || words.isCancelled(o.orderStatus) ||
        words.isCancelled(o.dStatus))
        refuse(QStringLiteral("MESSAGE_POREC_ORDERNOTOPEN"),
               QStringLiteral("Purchase order %1 is not authorised or was cancelled.").arg(poNo));
    // Balances are read after the order lock, so the checks against them see rows committed by
    // earlier actions on this order.
    l.lines = balancesOf(db, o, words);
    return l;
}

// Gives the order the next GRN when it has none.
void giveGrn(QSqlDatabase db, Locked &l)
{
    // A GRN once set is kept, so later receipts and cancellations against the order reuse it.
    if (!l.order.grnNo.isEmpty())
        return;
    const NumberSeries &series = Numbering::goodsReceipts();
    // Taken here only when lockForAction did not take it.
    if (!l.seriesHeld) {
        series.lock(db);
        l.seriesHeld = true;
    }
    const QString grn = series.next(db);
    execStatement(db, SqlStatement("UPDATE wo_PurchaseOrder SET GRNNo = :grn WHERE PONo = :no")
                          .bind(QStringLiteral(":grn"), grn)
                          .bind(QStringLiteral(":no"), l.order.poNo));
    // Stored on l.order as well, so finish reports the number in Outcome.
    l.order.grnNo = grn;
}

// Uses the database clock rather than the client's, formatted HH:mm:ss for the RecTime column; the
// lists below sort rows by RecDate, then RecTime.
QString serverTime(QSqlDatabase db)
{
    return DbTime::toDateTime(firstValue(db, SqlStatement("SELECT karv_now()")))
        .time()
        .toString(QStringLiteral("HH:mm:ss"));
}

// Holds a work order (the document, before any part) until the transaction ends, whatever its status.
void lockWorkOrder(QSqlDatabase db, const QString &workOrderNo)
{
    // Setting WODICost to itself changes nothing, but makes the database hold a row lock on the
    // work order until the transaction ends.
    execStatement(db, SqlStatement("UPDATE base_workorders SET WODICost = WODICost WHERE WorkorderNo = :wo")
                          .bind(QStringLiteral(":wo"), workOrderNo));
}

// One dict_trans row to write. Receipts fill every field; cancellations fill only quantity, date,
// status and remarks, leaving the price at its default and the invoice fields empty.
struct Row {
    Money quantity; // signed: below 0 for a cancellation
    Money price;
    QDate date;
    QString status;
    QString doNo, invoiceNo, remarks;
    QDate invoiceDate;
};

// PODR records whether the order came from a request, which is how addRows and kRowLines later
// find the right line table; DirectOrPart is stored from the line kind.
void insertRow(QSqlDatabase db, const Order &o, const LineBalance &line, const Row &r, const QString &time)
{
    execStatement(db,
                  SqlStatement("INSERT INTO dict_trans (PONO, Qty, POItemId, PartNo, PartDesc, UnitPrice, "
                               "DirectOrPart, RecDate, RecTime, Status, InvoiceNo, InvoiceDate, Remark, "
                               "DoNo, PODR) VALUES (:po, :qty, :item, :part, :desc, :price, :direct, "
                               ":date, :time, :status, :inv, :invDate, :remark, :do, :podr)")
                      .bind(QStringLiteral(":po"), o.poNo)
                      .bind(QStringLiteral(":qty"), r.quantity.toVariant())
                      .bind(QStringLiteral(":item"), line.id)
                      .bind(QStringLiteral(":part"), textOrNull(line.partNo))
                      .bind(QStringLiteral(":desc"), textOrNull(line.description))
                      .bind(QStringLiteral(":price"), r.price.toVariant())
                      .bind(QStringLiteral(":direct"), yesNoValue(line.kind == LineKind::Direct))
                      .bind(QStringLiteral(":date"), DbTime::value(r.date))
                      .bind(QStringLiteral(":time"), time)
                      .bind(QStringLiteral(":status"), textOrNull(r.status))
                      .bind(QStringLiteral(":inv"), textOrNull(r.invoiceNo))
                      .bind(QStringLiteral(":invDate"), DbTime::value(r.invoiceDate))
                      .bind(QStringLiteral(":remark"), textOrNull(r.remarks))
                      .bind(QStringLiteral(":do"), textOrNull(r.doNo))
                      .bind(QStringLiteral(":podr"), yesNoValue(fromRequest(o))));
}

// The receipt of one line: its row, the work-order charge, stock and price, the hand quantity. The work
// order and the part are locked by the caller's order already (work order before part).
void receiveLine(TransactionGuard &tx, QSqlDatabase db, const Order &o, LineBalance &line, const Row &r,
                 bool charge, const QString &time)
{
    // The row is written first; CancelItem writes its rows through insertRow alone, so the steps
    // below apply only to receipts.
    insertRow(db, o, line, r, time);
    // Only direct lines with a work order are charged, and only when the caller asked; the cost
    // totals are then stored again so they include this charge.
    if (line.kind == LineKind::Direct && charge && !line.workOrderNo.isEmpty()) {
        execStatement(db, SqlStatement("INSERT INTO wo_Direct (WONo, Date, StockDesc, PRNo, Price, Qty) "
                                       "VALUES (:wo, :date, :desc, :po, :price, :qty)")
                              .bind(QStringLiteral(":wo"), line.workOrderNo)
                              .bind(QStringLiteral(":date"), DbTime::value(r.date))
                              .bind(QStringLiteral(":desc"), textOrNull(line.description))
                              .bind(QStringLiteral(":po"), o.poNo)
                              .bind(QStringLiteral(":price"), r.price.toVariant())
                              .bind(QStringLiteral(":qty"), r.quantity.toVariant()));
        WorkOrderRules::storeCostTotals(tx, db, line.workOrderNo);
    }
    // Part lines move stock through StockMovements with the received quantity and price; direct
    // lines never touch stock.
    if (line.kind == LineKind::Part) {
        StockMovements::Receipt receipt;
        receipt.stockNo = line.partNo;
        receipt.date = r.date;
        receipt.poNo = o.poNo;
        receipt.vendor = o.supplier;
        receipt.quantity = r.quantity;
        receipt.price = r.price;
        receipt.averaging = StockMovements::Averaging::MagnitudeSigned;
        StockMovements::receive(tx, db, receipt);
    }
    const int direct = yesNoValue(line.kind == LineKind::Direct);
    QSqlQuery updated = execStatement(
        db,
        SqlStatement("UPDATE po_HandQty SET HandQty = HandQty + :qty WHERE PONo = :po AND POItemId = :item "
                     "AND DirectOrPart = :direct")
            .bind(QStringLiteral(":qty"), r.quantity.toVariant())
            .bind(QStringLiteral(":po"), o.poNo)
            .bind(QStringLiteral(":item"), line.id)
            .bind(QStringLiteral(":direct"), direct));
    // Update first; when no hand-quantity row exists yet for this order, item and kind, one is
    // inserted with the received quantity as its value.
    if (updated.numRowsAffected() <= 0)
        execStatement(db, SqlStatement("INSERT INTO po_HandQty (PONo, POItemId, DirectOrPart, HandQty) "
                                       "VALUES (:po, :item, :direct, :qty)")
                              .bind(QStringLiteral(":po"), o.poNo)
                              .bind(QStringLiteral(":item"), line.id)
                              .bind(QStringLiteral(":direct"), direct)
                              .bind(QStringLiteral(":qty"), r.quantity.toVariant()));
    // The in-memory balance is updated too, so finish judges completion with this receipt
    // included.
    line.received += r.quantity;
    line.lastReceived = later(line.lastReceived, r.date);
}

// The delivery status the lines now give, written to the order and to its purchase request.
Outcome finish(QSqlDatabase db, const Locked &l, const Words &words)
{
    Outcome out;
    out.grnNo = l.order.grnNo;
    // The word comes from the current language: the completed word or the partial-delivery word,
    // never a no-delivery word.
    out.completed = orderSummary(l.lines).complete();
    out.deliveryStatus = out.completed ? words.current.completed : words.current.partialDelivery;
    execStatement(db, SqlStatement("UPDATE wo_PurchaseOrder SET DStatus = :s WHERE PONo = :no")
                          .bind(QStringLiteral(":s"), textOrNull(out.deliveryStatus))
                          .bind(QStringLiteral(":no"), l.order.poNo));
    // An order made from a request also carries its status onto po_PORequestMaster.
    if (fromRequest(l.order))
        execStatement(db, SqlStatement("UPDATE po_PORequestMaster SET DStatus = :s WHERE POReqNo = :no")
                              .bind(QStringLiteral(":s"), textOrNull(out.deliveryStatus))
                              .bind(QStringLiteral(":no"), l.order.masterPrNo));
    return out;
}

// The part and the description of every row, whatever kind of line it belongs to: joined on the line
// tables' keys, the request's lines for rows written for an order made from a request.
const char *const kRowLines =
    " LEFT JOIN po_POInv pi ON t.DirectOrPart = 0 AND COALESCE(t.PODR, 0) = 0 AND pi.POId = t.POItemId"
    " LEFT JOIN po_PODirect pd ON t.DirectOrPart <> 0 AND COALESCE(t.PODR, 0) = 0 AND pd.POId = t.POItemId"
    " LEFT JOIN po_PORequestInv ri ON t.DirectOrPart = 0 AND t.PODR <> 0 AND ri.POReqId = t.POItemId"
    " LEFT JOIN po_PORequestDirect rd ON t.DirectOrPart <> 0 AND t.PODR <> 0 AND rd.POReqId = t.POItemId";

// The line tables' part number comes first and the row's own PartNo only when no joined line has
// one, so a row whose line was removed still shows the part it was written with.
const char *const kRowPart = "COALESCE(pi.PartNo, ri.PartNo, t.PartNo)";
// Chosen by kind because only one of the four joins can match; a direct row falls back to the
// row's own PartDesc, which insertRow filled from the line's description.
const char *const kRowDescription =
    "CASE WHEN t.DirectOrPart = 0 THEN COALESCE(pi.PartDesc, ri.PartDesc, t.PartDesc) "
    "ELSE COALESCE(pd.DirectDesc, rd.DirectDesc, t.PartDesc) END";

// " AND column IN (:p0, …)" over the texts; "1 = 0" for none.
QString inTexts(SqlStatement &st, const QString &column, const QStringList &texts, const QString &name)
{
    // "1 = 0" matches no row, so an empty list selects nothing instead of producing an empty "IN
    // ()".
    if (texts.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList marks;
    for (int i = 0; i < texts.size(); ++i) {
        // Placeholders are numbered per text: name "completed" with two texts gives "column IN
        // (:completed0, :completed1)", and each is bound on st.
        const QString p = QStringLiteral(":%1%2").arg(name).arg(i);
        marks << p;
        st.bind(p, texts[i]);
    }
    return QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
}

} // namespace

// ---------------------------------------------------------------- words

Words Words::read(QSqlDatabase db, int language)
{
    Words w;
    // current holds the chosen language's words; these are the ones written into new rows and
    // statuses.
    w.current = PurchaseOrderRules::StatusTexts::read(db, language);
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT MsgNO, chnCaption, engCaption FROM sys_multiMessage WHERE MsgNO IN "
                         "('MESSAGE_PURCHASE_RECEIVED', 'MESSAGE_PURCHASE_CANCELLED', "
                         "'MESSAGE_PURCHASE_COMPLETED')"));
    // Empty captions and duplicates are skipped, so a message whose two captions are equal adds
    // the text once.
    auto add = [](QStringList &list, const QString &text) {
        if (!text.isEmpty() && !list.contains(text))
            list << text;
    };
    while (q.next()) {
        const QString key = q.value(0).toString().toUpper();
        // Only three keys are selected, so any key other than received or cancelled is the
        // completed message; keys are compared upper-cased.
        QStringList &list = key == QLatin1String("MESSAGE_PURCHASE_RECEIVED")    ? w.received
                            : key == QLatin1String("MESSAGE_PURCHASE_CANCELLED") ? w.cancelled
                                                                                 : w.completed;
        add(list, q.value(1).toString());
        add(list, q.value(2).toString());
    }
    // The current-language words are added last, so each list holds them even when the message
    // table lacks a row.
    add(w.received, w.current.received);
    add(w.cancelled, w.current.cancelled);
    add(w.completed, w.current.completed);
    return w;
}

// ---------------------------------------------------------------- what has arrived

QVector<LineBalance> lineBalances(QSqlDatabase db, const QString &poNo)
{
    // Reads the words with language 2; the balances depend only on which texts count as received
    // or cancelled.
    return lineBalances(db, poNo, Words::read(db, 2));
}

QVector<LineBalance> lineBalances(QSqlDatabase db, const QString &poNo, const Words &words)
{
    const Order o = readOrder(db, poNo);
    // An unknown order gives no lines instead of a refusal.
    if (!o.found)
        return {};
    return balancesOf(db, o, words);
}

// Sums each amount over the lines; lastReceived is the latest valid date of any line, and stays
// invalid when no line has one.
OrderSummary orderSummary(const QVector<LineBalance> &lines)
{
    OrderSummary s;
    for (const LineBalance &l : lines) {
        s.ordered += l.ordered;
        s.received += l.received;
        s.cancelled += l.cancelled;
        s.lastReceived = later(s.lastReceived, l.lastReceived);
    }
    return s;
}

// Example: ordered 10 with balance 10 gives NoDelivery, balance 4 gives PartialDelivery, and
// balance 0 gives FullDelivery, or Cancelled when ordered is also 0.
LineStatus lineStatus(const LineBalance &line)
{
    const Money balance = line.balance();
    if (!balance.isZero())
        return balance >= line.ordered ? LineStatus::NoDelivery : LineStatus::PartialDelivery;
    return line.ordered.isZero() ? LineStatus::Cancelled : LineStatus::FullDelivery;
}

// Cancelled, and any value outside the switch, falls through to the cancelled key.
const char *lineStatusKey(LineStatus status)
{
    switch (status) {
    case LineStatus::NoDelivery:
        return "MESSAGE_NODELIVERY";
    case LineStatus::PartialDelivery:
        return "MESSAGE_PARTIALDELIVERY";
    case LineStatus::FullDelivery:
        return "MESSAGE_FULLDELIVERY";
    case LineStatus::Cancelled:
        break;
    }
    return "MESSAGE_PURCHASE_CANCELLED";
}

// A zero discount returns the price unchanged; otherwise the price is reduced by its product with
// Money::fromUnits(discount * 100), with that multiplication done in 64 bits.
Money netUnitPrice(Money unitPrice, int discount)
{
    if (discount == 0)
        return unitPrice;
    return unitPrice - unitPrice * Money::fromUnits(qint64(discount) * 100);
}

// Formats the number through the goods-receipt series, passing an empty first argument.
QString formatGrn(qlonglong number)
{
    return Numbering::goodsReceipts().format({}, number);
}

// ---------------------------------------------------------------- receiving

QVector<ClosedWorkOrder> closedWorkOrders(QSqlDatabase db, const QString &poNo, int,
                                          const QVector<qlonglong> &lineIds)
{
    QVector<ClosedWorkOrder> closed;
    const Order o = readOrder(db, poNo);
    if (!o.found)
        return closed;
    // Only direct lines with a work order are considered, as only they are charged in receiveLine.
    for (const LineBalance &l : balancesOf(db, o, Words::read(db, 2))) {
        if (l.kind != LineKind::Direct || l.workOrderNo.isEmpty())
            continue;
        // With no ids given, only lines still due (balance above zero) are checked; with ids,
        // exactly those lines, whatever their balance.
        if (lineIds.isEmpty() ? l.balance() <= Money() : !lineIds.contains(l.id))
            continue;
        QSqlQuery q = execStatement(
            db, SqlStatement(
                    "SELECT workorders.WorkStatus, workstatus.WorkStatus FROM base_workorders workorders "
                    "LEFT JOIN dict_workstatus workstatus ON workorders.WorkStatus = "
                    "workstatus.WorkStatusID WHERE workorders.WorkorderNo = :wo")
                    .bind(QStringLiteral(":wo"), l.workOrderNo));
        // A work order number with no work-order row is skipped.
        if (!q.next())
            continue;
        const int status = q.value(0).toInt();
        // Each entry carries the line id, the work order number and the status name from
        // dict_workstatus, which is empty when the join finds no name.
        if (status == WorkOrderRules::StatusClosed || status == WorkOrderRules::StatusCancelled)
            closed << ClosedWorkOrder{l.id, l.workOrderNo, q.value(1).toString()};
    }
    return closed;
}

// Checks run in a fixed order, and the first failure's key is returned; empty means accepted.
// Example: quantity 10 against a balance of 8 gives MESSAGE_PROEC_QTYLARGERTHANBALANCE before any
// date is looked at.
QString receiptRefusal(const Receipt &r, const QDate &orderDate, Money balance)
{
    if (r.quantity.isZero())
        return QStringLiteral("MESSAGE_POREC_ENTERRECITEMQTY");
    // A negative receipt would lower the stock and still count towards completion.
    if (r.quantity < Money())
        return QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE");
    if (r.quantity > balance)
        return QStringLiteral("MESSAGE_PROEC_QTYLARGERTHANBALANCE");
    if (!r.receivedDate.isValid())
        return QStringLiteral("MESSAGE_POREC_ENTERRECDATE");
    // An invalid order date skips both order-date comparisons.
    if (orderDate.isValid() && r.receivedDate < orderDate)
        return QStringLiteral("MESSAGE_POREC_RECDATELARGER");
    // The invoice date is optional; when given, it may not come before the order date or the
    // received date.
    if (r.invoiceDate.isValid()) {
        if (orderDate.isValid() && r.invoiceDate < orderDate)
            return QStringLiteral("MESSAGE_POREC_SUPPLIERDATE");
        if (r.invoiceDate < r.receivedDate)
            return QStringLiteral("MESSAGE_POREC_SUPPDATESMALLERTHENRECDATE");
    }
    // Zero and negative prices are refused, each with its own key.
    if (r.price.isZero())
        return QStringLiteral("MESSAGE_POREC_ENTERPRICE");
    if (r.price < Money())
        return QStringLiteral("MESSAGE_PO_PRICEMUSTBEPOSITIVE");
    return {};
}

// The receipt is checked only after lockForAction, against balances read under the order lock.
Outcome ReceiveItem(QSqlDatabase db, const Receipt &receipt, const Words &words, bool chargeWorkOrder)
{
    TransactionGuard tx(db);
    Locked l = lockForAction(tx, db, receipt.poNo, words);
    // findLine throws when the line is missing, so the dereference never sees null.
    LineBalance &line = *findLine(l.lines, receipt.kind, receipt.lineId);
    refuseIfAny(receiptRefusal(receipt, l.order.orderDate, line.balance()), QStringLiteral("The receipt"));
    // Decided once and passed to receiveLine, so a work order is locked only when it will be
    // charged.
    const bool charge = chargeWorkOrder && line.kind == LineKind::Direct && !line.workOrderNo.isEmpty();
    // The work order is locked before giveGrn and before any row is written.
    if (charge)
        lockWorkOrder(db, line.workOrderNo);
    giveGrn(db, l);
    Row r;
    r.quantity = receipt.quantity;
    r.price = receipt.price;
    r.date = receipt.receivedDate;
    r.status = words.current.received;
    r.doNo = receipt.doNo;
    r.invoiceNo = receipt.invoiceNo;
    r.invoiceDate = receipt.invoiceDate;
    r.remarks = receipt.remarks;
    // The server time is read once per action.
    receiveLine(tx, db, l.order, line, r, charge, serverTime(db));
    const Outcome out = finish(db, l, words);
    // Commit comes last, after finish; a refusal thrown earlier leaves it unreached.
    tx.commit();
    return out;
}

// Applies the same date rules as receiptRefusal with the whole-order keys; ReceiveAll checks
// prices per line itself, and quantities come from the balances.
QString receiveAllRefusal(const ReceiveAllEntry &e, const QDate &orderDate)
{
    if (!e.receivedDate.isValid())
        return QStringLiteral("MESSAGE_POREC_ALL_ENTERDATE");
    if (orderDate.isValid() && e.receivedDate < orderDate)
        return QStringLiteral("MESSAGE_POREC_RECDATELARGER");
    if (e.invoiceDate.isValid()) {
        if (orderDate.isValid() && e.invoiceDate < orderDate)
            return QStringLiteral("MESSAGE_POREC_ALL_SUPPDATELARGER");
        if (e.invoiceDate < e.receivedDate)
            return QStringLiteral("MESSAGE_POREC_ALL_SUPPDATELARGERTHENREC");
    }
    return {};
}

Outcome ReceiveAll(QSqlDatabase db, const ReceiveAllEntry &entry, const Words &words,
                   const QSet<qlonglong> &skipCharge)
{
    TransactionGuard tx(db);
    Locked l = lockForAction(tx, db, entry.poNo, words);
    // Indices of lines with something still due; lines fully received or fully cancelled get no
    // row.
    QVector<int> open;
    for (int i = 0; i < l.lines.size(); ++i)
        if (l.lines[i].balance() > Money())
            open << i;
    // Refused when the order already carries a completed word in either language, or when no line
    // is open.
    if (words.isCompleted(l.order.dStatus) || open.isEmpty())
        refuse(QStringLiteral("MESSAGE_POREC_ALL_COMPLETED"),
               QStringLiteral("Purchase order %1 has nothing left to receive.").arg(l.order.poNo));
    refuseIfAny(receiveAllRefusal(entry, l.order.orderDate), QStringLiteral("Receiving the whole order"));

    QStringList workOrders, parts;
    for (int i : open) {
        const LineBalance &line = l.lines[i];
        // One open line without a positive net price refuses the whole order before any work order
        // or part is locked or anything is written, since every line is received at its net price.
        if (netUnitPrice(line.unitPrice, line.discount) <= Money())
            refuse(QStringLiteral("MESSAGE_POREC_ENTERPRICE"),
                   QStringLiteral("A line of purchase order %1 has no price.").arg(l.order.poNo));
        // Part lines are collected whatever skipCharge holds, because stock always moves;
        // skipCharge only stops a direct line's work-order charge.
        if (line.kind == LineKind::Part)
            parts << line.partNo;
        else if (!line.workOrderNo.isEmpty() && !skipCharge.contains(line.id))
            workOrders << line.workOrderNo;
    }
    // Documents before parts, each kind in one order, so two such receipts never wait on each other.
    workOrders.removeDuplicates();
    // Duplicates are removed and the list sorted, so each work order is locked once and in name
    // order.
    std::sort(workOrders.begin(), workOrders.end());
    for (const QString &wo : workOrders)
        lockWorkOrder(db, wo);
    // Parts go to StockMovements::lockParts after every work order is locked.
    StockMovements::lockParts(tx, parts);

    giveGrn(db, l);
    const QString time = serverTime(db);
    for (int i : open) {
        LineBalance &line = l.lines[i];
        Row r;
        // Each open line receives its whole remaining balance at the discounted price; for
        // example, with ordered 10 and received 3, the row is 7.
        r.quantity = line.balance();
        r.price = netUnitPrice(line.unitPrice, line.discount);
        r.date = entry.receivedDate;
        r.status = words.current.received;
        r.doNo = entry.doNo;
        r.invoiceNo = entry.invoiceNo;
        r.invoiceDate = entry.invoiceDate;
        r.remarks = entry.remarks;
        receiveLine(tx, db, l.order, line, r, !skipCharge.contains(line.id), time);
    }
    const Outcome out = finish(db, l, words);
    tx.commit();
    return out;
}

// Follows the same first-failure order as receiptRefusal; a cancellation can't exceed what is
// still due and needs a date no earlier than the order date, and it has no price or invoice
// checks.
QString cancellationRefusal(const Cancellation &c, const QDate &orderDate, Money balance)
{
    if (c.quantity.isZero())
        return QStringLiteral("MESSAGE_POCAN_ENTERQTY");
    if (c.quantity < Money())
        return QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE");
    if (c.quantity > balance)
        return QStringLiteral("MESSAGE_POCAN_LARGERTHANQTY");
    if (!c.date.isValid())
        return QStringLiteral("MESSAGE_POCAN_CANDATE");
    if (orderDate.isValid() && c.date < orderDate)
        return QStringLiteral("MESSAGE_POCAN_CANDATELARGER");
    return {};
}

Outcome CancelItem(QSqlDatabase db, const Cancellation &cancellation, const Words &words)
{
    TransactionGuard tx(db);
    Locked l = lockForAction(tx, db, cancellation.poNo, words);
    LineBalance &line = *findLine(l.lines, cancellation.kind, cancellation.lineId);
    refuseIfAny(cancellationRefusal(cancellation, l.order.orderDate, line.balance()),
                QStringLiteral("The cancellation"));
    // A cancellation also gives the order a GRN when it has none.
    giveGrn(db, l);
    Row r;
    // Stored negative, so addRows tells it from a receipt by sign when the status word is unknown.
    r.quantity = Money() - cancellation.quantity;
    r.date = cancellation.date;
    r.status = words.current.cancelled;
    r.remarks = cancellation.reasons;
    // Only the row is written; stock, hand quantity and work-order charges are left as they are
    // for a cancellation.
    insertRow(db, l.order, line, r, serverTime(db));
    // Adds the negative quantity to cancelled in memory, so finish sees the new balance.
    line.cancelled += r.quantity;
    line.lastReceived = later(line.lastReceived, r.date);
    const Outcome out = finish(db, l, words);
    tx.commit();
    return out;
}

// ---------------------------------------------------------------- lists

SqlStatement receivingList(const ReceivingFilter &f, const Words &words)
{
    // WHERE 1 = 1 lets every filter below start with " AND".
    SqlStatement st("SELECT ReceivePOList.PONo, ReceivePOList.GRNNo, ReceivePOList.MasterPRNo, "
                    "ReceivePOList.Date, suppliers.SupplierName, ReceivePOList.TotalAmount, "
                    "ReceivePOList.DStatus FROM ReceivePOList LEFT JOIN dict_suppliers suppliers "
                    "ON ReceivePOList.SupplierCode = suppliers.SupplierNo WHERE 1 = 1");
    switch (f.view) {
    case ReceivingFilter::View::Open:
        // An order completed by a seat of either language has left the default view.
        if (!words.completed.isEmpty())
            st += QStringLiteral(" AND (ReceivePOList.DStatus IS NULL OR NOT ") +
                  inTexts(st, QStringLiteral("ReceivePOList.DStatus"), words.completed,
                          QStringLiteral("completed")) +
                  QStringLiteral(")");
        break;
    // Keeps orders whose status is a completed word in either language; an empty list becomes "1 =
    // 0" and returns no rows.
    case ReceivingFilter::View::ReadyForInvoicing:
        st += QStringLiteral(" AND ") + inTexts(st, QStringLiteral("ReceivePOList.DStatus"), words.completed,
                                                QStringLiteral("completed"));
        break;
    case ReceivingFilter::View::All:
        break;
    }
    st.append(likeCondition(QStringLiteral("ReceivePOList.PONo"), f.poNo));
    st.append(likeCondition(QStringLiteral("suppliers.SupplierName"), f.supplierName));
    st.append(likeCondition(QStringLiteral("ReceivePOList.DStatus"), f.deliveryStatus));
    st.append(likeCondition(QStringLiteral("ReceivePOList.GRNNo"), f.grnNo));
    // The authorisation date is stored as a day: compared as it is.
    if (f.authorisedFrom.isValid()) {
        st += QStringLiteral(" AND ReceivePOList.Date >= :authFrom");
        st.bind(QStringLiteral(":authFrom"), DbTime::value(f.authorisedFrom));
    }
    if (f.authorisedTo.isValid()) {
        st += QStringLiteral(" AND ReceivePOList.Date <= :authTo");
        st.bind(QStringLiteral(":authTo"), DbTime::value(f.authorisedTo));
    }
    // Sorted by order number.
    st += QStringLiteral(" ORDER BY ReceivePOList.PONo");
    return st;
}

// Lists one order's rows oldest first. A direct row's part column shows the caller's directText,
// and part and description come through kRowLines, so they follow the current line tables.
SqlStatement orderTransactions(const QString &poNo, const QString &directText)
{
    SqlStatement st(
        QStringLiteral("SELECT CASE WHEN t.DirectOrPart = 0 THEN %1 ELSE :direct END AS PartNo, "
                       "%2 AS Description, t.Status, t.Qty, t.UnitPrice, t.RecDate, t.DoNo, "
                       "t.InvoiceNo, t.InvoiceDate, t.Remark FROM dict_trans t%3 "
                       "WHERE t.PONO = :no ORDER BY t.RecDate, t.RecTime")
            .arg(QLatin1String(kRowPart), QLatin1String(kRowDescription), QLatin1String(kRowLines)));
    st.bind(QStringLiteral(":direct"), directText).bind(QStringLiteral(":no"), poNo);
    return st;
}

// Gives the same row columns across all orders, joined to the order header for the order date and
// GRN; direct rows show the fixed text '(Direct Issue)'.
SqlStatement transactions(const TransactionFilter &f)
{
    SqlStatement st(
        QStringLiteral("SELECT t.PONO, o.OrderDate, CASE WHEN t.DirectOrPart = 0 THEN %1 "
                       "ELSE '(Direct Issue)' END AS PartNo, %2 AS PartDesc, t.Status, t.Qty, t.UnitPrice, "
                       "t.RecDate, t.DoNo, o.GRNNo FROM dict_trans t "
                       "INNER JOIN wo_PurchaseOrder o ON o.PONo = t.PONO%3 WHERE 1 = 1")
            .arg(QLatin1String(kRowPart), QLatin1String(kRowDescription), QLatin1String(kRowLines)));
    if (!f.partNo.isEmpty()) {
        // Stock-part rows only (a direct line may carry the same id as a part line), found through the
        // part's lines, so the part's index leads.
        st += QStringLiteral(" AND t.DirectOrPart = 0 AND ((COALESCE(t.PODR, 0) = 0 AND t.POItemId IN "
                             "(SELECT POId FROM po_POInv WHERE PartNo = :part)) OR (t.PODR <> 0 AND "
                             "t.POItemId IN (SELECT POReqId FROM po_PORequestInv WHERE PartNo = :part2)))");
        // Two placeholders carry the same part number, one for each line table.
        st.bind(QStringLiteral(":part"), f.partNo).bind(QStringLiteral(":part2"), f.partNo);
    }
    // The start bound includes its own day.
    if (f.orderFrom.isValid()) {
        st += QStringLiteral(" AND o.OrderDate >= :orderFrom");
        st.bind(QStringLiteral(":orderFrom"), DbTime::value(f.orderFrom));
    }
    if (f.orderTo.isValid()) {
        // The end is compared strictly against DbTime::dayAfter(orderTo), not against orderTo
        // itself.
        st += QStringLiteral(" AND o.OrderDate < :orderTo");
        st.bind(QStringLiteral(":orderTo"), DbTime::dayAfter(f.orderTo));
    }
    if (!f.status.isEmpty()) {
        // The chosen word, or the other language's word of the same status.
        st += QStringLiteral(
            " AND (t.Status = :status OR t.Status IN (SELECT m.engCaption FROM sys_multiMessage m "
            "WHERE m.MsgNO IN ('MESSAGE_PURCHASE_RECEIVED', 'MESSAGE_PURCHASE_CANCELLED') "
            "AND (m.chnCaption = :status2 OR m.engCaption = :status3)) "
            "OR t.Status IN (SELECT m.chnCaption FROM sys_multiMessage m "
            "WHERE m.MsgNO IN ('MESSAGE_PURCHASE_RECEIVED', 'MESSAGE_PURCHASE_CANCELLED') "
            "AND (m.chnCaption = :status4 OR m.engCaption = :status5)))");
        // The same status text is bound to all five placeholders.
        st.bind(QStringLiteral(":status"), f.status);
        for (const char *p : {":status2", ":status3", ":status4", ":status5"})
            st.bind(QLatin1String(p), f.status);
    }
    // Rows are grouped by order, then ordered by date and time within each order.
    st += QStringLiteral(" ORDER BY t.PONO, t.RecDate, t.RecTime");
    return st;
}

} // namespace Receiving
