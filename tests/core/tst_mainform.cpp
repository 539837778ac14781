/*
 * Exercises the main window and the database backup from the outside: which rights-governed
 * buttons a signed-in user may use after logging out and back in, the new-request banner, the
 * status-bar notice and web link, the help manual, the meter reminder at start-up, and
 * `DatabaseBackup::run` on SQLite files that other connections hold or have left behind. Each test
 * builds a fresh data module through `TestDb` and a `RecordingPresenter`, which records every
 * dialog, message box, file choice and URL the form raises and answers them through `onDialog`,
 * `fileNames` and `urlOpens`. `init` points `KARV_HOME` at a private temporary folder and clears
 * the connection settings before any form is built, and `cleanup` tears the data module down, so
 * no test sees another's user, settings or database path. The SQLite helpers in the anonymous
 * namespace open the library directly, acting as a second program on the same file or inspecting a
 * finished copy on its own.
 */
#include "core/forms/unt_FrmAdminProperty.h"
#include "core/forms/unt_FrmLogin.h"
#include "core/forms/unt_FrmMain.h"
#include "data/DatabaseBackup.h"
#include "data/DbTime.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/schema/NewDatabase.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using FormDriver::msg;

namespace
{

// A user who may sign in, with the main-form functions `granted` and every other one withheld.
void addUserWithRights(QSqlDatabase db, const QString &no, const QString &name, const QString &password,
                       const QList<int> &granted)
{
    // Creates the user, then writes one rights row for each of the twelve main-form functions. A
    // right is granted only when its id is in `granted`.
    TestDb::addUser(db, no, name, password);
    // Every id from 1 to 12 gets a row, so a withheld function is stored as "2" rather than left
    // absent. For example, `{1, 10}` writes "1" for ids 1 and 10 and "2" for the other ten.
    for (int id = 1; id <= 12; ++id)
        TestDb::grant(db, no, id, granted.contains(id) ? QStringLiteral("1") : QStringLiteral("2"));
}

// Lists the governed buttons that are enabled, in the order `TFrmMain::governed()` gives them.
// This lets a plain list comparison check both the set of buttons and their order.
QStringList enabledButtons(const TFrmMain &form)
{
    QStringList names;
    for (const TFrmMain::Governed &g : TFrmMain::governed())
        if (form.button(g.control)->isEnabled())
            names << QLatin1String(g.control);
    return names;
}

// The full list in the same order, which is what an administrator with every right should see from
// `enabledButtons`.
QStringList allButtons()
{
    QStringList names;
    for (const TFrmMain::Governed &g : TFrmMain::governed())
        names << QLatin1String(g.control);
    return names;
}

// Answers the login dialog of "Log out": types the credentials and presses Login, or presses Exit.
std::function<int(QDialog *)> answerLogin(const QString &name, const QString &password, bool *mainHidden,
                                          const TFrmMain *main)
{
    // Captures by value, so `mainHidden` and `main` must outlive the dialog call. It first records
    // whether the main window was hidden while the login dialog was up.
    return [=](QDialog *d) {
        *mainHidden = !main->isVisible();
        // An empty name means "give up": the Exit button is pressed instead of Login.
        if (name.isEmpty()) {
            d->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        } else {
            d->findChild<QComboBox *>(QStringLiteral("edtUserName"))->setEditText(name);
            d->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
            d->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        }
        // Hands back whatever result the button click left on the dialog, which the presenter uses
        // as the dialog's outcome.
        return d->result();
    };
}

QLabel *statusLabel(const TFrmMain &form, const char *name)
{
    // Looks the label up by object name among the status bar's descendants. The result is null if
    // no such label exists.
    return form.statusBar()->findChild<QLabel *>(QLatin1String(name));
}

// A karv database in a file, open as the program opens it (WAL mode), with `rows` rows of 4 KB more
// so that its copy runs through many pages.
QSqlDatabase fileDatabase(const QString &path, const QString &connection, int rows)
{
    NewDatabase::createSqlite(path, QStringLiteral("pw"));
    ConnectionOptions o;
    o.driver = QStringLiteral("sqlite");
    o.database = path;
    QSqlDatabase db = openConnection(o, connection);
    // The connection is prepared the same way the program prepares its own, so journal and locking
    // behaviour match what the backup meets in use.
    Dialect::forDatabase(db)->prepareConnection(db);
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE filler (x BLOB)"));
    // The recursive query counts i from 1 while i is below `:rows` and inserts one 4000-byte
    // random blob per value. With rows = 3 it inserts three blobs. With rows = 0 the anchor row
    // still yields one blob.
    q.prepare(QStringLiteral("INSERT INTO filler (x) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                             "FROM n WHERE i < :rows) SELECT randomblob(4000) FROM n"));
    q.bindValue(QStringLiteral(":rows"), rows);
    // A failed fill only warns: the caller still gets the open connection.
    if (!q.exec())
        qWarning() << q.lastError().text();
    return db;
}

// A SQLite connection of another program, by the library's own calls.
struct RawSqlite {
    // Raw handle owned by this object and closed in the destructor.
    sqlite3 *h = nullptr;
    explicit RawSqlite(const QString &path)
    {
        // Opens read-write and creates the file if it is not there yet, so it can also make a
        // fresh database at `path`.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        // Waits up to five seconds on a lock held by the other connection instead of failing at
        // once with SQLITE_BUSY.
        sqlite3_busy_timeout(h, 5000);
    }
    ~RawSqlite() { sqlite3_close(h); }
    // Runs SQL with no row callback. It returns true only on SQLITE_OK, so a busy or failed
    // statement reads as false.
    bool exec(const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// What a copy says of itself, opened on its own: "ok" when sound.
QString quickCheck(const QString &path)
{
    sqlite3 *h = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    // When open, prepare or step gave no text, SQLite's own error message becomes the answer, so a
    // failed check never reads as "ok".
    if (result.isEmpty())
        result = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_close(h);
    return result;
}

// Runs one counting query on a separate connection and returns its first column. It returns -1
// when the statement cannot be prepared or yields no row.
qint64 rowsIn(const QString &path, const char *sql)
{
    RawSqlite copy(path);
    sqlite3_stmt *q = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(copy.h, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return n;
}

// Every permission bit for group and others. A backup with none of these set can be read only by
// its owner.
const QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;

// Includes hidden files, so a dot-prefixed partial copy left beside the target is counted. Names
// are sorted, which keeps comparisons stable.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot is one test. The `_data` slots supply rows, most of them one per database engine
// through `TestDb::engineData`. The tests that work on database files and journals run on SQLite
// alone.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Set once before any test, so every password the tests store or verify is hashed at the
    // lowest cost.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    void init()
    {
        QVERIFY(m_home.isValid());
        // Points the program's home at this object's temporary folder, so `connection.ini` is read
        // from there.
        qputenv("KARV_HOME", m_home.path().toUtf8());
        // Removes a `weblink` or other setting an earlier test wrote, so each form starts with no
        // connection settings.
        QFile::remove(m_home.filePath(QStringLiteral("connection.ini")));
        // One test sets `DatabasePath` to its own file, so the path is cleared before every test.
        DatabasePath.clear();
    }
    // Destroys the data module after every test, so the next `createDataModule` starts on an empty
    // database with the administrator signed in.
    void cleanup() { TestDb::destroyDataModule(); }

    void logOutAndInAppliesTheNewUsersRightsAtOnce_data() { TestDb::engineData(); }
    void logOutAndInAppliesTheNewUsersRightsAtOnce();
    void administratorGrantsRightsThenTheEmployeeLogsIn_data() { TestDb::engineData(); }
    void administratorGrantsRightsThenTheEmployeeLogsIn();
    void bannerCountsNewRequestsAndFollowsRightSeven_data() { TestDb::engineData(); }
    void bannerCountsNewRequestsAndFollowsRightSeven();
    // Adds its own notice columns on top of the engine column.
    void noticeLineSplitsAtTheFirstColon_data();
    void noticeLineSplitsAtTheFirstColon();
    void governedButtonsOpenTheirFormsAndCheckTheRightAgain_data() { TestDb::engineData(); }
    void governedButtonsOpenTheirFormsAndCheckTheRightAgain();
    void backupCopiesTheOpenDatabase();
    void backupFailureLeavesDatabaseAndTargetAlone_data() { TestDb::engineData(); }
    void backupFailureLeavesDatabaseAndTargetAlone();
    void backupFinishesWhileAnotherSeatWrites();
    void backupClearsStaleJournalsButNotThoseOfADatabaseInUse();
    void backupCancelledOrSpoiledLeavesNoFile_data();
    void backupCancelledOrSpoiledLeavesNoFile();
    void backupCancelOnTheProgressDialogWritesNothing();
    void helpOpensTheManualAndLabelThreeFollowsTheSetting_data() { TestDb::engineData(); }
    void helpOpensTheManualAndLabelThreeFollowsTheSetting();
    void meterReminderOnlyWithRightFourAndMetersDue_data();
    void meterReminderOnlyWithRightFourAndMetersDue();

private:
    // Shared home folder. It lives as long as the test object, so files written in one test remain
    // until `init` removes them.
    QTemporaryDir m_home;
};

void TestMainForm::logOutAndInAppliesTheNewUsersRightsAtOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    addUserWithRights(db, QStringLiteral("T001"), QStringLiteral("Wang"), QStringLiteral("pw1"), {1, 10});
    RecordingPresenter p;
    TFrmMain form;
    QCOMPARE(form.objectName(), QStringLiteral("FrmMain"));
    form.show();
    // The administrator signed in at creation holds every right, so every governed button starts
    // enabled.
    QCOMPARE(enabledButtons(form), allButtons());
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("lbAllowToWo_Gen"))->isVisible());
    const QString adminName =
        TestDb::scalar(db, QStringLiteral("SELECT FirstName FROM base_employees WHERE EmployeeNO = 'admin'"))
            .toString();
    // Panel 0 joins the login label with the signed-in user's first name, read here from the
    // database rather than assumed.
    QCOMPARE(form.panel(0)->text(), ShowMessage->LoginLabel + adminName);
    QCOMPARE(form.windowTitle(), QStringLiteral("Main Form"));

    bool hidden = false;
    p.onDialog = answerLogin(QStringLiteral("T001"), QStringLiteral("pw1"), &hidden, &form);
    form.sbLogOffClick();
    // The main window was hidden while the login dialog was shown and is visible again afterwards.
    QVERIFY(hidden);
    QVERIFY(form.isVisible());
    QCOMPARE(CurrentUser.EmployeeNO, QStringLiteral("T001"));
    // T001 holds only rights 1 and 10, so only Work Orders and Reports stay enabled.
    QCOMPARE(enabledButtons(form),
             (QStringList{QStringLiteral("btnWorkOrders"), QStringLiteral("btnReports")}));
    // Without right 7 the request banner is hidden.
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("lbAllowToWo_Gen"))->isVisible());
    QCOMPARE(form.panel(0)->text(), ShowMessage->LoginLabel + QStringLiteral("Wang"));
    // Disabled buttons stay in view.
    QVERIFY(form.button("SpeedButton12")->isVisible());

    // Log out and give up: the main window closes.
    p.onDialog = answerLogin(QString(), QString(), &hidden, &form);
    // Pressing Exit in the login dialog closes the main window without any message box.
    form.sbLogOffClick();
    QVERIFY(!form.isVisible());
    QVERIFY(p.shown.isEmpty());
}

void TestMainForm::administratorGrantsRightsThenTheEmployeeLogsIn()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("base_employees"),
                   {{QStringLiteral("EmployeeNO"), QStringLiteral("T010")},
                    {QStringLiteral("FirstName"), QStringLiteral("Gao")},
                    {QStringLiteral("Category"), QStringLiteral("1")},
                    {QStringLiteral("UserID"), QStringLiteral("T010")}});
    RecordingPresenter p;
    TFrmMain form;
    form.show();
    // Administration: pick the employee, start the authorisation, give a password and two rights.
    p.onDialog = [](QDialog *d) {
        if (d->objectName() == QLatin1String("FrmAdminProperty")) {
            auto *admin = static_cast<TFrmAdminProperty *>(d);
            // Selects the row whose column 0 holds "T010", then starts editing that employee,
            // which opens the nested dialog below.
            admin->picker()->setCurrentIndex(admin->picker()->ColumnsIndexOf(0, QStringLiteral("T010")));
            admin->btnEditClick();
        } else if (d->objectName() == QLatin1String("FrmAddEmployee_Admin")) {
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edtPassword")),
                             QStringLiteral("gao-pw"));
            auto *rights = d->findChild<QListWidget *>(QStringLiteral("ckbRights"));
            rights->item(0)->setCheckState(Qt::Checked); // Work Orders
            // List rows are zero-based, so rows 0 and 9 are rights 1 and 10.
            rights->item(9)->setCheckState(Qt::Checked); // Reports
            d->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        }
        return int(QDialog::Rejected);
    };
    form.button("SpeedButton12")->click();
    QCOMPARE(p.dialogNames,
             (QStringList{QStringLiteral("FrmAdminProperty"), QStringLiteral("FrmAddEmployee_Admin")}));
    // The save reports its success once, and no other message is shown.
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});

    bool hidden = false;
    p.onDialog = answerLogin(QStringLiteral("T010"), QStringLiteral("gao-pw"), &hidden, &form);
    form.sbLogOffClick();
    QVERIFY(form.isVisible());
    // The rights the administrator just saved take effect as soon as T010 logs in.
    QCOMPARE(enabledButtons(form),
             (QStringList{QStringLiteral("btnWorkOrders"), QStringLiteral("btnReports")}));
}

void TestMainForm::bannerCountsNewRequestsAndFollowsRightSeven()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    {
        TFrmMain form;
        form.show();
        // No new requests: "[0]" and the text, shown whenever right 7 is held.
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbAllowToWo_Gen"))->text(),
                 QStringLiteral("[0]") + msg("MESSAGE_WOREQUEST_OPENINFOR"));
    }
    int n = 0;
    // Four requests numbered R1 to R4. Statuses {1, 1, 2, 8} give a banner count of 2, so only the
    // two rows with status 1 count as new.
    for (int status : {1, 1, 2, 8})
        TestDb::insert(db, QStringLiteral("wo_WORequest"),
                       {{QStringLiteral("RequestNo"), QStringLiteral("R%1").arg(++n)},
                        {QStringLiteral("RequestStatus"), status}});
    // A second form is built after the inserts, and its banner shows the new count.
    TFrmMain form;
    form.show();
    auto *banner = form.findChild<QLabel *>(QStringLiteral("lbAllowToWo_Gen"));
    QCOMPARE(banner->text(), QStringLiteral("[2]") + msg("MESSAGE_WOREQUEST_OPENINFOR"));
    QTest::mouseClick(banner, Qt::LeftButton);
    // Clicking the banner opens the request list when this build registers its form, and otherwise
    // shows one message.
    if (FormRegistry::has(QStringLiteral("TFrmWorkOrderRequestList")))
        QCOMPARE(p.dialogNames.size(), 1);
    else
        QCOMPARE(p.shown.size(), 1); // "not available yet"
    QVERIFY(form.isVisible());

    // Reached without right 7: refused, nothing opens.
    addUserWithRights(db, QStringLiteral("T002"), QStringLiteral("Li"), QStringLiteral("pw"), {1});
    // Signs T002 in without building a new form, so the click handler itself must check right 7.
    QVERIFY(dm->VerifyUser(QStringLiteral("T002"), QStringLiteral("pw")));
    p.shown.clear();
    p.dialogNames.clear();
    form.lbAllowToWo_GenClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_NOAHTHORISE")});
    QVERIFY(p.dialogNames.isEmpty());
}

// Each row gives a notice text and the two status-bar labels expected from it. Only the first
// colon splits the text, so later colons stay in Label3.
void TestMainForm::noticeLineSplitsAtTheFirstColon_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("notice");
            QTest::addColumn<QString>("label4");
            QTest::addColumn<QString>("label3");
        },
        [](const TestDb::EngineRow &row) {
            row("two colons") << "karv CMMS:Version 1.0: build 7"
                              << "karv CMMS"
                              << "Version 1.0: build 7";
            row("no colon") << "karv CMMS"
                            << ""
                            << "karv CMMS";
        });
}

void TestMainForm::noticeLineSplitsAtTheFirstColon()
{
    QFETCH(QString, engine);
    QFETCH(QString, notice);
    QFETCH(QString, label4);
    QFETCH(QString, label3);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    QSqlQuery q(db);
    // Overwrites the notice message in the message table before the message service is rebuilt.
    q.prepare(QStringLiteral("UPDATE sys_multiMessage SET engCaption = :t WHERE MsgNO = 'MESSAGE_BANQUAN'"));
    q.bindValue(QStringLiteral(":t"), notice);
    QVERIFY(q.exec());
    delete ShowMessage;
    ShowMessage = new TShowMessage(db); // the message table is read once, when the service is made
    // The new service needs its language set again before the form reads from it.
    ShowMessage->SetLanguage(2);
    RecordingPresenter p;
    TFrmMain form;
    form.show();
    QCOMPARE(statusLabel(form, "Label4")->text(), label4);
    QCOMPARE(statusLabel(form, "Label3")->text(), label3);
    // Label3 is placed 224 pixels past Label4's width. For example, if Label4 is 80 wide, Label3
    // starts at x = 304.
    QCOMPARE(statusLabel(form, "Label3")->x(), statusLabel(form, "Label4")->width() + 224);
}

void TestMainForm::governedButtonsOpenTheirFormsAndCheckTheRightAgain()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    TFrmMain form;
    form.show();
    // Every button shows its icon at the button's one icon size, none at the style's small size.
    for (const TFrmMain::Governed &g : TFrmMain::governed()) {
        const QAbstractButton *b = form.button(g.control);
        // The icon's best size at the button's icon size equals that size, so the icon fills the
        // button rather than being drawn at a smaller pixmap.
        QCOMPARE(b->icon().actualSize(b->iconSize()), b->iconSize());
    }
    bool hiddenMeanwhile = true;
    // The flag stays true only if the main window was hidden each time a dialog was shown.
    p.onDialog = [&form, &hiddenMeanwhile](QDialog *) {
        hiddenMeanwhile = hiddenMeanwhile && !form.isVisible();
        return int(QDialog::Rejected);
    };
    // Buttons whose forms exist in this build, each with the object name of the dialog it should
    // open.
    const std::pair<const char *, const char *> opened[] = {
        {"sbtnEmployee", "FrmEmployee"},
        {"btnPreventive", "FrmPreventiveMaintenance"},
        {"SpeedButton12", "FrmAdminProperty"},
        {"SpeedButton3", "FrmChangePassWord"},
    };
    // Each click opens exactly its own dialog, and the main window is shown again afterwards.
    for (const auto &[button, dialog] : opened) {
        p.dialogNames.clear();
        form.button(button)->click();
        QCOMPARE(p.dialogNames, QStringList{QLatin1String(dialog)});
        QVERIFY(form.isVisible());
    }
    QVERIFY(hiddenMeanwhile);
    QVERIFY(p.shown.isEmpty());

    // A function whose form is not in this build says so and the window stays.
    for (const TFrmMain::Governed &g : TFrmMain::governed()) {
        // Function 12 and every function with a registered form are skipped. The rest must report
        // that they are unavailable with an Information box.
        if (g.formId == 12 || FormRegistry::has(QLatin1String(g.formClass)))
            continue;
        p.shown.clear();
        form.button(g.control)->click();
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.first().icon, QMessageBox::Information);
        QVERIFY(form.isVisible());
    }

    // A right withdrawn while the window is shown counts at the click.
    addUserWithRights(db, QStringLiteral("T003"), QStringLiteral("Zhao"), QStringLiteral("pw"), {5});
    QVERIFY(dm->VerifyUser(QStringLiteral("T003"), QStringLiteral("pw")));
    // Withdraws every right from T003 after sign-in. The buttons were enabled under the old
    // rights, so only a check at click time can refuse.
    QSqlQuery(db).exec(QStringLiteral("UPDATE UserRight SET userright = '2' WHERE userno = 'T003'"));
    p.shown.clear();
    p.dialogNames.clear();
    form.sbtnEmployeeClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_NOAHTHORISE")});
    QVERIFY(p.dialogNames.isEmpty());
    // The refusal also disables the button.
    QVERIFY(!form.button("sbtnEmployee")->isEnabled());
}

void TestMainForm::backupCopiesTheOpenDatabase()
{
    // SQLite only: it copies the database file and reads the copy back as SQLite.
    QSqlDatabase db = TestDb::createDataModule(QStringLiteral("sqlite"), 2);
    addUserWithRights(db, QStringLiteral("T004"), QStringLiteral("Qian"), QStringLiteral("pw"), {1});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    {
        // A file with that name already exists, so the backup must replace it rather than refuse.
        QFile old(target); // an older file under the chosen name is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    RecordingPresenter p;
    TFrmMain form;
    // The presenter answers the save-file question with this path.
    p.fileNames = {target};
    form.sbBackupClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_DB_BACKUPOK")});
    QVERIFY(dir.isValid());
    // Only the copy is left in the folder: no journal, lock file or partial copy.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copy.db")});
    {
        QSqlDatabase copy =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backupCopy"));
        copy.setDatabaseName(target);
        // Opens the copy read-only so comparing it cannot change it.
        copy.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(copy.open());
        for (const char *table :
             {"base_employees", "UserRight", "sys_multiMessage", "sys_NormalControlLanguage"}) {
            const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
            // Row counts of these tables match between the live database and its copy.
            QCOMPARE(TestDb::scalar(copy, count).toInt(), TestDb::scalar(db, count).toInt());
        }
        QCOMPARE(TestDb::scalar(
                     copy, QStringLiteral("SELECT FirstName FROM base_employees WHERE EmployeeNO = 'T004'"))
                     .toString(),
                 QStringLiteral("Qian"));
        copy.close();
    }
    // Called after the block has destroyed `copy`, as Qt requires before a connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("backupCopy"));
}

void TestMainForm::backupFailureLeavesDatabaseAndTargetAlone()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    const int employees = TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")).toInt();
    RecordingPresenter p;
    TFrmMain form;

    // Cancelled: nothing happens.
    form.sbBackupClick();
    QVERIFY(p.shown.isEmpty());

    // A place that cannot be written.
    QTemporaryDir dir;
    // The parent folders do not exist, so the copy cannot be written there.
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/copy.db"));
    p.fileNames = {nowhere};
    form.sbBackupClick();
    QCOMPARE(p.shown.size(), 1);
    // The failure message starts with the fixed backup-failed text, with a reason after it.
    QVERIFY(p.lastText().startsWith(msg("MESSAGE_DB_BACKUPFAIL")));
    QVERIFY(!QFileInfo::exists(nowhere));
    QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")).toInt(), employees);

    // The database file in use is never the target.
    const QString inUse = dir.filePath(QStringLiteral("karv.db"));
    {
        QFile f(inUse);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the database in use");
    }
    QString why;
    // The source path and the target path are the same, so the run must fail with a reason and
    // write nothing.
    QCOMPARE(DatabaseBackup::run(db, dm->dialect(), inUse, inUse, {}, &why), BackupResult::Failed);
    QVERIFY(!why.isEmpty());
    QFile f(inUse);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file keeps its exact bytes, so it was neither truncated nor replaced.
    QCOMPARE(f.readAll(), QByteArray("the database in use"));
}

// The tests below are SQLite's: they are about the database file, its journals and the seats that
// write the same file (a server's seats never share a file; pg_dump reads one snapshot by itself).

void TestMainForm::backupFinishesWhileAnotherSeatWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karv.db"));
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    QSqlDatabase db = fileDatabase(path, QStringLiteral("busySeat"), 3000); // about 12 MB
    const int before = TestDb::count(db, QStringLiteral("SELECT COUNT(*) FROM filler"));

    // Another seat commits as fast as it can for at most eight seconds.
    std::atomic<bool> stop{false}, gaveUp{false};
    std::atomic<int> commits{0};
    // The second connection inserts 100-byte rows in a loop and gives up after eight seconds if it
    // is never told to stop.
    std::thread seat([&] {
        RawSqlite other(path);
        QElapsedTimer t;
        t.start();
        while (!stop) {
            if (t.elapsed() > 8000) {
                gaveUp = true;
                break;
            }
            if (other.exec("INSERT INTO filler (x) VALUES (randomblob(100))"))
                ++commits;
        }
    });
    // Waits until at least five commits have landed, so the writer is already busy when the backup
    // starts.
    while (commits < 5 && !gaveUp)
        QThread::msleep(1);
    QString why;
    QElapsedTimer took;
    took.start();
    // No progress callback is given, so the run cannot be cancelled.
    const BackupResult result =
        DatabaseBackup::run(db, *Dialect::forDatabase(db), path, target, BackupProgress(), &why);
    // Read before `stop` is set: if the writer had already given up, the backup took longer than
    // its eight seconds.
    const bool seatWasWriting = !gaveUp;
    stop = true;
    seat.join();
    QVERIFY2(result == BackupResult::Done, qPrintable(why));
    QVERIFY2(
        seatWasWriting,
        qPrintable(QStringLiteral("the copy took %1 ms, until the other seat stopped").arg(took.elapsed())));
    // The finished copy passes SQLite's own check when opened on its own.
    QCOMPARE(quickCheck(target), QStringLiteral("ok"));
    // The writer only adds rows, so the copy has at least as many filler rows as the start.
    QVERIFY(rowsIn(target, "SELECT COUNT(*) FROM filler") >= before);
    // The backup file has no group or other permissions.
    QCOMPARE(QFileInfo(target).permissions() & kGroupOrOthers, QFileDevice::Permissions());
    db.close();
}

void TestMainForm::backupClearsStaleJournalsButNotThoseOfADatabaseInUse()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karv.db"));
    // With rows = 0 the fill adds only the single anchor row, so the source stays small.
    QSqlDatabase db = fileDatabase(path, QStringLiteral("staleSource"), 0);
    const auto dialect = Dialect::forDatabase(db);
    const qint64 employees = rowsIn(path, "SELECT COUNT(*) FROM base_employees");

    // An older file of the chosen name whose program was killed: its journal was never folded in.
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    {
        const QString older = dir.filePath(QStringLiteral("older.db"));
        RawSqlite other(older);
        // Turning off automatic checkpoints keeps the insert in the -wal file, so the main file
        // alone does not hold the table.
        QVERIFY(other.exec("PRAGMA journal_mode = WAL") && other.exec("PRAGMA wal_autocheckpoint = 0") &&
                other.exec("CREATE TABLE recipes (name TEXT)") &&
                other.exec("INSERT INTO recipes (name) VALUES ('soup')"));
        // Copies the main file and its -wal and -shm files to the target's names, which makes the
        // target look like a database with a journal that was never folded in.
        for (const char *suffix : {"", "-wal", "-shm"})
            QVERIFY(QFile::copy(older + QLatin1String(suffix), target + QLatin1String(suffix)));
    }
    QString why;
    QCOMPARE(DatabaseBackup::run(db, *dialect, path, target, {}, &why), BackupResult::Done);
    // The backup removed the leftover journal files rather than reading them.
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("-shm")));
    QCOMPARE(rowsIn(target, "SELECT COUNT(*) FROM base_employees"), employees);
    // The copy holds the source's rows and not the old file's table, so the stale journal was not
    // applied to it.
    QCOMPARE(rowsIn(target, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'recipes'"), 0);

    // A database that a program holds open is no litter: refused, and left as it is.
    const QString live = dir.filePath(QStringLiteral("live.db"));
    // Stays open until the test ends, holding the database in WAL mode while the backup is asked
    // to replace it.
    RawSqlite inUse(live);
    QVERIFY(inUse.exec("PRAGMA journal_mode = WAL") && inUse.exec("CREATE TABLE recipes (name TEXT)"));
    const QByteArray liveBefore = TestFiles::readAll(live);
    // Refused with a reason that says the file is in use.
    QCOMPARE(DatabaseBackup::run(db, *dialect, path, live, {}, &why), BackupResult::Failed);
    QVERIFY2(why.contains(QStringLiteral("in use")), qPrintable(why));
    QVERIFY(QFileInfo::exists(live + QStringLiteral("-wal")));
    // The live file's bytes and its -wal file are both left as they were.
    QCOMPARE(TestFiles::readAll(live), liveBefore);
    db.close();
}

void TestMainForm::backupCancelledOrSpoiledLeavesNoFile_data()
{
    // When `spoil` is true the copy is damaged just before it is checked. Otherwise the run is
    // cancelled at its first progress report.
    QTest::addColumn<bool>("spoil");
    QTest::newRow("cancelled at its first report") << false;
    QTest::newRow("spoiled before its check") << true;
}

void TestMainForm::backupCancelledOrSpoiledLeavesNoFile()
{
    QFETCH(bool, spoil);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karv.db"));
    QSqlDatabase db = fileDatabase(path, QStringLiteral("spoiledSource"), 500);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("copy.db"));
    TestFiles::write(target, "an older backup");

    int reports = 0;
    // Returning false from the callback stops the run. Returning true lets it continue.
    const BackupProgress progress = [&](qint64 done, qint64 total) {
        ++reports;
        if (!spoil)
            return false;
        // Complete: the copy is garbled past its first page before it is checked.
        if (done == total && total > 0) {
            // The unfinished copy is a hidden file named after the target, in the target's folder.
            const QStringList partial =
                QDir(out.path()).entryList({QStringLiteral(".copy.db.*")}, QDir::Files | QDir::Hidden);
            if (partial.size() == 1) {
                QFile f(out.filePath(partial.first()));
                if (f.open(QIODevice::ReadWrite) && f.seek(4096))
                    f.write(QByteArray(int(f.size()) - 4096, '\x5a'));
            }
        }
        return true;
    };
    QString why;
    const BackupResult result =
        DatabaseBackup::run(db, *Dialect::forDatabase(db), path, target, progress, &why);
    QVERIFY(reports > 0);
    if (spoil) {
        QCOMPARE(result, BackupResult::Failed);
        // A damaged copy fails with a reason that mentions the check, rather than being kept.
        QVERIFY2(why.contains(QStringLiteral("check")), qPrintable(why));
    } else {
        QCOMPARE(result, BackupResult::Cancelled);
    }
    // In both cases the partial copy is gone, and the older backup still holds its original text.
    QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("copy.db")});
    QCOMPARE(TestFiles::readAll(target), QByteArray("an older backup"));
    db.close();
}

void TestMainForm::backupCancelOnTheProgressDialogWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karv.db"));
    // Builds the file database, then closes and removes its connection so the data module can open
    // the same file through its own.
    fileDatabase(path, QStringLiteral("cancelSource"), 500).close();
    QSqlDatabase::removeDatabase(QStringLiteral("cancelSource"));
    ConnectionOptions o;
    o.driver = QStringLiteral("sqlite");
    o.database = path;
    TestDb::destroyDataModule();
    dm = new Tdm;
    dm->connectTo(o);
    // The form backs up the file named by `DatabasePath`, so it is pointed at this database.
    DatabasePath = path;

    RecordingPresenter p;
    TFrmMain form;
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("copy.db"));
    p.fileNames = {target};
    bool pressed = false;
    // A zero-delay timer fires once an event loop runs during the backup, which is when the
    // progress dialog exists. `pressed` records that the dialog was found and cancelled.
    QTimer::singleShot(0, &form, [&form, &pressed] {
        if (auto *d = form.findChild<QProgressDialog *>(QStringLiteral("dlgBackupProgress"))) {
            d->cancel();
            pressed = true;
        }
    });
    form.sbBackupClick();
    QVERIFY(pressed);
    QVERIFY(p.shown.isEmpty()); // the user stopped it: nothing to say
    // Nothing at all is left in the target folder, not even a partial copy.
    QVERIFY(filesIn(out.path()).isEmpty());
}

void TestMainForm::helpOpensTheManualAndLabelThreeFollowsTheSetting()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    {
        TFrmMain form;
        form.button("SpeedButton2")->click();
        QCOMPARE(p.openedUrls.size(), 1);
        QVERIFY(p.openedUrls.first().isLocalFile());
        QVERIFY(p.openedUrls.first().toLocalFile().endsWith(QLatin1String("docs/index.html")));
        // The manual link points at a local `docs/index.html` that exists on disk.
        QVERIFY(QFileInfo::exists(p.openedUrls.first().toLocalFile()));
        QVERIFY(p.shown.isEmpty());
        // No browser on the desktop: the box names the manual's path.
        p.urlOpens = false;
        form.button("SpeedButton2")->click();
        QCOMPARE(p.shown.size(), 1);
        QVERIFY(p.shown.first().text.endsWith(p.openedUrls.first().toLocalFile()));
        p.urlOpens = true;
        // The failed attempt was still recorded as a second URL, so it is dropped before counting
        // again.
        p.openedUrls.removeLast();
        // No setting: no link.
        form.Label3Click();
        QCOMPARE(p.openedUrls.size(), 1);
    }
    const QString ini = m_home.filePath(QStringLiteral("connection.ini"));
    // Each link with whether it should be opened. Only the https link is expected to open.
    const std::pair<const char *, bool> links[] = {
        {"https://plant.example/karv", true}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false}};
    for (const auto &[link, valid] : links) {
        {
            // The QSettings object is destroyed at the end of this block, which writes the file
            // before the new form reads it.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("connection/weblink"), QLatin1String(link));
        }
        p.openedUrls.clear();
        // A new form is built for each link, so each one reads the setting just written.
        TFrmMain form;
        form.show();
        QTest::mouseClick(statusLabel(form, "Label3"), Qt::LeftButton);
        QCOMPARE(p.openedUrls.size(), valid ? 1 : 0);
        if (valid)
            QCOMPARE(p.openedUrls.first(), QUrl(QLatin1String(link)));
    }
}

void TestMainForm::meterReminderOnlyWithRightFourAndMetersDue_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<bool>("rightFour");
            QTest::addColumn<bool>("meterDue");
            QTest::addColumn<int>("answer");
            QTest::addColumn<QStringList>("opened");
        },
        [](const TestDb::EngineRow &row) {
            // The reminder form is opened first. The generation form follows only when the
            // reminder is accepted.
            const QStringList both{QStringLiteral("FrmForestPM"), QStringLiteral("FrmPMMeterGeneration")};
            row("due, generate") << true << true << int(QDialog::Accepted) << both;
            row("due, cancelled") << true << true << int(QDialog::Rejected) << both.mid(0, 1);
            row("nothing due") << true << false << int(QDialog::Accepted) << QStringList();
            // Without right 4 nothing opens, even though a meter is due.
            row("no right 4") << false << true << int(QDialog::Accepted) << QStringList();
        });
}

void TestMainForm::meterReminderOnlyWithRightFourAndMetersDue()
{
    QFETCH(QString, engine);
    QFETCH(bool, rightFour);
    QFETCH(bool, meterDue);
    QFETCH(int, answer);
    QFETCH(QStringList, opened);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // Stand-ins for the meter forms; they note the count they were given.
    static int givenCount = -1;
    givenCount = -1;
    // Registers factories for the two meter dialogs. The first records the `count` argument it is
    // given.
    FormRegistry::add(QStringLiteral("TFrmForestPM"), [](QWidget *parent, const QVariantMap &args) {
        givenCount = args.value(QStringLiteral("count")).toInt();
        auto *d = new QDialog(parent);
        d->setObjectName(QStringLiteral("FrmForestPM"));
        return d;
    });
    FormRegistry::add(QStringLiteral("TFrmPMMeterGeneration"), [](QWidget *parent, const QVariantMap &) {
        auto *d = new QDialog(parent);
        d->setObjectName(QStringLiteral("FrmPMMeterGeneration"));
        return d;
    });
    // One meter whose target start date is yesterday when due and thirty days ahead otherwise.
    TestDb::insert(db, QStringLiteral("pm_PMMeters"),
                   {{QStringLiteral("MeterNo"), QStringLiteral("M1")},
                    {QStringLiteral("TimeBased"), -1},
                    {QStringLiteral("PMActive"), -1},
                    {QStringLiteral("TargetStartDate"),
                     DbTime::value(QDate::currentDate().addDays(meterDue ? -1 : 30))}});
    if (!rightFour) {
        // T005 holds rights 1 to 3 but not 4, and is signed in before the form is built.
        addUserWithRights(db, QStringLiteral("T005"), QStringLiteral("Sun"), QStringLiteral("pw"), {1, 2, 3});
        QVERIFY(dm->VerifyUser(QStringLiteral("T005"), QStringLiteral("pw")));
    }
    RecordingPresenter p;
    // Only the reminder dialog gets the row's answer. Any other dialog is accepted.
    p.onDialog = [answer](QDialog *d) {
        return d->objectName() == QLatin1String("FrmForestPM") ? answer : int(QDialog::Accepted);
    };
    // Building the form alone, without showing it, runs the reminder check.
    TFrmMain form;
    QCOMPARE(p.dialogNames, opened);
    // One meter is due, so the reminder is given a count of 1.
    if (!opened.isEmpty())
        QCOMPARE(givenCount, 1);
}

// Creates the application object needed for widgets and runs every slot of `TestMainForm`.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
