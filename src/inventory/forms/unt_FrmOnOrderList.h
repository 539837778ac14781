#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmOnOrderList;
}

// The stock parts ordered and not yet received, beside each part's stock; empty until searched.
class TFrmOnOrderList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmOnOrderList(QWidget *parent = nullptr);
    ~TFrmOnOrderList() override;

    void btnSearchClick();
    DataGrid *grid() const;

private:
    std::unique_ptr<Ui::TFrmOnOrderList> ui;
};
