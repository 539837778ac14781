// Purchasing: the purchase-order list over the plant's orders (opened, searched) and the number of a new
// order.
#include "Bench.h"

#include "data/Numbering.h"
#include "data/TransactionGuard.h"
#include "framework/BlankDateEdit.h"
#include "purchasing/rules/PurchaseOrderListQuery.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <QDialog>
#include <QLineEdit>

namespace
{

// Reads the completed status word from StatusTexts for 1 and for 2 into a two-entry list. The
// list, the search and both of their bare statements all take this list, so program and bare
// filter on the same words.
QStringList completedWords(QSqlDatabase db)
{
    return {PurchaseOrderRules::StatusTexts::read(db, 1).completed,
            PurchaseOrderRules::StatusTexts::read(db, 2).completed};
}

// Orders placed with the plant's bearing suppliers over the last year.
PurchaseOrderListQuery::OrderSearch search()
{
    // Both sides take their criteria from here. The form's fields are filled from it for the
    // program, and the Search statement is built from it for the bare side, so they query the same
    // supplier text and the same year, which ends today.
    PurchaseOrderListQuery::OrderSearch s;
    s.supplier = QStringLiteral("Bearings");
    s.orderFrom = QDate::currentDate().addYears(-1);
    s.orderTo = QDate::currentDate();
    return s;
}

} // namespace

void addPurchaseOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    using PurchaseOrderListQuery::ListMode;
    const int rows = ctx.screenRows;
    const QStringList completed = completedWords(ctx.db);
    addListFormOperations(ops, ctx, QStringLiteral("purchase-order list"),
                          QStringLiteral("TFrmReceivedPOList"),
                          PurchaseOrderListQuery::orderListStatement(ListMode::Open, completed));
    {
        Operation op;
        op.name = QStringLiteral("purchase-order search: supplier text, one-year order dates");
        op.maxRatio = 1.5;
        op.note = kListSearchNote;
        // Drives the real form. formSearch opens TFrmReceivedPOList, and this callback fills its
        // fields, which it finds by object name. The names must stay those of the form's widgets.
        op.program = [rows] {
            return formSearch(QStringLiteral("TFrmReceivedPOList"), rows, [](QDialog *form) {
                const PurchaseOrderListQuery::OrderSearch s = search();
                form->findChild<QLineEdit *>(QStringLiteral("edtSupplier"))->setText(s.supplier);
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpOrderDate1"))->setDateValue(s.orderFrom);
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpOrderDate2"))->setDateValue(s.orderTo);
            });
        };
        // Builds the list statement in Search mode from the same criteria and completed words,
        // then reads only the first screen of rows.
        op.bare = [db = ctx.db, rows, completed] {
            return bareFirstScreen(
                db, PurchaseOrderListQuery::orderListStatement(ListMode::Search, completed, search()), rows);
        };
        ops << op;
    }
    {
        // What saving a new order does before its header is written: the series' lock and the year's
        // highest number. Rolled back, so the plant keeps its numbers.
        Operation op;
        op.name = QStringLiteral("purchase-order number of a new order (series lock, year's highest)");
        op.targetMs = 1;
        op.note = QStringLiteral("program: in a transaction the order series' lock and its next number for "
                                 "this year, as saving a new order takes it, rolled back; bare: the highest "
                                 "number of the year read by key range in a transaction");
        // Worked out once, when the operations are built, for the current year. Both lambdas
        // capture it, so the program and the bare side look at the same key range.
        const QString prefix = Numbering::purchaseOrderPrefix(QDate::currentDate().year());
        op.program = [db = ctx.db, prefix] {
            TransactionGuard tx(db);
            const NumberSeries &series = Numbering::purchaseOrders();
            series.lock(db);
            // Strips the prefix from the full number and converts the rest. For a prefix P and a
            // next number P0015, the count is 15.
            return series.next(db, prefix).mid(prefix.size()).toLongLong();
        };
        op.bare = [db = ctx.db, prefix] {
            TransactionGuard tx(db);
            QString after = prefix;
            // Makes the exclusive upper key by raising the prefix's last character by one code
            // point. For prefix AB the upper key is AC, so PONo >= AB and < AC covers every number
            // that starts with AB.
            after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
            // Adds one to the year's highest number so the result matches the program's next
            // number. With no order in the range, MAX is null, the text converts to 0, and the
            // result is 1.
            return bareValue(db, SqlStatement("SELECT MAX(PONo) FROM wo_PurchaseOrder WHERE PONo >= :from "
                                              "AND PONo < :to")
                                     .bind(QStringLiteral(":from"), prefix)
                                     .bind(QStringLiteral(":to"), after))
                       .toString()
                       .mid(prefix.size())
                       .toLongLong() +
                   1;
        };
        ops << op;
    }
}
