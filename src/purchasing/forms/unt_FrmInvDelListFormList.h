#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmInvDelListFormList;
}

// The deliver-to / invoice-to addresses: search by number and name, a new address, "Detail" (or a
// double-click) opens the address; in pick mode a double-click hands its number back to the opener
// (EmpNO, also the dialog property "EmpNO").
class TFrmInvDelListFormList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmInvDelListFormList(QWidget *parent = nullptr, bool pickMode = false);
    ~TFrmInvDelListFormList() override;

    bool pickMode() const { return m_pick; }
    // The address picked (pick mode), empty otherwise.
    QString EmpNO;

    DataGrid *grid() const;
    void btnSearchClick();
    void btnResetClick();
    void btnNewClick();
    void btnDetailClick();
    void DBGridEh1DblClick();

private:
    // Opens the address screen on the number ("-1": a new one), then reads the list again.
    void openAddress(const QString &empNo);
    std::unique_ptr<Ui::TFrmInvDelListFormList> ui;
    bool m_pick = false;
};
