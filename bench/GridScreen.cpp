/*
 * Builds a DataGrid of 1280 by 800 with one column per field, named after it, opens the statement,
 * reads the first rows' display cells and returns its recordCount.
 */
#include "Bench.h"

#include "widgets/grid/DataGrid.h"

qint64 gridFirstScreen(const QStringList &fields, const SqlStatement &statement, int rows)
{
    DataGrid grid;
    grid.resize(1280, 800);
    for (const QString &f : fields)
        grid.addColumn(f, f);
    grid.open(statement);
    const DataGridModel *model = grid.dataModel();
    const int shown = qMin(rows, model->rowCount());
    for (int r = 0; r < shown; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            model->data(model->index(r, c), Qt::DisplayRole);
    return grid.recordCount();
}
