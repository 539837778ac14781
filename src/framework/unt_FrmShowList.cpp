/*
 * Fills a check list from a grid's column headers and ticks the columns the grid shows. On
 * confirmation it hands the list and its section to the data module, then closes with accept.
 * Cancel rejects without saving. LoadColumns must run first, because it sets the section that
 * BitBtn1Click passes on.
 */
#include "framework/unt_FrmShowList.h"

#include "framework/unt_DataModule.h"
#include "ui_unt_FrmShowList.h"

#include <QAbstractItemModel>
#include <QTableView>

TFrmShowList::TFrmShowList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmShowList>())
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFrmShowList::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmShowList::~TFrmShowList() = default;

QListWidget *TFrmShowList::checkList() const
{
    return ui->CheckListBox1;
}

// With no grid or no model the list stays empty but the section is still kept, so a later confirm
// skips the save because the count is zero.
void TFrmShowList::LoadColumns(QTableView *grid, const QString &section)
{
    m_section = section;
    ui->CheckListBox1->clear();
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return;
    for (int i = 0; i < model->columnCount(); ++i) {
        auto *item = new QListWidgetItem(model->headerData(i, Qt::Horizontal).toString(), ui->CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->isColumnHidden(i) ? Qt::Unchecked : Qt::Checked);
    }
}

void TFrmShowList::BitBtn1Click()
{
    if (ui->CheckListBox1->count() > 0 && dm)
        dm->SaveColumnChoice(ui->CheckListBox1, m_section);
    accept();
}
