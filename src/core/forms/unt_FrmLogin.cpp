/*
 * Runs the login dialog. The constructor builds the widgets, fills the name box with remembered
 * names and picks the starting language, and FormShow applies that language before the ancestor's
 * own showing. The login button, or Enter in the password box, runs BitBtn1Click. It refuses empty
 * fields or a failed password check, and otherwise sets CurrentUser, refills StatusWords in the
 * language now chosen and remembers the name. The dialog ends with LoggedIn on success and with
 * Abandoned on Exit, Escape or close.
 */
#include "core/forms/unt_FrmLogin.h"

#include "data/DbError.h"
#include "data/Settings.h"
#include "framework/SeatLanguage.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmLogin.h"

#include <QKeyEvent>
#include <QStatusBar>

namespace
{

// The words status columns of stock and purchasing store, in the order the forms index them.
const char *const kStatusWordKeys[] = {
    "MESSAGE_MATERIAL",           "MESSAGE_MATERIALDIRECTISSUE", "MESSAGE_PURCHASE_COMPLETED",
    "MESSAGE_PURCHASE_RECEIVED",  "MESSAGE_PURCHASE_CANCELLED",  "MESSAGE_PURCHASE_ACTIVE",
    "MESSAGE_PURCHASE_AUTHORIZE", "MESSAGE_NOTAUTHORISED",       "MESSAGE_NODELIVERY",
    "MESSAGE_FULLDELIVERY",       "MESSAGE_PARTIALDELIVERY",
};

} // namespace

TFrmLogin::TFrmLogin(QWidget *parent) : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmLogin>())
{
    ui->setupUi(this);
    // Fixed border, no border icons: the way out is "Exit".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(sizeHint().expandedTo(size()));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFrmLogin::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFrmLogin::reject);
    FormCreate();
    // Connected after FormCreate has set the starting index, and to activated, which fires only on
    // the user's own picks, so the constructor's setup does not trigger a language change.
    connect(ui->cmbLanguage, qOverload<int>(&QComboBox::activated), this, &TFrmLogin::cmbLanguageChange);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::FormCreate()
{
    ui->edtUserName->addItems(Settings::loadCustomNames());
    ui->edtUserName->setCurrentIndex(-1);
    ui->edtUserName->setEditText(QString());
    // Chinese first; after "Log out" the language stays as chosen.
    ui->cmbLanguage->setCurrentIndex(ShowMessage && ShowMessage->language() == 2 ? 1 : 0);
}

void TFrmLogin::FormShow()
{
    // The combo index is one less than the language number the services use: index 0 applies 1 and
    // index 1 applies 2, matching FormCreate's test of language() == 2.
    SeatLanguage::apply(ui->cmbLanguage->currentIndex() + 1);
    TFrmFrmAncestor::FormShow();
    StatusBar1->hide();
    ui->edtUserName->setFocus();
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtPassWord && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter with Ctrl or Shift held is passed on to the ancestor instead of logging in.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            BitBtn1Click();
            // Consuming the key keeps the ancestor from also acting on this Enter.
            return true;
        }
    }
    return TFrmFrmAncestor::eventFilter(watched, event);
}

void TFrmLogin::cmbLanguageChange()
{
    SeatLanguage::apply(ui->cmbLanguage->currentIndex() + 1);
    if (ControlLanguage)
        ControlLanguage->ApplyToForm(this);
}

void TFrmLogin::reject()
{
    done(Abandoned);
}

void TFrmLogin::refuse()
{
    // Never says which of the two was wrong.
    if (ShowMessage)
        ShowMessage->show(this, QStringLiteral("MESSAGE_INVALIDPASSWORD"), QMessageBox::Critical);
    ui->edtUserName->setFocus();
}

void TFrmLogin::BitBtn1Click()
{
    const QString name = ui->edtUserName->currentText();
    const QString password = ui->edtPassWord->text();
    // An empty name or password is refused before any query, with the same message as a wrong
    // pair.
    if (name.isEmpty() || password.isEmpty()) {
        refuse();
        return;
    }
    TUserInfo user;
    try {
        // CurrentUser changes only when the check succeeds.
        if (!dm->CheckUserPassword(name, password, &user)) {
            refuse();
            return;
        }
    } catch (const DbError &) {
        return; // the "Hint" box has told the user
    }
    CurrentUser = user;
    // StatusWords is rebuilt at each login, so its texts follow the language chosen on this
    // dialog; without a message service every slot gets an empty string, so the list still holds
    // eleven entries in the order of kStatusWordKeys.
    StatusWords.clear();
    for (const char *key : kStatusWordKeys)
        StatusWords << (ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString());
    // Only a successful login records the name, so a mistyped name never joins the list that
    // FormCreate loads.
    Settings::rememberCustomName(name);
    done(LoggedIn);
}
