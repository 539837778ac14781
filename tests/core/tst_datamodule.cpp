/*
 * Tests the data module services reached through the global dm and CurrentUser: signing in against
 * base_employees with hashed passwords, checking another user's password into a separate record,
 * form rights read from UserRight, how OpenQuery reports a failing statement, server clock reads
 * through the dialect, and showing or saving grid column choices in an INI file through the global
 * ShowIni. Most tests run per engine on a data module that cleanup destroys afterwards.
 */
#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QListWidget>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TestDb::destroyDataModule(); }

    void verifyUserIsExactOnNumberAndPassword_data();
    void verifyUserIsExactOnNumberAndPassword();
    void hasRightReadsGrantsByFormId_data() { TestDb::engineData(); }
    void hasRightReadsGrantsByFormId();
    void openQueryShowsHintAndRaisesTheSameText_data() { TestDb::engineData(); }
    void openQueryShowsHintAndRaisesTheSameText();
    void serverNowFollowsThePinnedClock_data() { TestDb::engineData(); }
    void serverNowFollowsThePinnedClock();
    void applyColumnChoiceShowsOnlyTickedPositions();
};

void TestDataModule::verifyUserIsExactOnNumberAndPassword_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("number");
            QTest::addColumn<QString>("password");
            QTest::addColumn<bool>("accepted");
        },
        [](const TestDb::EngineRow &row) {
            // Number and password must match exactly in case; u2 has no UserID, so it cannot sign
            // in even with its right password.
            row("exact") << "u1"
                         << "it's Secret" << true;
            row("number case") << "U1"
                               << "it's Secret" << false;
            row("password case") << "u1"
                                 << "it's secret" << false;
            row("no UserID") << "u2"
                             << "pw" << false;
            row("unknown") << "nobody"
                           << "pw" << false;
        });
}

void TestDataModule::verifyUserIsExactOnNumberAndPassword()
{
    QFETCH(QString, engine);
    QFETCH(QString, number);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "u1"},
                    {"FirstName", "Ann"},
                    {"UserID", "u1"},
                    {"Password", PasswordHash::hash("it's Secret")},
                    {"POAuth", -1},
                    {"POAmt", 1500.5}});
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "u2"}, {"FirstName", "Bo"}, {"Password", PasswordHash::hash("pw")}});
    QCOMPARE(dm->VerifyUser(number, password), accepted);
    if (accepted) {
        QCOMPARE(CurrentUser.FirstName, QString("Ann"));
        QVERIFY(CurrentUser.POAuth);
        QCOMPARE(CurrentUser.POAmt, Money::fromDouble(1500.5));
    }
    // Checking an authoriser leaves the signed-in user alone.
    CurrentUser = dm->LoadUserInfo("admin");
    TUserInfo other;
    dm->CheckUserPassword("u1", "it's Secret", &other);
    QCOMPARE(CurrentUser.EmployeeNO, QString("admin"));
    QCOMPARE(other.EmployeeNO, QString("u1"));
}

void TestDataModule::hasRightReadsGrantsByFormId()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    RecordingPresenter p;
    // The second argument asks for a message when the right is refused, as the last check shows.
    QVERIFY(dm->HasRight("7", true)); // admin, no rows
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "u1"}, {"UserID", "u1"}});
    // Form ids 1, 10 and 11 share a leading digit, so the results show each id is matched whole;
    // only 1 and 10 carry right "1".
    for (int id = 1; id <= 12; ++id)
        TestDb::insert(db, "UserRight",
                       {{"userno", "u1"}, {"formid", id}, {"userright", (id == 1 || id == 10) ? "1" : "2"}});
    CurrentUser = dm->LoadUserInfo("u1");
    QVERIFY(dm->HasRight("1", false));
    QVERIFY(dm->HasRight("10", false));
    QVERIFY(!dm->HasRight("2", false));
    // Refusals asked for silently show nothing.
    QVERIFY(p.shown.isEmpty());
    QVERIFY(!dm->HasRight("11", true));
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown.first().icon, QMessageBox::Critical);
}

void TestDataModule::openQueryShowsHintAndRaisesTheSameText()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine);
    RecordingPresenter p;
    QString raised;
    try {
        // The missing table makes the query fail; OpenQuery shows a hint and throws DbError.
        dm->OpenQuery(dm->adoTemp, SqlStatement("SELECT nothing FROM no_such_table"));
    } catch (const DbError &e) {
        raised = e.text();
    }
    QVERIFY(!raised.isEmpty());
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown.first().title, QString("Hint"));
    // The shown hint and the thrown error carry the same text.
    QCOMPARE(p.shown.first().text, raised);
}

void TestDataModule::serverNowFollowsThePinnedClock()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine);
    const QDateTime pinned(QDate(2024, 3, 15), QTime(8, 5, 9));
    // Pins the clock seen on this connection; a null QDateTime below unpins it, so ServerNow
    // returns to real time within five seconds.
    dm->dialect().pinNow(dm->adocon, pinned);
    QCOMPARE(dm->ServerNow(), pinned);
    QCOMPARE(dm->ServerDate(), QDate(2024, 3, 15));
    QCOMPARE(dm->ServerTime(), QTime(8, 5, 9));
    dm->dialect().pinNow(dm->adocon, QDateTime());
    QVERIFY(qAbs(dm->ServerNow().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestDataModule::applyColumnChoiceShowsOnlyTickedPositions()
{
    QTemporaryDir dir;
    // The temporary directory holds the INI file; ShowIni points at this local object and is reset
    // to null before it goes out of scope.
    QSettings ini(dir.filePath("show.ini"), QSettings::IniFormat);
    ShowIni = &ini;
    // Keys are "Colum" plus the column position; value "1" shows a column, and positions without a
    // key stay hidden.
    ini.setValue("LIST/Colum0", "1");
    ini.setValue("LIST/Colum2", "1");
    QStandardItemModel model(1, 4);
    QTableView grid;
    grid.setModel(&model);
    // The column helpers are used on a Tdm built directly rather than through dm.
    Tdm services;
    services.ApplyColumnChoice(&grid, "LIST");
    QVERIFY(!grid.isColumnHidden(0));
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(!grid.isColumnHidden(2));
    QVERIFY(grid.isColumnHidden(3));
    // Saving from a check list writes every position, ticked or not.
    QListWidget list;
    for (int i = 0; i < 3; ++i) {
        auto *item = new QListWidgetItem(QString::number(i), &list);
        item->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
    }
    services.SaveColumnChoice(&list, "OTHER");
    QCOMPARE(ini.value("OTHER/Colum0").toString(), QString("0"));
    QCOMPARE(ini.value("OTHER/Colum1").toString(), QString("1"));
    // A section with no keys hides all four columns.
    services.ApplyColumnChoice(&grid, "MISSING");
    for (int i = 0; i < 4; ++i)
        QVERIFY(grid.isColumnHidden(i));
    ShowIni = nullptr;
}

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
