#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DatasetModel;
class QTableView;
namespace Ui
{
class TFrmAttributeGroup;
}

// Attribute groups of parts in an editable grid: add a row, type the group, save.
class TFrmAttributeGroup : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmAttributeGroup(QWidget *parent = nullptr);
    ~TFrmAttributeGroup() override;

    Dataset *adoAttrGroup = nullptr;
    QTableView *grid() const;

private:
    std::unique_ptr<Ui::TFrmAttributeGroup> ui;
    DatasetModel *m_model = nullptr;
};
