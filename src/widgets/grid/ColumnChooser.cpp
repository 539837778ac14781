#include "widgets/grid/ColumnChooser.h"

#include "framework/FormOpener.h"
#include "framework/unt_FrmShowList.h"
#include "widgets/grid/DataGrid.h"

void installColumnChooser()
{
    DataGrid::setColumnChooser([](DataGrid *grid, const QString &section) {
        // Without a section the choice could not be kept, so there is nothing to offer.
        if (section.isEmpty())
            return false;
        auto *chooser = new TFrmShowList(grid->window());
        chooser->LoadColumns(grid, section);
        return FormOpener::run(grid->window(), chooser) == QDialog::Accepted;
    });
}
