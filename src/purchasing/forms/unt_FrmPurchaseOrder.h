#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmPurchaseOrder;
}

// "PO": the purchasing entry, to the order list and to goods receipt.
class TFrmPurchaseOrder : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPurchaseOrder(QWidget *parent = nullptr);
    ~TFrmPurchaseOrder() override;

    void btnPurchaseOrderClick();
    void btnGoodsReceiptClick();

private:
    std::unique_ptr<Ui::TFrmPurchaseOrder> ui;
};
