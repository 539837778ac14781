/*
 * Shows the locations-and-assets tree through an AssetTreeModel, and fills the asset fields from
 * base_assets when an asset node is clicked or a number is looked up. In picker mode, Add To WO/WR
 * checks the typed number, stores the asset and its location and accepts, so callers read
 * SelectedAssetNo and SelectedLocationNo afterwards. The add and find buttons open the asset or
 * location forms, and the tree is rebuilt after the forms whose changes can add nodes.
 */
#include "assets/forms/unt_FrmAssetTree.h"

#include "assets/rules/AssetRules.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmAssetTree.h"

#include <QApplication>
#include <QTreeView>

TFrmAssetTree::TFrmAssetTree(QWidget *parent, int mode)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAssetTree>())
{
    ui->setupUi(this);
    m_model = new AssetTreeModel(this);
    ui->tvAssets->setModel(m_model);
    connect(ui->tvAssets, &QAbstractItemView::clicked, this, &TFrmAssetTree::nodeClicked);
    // Keyboard moves change the current index without a click, so both signals lead to
    // nodeClicked.
    connect(ui->tvAssets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { nodeClicked(current); });
    connect(ui->btnAddToWO, &QPushButton::clicked, this, &TFrmAssetTree::btnAddToWOClick);
    connect(ui->btnAddAsset, &QPushButton::clicked, this, &TFrmAssetTree::btnAddAssetClick);
    connect(ui->btnFindAsset, &QPushButton::clicked, this, &TFrmAssetTree::btnFindAssetClick);
    connect(ui->btnAddLocation, &QPushButton::clicked, this, &TFrmAssetTree::btnAddLocationClick);
    connect(ui->btnFindLocation, &QPushButton::clicked, this, &TFrmAssetTree::btnFindLocationClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The mode is set before the tree loads; after that the tree is loaded again only after adding
    // or editing assets and adding locations.
    SetTreeMode(mode);
    BuildAssetTree();
}

TFrmAssetTree::~TFrmAssetTree() = default;

void TFrmAssetTree::SetTreeMode(int mode)
{
    m_mode = mode;
    // Any mode other than 0 hides Add To WO/WR and disables the four add and find buttons. Every
    // mode change also forgets an earlier selection.
    const bool picker = mode == 0;
    ui->btnAddToWO->setVisible(picker);
    for (QPushButton *b : {ui->btnAddAsset, ui->btnFindAsset, ui->btnAddLocation, ui->btnFindLocation})
        b->setEnabled(picker);
    m_selectedAsset.clear();
    m_selectedLocation.clear();
}

void TFrmAssetTree::BuildAssetTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AssetTree tree;
    try {
        tree.load();
    } catch (const DbError &e) {
        // The wait cursor is restored first so the error box shows the normal cursor, and an empty
        // tree replaces the old one so the view keeps no stale nodes.
        QApplication::restoreOverrideCursor();
        m_model->setTree(AssetTree());
        ShowErrorAndRollback(e);
        return;
    }
    m_model->setTree(std::move(tree));
    QApplication::restoreOverrideCursor();
}

void TFrmAssetTree::nodeClicked(const QModelIndex &index)
{
    const int node = m_model->nodeOf(index);
    if (node < 0 || tree().node(node).isLocation)
        return;
    showAsset(tree().node(node).key);
}

bool TFrmAssetTree::showAsset(const QString &asset)
{
    QLineEdit *edits[] = {ui->edtAssetNo,          ui->edtLocationNo,  ui->edtDepartmentNo,
                          ui->edtAssetDescription, ui->edtModelNumber, ui->edtSerialNumber,
                          ui->edtManufacturer};
    bool found = false;
    try {
        dm->OpenQuery(
            dm->adoTemp,
            SqlStatement("SELECT AssetNumber, LocationNo, DepartmentNo, AssetDescription, ModelNumber, "
                         "SerialNumber, Manufacturer FROM base_assets assets WHERE AssetNumber = :no")
                .bind(QStringLiteral(":no"), asset));
        // The seven edits follow the select list's column order. When no row is found all seven
        // are blanked, the typed number included.
        found = dm->adoTemp.next();
        for (int i = 0; i < 7; ++i)
            edits[i]->setText(found ? dm->adoTemp.value(i).toString() : QString());
        dm->adoTemp.finish();
    } catch (const DbError &) {
        // A query failure reads as a missing asset.
        return false;
    }
    return found;
}

void TFrmAssetTree::btnAddToWOClick()
{
    const QString typed = ui->edtAssetNo->text().trimmed();
    bool found = false;
    try {
        found = !typed.isEmpty() && showAsset(typed);
    } catch (const DbError &) {
        found = false;
    }
    if (!found) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_ASSETSNOTEXISTS"));
        ui->edtAssetNo->setFocus();
        return;
    }
    // Both values are read back from the fields showAsset has just refilled, so they are the
    // register's spelling and the asset's stored location, not the typed text.
    m_selectedAsset = ui->edtAssetNo->text();
    m_selectedLocation = ui->edtLocationNo->text();
    accept();
}

void TFrmAssetTree::selectNode(const QString &asset)
{
    const QModelIndex index = m_model->indexOf(tree().find(asset));
    if (!index.isValid())
        return;
    // Blocking the selection model keeps setCurrentIndex from firing currentChanged, and so from a
    // second showAsset.
    const QSignalBlocker block(ui->tvAssets->selectionModel());
    ui->tvAssets->setCurrentIndex(index);
    ui->tvAssets->scrollTo(index);
}

void TFrmAssetTree::openAssetForm(const QString &key)
{
    QString shown;
    FormRegistry::open(QStringLiteral("TFrmAssetsMaintain"), this, {{QStringLiteral("key"), key}},
                       [&shown](QDialog *d) { shown = d->property("SavedAssetNo").toString(); });
    if (!shown.isEmpty())
        showAsset(shown);
    // The rebuild resets the model and invalidates earlier indexes, so the saved asset is selected
    // only after it.
    BuildAssetTree();
    if (!shown.isEmpty())
        selectNode(shown);
}

QString TFrmAssetTree::typedNumber(QLineEdit *field, const std::function<bool(const QString &)> &exists,
                                   const QString &missingKey)
{
    const QString typed = field->text().trimmed();
    bool found = false;
    try {
        // A DbError is reported on its own, without the missing-record message.
        found = !typed.isEmpty() && exists(typed);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return QString();
    }
    if (!found) {
        ShowMessage->show(this, missingKey);
        field->setFocus();
        return QString();
    }
    return typed;
}

void TFrmAssetTree::btnAddAssetClick()
{
    // "-1" opens the asset form on a new record.
    openAssetForm(QStringLiteral("-1"));
}

void TFrmAssetTree::btnFindAssetClick()
{
    const QString typed = typedNumber(
        ui->edtAssetNo, [](const QString &no) { return AssetRules().assetExists(no); },
        QStringLiteral("MESSAGE_ASSETSNOTEXISTS"));
    if (!typed.isEmpty())
        openAssetForm(typed);
}

void TFrmAssetTree::btnAddLocationClick()
{
    FormRegistry::open(QStringLiteral("TFrmNewLocation"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    // A new location shows as a node of its own.
    BuildAssetTree();
}

void TFrmAssetTree::btnFindLocationClick()
{
    const QString typed = typedNumber(
        ui->edtLocationNo, [](const QString &no) { return AssetRules().locationExists(no); },
        QStringLiteral("MESSAGE_LOCATIONNOTEXISTS"));
    if (!typed.isEmpty())
        FormRegistry::open(QStringLiteral("TFrmNewLocation"), this, {{QStringLiteral("key"), typed}});
}

static const bool registeredAssetTree = FormRegistry::add(
    QStringLiteral("TFrmAssetTree"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // Without a "mode" argument the form opens as a picker.
        return new TFrmAssetTree(parent, args.value(QStringLiteral("mode"), 0).toInt());
    });
