#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmEmpWOList;
}

// The assignments of every employee or of one: which work orders each technician is given.
class TFrmEmpWOList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmEmpWOList(QWidget *parent = nullptr);
    ~TFrmEmpWOList() override;

    DataGrid *grid() const;
    void btnFindClick();
    void btnViewAllClick();
    void btnExportClick();

private:
    void run(const QString &employeeNo);
    std::unique_ptr<Ui::TFrmEmpWOList> ui;
};
