/*
 * Drives the login, password-change, user-rights and administrator forms through their named child
 * widgets and click handlers, mostly once per engine with a freshly built data module. It checks
 * the messages the forms show, the globals they set and the rows they leave in the database. Each
 * test starts with KARV_HOME pointing at one shared temporary directory that holds no Custom.ini,
 * and ends by destroying the data module. RecordingPresenter collects the messages and dialogs the
 * forms would show, supplies queued answers, and lets a test stand in for an opened dialog.
 * CurrentUser, StatusWords, dm, ShowMessage and ControlLanguage are shared between the forms and
 * the tests.
 */
#include "core/forms/unt_FrmAdminProperty.h"
#include "core/forms/unt_FrmChangePassWord.h"
#include "core/forms/unt_FrmLogin.h"
#include "core/forms/unt_FrmUserRightList.h"
#include "data/Dataset.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "framework/RColComboBox.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/forms/unt_FrmAddEmployee.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using FormDriver::msg;

namespace
{

// Types into the login dialog and presses "Login"; returns the dialog's result.
int login(TFrmLogin &form, const QString &name, const QString &password)
{
    // Sets the combo's edit text rather than picking an item, so any name can be typed even when
    // no names are remembered. result() is read straight after the click, so it holds whatever the
    // click handler set, and it stays 0 while the dialog has not finished.
    form.findChild<QComboBox *>(QStringLiteral("edtUserName"))->setEditText(name);
    form.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
    form.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    return form.result();
}

// Returns no lines when the file is missing. SkipEmptyParts drops the empty piece after the
// trailing newline, so ADMIN\nsomeone\n gives exactly two lines.
QStringList customIniLines(const QString &dir)
{
    QFile f(dir + QStringLiteral("/Custom.ini"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// m_home is one temporary directory for the whole run; init() removes its Custom.ini so tests
// never see each other's remembered names.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // Called once before any test, so every password hashed by addUser or by the forms uses the
    // minimal cost.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    void init()
    {
        QVERIFY(m_home.isValid());
        // The forms read and write Custom.ini in the directory named by KARV_HOME, as
        // rememberedNamesFollowCustomIni checks.
        qputenv("KARV_HOME", m_home.path().toUtf8());
        QFile::remove(m_home.filePath(QStringLiteral("Custom.ini")));
    }
    // Destroying the data module after each test lets the next createDataModule start afresh.
    void cleanup() { TestDb::destroyDataModule(); }

    void loginChecksNumberAndPasswordExactly_data();
    void loginChecksNumberAndPasswordExactly();
    void enterInThePasswordBoxLogsIn();
    void rememberedNamesFollowCustomIni_data() { TestDb::engineData(); }
    void rememberedNamesFollowCustomIni();
    void languageChoiceRecaptionsAndSetsBothServices_data() { TestDb::engineData(); }
    void languageChoiceRecaptionsAndSetsBothServices();
    void hasRightAdminAndGrantedFormIds_data() { TestDb::engineData(); }
    void hasRightAdminAndGrantedFormIds();
    void passwordChangeChecksInOrder_data();
    void passwordChangeChecksInOrder();
    void passwordChangeStoresHashAndDropsSpaces_data() { TestDb::engineData(); }
    void passwordChangeStoresHashAndDropsSpaces();
    void formListRightsAreTheEmployeesOwnAndKeepMainFormGrants_data() { TestDb::engineData(); }
    void formListRightsAreTheEmployeesOwnAndKeepMainFormGrants();
    void adminPropertyPicksByNumberOrNameAndOpensTheEmployee_data() { TestDb::engineData(); }
    void adminPropertyPicksByNumberOrNameAndOpensTheEmployee();

private:
    QTemporaryDir m_home;
};

void TestLogin::loginChecksNumberAndPasswordExactly_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("name");
            QTest::addColumn<QString>("password");
            QTest::addColumn<bool>("accepted");
        },
        [](const TestDb::EngineRow &row) {
            // The admin password comes from TestDb, the same helper that builds the database, so
            // the admin row logs in with whatever password was seeded.
            const QString admin = QLatin1String(TestDb::adminPassword());
            row("admin") << "admin" << admin << true;
            // The number is matched exactly: ADMIN is not admin.
            row("number in another case") << "ADMIN" << admin << false;
            row("password in another case") << "admin"
                                            << "ADMIN-TEST" << false;
            row("empty name") << "" << admin << false;
            row("empty password") << "admin"
                                  << "" << false;
            // Quotes and -- in both fields must be stored and compared as literal text, so the
            // user added with these exact values logs in.
            row("quotes in number and password") << "o'neil"
                                                 << "it's '' -- ok" << true;
            // Text that would make a string-built WHERE clause always true must be refused like
            // any wrong password.
            row("quote trick in password") << "o'neil"
                                           << "' OR '1'='1" << false;
            // nouid exists and is given its right password, but it was added with the last addUser
            // argument false and is still refused.
            row("no user id") << "nouid"
                              << "secret" << false;
            row("unknown") << "ghost"
                           << "secret" << false;
        });
}

void TestLogin::loginChecksNumberAndPasswordExactly()
{
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::addUser(db, QStringLiteral("o'neil"), QStringLiteral("Pat"), QStringLiteral("it's '' -- ok"));
    TestDb::addUser(db, QStringLiteral("nouid"), QStringLiteral("Nobody"), QStringLiteral("secret"), false);
    // The globals are reset first, so an accepted login proves the form filled them and a refused
    // one proves it left them empty.
    CurrentUser = TUserInfo();
    StatusWords.clear();

    RecordingPresenter p;
    TFrmLogin form;
    const int result = login(form, name, password);
    if (accepted) {
        QCOMPARE(result, int(TFrmLogin::LoggedIn));
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(CurrentUser.EmployeeNO, name);
        // The status words in their fixed order, in the current language.
        QCOMPARE(StatusWords.size(), 11);
        // Index 6 of the 11 is the purchase-authorize word; checking the first and last entries
        // fixes the order at both ends.
        QCOMPARE(StatusWords.first(), msg("MESSAGE_MATERIAL"));
        QCOMPARE(StatusWords.at(6), msg("MESSAGE_PURCHASE_AUTHORIZE"));
        QCOMPARE(StatusWords.last(), msg("MESSAGE_PARTIALDELIVERY"));
    } else {
        QVERIFY(result != TFrmLogin::LoggedIn);
        // One message whatever was wrong; the user stays unknown.
        QCOMPARE(p.texts(), QStringList{msg("MESSAGE_INVALIDPASSWORD")});
        // The refusal is shown with a critical icon, whatever the cause.
        QCOMPARE(p.shown.first().icon, QMessageBox::Critical);
        QVERIFY(CurrentUser.EmployeeNO.isEmpty());
        QVERIFY(StatusWords.isEmpty());
    }
    // "Exit" ends with result 2.
    form.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    // Exit is checked after either outcome, so it works both after a login was accepted and after
    // one was refused.
    QCOMPARE(form.result(), int(TFrmLogin::Abandoned));
}

void TestLogin::rememberedNamesFollowCustomIni()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::addUser(db, QStringLiteral("T001"), QStringLiteral("Wang"), QStringLiteral("pw1"));
    RecordingPresenter p;
    const QString iniPath = m_home.filePath(QStringLiteral("Custom.ini"));

    // Without Custom.ini: login works and no file appears.
    {
        TFrmLogin form;
        // With no Custom.ini the name box offers nothing, and a successful login must not create
        // the file.
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("edtUserName"))->count(), 0);
        QCOMPARE(login(form, QStringLiteral("T001"), QStringLiteral("pw1")), int(TFrmLogin::LoggedIn));
        QVERIFY(!QFile::exists(iniPath));
    }
    // With it: names are offered; a name present in another case is not added again; a new one is.
    {
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is written in its own scope, so it is closed and flushed before the next form
        // reads it.
        f.write("ADMIN\nsomeone\n");
    }
    {
        TFrmLogin form;
        auto *names = form.findChild<QComboBox *>(QStringLiteral("edtUserName"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->itemText(0), QStringLiteral("ADMIN"));
        // The account match is exact but the name list is compared ignoring case, so admin counts
        // as already listed under ADMIN and the file keeps its two lines.
        QCOMPARE(login(form, QStringLiteral("admin"), QLatin1String(TestDb::adminPassword())),
                 int(TFrmLogin::LoggedIn));
        QCOMPARE(customIniLines(m_home.path()),
                 (QStringList{QStringLiteral("ADMIN"), QStringLiteral("someone")}));
    }
    {
        TFrmLogin form;
        QCOMPARE(login(form, QStringLiteral("T001"), QStringLiteral("pw1")), int(TFrmLogin::LoggedIn));
        // A name not yet listed is added at the end, after the existing ones.
        QCOMPARE(customIniLines(m_home.path()),
                 (QStringList{QStringLiteral("ADMIN"), QStringLiteral("someone"), QStringLiteral("T001")}));
    }
    // A failed login remembers nothing.
    {
        TFrmLogin form;
        QVERIFY(login(form, QStringLiteral("stranger"), QStringLiteral("x")) != TFrmLogin::LoggedIn);
        // Still three lines: stranger was not added.
        QCOMPARE(customIniLines(m_home.path()).size(), 3);
    }
}

void TestLogin::enterInThePasswordBoxLogsIn()
{
    // SQLite only: keyboard handling, the same on both engines.
    QSqlDatabase db = TestDb::createDataModule(QStringLiteral("sqlite"), 2);
    TestDb::addUser(db, QStringLiteral("pat"), QStringLiteral("Pat"), QStringLiteral("secret"));
    CurrentUser = TUserInfo();
    RecordingPresenter p;
    TFrmLogin form;
    form.show();
    form.findChild<QComboBox *>(QStringLiteral("edtUserName"))->setEditText(QStringLiteral("pat"));
    // Enter in the name box moves on to the password, as everywhere.
    QTest::keyClick(form.findChild<QComboBox *>(QStringLiteral("edtUserName")), Qt::Key_Return);
    // A result of 0 shows that Enter in the name box did not log in.
    QCOMPARE(form.result(), 0);
    auto *password = form.findChild<QLineEdit *>(QStringLiteral("edtPassWord"));
    password->setText(QStringLiteral("secret"));
    // Enter in the password box logs in, just as a click on Login does.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(form.result(), int(TFrmLogin::LoggedIn));
    QCOMPARE(CurrentUser.EmployeeNO, QStringLiteral("pat"));
}

void TestLogin::languageChoiceRecaptionsAndSetsBothServices()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 1);
    ShowMessage->SetLanguage(0); // first start: no language yet
    TFrmLogin form;
    form.show();
    auto *language = form.findChild<QComboBox *>(QStringLiteral("cmbLanguage"));
    auto *loginButton = form.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    // Visible, Chinese first and chosen.
    QVERIFY(language->isVisible());
    QCOMPARE(language->currentIndex(), 0);
    // Combo index and language number differ by one: index 0 sets 1 on both services, and index 1
    // sets 2 below; ControlLanguage keeps the number as text.
    QCOMPARE(ShowMessage->language(), 1);
    QCOMPARE(ControlLanguage->language(), QStringLiteral("1"));
    QCOMPARE(loginButton->text(), QStringLiteral("登录"));
    QCOMPARE(form.windowTitle(), QStringLiteral("登录"));
    // The status bar stays hidden on the login form.
    QVERIFY(!form.StatusBar1->isVisible());
    // Qt's own buttons and calendars follow the seat's language too.
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    {
        // The box is built after the language is set, so its button text shows the translation now
        // in effect.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        QVERIFY2(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")),
                 qPrintable(box.button(QMessageBox::Cancel)->text()));
    }

    language->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to act as the user.
    emit language->activated(1);
    QCOMPARE(ShowMessage->language(), 2);
    QCOMPARE(ControlLanguage->language(), QStringLiteral("2"));
    QCOMPARE(loginButton->text(), QStringLiteral("Login"));
    // The window title and the button caption are separate texts, LogIn and Login.
    QCOMPARE(form.windowTitle(), QStringLiteral("LogIn"));
    QCOMPARE(QLocale().language(), QLocale::English);
    {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    }
    form.hide();

    // Logging in again (log out) keeps the language chosen.
    TFrmLogin again;
    // A new login form, as after logging out, starts on the language chosen above.
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("cmbLanguage"))->currentIndex(), 1);
}

void TestLogin::hasRightAdminAndGrantedFormIds()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    // The administrator has every function without a single row.
    QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserRight")).toInt(), 0);
    // Ids 1 to 12 are all granted to the administrator even though UserRight is empty.
    for (int id = 1; id <= 12; ++id)
        QVERIFY(dm->HasRight(QString::number(id), true));

    TestDb::addUser(db, QStringLiteral("T002"), QStringLiteral("Li"), QStringLiteral("pw"));
    // Only the value 1 grants a right: ids 1 and 10 get 1 and the other ten get 2, so exactly
    // those two ids are expected below.
    for (int id = 1; id <= 12; ++id)
        TestDb::grant(db, QStringLiteral("T002"), id,
                      id == 1 || id == 10 ? QStringLiteral("1") : QStringLiteral("2"));
    // A right of another user, or a form-list row, grants nothing.
    TestDb::grant(db, QStringLiteral("admin"), 5, QStringLiteral("1"));
    TestDb::insert(db, QStringLiteral("UserRight"),
                   {{QStringLiteral("userno"), QStringLiteral("T002")},
                    {QStringLiteral("formname"), QStringLiteral("FrmEmployee")},
                    {QStringLiteral("userright"), QStringLiteral("1")}});
    // VerifyUser makes T002 the user that HasRight checks, as the granted list shows.
    QVERIFY(dm->VerifyUser(QStringLiteral("T002"), QStringLiteral("pw")));
    QStringList granted;
    for (int id = 1; id <= 12; ++id)
        if (dm->HasRight(QString::number(id), false))
            granted << QString::number(id);
    QCOMPARE(granted, (QStringList{QStringLiteral("1"), QStringLiteral("10")}));
    QVERIFY(p.shown.isEmpty());
    // With false the loop above recorded no message; passing true makes the refusal visible, and
    // exactly one no-authorise message is recorded.
    QVERIFY(!dm->HasRight(QStringLiteral("11"), true));
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_NOAHTHORISE")});
    // "Admin" in another case is not the administrator.
    CurrentUser.EmployeeNO = QStringLiteral("Admin");
    QVERIFY(!dm->HasRight(QStringLiteral("1"), false));
}

void TestLogin::passwordChangeChecksInOrder_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("oldPass");
            QTest::addColumn<QString>("newA");
            QTest::addColumn<QString>("newB");
            QTest::addColumn<QString>("key");
            QTest::addColumn<QString>("focus");
        },
        [](const TestDb::EngineRow &row) {
            const QString right = QLatin1String(TestDb::adminPassword());
            // Each row fails exactly one check, and only that check's message is shown, with focus
            // on the field to correct. With everything empty, only the old-password message
            // appears.
            row("old empty") << QString() << ""
                             << ""
                             << "MESSAGE_INPUTOLDPASS"
                             << "edtOldPass";
            row("new empty") << right << ""
                             << "x"
                             << "MESSAGE_INPUTNEWPASS"
                             << "edtNewPassA";
            row("repeat empty") << right << "abc"
                                << ""
                                << "MESSAGE_INPUTRENEWPASS"
                                << "edtNewPassB";
            // The two new entries must match exactly, including case; on a mismatch focus returns
            // to the first new entry.
            row("entries differ in case") << right << "abc"
                                          << "ABC"
                                          << "MESSAGE_INPUTNEWPASSDIFF"
                                          << "edtNewPassA";
            // With both new entries valid and equal, a wrong old password is refused and focus
            // goes back to it.
            row("wrong old, same new twice") << "wrong"
                                             << "abc"
                                             << "abc"
                                             << "MESSAGE_REINPUTOLDPASS"
                                             << "edtOldPass";
        });
}

void TestLogin::passwordChangeChecksInOrder()
{
    QFETCH(QString, engine);
    QFETCH(QString, oldPass);
    QFETCH(QString, newA);
    QFETCH(QString, newB);
    QFETCH(QString, key);
    QFETCH(QString, focus);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    const QString before =
        TestDb::scalar(db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'admin'"))
            .toString();
    RecordingPresenter p;
    TFrmChangePassWord form;
    form.show();
    form.findChild<QLineEdit *>(QStringLiteral("edtOldPass"))->setText(oldPass);
    form.findChild<QLineEdit *>(QStringLiteral("edtNewPassA"))->setText(newA);
    form.findChild<QLineEdit *>(QStringLiteral("edtNewPassB"))->setText(newB);
    // The handler is called directly. Each failure must leave the dialog open and the stored
    // password untouched, as the checks after it show.
    form.BitBtn1Click();
    QCOMPARE(p.texts(), QStringList{msg(key.toLatin1().constData())});
    QCOMPARE(form.focusWidget() ? form.focusWidget()->objectName() : QString(), focus);
    QVERIFY(form.isVisible());
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'admin'"))
            .toString(),
        before);
}

void TestLogin::passwordChangeStoresHashAndDropsSpaces()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    TFrmChangePassWord form;
    form.show();
    auto *oldPass = form.findChild<QLineEdit *>(QStringLiteral("edtOldPass"));
    auto *newA = form.findChild<QLineEdit *>(QStringLiteral("edtNewPassA"));
    auto *newB = form.findChild<QLineEdit *>(QStringLiteral("edtNewPassB"));
    QTest::keyClicks(oldPass, QLatin1String(TestDb::adminPassword()));
    QTest::keyClicks(newA, QStringLiteral("new pass"));
    // keyClicks types key by key, so the space in "new pass" reaches the box and is dropped there,
    // leaving newpass to match the repeat entry.
    QTest::keyClicks(newB, QStringLiteral("newpass"));
    QCOMPARE(newA->text(), QStringLiteral("newpass"));
    // The new-password box holds at most 20 characters.
    QCOMPARE(newA->maxLength(), 20);
    form.BitBtn1Click();
    // MESSAGE_PASSCHANGED is the only message shown, and the dialog closes accepted.
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_PASSCHANGED")});
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const QString stored =
        TestDb::scalar(db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'admin'"))
            .toString();
    // The column holds a hash, not the text. verify accepts newpass, the old password no longer
    // checks, and the same user stays logged in.
    QVERIFY(!stored.contains(QStringLiteral("newpass")));
    QVERIFY(PasswordHash::verify(stored, QStringLiteral("newpass")));
    QVERIFY(!dm->CheckUserPassword(QStringLiteral("admin"), QLatin1String(TestDb::adminPassword())));
    QCOMPARE(CurrentUser.EmployeeNO, QStringLiteral("admin"));
}

void TestLogin::formListRightsAreTheEmployeesOwnAndKeepMainFormGrants()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::addUser(db, QStringLiteral("T003"), QStringLiteral("Zhao"), QStringLiteral("pw"));
    TestDb::addUser(db, QStringLiteral("T004"), QStringLiteral("Qian"), QStringLiteral("pw"));
    TestDb::grant(db, QStringLiteral("T003"), 1, QStringLiteral("1"));
    // Another user's form right must not show as ticked for T003.
    TestDb::insert(db, QStringLiteral("UserRight"),
                   {{QStringLiteral("userno"), QStringLiteral("T004")},
                    {QStringLiteral("formname"), QStringLiteral("FrmAssetsList")},
                    {QStringLiteral("userright"), QStringLiteral("1")}});
    // Rows with show = 2 are offered for ticking, and rows with show = 1 are not listed. The test
    // needs at least three of the first kind and one of the second.
    const int selectable =
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM formlist WHERE show = '2'")).toInt();
    const int always =
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM formlist WHERE show = '1'")).toInt();
    QVERIFY(selectable > 2 && always > 0);

    RecordingPresenter p;
    QStringList tickedForms;
    {
        TFrmUserRightList form(nullptr, QStringLiteral("T003"));
        auto *names = form.findChild<QListWidget *>(QStringLiteral("ckbName"));
        auto *forms = form.findChild<QListWidget *>(QStringLiteral("ckbNo"));
        // ckbNo is a hidden list parallel to ckbName: the same row holds the form identifier,
        // which is how tickedForms and the check on reopening read them.
        QVERIFY(!forms->isVisibleTo(&form));
        // Row 0 is the extra All entry. T004's FrmAssetsList grant must not appear ticked for
        // T003.
        QCOMPARE(names->count(), selectable + 1);
        QCOMPARE(names->item(0)->text(), msg("MESSAGE_ALL"));
        for (int i = 1; i < names->count(); ++i)
            QCOMPARE(names->item(i)->checkState(), Qt::Unchecked);
        // The "all" entry ticks and unticks every entry.
        names->setCurrentRow(0);
        names->item(0)->setCheckState(Qt::Checked);
        for (int i = 1; i < names->count(); ++i)
            QCOMPARE(names->item(i)->checkState(), Qt::Checked);
        names->item(0)->setCheckState(Qt::Unchecked);
        // Unticking All clears every entry again; row 2 stands for them all.
        QCOMPARE(names->item(2)->checkState(), Qt::Unchecked);
        // The current row is set before each tick, as a user's click would set it.
        names->setCurrentRow(1);
        names->item(1)->setCheckState(Qt::Checked);
        names->item(2)->setCheckState(Qt::Checked);
        tickedForms << forms->item(1)->text() << forms->item(2)->text();

        // "No" changes nothing.
        p.answers = {QMessageBox::No};
        // The queued No answers the confirmation, so only T003's main-form grant row remains.
        form.bntAuthorizeClick();
        QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserRight WHERE userno = 'T003'"))
                     .toInt(),
                 1);
        QCOMPARE(p.shown.last().text, QStringLiteral("T003") + msg("MESSAGE_USERRIGHT_AUTHORIZE"));
        QCOMPARE(p.shown.last().icon, QMessageBox::Question);
        // The second click, with the No used up, saves and reports success.
        form.bntAuthorizeClick();
        QCOMPARE(p.lastText(), msg("MESSAGE_USERRIGHT_OK"));
    }
    // The ticks are saved as rows with no formid and value 1: the two ticked forms plus every show
    // = 1 form. With three always-shown forms, that makes five rows.
    QCOMPARE(TestDb::scalar(
                 db, QStringLiteral("SELECT COUNT(*) FROM UserRight WHERE userno = 'T003' AND formid IS "
                                    "NULL AND userright = '1'"))
                 .toInt(),
             2 + always);
    // The main-form grant survives.
    QCOMPARE(TestDb::scalar(
                 db, QStringLiteral("SELECT userright FROM UserRight WHERE userno = 'T003' AND formid = 1"))
                 .toString(),
             QStringLiteral("1"));
    // Opening again shows what was granted.
    TFrmUserRightList again(nullptr, QStringLiteral("T003"));
    auto *names = again.findChild<QListWidget *>(QStringLiteral("ckbName"));
    auto *forms = again.findChild<QListWidget *>(QStringLiteral("ckbNo"));
    QStringList shown;
    for (int i = 1; i < names->count(); ++i)
        if (names->item(i)->checkState() == Qt::Checked)
            shown << forms->item(i)->text();
    // Reopening ticks exactly the two saved forms, in list order, and none of T004's.
    QCOMPARE(shown, tickedForms);
}

void TestLogin::adminPropertyPicksByNumberOrNameAndOpensTheEmployee()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::addUser(db, QStringLiteral("T005"), QStringLiteral("Sun"), QStringLiteral("pw"));
    TestDb::addUser(db, QStringLiteral("T006"), QStringLiteral("Sun"), QStringLiteral("pw"));
    RecordingPresenter p;
    QStringList openedKeys;
    // Stands in for each opened dialog. It records the employee number the dialog was opened on,
    // or -1 in new mode, and returns Rejected as if cancelled.
    p.onDialog = [&openedKeys](QDialog *d) {
        auto *employee = qobject_cast<TFrmAddEmployee *>(d);
        openedKeys << (employee->isNewMode()
                           ? QStringLiteral("-1")
                           : employee->adoEmployee()->asString(QStringLiteral("EmployeeNO")));
        return int(QDialog::Rejected);
    };
    TFrmAdminProperty form;
    TRColComboBox *picker = form.picker();
    // In number mode column 0 holds the number, and admin comes first.
    QCOMPARE(picker->columnText(0, 0), QStringLiteral("admin"));

    // Edit with nothing picked shows MESSAGE_SELECTRECORD and opens no dialog.
    form.btnEditClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SELECTRECORD")});
    QVERIFY(p.dialogNames.isEmpty());

    // The row is found by the number in column 0.
    picker->setCurrentIndex(picker->ColumnsIndexOf(0, QStringLiteral("T006")));
    QCOMPARE(form.pickedEmployeeNo(), QStringLiteral("T006"));

    // By name: the first column is the name, the number is the second; two people may share a name.
    form.findChild<QRadioButton *>(QStringLiteral("rbEmpName"))->click();
    // In name mode the two Sun rows stay separate: row 1 is T005 and row 2 is T006, so picking row
    // 2 by a shared name still gives T006.
    QCOMPARE(picker->columnText(1, 1), QStringLiteral("T005"));
    picker->setCurrentIndex(2);
    QCOMPARE(form.pickedEmployeeNo(), QStringLiteral("T006"));
    form.btnEditClick();
    // Editing opens the employee form under the name FrmAddEmployee_Admin on T006. New opens
    // FrmAddEmployee in new mode, recorded as -1.
    QCOMPARE(p.dialogNames, QStringList{QStringLiteral("FrmAddEmployee_Admin")});

    form.btnNewClick();
    QCOMPARE(p.dialogNames.last(), QStringLiteral("FrmAddEmployee"));
    QCOMPARE(openedKeys, (QStringList{QStringLiteral("T006"), QStringLiteral("-1")}));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
