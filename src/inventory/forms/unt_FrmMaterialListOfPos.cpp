/*
 * Lists the order lines of one part in a grid that stays empty until a view button is pressed. The
 * open button asks InventoryLists::pendingOrders for the lines still to come and the all button
 * asks for every line, both keyed by the part number kept at construction. The registry builds the
 * form from a map whose "key" and "description" entries fill the part number and the two header
 * fields.
 */
#include "inventory/forms/unt_FrmMaterialListOfPos.h"

#include "inventory/rules/InventoryLists.h"
#include "ui_unt_FrmMaterialListOfPos.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"

TFrmMaterialListOfPos::TFrmMaterialListOfPos(QWidget *parent, const QString &stockNo,
                                             const QString &description)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaterialListOfPos>()), m_stockNo(stockNo)
{
    ui->setupUi(this);
    // One format shared by the four numeric columns, so quantities and prices all show two
    // decimals.
    const QString m = QStringLiteral("0.00");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PoNo"), QStringLiteral("Po No"), QString(), 110);
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Qty Ordered"), m, 90);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), m, 90);
    g->addColumn(QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), m, 90);
    g->addColumn(QStringLiteral("TotalPrice"), QStringLiteral("Total Price"), m, 100);
    ui->edtPartNo->setText(stockNo);
    ui->edtPartDesc->setText(description);
    connect(ui->btnViewOpen, &QPushButton::clicked, this, [this] { view(true); });
    connect(ui->btnViewAll, &QPushButton::clicked, this, [this] { view(false); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmMaterialListOfPos::~TFrmMaterialListOfPos() = default;

DataGrid *TFrmMaterialListOfPos::grid() const
{
    return ui->DBGridEh1;
}

void TFrmMaterialListOfPos::view(bool openOnly)
{
    try {
        // Each press reopens the grid with a fresh query, so switching between the open and all
        // views always reads the database again.
        ui->DBGridEh1->open(InventoryLists::pendingOrders(m_stockNo, openOnly));
    } catch (const DbError &) {
        // The record count is updated only after a successful open.
        return; // the grid has said what went wrong
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

// Registers the form under its class name so other screens can open it by name; a missing "key" or
// "description" entry converts to an empty string.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaterialListOfPos"), [](QWidget *parent, const QVariantMap &a) {
        return new TFrmMaterialListOfPos(parent, a.value(QStringLiteral("key")).toString(),
                                         a.value(QStringLiteral("description")).toString());
    });
