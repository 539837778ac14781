#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmMaterialListOfPos;
}

// The order lines of one part: those still to come, or all of them; empty until asked.
class TFrmMaterialListOfPos : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmMaterialListOfPos(QWidget *parent, const QString &stockNo, const QString &description);
    ~TFrmMaterialListOfPos() override;

    void view(bool openOnly);
    DataGrid *grid() const;

private:
    std::unique_ptr<Ui::TFrmMaterialListOfPos> ui;
    QString m_stockNo;
};
