/*
 * Builds the master screen. A label menu switches the pages of a stacked control. Five code lists
 * and nine "Misc" lists are Datasets shown through DatasetModel in editable grids, while six
 * registers are DataGrids that open their own forms by registry name. Each Dataset is first opened
 * on a select that returns no rows, so labels, required fields and the before-post check can be
 * set. It is then closed and given its real select, and loadPage reads the rows only when its page
 * is first shown, as tracked in m_loaded. The BOM list keeps its number fixed while editing,
 * deletes through PmBom::deleteBom and opens its lines on double-click.
 */
#include "people/forms/unt_FrmMaster.h"

#include "ui_unt_FrmMaster.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"
#include "framework/LineHeight.h"
#include "framework/PlainPostError.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/rules/PMTaskRules.h"
#include "widgets/grid/DataGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace
{

// Gives every editable grid the same look: one cell selected at a time, no row numbers, and a row
// height of the font's line height plus 8 pixels. Columns are 160 wide, except the last, which
// stretches to fill the view.
void layOutGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(lineHeight(grid->font()) + 8);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultSectionSize(160);
}

} // namespace

TFrmMaster::TFrmMaster(QWidget *parent) : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaster>())
{
    ui->setupUi(this);
    // One flag per page, all false, so that the first showPage of each page reads its data.
    m_loaded.fill(false, PageCount);

    // The order must match the Page enum: showPage bolds label i for page i, and eventFilter maps
    // a click on label i to Page(i). The extra last label, lblClose, closes the form instead of
    // showing a page.
    m_menu = {ui->lblMasters,  ui->lblDepartment, ui->lblFailureCode, ui->lblAssetCategory,
              ui->lblBOMList,  ui->lblSuppliers,  ui->lblLocation,    ui->lblAssets,
              ui->lblEmployee, ui->lblCostCenter, ui->lblJobPlan,     ui->lblSafetyIns,
              ui->lblMisc,     ui->lblClose};
    for (QLabel *l : std::as_const(m_menu)) {
        l->setCursor(Qt::PointingHandCursor);
        l->setMargin(4);
    }

    // The last argument true sends post errors through attachPostError for departments, failure
    // causes, asset categories and BOMs. Cost centres pass false and get attachPlainPostError
    // instead.
    adoDepartment =
        makeEditable(QStringLiteral("adoDepartment"), QStringLiteral("dict_department"),
                     QStringLiteral("SELECT * FROM dict_department ORDER BY DepartmentNo"),
                     {{QStringLiteral("DepartmentNo"), QStringLiteral("Department  No")},
                      {QStringLiteral("DepartmentDescription"), QStringLiteral("Department Desc")}},
                     {QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentDescription")},
                     ui->DBGridDepartment, true);
    adoFailureCause =
        makeEditable(QStringLiteral("adoFailureCause"), QStringLiteral("dict_failurecause"),
                     QStringLiteral("SELECT * FROM dict_failurecause ORDER BY FailureCauseCode"),
                     {{QStringLiteral("FailureCauseCode"), QStringLiteral("Failure Code")},
                      {QStringLiteral("FailureCauseDescription"), QStringLiteral("Failure Description")}},
                     {QStringLiteral("FailureCauseCode"), QStringLiteral("FailureCauseDescription")},
                     ui->DBGridFailureCode, true);
    adoAssetCategory = makeEditable(
        QStringLiteral("adoAssetCategory"), QStringLiteral("dict_assetcategories"),
        QStringLiteral("SELECT * FROM dict_assetcategories ORDER BY AssetCatCode"),
        {{QStringLiteral("AssetCatCode"), QStringLiteral("Asset Category Code")},
         {QStringLiteral("AssetCategory"), QStringLiteral("Asset Category Desc")}},
        {QStringLiteral("AssetCatCode"), QStringLiteral("AssetCategory")}, ui->DBGridAssetCategory, true);
    adoBOM = makeEditable(QStringLiteral("adoBOM"), QStringLiteral("dict_partslist"),
                          QStringLiteral("SELECT * FROM dict_partslist ORDER BY PartsListNo"),
                          {{QStringLiteral("PartsListNo"), QStringLiteral("BOM No")},
                           {QStringLiteral("PartsListDescription"), QStringLiteral("BOM Description")}},
                          {QStringLiteral("PartsListNo"), QStringLiteral("PartsListDescription")},
                          ui->DBGridBOM, true);
    adoCostCenter = makeEditable(QStringLiteral("adoCostCenter"), QStringLiteral("dict_costcenter"),
                                 QStringLiteral("SELECT * FROM dict_costcenter ORDER BY CostCenterNo"),
                                 {{QStringLiteral("CostCenterNo"), QStringLiteral("Cost  No")},
                                  {QStringLiteral("CostCenterName"), QStringLiteral("Cost Center Desc")}},
                                 {QStringLiteral("CostCenterNo"), QStringLiteral("CostCenterName")},
                                 ui->DBGridCostCenter, false);

    // A saved BOM keeps its number: its lines and the assets hold it.
    connect(adoBOM, &Dataset::stateChanged, this, [this](Dataset::State s) {
        // Entering Edit remembers the number as stored, before any typing. Insert leaves
        // m_bomOldNo alone, and any other state clears it, so a stale number is never carried to
        // the next row.
        if (s == Dataset::Edit)
            m_bomOldNo = adoBOM->asString(QStringLiteral("PartsListNo"));
        else if (s != Dataset::Insert)
            m_bomOldNo.clear();
    });
    adoBOM->setBeforePost([this](Dataset &d, QString *) {
        // An edited BOM whose number was typed over gets its old number back before the check. For
        // example, changing "B10" to "B11" and posting saves the row as "B10" with the other
        // changes kept. New rows are not affected.
        if (d.state() == Dataset::Edit && !m_bomOldNo.isEmpty() &&
            d.asString(QStringLiteral("PartsListNo")) != m_bomOldNo)
            d.setValue(QStringLiteral("PartsListNo"), m_bomOldNo);
        // The post goes ahead only when CheckRequiredFields reports zero.
        return CheckRequiredFields(&d) == 0;
    });
    // Double-click opens the lines, so typing (or F2) edits a cell.
    ui->DBGridBOM->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                   QAbstractItemView::SelectedClicked);
    // Double-clicking a BOM row opens its lines, as btnBOMDetailClick does.
    connect(ui->DBGridBOM, &QAbstractItemView::doubleClicked, this, &TFrmMaster::btnBOMDetailClick);

    const struct {
        QPushButton *add, *del, *save;
        Dataset *ds;
    } buttons[] = {
        {ui->btnDepartmentAdd, ui->btnDepartmentDelete, ui->btnDepartmentSave, adoDepartment},
        {ui->btnFailureCodeAdd, ui->btnFailureCodeDelete, ui->btnFailureCodeSave, adoFailureCause},
        {ui->btnAssetCategoryAdd, ui->btnAssetCategoryDelete, ui->btnAssetCategorySave, adoAssetCategory},
        {ui->btnBOMAdd, nullptr, ui->btnBOMSave, adoBOM},
        {ui->btnCostCenterAdd, ui->btnCostCenterDelete, ui->btnCostCenterSave, adoCostCenter}};
    for (const auto &b : buttons) {
        Dataset *ds = b.ds;
        // Each dataset is matched to its grid by pointer. Any dataset not matched earlier falls
        // through to the cost-centre grid.
        QTableView *grid = b.ds == adoDepartment      ? ui->DBGridDepartment
                           : b.ds == adoFailureCause  ? ui->DBGridFailureCode
                           : b.ds == adoAssetCategory ? ui->DBGridAssetCategory
                           : b.ds == adoBOM           ? ui->DBGridBOM
                                                      : ui->DBGridCostCenter;
        connect(b.add, &QPushButton::clicked, this, [this, ds, grid] {
            // AppendRecord returning 0 is taken as success. The view then moves to the new row's
            // recNo in column 0, so typing goes straight into it.
            if (AppendRecord(ds) == 0) {
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(ds->recNo(), 0));
            }
        });
        // The BOM entry has no delete button in the table, so this skips it. The BOM delete button
        // is wired below to btnBOMDeleteClick, which also handles a BOM still in use.
        if (b.del)
            connect(b.del, &QPushButton::clicked, this, [this, ds] { DeleteRecord(ds); });
        connect(b.save, &QPushButton::clicked, this, [this, ds] { SaveRecord(ds, true); });
    }
    connect(ui->btnBOMDelete, &QPushButton::clicked, this, &TFrmMaster::btnBOMDeleteClick);
    connect(ui->btnBOMDetail, &QPushButton::clicked, this, &TFrmMaster::btnBOMDetailClick);

    // makeMisc and setupRegisters must run before showPage, because loadPage reads miscLists and
    // m_registers.
    makeMisc();
    setupRegisters();
    // pgMasters has no data: loadPage marks it loaded and counts it, but falls to its default case
    // and reads nothing.
    showPage(pgMasters);
}

TFrmMaster::~TFrmMaster() = default;

Dataset *TFrmMaster::makeEditable(const QString &name, const QString &table, const QString &select,
                                  const QVector<std::pair<QString, QString>> &labels,
                                  const QStringList &required, QTableView *grid, bool translateErrors)
{
    auto *ds = new Dataset(name, this);
    ds->setTable(table);
    ds->setFieldTag(10);
    // Only the columns now, so titles and rules are there from the start; the rows when the page is shown.
    ds->setSelect(SqlStatement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)));
    // Opening the empty select creates the field objects, so display labels and required flags can
    // be set on them before any row is read.
    ds->open();
    for (const auto &l : labels)
        ds->field(l.first)->setDisplayLabel(l.second);
    ds->setRequired(required);
    // Leaving a row saves it, so it must be complete first.
    ds->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
    if (translateErrors)
        attachPostError(ds);
    else
        attachPlainPostError(ds, this);
    // Closing drops the empty result. The Dataset then stays closed until loadPage opens it with
    // the real select set on the next line, so no rows are read at startup.
    ds->close();
    ds->setSelect(SqlStatement(select));
    // The grid shows exactly the label keys, in their given order. Other fields returned by SELECT
    // * are read but not shown.
    auto *model = new DatasetModel(ds, this);
    QStringList columns;
    for (const auto &l : labels)
        columns << l.first;
    model->setColumns(columns);
    model->attachView(grid);
    layOutGrid(grid);
    return ds;
}

void TFrmMaster::makeMisc()
{
    const struct {
        const char *name, *table, *column, *label;
        bool required;
        QTableView *grid;
        QPushButton *save;
    } lists[] = {
        {"adoWorkStatus", "dict_workstatus", "WorkStatus", "Work Status", false, ui->DBGridWorkStatus,
         ui->btnWorkStatusSave},
        {"adoWorkPriority", "dict_workpriority", "WorkPriority", "Work Priority", true,
         ui->DBGridWorkPriority, ui->btnWorkPrioritySave},
        {"adoPartLocation", "dict_partlocation", "PartLocNo", "Part Location", true, ui->DBGridPartLocation,
         ui->btnPartLocationSave},
        {"adoWorkType", "dict_worktype", "WorkTypeDescription", "Work Type", true, ui->DBGridWorkType,
         ui->btnWorkTypeSave},
        {"adoWorkTrade", "dict_worktrade", "WorkTrade", "Work Trade", true, ui->DBGridWorkTrade,
         ui->btnWorkTradeSave},
        {"adoPayTerms", "dict_payterms", "PaymentDescription", "Payment Terms", true, ui->DBGridPayTerms,
         ui->btnPayTermsSave},
        {"adoWarranty", "dict_warrantycontract", "Warranty_contract", "Warranty/Contract", true,
         ui->DBGridWarranty, ui->btnWarrantySave},
        {"adoCriticality", "dict_criticality", "Criticality", "Criticality", true, ui->DBGridCriticality,
         ui->btnCriticalitySave},
        {"adoAssetStatus", "dict_assetstatus", "AssetStatusDesc", "Asset Status", true, ui->DBGridAssetStatus,
         ui->btnAssetStatusSave},
    };
    for (const auto &l : lists) {
        auto *ds = new Dataset(QLatin1String(l.name), this);
        ds->setTable(QLatin1String(l.table));
        ds->setFieldTag(10);
        // In the order of their numbers, so a new entry comes last as it will be numbered.
        const QStringList keys = ds->keyFields();
        ds->setSelect(
            SqlStatement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(l.table))));
        ds->open();
        ds->field(QLatin1String(l.column))->setDisplayLabel(QLatin1String(l.label));
        // Work status is the only list marked not required, so only its one column may be saved
        // empty.
        if (l.required)
            ds->setRequired({QLatin1String(l.column)});
        ds->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
        // Every Misc list reports post errors through attachPostError; none uses the plain
        // variant.
        attachPostError(ds);
        ds->close();
        // For example, if dict_worktype reported no key field, this would give "SELECT * FROM
        // dict_worktype ORDER BY WorkTypeDescription"; otherwise the first key field decides the
        // order.
        ds->setSelect(SqlStatement(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                .arg(QLatin1String(l.table), keys.isEmpty() ? QLatin1String(l.column) : keys.first())));
        auto *model = new DatasetModel(ds, this);
        model->setColumns({QLatin1String(l.column)});
        // Other tables hold these entries by their numbers: an entry, once saved, stays as it is.
        model->setReadOnlyExisting(true);
        model->setAppendRow(true);
        model->attachView(l.grid);
        layOutGrid(l.grid);
        connect(l.save, &QPushButton::clicked, this, [this, ds] { SaveRecord(ds, true); });
        // miscLists and m_miscGrids are appended in the same order, so miscGrid(i) is the grid of
        // miscLists[i].
        miscLists << ds;
        m_miscGrids << l.grid;
    }
}

void TFrmMaster::setupRegisters()
{
    const struct {
        Page page;
        DataGrid *grid;
        QPushButton *newButton;
        const char *select, *keyField, *keyTitle, *nameField, *nameTitle, *newForm, *openForm;
    } registers[] = {
        {pgSuppliers, ui->DBGridSuppliers, ui->btnNewSupplier,
         "SELECT SupplierNo, SupplierName FROM dict_suppliers ORDER BY SupplierNo", "SupplierNo",
         "Supplier No", "SupplierName", "Supplier Name", "TFrmNewSupplier", "TFrmNewSupplier"},
        {pgLocation, ui->DBGridLocation, ui->btnNewLocation,
         "SELECT LocationNo, LocationDescription FROM dict_location ORDER BY LocationNo", "LocationNo",
         "Location No", "LocationDescription", "Location Description", "TFrmNewLocation",
         "TFrmNewLocation_Maintain"},
        {pgAssets, ui->DBGridAssets, ui->btnNewAsset,
         "SELECT AssetNumber, AssetDescription FROM base_assets ORDER BY AssetNumber", "AssetNumber",
         "Asset No", "AssetDescription", "Asset Description", "TFrmAssetsMaintain",
         "TFrmAssetsMaintain_Maintain"},
        {pgEmployee, ui->DBGridEmployee, ui->btnNewEmployee,
         "SELECT EmployeeNO, FirstName FROM base_employees ORDER BY EmployeeNO", "EmployeeNO", "Employee No",
         "FirstName", "Name", "TFrmAddEmployee", "TFrmAddEmployee"},
        {pgJobPlan, ui->DBGridJobPlan, ui->btnNewJobPlan,
         "SELECT Job_Plan_No, Job_Plan_Name FROM dict_jobplan ORDER BY Job_Plan_No", "Job_Plan_No",
         "Job Plan No", "Job_Plan_Name", "Job Plan Name", "TFrmJobPlanMaintain", "TFrmJobPlanMaintain"},
        {pgSafetyIns, ui->DBGridSafetyIns, ui->btnNewSafetyIns,
         "SELECT Safety_Ins_No, Safety_Ins FROM dict_safetyins ORDER BY Safety_Ins_No", "Safety_Ins_No",
         "Safety Inst. No. ", "Safety_Ins", "Safety Inst. Name", "TFrmSafetyInsMaintain",
         "TFrmSafetyInsMaintain"},
    };
    // Only the two columns shown: the registers can be large, and the employees carry passwords.
    for (const auto &r : registers) {
        // The key column is fixed at 160 wide, and the name column takes the rest through the
        // stretch set on the next line.
        r.grid->addColumn(QLatin1String(r.keyField), QLatin1String(r.keyTitle), QString(), 160);
        r.grid->addColumn(QLatin1String(r.nameField), QLatin1String(r.nameTitle));
        r.grid->horizontalHeader()->setStretchLastSection(true);
        // The select is stored as a dynamic property on the grid, and loadPage reads it when the
        // page is first shown.
        r.grid->setProperty("select", QLatin1String(r.select));
        // m_registers is keyed by Page. newForm is opened for the key "-1" and openForm for any
        // other key; for locations and assets the two names differ.
        m_registers.insert(r.page, RegisterPage{r.grid, QLatin1String(r.keyField), QLatin1String(r.newForm),
                                                QLatin1String(r.openForm)});
        const Page page = r.page;
        // New always asks the register's form for a new record, using the key "-1".
        connect(r.newButton, &QPushButton::clicked, this,
                [this, page] { openRegister(page, QStringLiteral("-1")); });
        connect(r.grid, &QAbstractItemView::doubleClicked, this, [this, page] {
            // The register is looked up on each click rather than captured; a grid with no current
            // row opens nothing.
            const RegisterPage &reg = m_registers[page];
            if (reg.grid->currentRecord() >= 0)
                openRegister(page, reg.grid->fieldValue(reg.keyField).toString());
        });
    }
}

QTableView *TFrmMaster::editGrid(Page page) const
{
    // Only the five editable code-list pages have a grid here; every other page gives nullptr.
    switch (page) {
    case pgDepartment:
        return ui->DBGridDepartment;
    case pgFailureCode:
        return ui->DBGridFailureCode;
    case pgAssetCategory:
        return ui->DBGridAssetCategory;
    case pgBOMList:
        return ui->DBGridBOM;
    case pgCostCenter:
        return ui->DBGridCostCenter;
    default:
        return nullptr;
    }
}

QTableView *TFrmMaster::miscGrid(int index) const
{
    // QVector::value gives nullptr for an index outside 0–8 instead of failing.
    return m_miscGrids.value(index);
}

DataGrid *TFrmMaster::registerGrid(Page page) const
{
    // QHash::value gives a default RegisterPage for a page that is not a register, so its grid is
    // nullptr.
    return m_registers.value(page).grid;
}

TFrmMaster::Page TFrmMaster::currentPage() const
{
    // The stacked page index is cast to Page, which relies on the pages being laid out in enum
    // order.
    return Page(ui->PageControl1->currentIndex());
}

void TFrmMaster::showPage(Page page)
{
    // Values outside the enum, including PageCount, are ignored, so nothing changes.
    if (page < 0 || page >= PageCount)
        return;
    ui->PageControl1->setCurrentIndex(page);
    for (int i = 0; i < m_menu.size(); ++i) {
        QFont f = m_menu.at(i)->font();
        // Only the label for the shown page is bold. The close label sits at index PageCount,
        // which is never a valid page, so it is never bold.
        f.setBold(i == page);
        m_menu.at(i)->setFont(f);
    }
    loadPage(page);
}

void TFrmMaster::loadPage(Page page)
{
    // Each page is read at most once while the form lives; later showPage calls only switch to it.
    if (m_loaded.at(page))
        return;
    m_loaded[page] = true;
    // operator[] inserts 0 for a page not yet counted. Behind the m_loaded guard, this makes
    // timesLoaded 1 for every page shown so far and 0 for the rest.
    m_loads[page] += 1;
    switch (page) {
    case pgDepartment:
        adoDepartment->open();
        ShowRecordCount(adoDepartment);
        break;
    case pgFailureCode:
        adoFailureCause->open();
        ShowRecordCount(adoFailureCause);
        break;
    case pgAssetCategory:
        adoAssetCategory->open();
        ShowRecordCount(adoAssetCategory);
        break;
    case pgBOMList:
        adoBOM->open();
        ShowRecordCount(adoBOM);
        break;
    case pgCostCenter:
        adoCostCenter->open();
        ShowRecordCount(adoCostCenter);
        break;
    // The nine Misc lists are opened together, and no record count is shown for them.
    case pgMisc:
        for (Dataset *ds : std::as_const(miscLists))
            ds->open();
        break;
    case pgSuppliers:
    case pgLocation:
    case pgAssets:
    case pgEmployee:
    case pgJobPlan:
    case pgSafetyIns: {
        DataGrid *grid = m_registers.value(page).grid;
        // The register's select comes from the property set in setupRegisters, and the count shown
        // is the count of rows read.
        grid->open(SqlStatement(grid->property("select").toString()));
        ShowRecordCount(grid->recordCount());
        break;
    }
    default:
        break;
    }
}

void TFrmMaster::openRegister(Page page, const QString &key)
{
    const RegisterPage &reg = m_registers[page];
    // The key is passed in the parameter map as "key". For example, with page pgLocation, "-1"
    // opens TFrmNewLocation, and "L5" opens TFrmNewLocation_Maintain with key "L5".
    FormRegistry::open(key == QLatin1String("-1") ? reg.newForm : reg.openForm, this,
                       {{QStringLiteral("key"), key}});
    // The grid is re-read once open returns, so a new or changed entry and its count show.
    reg.grid->refresh();
    ShowRecordCount(reg.grid->recordCount());
}

void TFrmMaster::btnBOMDeleteClick()
{
    // Deleting needs a selected row in an opened BOM list.
    if (!adoBOM->isOpen() || adoBOM->isEmpty())
        return;
    // A BOM not yet saved has nothing stored to remove.
    if (adoBOM->state() == Dataset::Insert) {
        // Cancelling drops the unsaved row, and nothing is sent to the database.
        adoBOM->cancel();
        return;
    }
    // Without a ShowMessage object, or when the user declines, nothing is deleted.
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    // Cancelling discards any pending edit, so the number read next is the stored one rather than
    // one the user typed.
    adoBOM->cancel();
    const QString no = adoBOM->asString(QStringLiteral("PartsListNo"));
    try {
        // PmBom::deleteBom works directly on dm->adocon with the stored number; a failure arrives
        // as DbError.
        PmBom::deleteBom(dm->adocon, no);
    } catch (const DbError &e) {
        // Still used by an asset: one box says so, the engine's words under its details.
        if (e.sqlError().type() != QSqlError::NoError &&
            dm->dialect().classify(e.sqlError(), true) == DbErrorKind::ChildExists) {
            const QString key = QStringLiteral("MESSAGE_ERROR_HASBENNUSED");
            presenter().failure(this, ShowMessage->MessageText(key), ShowMessage->MessageTitle(key),
                                e.text());
        } else {
            // Any other failure goes to ShowErrorAndRollback, and the list is not refreshed.
            ShowErrorAndRollback(e);
        }
        return;
    }
    // Re-reading the list after a successful delete drops the removed row and updates the count.
    adoBOM->refresh();
    ShowRecordCount(adoBOM);
}

void TFrmMaster::btnBOMDetailClick()
{
    // The lines form is keyed by the BOM number, so it is not opened for an empty list, a missing
    // current row, or a row still being edited.
    if (!adoBOM->isOpen() || adoBOM->isEmpty() || adoBOM->recNo() < 0 || adoBOM->isEditing())
        return;
    FormRegistry::open(
        QStringLiteral("TFrmMaintainBOMDetail"), this,
        {{QStringLiteral("key"), adoBOM->asString(QStringLiteral("PartsListNo"))},
         {QStringLiteral("description"), adoBOM->asString(QStringLiteral("PartsListDescription"))}});
}

bool TFrmMaster::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release is handled, so presses and other buttons reach the base filter
    // unchanged.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int i = m_menu.indexOf(qobject_cast<QLabel *>(watched));
        if (i >= 0) {
            // The last menu label is the close entry; every other label shows the page with its
            // index.
            if (i == m_menu.size() - 1)
                close();
            else
                showPage(Page(i));
            // Returning true keeps the click from being handled any further.
            return true;
        }
    }
    return TFrmFrmAncestor::eventFilter(watched, event);
}

// Runs during static initialisation, so the screen can be opened by the name "TFrmMaster"; the
// parameter map is ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaster"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmMaster(parent); });
