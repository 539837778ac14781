#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DatasetModel;
class QTableView;
namespace Ui
{
class TFrmPartLocationList;
}

// Store bins in an editable grid: add a row, type the bin, save.
class TFrmPartLocationList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPartLocationList(QWidget *parent = nullptr);
    ~TFrmPartLocationList() override;

    Dataset *adoPartLocation = nullptr;
    QTableView *grid() const;

private:
    std::unique_ptr<Ui::TFrmPartLocationList> ui;
    DatasetModel *m_model = nullptr;
};
