#pragma once

#include "WorkOrderListQuery.h"
#include "core/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const SqlStatement &statement);
    void applyColumnChoice();
    void ticked(QLineEdit *edit, QListWidget *list, QListWidgetItem *item);
    std::unique_ptr<Ui::TFrmWorkOrderList> ui;
    bool m_ticking = false;
};
