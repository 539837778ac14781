// Inventory: the stock balance of every part.
#include "Bench.h"

#include "framework/unt_DataModule.h"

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
}
