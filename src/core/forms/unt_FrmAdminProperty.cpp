/*
 * Lets the administrator pick an employee in an editable two-column combo filled from
 * base_employees, then open an employee form for that number, or the add form with key "-1". The
 * number and name radio buttons decide which column comes first, and each click refills the combo.
 * The form registers itself with FormRegistry under its class name during static initialisation.
 */
#include "core/forms/unt_FrmAdminProperty.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmAdminProperty.h"

TFrmAdminProperty::TFrmAdminProperty(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAdminProperty>())
{
    ui->setupUi(this);
    ui->rcmbEmployess->setColumnCount(2);
    ui->rcmbEmployess->setCanEdit(true);
    connect(ui->rbEmpNo, &QRadioButton::clicked, this, &TFrmAdminProperty::rbEmpNoClick);
    connect(ui->rbEmpName, &QRadioButton::clicked, this, &TFrmAdminProperty::rbEmpNameClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmAdminProperty::btnNewClick);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TFrmAdminProperty::btnEditClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    fillPicker();
}

TFrmAdminProperty::~TFrmAdminProperty() = default;

TRColComboBox *TFrmAdminProperty::picker() const
{
    return ui->rcmbEmployess;
}

void TFrmAdminProperty::fillPicker()
{
    // Both queries order by EmployeeNO and only the column order changes, so column 0 holds the
    // number or the name and column 1 the other.
    const bool byNumber = ui->rbEmpNo->isChecked();
    try {
        FillPickLists(
            {ui->rcmbEmployess},
            SqlStatement(byNumber ? "SELECT EmployeeNO, FirstName FROM base_employees ORDER BY EmployeeNO"
                                  : "SELECT FirstName, EmployeeNO FROM base_employees ORDER BY EmployeeNO"),
            false);
    } catch (const DbError &) {
        // The "Hint" box has told the user; the picker stays empty.
    }
    // Clearing both index and text after every refill means no employee is picked until the user
    // chooses again.
    ui->rcmbEmployess->setCurrentIndex(-1);
    ui->rcmbEmployess->setEditText(QString());
}

void TFrmAdminProperty::rbEmpNoClick()
{
    fillPicker();
}

void TFrmAdminProperty::rbEmpNameClick()
{
    fillPicker();
}

QString TFrmAdminProperty::pickedEmployeeNo() const
{
    TRColComboBox *p = ui->rcmbEmployess;
    const QString text = p->currentText();
    if (text.isEmpty())
        return {};
    // The combo is editable, so the text may be typed rather than chosen. When the current row's
    // first column does not match, the first row whose first column equals the text exactly is
    // used. In name mode, text matching row 3's name returns row 3's column 1, its number. With
    // duplicate names, the lowest number wins.
    int row = p->currentIndex();
    if (row < 0 || p->columnText(row, 0) != text) {
        row = -1;
        for (int i = 0; i < p->count() && row < 0; ++i)
            if (p->columnText(i, 0) == text)
                row = i;
    }
    if (row < 0)
        return {};
    return p->columnText(row, ui->rbEmpNo->isChecked() ? 0 : 1);
}

void TFrmAdminProperty::openEmployee(const QString &formClass, const QString &employeeNo)
{
    try {
        FormRegistry::open(formClass, this, {{QStringLiteral("key"), employeeNo}});
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text; this form is back.
    } catch (const std::exception &e) {
        presenter().message(this, QString::fromUtf8(e.what()), QStringLiteral("Hint"), QMessageBox::Critical);
    }
}

void TFrmAdminProperty::btnNewClick()
{
    openEmployee(QStringLiteral("TFrmAddEmployee"), QStringLiteral("-1"));
    // Refilling also clears the current pick.
    fillPicker();
}

void TFrmAdminProperty::btnEditClick()
{
    const QString employeeNo = pickedEmployeeNo();
    if (employeeNo.isEmpty()) {
        if (ShowMessage)
            ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTRECORD"));
        ui->rcmbEmployess->setFocus();
        return;
    }
    openEmployee(QStringLiteral("TFrmAddEmployee_Admin"), employeeNo);
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmAdminProperty"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmAdminProperty(parent); });
