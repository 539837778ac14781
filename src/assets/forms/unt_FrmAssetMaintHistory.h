#pragma once

#include "assets/rules/AssetSearch.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class Report;
namespace Ui
{
class TFrmAssetMaintHistory;
}

// The closed-work history report of one asset or of all of them, over a range of actual end dates.
class TFrmAssetMaintHistory : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmAssetMaintHistory(QWidget *parent = nullptr);
    ~TFrmAssetMaintHistory() override;

    // The chosen asset: empty for the "all" item. False when nothing valid is chosen.
    bool chosenAsset(QString *asset) const;
    DayRange range() const;
    // The report of the present choice, or nullptr after saying what is wrong with it.
    std::unique_ptr<Report> buildReport();
    void btnPreviewClick();

private:
    std::unique_ptr<Ui::TFrmAssetMaintHistory> ui;
};
