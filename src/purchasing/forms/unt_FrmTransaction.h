#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmTransaction;
}

// "PO Transaction View": the receipts and cancellations of every order, by part, order date and
// kind, with export.
class TFrmTransaction : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmTransaction(QWidget *parent = nullptr);
    ~TFrmTransaction() override;

    DataGrid *grid() const;
    void btnSearchClick();
    void btnExportClick();

private:
    std::unique_ptr<Ui::TFrmTransaction> ui;
};
