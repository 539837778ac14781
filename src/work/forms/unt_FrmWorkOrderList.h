#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "work/rules/WorkOrderListQuery.h"

#include <memory>

class DataGrid;
class SearchPanel;
namespace Ui
{
class TFrmWorkOrderList;
}

// "Work Order List": the unfinished orders at first, a search panel of thirteen conditions and four
// day ranges, new orders, opening an order, the assignment list, export and the column choice.
class TFrmWorkOrderList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmWorkOrderList(QWidget *parent = nullptr);
    ~TFrmWorkOrderList() override;

    DataGrid *grid() const;
    // The search panel's conditions as they stand.
    WorkOrderSearch search() const;

    void btnSearchClick();
    void btnResetClick();
    void btnViewAllClick();
    void SpeedButton1Click();
    void btnNewWorkOrderClick();
    void DBGridEh1DblClick();
    void btnViewAssignedClick();
    void btnPMMaterialsClick();
    void btnPrintBatchClick();
    void btnExportClick();
    void btnShowColumnsClick();

private:
    void run(const SqlStatement &statement);
    void applyColumnChoice();
    std::unique_ptr<Ui::TFrmWorkOrderList> ui;
    SearchPanel *m_search = nullptr;
};
