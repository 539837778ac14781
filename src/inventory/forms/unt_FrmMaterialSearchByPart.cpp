/*
 * Searches parts by number and description, lists them with their balances and hands the chosen
 * part back to the caller. Search passes both filter texts to StockCodeRules::partList, while View
 * all passes two empty strings. A double-click stores the PartNo of the current row in the StockNo
 * property and accepts the dialog. Detail opens the part's maintenance screen for the current row
 * and then rereads the grid.
 */
#include "inventory/forms/unt_FrmMaterialSearchByPart.h"

#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "inventory/rules/StockCodeRules.h"
#include "ui_unt_FrmMaterialSearchByPart.h"

#include "data/DbError.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/WaitCursor.h"

TFrmMaterialSearchByPart::TFrmMaterialSearchByPart(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaterialSearchByPart>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"), QString(), 110);
    g->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Part Description"), QString(), 260);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), QStringLiteral("0.00"), 90);
    g->addColumn(QStringLiteral("AttrGroup"), QStringLiteral("AttrGroup"), QString(), 120);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmMaterialSearchByPart::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmMaterialSearchByPart::btnViewAllClick);
    connect(ui->btnDetail, &QPushButton::clicked, this, &TFrmMaterialSearchByPart::btnDetailClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmMaterialSearchByPart::pick);
}

TFrmMaterialSearchByPart::~TFrmMaterialSearchByPart() = default;

DataGrid *TFrmMaterialSearchByPart::grid() const
{
    return ui->DBGridEh1;
}

void TFrmMaterialSearchByPart::btnSearchClick()
{
    list(ui->edtPartNo->text(), ui->edtPartDesc->text());
}

void TFrmMaterialSearchByPart::btnViewAllClick()
{
    // Both filters are empty here, so partList alone decides what an unfiltered search returns.
    list(QString(), QString());
}

void TFrmMaterialSearchByPart::list(const QString &partNo, const QString &description)
{
    WaitCursor wait;
    try {
        ui->DBGridEh1->open(StockCodeRules::partList(partNo, description));
    } catch (const DbError &) {
        return; // the grid has said what went wrong
    }
    // Reached only when the open succeeded, so the count always belongs to the rows on screen.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmMaterialSearchByPart::pick()
{
    // A current record of -1 means no row is selected, so there is nothing to hand back and the
    // dialog stays open.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    // The property is set before accept() so that it is already in place when the dialog's
    // accepted result is seen.
    setProperty("StockNo", ui->DBGridEh1->fieldValue(QStringLiteral("PartNo")));
    accept();
}

void TFrmMaterialSearchByPart::btnDetailClick()
{
    // Detail needs an open grid with a current row; the open check comes first because a closed
    // grid has no row to read.
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->currentRecord() < 0)
        return;
    openForm<TFrmStockCodeMaintain>(this, this,
                                    ui->DBGridEh1->fieldValue(QStringLiteral("PartNo")).toString());
    try {
        // The grid is reread after the maintenance screen has been opened, so changes made there
        // show in the list.
        ui->DBGridEh1->refresh();
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

// The registry passes an argument map, which this form ignores.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaterialSearchByPart"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmMaterialSearchByPart(parent);
    });
