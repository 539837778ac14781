#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmWorkStatusAudit;
}

// "Work Order Status": the status history of one work order (who set which status, when).
class TFrmWorkStatusAudit : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmWorkStatusAudit(QWidget *parent, const QString &workOrderNo);
    ~TFrmWorkStatusAudit() override;

    void ShowStatusHistory(const QString &workOrderNo);
    DataGrid *grid() const;

private:
    std::unique_ptr<Ui::TFrmWorkStatusAudit> ui;
};
