/*
 * Shows one asset's work-order history. addColumns lays out the grid and must run before the first
 * load. load runs AssetRules::historyStatement into the grid and writes the AssetRules totals into
 * five line edits. clear closes the grid and empties those same edits.
 */
#include "assets/forms/AssetHistoryGrid.h"

#include "assets/rules/AssetRules.h"
#include "widgets/grid/DataGrid.h"

#include <QLineEdit>

namespace AssetHistoryGrid
{

void addColumns(DataGrid *grid)
{
    const QString money = QStringLiteral("0.00");
    const QString day = QStringLiteral("yyyy-MM-dd");
    grid->addColumn(QStringLiteral("WorkorderNo"), QStringLiteral("WO No"));
    grid->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Status"));
    grid->addColumn(QStringLiteral("ProblemDescription"), QStringLiteral("Problem"), {}, 220);
    grid->addColumn(QStringLiteral("DateReceived"), QStringLiteral("Date Received"), day);
    grid->addColumn(QStringLiteral("ActDateStart"), QStringLiteral("Actual Start"), day);
    grid->addColumn(QStringLiteral("ActDateEnd"), QStringLiteral("Actual End"), day);
    grid->addColumn(QStringLiteral("LabourCost"), QStringLiteral("Labour Cost"), money);
    grid->addColumn(QStringLiteral("DirectIssueCost"), QStringLiteral("Direct Issue Cost"), money);
    grid->addColumn(QStringLiteral("PartCost"), QStringLiteral("Part Cost"), money);
    grid->addColumn(QStringLiteral("TotalManHours"), QStringLiteral("Man Hours"), money);
}

void load(DataGrid *grid, const TotalEdits &totals, const QString &asset)
{
    // A DbError from the grid query leaves before the totals are touched, so they keep their
    // earlier text.
    grid->open(AssetRules::historyStatement(asset));
    const AssetHistoryTotals t = AssetRules().historyTotals(asset);
    totals.partCost->setText(t.partCost.toString(2));
    totals.directIssueCost->setText(t.directIssueCost.toString(2));
    totals.labourCost->setText(t.labourCost.toString(2));
    totals.grandTotal->setText(t.grandTotal.toString(2));
    // Man hours print in fixed notation with two decimals, e.g. 7.5 shows as 7.50.
    totals.manHours->setText(QString::number(t.manHours, 'f', 2));
}

void clear(DataGrid *grid, const TotalEdits &totals)
{
    grid->close();
    // clear undoes load: the grid closes and all five totals are emptied.
    for (QLineEdit *e :
         {totals.partCost, totals.directIssueCost, totals.labourCost, totals.grandTotal, totals.manHours})
        e->clear();
}

} // namespace AssetHistoryGrid
