/*
 * Records stock movements (receipts, issues, returns and adjustments) and keeps the part's average
 * price and the work order's part cost in step with them. Each movement has two forms: one takes a
 * TransactionGuard for use inside a larger transaction, and one opens a transaction on the
 * database, runs the movement and commits. Inside, the steps come in a fixed order: validate the
 * input, lock the work order row for issues and returns, then lock the part and read its number,
 * average and balance afresh. Next the new balance is checked, the movement row inserted, and
 * AvgPrice or WOPartCost updated. Any failed check throws through refuse, so commit is never
 * reached.
 */
#include "inventory/rules/StockMovements.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "inventory/rules/StockCodeRules.h"

#include <QSqlQuery>
#include <algorithm>

namespace StockMovements
{

namespace
{

// Throws a refusal carrying the message key and a readable text. Since it never returns, callers
// can continue as if the check passed.
[[noreturn]] void refuse(const char *key, const QString &text)
{
    throw DbError::refused(QLatin1String(key), text);
}

Money magnitude(Money m)
{
    // Absolute value, with Money() as zero: -5 gives 5.
    return m < Money() ? Money() - m : m;
}

// Part keys compare without regard to letter case, so the lock does too.
QString partLockKey(const QString &stockNo)
{
    // Lowercased so that "ab1" and "AB1" map to one lock.
    return QStringLiteral("base_stockcode.StockNo:") + stockNo.toLower();
}

// Held shared by every movement beside its part's own lock, alone by work that moves any part at all.
const QString &allPartsLockKey()
{
    static const QString key = QStringLiteral("base_stockcode.StockNo");
    return key;
}

void lockOnePart(TransactionGuard &tx, const QString &stockNo)
{
    // When the transaction already holds the all-parts lock alone, every part is covered and
    // nothing more is taken. Otherwise the shared all-parts lock comes first and the part's own
    // lock second, the same order lockParts uses.
    if (tx.holdsAlone(allPartsLockKey()))
        return;
    tx.lockCounterShared(allPartsLockKey());
    tx.lockCounter(partLockKey(stockNo));
}

// The part as it stands under its lock.
struct Part {
    QString stockNo; // as stored
    Money balance;
    // AvgPrice, the price at which issues, returns and adjustments are recorded.
    Money average;
    // Read from the part's AN column through isYes; when set, the part's balance may go below 0.
    bool allowNegative = false;
};

// Receipts + returns + adjustments - issues, as the stock balance view adds them, read from the four
// movement tables alone: the view's other columns cost as much again to plan. Kept for the rest of the
// transaction (an import runs it once per movement); each sub-query is a lookup on its table's (part,
// quantity, price) index, which stays the plan as the tables grow under the transaction.
Money balanceOf(TransactionGuard &tx, const QString &stockNo)
{
    // COALESCE makes a table with no rows for the part count as 0, so the query always returns one
    // row of four numbers, e.g. 10 + 2 + (-1) - 4 = 7.
    QSqlQuery &q = execKept(
        tx, SqlStatement("SELECT (SELECT COALESCE(SUM(QtyRec), 0) FROM wo_receive WHERE Stockcode = :n1), "
                         "(SELECT COALESCE(SUM(Qty), 0) FROM wo_return WHERE StockNo = :n2), "
                         "(SELECT COALESCE(SUM(QtyAdj), 0) FROM wo_adjustment WHERE StockNo = :n3), "
                         "(SELECT COALESCE(SUM(QtyIssue), 0) FROM wo_issue WHERE StockNo = :n4)")
                .bind(QStringLiteral(":n1"), stockNo)
                .bind(QStringLiteral(":n2"), stockNo)
                .bind(QStringLiteral(":n3"), stockNo)
                .bind(QStringLiteral(":n4"), stockNo));
    Money balance;
    if (q.next())
        balance = Money::fromVariant(q.value(0)) + Money::fromVariant(q.value(1)) +
                  Money::fromVariant(q.value(2)) - Money::fromVariant(q.value(3));
    // finish frees the result so the kept query can run again for the next movement.
    q.finish();
    return balance;
}

// Takes the part's lock (PostgreSQL: an advisory lock until the transaction ends; SQLite: the write
// transaction holds the file already), then reads its figures afresh.
Part lockPart(TransactionGuard &tx, const QString &stockNo)
{
    // A blank number is refused before any lock is taken.
    if (stockNo.trimmed().isEmpty())
        refuse("MESSAGE_CHOOSESTOCK", QStringLiteral("No part was given."));
    // The lock comes before the read, so other movements that take the same lock cannot change the
    // part between this read and the commit.
    lockOnePart(tx, stockNo);
    Part p;
    {
        QSqlQuery &q = execKept(tx, SqlStatement("SELECT StockNo, AvgPrice, AN FROM base_stockcode "
                                                 "WHERE StockNo = :no")
                                        .bind(QStringLiteral(":no"), stockNo));
        if (!q.next()) {
            // The query is finished before throwing so the kept query is not left holding a
            // result.
            q.finish();
            refuse("MESSAGE_CHOOSESTOCK", QStringLiteral("There is no part %1.").arg(stockNo));
        }
        // The stored spelling is used from here on for the balance read and every inserted row,
        // rather than the text the caller gave.
        p.stockNo = q.value(0).toString();
        p.average = Money::fromVariant(q.value(1));
        p.allowNegative = isYes(q.value(2));
        q.finish();
    }
    p.balance = balanceOf(tx, p.stockNo);
    return p;
}

void checkDate(const QDate &date)
{
    // QDate's null date is also invalid, so an unset date is refused.
    if (!date.isValid())
        refuse("MESSAGE_PLEASEINPUTDATE", QStringLiteral("The movement has no valid date."));
}

// The work order and department an issue or return names (one of them at least), as stored. The work order's
// row is locked (it is the document, locked before the part) by touching it.
struct Target {
    QString workOrderNo;
    QString department;
};

Target lockTarget(TransactionGuard &tx, const QString &workOrderNo, const QString &department)
{
    Target t;
    if (!workOrderNo.isEmpty()) {
        // Both lookups return the key as stored; an empty result means no such row.
        t.workOrderNo =
            firstValueKept(tx, SqlStatement("SELECT WorkorderNo FROM base_workorders WHERE WorkorderNo = :wo")
                                   .bind(QStringLiteral(":wo"), workOrderNo))
                .toString();
        if (t.workOrderNo.isEmpty())
            refuse("MESSAGE_WONOORDEPTNOINPUT",
                   QStringLiteral("There is no work order %1.").arg(workOrderNo));
        // Writing a column to itself changes nothing but takes the row's write lock. Two movements
        // on one work order therefore queue here, before either locks a part.
        execKept(tx, SqlStatement("UPDATE base_workorders SET WOPartCost = WOPartCost "
                                  "WHERE WorkorderNo = :wo")
                         .bind(QStringLiteral(":wo"), t.workOrderNo));
    }
    // The department is only checked, not locked.
    if (!department.isEmpty()) {
        t.department = firstValueKept(tx, SqlStatement("SELECT DepartmentNo FROM dict_department "
                                                       "WHERE DepartmentNo = :dept")
                                              .bind(QStringLiteral(":dept"), department))
                           .toString();
        if (t.department.isEmpty())
            refuse("MESSAGE_WONOORDEPTNOINPUT", QStringLiteral("There is no department %1.").arg(department));
    }
    return t;
}

void checkPositive(Money quantity)
{
    // Zero and negative quantities are both refused.
    if (quantity <= Money())
        refuse("MESSAGE_QTYMUSTBEPOSITIVE", QStringLiteral("The quantity must be greater than 0."));
}

void storePartCost(TransactionGuard &tx, QSqlDatabase db, const QString &workOrderNo)
{
    // Recomputes the work order's part cost from all its issues and returns and stores it. Callers
    // run it after inserting the movement row, so the new row can be part of the sum. A movement
    // on a department alone has nothing to update.
    if (workOrderNo.isEmpty())
        return;
    execKept(tx, SqlStatement("UPDATE base_workorders SET WOPartCost = :cost WHERE WorkorderNo = :wo")
                     .bind(QStringLiteral(":cost"), workOrderPartCost(db, workOrderNo).toVariant())
                     .bind(QStringLiteral(":wo"), workOrderNo));
}

// " = :x" for a given value, " IS NULL" for none.
SqlStatement matching(const QString &column, const QString &placeholder, const QString &value)
{
    // An empty value matches rows whose column is NULL, so a movement with no work order counts
    // only against others with none.
    if (value.isEmpty())
        return SqlStatement(QStringLiteral(" AND %1 IS NULL").arg(column));
    return SqlStatement(QStringLiteral(" AND %1 = %2").arg(column, placeholder)).bind(placeholder, value);
}

} // namespace

void lockParts(TransactionGuard &tx, const QStringList &stockNos)
{
    // Same early return as lockOnePart.
    if (tx.holdsAlone(allPartsLockKey()))
        return;
    tx.lockCounterShared(allPartsLockKey());
    // The keys are lowercased, deduplicated and sorted, so any two transactions take overlapping
    // part locks in one order and cannot each wait on a lock the other holds. E.g. ["B2", "a1",
    // "b2"] locks a1, then b2.
    QStringList keys;
    for (const QString &no : stockNos)
        keys << no.toLower();
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : keys)
        tx.lockCounter(partLockKey(key));
}

void lockAllParts(TransactionGuard &tx)
{
    // Taken alone, this key excludes every movement, since each one holds it shared. Afterwards
    // lockOnePart and lockParts return at once.
    tx.lockCounter(allPartsLockKey());
}

std::optional<Money> averagePrice(Money balance, Money oldAverage, Money quantity, Money price,
                                  Averaging averaging)
{
    // With no stock, the old average carries no weight, so the new price becomes the average.
    if (balance.isZero())
        return price.rounded(2);
    // Signed uses the balance as it is in both numerator and denominator, and Magnitude uses its
    // absolute value in both. Any other mode weighs the old average by the absolute value but
    // divides by the signed balance.
    const Money bn = averaging == Averaging::Signed ? balance : magnitude(balance);
    const Money bd = averaging == Averaging::Magnitude ? magnitude(balance) : balance;
    // E.g. a balance of 10 at 2.00 receiving 5 at 4.00 gives (20 + 20) / 15 = 2.67. A balance of
    // -5 at 2.00 receiving 5 at 4.00 gives no value under Signed (a division by 0), and (10 + 20)
    // / 10 = 3.00 under Magnitude.
    const std::optional<Money> average = (bn * oldAverage + quantity * price).divided(bd + quantity);
    if (!average)
        return std::nullopt;
    return average->rounded(2);
}

// ---------------------------------------------------------------- receipts

Outcome receive(TransactionGuard &tx, QSqlDatabase, const Receipt &r)
{
    checkDate(r.date);
    if (r.quantity.isZero())
        refuse("MESSAGE_PLEASEINPUTQUALITY", QStringLiteral("The quantity received is 0."));
    if (r.price.isZero())
        refuse("MESSAGE_PLEASEINPUTPRICE", QStringLiteral("The unit price is 0."));
    // The part is locked and read before averaging, so the balance and average used are the
    // current ones.
    const Part part = lockPart(tx, r.stockNo);
    const std::optional<Money> average =
        averagePrice(part.balance, part.average, r.quantity, r.price, r.averaging);
    // There is no average only when the denominator is 0; then nothing is written.
    if (!average)
        refuse("MESSAGE_AVERAGEPRICEDIVZERO",
               QStringLiteral("The average price of %1 cannot be computed: its balance and the quantity "
                              "received add up to 0.")
                   .arg(part.stockNo));
    execKept(tx,
             SqlStatement("INSERT INTO wo_receive (Stockcode, Date, PONo, Vendor, QtyRec, Price1, remarks) "
                          "VALUES (:no, :date, :po, :vendor, :qty, :price, :remarks)")
                 .bind(QStringLiteral(":no"), part.stockNo)
                 .bind(QStringLiteral(":date"), DbTime::value(r.date))
                 .bind(QStringLiteral(":po"), textOrNull(r.poNo))
                 .bind(QStringLiteral(":vendor"), textOrNull(r.vendor))
                 .bind(QStringLiteral(":qty"), r.quantity.toVariant())
                 .bind(QStringLiteral(":price"), r.price.toVariant())
                 .bind(QStringLiteral(":remarks"), textOrNull(r.remarks)));
    // Only the price: another seat may be editing the rest of the part record.
    execKept(tx, SqlStatement("UPDATE base_stockcode SET AvgPrice = :avg WHERE StockNo = :no")
                     .bind(QStringLiteral(":avg"), average->toVariant())
                     .bind(QStringLiteral(":no"), part.stockNo));
    // The new balance is computed rather than read back: the old balance plus this receipt.
    return {part.balance + r.quantity, *average};
}

Outcome receive(QSqlDatabase db, const Receipt &receipt)
{
    TransactionGuard tx(db);
    const Outcome outcome = receive(tx, db, receipt);
    tx.commit();
    return outcome;
}

QVector<Outcome> receiveBulk(QSqlDatabase db, const QVector<Receipt> &lines)
{
    // Vendors are checked on every line before the transaction opens, so one missing vendor
    // rejects the whole batch without touching the database.
    for (const Receipt &line : lines)
        if (line.vendor.isEmpty())
            refuse("MESSAGE_PLEASEINPUTVENDOR", QStringLiteral("A line of the bulk receipt has no vendor."));
    TransactionGuard tx(db);
    QStringList parts;
    for (const Receipt &line : lines)
        parts << line.stockNo;
    // All the batch's parts are locked at once, in sorted order, before any line runs; receive
    // still locks each line's part as it goes.
    lockParts(tx, parts);
    QVector<Outcome> outcomes;
    for (Receipt line : lines) {
        // Bulk receipts always average with the signed balance, whatever the line asks for.
        line.averaging = Averaging::Signed;
        // Each line reads the balance afresh inside the same transaction, so two lines for one
        // part chain: the second sees the first's receipt.
        outcomes << receive(tx, db, line);
    }
    // A refusal on any line throws before this commit, so none of the lines are committed.
    tx.commit();
    return outcomes;
}

// ---------------------------------------------------------------- issues and returns

Outcome issue(TransactionGuard &tx, QSqlDatabase db, const Issue &is)
{
    checkDate(is.date);
    if (is.workOrderNo.isEmpty() && is.department.isEmpty())
        refuse("MESSAGE_WONOORDEPTNOINPUT",
               QStringLiteral("Neither a work order nor a department was given."));
    checkPositive(is.quantity);
    // The work order row is locked before the part, the order that both issues and returns follow.
    const Target target = lockTarget(tx, is.workOrderNo, is.department);
    const Part part = lockPart(tx, is.stockNo);
    const Money after = part.balance - is.quantity;
    // FollowPart refuses only for parts without the AN flag, and NeverNegative refuses for every
    // part; any other check allows a negative balance. E.g. a balance of 3 issuing 5 gives after =
    // -2.
    if (is.check == BalanceCheck::FollowPart && !part.allowNegative && after < Money())
        refuse("MESSAGE_BALANCECANTBELOWZEROR",
               QStringLiteral("Issuing %1 would take the balance of %2 below 0.")
                   .arg(is.quantity.toString(), part.stockNo));
    if (is.check == BalanceCheck::NeverNegative && after < Money())
        refuse("MESSAGE_BANLCEERROR", QStringLiteral("Issuing %1 would take the balance of %2 below 0.")
                                          .arg(is.quantity.toString(), part.stockNo));
    // The issue is costed at the part's current average, which issuing leaves unchanged.
    execKept(tx,
             SqlStatement("INSERT INTO wo_issue (StockNo, DateIssue, WONo, Dept, QtyIssue, Price3, Remarks) "
                          "VALUES (:no, :date, :wo, :dept, :qty, :price, :remarks)")
                 .bind(QStringLiteral(":no"), part.stockNo)
                 .bind(QStringLiteral(":date"), DbTime::value(is.date))
                 .bind(QStringLiteral(":wo"), textOrNull(target.workOrderNo))
                 .bind(QStringLiteral(":dept"), textOrNull(target.department))
                 .bind(QStringLiteral(":qty"), is.quantity.toVariant())
                 .bind(QStringLiteral(":price"), part.average.toVariant())
                 .bind(QStringLiteral(":remarks"), textOrNull(is.remarks)));
    storePartCost(tx, db, target.workOrderNo);
    return {after, part.average};
}

Outcome issue(QSqlDatabase db, const Issue &is)
{
    TransactionGuard tx(db);
    const Outcome outcome = issue(tx, db, is);
    tx.commit();
    return outcome;
}

Money outstanding(QSqlDatabase db, const QString &stockNo, const QString &workOrderNo,
                  const QString &department)
{
    // Issued minus returned for this part on exactly this work order and department pair, where an
    // empty side matches NULL. E.g. 8 issued and 3 returned on one work order with no department
    // leave 5 out.
    const auto sum = [&](const char *select) {
        SqlStatement st(select);
        st.bind(QStringLiteral(":no"), stockNo);
        st.append(matching(QStringLiteral("WONo"), QStringLiteral(":wo"), workOrderNo));
        st.append(matching(QStringLiteral("Dept"), QStringLiteral(":dept"), department));
        return Money::fromVariant(firstValue(db, st));
    };
    return sum("SELECT SUM(QtyIssue) FROM wo_issue WHERE StockNo = :no") -
           sum("SELECT SUM(Qty) FROM wo_return WHERE StockNo = :no");
}

Money workOrderPartCost(QSqlDatabase db, const QString &workOrderNo)
{
    const auto sum = [&](const char *select) {
        return Money::fromVariant(
            firstValue(db, SqlStatement(select).bind(QStringLiteral(":wo"), workOrderNo)));
    };
    // Each row is costed at its own recorded price: issues add QtyIssue * Price3 and returns
    // subtract Qty * RetPrice.
    return sum("SELECT SUM(QtyIssue * Price3) FROM wo_issue WHERE WONo = :wo") -
           sum("SELECT SUM(Qty * RetPrice) FROM wo_return WHERE WONo = :wo");
}

Outcome returnToStock(TransactionGuard &tx, QSqlDatabase db, const Return &ret)
{
    checkDate(ret.date);
    if (ret.workOrderNo.isEmpty() && ret.department.isEmpty())
        refuse("MESSAGE_WONOORDEPTNOINPUT",
               QStringLiteral("Neither a work order nor a department was given."));
    checkPositive(ret.quantity);
    const Target target = lockTarget(tx, ret.workOrderNo, ret.department);
    const Part part = lockPart(tx, ret.stockNo);
    // The stored spellings from the lookups are used, so the comparison is against the WONo and
    // Dept values as the rows hold them.
    const Money out = outstanding(db, part.stockNo, target.workOrderNo, target.department);
    // Nothing outstanding gets its own message, before the quantity check.
    if (out.isZero())
        refuse("MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO",
               QStringLiteral("Nothing of %1 is out on this work order or department.").arg(part.stockNo));
    if (ret.quantity > out)
        refuse(target.department.isEmpty() ? "MESSAGE_RETURNQTYCANNOTMOREISSUED"
                                           : "MESSAGE_PARTSCANNOTRETURNEDWITHTHISDEPT",
               QStringLiteral("Only %1 of %2 is out on this work order or department.")
                   .arg(out.toString(), part.stockNo));
    // Returned stock goes back at the part's current average, not at the price it was issued at.
    execKept(tx, SqlStatement("INSERT INTO wo_return (StockNo, Date, Qty, RetPrice, Dept, Comment, WONo) "
                              "VALUES (:no, :date, :qty, :price, :dept, :comment, :wo)")
                     .bind(QStringLiteral(":no"), part.stockNo)
                     .bind(QStringLiteral(":date"), DbTime::value(ret.date))
                     .bind(QStringLiteral(":qty"), ret.quantity.toVariant())
                     .bind(QStringLiteral(":price"), part.average.toVariant())
                     .bind(QStringLiteral(":dept"), textOrNull(target.department))
                     .bind(QStringLiteral(":comment"), textOrNull(ret.comment))
                     .bind(QStringLiteral(":wo"), textOrNull(target.workOrderNo)));
    storePartCost(tx, db, target.workOrderNo);
    return {part.balance + ret.quantity, part.average};
}

Outcome returnToStock(QSqlDatabase db, const Return &ret)
{
    TransactionGuard tx(db);
    const Outcome outcome = returnToStock(tx, db, ret);
    tx.commit();
    return outcome;
}

// ---------------------------------------------------------------- adjustments

Outcome adjust(TransactionGuard &tx, QSqlDatabase, const Adjustment &adj)
{
    // The checks are repeated here for callers that pass their own transaction; the other form has
    // already run them.
    if (!adj.authorised)
        refuse("MESSAGE_NOAHTHORISE", QStringLiteral("The user may not adjust stock."));
    checkDate(adj.date);
    if (adj.quantity.isZero())
        refuse("MESSAGE_PLEASEINPUTQUALITY", QStringLiteral("The adjustment is 0."));
    const Part part = lockPart(tx, adj.stockNo);
    // Adjustments may be negative. E.g. a balance of 4 adjusted by -6 gives -2, which is refused
    // unless the part allows negative stock.
    const Money after = part.balance + adj.quantity;
    if (!part.allowNegative && after < Money())
        refuse("MESSAGE_BALANCECANTBELOWZEROR",
               QStringLiteral("Adjusting by %1 would take the balance of %2 below 0.")
                   .arg(adj.quantity.toString(), part.stockNo));
    execKept(tx, SqlStatement("INSERT INTO wo_adjustment (StockNo, Date, Person, QtyAdj, Price4, Comment) "
                              "VALUES (:no, :date, :person, :qty, :price, :comment)")
                     .bind(QStringLiteral(":no"), part.stockNo)
                     .bind(QStringLiteral(":date"), DbTime::value(adj.date))
                     .bind(QStringLiteral(":person"), textOrNull(adj.person))
                     .bind(QStringLiteral(":qty"), adj.quantity.toVariant())
                     .bind(QStringLiteral(":price"), part.average.toVariant())
                     .bind(QStringLiteral(":comment"), textOrNull(adj.comment)));
    return {after, part.average};
}

Outcome adjust(QSqlDatabase db, const Adjustment &adj)
{
    // The checks that need no database come before the transaction opens.
    if (!adj.authorised)
        refuse("MESSAGE_NOAHTHORISE", QStringLiteral("The user may not adjust stock."));
    checkDate(adj.date);
    if (adj.quantity.isZero())
        refuse("MESSAGE_PLEASEINPUTQUALITY", QStringLiteral("The adjustment is 0."));
    TransactionGuard tx(db);
    const Outcome out = adjust(tx, db, adj);
    tx.commit();
    return out;
}

} // namespace StockMovements
