/*
 * Dialog that cancels one purchase order. It shows the order number and the signed-in user, asks
 * for the password and a confirmation, then calls Cancel with the status texts of the current
 * language. Errors that carry a message key are shown by that key: an invalid password keeps the
 * dialog open for another try, and any other keyed error closes it rejected.
 */
#include "purchasing/forms/unt_FrmCancelRequest.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "ui_unt_FrmCancelRequest.h"

using namespace PurchaseOrderRules;

TFrmCancelRequest::TFrmCancelRequest(QWidget *parent, const QString &poNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmCancelRequest>()), m_poNo(poNo)
{
    ui->setupUi(this);
    ui->edtPONo->setText(poNo);
    ui->edtUser->setText(CurrentUser.EmployeeNO);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmCancelRequest::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmCancelRequest::~TFrmCancelRequest() = default;

void TFrmCancelRequest::btnOKClick()
{
    // The user is checked before the password, and the confirmation question is asked only once
    // both are filled.
    if (ui->edtUser->text().isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_INPURTUSER"), QMessageBox::Critical);
        return;
    }
    if (ui->edtPassword->text().isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_INPURTPASSWORD"), QMessageBox::Critical);
        ui->edtPassword->setFocus();
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOCANCELREQUEST")))
        return;
    // Status texts are read inside the try, so a failure to read them is handled like a failure to
    // cancel.
    try {
        const StatusTexts texts = StatusTexts::read(dm->adocon, ShowMessage->language());
        Cancel(dm->adocon, m_poNo, CurrentUser.EmployeeNO, ui->edtPassword->text(), texts);
    } catch (const DbError &e) {
        // A DbError with no message key goes to the form's common error-and-rollback handler
        // instead of a keyed message.
        if (e.messageKey().isEmpty()) {
            ShowErrorAndRollback(e);
            return;
        }
        ShowMessage->show(this, e.messageKey(), QMessageBox::Critical);
        if (e.messageKey() == QLatin1String("MESSAGE_INVALIDPASSWORD")) {
            ui->edtPassword->selectAll();
            ui->edtPassword->setFocus();
        } else {
            reject();
        }
        return;
    }
    // Reached only when neither reading the texts nor Cancel threw.
    accept();
}

// Registered under its class name; the "key" argument becomes the order number.
static const bool registeredCancelRequest = FormRegistry::add(
    QStringLiteral("TFrmCancelRequest"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmCancelRequest(parent, args.value(QStringLiteral("key")).toString());
    });
