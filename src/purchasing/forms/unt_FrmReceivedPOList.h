#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "purchasing/rules/PurchaseOrderListQuery.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmReceivedPOList;
}

// "Received PO List": the orders not completed at first, a search by number, orderer, supplier, status
// and the two date ranges, every order, new orders, opening an order and export.
class TFrmReceivedPOList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmReceivedPOList(QWidget *parent = nullptr);
    ~TFrmReceivedPOList() override;

    DataGrid *grid() const;
    PurchaseOrderListQuery::OrderSearch search() const;

    void btnNewPOClick();
    void btnSearchClick();
    void btnResetClick();
    void btnViewAllClick();
    void btnExportClick();
    void DBGridEh1DblClick();

private:
    void run(const SqlStatement &statement);
    // The list as it was last asked for, read again after an order screen closes.
    void reread();
    std::unique_ptr<Ui::TFrmReceivedPOList> ui;
    SqlStatement m_last;
};
