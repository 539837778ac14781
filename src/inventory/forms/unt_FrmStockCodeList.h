#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmStockCodeList;
}

// Every part with its balance and group; a search on number and description; a double-click opens
// the part, "Add" a new one.
class TFrmStockCodeList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmStockCodeList(QWidget *parent = nullptr);
    ~TFrmStockCodeList() override;

    DataGrid *grid() const;

private:
    void btnSearchClick();
    void btnPrintLabelsClick();
    void openPart(const QString &stockNo);
    std::unique_ptr<Ui::TFrmStockCodeList> ui;
};
