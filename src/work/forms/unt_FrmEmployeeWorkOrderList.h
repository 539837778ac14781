#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmEmployeeWorkOrderList;
}

// "Work Order List By Employee": the unfinished work orders assigned to one employee.
class TFrmEmployeeWorkOrderList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmEmployeeWorkOrderList(QWidget *parent, const QString &employeeNo);
    ~TFrmEmployeeWorkOrderList() override;

    void ShowEmployeeWorkOrders(const QString &employeeNo);
    DataGrid *grid() const;

private:
    std::unique_ptr<Ui::TFrmEmployeeWorkOrderList> ui;
};
