/*
 * Edits one employee row of base_employees through a Dataset whose fields are bound to the form's
 * boxes, ticks and lookup combos. A key of "-1" opens a new, appended row; any other key opens
 * that stored employee, whose number then stays read-only. The administrator's form
 * (TFrmAddEmployee_Admin) also shows and saves the access-right ticks, lists the assigned assets
 * and requires a password, which is stored as a hash. The plain form saves the record alone and,
 * after a new employee, starts the next new one. The delivery-address tick writes at once through
 * DeliveryAddress, apart from Save, and both forms register themselves with FormRegistry under
 * their class names.
 */
#include "people/forms/unt_FrmAddEmployee.h"

#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/PasswordHash.h"
#include "data/YesNo.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/rules/DeliveryAddress.h"
#include "people/rules/EmployeeRights.h"
#include "ui_unt_FrmAddEmployee.h"
#include "widgets/grid/DataGrid.h"

#include <QSqlQueryModel>

namespace
{

// The key that opens the form on a new employee; the plain form's registration passes it when no
// key is given.
const QString kNew = QStringLiteral("-1");

// The colour of a key that can no longer change.
const QColor kReadOnlyKey(166, 202, 240);

// The permission flags a new employee starts without.
const char *const kFlags[] = {"POAuth", "AWRO", "Adjustment", "allow_wo_gen", "allow_wo_close"};

} // namespace

TFrmAddEmployee::TFrmAddEmployee(QWidget *parent, const QString &employeeNo)
    : TFrmAddEmployee(parent, employeeNo, false)
{
}

// Widgets and signals come first: the dataset must exist before setUpFields binds to it, and
// setUpFields must run before openRecord. A DbError from either is shown and leaves Save disabled,
// so Save cannot write a half-opened record.
TFrmAddEmployee::TFrmAddEmployee(QWidget *parent, const QString &employeeNo, bool admin)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAddEmployee>()), m_admin(admin)
{
    ui->setupUi(this);
    ui->btnAdd->hide();
    ui->btnDelete->hide();
    // The permission ticks and the rights list belong only to the administrator's form.
    ui->gbPermission->setVisible(m_admin);
    ui->gbRights->setVisible(m_admin);
    // Hidden until loadAssets finds a stored employee; the plain form never loads assets, so there
    // it stays hidden.
    ui->gbAssets->setVisible(false);
    const std::pair<const char *, const char *> columns[] = {
        {"AssetNumber", "Asset No"},
        {"AssetDescription", "Description"},
        {"LocationNo", "Location"},
        {"SerialNumber", "Serial No"},
    };
    for (const auto &[field, title] : columns)
        ui->DBGridEh1->addColumn(QLatin1String(field), QLatin1String(title));

    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmAddEmployee::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnAuthorize, &QPushButton::clicked, this, &TFrmAddEmployee::btnAuthorizeClick);
    connect(ui->ckbRegister, &QCheckBox::clicked, this, &TFrmAddEmployee::ckbRegisterClick);
    connect(ui->edtPassword, &QLineEdit::textEdited, this, &TFrmAddEmployee::passwordEdited);
    connect(ui->ckbRights, &QListWidget::itemChanged, this, &TFrmAddEmployee::rightTicked);

    m_ado = new Dataset(QStringLiteral("adoEmployee"), this);
    m_ado->setTable(QStringLiteral("base_employees"));
    try {
        setUpFields();
        openRecord(employeeNo);
    } catch (const DbError &e) {
        presenter().message(this, e.text(), QStringLiteral("Hint"), QMessageBox::Critical);
        ui->btnSave->setEnabled(false);
    }
}

TFrmAddEmployee::~TFrmAddEmployee() = default;

QListWidget *TFrmAddEmployee::rightsList() const
{
    return ui->ckbRights;
}

DataGrid *TFrmAddEmployee::assetsGrid() const
{
    return ui->DBGridEh1;
}

// Returns a query model owned by the form, with every row fetched up front, because QSqlQueryModel
// otherwise fetches in batches and the combo would hold only the first ones.
QSqlQueryModel *TFrmAddEmployee::lookup(const char *sql)
{
    auto *model = new QSqlQueryModel(this);
    QSqlQuery q(dm->adocon);
    dm->OpenQuery(q, SqlStatement(sql));
    model->setQuery(std::move(q));
    while (model->canFetchMore())
        model->fetchMore();
    return model;
}

void TFrmAddEmployee::setUpFields()
{
    // Opens the dataset once with an empty number so that its fields exist to be tagged, marked
    // required and bound; openRecord selects the real row later.
    m_ado->setSelect(SqlStatement("SELECT * FROM base_employees WHERE EmployeeNO = :no")
                         .bind(QStringLiteral(":no"), QString()));
    m_ado->open();
    m_ado->setFieldTag(10);
    QStringList required{QStringLiteral("EmployeeNO"), QStringLiteral("FirstName"),
                         QStringLiteral("Category")};
    // Only the administrator's form requires a password; the plain form never writes one.
    if (m_admin)
        required << QStringLiteral("Password");
    m_ado->setRequired(required);
    attachPostError(m_ado);

    const std::pair<QLineEdit *, const char *> edits[] = {
        {ui->edtEmployeeNO, "EmployeeNO"}, {ui->edtFirstName, "FirstName"},
        {ui->edtPositions, "Positions"},   {ui->edtWorkPhone, "WorkPhone"},
        {ui->edtExtension, "Extension"},   {ui->edtFax, "Fax"},
        {ui->edtHandPhone, "HandPhone"},   {ui->edtHousephone, "Housephone"},
        {ui->edtEmail, "Email"},           {ui->edtHourlySalary, "HourlySalary"},
        {ui->edtOverTime1, "OverTime1"},   {ui->edtOverTime2, "OverTime2"},
        {ui->edtOverTime3, "OverTime3"},   {ui->edtUserID, "UserID"},
        {ui->edtPOAmt, "POAmt"},
    };
    for (const auto &[edit, field] : edits)
        DatasetBinder::of(m_ado).bind(edit, QLatin1String(field));
    DatasetBinder::of(m_ado).bind(ui->memAddress, QStringLiteral("Address"));
    const std::pair<QCheckBox *, const char *> ticks[] = {
        {ui->ckbAdjustment, "Adjustment"},
        {ui->ckbPOAuth, "POAuth"},
        {ui->ckbAWRO, "AWRO"},
        {ui->ckballow_wo_gen, "allow_wo_gen"},
        {ui->ckballow_wo_close, "allow_wo_close"},
    };
    for (const auto &[box, field] : ticks)
        DatasetBinder::of(m_ado).bind(box, QLatin1String(field));
    DatasetBinder::of(m_ado).bind(
        ui->cmbDepartmentNo, QStringLiteral("DepartmentNo"),
        lookup("SELECT DepartmentNo, DepartmentDescription FROM dict_Department ORDER BY DepartmentNo"), 0,
        1);
    DatasetBinder::of(m_ado).bind(ui->cmbOfficeLocation, QStringLiteral("OfficeLocation"),
                                  lookup("SELECT deptno, LocationDescription, LocationNo FROM dict_location "
                                         "ORDER BY LocationDescription"),
                                  2, 1);
    DatasetBinder::of(m_ado).bind(
        ui->cmbCategory, QStringLiteral("Category"),
        lookup("SELECT categoryNo, categoryDesc FROM dict_category ORDER BY categoryNo"), 0, 1);
    // The stored password is a hash: the box stays blank and only names the field for messages.
    DatasetBinder::of(m_ado).bindCustom(ui->edtPassword, QStringLiteral("Password"), [](DatasetField *) {});

    // A new row starts with every permission flag set to the stored "no" value, whichever form
    // opens it.
    connect(m_ado, &Dataset::newRecord, this, [](Dataset *d) {
        for (const char *flag : kFlags)
            d->setValue(QLatin1String(flag), yesNoValue(false));
    });
    // Any change of the number field, typed or set in code, reaches employeeNoChanged.
    connect(m_ado, &Dataset::fieldChanged, this, [this](DatasetField *f) {
        if (f->name().compare(QLatin1String("EmployeeNO"), Qt::CaseInsensitive) == 0)
            employeeNoChanged();
    });
}

void TFrmAddEmployee::openRecord(const QString &employeeNo)
{
    // Example: key "-1" gives new mode, an empty number and an appended blank row; key "E01"
    // selects that employee's row and appends nothing.
    m_newMode = employeeNo == kNew;
    const QString number = m_newMode ? QString() : employeeNo;
    m_ado->setSelect(SqlStatement("SELECT * FROM base_employees WHERE EmployeeNO = :no")
                         .bind(QStringLiteral(":no"), number));
    m_ado->open();
    if (m_newMode)
        m_ado->append();
    // The password box never shows the stored hash, so each opening leaves it blank.
    ui->edtPassword->clear();

    // A stored employee's number is the key of its row, so it is locked and painted in the
    // read-only colour; a new one takes the window's normal base colour.
    ui->edtEmployeeNO->setReadOnly(!m_newMode);
    QPalette palette = ui->edtEmployeeNO->palette();
    palette.setColor(QPalette::Base, m_newMode ? this->palette().color(QPalette::Base) : kReadOnlyKey);
    ui->edtEmployeeNO->setPalette(palette);
    // Rights can only be granted to a stored employee, so the rights screen stays out of reach for
    // a new one.
    ui->btnAuthorize->setEnabled(!m_newMode);
    // The address row belongs to a stored employee.
    ui->ckbRegister->setEnabled(!m_newMode);

    showRegistration(number);
    if (m_admin) {
        loadRights(number);
        loadAssets(number);
    }
}

void TFrmAddEmployee::employeeNoChanged()
{
    // Acts only while the dataset is editing; otherwise UserID is left as it is.
    if (!m_ado->isEditing())
        return;
    // The login name follows the number; the administrator may have set another one already.
    const QVariant number = m_ado->value(QStringLiteral("EmployeeNO"));
    // Example: the plain form always copies the number into UserID; the administrator's form
    // copies it only while UserID is empty, so a login name already typed there survives a later
    // change of number.
    if (!m_admin || m_ado->asString(QStringLiteral("UserID")).isEmpty())
        m_ado->setValue(QStringLiteral("UserID"), number);
}

// Typing a password puts the dataset into editing, so saveAdmin sees the record as changed even
// though the box is bound to no field value.
void TFrmAddEmployee::passwordEdited()
{
    DropSpaces(ui->edtPassword);
    if (!m_ado->isEditing())
        m_ado->edit();
}

// ------------------------------------------------------------------ access rights

void TFrmAddEmployee::loadRights(const QString &employeeNo)
{
    // Blocks itemChanged while the list is rebuilt; otherwise every ticked item added would call
    // rightTicked and put the record into editing.
    const QSignalBlocker block(ui->ckbRights);
    ui->ckbRights->clear();
    // Every governed function, in formid order, with its number kept beside it: a function whose
    // caption row is missing still has its entry and the others keep their numbers.
    dm->OpenQuery(
        dm->adoTemp,
        SqlStatement("SELECT b.formid, a.CN_Caption, a.EN_Caption, "
                     "(SELECT MAX(c.userright) FROM UserRight c WHERE c.formid = b.formid AND "
                     "c.userno = :no) AS userright, b.controlname "
                     "FROM sys_adminform b LEFT JOIN sys_NormalControlLanguage a ON "
                     "(a.FromName = b.formname AND a.ControlName = b.controlname AND a.\"index\" = 0) "
                     "ORDER BY b.formid")
            .bind(QStringLiteral(":no"), employeeNo));
    // Language 1 takes the CN caption (column 1), any other language the EN caption (column 2);
    // with no caption the control name (column 4) is shown.
    const bool chinese = ShowMessage && ShowMessage->language() == 1;
    while (dm->adoTemp.next()) {
        QString caption = dm->adoTemp.value(chinese ? 1 : 2).toString().trimmed();
        if (caption.isEmpty())
            caption = dm->adoTemp.value(4).toString();
        auto *item = new QListWidgetItem(caption, ui->ckbRights);
        // The formid is kept on the item, so tickedRights reports rights by formid, not by list
        // row.
        item->setData(Qt::UserRole, dm->adoTemp.value(0).toInt());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Ticked only when the employee's highest stored right for the form reads "1"; with no
        // UserRight row MAX gives NULL, which reads as an empty string and leaves the item
        // unticked.
        item->setCheckState(dm->adoTemp.value(3).toString().trimmed() == QLatin1String("1") ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }
    // Releases the shared adoTemp query for its next use.
    dm->adoTemp.finish();
}

void TFrmAddEmployee::rightTicked(QListWidgetItem *)
{
    // A changed right is a change of the employee: the save writes the rights.
    if (!m_ado->isEditing())
        m_ado->edit();
}

// Lists every function as (formid, ticked) in list order, unticked ones included, so clearing a
// tick is reported as well as setting one.
QVector<std::pair<int, bool>> TFrmAddEmployee::tickedRights() const
{
    QVector<std::pair<int, bool>> rights;
    for (int i = 0; i < ui->ckbRights->count(); ++i) {
        const QListWidgetItem *item = ui->ckbRights->item(i);
        rights.append({item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked});
    }
    return rights;
}

void TFrmAddEmployee::btnAuthorizeClick()
{
    const QString number = m_ado->asString(QStringLiteral("EmployeeNO"));
    // Only a stored employee with a number can be authorised.
    if (m_newMode || number.isEmpty())
        return;
    try {
        // TFrmUserRightList opens keyed by the employee number.
        FormRegistry::open(QStringLiteral("TFrmUserRightList"), this, {{QStringLiteral("key"), number}});
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text.
    }
}

// ------------------------------------------------------------------ assets and address

void TFrmAddEmployee::loadAssets(const QString &employeeNo)
{
    // loadAssets is called only for the administrator; a new employee has no assets, so the grid
    // stays hidden and is not queried.
    ui->gbAssets->setVisible(!m_newMode);
    if (m_newMode)
        return;
    ui->DBGridEh1->open(SqlStatement("SELECT assets.AssetNumber, assets.AssetDescription, assets.LocationNo, "
                                     "assets.SerialNumber, assets.EmployeeNo FROM base_assets assets "
                                     "WHERE EmployeeNo = :no ORDER BY assets.AssetNumber")
                            .bind(QStringLiteral(":no"), employeeNo));
}

void TFrmAddEmployee::showRegistration(const QString &employeeNo)
{
    // The tick mirrors whether DeliveryAddress holds an address row for this number.
    ui->ckbRegister->setChecked(DeliveryAddress::isRegistered(dm->adocon, employeeNo));
}

void TFrmAddEmployee::ckbRegisterClick(bool ticked)
{
    const QString number = m_ado->asString(QStringLiteral("EmployeeNO"));
    // Registration needs a stored employee with a number, matching the tick being disabled in new
    // mode.
    if (m_newMode || number.isEmpty())
        return;
    try {
        // Ticking registers at once from the dataset's current values, saved or not; it does not
        // wait for Save.
        if (ticked) {
            DeliveryAddress::Contact contact;
            contact.employeeNo = number;
            contact.name = m_ado->asString(QStringLiteral("FirstName"));
            contact.workPhone = m_ado->asString(QStringLiteral("WorkPhone"));
            contact.handPhone = m_ado->asString(QStringLiteral("Housephone"));
            contact.fax = m_ado->asString(QStringLiteral("Fax"));
            contact.address = m_ado->asString(QStringLiteral("Address"));
            DeliveryAddress::Register(dm->adocon, contact);
            return;
        }
        // A refused unregister shows MESSAGE_UNABLETOUNREGISTERED and ticks the box again, since
        // the address row is still stored.
        if (!DeliveryAddress::Unregister(dm->adocon, number)) {
            if (ShowMessage)
                ShowMessage->show(this, QStringLiteral("MESSAGE_UNABLETOUNREGISTERED"),
                                  QMessageBox::Critical);
            ui->ckbRegister->setChecked(true);
        }
    } catch (const DbError &e) {
        presenter().message(this, e.text(), QStringLiteral("Hint"), QMessageBox::Critical);
        // A second failure while re-reading is swallowed, so no DbError leaves the slot.
        try {
            showRegistration(number); // the tick shows what is stored
        } catch (const DbError &) {
        }
    }
}

// ------------------------------------------------------------------ saving

bool TFrmAddEmployee::saveNormal()
{
    const QString number = m_ado->asString(QStringLiteral("EmployeeNO"));
    // A new employee whose number is already in base_employees is not saved; the record stays open
    // for another number.
    if (m_newMode && KeyExists(QStringLiteral("base_employees"), QStringLiteral("EmployeeNO"),
                               SqlStatement(" EmployeeNO = :no").bind(QStringLiteral(":no"), number)))
        return false;
    // Any non-zero result from SaveRecord counts as failure and leaves the record open as it was.
    if (SaveRecord(m_ado, true) != 0)
        return false;
    m_savedNo = number;
    // savedKey carries the last saved number on the form object.
    setProperty("savedKey", number);
    // A new employee is followed by the next new one; an existing one is read again.
    openRecord(m_newMode ? kNew : number);
    return true;
}

bool TFrmAddEmployee::saveAdmin()
{
    // A typed password is stored as its hash; left blank, the stored one stays.
    const QString typed = ui->edtPassword->text();
    // A blank box leaves the Password field as stored, so a new employee needs a typed password to
    // fill the required Password field.
    if (!typed.isEmpty()) {
        if (!m_ado->isEditing())
            m_ado->edit();
        m_ado->setValue(QStringLiteral("Password"), PasswordHash::hash(typed));
    }
    if (CheckRequiredFields(m_ado) != 0)
        return false;
    // Read before saving: it chooses the save path below and whether ShowSaved runs afterwards.
    const bool editing = m_ado->isEditing();
    const QString number = m_ado->asString(QStringLiteral("EmployeeNO"));
    // For a stored employee being edited, SaveRights writes the ticked rights and saves the record
    // through the callback, where SaveRecord's 0 means success; in every other case only the
    // record is saved.
    try {
        // A stored employee's rights are saved with the record; a new one has none yet.
        const bool saved =
            editing && !m_newMode
                ? EmployeeRights::SaveRights(dm->adocon, number,
                                             EmployeeRights::Rights::mainFormFunctions(tickedRights()),
                                             [this] { return SaveRecord(m_ado, false) == 0; })
                : SaveRecord(m_ado, false) == 0;
        if (!saved)
            return false;
    } catch (const DbError &e) {
        // A DbError from either path goes to HandlePostError, starting from the Fail action, and
        // the save reports failure.
        Dataset::PostAction action = Dataset::PostAction::Fail;
        HandlePostError(*m_ado, e, action);
        return false;
    }
    m_savedNo = number;
    setProperty("savedKey", number);
    // Clears the typed password so that it is not hashed and written again on the next save.
    ui->edtPassword->clear();
    if (editing)
        ShowSaved();
    // The new record is reopened as a stored one: number locked, rights and assets loaded.
    if (m_newMode)
        openRecord(number); // the record stays, now as a stored one
    return true;
}

void TFrmAddEmployee::btnSaveClick()
{
    // The administrator's form takes the hashed-password and rights path; the plain form checks
    // for a duplicate number and starts a new row after a new employee.
    try {
        if (m_admin)
            saveAdmin();
        else
            saveNormal();
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text.
    }
}

// ------------------------------------------------------------------ the administrator's twin

TFrmAddEmployee_Admin::TFrmAddEmployee_Admin(QWidget *parent, const QString &employeeNo)
    : TFrmAddEmployee(parent, employeeNo, true)
{
    setObjectName(QStringLiteral("FrmAddEmployee_Admin"));
    setCaptionSibling(QStringLiteral("FrmAddEmployee"));
}

// Runs during static initialisation; the plain form opens on kNew's "-1" when no key is passed.
static const bool registeredNormal =
    FormRegistry::add(QStringLiteral("TFrmAddEmployee"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmAddEmployee(parent,
                                   args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
// The administrator's form has no default key: without one it gets an empty string, which is not
// "-1", so it does not open in new mode.
static const bool registeredAdmin =
    FormRegistry::add(QStringLiteral("TFrmAddEmployee_Admin"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmAddEmployee_Admin(parent, args.value(QStringLiteral("key")).toString());
    });
