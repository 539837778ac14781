#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class TRColComboBox;
namespace Ui
{
class TFrmAdminProperty;
}

// The administrator's entry: pick an employee by number or name and open the screen where passwords,
// permissions and access rights are set, or register a new employee.
class TFrmAdminProperty : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmAdminProperty(QWidget *parent = nullptr);
    ~TFrmAdminProperty() override;

    TRColComboBox *picker() const;
    // The employee number of the picked row; empty when nothing is picked.
    QString pickedEmployeeNo() const;

    void rbEmpNoClick();
    void rbEmpNameClick();
    void btnNewClick();
    void btnEditClick();

private:
    void fillPicker();
    void openEmployee(const QString &formClass, const QString &employeeNo);

    std::unique_ptr<Ui::TFrmAdminProperty> ui;
};
