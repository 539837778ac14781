/*
 * Finds parts through one of two attributes, store location or attribute group, chosen with radio
 * buttons. Search or View all fills the left grid with the values of that attribute, either
 * filtered by the trimmed text or unfiltered. It then remembers which attribute was listed,
 * selects the first value and fills the right grid with the parts that carry the current value.
 * Moving the current row on the left relists the parts. A double-click on a part returns its
 * StockNo through the StockNo property and accepts the dialog, and Detail opens the part's
 * maintenance screen and rereads the parts.
 */
#include "inventory/forms/unt_FrmMaterialSearchbyLocation.h"

#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "ui_unt_FrmMaterialSearchbyLocation.h"

#include "data/DbError.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

using InventoryLists::PartAttribute;

TFrmMaterialSearchbyLocation::TFrmMaterialSearchbyLocation(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaterialSearchbyLocation>())
{
    ui->setupUi(this);
    ui->grdAttr->addColumn(QStringLiteral("attr"), QStringLiteral("Location / Group"), QString(), 180);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("StockNo"), QStringLiteral("StockNo"), QString(), 100);
    g->addColumn(QStringLiteral("StockDescription"), QStringLiteral("StockDescription"), QString(), 220);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), QStringLiteral("0.00"), 80);
    g->addColumn(QStringLiteral("AttrGroup"), QStringLiteral("Group"), QString(), 100);
    g->addColumn(QStringLiteral("Location"), QStringLiteral("Location"), QString(), 80);

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmMaterialSearchbyLocation::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmMaterialSearchbyLocation::btnViewAllClick);
    connect(ui->btnDetail, &QPushButton::clicked, this, &TFrmMaterialSearchbyLocation::btnDetailClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFrmMaterialSearchbyLocation::pick);
}

TFrmMaterialSearchbyLocation::~TFrmMaterialSearchbyLocation() = default;

DataGrid *TFrmMaterialSearchbyLocation::values() const
{
    return ui->grdAttr;
}

DataGrid *TFrmMaterialSearchbyLocation::parts() const
{
    return ui->DBGridEh1;
}

bool TFrmMaterialSearchbyLocation::attribute(PartAttribute *attribute)
{
    // With neither button checked, the search stops with a message and focus moves to the location
    // choice.
    if (ui->rbLocation->isChecked())
        *attribute = PartAttribute::Location;
    else if (ui->rbAttrGroup->isChecked())
        *attribute = PartAttribute::AttrGroup;
    else {
        ShowMessage->show(this, QStringLiteral("MESSAGE_CHOOSELOCATIONORGROUP"), QMessageBox::Critical);
        ui->rbLocation->setFocus();
        return false;
    }
    return true;
}

void TFrmMaterialSearchbyLocation::btnSearchClick()
{
    listValues(ui->edtFilter->text().trimmed());
}

void TFrmMaterialSearchbyLocation::btnViewAllClick()
{
    listValues(QString());
}

void TFrmMaterialSearchbyLocation::listValues(const QString &text)
{
    PartAttribute kind;
    if (!attribute(&kind))
        return;
    // Stored so that listParts, which also runs from the selection signal, queries the same
    // attribute that filled the left grid, even if the radio buttons change later.
    m_listed = kind;
    // The parts are cleared first so they never sit beside a different list of values, even when
    // the open below fails.
    ui->DBGridEh1->close();
    // The grid is a new model each time it opens: listen again to its current row.
    try {
        ui->grdAttr->open(InventoryLists::attributeValues(kind, text));
    } catch (const DbError &) {
        return; // the grid has said what went wrong
    }
    // Qt::UniqueConnection prevents a duplicate connection when the same selection model comes
    // back, which would otherwise run listParts twice for each row change.
    connect(ui->grdAttr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmMaterialSearchbyLocation::listParts, Qt::UniqueConnection);
    ShowRecordCount(ui->grdAttr->recordCount());
    // On an empty list no row is made current, so the listParts call below finds no current record
    // and closes the parts grid.
    if (!ui->grdAttr->isEmpty())
        ui->grdAttr->setCurrentRecord(0);
    listParts();
}

void TFrmMaterialSearchbyLocation::listParts()
{
    // With no open list or no current value there is nothing to show, so the parts grid is closed
    // rather than left holding the parts of an earlier value.
    if (!ui->grdAttr->isOpen() || ui->grdAttr->currentRecord() < 0) {
        ui->DBGridEh1->close();
        return;
    }
    try {
        // The attr column holds the value text, and partsWith matches it against the attribute
        // remembered in m_listed.
        ui->DBGridEh1->open(
            InventoryLists::partsWith(m_listed, ui->grdAttr->fieldValue(QStringLiteral("attr")).toString()));
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

void TFrmMaterialSearchbyLocation::pick()
{
    // A current record of -1 means no part is selected, so the dialog stays open.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    // The parts grid names its key column StockNo, unlike the search by part, which reads PartNo.
    setProperty("StockNo", ui->DBGridEh1->fieldValue(QStringLiteral("StockNo")));
    accept();
}

void TFrmMaterialSearchbyLocation::btnDetailClick()
{
    // Detail needs an open parts grid with a current row.
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->currentRecord() < 0)
        return;
    openForm<TFrmStockCodeMaintain>(this, this,
                                    ui->DBGridEh1->fieldValue(QStringLiteral("StockNo")).toString());
    try {
        // The grid is reread so that changes made on the maintenance screen show in the parts
        // list.
        ui->DBGridEh1->refresh();
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

static const bool registered = FormRegistry::add(
    QStringLiteral("TFrmMaterialSearchbyLocation"),
    [](QWidget *parent, const QVariantMap &) { return new TFrmMaterialSearchbyLocation(parent); });
