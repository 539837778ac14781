/*
 * Drives the employee list and the employee edit screen, in its normal and admin forms, against a
 * seeded register on each database engine. fillRegister writes departments, a category, four
 * employees and one hashed password. A RecordingPresenter in each test records the messages and
 * dialogs the forms raise, and its onDialog answers dialogs in place of a user. Forms are opened
 * by employee number, with "-1" for a new record, and driven through named child widgets and
 * button handlers. Each test then checks both the screen and the rows written, and cleanup() drops
 * the data module after every test.
 */
#include "data/Dataset.h"
#include "data/PasswordHash.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/forms/unt_FrmAddEmployee.h"
#include "people/forms/unt_FrmEmployee.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{

// A small register: two departments, three categories, four people.
void fillRegister(QSqlDatabase db)
{
    // The list's department filter matches these descriptions, so their texts matter to the search
    // cases.
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{QStringLiteral("DepartmentNo"), QStringLiteral("MNT")},
                    {QStringLiteral("DepartmentDescription"), QStringLiteral("Maintenance")}});
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{QStringLiteral("DepartmentNo"), QStringLiteral("PRD")},
                    {QStringLiteral("DepartmentDescription"), QStringLiteral("Production")}});
    // Category 3 appears as the fourth drop-down entry, after the empty one and the first two
    // categories.
    TestDb::insert(db, QStringLiteral("dict_category"),
                   {{QStringLiteral("categoryNo"), QStringLiteral("3")},
                    {QStringLiteral("categoryDesc"), QStringLiteral("Contractor")}});
    // Columns: number, first name, position, department, category; a null department leaves that
    // column out of the insert.
    const char *people[][5] = {
        {"T001", "Zhang Wei", "Mechanical fitter", "MNT", "1"},
        {"T002", "Wang Li", "Electrician", "MNT", "1"},
        {"R001", "Zhao Min", "Shift leader", "PRD", "2"},
        {"C001", "Chen Jie", "Scaffolder", nullptr, "3"},
    };
    for (const auto &p : people) {
        // UserID is set equal to the employee number.
        QVariantMap row{{QStringLiteral("EmployeeNO"), QLatin1String(p[0])},
                        {QStringLiteral("FirstName"), QLatin1String(p[1])},
                        {QStringLiteral("Positions"), QLatin1String(p[2])},
                        {QStringLiteral("Category"), QLatin1String(p[4])},
                        {QStringLiteral("UserID"), QLatin1String(p[0])},
                        {QStringLiteral("Housephone"), QStringLiteral("555-0100")}};
        if (p[3])
            row.insert(QStringLiteral("DepartmentNo"), QLatin1String(p[3]));
        TestDb::insert(db, QStringLiteral("base_employees"), row);
    }
    // Only T001 gets a password, stored as a PasswordHash hash of a fixed test value, so T002 is
    // the employee without one.
    QSqlQuery(db).exec(QStringLiteral("UPDATE base_employees SET Password = '%1' WHERE EmployeeNO = 'T001'")
                           .arg(PasswordHash::hash(QStringLiteral("pw1"))));
}

QStringList numbersIn(DataGrid *grid)
{
    QStringList numbers;
    // Employee numbers in the grid's row order, which the search cases compare as a list.
    for (int r = 0; r < grid->recordCount(); ++r)
        numbers << grid->fieldValue(r, QStringLiteral("EmployeeNO")).toString();
    return numbers;
}

void chooseCategory(QWidget *form, int index)
{
    auto *combo = child<QComboBox>(form, "cmbCategory");
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // it is emitted here to run the form's handler.
    emit combo->activated(index);
}

QListWidgetItem *rightFor(TFrmAddEmployee &form, int formId)
{
    // Rights are found by the form id stored under Qt::UserRole, not by caption or row; nullptr
    // when no item has that id.
    for (int i = 0; i < form.rightsList()->count(); ++i)
        if (form.rightsList()->item(i)->data(Qt::UserRole).toInt() == formId)
            return form.rightsList()->item(i);
    return nullptr;
}

} // namespace

class TestEmployee : public QObject
{
    Q_OBJECT

private slots:
    // Minimal hash cost keeps saving and verifying passwords quick in tests.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    // Each test builds its own data module, which is dropped here after it.
    void cleanup() { TestDb::destroyDataModule(); }

    void listSearchesByEachFilter_data();
    void listSearchesByEachFilter();
    void listOpensNewAndDoubleClickedEmployeesAndRereads_data() { TestDb::engineData(); }
    void listOpensNewAndDoubleClickedEmployeesAndRereads();
    void newEmployeeSavesWithUserIdAndStartsAnother_data() { TestDb::engineData(); }
    void newEmployeeSavesWithUserIdAndStartsAnother();
    void duplicateOrIncompleteEmployeeIsNotSaved_data() { TestDb::engineData(); }
    void duplicateOrIncompleteEmployeeIsNotSaved();
    void adminUserIdStaysOnceSet_data() { TestDb::engineData(); }
    void adminUserIdStaysOnceSet();
    void adminSaveWritesRightsInFormIdOrderAndHashesPassword_data() { TestDb::engineData(); }
    void adminSaveWritesRightsInFormIdOrderAndHashesPassword();
    void adminRightsListKeepsFormIdsWhenACaptionIsMissing_data() { TestDb::engineData(); }
    void adminRightsListKeepsFormIdsWhenACaptionIsMissing();
    void registerForInvDeliverFollowsPurchaseOrders_data() { TestDb::engineData(); }
    void registerForInvDeliverFollowsPurchaseOrders();
};

void TestEmployee::listSearchesByEachFilter_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QStringList>("filters"); // number, name, designation, department
            QTest::addColumn<int>("category");        // position in the drop-down, 0 = the empty entry
            QTest::addColumn<QStringList>("found");
        },
        [](const TestDb::EngineRow &row) {
            // Each row becomes one case per engine through the row callback.
            auto add = [&row](const char *tag, QStringList filters, int category, QStringList found) {
                row(tag) << filters << category << found;
            };
            // Lowercase "t00" finds T001 and T002.
            add("number, any case", {"t00", "", "", ""}, 0, {"T001", "T002"});
            // "zha" matches inside two first names; the numbers are expected in this order.
            add("part of a name", {"", "zha", "", ""}, 0, {"R001", "T001"});
            add("designation", {"", "", "fitter", ""}, 0, {"T001"});
            // The department filter matches the description, not the DepartmentNo.
            add("department", {"", "", "", "produc"}, 0, {"R001"});
            add("third category", {"", "", "", ""}, 3, {"C001"});
            add("first category", {"", "", "", ""}, 1, {"T001", "T002"});
            // Maintenance with the second category matches nobody, since both maintenance
            // employees are in the first category.
            add("filters together", {"", "", "", "maint"}, 2, {});
            // A single quote in a filter must find nothing and raise no message.
            add("quote in a filter", {"", "o'brien", "", ""}, 0, {});
        });
}

void TestEmployee::listSearchesByEachFilter()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, filters);
    QFETCH(int, category);
    QFETCH(QStringList, found);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    RecordingPresenter p;
    TFrmEmployee form;
    form.show();
    // At opening: everybody, titled in the user's language.
    QCOMPARE(form.grid()->recordCount(), count(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")));
    QCOMPARE(form.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Emp/Req No"));
    QCOMPARE(form.grid()->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Mobile Phone"));
    QCOMPARE(child<QComboBox>(&form, "cmbCategory")->itemText(3), QStringLiteral("Contractor"));

    // In the same order as the filters column.
    const char *edits[] = {"edtEmpNo", "edtEmpName", "edtDesignation", "edtDepartment"};
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(&form, edits[i])->setText(filters.at(i));
    child<QComboBox>(&form, "cmbCategory")->setCurrentIndex(category);
    child<QPushButton>(&form, "btnSearch")->click();
    QCOMPARE(numbersIn(form.grid()), found);
    // No search, not even the one with a quote, shows a message.
    QVERIFY(p.shown.isEmpty());

    // View all brings the grid back to every employee.
    child<QPushButton>(&form, "btnViewAll")->click();
    QCOMPARE(form.grid()->recordCount(), count(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")));
}

void TestEmployee::listOpensNewAndDoubleClickedEmployeesAndRereads()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    RecordingPresenter p;
    QStringList opened;
    // Answers each edit dialog. It records "-1" for a new one or the number it opened on, inserts
    // N001 as if the new one had been saved, and returns Rejected.
    p.onDialog = [&opened, db](QDialog *d) {
        auto *f = qobject_cast<TFrmAddEmployee *>(d);
        opened << (f->isNewMode() ? QStringLiteral("-1")
                                  : f->adoEmployee()->asString(QStringLiteral("EmployeeNO")));
        if (f->isNewMode())
            TestDb::insert(db, QStringLiteral("base_employees"),
                           {{QStringLiteral("EmployeeNO"), QStringLiteral("N001")},
                            {QStringLiteral("FirstName"), QStringLiteral("Newcomer")}});
        return int(QDialog::Rejected);
    };
    TFrmEmployee form;
    const int before = form.grid()->recordCount();
    child<QPushButton>(&form, "btnNew")->click();
    // The grid gains N001 although the dialog was rejected, so the list rereads after the dialog
    // closes, whatever its result.
    QCOMPARE(form.grid()->recordCount(), before + 1);
    const int row = numbersIn(form.grid()).indexOf(QStringLiteral("R001"));
    form.grid()->setCurrentRecord(row);
    // The double-click handler is called directly, on the R001 row made current above.
    form.DBGridEh1DblClick();
    QCOMPARE(opened, (QStringList{QStringLiteral("-1"), QStringLiteral("R001")}));
    QCOMPARE(p.dialogNames,
             (QStringList{QStringLiteral("FrmAddEmployee"), QStringLiteral("FrmAddEmployee")}));
}

void TestEmployee::newEmployeeSavesWithUserIdAndStartsAnother()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    RecordingPresenter p;
    // "-1" opens the form on a new record.
    TFrmAddEmployee form(nullptr, QStringLiteral("-1"));
    form.show();
    // The normal screen: no password, permissions or rights.
    QVERIFY(!child<QGroupBox>(&form, "gbPermission")->isVisible());
    QVERIFY(!child<QGroupBox>(&form, "gbRights")->isVisible());
    QVERIFY(!child<QPushButton>(&form, "btnAdd")->isVisible());
    QVERIFY(!child<QPushButton>(&form, "btnDelete")->isVisible());
    auto *number = child<QLineEdit>(&form, "edtEmployeeNO");
    QVERIFY(!number->isReadOnly());

    QTest::keyClicks(number, QStringLiteral("N002"));
    // Typing the number fills the user ID with the same text.
    QCOMPARE(child<QLineEdit>(&form, "edtUserID")->text(), QStringLiteral("N002"));
    QTest::keyClicks(child<QLineEdit>(&form, "edtFirstName"), QStringLiteral("Newman"));
    QTest::keyClicks(child<QLineEdit>(&form, "edtHourlySalary"), QStringLiteral("25.5"));
    // Index 2 in the drop-down stores category "2".
    chooseCategory(&form, 2);
    form.btnSaveClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});

    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral(
        "SELECT FirstName, UserID, Category, POAuth, AWRO, Adjustment, allow_wo_gen, "
        "allow_wo_close, Password, HourlySalary FROM base_employees WHERE EmployeeNO = 'N002'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Newman"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("N002"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2"));
    // The five flag columns POAuth through allow_wo_close are all left 0 by the normal screen.
    for (int flag = 3; flag <= 7; ++flag)
        QCOMPARE(q.value(flag).toInt(), 0);
    // The normal screen writes no password.
    QVERIFY(q.value(8).isNull());
    QCOMPARE(q.value(9).toDouble(), 25.5);

    // The next new record waits; the saved number is there for the opener.
    QVERIFY(form.isNewMode());
    QVERIFY(number->text().isEmpty());
    QVERIFY(!number->isReadOnly());
    // savedKey holds the number just saved, although the fields have been cleared for the next
    // record.
    QCOMPARE(form.property("savedKey").toString(), QStringLiteral("N002"));

    // An existing employee: the number is read-only, light blue; changes are saved and read again.
    TFrmAddEmployee existing(nullptr, QStringLiteral("N002"));
    auto *key = child<QLineEdit>(&existing, "edtEmployeeNO");
    QVERIFY(key->isReadOnly());
    QCOMPARE(key->palette().color(QPalette::Base), QColor(166, 202, 240));
    // Category "2" shows as Requester in the drop-down.
    QCOMPARE(child<QComboBox>(&existing, "cmbCategory")->currentText(), QStringLiteral("Requester"));
    // N002 has no position yet, so the typed text becomes the whole value.
    QTest::keyClicks(child<QLineEdit>(&existing, "edtPositions"), QStringLiteral("Planner"));
    // Earlier messages are cleared so the next comparison sees only this save.
    p.clear();
    existing.btnSaveClick();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT Positions FROM base_employees WHERE EmployeeNO = 'N002'"))
            .toString(),
        QStringLiteral("Planner"));
    QVERIFY(!existing.isNewMode());
}

void TestEmployee::duplicateOrIncompleteEmployeeIsNotSaved()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    const int before = count(db, QStringLiteral("SELECT COUNT(*) FROM base_employees"));
    RecordingPresenter p;
    TFrmAddEmployee form(nullptr, QStringLiteral("-1"));
    form.show();
    // A number that exists in another letter case.
    QTest::keyClicks(child<QLineEdit>(&form, "edtEmployeeNO"), QStringLiteral("t001"));
    QTest::keyClicks(child<QLineEdit>(&form, "edtFirstName"), QStringLiteral("Double"));
    chooseCategory(&form, 1);
    form.btnSaveClick();
    // The number check ignores case, so t001 counts as T001.
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")), before);

    // A required field left empty is named in the user's words.
    auto *number = child<QLineEdit>(&form, "edtEmployeeNO");
    number->clear();
    QTest::keyClicks(number, QStringLiteral("N003"));
    // Index 0 is the empty entry, so the category is missing.
    chooseCategory(&form, 0);
    p.clear();
    form.btnSaveClick();
    // The message is the field's caption followed by the shared MESSAGE_NEEDDATA text.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Category ") + msg("MESSAGE_NEEDDATA")});
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM base_employees")), before);
}

void TestEmployee::adminUserIdStaysOnceSet()
{
    QFETCH(QString, engine);
    // No register is needed; neither form is saved.
    TestDb::createDataModule(engine, 2);
    RecordingPresenter p;
    TFrmAddEmployee_Admin form(nullptr, QStringLiteral("-1"));
    QCOMPARE(form.objectName(), QStringLiteral("FrmAddEmployee_Admin"));
    // On the admin screen a UserID already on the record is kept when the number is typed.
    form.adoEmployee()->setValue(QStringLiteral("UserID"), QStringLiteral("login-name"));
    QTest::keyClicks(child<QLineEdit>(&form, "edtEmployeeNO"), QStringLiteral("X9"));
    QCOMPARE(form.adoEmployee()->asString(QStringLiteral("UserID")), QStringLiteral("login-name"));

    // On the normal screen it always follows.
    TFrmAddEmployee normal(nullptr, QStringLiteral("-1"));
    normal.adoEmployee()->setValue(QStringLiteral("UserID"), QStringLiteral("login-name"));
    QTest::keyClicks(child<QLineEdit>(&normal, "edtEmployeeNO"), QStringLiteral("X9"));
    // The normal screen overwrote the same UserID with the typed number.
    QCOMPARE(normal.adoEmployee()->asString(QStringLiteral("UserID")), QStringLiteral("X9"));
}

void TestEmployee::adminSaveWritesRightsInFormIdOrderAndHashesPassword()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    // A right of the form-list dialog, which this screen leaves alone.
    TestDb::insert(db, QStringLiteral("UserRight"),
                   {{QStringLiteral("userno"), QStringLiteral("T001")},
                    {QStringLiteral("formname"), QStringLiteral("FrmEmployee")},
                    {QStringLiteral("userright"), QStringLiteral("1")}});
    // One asset assigned to T001, which the assets grid on the admin screen must list.
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{QStringLiteral("AssetNumber"), QStringLiteral("PUMP-01")},
                    {QStringLiteral("AssetDescription"), QStringLiteral("Feed pump")},
                    {QStringLiteral("EmployeeNo"), QStringLiteral("T001")}});
    // The stored hash before the change, to show that a new one is written.
    const QString storedBefore =
        TestDb::scalar(db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'T001'"))
            .toString();
    // Rows written by this screen carry a formid; the seeded FrmEmployee row has none.
    const QString formIdRows =
        QStringLiteral("SELECT COUNT(*) FROM UserRight WHERE userno = 'T001' AND formid IS NOT NULL");
    RecordingPresenter p;
    {
        TFrmAddEmployee_Admin form(nullptr, QStringLiteral("T001"));
        form.show();
        QVERIFY(child<QGroupBox>(&form, "gbPermission")->isVisible());
        QVERIFY(child<QLineEdit>(&form, "edtPassword")->text().isEmpty()); // never shows the stored one
        // Twelve rights, one per form id from 1 to 12.
        QCOMPARE(form.rightsList()->count(), 12);
        QCOMPARE(form.rightsList()->item(0)->text(), QStringLiteral("Work Orders"));
        QCOMPARE(form.assetsGrid()->recordCount(), 1);
        QVERIFY(child<QGroupBox>(&form, "gbAssets")->isVisible());

        // Saved untouched: nothing written, nothing said.
        form.btnSaveClick();
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(count(db, formIdRows), 0);

        // Form ids 1 and 10 checked, all others left unchecked.
        rightFor(form, 1)->setCheckState(Qt::Checked);
        rightFor(form, 10)->setCheckState(Qt::Checked);
        QTest::keyClicks(child<QLineEdit>(&form, "edtPassword"), QStringLiteral("new pw"));
        form.btnSaveClick();
        QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
        // The password field is emptied after saving.
        QVERIFY(child<QLineEdit>(&form, "edtPassword")->text().isEmpty());
    }
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT formid, userright FROM UserRight WHERE userno = 'T001' AND formid IS NOT NULL "
                       "ORDER BY ID")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    // All twelve form ids are written in id order, checked ones as 1 and the rest as 2.
    QCOMPARE(rows, (QStringList{"1=1", "2=2", "3=2", "4=2", "5=2", "6=2", "7=2", "8=2", "9=2", "10=1", "11=2",
                                "12=2"}));
    // The seeded FrmEmployee row without a formid is still there, alone.
    QCOMPARE(
        count(db, QStringLiteral("SELECT COUNT(*) FROM UserRight WHERE userno = 'T001' AND formid IS NULL")),
        1);

    const QString stored =
        TestDb::scalar(db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'T001'"))
            .toString();
    QVERIFY(stored != storedBefore);
    // The stored value is a hash, not the entered text with or without blanks.
    QVERIFY(!stored.contains(QStringLiteral("newpw")));
    // The employee signs in with the new password (blanks were left out) and has exactly those rights.
    QVERIFY(dm->VerifyUser(QStringLiteral("T001"), QStringLiteral("newpw")));
    // With T001 verified, form ids 1 and 10 are granted and 5, left unchecked, is not.
    QVERIFY(dm->HasRight(QStringLiteral("1"), false));
    QVERIFY(dm->HasRight(QStringLiteral("10"), false));
    QVERIFY(!dm->HasRight(QStringLiteral("5"), false));
    // CurrentUser is set back to the admin account loaded by LoadUserInfo before the screen is
    // used again.
    CurrentUser = dm->LoadUserInfo(QStringLiteral("admin"));

    // Left blank, the password stays.
    {
        p.clear();
        TFrmAddEmployee_Admin form(nullptr, QStringLiteral("T001"));
        form.show();
        // A change elsewhere gives the save something to write while the password stays blank.
        QTest::keyClicks(child<QLineEdit>(&form, "edtPositions"), QStringLiteral(" (senior)"));
        form.btnSaveClick();
        QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
        QCOMPARE(TestDb::scalar(
                     db, QStringLiteral("SELECT Password FROM base_employees WHERE EmployeeNO = 'T001'"))
                     .toString(),
                 stored);
        // Rights read back from UserRight show form id 10 still checked.
        QVERIFY(rightFor(form, 10)->checkState() == Qt::Checked);
    }
    // Someone without a password must be given one here.
    {
        p.clear();
        TFrmAddEmployee_Admin form(nullptr, QStringLiteral("T002"));
        form.show();
        rightFor(form, 2)->setCheckState(Qt::Checked);
        form.btnSaveClick();
        // T002 has no stored password, so the save is refused and no UserRight row is written for
        // T002.
        QCOMPARE(p.texts(), QStringList{QStringLiteral("Password ") + msg("MESSAGE_NEEDDATA")});
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM UserRight WHERE userno = 'T002'")), 0);
    }
}

void TestEmployee::adminRightsListKeepsFormIdsWhenACaptionIsMissing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    // Removing the caption of one main-window control leaves its right without a translated name.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM sys_NormalControlLanguage WHERE FromName = "
                                              "'FrmMain' AND ControlName = 'sbtnEmployee'")));
    RecordingPresenter p;
    TFrmAddEmployee_Admin form(nullptr, QStringLiteral("T001"));
    QCOMPARE(form.rightsList()->count(), 12);
    // Ids still run from 1 to 12 in list order.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(form.rightsList()->item(i)->data(Qt::UserRole).toInt(), i + 1);
    // The missing caption falls back to the control name, and the entry after it keeps its own
    // caption.
    QCOMPARE(form.rightsList()->item(4)->text(), QStringLiteral("sbtnEmployee"));
    QCOMPARE(form.rightsList()->item(5)->text(), QStringLiteral("Material"));
    rightFor(form, 6)->setCheckState(Qt::Checked);
    form.btnSaveClick();
    // Form id 6 is the only checked right, so the one row with userright '1' must carry 6.
    QCOMPARE(TestDb::scalar(
                 db, QStringLiteral("SELECT formid FROM UserRight WHERE userno = 'T001' AND userright = '1'"))
                 .toInt(),
             6);
}

void TestEmployee::registerForInvDeliverFollowsPurchaseOrders()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fillRegister(db);
    // Registering adds the employee's row to dict_InvDelMaster.
    const QString addressRows = QStringLiteral("SELECT COUNT(*) FROM dict_InvDelMaster WHERE EmpNO = 'T001'");
    RecordingPresenter p;
    TFrmAddEmployee_Admin form(nullptr, QStringLiteral("T001"));
    form.show();
    auto *registered = child<QCheckBox>(&form, "ckbRegister");
    QVERIFY(!registered->isChecked());
    // The click registers at once, without a save, and copies the first name.
    registered->click();
    QCOMPARE(count(db, addressRows), 1);
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT FirstName FROM dict_InvDelMaster WHERE EmpNO = 'T001'"))
            .toString(),
        QStringLiteral("Zhang Wei"));

    // An order delivers to this address: it stays registered.
    TestDb::insert(db, QStringLiteral("wo_PurchaseOrder"),
                   {{QStringLiteral("PONo"), QStringLiteral("PO-1")},
                    {QStringLiteral("DelTo"), QStringLiteral("T001")}});
    // With an order delivering to T001, the click is refused and undone.
    registered->click();
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_UNABLETOUNREGISTERED")});
    QVERIFY(registered->isChecked());
    QCOMPARE(count(db, addressRows), 1);

    // Once no order refers to T001, the click unregisters and deletes the row.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM wo_PurchaseOrder")));
    registered->click();
    QVERIFY(!registered->isChecked());
    QCOMPARE(count(db, addressRows), 0);

    // A new employee has no address row to register yet.
    TFrmAddEmployee_Admin fresh(nullptr, QStringLiteral("-1"));
    QVERIFY(!child<QCheckBox>(&fresh, "ckbRegister")->isEnabled());
}

QTEST_MAIN(TestEmployee)
#include "tst_employee.moc"
