/*
 * Entry screen for purchasing with two buttons: one opens the form registered as
 * TFrmReceivedPOList and the other the one registered as TFrmReceivePO, each with this form as
 * parent. Close rejects the dialog.
 */
#include "purchasing/forms/unt_FrmPurchaseOrder.h"

#include "framework/FormRegistry.h"
#include "ui_unt_FrmPurchaseOrder.h"

TFrmPurchaseOrder::TFrmPurchaseOrder(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPurchaseOrder>())
{
    ui->setupUi(this);
    connect(ui->btnPurchaseOrder, &QPushButton::clicked, this, &TFrmPurchaseOrder::btnPurchaseOrderClick);
    connect(ui->btnGoodsReceipt, &QPushButton::clicked, this, &TFrmPurchaseOrder::btnGoodsReceiptClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPurchaseOrder::~TFrmPurchaseOrder() = default;

void TFrmPurchaseOrder::btnPurchaseOrderClick()
{
    FormRegistry::open(QStringLiteral("TFrmReceivedPOList"), this);
}

void TFrmPurchaseOrder::btnGoodsReceiptClick()
{
    FormRegistry::open(QStringLiteral("TFrmReceivePO"), this);
}

// Registered at static initialisation; any arguments passed when opening are ignored.
static const bool registeredPurchaseOrder = FormRegistry::add(
    QStringLiteral("TFrmPurchaseOrder"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmPurchaseOrder(parent); });
