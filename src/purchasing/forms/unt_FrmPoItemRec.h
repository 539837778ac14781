#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPoItemRec;
}

// "PO Item Received": every receipt and cancellation of one order, with export.
class TFrmPoItemRec : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPoItemRec(QWidget *parent = nullptr, const QString &poNo = QString());
    ~TFrmPoItemRec() override;

    DataGrid *grid() const;
    void btnExcelClick();

private:
    std::unique_ptr<Ui::TFrmPoItemRec> ui;
};
