#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DatasetModel;
class QTableView;
namespace Ui
{
class TFrmPaymentMaintain;
}

// Payment terms in an editable grid. The number is the database's; purchase orders store it.
// Unlike the code lists of the master screen, existing terms may be retyped here.
class TFrmPaymentMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPaymentMaintain(QWidget *parent = nullptr);
    ~TFrmPaymentMaintain() override;

    Dataset *adoPayTerms = nullptr;
    QTableView *grid() const;

private:
    std::unique_ptr<Ui::TFrmPaymentMaintain> ui;
    DatasetModel *m_model = nullptr;
};
