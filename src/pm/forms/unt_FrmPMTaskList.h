#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMTaskList;
}

// The PM task list: search by number, name and a range of estimated labour hours; a new task;
// double-click opens the task.
class TFrmPMTaskList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMTaskList(QWidget *parent = nullptr);
    ~TFrmPMTaskList() override;

    DataGrid *grid() const;
    void btnSearchClick();
    void btnViewAllClick();
    void btnNewTaskClick();
    void DBGridEh1DblClick();

private:
    std::unique_ptr<Ui::TFrmPMTaskList> ui;
};
