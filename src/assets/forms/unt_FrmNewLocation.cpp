/*
 * Adds or maintains one dict_location row through a dataset bound to the edit boxes and two lookup
 * combos, plus three grids of the location's work orders, assets and employees. init sets up the
 * grids and lookups, then OpenLocation reopens the dataset for a key. "-1" or an empty key appends
 * a blank row and hides the tabs; any other number loads the row and the tabs. Save checks
 * required fields and duplicate numbers, posts, remembers the number in m_lastSaved, then reopens
 * either the saved row or a blank one, depending on m_maintainTwin.
 */
#include "assets/forms/unt_FrmNewLocation.h"
#include "data/Lookups.h"

#include "assets/rules/AssetRules.h"
#include "assets/rules/AssetSearch.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmNewLocation.h"

TFrmNewLocation::TFrmNewLocation(QWidget *parent, const QString &key) : TFrmNewLocation(parent, key, false) {}

TFrmNewLocation::TFrmNewLocation(QWidget *parent, const QString &key, bool maintainTwin)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmNewLocation>()), m_maintainTwin(maintainTwin)
{
    ui->setupUi(this);
    // The twin gets its own object name, so it can be told apart by name from the plain form.
    if (m_maintainTwin)
        setObjectName(QStringLiteral("FrmNewLocation_Maintain"));
    init(key);
}

TFrmNewLocation::~TFrmNewLocation() = default;

TFrmNewLocation_Maintain::TFrmNewLocation_Maintain(QWidget *parent, const QString &key)
    : TFrmNewLocation(parent, key, true)
{
}

void TFrmNewLocation::init(const QString &key)
{
    const QString money = QStringLiteral("0.00");
    const QString day = QStringLiteral("yyyy-MM-dd");
    DataGrid *wo = ui->DBGridWO;
    wo->addColumn(QStringLiteral("WorkorderNo"), QStringLiteral("WO No"));
    wo->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Status"));
    wo->addColumn(QStringLiteral("ProblemDescription"), QStringLiteral("Problem"), {}, 220);
    wo->addColumn(QStringLiteral("DateReceived"), QStringLiteral("Date Received"), day);
    wo->addColumn(QStringLiteral("ActDateStart"), QStringLiteral("Actual Start"), day);
    wo->addColumn(QStringLiteral("ActDateEnd"), QStringLiteral("Actual End"), day);
    wo->addColumn(QStringLiteral("WOLaborCost"), QStringLiteral("Labour Cost"), money);
    wo->addColumn(QStringLiteral("WODICost"), QStringLiteral("Direct Issue Cost"), money);
    wo->addColumn(QStringLiteral("WOPartCost"), QStringLiteral("Part Cost"), money);
    DataGrid *assets = ui->DBGridAssets;
    assets->addColumn(QStringLiteral("AssetNumber"), QStringLiteral("Asset No"));
    assets->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Description"));
    assets->addColumn(QStringLiteral("AssetStatusDesc"), QStringLiteral("Status"));
    assets->addColumn(QStringLiteral("AssetCategory"), QStringLiteral("Category"));
    assets->addColumn(QStringLiteral("SerialNumber"), QStringLiteral("Serial No"));
    assets->addColumn(QStringLiteral("ModelNumber"), QStringLiteral("Model No"));
    assets->addColumn(QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"));
    DataGrid *people = ui->DBGridEmployees;
    people->addColumn(QStringLiteral("EmployeeNO"), QStringLiteral("Employee No"));
    people->addColumn(QStringLiteral("FirstName"), QStringLiteral("Name"));
    people->addColumn(QStringLiteral("Positions"), QStringLiteral("Position"));
    people->addColumn(QStringLiteral("WorkPhone"), QStringLiteral("Work Phone"));
    people->addColumn(QStringLiteral("Housephone"), QStringLiteral("Home Phone"));
    people->addColumn(QStringLiteral("HandPhone"), QStringLiteral("Mobile"));

    ui->rcmbDeptNo->setFocusControl(ui->edtDeptName);
    // Lookup failures are swallowed so the form still opens.
    try {
        FillPickLists({ui->rcmbDeptNo}, Lookups::departments(), false);
        FillPickLists({ui->rcmbLocCriticality}, Lookups::criticalities(), false);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }

    adoLocation = new Dataset(QStringLiteral("adoLocation"), this);
    adoLocation->setTable(QStringLiteral("dict_location"));
    // The 1 = 0 select opens the dataset with the table's fields but no rows, so the fields can be
    // bound before any key is loaded.
    adoLocation->setSelect(SqlStatement("SELECT * FROM dict_location WHERE 1 = 0"));
    adoLocation->open();
    adoLocation->setFieldTag(10);
    // Number and description are marked required. btnSaveClick stops whenever CheckRequiredFields
    // returns non-zero.
    adoLocation->setRequired({QStringLiteral("LocationNo"), QStringLiteral("LocationDescription")});
    attachPostError(adoLocation);
    DatasetBinder::of(adoLocation).bind(ui->edtLocationNo, QStringLiteral("LocationNo"));
    DatasetBinder::of(adoLocation).bind(ui->edtLocationDescription, QStringLiteral("LocationDescription"));
    DatasetBinder::of(adoLocation).bind(ui->memNotetoTech, QStringLiteral("NotetoTech"));
    ui->rcmbDeptNo->setDataSource(adoLocation, QStringLiteral("DeptNo"));
    ui->rcmbLocCriticality->setDataSource(adoLocation, QStringLiteral("LocCriticality"));

    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmNewLocation::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TFrmNewLocation::btnDeleteClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // This is called last, after the bindings and connections exist, so the opened row appears in
    // the editors at once.
    OpenLocation(key);
}

QString TFrmNewLocation::locationNo() const
{
    // Returns empty when the dataset is closed or has no row, for example after a failed open.
    return adoLocation->isOpen() && !adoLocation->isEmpty()
               ? adoLocation->asString(QStringLiteral("LocationNo"))
               : QString();
}

QString TFrmNewLocation::savedLocationNo() const
{
    // In browse with a row, the result is the stored number on screen. In insert with nothing
    // typed yet, such as the blank row opened right after a save, it is the number just saved. Any
    // other state, such as a half-typed new row, gives an empty string.
    if (adoLocation->state() == Dataset::Browse && !adoLocation->isEmpty())
        return locationNo();
    if (adoLocation->state() == Dataset::Insert && !adoLocation->isModified())
        return m_lastSaved;
    return QString();
}

void TFrmNewLocation::OpenLocation(const QString &key)
{
    // Both "-1" and an empty key mean a new location.
    m_isNew = key == QLatin1String("-1") || key.isEmpty();
    try {
        adoLocation->close();
        if (m_isNew)
            adoLocation->setSelect(SqlStatement("SELECT * FROM dict_location WHERE 1 = 0"));
        else
            adoLocation->setSelect(SqlStatement("SELECT * FROM dict_location WHERE LocationNo = :no")
                                       .bind(QStringLiteral(":no"), key));
        adoLocation->open();
    } catch (const DbError &e) {
        // A failed open is reported, and the new/stored layout below is not reapplied.
        ShowErrorAndRollback(e);
        return;
    }
    // An unknown number is reported and the form falls back to a blank new location. The recursive
    // call passes "-1", so it cannot come back into this branch.
    if (!m_isNew && adoLocation->isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_LOCATIONNOTEXISTS"));
        OpenLocation(QStringLiteral("-1"));
        return;
    }
    // The number can be edited only for a new row, so a stored location keeps its key.
    ui->edtLocationNo->setEnabled(m_isNew);
    ui->PageControl1->setVisible(!m_isNew);
    for (QWidget *tab : {ui->tsWOHistory, ui->tsAssets, ui->tsEmployees})
        ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(tab), !m_isNew);
    if (m_isNew) {
        // Grids left over from a previously shown location are closed, so no stale rows sit behind
        // the blank record.
        ui->DBGridWO->close();
        ui->DBGridAssets->close();
        ui->DBGridEmployees->close();
        AppendRecord(adoLocation);
        ui->edtLocationNo->setFocus();
    } else {
        loadTabs();
    }
}

void TFrmNewLocation::loadTabs()
{
    const QString no = locationNo();
    try {
        // All three grids are keyed on the number read back from the dataset. A failure in one
        // leaves the later ones unopened.
        ui->DBGridWO->open(AssetSearch::locationWorkOrders(no));
        ui->DBGridAssets->open(AssetSearch::locationAssets(no));
        ui->DBGridEmployees->open(AssetSearch::locationEmployees(no));
    } catch (const DbError &) {
        // Reported by the grid.
    }
}

void TFrmNewLocation::btnSaveClick()
{
    // There is nothing to save unless a row is being inserted or edited.
    if (!adoLocation->isEditing())
        return;
    if (CheckRequiredFields(adoLocation) != 0)
        return;
    const QString no = locationNo().trimmed();
    // Only new rows are checked for a duplicate, using the trimmed number. On a clash, focus
    // returns to the number box so the user can correct it.
    if (m_isNew && KeyExists(QStringLiteral("dict_location"), QStringLiteral("LocationNo"),
                             SqlStatement("LocationNo = :no").bind(QStringLiteral(":no"), no))) {
        ui->edtLocationNo->setFocus();
        return;
    }
    // A non-zero result from SaveRecord leaves the row as it is, still in edit.
    if (SaveRecord(adoLocation) != 0)
        return;
    // Example: after saving a new "L1", the twin reopens L1 with its tabs. The plain form shows a
    // blank row, and savedLocationNo still answers "L1" until the user starts typing.
    m_lastSaved = locationNo();
    if (m_maintainTwin)
        OpenLocation(m_lastSaved);
    else
        OpenLocation(QStringLiteral("-1"));
}

void TFrmNewLocation::btnDeleteClick()
{
    // For an unsaved row, Delete just discards it. It asks first only if something was typed.
    if (m_isNew) {
        if (adoLocation->isModified() && !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
            return;
        OpenLocation(QStringLiteral("-1"));
        return;
    }
    const QString no = locationNo();
    // A non-zero result from DeleteRecord stops here, with the form unchanged.
    if (DeleteRecord(adoLocation) != 0)
        return;
    bool gone = false;
    try {
        // Success is judged by looking the number up again, not by the dataset's state. The dialog
        // closes only when the row can no longer be found.
        gone = !AssetRules().locationExists(no);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (gone) {
        ui->DBGridWO->close();
        ui->DBGridAssets->close();
        ui->DBGridEmployees->close();
        // m_lastSaved no longer names a stored row, so it is cleared before the dialog closes.
        m_lastSaved.clear();
        accept();
    }
}

static const bool registeredNewLocation = FormRegistry::add(
    QStringLiteral("TFrmNewLocation"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing key defaults to "-1", which means a new location.
        return new TFrmNewLocation(parent,
                                   args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
static const bool registeredNewLocationTwin = FormRegistry::add(
    QStringLiteral("TFrmNewLocation_Maintain"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmNewLocation_Maintain(
            parent, args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
