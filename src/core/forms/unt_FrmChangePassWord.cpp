/*
 * Changes the signed-in user's password. It checks the fields in order and verifies the old
 * password through dm->CheckUserPassword. It then stores PasswordHash::hash of the new one in
 * base_employees for CurrentUser.EmployeeNO. Each failed check shows a keyed message and focuses
 * the field to correct.
 */
#include "core/forms/unt_FrmChangePassWord.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmChangePassWord.h"

#include <QLineEdit>

TFrmChangePassWord::TFrmChangePassWord(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmChangePassWord>())
{
    ui->setupUi(this);
    for (QLineEdit *e : {ui->edtOldPass, ui->edtNewPassA, ui->edtNewPassB})
        connect(e, &QLineEdit::textEdited, this, [e] { DropSpaces(e); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFrmChangePassWord::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmChangePassWord::~TFrmChangePassWord() = default;

bool TFrmChangePassWord::refuse(const char *key, QLineEdit *focus)
{
    // ShowMessage may be null; focus still moves.
    if (ShowMessage)
        ShowMessage->show(this, QLatin1String(key));
    focus->setFocus();
    return false;
}

void TFrmChangePassWord::BitBtn1Click()
{
    const QString oldPass = ui->edtOldPass->text();
    const QString newPass = ui->edtNewPassA->text();
    if (oldPass.isEmpty()) {
        refuse("MESSAGE_INPUTOLDPASS", ui->edtOldPass);
        return;
    }
    if (newPass.isEmpty()) {
        refuse("MESSAGE_INPUTNEWPASS", ui->edtNewPassA);
        return;
    }
    if (ui->edtNewPassB->text().isEmpty()) {
        refuse("MESSAGE_INPUTRENEWPASS", ui->edtNewPassB);
        return;
    }
    // Focus goes to the first new-password field, not the repeat.
    if (newPass != ui->edtNewPassB->text()) {
        refuse("MESSAGE_INPUTNEWPASSDIFF", ui->edtNewPassA);
        return;
    }
    try {
        // The signed-in user stays who he is whatever the check says.
        if (!dm->CheckUserPassword(CurrentUser.EmployeeNO, oldPass)) {
            refuse("MESSAGE_REINPUTOLDPASS", ui->edtOldPass);
            return;
        }
    } catch (const DbError &) {
        return; // the "Hint" box has told the user
    }
    try {
        // Only the hash is written, never newPass itself. A failing update shows the engine's text
        // and keeps the dialog open.
        dm->ExecSQL(SqlStatement("UPDATE base_employees SET Password = :password WHERE EmployeeNO = :no")
                        .bind(QStringLiteral(":password"), PasswordHash::hash(newPass))
                        .bind(QStringLiteral(":no"), CurrentUser.EmployeeNO));
    } catch (const DbError &e) {
        presenter().message(this, e.text(), QStringLiteral("Hint"), QMessageBox::Critical);
        return;
    }
    // Success is confirmed before accept() closes the dialog with the Accepted result.
    if (ShowMessage)
        ShowMessage->show(this, QStringLiteral("MESSAGE_PASSCHANGED"));
    accept();
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmChangePassWord"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmChangePassWord(parent); });
