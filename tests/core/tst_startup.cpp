/*
 * Tests how the program starts: where its settings folder is, how connection.ini is read, how the
 * data module's startup either connects or opens the connection dialog, and what that dialog
 * connects to, creates and writes back. init gives each test a new temporary folder, points
 * KARV_HOME at it and creates a new global data module dm and a RecordingPresenter. The presenter
 * records every message box and dialog the code shows, and it answers file choosers, input prompts
 * and dialogs from queues and callbacks that each test fills. cleanup tears these down in reverse
 * order. Tests that name a server run only when KARV_TEST_PG is set, and each uses a TestDb schema
 * of its own.
 */
#include "core/forms/unt_FrmDBConnect.h"
#include "data/Cipher.h"
#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/schema/NewDatabase.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// These start from a database file, so SQLite only; the tests that name a server use PostgreSQL.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Database creation and password checks both hash the administrator's password, so every
    // makeDatabase call and CheckUserPassword here runs at the lowest hashing cost.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    void init();
    void cleanup();

    void settingsFolderFollowsKarvHome();
    void installedProgramKeepsSettingsPerUser();
    void connectionDefaults();
    void firstStartWritesDefaultPathAndOffersDialog();
    void startsOnAnExistingDatabase();
    // Each *_data slot fills the rows that the slot after it runs once per row, read back with
    // QFETCH.
    void startFailureShowsHintAndChangesNothing_data();
    void startFailureShowsHintAndChangesNothing();
    void dialogCaptionsFollowLag_data();
    void dialogCaptionsFollowLag();
    void dialogConnectFailureKeepsDialogAndIni();
    void dialogConnectSuccessWritesPath();
    void dialogCloseAndEscapeGiveTwo();
    void dialogConnectsToServerWithoutStoringPassword();
    void wideServerPasswordConnectsFromIniAndDialog();
    void dialogNewDatabaseAsksPasswordTwice();
    void newDatabaseRefusesExistingFile();
    void customNamesAreRememberedOnlyInAnExistingFile();

private:
    QString makeDatabase(const QString &name);
    // Replaces the whole of connection.ini in the temporary folder. An empty body leaves an empty
    // file, which the "lag missing" row reads with every default.
    void writeIni(const QString &body) { TestFiles::write(m_dir->filePath("connection.ini"), body.toUtf8()); }
    QString iniPath() const { return m_dir->filePath("connection.ini"); }

    // Owns the temporary folder; resetting it deletes the folder along with every ini and database
    // file a test made there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Each test fills this presenter's queues (fileNames, inputs, onDialog) before the code under
    // test asks, and reads shown and dialogNames afterwards.
    std::unique_ptr<RecordingPresenter> m_presenter;
};

// The folder must exist before KARV_HOME names it. dm and DatabasePath are globals that the tests
// compare, so each test starts with an unconnected module and an empty path.
void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // With KARV_HOME set, Settings::folder is this folder, so connection.ini, the default karv.db
    // and Custom.ini all land in it.
    qputenv("KARV_HOME", m_dir->path().toUtf8());
    m_presenter = std::make_unique<RecordingPresenter>();
    // Deletes any module left over, for example one that a scope guard recreated; deleting a null
    // pointer does nothing.
    delete dm;
    dm = new Tdm;
    DatabasePath.clear();
}

// The data module is deleted before the folder, so it is gone before the database files it opened
// are removed.
void TestStartup::cleanup()
{
    delete dm;
    dm = nullptr;
    m_presenter.reset();
    m_dir.reset();
    qunsetenv("KARV_HOME");
}

QString TestStartup::makeDatabase(const QString &name)
{
    const QString path = m_dir->filePath(name);
    NewDatabase::createSqlite(path, "admin-test");
    return path;
}

// The nested folder does not exist yet. Settings::folder creates it and returns it with a trailing
// slash, and both file paths are built from that folder.
void TestStartup::settingsFolderFollowsKarvHome()
{
    const QString nested = m_dir->filePath("a/b");
    qputenv("KARV_HOME", nested.toUtf8());
    QCOMPARE(Settings::folder(), nested + "/");
    QVERIFY(QFileInfo(nested).isDir()); // created on first use
    QCOMPARE(Settings::connectionIniPath(), nested + "/connection.ini");
    QCOMPARE(Settings::defaultDatabasePath(), nested + "/karv.db");
}

void TestStartup::installedProgramKeepsSettingsPerUser()
{
    // An installed program (share/karv beside its bin folder, or a system program folder) keeps
    // its settings per user even when its folder is writable, as it is for root; a program run
    // from its build or a copied folder keeps them beside itself.
    const QString prefix = m_dir->filePath("prefix");
    const QString portable = m_dir->filePath("portable");
    QVERIFY(QDir().mkpath(prefix + "/bin") && QDir().mkpath(prefix + "/share/karv") &&
            QDir().mkpath(portable));
    // The scope guard puts XDG_CONFIG_HOME back on every exit, including a failed QVERIFY that
    // returns early; a null old value is restored as unset.
    const QString config = m_dir->filePath("config");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // Unset so that folderFor applies its program-folder rules; the last check shows KARV_HOME
    // overriding them.
    qunsetenv("KARV_HOME");

    // A bin folder counts as installed when share/karv sits beside it, and so do the system
    // folders, with or without a trailing slash. The prefix itself and a plain folder do not.
    QVERIFY(Settings::isInstalledProgramFolder(prefix + "/bin"));
    QVERIFY(Settings::isInstalledProgramFolder("/usr/bin"));
    QVERIFY(Settings::isInstalledProgramFolder("/usr/local/bin/"));
    QVERIFY(!Settings::isInstalledProgramFolder(portable));
    QVERIFY(!Settings::isInstalledProgramFolder(prefix));

    // A writable folder that is not installed keeps its settings beside itself. An installed or
    // missing folder uses $XDG_CONFIG_HOME/karv/, created on demand.
    QCOMPARE(Settings::folderFor(portable), portable + "/");
    QCOMPARE(Settings::folderFor(prefix + "/bin"), config + "/karv/");
    QVERIFY(QFileInfo(config + "/karv").isDir()); // created on first use
    QCOMPARE(Settings::folderFor("/usr/bin"), config + "/karv/");
    QCOMPARE(Settings::folderFor(m_dir->filePath("missing")), config + "/karv/"); // not writable
    // The tests run from the build, which keeps its settings beside the executable.
    if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        QCOMPARE(Settings::folder(), QCoreApplication::applicationDirPath() + "/");

    // KARV_HOME wins even over an installed program folder.
    qputenv("KARV_HOME", m_dir->filePath("home").toUtf8());
    QCOMPARE(Settings::folderFor(prefix + "/bin"), m_dir->filePath("home") + "/");
}

void TestStartup::connectionDefaults()
{
    // With no connection.ini there are defaults: no path or password, lag 1, SQLite, port 5432 and
    // cipher key 48260.
    Settings::Connection c = Settings::readConnection(); // no file at all
    QCOMPARE(c.path, QString());
    QCOMPARE(c.pass, QString());
    QCOMPARE(c.lag, 1);
    QCOMPARE(c.driver, QString("sqlite"));
    QCOMPARE(c.port, 5432);
    QCOMPARE(c.cipherKey, QString("48260"));

    // "abc" and "x" cannot be parsed, so lag and port keep their defaults. "Postgres" is still
    // recognised as the server driver, and cipherkey replaces the default key.
    writeIni("[connection]\nlag=abc\nport=x\ndriver=Postgres\nhost=db1\ndatabase=plant\nuser=karv\ncipherkey="
             "k9\n");
    c = Settings::readConnection();
    QCOMPARE(c.lag, 1); // not a number: the default
    QCOMPARE(c.port, 5432);
    QVERIFY(c.isPostgres());
    QCOMPARE(c.cipherKey, QString("k9"));
    // The password in clear is passed separately from the stored settings. describe(), which gives
    // the text for messages, must not contain it.
    const ConnectionOptions o = BuildConnectionString(c, "secret");
    QCOMPARE(o.driver, QString("postgres"));
    QCOMPARE(o.host, QString("db1"));
    QCOMPARE(o.database, QString("plant"));
    QCOMPARE(o.user, QString("karv"));
    QCOMPARE(o.password, QString("secret"));
    QVERIFY(!o.describe().contains("secret"));

    writeIni("[connection]\npath=/x/y.db\ndriver=oracle\n");
    // An unknown driver raises Settings::Error and does not fall back to SQLite.
    QVERIFY_THROWS_EXCEPTION(Settings::Error, Settings::readConnection());
}

void TestStartup::firstStartWritesDefaultPathAndOffersDialog()
{
    QString shownPath;
    int lagCaption = -1;
    // Records the path and caption language the dialog opens with, then cancels it by returning
    // Closed.
    m_presenter->onDialog = [&](QDialog *d) {
        shownPath = d->findChild<QLineEdit *>("edtdbpath")->text();
        // The window title alone decides the language seen: the Chinese title counts as lag 1 and
        // anything else as 2.
        lagCaption = d->windowTitle() == QString::fromUtf8("数据连接") ? 1 : 2;
        return int(TFrmDBConnect::Closed);
    };
    // No path is configured, so startup writes the default path into connection.ini and opens the
    // dialog, but it creates no database file.
    dm->DataModuleCreate();
    const QString expected = m_dir->path() + "/karv.db";
    QCOMPARE(m_presenter->dialogNames, QStringList{"FrmDBConnect"});
    QCOMPARE(shownPath, expected);
    QCOMPARE(lagCaption, 1); // no "lag": Chinese
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value("connection/path").toString(), expected);
    QVERIFY(!dm->isConnected());
    QVERIFY(m_presenter->shown.isEmpty()); // cancelling ends silently
    QVERIFY(!QFile::exists(expected));     // nothing created by looking
    QCOMPARE(DatabasePath, expected);
}

void TestStartup::startsOnAnExistingDatabase()
{
    const QString path = makeDatabase("plant.db");
    // The password is scrambled with CipherEncodeHex under the default key 48260, the form startup
    // decodes.
    writeIni(QString("[connection]\npath=%1\npass=%2\n")
                 .arg(path, QString::fromLatin1(CipherEncodeHex("pw", "48260"))));
    const QByteArray before = TestFiles::readAll(iniPath());
    // An existing database and a decodable password: startup connects without any dialog or
    // message.
    dm->DataModuleCreate();
    QVERIFY2(dm->isConnected(), qPrintable(m_presenter->texts().join("; ")));
    QVERIFY(m_presenter->shown.isEmpty());
    QVERIFY(m_presenter->dialogNames.isEmpty());
    QCOMPARE(DatabasePath, path);
    // A connected startup also sets the ShowMessage, ControlLanguage and ShowIni globals and loads
    // the company information.
    QVERIFY(ShowMessage && ControlLanguage && ShowIni);
    QCOMPARE(QFileInfo(ShowIni->fileName()).fileName(), QString("show.ini"));
    QVERIFY(!CompanyInfo.CompName.isEmpty());
    // NewDatabase::createSqlite adds exactly one employee row for admin.
    QCOMPARE(
        dm->scalar(SqlStatement("SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'admin'")).toInt(),
        1);
    QCOMPARE(TestFiles::readAll(iniPath()), before); // "pass" and "lag" are never written; "path" was there
}

void TestStartup::startFailureShowsHintAndChangesNothing_data()
{
    // Each row pairs one kind of broken start with text that the last message box must contain,
    // compared without case.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("non-hex pass") << "nonhex"
                                  << "Error: not a Hex String";
    QTest::newRow("not a database") << "textfile"
                                    << "file is not a database";
    QTest::newRow("missing table") << "notable"
                                   << "base_companyinformation";
    QTest::newRow("not a karv database") << "foreign"
                                         << "not made by karv";
    QTest::newRow("made by a newer karv") << "newer"
                                          << "is newer than this program";
    QTest::newRow("connection.ini unreadable") << "inidir"
                                               << "cannot be read";
    // The server row exists only when a test server is configured.
    if (!qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QTest::newRow("wrong server password") << "pgpassword"
                                               << "password authentication failed";
}

void TestStartup::startFailureShowsHintAndChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedText);
    // Every kind except inidir ends by writing the same ini, with path and pass lines plus any
    // server keys in extra.
    QString path = m_dir->filePath("plant.db");
    QString pass = QString::fromLatin1(CipherEncodeHex("pw", "48260"));
    QString extra;
    if (kind == "nonhex") {
        makeDatabase("plant.db");
        // Digits mixed with "zz" are not hex, so decoding the password fails on a good database
        // file.
        pass = "12zz34";
    } else if (kind == "textfile") {
        // A text file under the database's name; its bytes are compared at the end to show startup
        // left it unchanged.
        TestFiles::write(path, QByteArray("This is a letter, not a database.\n").repeated(200));
    } else if (kind == "notable") {
        makeDatabase("plant.db");
        // Each setup opens its own named connection and empties the handle before removeDatabase,
        // so no handle still uses the connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("DROP TABLE base_companyinformation"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("drop");
    } else if (kind == "newer") {
        makeDatabase("plant.db");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Raising the stored schema version makes the file look as if a newer karv wrote it.
        QVERIFY(QSqlQuery(db).exec("UPDATE karv_schema SET version = version + 1"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("newer");
    } else if (kind == "foreign") {
        // A valid SQLite file with one unrelated table and no karv tables.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE recipes (name TEXT)"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("foreign");
    } else if (kind == "pgpassword") {
        const auto o = TestDb::pgOptions();
        // The password is wrong for the server; extra adds the server's keys under the same path
        // and pass lines.
        pass = QString::fromLatin1(CipherEncodeHex("certainly-wrong", "48260"));
        extra = QString("driver=postgres\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n")
                    .arg(o.value("host"), o.value("port"), o.value("dbname"), o.value("user"));
    }
    if (kind == "inidir") {
        makeDatabase("plant.db");
        // A folder named connection.ini makes the ini unreadable while the database itself is
        // fine.
        QVERIFY(QDir(m_dir->path()).mkdir("connection.ini"));
    } else {
        writeIni(QString("[connection]\npath=%1\npass=%2\n%3").arg(path, pass, extra));
    }
    const QByteArray iniBefore = TestFiles::readAll(iniPath());
    const QByteArray dbBefore = TestFiles::readAll(path);

    dm->DataModuleCreate();

    QVERIFY(!dm->isConnected());
    QVERIFY(m_presenter->dialogNames.isEmpty()); // only a missing file leads to the dialog
    QVERIFY(!m_presenter->shown.isEmpty());
    const auto last = m_presenter->shown.last();
    QVERIFY2(last.text.contains(expectedText, Qt::CaseInsensitive), qPrintable(last.text));
    // Every failure ends in a Critical box titled "Hint", and connection.ini stays byte for byte
    // the same.
    QCOMPARE(last.title, QString("Hint"));
    QCOMPARE(last.icon, QMessageBox::Critical);
    QCOMPARE(TestFiles::readAll(iniPath()), iniBefore);
    if (kind == "textfile")
        QCOMPARE(TestFiles::readAll(path), dbBefore);
}

void TestStartup::dialogCaptionsFollowLag_data()
{
    QTest::addColumn<QString>("ini");
    // The rows show lag 1 or no lag giving Chinese captions, while lag 0 and lag 2 give English.
    QTest::addColumn<QStringList>("captions"); // form, Label1, btnConnect, btnClose
    const QStringList chinese{QString::fromUtf8("数据连接"), QString::fromUtf8("数据位置"),
                              QString::fromUtf8("连接"), QString::fromUtf8("关闭")};
    const QStringList english{"DB Connect", "Data Source Location", "Connect", "Close"};
    QTest::newRow("lag 1") << "[connection]\nlag=1\n" << chinese;
    QTest::newRow("lag missing") << "" << chinese;
    QTest::newRow("lag 2") << "[connection]\nlag=2\n" << english;
    QTest::newRow("lag 0") << "[connection]\nlag=0\n" << english;
}

void TestStartup::dialogCaptionsFollowLag()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, captions);
    writeIni(ini);
    // Constructing the dialog reads lag from connection.ini and sets its captions from it.
    TFrmDBConnect f(dm);
    QCOMPARE(f.objectName(), QString("FrmDBConnect"));
    QCOMPARE(f.windowTitle(), captions[0]);
    QCOMPARE(f.findChild<QLabel *>("Label1")->text(), captions[1]);
    QCOMPARE(f.findChild<QPushButton *>("btnConnect")->text(), captions[2]);
    QCOMPARE(f.findChild<QPushButton *>("btnClose")->text(), captions[3]);
}

void TestStartup::dialogConnectFailureKeepsDialogAndIni()
{
    // lag=2 makes the messages English, so the reasons can be matched as text.
    writeIni("[connection]\nlag=2\npath=/nowhere/karv.db\n");
    const QByteArray before = TestFiles::readAll(iniPath());
    const QString notDb = m_dir->filePath("notes.db");
    TestFiles::write(notDb, QByteArray("plain text, no tables\n").repeated(100));
    // The box says why under its first line.
    const std::pair<QString, QString> attempts[] = {{m_dir->filePath("missing.db"), "does not exist"},
                                                    {notDb, "not a database"}};
    for (const auto &[path, why] : attempts) {
        // A new dialog for each attempt, and a cleared presenter, so that only the message from
        // this click is counted.
        TFrmDBConnect f(dm);
        // Sets the scrambled password directly, in the form startup would pass it.
        f.ScrambledPassword = QString::fromLatin1(CipherEncodeHex("pw", "48260"));
        f.edtdbpath()->setText(path);
        m_presenter->clear();
        f.findChild<QPushButton *>("btnConnect")->click();
        QCOMPARE(m_presenter->texts().size(), 1);
        QVERIFY(m_presenter->texts().first().startsWith("DB connect error.\n"));
        QVERIFY2(m_presenter->texts().first().contains(why), qPrintable(m_presenter->texts().first()));
        QCOMPARE(m_presenter->shown.last().title, QString("Hint"));
        QCOMPARE(m_presenter->shown.last().icon, QMessageBox::Critical);
        // Result 0 means the dialog was not accepted and stays open.
        QCOMPARE(f.result(), 0); // the dialog stays for another try
        QVERIFY(!dm->isConnected());
        QCOMPARE(TestFiles::readAll(iniPath()), before);
    }
    // A failed connection to a missing file does not create that file.
    QVERIFY(!QFile::exists(m_dir->filePath("missing.db")));
    // A scrambled password that is not hex fails the same way.
    const QString good = makeDatabase("good.db");
    TFrmDBConnect f(dm);
    f.ScrambledPassword = "not hex";
    f.edtdbpath()->setText(good);
    m_presenter->clear();
    f.findChild<QPushButton *>("btnConnect")->click();
    QCOMPARE(m_presenter->texts().size(), 1);
    QVERIFY(m_presenter->texts().first().startsWith("DB connect error."));
    QCOMPARE(TestFiles::readAll(iniPath()), before);
}

void TestStartup::dialogConnectSuccessWritesPath()
{
    // The old path does not exist, so startup opens the dialog. BitBtn1 takes the next queued file
    // name, and btnConnect then connects to it.
    writeIni("[connection]\npath=/old/place.db\npass=\nlag=2\n");
    const QString path = makeDatabase("chosen.db");
    // The first start finds no file at the old path and shows the dialog; the user browses to a file.
    m_presenter->fileNames << path;
    m_presenter->onDialog = [](QDialog *d) {
        d->findChild<QToolButton *>("BitBtn1")->click();
        d->findChild<QPushButton *>("btnConnect")->click();
        // Returning the dialog's own result lets DataModuleCreate continue as if the user had
        // clicked.
        return d->result();
    };
    dm->DataModuleCreate();
    QVERIFY2(dm->isConnected(), qPrintable(m_presenter->texts().join("; ")));
    QVERIFY(m_presenter->shown.isEmpty());
    QCOMPARE(DatabasePath, path);
    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value("connection/path").toString(), path);
    // Only the path changes: lag keeps its value and no driver key is added.
    QCOMPARE(ini.value("connection/lag").toString(), QString("2"));
    QVERIFY(!ini.contains("connection/driver")); // nothing else written
    QVERIFY(ShowMessage != nullptr);
}

void TestStartup::dialogCloseAndEscapeGiveTwo()
{
    TFrmDBConnect f(dm);
    // The Close button and Escape (reject) both give 2, which differs from 0 after a failed
    // attempt and 1 after a success.
    f.findChild<QPushButton *>("btnClose")->click();
    QCOMPARE(f.result(), 2);
    TFrmDBConnect g(dm);
    g.reject();
    QCOMPARE(g.result(), 2);
}

void TestStartup::dialogConnectsToServerWithoutStoringPassword()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    // A karv database in a schema of its own; the dialog's connection finds it through PGOPTIONS.
    const QSqlDatabase made = TestDb::create("postgres", "startupdlg");
    Q_UNUSED(made);
    // Points each server session at the test's schema, so the dialog's connection finds the karv
    // tables there.
    qputenv("PGOPTIONS", "-c search_path=t_startupdlg,public");
    const auto o = TestDb::pgOptions();
    writeIni("[connection]\nlag=2\npath=/nowhere/karv.db\npass=\n");
    // The same ini is used twice, first with a wrong password and then with the right one.
    for (const QString &password : {QString("certainly-wrong"), o.value("password")}) {
        TFrmDBConnect f(dm);
        auto *driver = f.findChild<QComboBox *>("cmbDriver");
        // Index 1 selects the server driver; the server fields appear and the file path field is
        // hidden.
        driver->setCurrentIndex(1);
        QVERIFY(f.findChild<QLineEdit *>("edtHost")->isVisibleTo(&f));
        QVERIFY(!f.edtdbpath()->isVisibleTo(&f));
        f.findChild<QLineEdit *>("edtHost")->setText(o.value("host"));
        f.findChild<QLineEdit *>("edtPort")->setText(o.value("port"));
        f.findChild<QLineEdit *>("edtDatabase")->setText(o.value("dbname"));
        f.findChild<QLineEdit *>("edtUser")->setText(o.value("user"));
        f.findChild<QLineEdit *>("edtPassword")->setText(password);
        m_presenter->clear();
        f.findChild<QPushButton *>("btnConnect")->click();
        if (password == "certainly-wrong") {
            QCOMPARE(m_presenter->texts().size(), 1);
            QVERIFY(m_presenter->texts().first().startsWith("DB connect error.\n"));
            QCOMPARE(f.result(), 0);
            // A failed server attempt writes no server keys.
            QVERIFY(!QSettings(iniPath(), QSettings::IniFormat).contains("connection/driver"));
        } else {
            QVERIFY2(m_presenter->shown.isEmpty(), qPrintable(m_presenter->texts().join("; ")));
            QCOMPARE(f.result(), 1);
            // For a server connection, databasePath gives the database name.
            QCOMPARE(f.databasePath(), o.value("dbname"));
        }
    }
    qunsetenv("PGOPTIONS");
    QVERIFY(dm->isConnected());
    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value("connection/driver").toString(), QString("postgres"));
    QCOMPARE(ini.value("connection/host").toString(), o.value("host"));
    QCOMPARE(ini.value("connection/port").toString(), o.value("port"));
    QCOMPARE(ini.value("connection/database").toString(), o.value("dbname"));
    QCOMPARE(ini.value("connection/user").toString(), o.value("user"));
    // The path from before stays, and pass stays empty because the typed password is never saved.
    QCOMPARE(ini.value("connection/pass").toString(), QString()); // the typed password is not kept
    QCOMPARE(ini.value("connection/path").toString(), QString("/nowhere/karv.db"));
    // Checks that the password appears under no key. user and database are left out, since their
    // values come from the same test options and may equal it.
    for (const QString &key : ini.allKeys())
        if (key != "connection/user" && key != "connection/database")
            QVERIFY2(ini.value(key).toString() != o.value("password"), qPrintable(key));
}

void TestStartup::wideServerPasswordConnectsFromIniAndDialog()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    // A role whose password is not ASCII, with the rights of the test's own role on its karv schema.
    const QSqlDatabase made = TestDb::create("postgres", "startupwide");
    const auto o = TestDb::pgOptions();
    const QString password = QString::fromUtf8("pässwörd密码");
    // The process id makes the role name differ between runs of the test.
    const QString role = QString("karv_pw_start_%1").arg(QCoreApplication::applicationPid());
    QSqlQuery q(made);
    // Keeps the server's notices quiet, for example when DROP ROLE IF EXISTS finds no role.
    q.exec("SET client_min_messages TO warning");
    q.exec(QString("DROP ROLE IF EXISTS %1").arg(role));
    // Without the right to create roles the test is skipped, not failed.
    if (!q.exec(QString("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password)))
        QSKIP("the test server's role may not create roles (ALTER ROLE … CREATEROLE)");
    // On any exit this replaces dm, so the module connected as the role is gone before the role is
    // dropped, and PGOPTIONS is cleared.
    const auto dropRole = qScopeGuard([&] {
        delete dm;
        dm = new Tdm;
        QSqlQuery(made).exec(QString("DROP ROLE %1").arg(role));
        qunsetenv("PGOPTIONS");
    });
    // Membership in the test's own role gives the new role its rights on the schema.
    QVERIFY(q.exec(QString("GRANT %1 TO %2").arg(o.value("user"), role)));
    qputenv("PGOPTIONS", "-c search_path=t_startupwide,public");

    // Scrambled in connection.ini, as karv-admin encode-password writes it.
    writeIni(QString("[connection]\ndriver=postgres\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npass=%5\n")
                 .arg(o.value("host"), o.value("port"), o.value("dbname"), role,
                      QString::fromLatin1(CipherEncodeHex(password.toUtf8(), "48260"))));
    dm->DataModuleCreate();
    QVERIFY2(dm->isConnected(), qPrintable(m_presenter->texts().join("; ")));

    // Typed in the connection dialog.
    delete dm;
    // A new module for the dialog path; the dialog takes driver, host, port, database and user
    // from the ini written above, and only the password is typed.
    dm = new Tdm;
    TFrmDBConnect f(dm);
    f.findChild<QLineEdit *>("edtPassword")->setText(password);
    f.findChild<QPushButton *>("btnConnect")->click();
    QVERIFY2(m_presenter->shown.isEmpty(), qPrintable(m_presenter->texts().join("; ")));
    QCOMPARE(f.result(), 1);
    QVERIFY(dm->isConnected());
}

void TestStartup::dialogNewDatabaseAsksPasswordTwice()
{
    writeIni("[connection]\nlag=2\n");
    const QString path = m_dir->filePath("fresh");
    TFrmDBConnect f(dm);
    auto *button = f.findChild<QPushButton *>("btnNewDatabase");

    // Each click takes one queued file name from the save chooser and then the password prompts
    // from inputs.
    m_presenter->fileNames << path;
    // The two answers differ, so nothing is created.
    m_presenter->inputs << "s3cret"
                        << "s3cre7";
    button->click();
    QCOMPARE(m_presenter->lastText(), QString("The two passwords differ."));
    QVERIFY(!QFile::exists(path + ".db"));

    m_presenter->fileNames << path;
    // Only one input is queued: the empty password is refused at the first prompt, before a second
    // one is asked.
    m_presenter->inputs << "";
    button->click();
    QCOMPARE(m_presenter->lastText(), QString("The password must not be empty."));

    // Cleared so that the empty-message check covers only this third attempt.
    m_presenter->clear();
    m_presenter->fileNames << path;
    m_presenter->inputs << "s3cret"
                        << "s3cret";
    button->click();
    QVERIFY2(m_presenter->shown.isEmpty(), qPrintable(m_presenter->texts().join("; ")));
    // .db is added to the chosen name, and no .partial file is left behind.
    QCOMPARE(f.edtdbpath()->text(), path + ".db");
    QVERIFY(!QFile::exists(path + ".db.partial"));
    // It holds the administrator's password hash: the user's alone.
    QCOMPARE(QFileInfo(path + ".db").permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The new file connects, and its administrator has the password given.
    f.ScrambledPassword = QString();
    f.findChild<QPushButton *>("btnConnect")->click();
    QCOMPARE(f.result(), 1);
    QVERIFY(dm->isConnected());
    // The new database's administrator has the password typed twice above.
    QVERIFY(dm->CheckUserPassword("admin", "s3cret"));
}

void TestStartup::newDatabaseRefusesExistingFile()
{
    // createSqlite raises DbError for a file that already has content and leaves it untouched.
    // With an empty password it raises before creating any file.
    const QString path = m_dir->filePath("taken.db");
    TestFiles::write(path, "something");
    QVERIFY_THROWS_EXCEPTION(DbError, NewDatabase::createSqlite(path, "pw"));
    QCOMPARE(TestFiles::readAll(path), QByteArray("something"));
    QVERIFY_THROWS_EXCEPTION(DbError, NewDatabase::createSqlite(m_dir->filePath("x.db"), ""));
    QVERIFY(!QFile::exists(m_dir->filePath("x.db")));
    // An empty placeholder is replaced.
    const QString empty = m_dir->filePath("empty.db");
    // A zero-length file is replaced with a real database.
    TestFiles::write(empty, QByteArray());
    NewDatabase::createSqlite(empty, "pw");
    QVERIFY(QFileInfo(empty).size() > 0);
}

void TestStartup::customNamesAreRememberedOnlyInAnExistingFile()
{
    // Custom.ini sits in the settings folder, here the temporary folder.
    const QString custom = m_dir->filePath("Custom.ini");
    QVERIFY(Settings::loadCustomNames().isEmpty());
    // When the file is missing, loading gives an empty list, and remembering returns false without
    // creating the file.
    QVERIFY(!Settings::rememberCustomName("admin"));
    QVERIFY(!QFile::exists(custom)); // a missing file is not created

    // Lines ending in CRLF and in LF are both split cleanly.
    TestFiles::write(custom, "Admin\r\nT001\n");
    QCOMPARE(Settings::loadCustomNames(), (QStringList{"Admin", "T001"}));
    // A name already present in another letter case is not added again, yet the call still returns
    // true.
    QVERIFY(Settings::rememberCustomName("admin")); // present in another case: not added
    QCOMPARE(Settings::loadCustomNames(), (QStringList{"Admin", "T001"}));
    // A new name goes to the end of the list, and non-ASCII text reads back the same.
    QVERIFY(Settings::rememberCustomName(QString::fromUtf8("王磊")));
    QCOMPARE(Settings::loadCustomNames(), (QStringList{"Admin", "T001", QString::fromUtf8("王磊")}));
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
