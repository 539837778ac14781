/*
 * Qt Test suite that drives the master-data form TFrmMaster through its labels, buttons and grid
 * models against a test database, checking both what the grids show and what the SQL tables hold.
 * Each test row creates the data module for the fetched engine and language, seeds rows with
 * TestDb::insert, then shows the form and acts as a user would. A RecordingPresenter captures
 * message boxes and dialogs instead of showing them, answering from its queued answers or its
 * onDialog callback. cleanup destroys the data module after every row, so each row starts from a
 * fresh database.
 */
#include "data/Dataset.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/forms/unt_FrmMaster.h"
#include "pm/forms/unt_FrmMaintainBOMDetail.h"
#include "purchasing/forms/unt_FrmNewSupplier.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{
// Types into a cell of a grid as the user does.
bool typeCell(QTableView *grid, int row, int column, const QString &text)
{
    // setData uses the edit role by default and returns false when the model refuses the edit, so
    // tests assert on the result to tell editable cells from fixed ones.
    return grid->model()->setData(grid->model()->index(row, column), text);
}

// Seeds exactly one part P1, one BOM B1 and one line linking B1 to P1 with quantity 2, so BOM
// tests start with one list row and one detail row.
void bomFixture(QSqlDatabase db)
{
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", "P1"}, {"StockDescription", "Bearing"}});
    TestDb::insert(db, QStringLiteral("dict_partslist"),
                   {{"PartsListNo", "B1"}, {"PartsListDescription", "Pump kit"}});
    TestDb::insert(db, QStringLiteral("dict_partslistdetails"),
                   {{"BOMNo", "B1"}, {"PartsNo", "P1"}, {"PartsQty", 2}});
}
} // namespace

class TestMaster : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test row; without it the next createDataModule would meet the previous
    // row's module.
    void cleanup() { TestDb::destroyDataModule(); }

    // These _data functions supply the engine column read by QFETCH, so each test runs once per
    // engine row.
    void miscListsRefuseTypingOverAndNumberNewEntries_data() { TestDb::engineData(); }
    void miscListsRefuseTypingOverAndNumberNewEntries();
    void pagesAreReadOnceAndKept_data() { TestDb::engineData(); }
    void pagesAreReadOnceAndKept();
    void requiredFieldIsNamedInTheUsersLanguage_data();
    void requiredFieldIsNamedInTheUsersLanguage();
    void failedSavesSayWhatWentWrong_data();
    void failedSavesSayWhatWentWrong();
    void bomRenameKeepsTheOldNumber_data() { TestDb::engineData(); }
    void bomRenameKeepsTheOldNumber();
    void bomDeleteTakesItsLinesOrNothing_data() { TestDb::engineData(); }
    void bomDeleteTakesItsLinesOrNothing();
    void registerPagesOpenTheirScreensAndReadAgain_data() { TestDb::engineData(); }
    void registerPagesOpenTheirScreensAndReadAgain();
    void everyRegisterPageOpensItsOwnScreens_data() { TestDb::engineData(); }
    void everyRegisterPageOpensItsOwnScreens();
    void closeLabelClosesTheScreen_data() { TestDb::engineData(); }
    void closeLabelClosesTheScreen();
};

// Checks that existing misc-list entries are fixed and cannot be deleted, and that a new entry
// typed into the trailing empty row is saved with the next ID. For example, with 5 rows and
// MAX(WorkStatusID) 5, the grid has 6 rows, the text goes into row 5 and is stored with ID 6.
void TestMaster::miscListsRefuseTypingOverAndNumberNewEntries()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // Read before the form opens, so the expected ID does not depend on anything the form does;
    // count returns the first value as an integer, here an ID rather than a count.
    const int highest = count(db, "SELECT MAX(WorkStatusID) FROM dict_workstatus");
    const int rows = count(db, "SELECT COUNT(*) FROM dict_workstatus");
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    QTest::mouseClick(child<QLabel>(&form, "lblMisc"), Qt::LeftButton);
    QCOMPARE(form.currentPage(), TFrmMaster::pgMisc);
    QTableView *grid = form.miscGrid(0);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Work Status"));
    QCOMPARE(grid->model()->rowCount(), rows + 1); // the empty row for a new entry

    const QString first = grid->model()->index(0, 0).data().toString();
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!typeCell(grid, 0, 0, QStringLiteral("Typed over")));
    // Relies on grid row 0 showing the entry with WorkStatusID 1; the stored text must still match
    // what was shown.
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM dict_workstatus WHERE WorkStatusID = 1").toString(),
             first);
    QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnWorkStatusDelete")));

    // Row index rows is the empty new-entry row, the only one that accepts typing.
    QVERIFY(typeCell(grid, rows, 0, QStringLiteral("Waiting for contractor")));
    click(&form, "btnWorkStatusSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // Here count reads back the ID of the saved entry, which must be one past the highest ID seen
    // before.
    QCOMPARE(
        count(db, "SELECT WorkStatusID FROM dict_workstatus WHERE WorkStatus = 'Waiting for contractor'"),
        highest + 1);
    // Saved, the new entry is as fixed as the others.
    QVERIFY(!(grid->model()->flags(grid->model()->index(rows, 0)) & Qt::ItemIsEditable));

    // The other lists behave alike: criticality is keyed by its own text.
    QTableView *criticality = form.miscGrid(7);
    // Grid 7 also ends in an empty row, so typing at row before adds exactly one entry.
    const int before = count(db, "SELECT COUNT(*) FROM dict_criticality");
    QVERIFY(typeCell(criticality, before, 0, QStringLiteral("Z-Test")));
    click(&form, "btnCriticalitySave");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_criticality"), before + 1);
}

// Checks lazy loading: a page's dataset opens only when the page is first shown, is never read
// again on return, and keeps unsaved edits across page switches.
void TestMaster::pagesAreReadOnceAndKept()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    QCOMPARE(form.currentPage(), TFrmMaster::pgMasters);
    QVERIFY(!form.adoDepartment->isOpen()); // nothing read before its page is shown

    form.showPage(TFrmMaster::pgMisc);
    const int shown = form.miscGrid(0)->model()->rowCount();
    // Inserted straight into the table after the first load; if returning to the page re-read it,
    // the row count would grow by one.
    TestDb::insert(db, QStringLiteral("dict_workstatus"), {{"WorkStatus", "Added elsewhere"}});
    form.showPage(TFrmMaster::pgDepartment);
    form.showPage(TFrmMaster::pgMisc);
    QCOMPARE(form.miscGrid(0)->model()->rowCount(), shown);
    QCOMPARE(form.timesLoaded(TFrmMaster::pgMisc), 1);
    QCOMPARE(form.timesLoaded(TFrmMaster::pgDepartment), 1);

    // A page keeps what the user had on it.
    QTableView *departments = form.editGrid(TFrmMaster::pgDepartment);
    click(&form, "btnDepartmentAdd");
    // recNo() gives the grid row of the record just added, so typing lands on the new record
    // rather than on row 0.
    QVERIFY(typeCell(departments, form.adoDepartment->recNo(), 0, QStringLiteral("MNT")));
    form.showPage(TFrmMaster::pgAssets);
    form.showPage(TFrmMaster::pgDepartment);
    QCOMPARE(form.adoDepartment->state(), Dataset::Insert);
    QCOMPARE(form.adoDepartment->asString(QStringLiteral("DepartmentNo")), QStringLiteral("MNT"));
}

void TestMaster::requiredFieldIsNamedInTheUsersLanguage_data()
{
    // One row per engine and language: language 1 expects the Chinese header and menu texts,
    // language 2 the English ones.
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("language");
            QTest::addColumn<QString>("label");
            QTest::addColumn<QString>("menu");
        },
        [](const TestDb::EngineRow &row) {
            row("chinese") << 1 << QStringLiteral("部门描述") << QStringLiteral("部门");
            row("english") << 2 << QStringLiteral("Department Desc") << QStringLiteral("Department");
        });
}

// A department saved with only its number filled must be refused with a message naming the missing
// column by its translated header. In English the text is "Department Desc" followed by a space
// and the MESSAGE_NEEDDATA text; the record stays in Insert and nothing reaches the table.
void TestMaster::requiredFieldIsNamedInTheUsersLanguage()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QFETCH(QString, label);
    QFETCH(QString, menu);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    // The language is given both to the data module and to ControlLanguage before the form is
    // built, so the form's labels are created already translated.
    ControlLanguage->SetLanguage(QString::number(language));
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    QCOMPARE(child<QLabel>(&form, "lblDepartment")->text(), menu);
    form.showPage(TFrmMaster::pgDepartment);
    QTableView *grid = form.editGrid(TFrmMaster::pgDepartment);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), label);

    click(&form, "btnDepartmentAdd");
    QVERIFY(typeCell(grid, form.adoDepartment->recNo(), 0, QStringLiteral("MNT")));
    click(&form, "btnDepartmentSave");
    QCOMPARE(rec.texts(), QStringList{label + QLatin1Char(' ') + msg("MESSAGE_NEEDDATA")});
    QCOMPARE(form.adoDepartment->state(), Dataset::Insert);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 0);
}

void TestMaster::failedSavesSayWhatWentWrong_data()
{
    // The page is stored as int because the data column is declared as int; an empty meaning means
    // only a non-empty message is required.
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("page");
            QTest::addColumn<QString>("meaning"); // empty: the engine's words only
        },
        [](const TestDb::EngineRow &row) {
            row("department") << int(TFrmMaster::pgDepartment)
                              << QStringLiteral("MESSAGE_ERROR_HASEXISTSDATA");
            row("cost centre") << int(TFrmMaster::pgCostCenter) << QString();
        });
}

// Seeds D1 in both tables, then adds d1 on the chosen page; the test expects the save to fail with
// exactly one message box on every row.
void TestMaster::failedSavesSayWhatWentWrong()
{
    QFETCH(QString, engine);
    QFETCH(int, page);
    QFETCH(QString, meaning);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "x"}});
    TestDb::insert(db, QStringLiteral("dict_costcenter"), {{"CostCenterNo", "D1"}, {"CostCenterName", "x"}});
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    form.showPage(TFrmMaster::Page(page));
    // Only the department and cost centre pages appear in the data, so the page decides both the
    // dataset and the button name prefix.
    Dataset *ds = page == TFrmMaster::pgDepartment ? form.adoDepartment : form.adoCostCenter;
    const char *prefix = page == TFrmMaster::pgDepartment ? "btnDepartment" : "btnCostCenter";
    QTableView *grid = form.editGrid(TFrmMaster::Page(page));
    // The qPrintable pointer lives only until the end of this statement, which is enough because
    // click uses it within the call.
    click(&form, qPrintable(QLatin1String(prefix) + QStringLiteral("Add")));
    QVERIFY(typeCell(grid, ds->recNo(), 0, QStringLiteral("d1")));
    QVERIFY(typeCell(grid, ds->recNo(), 1, QStringLiteral("Second")));
    click(&form, qPrintable(QLatin1String(prefix) + QStringLiteral("Save")));
    // One box: the meaning where there is one, the engine's words under its details.
    QCOMPARE(rec.shown.size(), 1);
    QVERIFY(!rec.shown[0].text.isEmpty());
    // For department the box must carry the translated meaning as text and the engine's error in
    // its details.
    if (!meaning.isEmpty()) {
        QCOMPARE(rec.shown[0].text, ShowMessage->MessageText(meaning));
        QVERIFY(!rec.shown[0].details.isEmpty());
    }
    // After the failure the record stays in Insert with the typed description kept, so the user
    // can correct it and save again.
    QCOMPARE(ds->state(), Dataset::Insert);
    QCOMPARE(ds->fields().at(1)->asString(), QStringLiteral("Second"));
}

// Typing B9 over the number of the saved BOM B1 changes only its description: the table still has
// one row keyed B1 and the grid shows B1 again. A new BOM, by contrast, is stored under the number
// typed.
void TestMaster::bomRenameKeepsTheOldNumber()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    bomFixture(db);
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    form.showPage(TFrmMaster::pgBOMList);
    QTableView *grid = form.editGrid(TFrmMaster::pgBOMList);
    QVERIFY(typeCell(grid, 0, 0, QStringLiteral("B9")));
    QVERIFY(typeCell(grid, 0, 1, QStringLiteral("Pump kit, large")));
    click(&form, "btnBOMSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(TestDb::scalar(db, "SELECT PartsListDescription FROM dict_partslist WHERE PartsListNo = 'B1'")
                 .toString(),
             QStringLiteral("Pump kit, large"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslist"), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("B1"));

    // A new BOM takes the number typed.
    click(&form, "btnBOMAdd");
    QVERIFY(typeCell(grid, form.adoBOM->recNo(), 0, QStringLiteral("B2")));
    QVERIFY(typeCell(grid, form.adoBOM->recNo(), 1, QStringLiteral("Fan kit")));
    click(&form, "btnBOMSave");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslist WHERE PartsListNo = 'B2'"), 1);
}

// Walks the delete paths: an unsaved BOM is dropped silently, No keeps everything, a BOM still
// held by an asset is refused with both tables unchanged, and once free a Yes removes the list row
// and its lines together.
void TestMaster::bomDeleteTakesItsLinesOrNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    bomFixture(db);
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    form.showPage(TFrmMaster::pgBOMList);

    // One not yet saved is simply dropped, without a question.
    click(&form, "btnBOMAdd");
    click(&form, "btnBOMDelete");
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(form.adoBOM->recordCount(), 1);

    // The answer is queued before the click so the presenter has it when the confirmation box
    // asks.
    rec.answers << QMessageBox::No;
    click(&form, "btnBOMDelete");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DELETEDATA")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslist"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslistdetails"), 1);

    // An asset still holds it: the engine refuses and both stay.
    TestDb::insert(db, QStringLiteral("base_assets"), {{"AssetNumber", "A1"}, {"PartsListNo", "B1"}});
    rec.clear();
    rec.answers << QMessageBox::Yes;
    click(&form, "btnBOMDelete");
    // Two boxes: the confirmation first, then the refusal with the engine's error in its details.
    QCOMPARE(rec.shown.size(), 2);
    QCOMPARE(rec.shown[1].text, msg("MESSAGE_ERROR_HASBENNUSED"));
    QVERIFY(!rec.shown[1].details.isEmpty());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslistdetails"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslist"), 1);

    // The asset is removed with plain SQL so the next delete finds B1 free.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM base_assets"));
    rec.clear();
    rec.answers << QMessageBox::Yes;
    click(&form, "btnBOMDelete");
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslist"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslistdetails"), 0);
    QCOMPARE(form.adoBOM->recordCount(), 0);
}

// Opening a supplier row and the new-supplier button must each open the supplier screen, with the
// row's key or -1 for a new one, and the grid must read again after each accepted dialog. The BOM
// detail screen opens only for a BOM with no pending edit.
void TestMaster::registerPagesOpenTheirScreensAndReadAgain()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    bomFixture(db);
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S1"}, {"SupplierName", "Bearings"}});
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    form.showPage(TFrmMaster::pgSuppliers);
    DataGrid *grid = form.registerGrid(TFrmMaster::pgSuppliers);
    QCOMPARE(grid->recordCount(), 1);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Supplier Name"));

    QStringList keys;
    // Records the key each dialog received and adds one supplier per dialog: the first call
    // inserts S2 (keys.size() is 1), the second S3, so a re-read grid shows 3 records.
    rec.onDialog = [&](QDialog *d) {
        if (auto *s = qobject_cast<TFrmNewSupplier *>(d))
            keys << (s->isNew() ? QStringLiteral("-1")
                                : s->adoSuppliers->asString(QStringLiteral("SupplierNo")));
        if (auto *b = qobject_cast<TFrmMaintainBOMDetail *>(d))
            keys << b->bomNo();
        TestDb::insert(db, QStringLiteral("dict_suppliers"),
                       {{"SupplierNo", QStringLiteral("S%1").arg(keys.size() + 1)}, {"SupplierName", "New"}});
        return int(QDialog::Accepted);
    };
    // Setting the current record first makes the emitted double-click open row 0, supplier S1.
    grid->setCurrentRecord(0);
    emit grid->doubleClicked(grid->model()->index(0, 0));
    click(&form, "btnNewSupplier");
    QCOMPARE(rec.dialogNames,
             (QStringList{QStringLiteral("FrmNewSupplier"), QStringLiteral("FrmNewSupplier")}));
    QCOMPARE(keys, (QStringList{QStringLiteral("S1"), QStringLiteral("-1")}));
    QCOMPARE(grid->recordCount(), 3);

    // The BOM lines open for a chosen BOM that is not being edited.
    form.showPage(TFrmMaster::pgBOMList);
    QTableView *boms = form.editGrid(TFrmMaster::pgBOMList);
    QVERIFY(typeCell(boms, 0, 1, QStringLiteral("Being edited")));
    // With the BOM row in edit, no detail dialog opens and the dialog count stays at 2.
    click(&form, "btnBOMDetail");
    QCOMPARE(rec.dialogNames.size(), 2);
    // Cancelling drops the pending edit, so the next click opens the lines of B1.
    form.adoBOM->cancel();
    click(&form, "btnBOMDetail");
    QCOMPARE(rec.dialogNames.last(), QStringLiteral("FrmMaintainBOMDetail"));
    QCOMPARE(keys.last(), QStringLiteral("B1"));
}

// Each register page must open one screen class for an existing row and one for a new entry; every
// dialog is rejected so no data changes between pages. The seeded rows give each page at least one
// record to double-click.
void TestMaster::everyRegisterPageOpensItsOwnScreens()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S1"}, {"SupplierName", "Bearings"}});
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, QStringLiteral("base_assets"), {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    TestDb::insert(db, QStringLiteral("dict_jobplan"),
                   {{"Job_Plan_No", "J1"}, {"Job_Plan_Name", "Overhaul"}});
    TestDb::insert(db, QStringLiteral("dict_safetyins"),
                   {{"Safety_Ins_No", "X1"}, {"Safety_Ins", "Lock out"}});
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    QStringList opened;
    rec.onDialog = [&](QDialog *d) {
        opened << QString::fromLatin1(d->metaObject()->className());
        return int(QDialog::Rejected);
    };
    // Location and assets open different classes for an existing row and a new one; the other
    // pages use one class for both.
    const struct {
        TFrmMaster::Page page;
        const char *newButton, *openedOnRow, *openedNew;
    } pages[] = {
        {TFrmMaster::pgSuppliers, "btnNewSupplier", "TFrmNewSupplier", "TFrmNewSupplier"},
        {TFrmMaster::pgLocation, "btnNewLocation", "TFrmNewLocation_Maintain", "TFrmNewLocation"},
        {TFrmMaster::pgAssets, "btnNewAsset", "TFrmAssetsMaintain_Maintain", "TFrmAssetsMaintain"},
        {TFrmMaster::pgEmployee, "btnNewEmployee", "TFrmAddEmployee", "TFrmAddEmployee"},
        {TFrmMaster::pgJobPlan, "btnNewJobPlan", "TFrmJobPlanMaintain", "TFrmJobPlanMaintain"},
        {TFrmMaster::pgSafetyIns, "btnNewSafetyIns", "TFrmSafetyInsMaintain", "TFrmSafetyInsMaintain"},
    };
    for (const auto &p : pages) {
        // Cleared per page so the comparison covers only that page's two dialogs.
        opened.clear();
        form.showPage(p.page);
        DataGrid *grid = form.registerGrid(p.page);
        QVERIFY(grid->recordCount() >= 1);
        grid->setCurrentRecord(0);
        emit grid->doubleClicked(grid->model()->index(0, 0));
        click(&form, p.newButton);
        QCOMPARE(opened, (QStringList{QLatin1String(p.openedOnRow), QLatin1String(p.openedNew)}));
    }
    QVERIFY(rec.shown.isEmpty()); // every screen is there, none "not available"
}

void TestMaster::closeLabelClosesTheScreen()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    TFrmMaster form;
    form.show();
    QVERIFY(form.isVisible());
    // Clicking the close label must hide the form; no message is expected on close.
    QTest::mouseClick(child<QLabel>(&form, "lblClose"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

// QTEST_MAIN supplies main() with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMaster)
#include "tst_master.moc"
