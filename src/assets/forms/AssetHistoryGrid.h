#pragma once

#include <QString>

class DataGrid;
class QLineEdit;

// The work-order history of one asset as the asset form and the child-history form show it: the orders
// in a grid and the totals (empty costs count as zero) with two decimals.
namespace AssetHistoryGrid
{

struct TotalEdits {
    QLineEdit *partCost;
    QLineEdit *directIssueCost;
    QLineEdit *labourCost;
    QLineEdit *grandTotal;
    QLineEdit *manHours;
};

void addColumns(DataGrid *grid);
// Runs the history of the asset into the grid and fills the totals. Throws DbError.
void load(DataGrid *grid, const TotalEdits &totals, const QString &asset);
void clear(DataGrid *grid, const TotalEdits &totals);

} // namespace AssetHistoryGrid
