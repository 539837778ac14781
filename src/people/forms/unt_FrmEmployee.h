#pragma once

#include "data/SqlStatement.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmEmployee;
}

// The register of employees and requesters: every one, or those the filters find.
class TFrmEmployee : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmEmployee(QWidget *parent = nullptr);
    ~TFrmEmployee() override;

    DataGrid *grid() const;
    // The list statement with the conditions of the filled filters.
    SqlStatement searchStatement() const;

    void btnViewAllClick();
    void btnSearchClick();
    void btnNewClick();
    void DBGridEh1DblClick();

private:
    void openList(const SqlStatement &statement);
    void openEmployee(const QString &employeeNo);

    std::unique_ptr<Ui::TFrmEmployee> ui;
};
