/*
 * For one parent asset, shows a pick list of its children from dict_assetsibling, with their
 * descriptions. Choosing a child shows that child's work-order history and cost totals. The
 * constructor fills the list and then clears the selection, so nothing loads until a line is
 * picked, and picking reaches chooseChild through currentIndexChanged. AssetHistoryGrid fills the
 * grid and the five total boxes. A double-click opens that work order and then reloads the same
 * child's history.
 */
#include "assets/forms/unt_FrmSiblingHistory.h"

#include "assets/forms/AssetHistoryGrid.h"
#include "assets/rules/AssetRules.h"
#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "ui_unt_FrmSiblingHistory.h"

TFrmSiblingHistory::TFrmSiblingHistory(QWidget *parent, const QString &parentAsset)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmSiblingHistory>()), m_parent(parentAsset)
{
    ui->setupUi(this);
    AssetHistoryGrid::addColumns(ui->DBGridHistory);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmSiblingHistory::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGridHistory, &QAbstractItemView::doubleClicked, this,
            &TFrmSiblingHistory::historyDoubleClick);
    connect(ui->rcmbChild, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TFrmSiblingHistory::chooseChild);
    ui->edtParentNo->setText(parentAsset);
    try {
        ui->edtParentDesc->setText(AssetRules().descriptionOf(parentAsset));
        // Column 0 of each line is the child number and column 1 its description, which is the
        // order chooseChild reads them in.
        FillPickLists(
            {ui->rcmbChild},
            SqlStatement("SELECT sibling.Sibling, assets_1.AssetDescription FROM dict_assetsibling sibling "
                         "LEFT JOIN base_assets assets ON sibling.AssetNo = assets.AssetNumber "
                         "LEFT JOIN base_assets assets_1 ON sibling.Sibling = assets_1.AssetNumber "
                         "WHERE sibling.AssetNo = :parent ORDER BY sibling.Sibling")
                .bind(QStringLiteral(":parent"), parentAsset),
            false);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    // If filling left a line selected, the change to -1 reaches chooseChild. That empties the
    // child fields and the grid.
    ui->rcmbChild->setCurrentIndex(-1);
}

TFrmSiblingHistory::~TFrmSiblingHistory() = default;

void TFrmSiblingHistory::chooseChild(int line)
{
    const AssetHistoryGrid::TotalEdits totals{ui->edtTotalPartCost, ui->edtTotalDICost,
                                              ui->edtTotalLabourCost, ui->edtGrandTotal,
                                              ui->edtTotalManHours};
    const QString child = ui->rcmbChild->columnText(line, 0);
    ui->edtChildNo->setText(child);
    ui->edtChildDesc->setText(ui->rcmbChild->columnText(line, 1));
    // An empty child number, as when no line is selected, empties the grid and totals instead of
    // running a query.
    if (child.isEmpty()) {
        AssetHistoryGrid::clear(ui->DBGridHistory, totals);
        return;
    }
    // Keeps the combo's selection in step when the method is called with a line other than the
    // current one.
    if (ui->rcmbChild->currentIndex() != line)
        ui->rcmbChild->setCurrentIndex(line);
    try {
        // A load failure is reported. The child's number and description stay filled in.
        AssetHistoryGrid::load(ui->DBGridHistory, totals, child);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmSiblingHistory::btnExportClick()
{
    ExportGridWithDialog(ui->DBGridHistory, this);
}

void TFrmSiblingHistory::historyDoubleClick()
{
    const QString order = ui->DBGridHistory->fieldText(QStringLiteral("WorkorderNo"));
    // A row without a work-order number opens nothing.
    if (order.isEmpty())
        return;
    FormRegistry::open(QStringLiteral("TFrmWorkOrderMaintain"), this, {{QStringLiteral("key"), order}});
    // Reloading the current child afterwards brings the history and totals up to date with any
    // changes made in the work-order form.
    chooseChild(ui->rcmbChild->currentIndex());
}

static const bool registeredSiblingHistory = FormRegistry::add(
    QStringLiteral("TFrmSiblingHistory"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmSiblingHistory(parent, args.value(QStringLiteral("key")).toString());
    });
