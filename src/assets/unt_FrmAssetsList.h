#pragma once

#include "AssetSearch.h"
#include "core/unt_FrmFrmAncestor.h"

#include <memory>

class QListWidget;
class QListWidgetItem;
class QLineEdit;
namespace Ui
{
class TFrmAssetsList;
}

// "Asset List": every asset with its location, status, category, department, authorised employee and
// contractor, searched by any of sixteen conditions; opens the asset form, the tree and the history report.
class TFrmAssetsList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmAssetsList(QWidget *parent = nullptr);
    ~TFrmAssetsList() override;

    AssetListFilter filter() const;
    void btnSearchClick();
    void btnResetClick();
    void btnViewAllClick();
    void btnToggleSearchClick();
    void btnNewAssetClick();
    void gridDoubleClick();
    void btnAssetTreeClick();
    void btnMaintHistoryClick();
    void btnExportClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const SqlStatement &statement);
    void ticked(QLineEdit *edit, QListWidget *list, QListWidgetItem *item);
    std::unique_ptr<Ui::TFrmAssetsList> ui;
    bool m_ticking = false;
};
