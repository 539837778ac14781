// Lists as the user meets them: the list form opened from the main form, a search typed into its
// search panel.
#include "Bench.h"

#include "core/FormRegistry.h"
#include "widgets/grid/DataGrid.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <stdexcept>

namespace
{

DataGrid *gridOf(QDialog *form)
{
    auto *grid = form->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    if (!grid)
        throw std::runtime_error("the form has no grid DBGridEh1");
    return grid;
}

} // namespace

qint64 readFirstScreen(const DataGrid *grid, int rows)
{
    const DataGridModel *model = grid->dataModel();
    const int shown = qMin(rows, model->rowCount());
    for (int r = 0; r < shown; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            model->data(model->index(r, c), Qt::DisplayRole);
    return grid->recordCount();
}

qint64 formFirstScreen(const QString &formClass, int rows)
{
    qint64 count = -1;
    whileFormOpen([&](QDialog *form) { count = readFirstScreen(gridOf(form), rows); });
    FormRegistry::open(formClass, nullptr);
    whileFormOpen({});
    if (count < 0)
        throw std::runtime_error("the form did not open");
    return count;
}

qint64 formListRead(const QString &formClass, int rows)
{
    qint64 count = -1;
    whileFormOpen([&](QDialog *form) {
        DataGrid *grid = gridOf(form);
        const double cpu = processCpuMs();
        QElapsedTimer t;
        t.start();
        grid->refresh();
        count = readFirstScreen(grid, rows);
        partTime() = {true, double(t.nsecsElapsed()) / 1e6, processCpuMs() - cpu};
    });
    FormRegistry::open(formClass, nullptr);
    whileFormOpen({});
    if (count < 0)
        throw std::runtime_error("the form did not open");
    return count;
}

qint64 formSearch(const QString &formClass, int rows, const std::function<void(QDialog *)> &fill)
{
    qint64 count = -1;
    whileFormOpen([&](QDialog *form) {
        fill(form);
        auto *search = form->findChild<QAbstractButton *>(QStringLiteral("btnSearch"));
        if (!search)
            throw std::runtime_error("the form has no button btnSearch");
        const double cpu = processCpuMs();
        QElapsedTimer t;
        t.start();
        search->click();
        count = readFirstScreen(gridOf(form), rows);
        partTime() = {true, double(t.nsecsElapsed()) / 1e6, processCpuMs() - cpu};
    });
    FormRegistry::open(formClass, nullptr);
    whileFormOpen({});
    if (count < 0)
        throw std::runtime_error("the form did not open");
    return count;
}
