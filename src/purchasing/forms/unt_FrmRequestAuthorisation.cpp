/*
 * A dialog where a chosen employee authorises one purchase order with a password. The constructor
 * shows the order number and its stored total and fills the person list. btnOKClick passes the
 * person, the password and the current language's status texts to Authorise, and accepts on
 * success. An error that carries a message key is shown, the matching field gets focus and the
 * dialog stays open, except for MESSAGE_PO_NOTEDITABLE, which rejects it.
 */
#include "purchasing/forms/unt_FrmRequestAuthorisation.h"

#include "data/SqlExec.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "ui_unt_FrmRequestAuthorisation.h"

#include <QSqlQuery>

using namespace PurchaseOrderRules;

TFrmRequestAuthorisation::TFrmRequestAuthorisation(QWidget *parent, const QString &poNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmRequestAuthorisation>()), m_poNo(poNo)
{
    ui->setupUi(this);
    ui->edtPONo->setText(poNo);
    // The empty first item carries no data, so pressing OK with no one chosen passes an empty
    // person.
    ui->cmbPerson->addItem(QString(), QVariant());
    try {
        // The total shown is what the stored lines add up to; the authorisation recomputes it.
        ui->edtTotal->setText(orderTotal(dm->adocon, poNo).toString(2));
        QSqlQuery q = execStatement(
            dm->adocon, SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY EmployeeNO"));
        while (q.next())
            ui->cmbPerson->addItem(q.value(0).toString() + QStringLiteral("  ") + q.value(1).toString(),
                                   q.value(0));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // The loop starts at 1 to skip the empty item and preselects the signed-in user when that user
    // is listed.
    for (int i = 1; i < ui->cmbPerson->count(); ++i)
        if (ui->cmbPerson->itemData(i).toString() == CurrentUser.EmployeeNO)
            ui->cmbPerson->setCurrentIndex(i);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmRequestAuthorisation::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmRequestAuthorisation::~TFrmRequestAuthorisation() = default;

void TFrmRequestAuthorisation::btnOKClick()
{
    const QString person = ui->cmbPerson->currentData().toString();
    try {
        const StatusTexts texts = StatusTexts::read(dm->adocon, ShowMessage->language());
        Authorise(dm->adocon, m_poNo, person, ui->edtPassword->text(), texts);
    } catch (const DbError &e) {
        // Without a message key, the failure is treated as a general database error: it is shown
        // and rolled back, and the dialog stays open.
        if (e.messageKey().isEmpty()) {
            ShowErrorAndRollback(e);
            return;
        }
        ShowMessage->show(this, e.messageKey(), QMessageBox::Critical);
        if (e.messageKey() == QLatin1String("MESSAGE_INPURTUSER"))
            ui->cmbPerson->setFocus();
        else if (e.messageKey() == QLatin1String("MESSAGE_INPURTPASSWORD") ||
                 e.messageKey() == QLatin1String("MESSAGE_INVALIDPASSWORD"))
            ui->edtPassword->setFocus();
        else if (e.messageKey() == QLatin1String("MESSAGE_PO_NOTEDITABLE"))
            reject();
        return;
    }
    accept();
}

static const bool registeredAuthorisation = FormRegistry::add(
    QStringLiteral("TFrmRequestAuthorisation"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // The "key" argument is the order number; when it is missing, an empty number is used.
        return new TFrmRequestAuthorisation(parent, args.value(QStringLiteral("key")).toString());
    });
