#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "work/rules/WorkRequestListQuery.h"

#include <memory>

class DataGrid;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
namespace Ui
{
class TFrmWorkOrderRequestList;
}

// "Work Order Request List": the open requests at first (or only the new ones, from the main form's
// banner), a search by number, requester, problem, order number and four check lists, new requests,
// opening a request and export.
class TFrmWorkOrderRequestList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmWorkOrderRequestList(QWidget *parent = nullptr, bool openRequestsOnly = false);
    ~TFrmWorkOrderRequestList() override;

    bool openRequestsOnly() const { return m_openRequestsOnly; }
    DataGrid *grid() const;
    WorkRequestListQuery::RequestSearch search() const;

    void btnNewClick();
    void btnSearchClick();
    void btnResetClick();
    void btnViewAllClick();
    void btnExportClick();
    void DBGridEh1DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const SqlStatement &statement);
    void ticked(QLineEdit *edit, QListWidget *list, QListWidgetItem *item);
    std::unique_ptr<Ui::TFrmWorkOrderRequestList> ui;
    bool m_openRequestsOnly = false;
    bool m_ticking = false;
};
