#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmMaterialSearchByPart;
}

// Parts by number and description with their balances; a double-click hands the part back (property
// StockNo).
class TFrmMaterialSearchByPart : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmMaterialSearchByPart(QWidget *parent = nullptr);
    ~TFrmMaterialSearchByPart() override;

    void btnSearchClick();
    void btnViewAllClick();
    void btnDetailClick();
    DataGrid *grid() const;

private:
    void list(const QString &partNo, const QString &description);
    void pick();
    std::unique_ptr<Ui::TFrmMaterialSearchByPart> ui;
};
