/*
 * Edits one base_assets row through the adoAssets dataset and shows what hangs off it: the bill of
 * materials, parent and child assets, work-order history, transfers and five linked documents.
 * OpenAsset is the one entry for showing a record, either a stored asset or a blank appended one,
 * and it reloads the tabs. m_loading and m_inFieldChange keep onFieldChanged from reacting to
 * loads and to its own writes. Checks and writes for status, children and transfers go through
 * m_rules, warranty checks through AssetRules, and questions come before any write. The twin
 * differs only where m_maintainTwin is tested.
 */
#include "assets/forms/unt_FrmAssetsMaintain.h"
#include "data/Lookups.h"

#include "assets/forms/AssetHistoryGrid.h"

#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "reports/LabelSheet.h"
#include "ui_unt_FrmAssetsMaintain.h"
#include "widgets/report/LabelPrint.h"

#include <QEvent>
#include <QFileInfo>
#include <QUrl>

namespace
{

QString msgText(const QString &key)
{
    // Both helpers give empty text when there is no message service.
    return ShowMessage ? ShowMessage->MessageText(key) : QString();
}

QString msgTitle(const QString &key)
{
    return ShowMessage ? ShowMessage->MessageTitle(key) : QString();
}

} // namespace

TFrmAssetsMaintain::TFrmAssetsMaintain(QWidget *parent, const QString &key)
    : TFrmAssetsMaintain(parent, key, false)
{
}

TFrmAssetsMaintain::TFrmAssetsMaintain(QWidget *parent, const QString &key, bool maintainTwin)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAssetsMaintain>()), m_maintainTwin(maintainTwin)
{
    ui->setupUi(this);
    // The twin gets its own object name; the base form keeps the one setupUi gives it.
    if (m_maintainTwin)
        setObjectName(QStringLiteral("FrmAssetsMaintain_Maintain"));
    init(key);
}

TFrmAssetsMaintain::~TFrmAssetsMaintain() = default;

TFrmAssetsMaintain_Maintain::TFrmAssetsMaintain_Maintain(QWidget *parent, const QString &key)
    : TFrmAssetsMaintain(parent, key, true)
{
}

void TFrmAssetsMaintain::init(const QString &key)
{
    // Grids.
    ui->DBGridBOM->addColumn(QStringLiteral("PartsNo"), QStringLiteral("Part No"));
    ui->DBGridBOM->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Description"));
    ui->DBGridBOM->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), QStringLiteral("0.00"));
    ui->DBGridBOM->addColumn(QStringLiteral("PartsQty"), QStringLiteral("Quantity"), QStringLiteral("0"));
    ui->DBGridChildren->addColumn(QStringLiteral("Sibling"), QStringLiteral("Child Asset"));
    ui->DBGridChildren->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Description"));
    ui->DBGridChildren->addColumn(QStringLiteral("AssetStatusDesc"), QStringLiteral("Status"));
    AssetHistoryGrid::addColumns(ui->DBGridHistory);
    const QString day = QStringLiteral("yyyy-MM-dd");
    ui->DBGridTransfer->addColumn(QStringLiteral("TransDate"), QStringLiteral("Date"), day);
    ui->DBGridTransfer->addColumn(QStringLiteral("PAssetNo"), QStringLiteral("Previous Parent"));
    ui->DBGridTransfer->addColumn(QStringLiteral("PAssetDesc"), QStringLiteral("Parent Description"));
    ui->DBGridTransfer->addColumn(QStringLiteral("PLoc"), QStringLiteral("Previous Location"));
    ui->DBGridTransfer->addColumn(QStringLiteral("Remarks"), QStringLiteral("Remarks"), {}, 260);

    // Pick lists and their companions.
    const std::pair<TRColComboBox *, QLineEdit *> companions[] = {
        {ui->rcmbLocationNo, ui->edtLocationDesc},    {ui->rcmbDepartmentNo, ui->edtDepartmentDesc},
        {ui->rcmbAssetCatCode, ui->edtAssetCategory}, {ui->rcmbStatus, ui->edtStatusDesc},
        {ui->rcmbEmployeeNo, ui->edtEmployeeName},    {ui->rcmbVendor, ui->edtVendorName},
        {ui->rcmbContractor, ui->edtContractorName},  {ui->rcmbWarrantyContract, ui->edtWarrantyContractDesc},
        {ui->rcmbPartsListNo, ui->edtPartsListDesc},  {ui->rcmbNewLocation, ui->edtNewLocationDesc},
        {ui->rcmbNewParent, ui->edtNewParentDesc},
    };
    // All eleven pick lists get their paired edit, the transfer tab's new-location and new-parent
    // lists included.
    for (const auto &c : companions)
        c.first->setFocusControl(c.second);
    // The transfer says itself when a typed parent is not one of the choices.
    ui->rcmbNewParent->setAllowNotInList(true);
    // The four columns match fillChildChooser's query: number, description, status and location.
    ui->rcmbChildAsset->setColumnCount(4);
    fillPickLists();

    adoAssets = new Dataset(QStringLiteral("adoAssets"), this);
    adoAssets->setTable(QStringLiteral("base_assets"));
    // A query that returns no rows opens the dataset with its fields known, so the bindings below
    // and AppendRecord have fields to work on.
    adoAssets->setSelect(SqlStatement("SELECT * FROM base_assets WHERE 1 = 0"));
    adoAssets->open();
    adoAssets->setFieldTag(10);
    adoAssets->setRequired(
        {QStringLiteral("AssetNumber"), QStringLiteral("AssetDescription"), QStringLiteral("LocationNo")});
    attachPostError(adoAssets);

    DatasetBinder::of(adoAssets).bind(ui->edtAssetNumber, QStringLiteral("AssetNumber"));
    DatasetBinder::of(adoAssets).bind(ui->edtAssetDescription, QStringLiteral("AssetDescription"));
    DatasetBinder::of(adoAssets).bind(ui->edtManufacturer, QStringLiteral("Manufacturer"));
    DatasetBinder::of(adoAssets).bind(ui->edtModelNumber, QStringLiteral("ModelNumber"));
    DatasetBinder::of(adoAssets).bind(ui->edtSerialNumber, QStringLiteral("SerialNumber"));
    DatasetBinder::of(adoAssets).bind(ui->edtPurchasePrice, QStringLiteral("PurchasePrice"));
    DatasetBinder::of(adoAssets).bind(ui->edtCurrentValue, QStringLiteral("CurrentValue"));
    DatasetBinder::of(adoAssets).bind(ui->edtEstLife, QStringLiteral("EstLife"));
    DatasetBinder::of(adoAssets).bind(ui->edtCurrentLocation, QStringLiteral("LocationNo"));
    DatasetBinder::of(adoAssets).bind(ui->dtpDateAcquired, QStringLiteral("DateAcquired"));
    DatasetBinder::of(adoAssets).bind(ui->dtpDataDisposed, QStringLiteral("DataDisposed"));
    DatasetBinder::of(adoAssets).bind(ui->dtpWarrantyExpiry, QStringLiteral("Warranty_ContractExpiry"));
    DatasetBinder::of(adoAssets).bind(ui->memWarrantyNotes, QStringLiteral("Warranty_ContractNotes"));
    DatasetBinder::of(adoAssets).bind(ui->memComments, QStringLiteral("Comments"));
    DatasetBinder::of(adoAssets).bind(ui->memNotesToTech, QStringLiteral("NotesToTech"));
    ui->rcmbLocationNo->setDataSource(adoAssets, QStringLiteral("LocationNo"));
    ui->rcmbDepartmentNo->setDataSource(adoAssets, QStringLiteral("DepartmentNo"));
    ui->rcmbAssetCatCode->setDataSource(adoAssets, QStringLiteral("AssetCatCode"));
    ui->rcmbStatus->setDataSource(adoAssets, QStringLiteral("Status"));
    ui->rcmbCriticality->setDataSource(adoAssets, QStringLiteral("Criticality"));
    ui->rcmbEmployeeNo->setDataSource(adoAssets, QStringLiteral("EmployeeNo"));
    ui->rcmbVendor->setDataSource(adoAssets, QStringLiteral("Vendor"));
    ui->rcmbContractor->setDataSource(adoAssets, QStringLiteral("Contractor"));
    ui->rcmbWarrantyContract->setDataSource(adoAssets, QStringLiteral("Warranty_Contract"));
    ui->rcmbPartsListNo->setDataSource(adoAssets, QStringLiteral("PartsListNo"));
    // Twenty nameplate edits are found by name and bound in order, edtNameplateInfo1 to
    // NameplateInfo1 and so on up to 20.
    for (int i = 1; i <= 20; ++i)
        DatasetBinder::of(adoAssets).bind(findChild<QLineEdit *>(QStringLiteral("edtNameplateInfo%1").arg(i)),
                                          QStringLiteral("NameplateInfo%1").arg(i));
    // Each of the five document slots pairs a description field and a path field with a select
    // button and an open button. The slot number is captured by the handlers so they use the
    // matching Extfile field.
    for (int i = 1; i <= 5; ++i) {
        DatasetBinder::of(adoAssets).bind(findChild<QLineEdit *>(QStringLiteral("edtExtDesc%1").arg(i)),
                                          QStringLiteral("ExtDesc%1").arg(i));
        DatasetBinder::of(adoAssets).bind(findChild<QLineEdit *>(QStringLiteral("edtExtfile%1").arg(i)),
                                          QStringLiteral("Extfile%1").arg(i));
        connect(findChild<QPushButton *>(QStringLiteral("btnSelectFile%1").arg(i)), &QPushButton::clicked,
                this, [this, i] { selectDocument(i); });
        connect(findChild<QPushButton *>(QStringLiteral("btnOpenFile%1").arg(i)), &QPushButton::clicked, this,
                [this, i] { openDocument(i); });
    }
    connect(adoAssets, &Dataset::fieldChanged, this, &TFrmAssetsMaintain::onFieldChanged);

    connect(ui->btnAdd, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnAddClick);
    connect(ui->btnPrintLabels, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnPrintLabelsClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnDeleteClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnSaveChild, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnSaveChildClick);
    connect(ui->btnDeleteChild, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnDeleteChildClick);
    connect(ui->btnTransfer, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnTransferClick);
    connect(ui->btnViewChildHistory, &QPushButton::clicked, this,
            &TFrmAssetsMaintain::btnViewChildHistoryClick);
    connect(ui->btnExportHistory, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnExportHistoryClick);
    connect(ui->DBGridHistory, &QAbstractItemView::doubleClicked, this,
            &TFrmAssetsMaintain::historyDoubleClick);
    connect(ui->btnAddEmployee, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnAddEmployeeClick);
    connect(ui->btnAddSupplier, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnAddSupplierClick);
    // The contractor's add button shares the supplier handler, which refreshes the vendor and
    // contractor lists together.
    connect(ui->btnAddContractor, &QPushButton::clicked, this, &TFrmAssetsMaintain::btnAddSupplierClick);
    // Description and status come from the chosen row's second and third columns.
    connect(ui->rcmbChildAsset, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        ui->edtChildDesc->setText(ui->rcmbChildAsset->columnText(i, 1));
        ui->edtChildStatus->setText(ui->rcmbChildAsset->columnText(i, 2));
    });
    connect(ui->rcmbNewLocation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { fillParentChoices(); });
    // The child chooser lists the whole register: read when its tab is first shown.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // fillChildChooser runs its query only on the first showing of the tab for each opened
        // asset.
        if (ui->PageControl1->widget(index) == ui->tsRelationship)
            fillChildChooser();
    });
    ui->rcmbNewParent->installEventFilter(this);

    // OpenAsset comes last, after every binding and connection, so the first record is shown
    // through them.
    OpenAsset(key);
}

bool TFrmAssetsMaintain::eventFilter(QObject *watched, QEvent *event)
{
    // The new-parent choices are read on entering the field, for the location chosen then.
    if (watched == ui->rcmbNewParent && event->type() == QEvent::FocusIn)
        fillParentChoices();
    return TFrmFrmAncestor::eventFilter(watched, event);
}

// ---------------------------------------------------------------- lists

void TFrmAssetsMaintain::fillPickLists()
{
    // The location query fills both the record's location list and the transfer's new-location
    // list.
    FillPickLists({ui->rcmbLocationNo, ui->rcmbNewLocation}, Lookups::locations(), false);
    FillPickLists({ui->rcmbDepartmentNo}, Lookups::departments(), false);
    FillPickLists(
        {ui->rcmbAssetCatCode},
        SqlStatement("SELECT AssetCatCode, AssetCategory FROM dict_assetcategories ORDER BY AssetCatCode"),
        false);
    FillPickLists(
        {ui->rcmbStatus},
        SqlStatement("SELECT AssetStatusID, AssetStatusDesc FROM dict_assetstatus ORDER BY AssetStatusID"),
        false);
    FillPickLists({ui->rcmbCriticality}, Lookups::criticalities(), false);
    FillPickLists({ui->rcmbWarrantyContract},
                  SqlStatement("SELECT Warranty_contractID, Warranty_contract FROM dict_warrantycontract "
                               "ORDER BY Warranty_contractID"),
                  false);
    FillPickLists(
        {ui->rcmbPartsListNo},
        SqlStatement("SELECT PartsListNo, PartsListDescription FROM dict_partslist ORDER BY PartsListNo"),
        false);
    // Employees and suppliers are filled by their own methods so the add buttons can refresh just
    // those lists.
    fillEmployees();
    fillSuppliers();
}

void TFrmAssetsMaintain::fillEmployees()
{
    FillPickLists({ui->rcmbEmployeeNo}, Lookups::employees(), false);
}

void TFrmAssetsMaintain::fillSuppliers()
{
    FillPickLists({ui->rcmbVendor, ui->rcmbContractor}, Lookups::suppliers(), false);
}

void TFrmAssetsMaintain::reshow(TRColComboBox *combo, const QString &field)
{
    if (!adoAssets || !adoAssets->isOpen() || adoAssets->isEmpty())
        return;
    const QString value = adoAssets->asString(field);
    // When the refilled list lacks the record's code, the code is put back as edit text so the
    // field still shows it. For example, Vendor "V9" missing from the new list still shows "V9".
    if (combo->ColumnsIndexOf(0, value) < 0 && !value.isEmpty())
        combo->setEditText(value);
}

// ---------------------------------------------------------------- opening

QString TFrmAssetsMaintain::assetNo() const
{
    return adoAssets && adoAssets->isOpen() && !adoAssets->isEmpty()
               ? adoAssets->asString(QStringLiteral("AssetNumber"))
               : QString();
}

QString TFrmAssetsMaintain::savedAssetNo() const
{
    // After a save the record is browsed and its own number counts. A new asset saved on the plain
    // form is followed by a fresh appended record, so an untouched insert reports m_lastSaved
    // instead. Any edit in progress gives an empty answer.
    if (adoAssets && adoAssets->state() == Dataset::Browse && !adoAssets->isEmpty())
        return assetNo();
    if (adoAssets && adoAssets->state() == Dataset::Insert && !adoAssets->isModified())
        return m_lastSaved;
    return QString();
}

void TFrmAssetsMaintain::OpenAsset(const QString &key)
{
    // m_loading stays set through the load so onFieldChanged ignores every field the load writes.
    m_loading = true;
    ui->PageControl1->setCurrentIndex(0);
    clearChildInputs();
    clearTransferInputs();
    // The child chooser is read again for the next asset the tab is shown for.
    m_childChooserFilled = false;
    // Both "-1" and an empty key mean a new asset.
    m_isNew = key == QLatin1String("-1") || key.isEmpty();
    adoAssets->close();
    if (!m_isNew) {
        adoAssets->setSelect(SqlStatement("SELECT * FROM base_assets WHERE AssetNumber = :no")
                                 .bind(QStringLiteral(":no"), key));
        adoAssets->open();
        if (adoAssets->isEmpty()) {
            // The flag is dropped before the message, and the recursive call ends because "-1"
            // skips the lookup.
            m_loading = false;
            ShowMessage->show(this, QStringLiteral("MESSAGE_ASSETSNOTEXISTS"), QMessageBox::Information);
            OpenAsset(QStringLiteral("-1"));
            return;
        }
    }
    const int tabs[] = {ui->PageControl1->indexOf(ui->tsRelationship),
                        ui->PageControl1->indexOf(ui->tsWOHistory),
                        ui->PageControl1->indexOf(ui->tsAssetTransfer)};
    if (!m_isNew) {
        loadTransfers();
        // The twin never offers Add.
        ui->btnAdd->setVisible(!m_maintainTwin);
        ui->btnPrintLabels->setVisible(true);
        ui->edtAssetNumber->setEnabled(false);
        for (int t : tabs)
            ui->PageControl1->setTabVisible(t, true);
        loadRelationship();
        loadHistory();
    } else {
        // A new record starts from an empty result, hides the relationship, history and transfer
        // tabs, and is appended ready for typing.
        adoAssets->setSelect(SqlStatement("SELECT * FROM base_assets WHERE 1 = 0"));
        adoAssets->open();
        ui->edtAssetNumber->setEnabled(true);
        ui->btnAdd->setVisible(false);
        ui->btnPrintLabels->setVisible(false);
        for (int t : tabs)
            ui->PageControl1->setTabVisible(t, false);
        // For a new asset the transfer grid runs with an empty number.
        loadTransfers();
        AppendRecord(adoAssets);
    }
    loadBillOfMaterials();
    // The loaded status is the baseline that statusChanged compares against; for a new record it
    // is whatever the appended row holds.
    m_statusAtReach = adoAssets->value(QStringLiteral("Status"));
    m_lastStatus = m_statusAtReach;
    m_loading = false;
    // Fills the warranty status text without checking or clearing anything.
    warrantyChanged(false);
}

// ---------------------------------------------------------------- field changes

void TFrmAssetsMaintain::onFieldChanged(DatasetField *field)
{
    // Nothing reacts while a record loads, while a handler is already running, or to a null field.
    if (m_loading || m_inFieldChange || !field)
        return;
    const QString name = field->name();
    // The flag is set around the handlers because they write fields back, which would otherwise
    // call this method again.
    m_inFieldChange = true;
    if (name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        statusChanged(field);
    else if (name.compare(QLatin1String("Warranty_Contract"), Qt::CaseInsensitive) == 0 ||
             name.compare(QLatin1String("Warranty_ContractExpiry"), Qt::CaseInsensitive) == 0)
        warrantyChanged(true);
    else if (name.compare(QLatin1String("PartsListNo"), Qt::CaseInsensitive) == 0)
        loadBillOfMaterials();
    m_inFieldChange = false;
}

void TFrmAssetsMaintain::statusChanged(DatasetField *field)
{
    const QVariant status = field->value();
    // A new asset, an empty status, any value below 2 and a return to the loaded status all pass
    // without a question and become the last accepted status.
    if (m_isNew || status.isNull() || status.toInt() < 2 || status == m_statusAtReach) {
        m_lastStatus = status;
        return;
    }
    const QString no = assetNo();
    bool keep = true;
    try {
        // Only one question is asked: an active schedule is checked first, and open work orders
        // only when there is none.
        if (m_rules.hasActiveSchedule(no))
            keep = ShowMessage->ask(this, QStringLiteral("MESSAGE_EXISTSACTIVEASSETS"));
        else if (m_rules.hasOpenWorkOrders(no))
            keep = ShowMessage->ask(this, QStringLiteral("MESSAGE_EXISTSACITVEWORKORDERS"));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        keep = false;
    }
    // A refused or failed change puts back the last accepted status. For example, loaded 1 and
    // changed to 3 with an active schedule, answered no: the field shows 1 again.
    if (keep)
        m_lastStatus = status;
    else
        field->setValue(m_lastStatus);
}

bool TFrmAssetsMaintain::warrantyChanged(bool check)
{
    if (!adoAssets->isOpen() || adoAssets->isEmpty()) {
        ui->edtWarrantyStatus->clear();
        return true;
    }
    // Today is the server's date when dm exists, otherwise the local date.
    const QDate today = dm ? dm->ServerDate() : QDate::currentDate();
    const QVariant kind = adoAssets->value(QStringLiteral("Warranty_Contract"));
    DatasetField *expiry = adoAssets->field(QStringLiteral("Warranty_ContractExpiry"));
    ui->edtWarrantyStatus->setText(AssetRules::warrantyStatus(kind, expiry->asDate(), today));
    // With check false only the status text is refreshed, as OpenAsset does.
    if (!check)
        return true;
    const WarrantyCheck result = AssetRules::checkWarranty(kind, expiry->asDate(), today);
    if (result == WarrantyCheck::Ok)
        return true;
    // The rejected expiry is cleared only during an edit. The flag keeps the clear from coming
    // back through onFieldChanged, and it is restored rather than reset because this method also
    // runs from inside onFieldChanged.
    if (adoAssets->isEditing()) {
        const bool was = m_inFieldChange;
        m_inFieldChange = true;
        expiry->clear();
        m_inFieldChange = was;
    }
    ui->edtWarrantyStatus->clear();
    ShowMessage->show(this, AssetRules::messageKey(result), QMessageBox::Information);
    ui->dtpWarrantyExpiry->setFocus();
    // False stops btnSaveClick before the record is posted.
    return false;
}

// ---------------------------------------------------------------- buttons

void TFrmAssetsMaintain::btnAddClick()
{
    OpenAsset(QStringLiteral("-1"));
}

void TFrmAssetsMaintain::btnSaveClick()
{
    const QString no = assetNo().trimmed();
    // A new number that is already stored puts the cursor back in the number field and saves
    // nothing.
    if (m_isNew && !no.isEmpty() &&
        KeyExists(QStringLiteral("base_assets"), QStringLiteral("AssetNumber"),
                  SqlStatement("AssetNumber = :no").bind(QStringLiteral(":no"), no))) {
        ui->edtAssetNumber->setFocus();
        return;
    }
    if (!warrantyChanged(true))
        return;
    // The duplicate and warranty checks must both pass before SaveRecord posts; SaveRecord returns
    // 0 on success and any other value stops here.
    if (SaveRecord(adoAssets) != 0)
        return;
    // m_lastSaved changes only when the save left a browsed row.
    if (adoAssets->state() == Dataset::Browse && !adoAssets->isEmpty())
        m_lastSaved = assetNo();
    if (m_isNew) {
        // The twin reopens the saved asset so its tabs become available, while the plain form
        // starts the next new asset. An empty m_lastSaved also gives a blank record, since
        // OpenAsset reads an empty key as new.
        if (m_maintainTwin)
            OpenAsset(m_lastSaved);
        else
            OpenAsset(QStringLiteral("-1"));
        return;
    }
    // The saved status becomes the new baseline for later status questions.
    m_statusAtReach = adoAssets->value(QStringLiteral("Status"));
    m_lastStatus = m_statusAtReach;
    loadRelationship();
}

void TFrmAssetsMaintain::btnDeleteClick()
{
    clearChildInputs();
    if (m_isNew) {
        // An unsaved asset is simply dropped for a fresh one.
        if (adoAssets->isModified() && !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
            return;
        OpenAsset(QStringLiteral("-1"));
        return;
    }
    const QString no = assetNo();
    // DeleteRecord returns 0 on success; any other value ends the click here.
    if (DeleteRecord(adoAssets) != 0)
        return;
    bool gone = false;
    try {
        // The form closes only when the row is really gone from base_assets.
        gone = !m_rules.assetExists(no);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (gone) {
        // A deleted asset leaves no saved number to report.
        m_lastSaved.clear();
        accept();
    }
}

// ---------------------------------------------------------------- bill of materials

void TFrmAssetsMaintain::loadBillOfMaterials()
{
    // Runs on every load and whenever PartsListNo changes; without a record the grid is run with
    // an empty list number.
    const QString list =
        adoAssets->isEmpty() ? QString() : adoAssets->asString(QStringLiteral("PartsListNo"));
    try {
        ui->DBGridBOM->open(
            SqlStatement(
                "SELECT PartsListDetails.PartsNo, StockbalanceQuery.Shortfall, StockbalanceQuery.Balance, "
                "PartsListDetails.BOMNo, PartsListDetails.PartsListDetails, PartsListDetails.PartsQty, "
                "StockbalanceQuery.StockDescription, partslist.PartsListDescription "
                "FROM dict_partslistdetails PartsListDetails "
                "LEFT JOIN StockbalanceQuery ON PartsListDetails.PartsNo = StockbalanceQuery.StockNo "
                "LEFT JOIN dict_partslist partslist ON PartsListDetails.BOMNo = partslist.PartsListNo "
                "WHERE partslist.PartsListNo = :list ORDER BY PartsListDetails.PartsNo")
                .bind(QStringLiteral(":list"), list));
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

// ---------------------------------------------------------------- relationship

void TFrmAssetsMaintain::loadRelationship()
{
    const QString no = assetNo();
    // The parent fields are cleared first, so an asset without a parent shows nothing left over
    // from the one before.
    ui->edtParentNo->clear();
    ui->edtParentDesc->clear();
    ui->edtParentStatus->clear();
    try {
        const QString parent = adoAssets->asString(QStringLiteral("Parent"));
        if (!parent.isEmpty()) {
            dm->OpenQuery(dm->adoTemp, SqlStatement("SELECT assets.AssetNumber, assets.AssetDescription, "
                                                    "assetstatus.AssetStatusDesc FROM base_assets assets "
                                                    "LEFT JOIN dict_assetstatus assetstatus "
                                                    "ON assets.Status = assetstatus.AssetStatusID "
                                                    "WHERE assets.AssetNumber = :parent")
                                           .bind(QStringLiteral(":parent"), parent));
            // The parent number shows even when its row is not found; description and status then
            // stay blank.
            ui->edtParentNo->setText(parent);
            if (dm->adoTemp.next()) {
                ui->edtParentDesc->setText(dm->adoTemp.value(1).toString());
                ui->edtParentStatus->setText(dm->adoTemp.value(2).toString());
            }
            dm->adoTemp.finish();
        }
        // Children are the dict_assetsibling rows whose AssetNo is this asset, with description
        // and status joined in.
        ui->DBGridChildren->open(SqlStatement("SELECT s.Sibling, a.AssetDescription, st.AssetStatusDesc "
                                              "FROM dict_assetsibling s "
                                              "LEFT JOIN base_assets a ON a.AssetNumber = s.Sibling "
                                              "LEFT JOIN dict_assetstatus st ON a.Status = st.AssetStatusID "
                                              "WHERE s.AssetNo = :no ORDER BY s.Sibling")
                                     .bind(QStringLiteral(":no"), no));
    } catch (const DbError &) {
        // Reported by the query.
    }
}

void TFrmAssetsMaintain::fillChildChooser()
{
    if (m_childChooserFilled || m_isNew)
        return;
    // The flag is set before the query, so a failure is not retried until OpenAsset resets it.
    m_childChooserFilled = true;
    try {
        FillPickLists(
            {ui->rcmbChildAsset},
            SqlStatement(
                "SELECT assets.AssetNumber, assets.AssetDescription, assetstatus.AssetStatusDesc, "
                "assets.LocationNo FROM base_assets assets "
                "LEFT JOIN dict_assetstatus assetstatus ON assets.Status = assetstatus.AssetStatusID "
                "WHERE assets.AssetNumber <> :no ORDER BY assets.AssetNumber")
                .bind(QStringLiteral(":no"), assetNo()),
            false);
    } catch (const DbError &) {
        return;
    }
    ui->rcmbChildAsset->setColumnWidth(0, 120);
    ui->rcmbChildAsset->setColumnWidth(1, 200);
    ui->rcmbChildAsset->setColumnWidth(2, 50);
    // The location column has width 0 and does not show; the query already leaves the asset itself
    // out of the choices.
    ui->rcmbChildAsset->setColumnWidth(3, 0);
    ui->rcmbChildAsset->setCurrentIndex(-1);
}

void TFrmAssetsMaintain::clearChildInputs()
{
    ui->rcmbChildAsset->setCurrentIndex(-1);
    ui->rcmbChildAsset->setEditText(QString());
    ui->edtChildDesc->clear();
    ui->edtChildStatus->clear();
}

void TFrmAssetsMaintain::showRefusal(const QString &key, const QString &detail)
{
    QString text = msgText(key);
    // The detail follows the message after a space, e.g. the path of a document that cannot be
    // opened.
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    presenter().message(this, text, msgTitle(key), QMessageBox::Information);
}

void TFrmAssetsMaintain::btnSaveChildClick()
{
    const QString no = assetNo();
    const QString child = ui->rcmbChildAsset->currentText().trimmed();
    // Without a stored number there is no parent to attach a child to.
    if (no.isEmpty())
        return;
    if (child.isEmpty()) {
        showRefusal(QStringLiteral("MESSAGE_CHOOSESIBINGASSETS"));
        ui->rcmbChildAsset->setFocus();
        return;
    }
    try {
        const QString childLocation = m_rules.locationOf(child);
        // The location question comes only for an existing child whose location differs, ignoring
        // case, from this asset's; answering no stops the save.
        if (m_rules.assetExists(child) &&
            childLocation.compare(adoAssets->asString(QStringLiteral("LocationNo")), Qt::CaseInsensitive) !=
                0 &&
            !ShowMessage->ask(this, QStringLiteral("MESSAGE_CASSETSLOCDIFFPASSETSLOC")))
            return;
        QString detail;
        // An empty key means the child is allowed. Otherwise the key and its detail are shown and
        // nothing is written.
        const QString refused = m_rules.checkNewChild(no, child, &detail);
        if (!refused.isEmpty()) {
            showRefusal(refused, detail);
            return;
        }
        m_rules.addChild(no, child);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    clearChildInputs();
    loadRelationship();
}

void TFrmAssetsMaintain::btnDeleteChildClick()
{
    if (ui->DBGridChildren->isEmpty())
        return;
    // With no current row the first child is taken.
    if (ui->DBGridChildren->currentRecord() < 0)
        ui->DBGridChildren->setCurrentRecord(0);
    const QString child = ui->DBGridChildren->fieldText(QStringLiteral("Sibling"));
    if (child.isEmpty() || !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    try {
        m_rules.removeChild(assetNo(), child);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    loadRelationship();
}

// ---------------------------------------------------------------- history

void TFrmAssetsMaintain::loadHistory()
{
    const QString no = assetNo();
    try {
        // The five edits follow TotalEdits' order: part, direct issue, labour, grand total, man
        // hours.
        AssetHistoryGrid::load(ui->DBGridHistory,
                               {ui->edtTotalPartCost, ui->edtTotalDICost, ui->edtTotalLabourCost,
                                ui->edtGrandTotal, ui->edtTotalManHours},
                               no);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmAssetsMaintain::historyDoubleClick()
{
    const QString order = ui->DBGridHistory->fieldText(QStringLiteral("WorkorderNo"));
    if (order.isEmpty())
        return;
    // The twin opens the twin work-order form. The history is read again afterwards, since the
    // order may have been changed.
    FormRegistry::open(m_maintainTwin ? QStringLiteral("TFrmWorkOrderMaintain_Maintain")
                                      : QStringLiteral("TFrmWorkOrderMaintain"),
                       this, {{QStringLiteral("key"), order}});
    loadHistory();
}

void TFrmAssetsMaintain::btnExportHistoryClick()
{
    ExportGridWithDialog(ui->DBGridHistory, this);
}

// The label shows the stored record: one being edited is saved first.
void TFrmAssetsMaintain::btnPrintLabelsClick()
{
    if (adoAssets->isEditing()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SHOULDSAVEASSET"), QMessageBox::Information);
        return;
    }
    const QString no = assetNo();
    if (no.isEmpty())
        return;
    try {
        // The stored asset number is passed as the only entry of both lists, and the label sheet
        // is built for it on dm->adocon.
        printLabels(this, {no}, {no}, [](const QStringList &numbers, const LabelLayout &layout) {
            return LabelSheet::buildFor(dm->adocon, LabelSheet::Kind::Assets, numbers, layout);
        });
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmAssetsMaintain::btnViewChildHistoryClick()
{
    // An asset being edited must be saved before its child history opens.
    if (adoAssets->isEditing()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SHOULDSAVEASSET"), QMessageBox::Information);
        return;
    }
    if (assetNo().isEmpty())
        return;
    FormRegistry::open(QStringLiteral("TFrmSiblingHistory"), this, {{QStringLiteral("key"), assetNo()}});
}

// ---------------------------------------------------------------- documents

void TFrmAssetsMaintain::selectDocument(int number)
{
    if (!adoAssets->isOpen() || adoAssets->isEmpty())
        return;
    const QString field = QStringLiteral("Extfile%1").arg(number);
    const QString present = adoAssets->asString(field);
    // The dialog is titled after the documents tab and starts in the folder of the present path,
    // if there is one.
    const QString path = presenter().openFileName(
        this, ui->PageControl1->tabText(ui->PageControl1->indexOf(ui->tsExternalDocument)),
        present.isEmpty() ? QString() : QFileInfo(present).absolutePath(), QStringLiteral("*"));
    if (path.isEmpty())
        return;
    auto *edit = findChild<QLineEdit *>(QStringLiteral("edtExtfile%1").arg(number));
    // The chosen path goes into the Extfile field through the binder with its edit; a cancelled
    // dialog changes nothing.
    DatasetBinder::of(adoAssets).writeFromWidget(edit, field, path);
}

void TFrmAssetsMaintain::openDocument(int number)
{
    if (!adoAssets->isOpen() || adoAssets->isEmpty())
        return;
    const QString path = adoAssets->asString(QStringLiteral("Extfile%1").arg(number)).trimmed();
    if (path.isEmpty())
        return;
    // The trimmed path must name an existing file before the system is asked to open it; either
    // failure shows the path after the message.
    if (!QFileInfo(path).isFile()) {
        showRefusal(QStringLiteral("MESSAGE_ASSETFILENOTFOUND"), path);
        return;
    }
    if (!presenter().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        showRefusal(QStringLiteral("MESSAGE_ASSETFILENOTOPENED"), path);
}

// ---------------------------------------------------------------- people and suppliers

void TFrmAssetsMaintain::btnAddEmployeeClick()
{
    FormRegistry::open(QStringLiteral("TFrmAddEmployee"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    // The employee list is refilled after the add form closes, and the record's employee is shown
    // again if the new list lacks it.
    fillEmployees();
    reshow(ui->rcmbEmployeeNo, QStringLiteral("EmployeeNo"));
}

void TFrmAssetsMaintain::btnAddSupplierClick()
{
    FormRegistry::open(QStringLiteral("TFrmNewSupplier"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    fillSuppliers();
    // Both supplier lists were refilled, so both of the record's values are checked.
    reshow(ui->rcmbVendor, QStringLiteral("Vendor"));
    reshow(ui->rcmbContractor, QStringLiteral("Contractor"));
}

// ---------------------------------------------------------------- transfer

void TFrmAssetsMaintain::loadTransfers()
{
    try {
        ui->DBGridTransfer->open(
            SqlStatement("SELECT AssetTransfer.TransDate, AssetTransfer.PAssetNo, "
                         "AssetTransfer.PAssetDesc, AssetTransfer.PLoc, AssetTransfer.Remarks, "
                         "AssetTransfer.CAssetNo FROM dict_assettransfer AssetTransfer "
                         "WHERE AssetTransfer.CAssetNo = :no ORDER BY AssetTransfer.TransDate")
                .bind(QStringLiteral(":no"), m_isNew ? QString() : assetNo()));
    } catch (const DbError &) {
        // Reported by the grid.
    }
}

void TFrmAssetsMaintain::fillParentChoices()
{
    // The typed parent is kept before the refill, because the list accepts text not among its
    // choices; a number missing from the new choices is put back.
    const QString typed = ui->rcmbNewParent->currentText();
    const QString location = ui->rcmbNewLocation->currentText().trimmed();
    try {
        // The choices depend on this asset and on the new location chosen at this moment.
        FillPickLists({ui->rcmbNewParent}, AssetRules::parentChoices(assetNo(), location), false);
    } catch (const DbError &) {
        return;
    }
    if (ui->rcmbNewParent->ColumnsIndexOf(0, typed) < 0)
        ui->rcmbNewParent->setEditText(typed);
}

void TFrmAssetsMaintain::clearTransferInputs()
{
    for (TRColComboBox *c : {ui->rcmbNewLocation, ui->rcmbNewParent}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    ui->edtNewLocationDesc->clear();
    ui->edtNewParentDesc->clear();
    ui->memRemarks->clear();
}

void TFrmAssetsMaintain::btnTransferClick()
{
    // A transfer works on the stored record, so unsaved edits are refused first.
    if (adoAssets->isEditing()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SHOULDSAVEASSET"), QMessageBox::Information);
        return;
    }
    // A new asset has no stored row to move.
    if (!adoAssets->isOpen() || adoAssets->isEmpty() || m_isNew)
        return;
    AssetTransfer t;
    t.asset = assetNo();
    t.newLocation = ui->rcmbNewLocation->currentText().trimmed();
    t.newParent = ui->rcmbNewParent->currentText().trimmed();
    t.remarks = ui->memRemarks->toPlainText();
    try {
        // An empty key means the transfer is allowed. A wrong parent puts the cursor in the
        // new-parent list, and any other refusal puts it in the new-location list.
        const QString refused = m_rules.checkTransfer(t);
        if (!refused.isEmpty()) {
            ShowMessage->show(this, refused, QMessageBox::Information);
            (refused == QLatin1String("MESSAGE_SELECTCORRECTASSETS")
                 ? static_cast<QWidget *>(ui->rcmbNewParent)
                 : ui->rcmbNewLocation)
                ->setFocus();
            return;
        }
        // Questions first: no box waits while the transaction holds the database.
        if (m_maintainTwin && m_rules.hasChildren(t.asset))
            t.childrenFollow = ShowMessage->ask(this, QStringLiteral("MESSAGE_TRANSCHILDASSETSLOCTION"));
        // Only the twin asks whether children follow, and only when the asset has any; otherwise
        // childrenFollow keeps the value AssetTransfer starts with. This final confirmation comes
        // after that question.
        if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_AREYOUSURETOTRANSFER")))
            return;
        m_rules.transfer(t);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The asset and its transfers as they are now.
    m_loading = true;
    try {
        // m_loading keeps the refreshed field values from starting status or warranty checks, and
        // it is dropped on both paths.
        adoAssets->refresh();
    } catch (const DbError &e) {
        m_loading = false;
        ShowErrorAndRollback(e);
        return;
    }
    m_loading = false;
    clearTransferInputs();
    loadTransfers();
    // The transfer history and the parent and children now reflect the moved asset.
    loadRelationship();
}

// ---------------------------------------------------------------- registration

static const bool registeredAssetsMaintain = FormRegistry::add(
    QStringLiteral("TFrmAssetsMaintain"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // Without a key the form opens on a new asset.
        return new TFrmAssetsMaintain(parent,
                                      args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
static const bool registeredAssetsMaintainTwin = FormRegistry::add(
    QStringLiteral("TFrmAssetsMaintain_Maintain"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // The twin is registered the same way under its own name.
        return new TFrmAssetsMaintain_Maintain(
            parent, args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
