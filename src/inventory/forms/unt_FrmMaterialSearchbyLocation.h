#pragma once

#include "inventory/rules/InventoryLists.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmMaterialSearchbyLocation;
}

// Parts by store bin or by attribute group: the bins or groups in use on the left, the parts of the
// chosen one on the right with their balances. A double-click hands the part back (property StockNo).
class TFrmMaterialSearchbyLocation : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmMaterialSearchbyLocation(QWidget *parent = nullptr);
    ~TFrmMaterialSearchbyLocation() override;

    void btnSearchClick();
    void btnViewAllClick();
    void btnDetailClick();
    DataGrid *values() const;
    DataGrid *parts() const;

private:
    bool attribute(InventoryLists::PartAttribute *attribute);
    void listValues(const QString &text);
    void listParts();
    void pick();
    std::unique_ptr<Ui::TFrmMaterialSearchbyLocation> ui;
    InventoryLists::PartAttribute m_listed = InventoryLists::PartAttribute::Location;
};
