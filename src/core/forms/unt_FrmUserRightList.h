#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QListWidgetItem;
namespace Ui
{
class TFrmUserRightList;
}

// The forms an employee may open, by form name. Its rows are kept apart from the main-form grants
// (formid rows), which only the administrator's employee screen writes.
class TFrmUserRightList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmUserRightList(QWidget *parent, const QString &employeeNo);
    ~TFrmUserRightList() override;

    const QString &EmployeeNo() const { return m_employeeNo; }

    // Asks, then replaces the employee's form-list rows by the ticked forms and the always-granted ones.
    void bntAuthorizeClick();

private:
    void FormCreate();
    void ckbNameClickCheck(QListWidgetItem *item);

    std::unique_ptr<Ui::TFrmUserRightList> ui;
    QString m_employeeNo;
    bool m_spreading = false;
};
