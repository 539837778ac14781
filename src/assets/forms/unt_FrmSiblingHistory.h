#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmSiblingHistory;
}

// "Sibing History": the work-order history of each child of a parent asset, chosen from a list.
class TFrmSiblingHistory : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmSiblingHistory(QWidget *parent, const QString &parentAsset);
    ~TFrmSiblingHistory() override;

    // Shows the child's number, description, history and totals (the child of that line of the list).
    void chooseChild(int line);
    void btnExportClick();
    void historyDoubleClick();

private:
    std::unique_ptr<Ui::TFrmSiblingHistory> ui;
    QString m_parent;
};
