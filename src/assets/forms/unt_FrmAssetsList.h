#pragma once

#include "assets/rules/AssetSearch.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class SearchPanel;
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
    void btnPrintLabelsClick();
    // The asset's screen, as a double-click on its row opens it.
    void openAsset(const QString &no);

private:
    void run(const SqlStatement &statement);
    std::unique_ptr<Ui::TFrmAssetsList> ui;
    SearchPanel *m_search = nullptr;
};
