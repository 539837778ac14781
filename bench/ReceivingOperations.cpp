// Receiving: one goods receipt saved; the receiving list over the plant's orders.
#include "Bench.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "purchasing/rules/Receiving.h"

namespace
{

// An order of the bench's own, kept in the plant: authorised, one stock-part line of a quantity no
// run will exhaust. Its key has no shape of the order series, so it never moves the numbering.
const char *const kBenchOrder = "BENCH-RECEIVING";

// Takes the lowest stock number. It is empty when base_stockcode has no rows, and the caller then
// adds no receipt operation.
QString benchPart(QSqlDatabase db)
{
    return bareValue(db, SqlStatement("SELECT StockNo FROM base_stockcode ORDER BY StockNo LIMIT 1"))
        .toString();
}

// Returns at once when the header row exists, so a plant that has already run the bench is left as
// it is. Only the header is checked, not its line.
void ensureBenchOrder(QSqlDatabase db, const QString &part)
{
    if (!bareValue(db, SqlStatement("SELECT PONo FROM wo_PurchaseOrder WHERE PONo = :no")
                           .bind(QStringLiteral(":no"), QLatin1String(kBenchOrder)))
             .isNull())
        return;
    // The status words are read before the transaction opens. The bench order is written with
    // words.current, so it counts as active, authorised and undelivered.
    const Receiving::Words words = Receiving::Words::read(db, 2);
    TransactionGuard tx(db);
    // Authorise -1 and no CancelBy match the filter the receiving list statements below use, so
    // this order appears in those lists too.
    execStatement(db, SqlStatement("INSERT INTO wo_PurchaseOrder (PONo, OrderDate, ExpDate, Date, Authorise, "
                                   "Status, OrderStatus, DStatus, TotalAmt, POPD) VALUES (:no, :day, :day2, "
                                   ":day3, -1, :active, :authorised, :dstatus, 10000000, -1)")
                          .bind(QStringLiteral(":no"), QLatin1String(kBenchOrder))
                          .bind(QStringLiteral(":day"), DbTime::value(QDate(2020, 1, 1)))
                          .bind(QStringLiteral(":day2"), DbTime::value(QDate(2020, 1, 1)))
                          .bind(QStringLiteral(":day3"), DbTime::value(QDate(2020, 1, 1)))
                          .bind(QStringLiteral(":active"), words.current.active)
                          .bind(QStringLiteral(":authorised"), words.current.authorised)
                          .bind(QStringLiteral(":dstatus"), words.current.noDelivery));
    // 1,000,000 units at price 10 give 10,000,000, the same as the header's TotalAmt.
    execStatement(db,
                  SqlStatement("INSERT INTO po_POInv (PONo, PartNo, PartDesc, Qty, UnitPrice, Disc, tax, "
                               "TotalPrice) VALUES (:no, :part, 'bench line', 1000000, 10, 0, 0, 10000000)")
                      .bind(QStringLiteral(":no"), QLatin1String(kBenchOrder))
                      .bind(QStringLiteral(":part"), part));
    tx.commit();
}

// The receiving list's default view without the program's statement builder: the orders table itself.
SqlStatement bareOpenList(const QStringList &completed)
{
    // DStatus IS NULL is tested apart because NOT IN on a null is not true. Without it, orders
    // with no delivery status would drop out.
    SqlStatement st(
        "SELECT o.PONo, o.GRNNo, o.MasterPRNo, o.Date, s.SupplierName, o.TotalAmt, o.DStatus "
        "FROM wo_PurchaseOrder o LEFT JOIN dict_suppliers s ON o.Supplier = s.SupplierNo "
        "WHERE o.Authorise = -1 AND o.CancelBy IS NULL AND (o.DStatus IS NULL OR o.DStatus NOT IN "
        "(:c0, :c1))");
    // QStringList::value gives an empty string when the list is shorter, so both placeholders are
    // always bound.
    st.bind(QStringLiteral(":c0"), completed.value(0)).bind(QStringLiteral(":c1"), completed.value(1));
    // Appended after the bind, as text added to the same statement.
    st += QStringLiteral(" ORDER BY o.PONo");
    return st;
}

} // namespace

void addReceivingOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // Read once, for 2, and copied into each lambda, so timed runs do not read the words again.
    const Receiving::Words words = Receiving::Words::read(ctx.db, 2);
    // The bench order is authorised too. A count of one may be that order alone, so the list
    // operations need more than one.
    const qint64 authorised =
        bareValue(ctx.db, SqlStatement("SELECT COUNT(*) FROM wo_PurchaseOrder WHERE Authorise = -1"))
            .toLongLong();
    // Over the plant's own orders; a plant made before it had orders has nothing to list.
    if (authorised > 1) {
        Operation list;
        list.name = QStringLiteral("receiving list, default view: first screen");
        list.maxRatio = 1.5;
        list.note = QStringLiteral("program: Receiving::receivingList (open orders, completed in either "
                                   "language left out), first 40 rows and the count; bare: the same over "
                                   "wo_PurchaseOrder directly");
        // Program side: the service's own statement for an empty filter, which is the default
        // view.
        list.program = [db = ctx.db, rows = ctx.screenRows, words] {
            return bareFirstScreen(db, Receiving::receivingList({}, words), rows);
        };
        // Bare side: the same columns and filter written out by hand, over the same completed
        // words.
        list.bare = [db = ctx.db, rows = ctx.screenRows, words] {
            return bareFirstScreen(db, bareOpenList(words.completed), rows);
        };
        ops << list;

        Operation search;
        search.name = QStringLiteral("receiving list, search by supplier name: first screen");
        search.maxRatio = 1.5;
        search.note = QStringLiteral("program: receivingList of every order whose supplier name holds \"a\"; "
                                     "bare: the same LIKE over wo_PurchaseOrder directly");
        // View::All drops the open-only limit. That is why the bare statement below has no DStatus
        // test and captures no words.
        search.program = [db = ctx.db, rows = ctx.screenRows, words] {
            Receiving::ReceivingFilter f;
            f.view = Receiving::ReceivingFilter::View::All;
            f.supplierName = QStringLiteral("a");
            return bareFirstScreen(db, Receiving::receivingList(f, words), rows);
        };
        search.bare = [db = ctx.db, rows = ctx.screenRows] {
            return bareFirstScreen(
                db,
                SqlStatement(
                    "SELECT o.PONo, o.GRNNo, o.MasterPRNo, o.Date, s.SupplierName, o.TotalAmt, o.DStatus "
                    "FROM wo_PurchaseOrder o LEFT JOIN dict_suppliers s ON o.Supplier = s.SupplierNo "
                    "WHERE o.Authorise = -1 AND o.CancelBy IS NULL AND s.SupplierName LIKE '%a%' "
                    "ORDER BY o.PONo"),
                rows);
        };
        ops << search;
    }

    // One receipt through the receiving service: the order's lock, its lines and rows read afresh, the
    // GRN, the row, the stock receipt and re-pricing, the hand quantity and the status. Taken out again
    // after each run (untimed), the GRN too, so every run gives one.
    const QString part = benchPart(ctx.db);
    // With no stock part there is no line to receive against, so no receipt operation is added.
    if (part.isEmpty())
        return;
    ensureBenchOrder(ctx.db, part);
    // The average price before any run. afterProgram writes it back, because each receipt
    // re-prices the part.
    const QVariant average =
        bareValue(ctx.db, SqlStatement("SELECT AvgPrice FROM base_stockcode WHERE StockNo = :no")
                              .bind(QStringLiteral(":no"), part));
    // The bench order has one line, so this reads that line's id.
    const qlonglong lineId = bareValue(ctx.db, SqlStatement("SELECT POId FROM po_POInv WHERE PONo = :no")
                                                   .bind(QStringLiteral(":no"), QLatin1String(kBenchOrder)))
                                 .toLongLong();
    Operation receipt;
    receipt.name = QStringLiteral("one goods receipt saved (receiving service)");
    receipt.targetMs = 10;
    receipt.note =
        QStringLiteral("program: Receiving::ReceiveItem of 1 on a stock-part line, committed; bare: "
                       "the order, its lines and rows read, the row, the stock receipt, the price "
                       "and the statuses written in a transaction rolled back");
    // Receives 1 unit at price 10 on the bench line. The count is always 1, whatever the service
    // writes.
    receipt.program = [db = ctx.db, lineId, words] {
        Receiving::Receipt r;
        r.poNo = QLatin1String(kBenchOrder);
        r.lineId = lineId;
        r.quantity = Money::fromDouble(1);
        r.price = Money::fromDouble(10);
        r.receivedDate = QDate::currentDate();
        Receiving::ReceiveItem(db, r, words);
        return qint64(1);
    };
    // Runs after each program run and is not timed. It deletes by order number the transaction,
    // receipt and hand-quantity rows the receipt made, clears GRNNo and restores the average
    // price. It then commits, so each run starts from the same state.
    receipt.afterProgram = [db = ctx.db, part, average] {
        TransactionGuard tx(db);
        const QString no = QLatin1String(kBenchOrder);
        for (const char *sql :
             {"DELETE FROM dict_trans WHERE PONO = :no", "DELETE FROM wo_receive WHERE PONo = :no",
              "DELETE FROM po_HandQty WHERE PONo = :no",
              "UPDATE wo_PurchaseOrder SET GRNNo = NULL WHERE PONo = :no"})
            execStatement(db, SqlStatement(sql).bind(QStringLiteral(":no"), no));
        execStatement(db, SqlStatement("UPDATE base_stockcode SET AvgPrice = :avg WHERE StockNo = :part")
                              .bind(QStringLiteral(":avg"), average)
                              .bind(QStringLiteral(":part"), part));
        tx.commit();
    };
    // Reads and writes the same tables as the program, in the same order, but never commits.
    receipt.bare = [db = ctx.db, part, lineId] {
        const QString no = QLatin1String(kBenchOrder);
        TransactionGuard tx(db);
        bareRows(
            db,
            SqlStatement("SELECT * FROM wo_PurchaseOrder WHERE PONo = :no").bind(QStringLiteral(":no"), no));
        bareRows(db, SqlStatement("SELECT * FROM po_POInv WHERE PONo = :no").bind(QStringLiteral(":no"), no));
        bareRows(db,
                 SqlStatement("SELECT * FROM dict_trans WHERE PONO = :no").bind(QStringLiteral(":no"), no));
        // The part's running totals, as the stock receipt reads them before re-pricing.
        bareRows(db, SqlStatement(
                         "SELECT totrec, totissue, totret, totadj FROM StockbalanceQuery WHERE StockNo = :no")
                         .bind(QStringLiteral(":no"), part));
        execStatement(db,
                      SqlStatement("INSERT INTO dict_trans (PONO, Qty, POItemId, UnitPrice, DirectOrPart, "
                                   "RecDate, Status, PODR) VALUES (:no, 1, :id, 10, 0, :day, 'Received', 0)")
                          .bind(QStringLiteral(":no"), no)
                          .bind(QStringLiteral(":id"), lineId)
                          .bind(QStringLiteral(":day"), DbTime::value(QDate::currentDate())));
        execStatement(db, SqlStatement("INSERT INTO wo_receive (Stockcode, Date, PONo, QtyRec, Price1) "
                                       "VALUES (:part, :day, :no, 1, 10)")
                              .bind(QStringLiteral(":part"), part)
                              .bind(QStringLiteral(":day"), DbTime::value(QDate::currentDate()))
                              .bind(QStringLiteral(":no"), no));
        // Setting a column to itself changes nothing but still costs a row update, standing in for
        // the re-price. The DStatus update below does the same for the status.
        execStatement(db, SqlStatement("UPDATE base_stockcode SET AvgPrice = AvgPrice WHERE StockNo = :part")
                              .bind(QStringLiteral(":part"), part));
        execStatement(db, SqlStatement("INSERT INTO po_HandQty (PONo, POItemId, DirectOrPart, HandQty) "
                                       "VALUES (:no, :id, 0, 1)")
                              .bind(QStringLiteral(":no"), no)
                              .bind(QStringLiteral(":id"), lineId));
        execStatement(db, SqlStatement("UPDATE wo_PurchaseOrder SET DStatus = DStatus WHERE PONo = :no")
                              .bind(QStringLiteral(":no"), no));
        return qint64(1); // rolled back when the guard goes
    };
    ops << receipt;
}
