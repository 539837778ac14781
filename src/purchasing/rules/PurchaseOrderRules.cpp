/*
 * Applies the purchase-order rules against the database: it checks headers and lines, numbers and
 * writes new orders, edits the lines of an unauthorised order, authorises, cancels, and builds
 * reorder proposals. CreateOrder, SaveHeader, the three line operations, Authorise and Cancel each
 * open a TransactionGuard, throw DbError::refused through refuse or checkLine when a rule fails,
 * write, and commit only at the end. Every operation except CreateOrder first takes the order's
 * row lock through lockAndRead or lockOrder and reads its state under it. CreateOrder instead
 * locks the number series. The status words written and compared are those of the StatusTexts each
 * call is given.
 */
#include "purchasing/rules/PurchaseOrderRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Numbering.h"
#include "data/PasswordHash.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"

#include <QSqlQuery>

namespace PurchaseOrderRules
{

namespace
{

// The number of sequence digits after the year prefix; a number of any other length is refused in
// CreateOrder.
constexpr int kSequenceDigits = 5;

// Every refusal in this file ends here, or in checkLine's direct throw, so callers only need to
// catch DbError.
[[noreturn]] void refuse(const char *key, const QString &text)
{
    throw DbError::refused(QLatin1String(key), text);
}

// An absent delivery charge is bound as a null typed as double, so the column gets NULL rather
// than 0.
QVariant moneyOrNull(const std::optional<Money> &m)
{
    return m ? m->toVariant() : QVariant(QMetaType::fromType<double>());
}

// The order as it stands under its lock.
struct Stored {
    // False when no order row has this number; the other fields are then left at their defaults.
    bool found = false;
    // The decoded Authorise flag.
    bool authorised = false;
    // The raw stored word, in whichever language wrote it; stateOf compares it with the caller's
    // texts.
    QString orderStatus;
    // Non-empty means a user cancelled the order, whatever the status words say.
    QString cancelBy;
};

// The lock is taken before the SELECT, so the values read cannot change before the transaction
// ends.
Stored lockAndRead(TransactionGuard &tx, QSqlDatabase db, const QString &poNo)
{
    Stored s;
    s.found = lockOrder(tx, db, poNo);
    if (!s.found)
        return s;
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT Authorise, OrderStatus, CancelBy FROM wo_PurchaseOrder WHERE PONo = :no")
                .bind(QStringLiteral(":no"), poNo));
    if (q.next()) {
        s.authorised = isYes(q.value(0));
        s.orderStatus = q.value(1).toString();
        s.cancelBy = q.value(2).toString();
    }
    return s;
}

// The order may still be changed: it exists and is neither authorised, completed nor cancelled.
void requireEditable(TransactionGuard &tx, QSqlDatabase db, const QString &poNo, const StatusTexts &texts)
{
    // A missing order is refused with the same key as a locked-out one, so callers need not tell
    // them apart.
    const Stored s = lockAndRead(tx, db, poNo);
    if (!s.found || stateOf(s.authorised, s.orderStatus, s.cancelBy, texts) != State::NotAuthorised)
        refuse("MESSAGE_PO_NOTEDITABLE",
               QStringLiteral("Purchase order %1 is authorised, completed or cancelled.").arg(poNo));
}

// Checks run in this order, so a missing field hides a negative charge or a bad date: required
// fields, then the delivery charge (0 is allowed), then the date order.
void checkHeader(const Header &h)
{
    const QString missing = missingField(h);
    if (!missing.isEmpty())
        refuse("MESSAGE_NEEDDATA", missing);
    // A charge of exactly 0 passes; only an amount below Money() is refused.
    if (h.deliveryCharge && *h.deliveryCharge < Money())
        refuse("MESSAGE_PO_DCHARGESINVALID", QStringLiteral("The delivery charge is below 0."));
    if (expectedDateRefused(h.orderDate, h.expDate))
        refuse("MESSAGE_ERROR_EXPDATESHOULDLARGERORDERD",
               QStringLiteral("The expected delivery is before the order date."));
}

// The refusal text embeds the key itself, since lineRefusal reports only a key.
void checkLine(QSqlDatabase db, const Line &line, const QVector<Line> &others)
{
    const QString key = lineRefusal(db, line, others);
    if (!key.isEmpty())
        throw DbError::refused(key, QStringLiteral("The order line was refused (%1).").arg(key));
}

// Shared by the INSERT in CreateOrder and the UPDATE in SaveHeader, so both statements must name
// the same eleven placeholders. Empty texts become NULL through textOrNull, and payTerms 0 or
// below is bound as an int-typed NULL.
SqlStatement &bindHeader(SqlStatement &st, const Header &h)
{
    return st.bind(QStringLiteral(":orderBy"), textOrNull(h.orderBy))
        .bind(QStringLiteral(":reqBy"), textOrNull(h.reqBy))
        .bind(QStringLiteral(":supplier"), textOrNull(h.supplier))
        .bind(QStringLiteral(":costCenter"), textOrNull(h.costCenter))
        .bind(QStringLiteral(":delTo"), textOrNull(h.delTo))
        .bind(QStringLiteral(":invTo"), textOrNull(h.invTo))
        .bind(QStringLiteral(":payTerms"),
              h.payTerms > 0 ? QVariant(h.payTerms) : QVariant(QMetaType::fromType<int>()))
        .bind(QStringLiteral(":dCharges"), moneyOrNull(h.deliveryCharge))
        .bind(QStringLiteral(":orderDate"), DbTime::value(h.orderDate))
        .bind(QStringLiteral(":expDate"), DbTime::value(h.expDate))
        .bind(QStringLiteral(":notes"), textOrNull(h.notes));
}

// The kind picks the table and column list; a direct line has no part column, so :part is bound
// only for parts. The returned id is the new row's POId as the driver reports it.
qlonglong insertLine(QSqlDatabase db, const QString &poNo, const Line &l)
{
    SqlStatement st(
        l.kind == LineKind::Part
            ? "INSERT INTO po_POInv (PONo, PartNo, PartDesc, Qty, UnitPrice, Disc, tax, TotalPrice, "
              "WONo, UOM) VALUES (:po, :part, :desc, :qty, :price, :disc, :tax, :total, :wo, :uom)"
            : "INSERT INTO po_PODirect (POno, DirectDesc, Qty, UnitPrice, Disc, tax, TotalPrice, "
              "WONo, UOM) VALUES (:po, :desc, :qty, :price, :disc, :tax, :total, :wo, :uom)");
    st.bind(QStringLiteral(":po"), poNo);
    if (l.kind == LineKind::Part)
        st.bind(QStringLiteral(":part"), l.partNo);
    st.bind(QStringLiteral(":desc"), textOrNull(l.description))
        .bind(QStringLiteral(":qty"), l.quantity.toVariant())
        .bind(QStringLiteral(":price"), l.unitPrice.toVariant())
        .bind(QStringLiteral(":disc"), l.discount)
        .bind(QStringLiteral(":tax"), l.tax)
        .bind(QStringLiteral(":total"), l.total().toVariant())
        .bind(QStringLiteral(":wo"), textOrNull(l.workOrderNo))
        .bind(QStringLiteral(":uom"), textOrNull(l.uom));
    QSqlQuery q = execStatement(db, st);
    return q.lastInsertId().toLongLong();
}

QString lineTable(LineKind kind)
{
    return kind == LineKind::Part ? QStringLiteral("po_POInv") : QStringLiteral("po_PODirect");
}

// The two line tables spell the order-number column differently (PONo and POno), so dynamic SQL
// must pick the right one per kind.
QString orderColumn(LineKind kind)
{
    return kind == LineKind::Part ? QStringLiteral("PONo") : QStringLiteral("POno");
}

// The order number is part of the filter, so an id belonging to another order deletes nothing.
void deleteStoredLine(QSqlDatabase db, const QString &poNo, LineKind kind, qlonglong id)
{
    execStatement(db, SqlStatement(QStringLiteral("DELETE FROM %1 WHERE POId = :id AND %2 = :po")
                                       .arg(lineTable(kind), orderColumn(kind)))
                          .bind(QStringLiteral(":id"), id)
                          .bind(QStringLiteral(":po"), poNo));
}

// Kind and id are both matched because POId values come from two separate tables and may repeat
// across them. For example, Part id 4 and Direct id 4 are different lines.
QVector<Line> withoutLine(const QVector<Line> &lines, LineKind kind, qlonglong id)
{
    QVector<Line> rest;
    for (const Line &l : lines)
        if (!(l.kind == kind && l.id == id))
            rest << l;
    return rest;
}

// The date and time come from the database server, not the client clock, so stamps agree across
// seats.
QDateTime serverNow(QSqlDatabase db)
{
    return DbTime::toDateTime(firstValue(db, SqlStatement("SELECT karv_now()")));
}

} // namespace

// The placeholder number shown until the first save.
QString newOrderPlaceholder()
{
    return QStringLiteral("000000000");
}

// The key an order screen receives to open a new order.
QString newOrderKey()
{
    return QStringLiteral("-1");
}

// Each message row fills the field bound to its key. A key with no row leaves its field empty, and
// stateOf and shownIn treat an empty word as never matching.
StatusTexts StatusTexts::read(QSqlDatabase db, int language)
{
    // Language 1 reads the Chinese caption; any other value reads English.
    const QString column = language == 1 ? QStringLiteral("chnCaption") : QStringLiteral("engCaption");
    QSqlQuery q = execStatement(
        db, SqlStatement(QStringLiteral("SELECT MsgNO, %1 FROM sys_multiMessage WHERE MsgNO IN ("
                                        "'MESSAGE_NOTAUTHORISED', 'MESSAGE_NODELIVERY', "
                                        "'MESSAGE_PURCHASE_AUTHORIZE', 'MESSAGE_PURCHASE_ACTIVE', "
                                        "'MESSAGE_PURCHASE_CANCELLED', 'MESSAGE_PURCHASE_COMPLETED', "
                                        "'MESSAGE_MATERIAL', 'MESSAGE_MATERIALDIRECTISSUE', "
                                        "'MESSAGE_PURCHASE_RECEIVED', 'MESSAGE_PARTIALDELIVERY', "
                                        "'MESSAGE_FULLDELIVERY')")
                             .arg(column)));
    StatusTexts t;
    // Maps each message key to the member it fills; the SELECT's IN list must name the same eleven
    // keys.
    const std::pair<const char *, QString StatusTexts::*> fields[] = {
        {"MESSAGE_NOTAUTHORISED", &StatusTexts::notAuthorised},
        {"MESSAGE_NODELIVERY", &StatusTexts::noDelivery},
        {"MESSAGE_PURCHASE_AUTHORIZE", &StatusTexts::authorised},
        {"MESSAGE_PURCHASE_ACTIVE", &StatusTexts::active},
        {"MESSAGE_PURCHASE_CANCELLED", &StatusTexts::cancelled},
        {"MESSAGE_PURCHASE_COMPLETED", &StatusTexts::completed},
        {"MESSAGE_MATERIAL", &StatusTexts::partKind},
        {"MESSAGE_MATERIALDIRECTISSUE", &StatusTexts::directKind},
        {"MESSAGE_PURCHASE_RECEIVED", &StatusTexts::received},
        {"MESSAGE_PARTIALDELIVERY", &StatusTexts::partialDelivery},
        {"MESSAGE_FULLDELIVERY", &StatusTexts::fullDelivery},
    };
    while (q.next()) {
        // Keys are upper-cased before comparison, so a stored key in any letter case still fills
        // its field.
        const QString key = q.value(0).toString().toUpper();
        for (const auto &s : fields)
            if (key == QLatin1String(s.first))
                t.*(s.second) = q.value(1).toString();
    }
    return t;
}

// Builds the translation table used when showing stored words in the seat's language.
QHash<QString, QString> StatusTexts::shownIn(QSqlDatabase db, int language)
{
    const StatusTexts seat = read(db, language);
    // The other language is 2 for seat 1 and 1 for any other seat.
    const StatusTexts other = read(db, language == 1 ? 2 : 1);
    QHash<QString, QString> words;
    for (QString StatusTexts::*word :
         {&StatusTexts::notAuthorised, &StatusTexts::noDelivery, &StatusTexts::authorised,
          &StatusTexts::active, &StatusTexts::cancelled, &StatusTexts::completed, &StatusTexts::partKind,
          &StatusTexts::directKind, &StatusTexts::received, &StatusTexts::partialDelivery,
          &StatusTexts::fullDelivery}) {
        const QString &from = other.*word;
        const QString &to = seat.*word;
        // Empty words are skipped, and so are words identical in both languages, which need no
        // mapping. For example, if completed is the same in both, no entry is made for it.
        if (!from.isEmpty() && !to.isEmpty() && from != to)
            words.insert(from, to);
    }
    return words;
}

// Cancellation is tested before completion, and both before the flag. So an authorised order that
// is later cancelled reports Cancelled.
State stateOf(bool authorised, const QString &orderStatus, const QString &cancelBy, const StatusTexts &texts)
{
    // The isEmpty tests keep an empty status from matching a word that failed to load.
    if (!cancelBy.isEmpty() || (!orderStatus.isEmpty() && orderStatus == texts.cancelled))
        return State::Cancelled;
    if (!orderStatus.isEmpty() && orderStatus == texts.completed)
        return State::Completed;
    return authorised ? State::Authorised : State::NotAuthorised;
}

// Authorised orders may only be printed or cancelled; completed and cancelled ones allow nothing.
Controls controlsFor(State state, bool pendingLines)
{
    Controls c;
    switch (state) {
    case State::New:
        c.headerEditable = true;
        // On a new order, lines and proposals are offered only on the new-order screen where lines
        // wait in a list; elsewhere only the header is editable.
        c.linesEditable = pendingLines;
        c.proposals = pendingLines;
        break;
    case State::NotAuthorised:
        c.headerEditable = c.linesEditable = c.authorise = c.cancel = c.proposals = true;
        break;
    case State::Authorised:
        c.print = c.cancel = true;
        break;
    case State::Completed:
    case State::Cancelled:
        break;
    }
    return c;
}

// With the header's four-decimal Money, a percent p becomes the rate p*100 units. Example:
// quantity 2 at 5.00 gives 10.00; a 10 percent discount leaves 9.00; 5 percent tax gives 9.45.
Money lineCost(Money quantity, Money unitPrice, int discount, int tax)
{
    Money c = quantity * unitPrice;
    // The tax is applied to the already discounted amount, not to the gross.
    if (discount != 0)
        c = c - c * Money::fromUnits(qint64(discount) * 100);
    if (tax != 0)
        c = c + c * Money::fromUnits(qint64(tax) * 100);
    // Rounding happens once, at the end, so intermediate steps keep their extra decimals.
    return c.rounded(2);
}

// Returns the first failing rule's key; later rules are not checked. A given work order number
// must exist with a WorkStatus other than 2 or 3.
QString lineRefusal(QSqlDatabase db, const Line &line, const QVector<Line> &otherLines)
{
    if (!line.workOrderNo.isEmpty() &&
        firstValue(db, SqlStatement("SELECT WorkorderNo FROM base_workorders WHERE WorkorderNo = :wo "
                                    "AND WorkStatus NOT IN (2, 3)")
                           .bind(QStringLiteral(":wo"), line.workOrderNo))
            .isNull())
        return QStringLiteral("MESSAGE_PLEASEINPUTWONO");
    // A negative quantity or price would pull the order's total under an authoriser's limit.
    if (line.quantity.isZero())
        return QStringLiteral("MESSAGE_PLEASEINPUTQUALITY");
    if (line.quantity < Money())
        return QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE");
    if (line.unitPrice.isZero())
        return QStringLiteral("MESSAGE_PLEASEINPUTPRICE");
    if (line.unitPrice < Money())
        return QStringLiteral("MESSAGE_PO_PRICEMUSTBEPOSITIVE");
    if (line.discount < 0 || line.discount > 100 || line.tax < 0 || line.tax > 100)
        return QStringLiteral("MESSAGE_PO_PERCENTOUTOFRANGE");
    if (line.description.trimmed().isEmpty())
        return QStringLiteral("MESSAGE_INPUTDESCRIPTION");
    // Part lines must name an existing stock code; a part may appear on an order only once,
    // compared without case.
    if (line.kind == LineKind::Part) {
        if (line.partNo.isEmpty() ||
            firstValue(db, SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :no")
                               .bind(QStringLiteral(":no"), line.partNo))
                .isNull())
            return QStringLiteral("MESSAGE_PLEASEINPUTPONO");
        for (const Line &o : otherLines)
            if (o.kind == LineKind::Part && o.partNo.compare(line.partNo, Qt::CaseInsensitive) == 0)
                return QStringLiteral("MESSAGE_PARTNOEXISTS");
    } else {
        // Direct lines are duplicates when their trimmed descriptions match without case; a part
        // line with the same text does not count.
        for (const Line &o : otherLines)
            if (o.kind == LineKind::Direct &&
                o.description.trimmed().compare(line.description.trimmed(), Qt::CaseInsensitive) == 0)
                return QStringLiteral("MESSAGE_ITEMEXISTS");
    }
    return {};
}

// Reads both line tables into one list. Kind 0 is a part and 1 is direct, and ORDER BY 1, 2 puts
// parts first, each kind by POId. Direct rows carry NULL for the part number, which arrives as an
// empty string.
QVector<Line> orderLines(QSqlDatabase db, const QString &poNo)
{
    QVector<Line> lines;
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT 0 AS Kind, POId, PartNo, PartDesc, Qty, UnitPrice, Disc, tax, WONo, UOM "
                         "FROM po_POInv WHERE PONo = :no "
                         "UNION ALL SELECT 1, POId, NULL, DirectDesc, Qty, UnitPrice, Disc, tax, WONo, UOM "
                         "FROM po_PODirect WHERE POno = :no2 ORDER BY 1, 2")
                .bind(QStringLiteral(":no"), poNo)
                .bind(QStringLiteral(":no2"), poNo));
    while (q.next()) {
        Line l;
        // Only kind 0 maps to Part; any other value is read as a direct line.
        l.kind = q.value(0).toInt() == 0 ? LineKind::Part : LineKind::Direct;
        l.id = q.value(1).toLongLong();
        l.partNo = q.value(2).toString();
        l.description = q.value(3).toString();
        l.quantity = Money::fromVariant(q.value(4));
        l.unitPrice = Money::fromVariant(q.value(5));
        l.discount = q.value(6).toInt();
        l.tax = q.value(7).toInt();
        l.workOrderNo = q.value(8).toString();
        l.uom = q.value(9).toString();
        lines << l;
    }
    return lines;
}

Money orderTotal(QSqlDatabase db, const QString &poNo)
{
    // Summed here from the stored two-decimal totals, so no engine's floating sum creeps in.
    Money total;
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT TotalPrice FROM po_POInv WHERE PONo = :no "
                                       "UNION ALL SELECT TotalPrice FROM po_PODirect WHERE POno = :no2")
                              .bind(QStringLiteral(":no"), poNo)
                              .bind(QStringLiteral(":no2"), poNo));
    while (q.next())
        total += Money::fromVariant(q.value(0));
    return total;
}

// Returns the first missing field's column name, which CreateOrder and SaveHeader pass on as the
// refusal text.
QString missingField(const Header &h)
{
    if (h.supplier.isEmpty())
        return QStringLiteral("Supplier");
    if (!h.orderDate.isValid())
        return QStringLiteral("OrderDate");
    if (!h.expDate.isValid())
        return QStringLiteral("ExpDate");
    if (h.payTerms <= 0)
        return QStringLiteral("PayTerms");
    if (h.delTo.isEmpty())
        return QStringLiteral("DelTo");
    if (h.invTo.isEmpty())
        return QStringLiteral("InvTo");
    return {};
}

// An invalid date on either side is not refused here; missingField catches it first. Equal dates
// pass.
bool expectedDateRefused(const QDate &orderDate, const QDate &expDate)
{
    return orderDate.isValid() && expDate.isValid() && expDate < orderDate;
}

// All checks that need no lock run before the transaction opens. Each line is checked against the
// lines before it, so a repeated part in the list is refused at its second occurrence.
QString CreateOrder(QSqlDatabase db, const Header &header, const QVector<Line> &lines,
                    const StatusTexts &texts, bool allowNoLines)
{
    checkHeader(header);
    if (lines.isEmpty() && !allowNoLines)
        refuse("MESSAGE_PLEASEINPUTDETAILPURCHASE", QStringLiteral("The order has no lines."));
    for (int i = 0; i < lines.size(); ++i)
        checkLine(db, lines[i], lines.mid(0, i));

    const NumberSeries &series = Numbering::purchaseOrders();
    // The prefix comes from the order date's year, not from today.
    const QString prefix = Numbering::purchaseOrderPrefix(header.orderDate.year());
    TransactionGuard tx(db);
    series.lock(db);
    // The series lock is held before reading the highest number, so two seats cannot both pass
    // this test and take the same number.
    if (series.highest(db, prefix) >= 99999)
        refuse("MESSAGE_PO_YEARFULL",
               QStringLiteral("The year %1 has 99999 purchase orders already.").arg(header.orderDate.year()));
    // The number is new, so no lines are stored under it: they are written after the header.
    const QString number = series.insert(
        tx, db,
        [&](const QString &no) {
            // A candidate whose length differs from the prefix plus five digits means the sequence
            // has run past its width.
            if (no.size() != prefix.size() + kSequenceDigits)
                refuse("MESSAGE_PO_YEARFULL",
                       QStringLiteral("The year's purchase-order numbers are used up."));
            SqlStatement st(
                "INSERT INTO wo_PurchaseOrder (PONo, OrderBy, ReqBy, Supplier, CostCenter, DelTo, "
                "InvTo, PayTerms, DCharges, OrderDate, ExpDate, Notes, OrderStatus, DStatus, "
                "Authorise, POPD) VALUES (:no, :orderBy, :reqBy, :supplier, :costCenter, :delTo, "
                ":invTo, :payTerms, :dCharges, :orderDate, :expDate, :notes, :orderStatus, "
                ":dStatus, :no_, :yes)");
            bindHeader(st, header)
                .bind(QStringLiteral(":no"), no)
                .bind(QStringLiteral(":orderStatus"), textOrNull(texts.notAuthorised))
                .bind(QStringLiteral(":dStatus"), textOrNull(texts.noDelivery))
                .bind(QStringLiteral(":no_"), yesNoValue(false))
                .bind(QStringLiteral(":yes"), yesNoValue(true));
            execStatement(db, st);
        },
        prefix);
    // Lines are written only after the header insert has produced the final number.
    for (const Line &l : lines)
        insertLine(db, number, l);
    tx.commit();
    return number;
}

// The header is checked before the lock, so a refused header never waits on another seat's lock.
void SaveHeader(QSqlDatabase db, const QString &poNo, const Header &header, const StatusTexts &texts)
{
    checkHeader(header);
    TransactionGuard tx(db);
    // Locks the order and refuses unless its state is NotAuthorised; the UPDATE therefore cannot
    // touch an authorised, completed or cancelled order.
    requireEditable(tx, db, poNo, texts);
    SqlStatement st("UPDATE wo_PurchaseOrder SET OrderBy = :orderBy, ReqBy = :reqBy, Supplier = :supplier, "
                    "CostCenter = :costCenter, DelTo = :delTo, InvTo = :invTo, PayTerms = :payTerms, "
                    "DCharges = :dCharges, OrderDate = :orderDate, ExpDate = :expDate, Notes = :notes "
                    "WHERE PONo = :no");
    bindHeader(st, header).bind(QStringLiteral(":no"), poNo);
    execStatement(db, st);
    tx.commit();
}

// The duplicate check reads the stored lines under the order's lock, so two seats cannot add the
// same part at once.
qlonglong AddLine(QSqlDatabase db, const QString &poNo, const Line &line, const StatusTexts &texts)
{
    TransactionGuard tx(db);
    requireEditable(tx, db, poNo, texts);
    checkLine(db, line, orderLines(db, poNo));
    const qlonglong id = insertLine(db, poNo, line);
    tx.commit();
    return id;
}

// The line is found by storedKind and line.id; line.kind may differ when a part becomes a direct
// line or back.
void ReplaceLine(QSqlDatabase db, const QString &poNo, LineKind storedKind, const Line &line,
                 const StatusTexts &texts)
{
    TransactionGuard tx(db);
    requireEditable(tx, db, poNo, texts);
    const QVector<Line> stored = orderLines(db, poNo);
    const QVector<Line> others = withoutLine(stored, storedKind, line.id);
    // If nothing was removed, no stored line has that kind and id, for example because it was
    // deleted meanwhile.
    if (others.size() == stored.size())
        refuse("MESSAGE_PO_LINEGONE", QStringLiteral("The line is no longer on the order."));
    checkLine(db, line, others);
    // With the kind unchanged, the row is updated in place and keeps its POId. The id is known to
    // belong to this order, because withoutLine found it among the order's lines.
    if (storedKind == line.kind) {
        SqlStatement st(line.kind == LineKind::Part
                            ? "UPDATE po_POInv SET PartNo = :part, PartDesc = :desc, Qty = :qty, UnitPrice = "
                              ":price, Disc = :disc, tax = :tax, TotalPrice = :total, WONo = :wo, UOM = :uom "
                              "WHERE POId = :id"
                            : "UPDATE po_PODirect SET DirectDesc = :desc, Qty = :qty, UnitPrice = :price, "
                              "Disc = :disc, tax = :tax, TotalPrice = :total, WONo = :wo, UOM = :uom "
                              "WHERE POId = :id");
        if (line.kind == LineKind::Part)
            st.bind(QStringLiteral(":part"), line.partNo);
        st.bind(QStringLiteral(":desc"), textOrNull(line.description))
            .bind(QStringLiteral(":qty"), line.quantity.toVariant())
            .bind(QStringLiteral(":price"), line.unitPrice.toVariant())
            .bind(QStringLiteral(":disc"), line.discount)
            .bind(QStringLiteral(":tax"), line.tax)
            .bind(QStringLiteral(":total"), line.total().toVariant())
            .bind(QStringLiteral(":wo"), textOrNull(line.workOrderNo))
            .bind(QStringLiteral(":uom"), textOrNull(line.uom))
            .bind(QStringLiteral(":id"), line.id);
        execStatement(db, st);
    } else {
        // A change of kind moves the line to the other table, so it is deleted and reinserted with
        // a new POId.
        deleteStoredLine(db, poNo, storedKind, line.id);
        insertLine(db, poNo, line);
    }
    tx.commit();
}

void DeleteLine(QSqlDatabase db, const QString &poNo, LineKind kind, qlonglong id, const StatusTexts &texts)
{
    TransactionGuard tx(db);
    requireEditable(tx, db, poNo, texts);
    // An id not on this order deletes no row, and the transaction still commits.
    deleteStoredLine(db, poNo, kind, id);
    tx.commit();
}

// Returns whether the self-assigning UPDATE touched a row, so the same statement both locks and
// tests existence.
bool lockOrder(TransactionGuard &, QSqlDatabase db, const QString &poNo)
{
    // Touching the row takes its lock (PostgreSQL); SQLite's writing transaction holds the file.
    QSqlQuery q =
        execStatement(db, SqlStatement("UPDATE wo_PurchaseOrder SET Authorise = Authorise WHERE PONo = :no")
                              .bind(QStringLiteral(":no"), poNo));
    return q.numRowsAffected() > 0;
}

// Arguments are checked before any transaction: approver, password, then the password hash.
Money Authorise(QSqlDatabase db, const QString &poNo, const QString &approverNo, const QString &password,
                const StatusTexts &texts)
{
    if (approverNo.isEmpty())
        refuse("MESSAGE_INPURTUSER", QStringLiteral("No person was chosen."));
    if (password.isEmpty())
        refuse("MESSAGE_INPURTPASSWORD", QStringLiteral("No password was given."));
    // Hashing takes a moment: checked before the order is locked.
    if (!PasswordHash::checkEmployee(db, approverNo, password))
        refuse("MESSAGE_INVALIDPASSWORD", QStringLiteral("The person or password is wrong."));

    TransactionGuard tx(db);
    requireEditable(tx, db, poNo, texts);
    if (orderLines(db, poNo).isEmpty())
        refuse("MESSAGE_PO_NOLINES", QStringLiteral("Purchase order %1 has no lines.").arg(poNo));
    // An approver with no employee row keeps right false and is refused below.
    bool right = false;
    Money limit;
    {
        QSqlQuery q =
            execStatement(db, SqlStatement("SELECT POAuth, POAmt FROM base_employees WHERE EmployeeNO = :no")
                                  .bind(QStringLiteral(":no"), approverNo));
        if (q.next()) {
            right = isYes(q.value(0));
            limit = Money::fromVariant(q.value(1));
        }
    }
    if (!right)
        refuse("MESSAGE_PERSONNOTELIGABLETOAUTHORIZE",
               QStringLiteral("%1 may not authorise purchase orders.").arg(approverNo));
    const Money total = orderTotal(db, poNo);
    // Only a total strictly above the limit is refused. With a limit of 1000.00, a total of
    // 1000.00 passes and 1000.01 does not.
    if (total > limit)
        refuse("MESSAGE_AHTORIZEAMOUNTLESS", QStringLiteral("The order total %1 exceeds the limit %2.")
                                                 .arg(total.toString(), limit.toString()));
    // The stored TotalAmt is the total checked above, read under the same lock, so it cannot
    // differ from the lines authorised.
    const QDateTime now = serverNow(db);
    execStatement(db, SqlStatement("UPDATE wo_PurchaseOrder SET Status = :status, Date = :day, Time = :time, "
                                   "Authby = :by, TotalAmt = :total, OrderStatus = :orderStatus, "
                                   "Authorise = :yes WHERE PONo = :no")
                          .bind(QStringLiteral(":status"), textOrNull(texts.active))
                          .bind(QStringLiteral(":day"), DbTime::value(now.date()))
                          .bind(QStringLiteral(":time"), DbTime::value(now))
                          .bind(QStringLiteral(":by"), approverNo)
                          .bind(QStringLiteral(":total"), total.toVariant())
                          .bind(QStringLiteral(":orderStatus"), textOrNull(texts.authorised))
                          .bind(QStringLiteral(":yes"), yesNoValue(true))
                          .bind(QStringLiteral(":no"), poNo));
    tx.commit();
    return total;
}

// Any single dict_trans row for the order counts; LIMIT 1 stops at the first.
bool hasReceipts(QSqlDatabase db, const QString &poNo)
{
    return !firstValue(db, SqlStatement("SELECT PONO FROM dict_trans WHERE PONO = :no LIMIT 1")
                               .bind(QStringLiteral(":no"), poNo))
                .isNull();
}

// A password is optional: one that is given is always checked, but only an authorised order
// requires it.
void Cancel(QSqlDatabase db, const QString &poNo, const QString &userNo, const QString &password,
            const StatusTexts &texts)
{
    bool passwordChecked = false;
    if (!password.isEmpty()) {
        if (!PasswordHash::checkEmployee(db, userNo, password))
            refuse("MESSAGE_INVALIDPASSWORD", QStringLiteral("The password is wrong."));
        passwordChecked = true;
    }
    TransactionGuard tx(db);
    const Stored s = lockAndRead(tx, db, poNo);
    // A missing order is treated as already cancelled, so it gets MESSAGE_PO_NOTEDITABLE.
    const State state = s.found ? stateOf(s.authorised, s.orderStatus, s.cancelBy, texts) : State::Cancelled;
    if (state != State::NotAuthorised && state != State::Authorised)
        refuse("MESSAGE_PO_NOTEDITABLE",
               QStringLiteral("Purchase order %1 is completed or cancelled.").arg(poNo));
    if (state == State::Authorised) {
        if (!passwordChecked)
            refuse("MESSAGE_INPURTPASSWORD",
                   QStringLiteral("An authorised order is cancelled with a password."));
        // Under the order's lock, so a receipt cannot slip in between the test and the cancellation.
        if (hasReceipts(db, poNo))
            refuse("MESSAGE_DATAISEXISTSINRECEIVEFORM",
                   QStringLiteral("Goods were received against purchase order %1.").arg(poNo));
    }
    // All three status columns get the cancelled word, so stateOf reads the order as Cancelled
    // through CancelBy as well as through OrderStatus.
    execStatement(db,
                  SqlStatement("UPDATE wo_PurchaseOrder SET Status = :c, OrderStatus = :c2, DStatus = :c3, "
                               "CancelBy = :by, CancelDate = :day WHERE PONo = :no")
                      .bind(QStringLiteral(":c"), textOrNull(texts.cancelled))
                      .bind(QStringLiteral(":c2"), textOrNull(texts.cancelled))
                      .bind(QStringLiteral(":c3"), textOrNull(texts.cancelled))
                      .bind(QStringLiteral(":by"), userNo)
                      .bind(QStringLiteral(":day"), DbTime::value(serverNow(db).date()))
                      .bind(QStringLiteral(":no"), poNo));
    tx.commit();
}

// Placeholder %1 names the level column, used both as the selected value and as its alias. Normal
// picks Minimun and the band above MinLevel; High picks MinLevel. For example, with MinLevel 10,
// Minimun 50 and balance 30, the part is proposed only under Normal.
SqlStatement proposalStatement(Priority priority)
{
    const bool high = priority == Priority::High;
    QString sql = QStringLiteral(
        "SELECT sb.StockNo, sb.StockDescription, sb.Balance, sb.UOM, COALESCE(sb.%1, 0) AS %1, "
        "COALESCE(sb.MaxLevel, 0) AS MaxLevel, COALESCE(sb.MaxLevel, 0) - sb.Balance AS Reorder, sb.Price "
        "FROM StockbalanceQuery sb WHERE %2 ORDER BY sb.StockNo");
    // Reorder is MaxLevel minus Balance, so a part whose balance exceeds its maximum yields a
    // negative quantity.
    return SqlStatement(sql.arg(high ? QStringLiteral("MinLevel") : QStringLiteral("Minimun"),
                                high ? QStringLiteral("sb.Balance <= COALESCE(sb.MinLevel, 0)")
                                     : QStringLiteral("sb.Balance <= COALESCE(sb.Minimun, 0) "
                                                      "AND sb.Balance > COALESCE(sb.MinLevel, 0)")));
}

// Discount, tax, work order and id keep the Line defaults, so the result is an unsaved line with
// no extras.
Line proposalLine(const QString &partNo, const QString &description, const QString &uom, Money reorder,
                  Money price)
{
    Line l;
    l.kind = LineKind::Part;
    l.partNo = partNo;
    l.description = description;
    l.uom = uom;
    l.quantity = reorder;
    l.unitPrice = price;
    return l;
}

// Unlike lineRefusal, it reads nothing from the database. It checks only for a duplicate part,
// then quantity, then price.
QString proposalRefusal(const Line &line, const QVector<Line> &orderLines)
{
    for (const Line &o : orderLines)
        if (o.kind == LineKind::Part && o.partNo.compare(line.partNo, Qt::CaseInsensitive) == 0)
            return QStringLiteral("MESSAGE_THISPARTHASBEENSELECTED");
    // A part whose maximum level is 0 (or below its balance) proposes nothing to order.
    if (line.quantity <= Money())
        return QStringLiteral("MESSAGE_PO_PROPOSALNOQTY");
    // A price of exactly 0 is refused, as is a negative one.
    if (line.unitPrice <= Money())
        return QStringLiteral("MESSAGE_PO_PROPOSALNOPRICE");
    return {};
}

} // namespace PurchaseOrderRules
