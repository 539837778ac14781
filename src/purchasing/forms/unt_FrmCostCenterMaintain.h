#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DatasetModel;
class QTableView;
namespace Ui
{
class TFrmCostCenterMaintain;
}

// Cost centres in an editable grid: add a row, type number and name, save.
class TFrmCostCenterMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmCostCenterMaintain(QWidget *parent = nullptr);
    ~TFrmCostCenterMaintain() override;

    Dataset *adoCostCenter = nullptr;
    QTableView *grid() const;

private:
    std::unique_ptr<Ui::TFrmCostCenterMaintain> ui;
    DatasetModel *m_model = nullptr;
};
