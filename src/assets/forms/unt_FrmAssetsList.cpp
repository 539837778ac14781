/*
 * Lists assets in a grid and narrows the list with the search panel. filter gathers the trimmed
 * inputs and ticked keys into an AssetListFilter, AssetSearch::assetList turns that into a
 * statement, and run loads the grid and shows the record count. The constructor lays out sixteen
 * columns, registers the two tick lists with the search panel and runs the unfiltered list once.
 * Other buttons open the asset, tree and history forms, import, export, and print labels for the
 * selected rows.
 */
#include "assets/forms/unt_FrmAssetsList.h"

#include "framework/FormRegistry.h"
#include "framework/ScanToOpen.h"
#include "framework/SearchPanel.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "reports/LabelSheet.h"
#include "ui_unt_FrmAssetsList.h"
#include "widgets/import/unt_FrmImport.h"
#include "widgets/report/LabelPrint.h"

TFrmAssetsList::TFrmAssetsList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAssetsList>())
{
    ui->setupUi(this);
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Each column names a field of the list statement and its caption; the three dates show as
    // year-month-day.
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("AssetNumber"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("DepartmentNo"), QStringLiteral("Department No"));
    g->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Description"), {}, 200);
    g->addColumn(QStringLiteral("AssetStatusDesc"), QStringLiteral("Status"));
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("LocationDescription"), QStringLiteral("Location"), {}, 160);
    g->addColumn(QStringLiteral("DepartmentDescription"), QStringLiteral("Department"));
    g->addColumn(QStringLiteral("AssetCategory"), QStringLiteral("Category"));
    g->addColumn(QStringLiteral("FirstName"), QStringLiteral("Authorised Employee"));
    g->addColumn(QStringLiteral("ModelNumber"), QStringLiteral("Model No"));
    g->addColumn(QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"));
    g->addColumn(QStringLiteral("Warranty_ContractExpiry"), QStringLiteral("Warranty Expiry"), day);
    g->addColumn(QStringLiteral("SupplierName"), QStringLiteral("Contractor"));
    g->addColumn(QStringLiteral("DateAcquired"), QStringLiteral("Date Commissioned"), day);
    g->addColumn(QStringLiteral("DataDisposed"), QStringLiteral("Date Disposed"), day);
    g->addColumn(QStringLiteral("SerialNumber"), QStringLiteral("Serial No"));

    m_search = new SearchPanel(ui->gbSearch);
    // Each tick list is filled from a code-and-description query, and filter reads the ticked
    // codes back through TickedKeys.
    m_search->addChoiceList(
        ui->edtAssetCategory, ui->ckbAssetCategory,
        SqlStatement("SELECT AssetCatCode, AssetCategory FROM dict_assetcategories ORDER BY AssetCatCode"));
    m_search->addChoiceList(
        ui->edtAssetStatus, ui->ckbAssetStatus,
        SqlStatement("SELECT AssetStatusID, AssetStatusDesc FROM dict_assetstatus ORDER BY AssetStatusID"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmAssetsList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmAssetsList::btnResetClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmAssetsList::btnViewAllClick);
    connect(ui->btnToggleSearch, &QPushButton::clicked, this, &TFrmAssetsList::btnToggleSearchClick);
    connect(ui->btnNewAsset, &QPushButton::clicked, this, &TFrmAssetsList::btnNewAssetClick);
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        if (TFrmImport::importInto(this, QStringLiteral("assets")) > 0)
            btnViewAllClick();
    });
    // Import takes the enabled state that the New Asset button has at this point.
    ui->btnImport->setEnabled(ui->btnNewAsset->isEnabled());
    connect(ui->btnAssetTree, &QPushButton::clicked, this, &TFrmAssetsList::btnAssetTreeClick);
    connect(ui->btnMaintHistory, &QPushButton::clicked, this, &TFrmAssetsList::btnMaintHistoryClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmAssetsList::btnExportClick);
    connect(ui->btnPrintLabels, &QPushButton::clicked, this, &TFrmAssetsList::btnPrintLabelsClick);
    // Labels are printed for the rows picked out with Ctrl and Shift.
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The asset-number field gets two outcomes: opening that asset's screen through openAsset,
    // keyed on base_assets.AssetNumber, or running the search with the current inputs.
    ScanToOpen::attach(ui->edtAssetNo,
                       {{QStringLiteral("base_assets"), QStringLiteral("AssetNumber"),
                         [this](const QString &no) { openAsset(no); }}},
                       [this](const QString &) { btnSearchClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFrmAssetsList::gridDoubleClick);
    // The form opens with every asset listed, and each later search replaces the grid's contents.
    run(AssetSearch::assetList());
}

TFrmAssetsList::~TFrmAssetsList() = default;

AssetListFilter TFrmAssetsList::filter() const
{
    // Text conditions are trimmed, so a field holding only spaces counts as empty. Each of the
    // three date ranges takes both ends as the pickers give them.
    AssetListFilter f;
    f.assetNo = ui->edtAssetNo->text().trimmed();
    f.assetDescription = ui->edtAssetDescription->text().trimmed();
    f.locationNo = ui->edtLocationNo->text().trimmed();
    f.locationDescription = ui->edtLocationDescription->text().trimmed();
    f.departmentNo = ui->edtDepartmentNo->text().trimmed();
    f.departmentDescription = ui->edtDepartmentDescription->text().trimmed();
    f.categories = TickedKeys(ui->ckbAssetCategory);
    f.employee = ui->edtEmployee->text().trimmed();
    f.serialNo = ui->edtSerialNo->text().trimmed();
    f.modelNo = ui->edtModelNo->text().trimmed();
    f.manufacturer = ui->edtManufacturer->text().trimmed();
    f.contractor = ui->edtContractor->text().trimmed();
    f.statuses = TickedKeys(ui->ckbAssetStatus);
    f.warrantyExpiry = {ui->dtpWarrantyFrom->dateValue(), ui->dtpWarrantyTo->dateValue()};
    f.commissioned = {ui->dtpCommissionedFrom->dateValue(), ui->dtpCommissionedTo->dateValue()};
    f.disposed = {ui->dtpDisposedFrom->dateValue(), ui->dtpDisposedTo->dateValue()};
    return f;
}

void TFrmAssetsList::run(const SqlStatement &statement)
{
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmAssetsList::btnSearchClick()
{
    run(AssetSearch::assetList(filter()));
}

void TFrmAssetsList::btnResetClick()
{
    // Only the inputs are cleared; the grid keeps its rows until the next search.
    m_search->reset();
}

void TFrmAssetsList::btnViewAllClick()
{
    // Resetting first makes the panel match the unfiltered list that follows.
    btnResetClick();
    run(AssetSearch::assetList());
}

void TFrmAssetsList::btnToggleSearchClick()
{
    ui->gbSearch->setVisible(!ui->gbSearch->isVisible());
}

void TFrmAssetsList::btnNewAssetClick()
{
    FormRegistry::open(QStringLiteral("TFrmAssetsMaintain"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
}

void TFrmAssetsList::gridDoubleClick()
{
    // A row without a number gives an empty text, which openAsset ignores.
    openAsset(ui->DBGridEh1->fieldText(QStringLiteral("AssetNumber")));
}

void TFrmAssetsList::openAsset(const QString &no)
{
    // Opens the twin registration, TFrmAssetsMaintain_Maintain, which hides Add and reopens a
    // newly saved asset instead of starting another.
    if (!no.isEmpty())
        FormRegistry::open(QStringLiteral("TFrmAssetsMaintain_Maintain"), this,
                           {{QStringLiteral("key"), no}});
}

void TFrmAssetsList::btnPrintLabelsClick()
{
    try {
        // The grid's AssetNumber column supplies the numbers, and the lambda builds the asset
        // label sheet for them on dm->adocon in the given layout.
        printGridLabels(this, ui->DBGridEh1, QStringLiteral("AssetNumber"),
                        [](const QStringList &numbers, const LabelLayout &layout) {
                            return LabelSheet::buildFor(dm->adocon, LabelSheet::Kind::Assets, numbers,
                                                        layout);
                        });
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmAssetsList::btnAssetTreeClick()
{
    // Mode 1 opens the tree for viewing only: there is no Add To WO/WR and the add and find
    // buttons are disabled.
    FormRegistry::open(QStringLiteral("TFrmAssetTree"), this, {{QStringLiteral("mode"), 1}});
}

void TFrmAssetsList::btnMaintHistoryClick()
{
    FormRegistry::open(QStringLiteral("TFrmAssetMaintHistory"), this);
}

void TFrmAssetsList::btnExportClick()
{
    ExportGridWithDialog(ui->DBGridEh1, this);
}

static const bool registeredAssetsList = FormRegistry::add(
    QStringLiteral("TFrmAssetsList"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmAssetsList(parent); });
