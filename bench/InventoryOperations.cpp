// Inventory: the stock balance of every part; the transaction list; one movement saved.
#include "Bench.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "framework/BlankDateEdit.h"
#include "framework/unt_DataModule.h"
#include "inventory/rules/InventoryLists.h"
#include "inventory/rules/StockCodeRules.h"
#include "inventory/rules/StockMovements.h"

#include <QComboBox>
#include <QDialog>
#include <QSqlRecord>

namespace
{

SqlStatement balances()
{
    return SqlStatement(
        "SELECT StockNo, StockDescription, Balance, Minimun, MinLevel, MaxLevel, Price, UOM, "
        "Shortfall, totrec, totissue, totret, totadj FROM StockbalanceQuery ORDER BY StockNo");
}

// The transaction list's first screen without the program: its first rows, the count of all (the
// grid's, read in the movement tables) and the two totals. Returns the count.
qint64 bareTransactionScreen(QSqlDatabase db, const InventoryLists::TransactionFilter &f, int rows)
{
    bareRows(db, InventoryLists::transactions(f, {"Receipt", "Return", "Issue", "Adjustment"}), rows);
    bareRows(db, InventoryLists::transactionTotals(f));
    return bareValue(db, InventoryLists::transactionCount(f)).toLongLong();
}

} // namespace

void addInventoryOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    Operation op;
    op.name = QStringLiteral("stock balance of all parts (StockbalanceQuery)");
    op.maxRatio = 1.5;
    op.note = QStringLiteral("program: the data module's OpenQuery, every row read; bare: the same statement "
                             "read forward only");
    // The data module's query service, every row read as a form reading the balances does.
    op.program = [] {
        dm->OpenQuery(dm->adoTemp, balances());
        const int fields = dm->adoTemp.record().count();
        qint64 rows = 0;
        while (dm->adoTemp.next()) {
            for (int i = 0; i < fields; ++i)
                dm->adoTemp.value(i);
            ++rows;
        }
        dm->adoTemp.finish();
        return rows;
    };
    op.bare = [db = ctx.db] { return bareRows(db, balances()); };
    ops << op;

    // Every part's balance as the lists join it: one grouped sum per movement table.
    Operation grouped;
    grouped.name = QStringLiteral("stock balance of all parts (grouped)");
    grouped.maxRatio = 1.2;
    grouped.note =
        QStringLiteral("program: StockCodeRules::balances read whole; bare: the four movement sums "
                       "grouped by part, added up per part in one statement, read forward only");
    grouped.program = [db = ctx.db] { return bareRows(db, StockCodeRules::balances()); };
    grouped.bare = [db = ctx.db] {
        return bareRows(
            db,
            SqlStatement("SELECT sc.StockNo, COALESCE(b.Balance, 0) FROM base_stockcode sc LEFT JOIN "
                         "(SELECT StockNo, SUM(q) AS Balance FROM ("
                         "SELECT Stockcode AS StockNo, SUM(QtyRec) AS q FROM wo_receive GROUP BY Stockcode "
                         "UNION ALL SELECT StockNo, SUM(Qty) FROM wo_return GROUP BY StockNo "
                         "UNION ALL SELECT StockNo, SUM(QtyAdj) FROM wo_adjustment GROUP BY StockNo "
                         "UNION ALL SELECT StockNo, -SUM(QtyIssue) FROM wo_issue GROUP BY StockNo) m "
                         "GROUP BY StockNo) b ON b.StockNo = sc.StockNo ORDER BY sc.StockNo"));
    };
    ops << grouped;

    // The transaction list searched for every movement: first screen, count and the two totals.
    Operation transactions;
    transactions.name = QStringLiteral("transaction list, every movement: first screen and totals");
    transactions.maxRatio = 1.5;
    transactions.note = QStringLiteral("program: Search pressed in the open transaction list, to its first "
                                       "screen (grid page, count, totals); bare: the first 40 rows of its "
                                       "statement, the count of all and the totals statement");
    transactions.program = [rows = ctx.screenRows] {
        return formSearch(QStringLiteral("TFrmMaterialTransactions"), rows, [](QDialog *) {});
    };
    transactions.bare = [db = ctx.db, rows = ctx.screenRows] {
        return bareTransactionScreen(db, InventoryLists::TransactionFilter(), rows);
    };
    ops << transactions;

    // The same list for one part over the last 30 days.
    const QString busyPart =
        bareValue(ctx.db, SqlStatement("SELECT StockNo FROM wo_issue ORDER BY IssueID DESC LIMIT 1"))
            .toString();
    Operation partMonth;
    partMonth.name = QStringLiteral("transaction list, one part over 30 days: first screen and totals");
    partMonth.maxRatio = 1.5;
    partMonth.note = QStringLiteral("as above, for the part of the newest issue and the last 30 days");
    partMonth.program = [rows = ctx.screenRows, busyPart] {
        return formSearch(QStringLiteral("TFrmMaterialTransactions"), rows, [busyPart](QDialog *form) {
            if (auto *box = form->findChild<QComboBox *>(QStringLiteral("rcmbPartNo")))
                box->setEditText(busyPart);
            if (auto *from = form->findChild<BlankDateEdit *>(QStringLiteral("dtpDateFrom")))
                from->setDateValue(QDate::currentDate().addDays(-30));
        });
    };
    partMonth.bare = [db = ctx.db, rows = ctx.screenRows, busyPart] {
        InventoryLists::TransactionFilter f;
        f.stockNo = busyPart;
        f.dates.from = QDate::currentDate().addDays(-30);
        return bareTransactionScreen(db, f, rows);
    };
    ops << partMonth;

    // One issue through the stock service: its own transaction, the part's lock, its figures read afresh,
    // the row. Nothing in it may read over all parts or all movements. The row is taken out again after
    // each run (untimed).
    Operation issue;
    issue.name = QStringLiteral("one issue saved (stock service)");
    issue.targetMs = 10;
    issue.note = QStringLiteral("program: StockMovements::issue of 1 to a department, committed; bare: the "
                                "part's row, its balance and the insert in a transaction rolled back");
    const QString part =
        bareValue(ctx.db, SqlStatement("SELECT StockNo FROM base_stockcode ORDER BY StockNo LIMIT 1"))
            .toString();
    const QString dept =
        bareValue(ctx.db,
                  SqlStatement("SELECT DepartmentNo FROM dict_department ORDER BY DepartmentNo LIMIT 1"))
            .toString();
    issue.program = [db = ctx.db, part, dept] {
        StockMovements::Issue is;
        is.stockNo = part;
        is.date = QDate::currentDate();
        is.department = dept;
        is.quantity = Money::fromDouble(1);
        is.check = StockMovements::BalanceCheck::NeverNegative;
        try {
            StockMovements::issue(db, is);
        } catch (const DbError &e) {
            if (e.messageKey().isEmpty())
                throw;
            // Refused on a part without stock: the same reads, no row.
        }
        return qint64(1);
    };
    const QVariant lastIssue =
        bareValue(ctx.db, SqlStatement("SELECT COALESCE(MAX(IssueID), 0) FROM wo_issue"));
    issue.afterProgram = [db = ctx.db, lastIssue] {
        execStatement(db, SqlStatement("DELETE FROM wo_issue WHERE IssueID > :last")
                              .bind(QStringLiteral(":last"), lastIssue));
    };
    issue.bare = [db = ctx.db, part, dept] {
        TransactionGuard tx(db);
        bareRows(db, SqlStatement("SELECT StockNo, AvgPrice, AN FROM base_stockcode WHERE StockNo = :no")
                         .bind(QStringLiteral(":no"), part));
        bareRows(db, SqlStatement(
                         "SELECT totrec, totissue, totret, totadj FROM StockbalanceQuery WHERE StockNo = :no")
                         .bind(QStringLiteral(":no"), part));
        execStatement(db, SqlStatement("INSERT INTO wo_issue (StockNo, DateIssue, Dept, QtyIssue, Price3) "
                                       "VALUES (:no, :date, :dept, 1, 0)")
                              .bind(QStringLiteral(":no"), part)
                              .bind(QStringLiteral(":date"), DbTime::value(QDate::currentDate()))
                              .bind(QStringLiteral(":dept"), dept));
        return qint64(1); // rolled back when the guard goes
    };
    ops << issue;
}
