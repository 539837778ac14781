#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
class QListWidget;
class QListWidgetItem;
class QSqlQueryModel;
namespace Ui
{
class TFrmAddEmployee;
}

// One employee (also a requester and a user): opened with an employee number, or "-1" for a new one.
// This screen leaves passwords, permissions and access rights alone; its administrator twin
// (TFrmAddEmployee_Admin) is where they are set.
class TFrmAddEmployee : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmAddEmployee(QWidget *parent, const QString &employeeNo);
    ~TFrmAddEmployee() override;

    Dataset *adoEmployee() const { return m_ado; }
    bool isAdmin() const { return m_admin; }
    bool isNewMode() const { return m_newMode; }
    // The number of the last employee saved here (also the dynamic property "savedKey", for the
    // forms that open this one to add an employee).
    const QString &savedEmployeeNo() const { return m_savedNo; }
    QListWidget *rightsList() const;
    DataGrid *assetsGrid() const;

    void btnSaveClick();
    void btnAuthorizeClick();
    void ckbRegisterClick(bool ticked);

protected:
    TFrmAddEmployee(QWidget *parent, const QString &employeeNo, bool admin);

private:
    void setUpFields();
    void openRecord(const QString &employeeNo);
    QSqlQueryModel *lookup(const char *sql);
    void employeeNoChanged();
    void passwordEdited();
    void rightTicked(QListWidgetItem *item);
    void loadRights(const QString &employeeNo);
    // The main-form functions of the rights list: formid and whether it is ticked.
    QVector<std::pair<int, bool>> tickedRights() const;
    void loadAssets(const QString &employeeNo);
    void showRegistration(const QString &employeeNo);
    bool saveNormal();
    bool saveAdmin();

    std::unique_ptr<Ui::TFrmAddEmployee> ui;
    Dataset *m_ado = nullptr;
    bool m_admin = false;
    bool m_newMode = false;
    QString m_savedNo;
};

// The administrator's screen over the same design: password, permissions, access rights and the
// employee's assets.
class TFrmAddEmployee_Admin : public TFrmAddEmployee
{
    Q_OBJECT
public:
    TFrmAddEmployee_Admin(QWidget *parent, const QString &employeeNo);
};
