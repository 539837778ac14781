// Inventory: the stock balance of every part; one movement saved.
#include "Bench.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "framework/unt_DataModule.h"
#include "inventory/rules/StockMovements.h"

#include <QSqlRecord>

namespace
{

SqlStatement balances()
{
    return SqlStatement(
        "SELECT StockNo, StockDescription, Balance, Minimun, MinLevel, MaxLevel, Price, UOM, "
        "Shortfall, totrec, totissue, totret, totadj FROM StockbalanceQuery ORDER BY StockNo");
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
