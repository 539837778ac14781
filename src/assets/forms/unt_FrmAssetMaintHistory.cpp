/*
 * Lets the user choose an asset, or the all-assets entry, and a date range, then checks them and
 * previews the report AssetHistoryReport::build makes from them. The pick list is filled once, in
 * the constructor. chosenAsset and range read the widgets. buildReport validates in that order and
 * reports only the first problem it finds, and btnPreviewClick previews only a report that was
 * built.
 */
#include "assets/forms/unt_FrmAssetMaintHistory.h"

#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "reports/AssetHistoryReport.h"
#include "ui_unt_FrmAssetMaintHistory.h"
#include "widgets/report/unt_FrmReportPreview.h"

TFrmAssetMaintHistory::TFrmAssetMaintHistory(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAssetMaintHistory>())
{
    ui->setupUi(this);
    ui->rcmbAssetNo->setFocusControl(ui->edtAssetDescription);
    try {
        FillPickLists(
            {ui->rcmbAssetNo},
            SqlStatement("SELECT AssetNumber, AssetDescription FROM base_assets ORDER BY AssetNumber"), true);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    // Row 0 is chosen first when the list has rows; with no rows chosenAsset can find no match, so
    // Preview asks for a correct asset.
    ui->rcmbAssetNo->setCurrentIndex(ui->rcmbAssetNo->count() > 0 ? 0 : -1);
    connect(ui->btnPreview, &QPushButton::clicked, this, &TFrmAssetMaintHistory::btnPreviewClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmAssetMaintHistory::~TFrmAssetMaintHistory() = default;

bool TFrmAssetMaintHistory::chosenAsset(QString *asset) const
{
    const QString typed = ui->rcmbAssetNo->currentText().trimmed();
    int line = ui->rcmbAssetNo->currentIndex();
    // The current row counts only when its first column equals the trimmed text exactly; otherwise
    // every row is searched case-insensitively. For example, typed "pump-7" selects a row "PUMP-7"
    // and returns that row's spelling. An empty text never matches in the search.
    if (line < 0 || ui->rcmbAssetNo->columnText(line, 0) != typed) {
        line = -1;
        for (int i = 0; i < ui->rcmbAssetNo->count() && line < 0; ++i)
            if (!typed.isEmpty() &&
                ui->rcmbAssetNo->columnText(i, 0).compare(typed, Qt::CaseInsensitive) == 0)
                line = i;
    }
    // Row 0 stands for all assets and yields an empty number.
    if (line < 0)
        return false;
    *asset = line == 0 ? QString() : ui->rcmbAssetNo->columnText(line, 0);
    return true;
}

DayRange TFrmAssetMaintHistory::range() const
{
    return {ui->dtpDateFrom->dateValue(), ui->dtpDateTo->dateValue()};
}

std::unique_ptr<Report> TFrmAssetMaintHistory::buildReport()
{
    QString asset;
    if (!chosenAsset(&asset)) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTCORRECTASSETS"), QMessageBox::Information);
        ui->rcmbAssetNo->setFocus();
        return nullptr;
    }
    const DayRange r = range();
    // A blank date at either end skips the order check; only two valid dates with from after to
    // are refused.
    if (r.from.isValid() && r.to.isValid() && r.from > r.to) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_BEGINDATESHOULDSMALLEREDNDATE"),
                          QMessageBox::Information);
        ui->dtpDateFrom->setFocus();
        return nullptr;
    }
    return AssetHistoryReport::build(asset, r);
}

void TFrmAssetMaintHistory::btnPreviewClick()
{
    std::unique_ptr<Report> report = buildReport();
    if (!report)
        return;
    try {
        previewReport(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

static const bool registeredAssetMaintHistory = FormRegistry::add(
    QStringLiteral("TFrmAssetMaintHistory"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmAssetMaintHistory(parent); });
