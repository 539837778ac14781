#pragma once

#include "inventory/rules/InventoryLists.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmMaterialTransactions;
}

// Every stock movement by kind, part, asset and day range, with the sums of the listed quantities and
// costs; empty until searched.
class TFrmMaterialTransactions : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmMaterialTransactions(QWidget *parent = nullptr);
    ~TFrmMaterialTransactions() override;

    void btnSearchClick();
    void btnExportClick();
    DataGrid *grid() const;

private:
    std::unique_ptr<Ui::TFrmMaterialTransactions> ui;
};
