// Lists as the user meets them: the list form opened from the main form, a search typed into its
// search panel.
#include "Bench.h"

#include "framework/FormRegistry.h"
#include "widgets/grid/DataGrid.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <stdexcept>

namespace
{

DataGrid *gridOf(QDialog *form)
{
    // Each list form must hold its grid under the object name DBGridEh1; without it the run fails.
    auto *grid = form->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    if (!grid)
        throw std::runtime_error("the form has no grid DBGridEh1");
    return grid;
}

} // namespace

qint64 readFirstScreen(const DataGrid *grid, int rows)
{
    const DataGridModel *model = grid->dataModel();
    // Reads at most rows rows, fewer when the model holds fewer, and returns recordCount, the
    // grid's count of all records rather than the rows read.
    const int shown = qMin(rows, model->rowCount());
    for (int r = 0; r < shown; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            model->data(model->index(r, c), Qt::DisplayRole);
    return grid->recordCount();
}

qint64 formFirstScreen(const QString &formClass, int rows)
{
    qint64 count = -1;
    // The callback is set before open so it runs while the form is open, and cleared after so
    // later opens do not run it; count stays -1 if it never ran.
    whileFormOpen([&](QDialog *form) { count = readFirstScreen(gridOf(form), rows); });
    FormRegistry::open(formClass, nullptr);
    whileFormOpen({});
    if (count < 0)
        throw std::runtime_error("the form did not open");
    return count;
}

namespace
{

// Opens the form (untimed) and times `work` on it, which returns the grid's row count after its
// first screen was read; the time goes to partTime().
qint64 timeInOpenForm(const QString &formClass, const std::function<qint64(QDialog *)> &prepare,
                      const std::function<qint64(QDialog *)> &work)
{
    qint64 count = -1;
    whileFormOpen([&](QDialog *form) {
        if (prepare)
            prepare(form);
        // Timing starts after prepare, so opening the form and filling it stay outside the
        // measured part.
        const double cpu = processCpuMs();
        QElapsedTimer t;
        t.start();
        count = work(form);
        // nsecsElapsed / 1e6 gives milliseconds, so 12,500,000 ns is recorded as 12.5 ms.
        partTime() = {true, double(t.nsecsElapsed()) / 1e6, processCpuMs() - cpu};
    });
    FormRegistry::open(formClass, nullptr);
    whileFormOpen({});
    if (count < 0)
        throw std::runtime_error("the form did not open");
    return count;
}

} // namespace

void addListFormOperations(QVector<Operation> &ops, BenchContext &ctx, const QString &label,
                           const QString &formClass, const SqlStatement &view)
{
    const int rows = ctx.screenRows;
    // One bare side serves both operations: the first screen of view and the count of all its
    // rows.
    const auto bare = [db = ctx.db, view, rows] { return bareFirstScreen(db, view, rows); };
    Operation opened;
    opened.name = label + QStringLiteral(" opened: the form to its first screen");
    opened.targetMs = 200;
    opened.note = kListOpenNote;
    opened.program = [formClass, rows] { return formFirstScreen(formClass, rows); };
    opened.bare = bare;
    ops << opened;
    Operation read;
    read.name = label + QStringLiteral(" default view read (first screen)");
    read.maxRatio = 1.5;
    read.note = kListReadNote;
    read.program = [formClass, rows] { return formListRead(formClass, rows); };
    read.bare = bare;
    ops << read;
}

qint64 formListRead(const QString &formClass, int rows)
{
    return timeInOpenForm(formClass, {}, [rows](QDialog *form) {
        DataGrid *grid = gridOf(form);
        // The refresh is inside the timed work, so the re-read of the view is what gets measured.
        grid->refresh();
        return readFirstScreen(grid, rows);
    });
}

qint64 formSearch(const QString &formClass, int rows, const std::function<void(QDialog *)> &fill)
{
    QAbstractButton *search = nullptr;
    return timeInOpenForm(
        formClass,
        [&](QDialog *form) {
            fill(form);
            // The button is looked up in the untimed prepare step; the step's return value is not
            // used.
            search = form->findChild<QAbstractButton *>(QStringLiteral("btnSearch"));
            if (!search)
                throw std::runtime_error("the form has no button btnSearch");
            return qint64(0);
        },
        [&, rows](QDialog *form) {
            // The click and the read of the grid's first screen are all that is timed.
            search->click();
            return readFirstScreen(gridOf(form), rows);
        });
}
