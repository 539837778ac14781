#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMMaterialsList;
}

// What the open preventive work orders need, part by part, against the stock and the orders.
class TFrmPMMaterialsList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMMaterialsList(QWidget *parent = nullptr);
    ~TFrmPMMaterialsList() override;

    DataGrid *grid() const;
    void btnExportClick();
    void btnForecastClick();

private:
    std::unique_ptr<Ui::TFrmPMMaterialsList> ui;
};
