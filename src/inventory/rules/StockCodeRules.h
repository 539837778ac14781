#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The part master's rules that need no window: searches over the parts, the four movement totals
// and the balance they give, the quantity on order, and the two reorder proposals.
namespace StockCodeRules
{

// The key that asks a part screen for a new part.
inline QString newPartKey()
{
    return QStringLiteral("-1");
}

// The four movement totals of a part; a part without movements has 0 in each.
struct StockTotals {
    Money received;
    Money issued;
    Money returned;
    Money adjusted;
    // Receipts + returns + adjustments - issues.
    Money balance() const { return received + returned + adjusted - issued; }
};

// Totals of the part from StockbalanceQuery (zeros when the part is not there). Throws DbError.
StockTotals totals(QSqlDatabase db, const QString &stockNo);
// Ordered on purchase orders and not yet received; 0 when nothing is on order. Throws DbError.
Money quantityOnOrder(QSqlDatabase db, const QString &stockNo);
// True when a part of that number exists, compared without regard to letter case. Throws DbError.
bool partExists(QSqlDatabase db, const QString &stockNo);

// Every part's balance at once: a derived table (StockNo, Balance) of the four movement tables, each
// summed by part through its covering index, to join to a list of parts by StockNo. Parts without
// movements have no row (a reader takes a missing balance as 0). `onlyParts`, when given, makes the
// condition (" WHERE …") that keeps a movement table's rows to the parts wanted, given that table's part
// column; it is asked once per table, so each gets placeholders of its own.
using PartCondition = std::function<SqlStatement(const QString &partColumn)>;
SqlStatement balancesTable(const PartCondition &onlyParts = {});
// StockNo, Balance of every part (0 without movements), in number order.
SqlStatement balances();

// The Material screen's search: every column of the parts whose number and description contain the
// texts (empty text: no condition), in number order.
SqlStatement partSearch(const QString &partNo, const QString &description);
// The part list and the search by part: PartNo, StockDescription, Balance, AttrGroup of the parts
// matching the texts.
SqlStatement partList(const QString &partNo, const QString &description);

// The earlier movements of a part, as the Material screen's tabs and the part history list them.
enum class Movement { Receive, Issue, Return, Adjustment };
SqlStatement movements(Movement kind, const QString &stockNo);

// Reorder proposals over the balances: High lists the parts at or below their minimum level, Normal
// those at or below the reorder level and above the minimum. Parts without any level are left out;
// a level left empty counts as 0. Columns: StockNo, StockDescription, Balance, MinLevel (High) or
// Minimun (Normal), MaxLevel, Reorder (MaxLevel - Balance), PendingPo ("Yes"/"No").
enum class Priority { High, Normal };
SqlStatement proposal(Priority priority);

} // namespace StockCodeRules
