#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmSupplierList;
}

// The supplier list: search by number, name and contact; a new supplier; double-click opens the
// supplier, or in pick mode hands its number back (SupplierNo, also the dialog property "SupplierNo").
class TFrmSupplierList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmSupplierList(QWidget *parent = nullptr, bool pickMode = false);
    ~TFrmSupplierList() override;

    bool pickMode() const { return m_pick; }
    // The supplier picked (pick mode), empty otherwise.
    QString SupplierNo;

    DataGrid *grid() const;
    void btnSearchClick();
    void btnResetClick();
    void btnNewSupplierClick();
    void DBGridEh1DblClick();

private:
    std::unique_ptr<Ui::TFrmSupplierList> ui;
    bool m_pick = false;
};
