#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DatasetModel;
class QTableView;
namespace Ui
{
class TFrmMaintainBOMDetail;
}

// The lines of one bill of materials: part and quantity. A line is stored only with a quantity of
// at least 1 and a part that exists in the stock codes.
class TFrmMaintainBOMDetail : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmMaintainBOMDetail(QWidget *parent, const QString &bomNo, const QString &bomDescription);
    ~TFrmMaintainBOMDetail() override;

    const QString &bomNo() const { return m_bomNo; }
    Dataset *adoBOMDetail = nullptr;
    QTableView *grid() const;

private:
    bool beforePost(Dataset &d, QString *focusField);
    void partChosen();

    std::unique_ptr<Ui::TFrmMaintainBOMDetail> ui;
    DatasetModel *m_model = nullptr;
    QString m_bomNo;
};
