/*
 * Drives the asset and location forms against a fresh database of each engine, filled with the
 * AssetFixture plant, and checks what each form shows, writes and refuses. Each test slot gets its
 * engine from its `_data` companion and builds the database with create(), under the data module.
 * A RecordingPresenter records the messages, dialogs, chosen files and opened URLs that the tests
 * compare, and it answers questions from rec.answers, in queue order. Forms are driven by writing
 * dataset fields through setEdit and pressing buttons by object name with click. Messages are
 * compared by key through msg(), so the tests hold in either language.
 */
#include "AssetFixture.h"

#include "assets/forms/AssetTreeModel.h"
#include "assets/forms/unt_FrmAssetDescUpdate.h"
#include "assets/forms/unt_FrmAssetMaintHistory.h"
#include "assets/forms/unt_FrmAssetTree.h"
#include "assets/forms/unt_FrmAssetsList.h"
#include "assets/forms/unt_FrmAssetsMaintain.h"
#include "assets/forms/unt_FrmLocationDescUpdate.h"
#include "assets/forms/unt_FrmLocationViewList.h"
#include "assets/forms/unt_FrmNewLocation.h"
#include "assets/forms/unt_FrmSiblingHistory.h"
#include "framework/RColComboBox.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_ShowMessage.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "widgets/grid/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace AssetFixture;
using namespace FormDriver;

namespace
{

// Calls edit() only when the dataset is not already editing, so several field writes build one
// pending change that a later btnSave or cancel() ends.
void setEdit(Dataset *ds, const QString &field, const QVariant &value)
{
    if (!ds->isEditing())
        ds->edit();
    ds->setValue(field, value);
}

} // namespace

// Every slot takes a database created for it, so no test depends on what another wrote.
class TestAssetForms : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function; dropping the data module lets the next create()
    // start from a new one.
    void cleanup() { TestDb::destroyDataModule(); }

    // Each `_data` slot fills the engine column from TestDb::engineData, so every test runs once
    // per engine listed there.
    void newAssetWithAnExistingNumberIsRefusedBeforeAnyWrite_data() { TestDb::engineData(); }
    void newAssetWithAnExistingNumberIsRefusedBeforeAnyWrite();
    void warrantyDatesThatDoNotFitTheKindAreRefused_data() { TestDb::engineData(); }
    void warrantyDatesThatDoNotFitTheKindAreRefused();
    void statusChangeWarnsAndNoRestores_data() { TestDb::engineData(); }
    void statusChangeWarnsAndNoRestores();
    void childIsAddedAfterItsChecksAndRemoved_data() { TestDb::engineData(); }
    void childIsAddedAfterItsChecksAndRemoved();
    void transferFromTheListTwinAsksWhetherChildrenFollow_data() { TestDb::engineData(); }
    void transferFromTheListTwinAsksWhetherChildrenFollow();
    void documentsOpenOrSayTheFileIsMissing_data() { TestDb::engineData(); }
    void documentsOpenOrSayTheFileIsMissing();
    void historyTabShowsTotalsAndOpensChildHistory_data() { TestDb::engineData(); }
    void historyTabShowsTotalsAndOpensChildHistory();
    void treePicksATypedAssetAndRebuildsWithoutDuplicates_data() { TestDb::engineData(); }
    void treePicksATypedAssetAndRebuildsWithoutDuplicates();
    void locationFormSavesRefusesDuplicatesAndFillsItsTabs_data() { TestDb::engineData(); }
    void locationFormSavesRefusesDuplicatesAndFillsItsTabs();
    void notesEditorsWriteBackOnlyOnSave_data() { TestDb::engineData(); }
    void notesEditorsWriteBackOnlyOnSave();
    void listsSearchCountAndOpenTheirForms_data() { TestDb::engineData(); }
    void listsSearchCountAndOpenTheirForms();
    void historyFormNeedsAnAssetFromItsList_data() { TestDb::engineData(); }
    void historyFormNeedsAnAssetFromItsList();
    void everyCaptionedControlHasRowsInBothLanguages_data() { TestDb::engineData(); }
    void everyCaptionedControlHasRowsInBothLanguages();
};

void TestAssetForms::newAssetWithAnExistingNumberIsRefusedBeforeAnyWrite()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    RecordingPresenter rec;
    // The key "-1" opens the form on a new asset: the dataset starts in Insert, and the add button
    // and the tab at index 2 stay hidden.
    TFrmAssetsMaintain form(nullptr, "-1");
    form.show(); // captions, field labels among them, are applied when a form shows
    Dataset *ds = form.dataset();
    QCOMPARE(ds->state(), Dataset::Insert);
    QVERIFY(!child<QPushButton>(&form, "btnAdd")->isVisibleTo(&form));
    QVERIFY(!child<QTabWidget>(&form, "PageControl1")->isTabVisible(2));

    // Counted first, so the refusal below is shown to add no row.
    const int before = count(db, "SELECT COUNT(*) FROM base_assets");
    // Lowercase "p" against the stored "P": the duplicate is refused, so the number check ignores
    // case. P's description stays as the fixture wrote it, and the form stays in Insert.
    setEdit(ds, "AssetNumber", "p");
    setEdit(ds, "AssetDescription", "Replacement description");
    setEdit(ds, "LocationNo", "L2");
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets"), before);
    QCOMPARE(text(db, "SELECT AssetDescription FROM base_assets WHERE AssetNumber = 'P'"),
             QStringLiteral("Asset P"));
    QCOMPARE(ds->state(), Dataset::Insert);

    // A missing location is named by its caption.
    rec.clear();
    // With the location emptied, the message names the field by its caption ("Location") before
    // the need-data text.
    setEdit(ds, "AssetNumber", "NEW1");
    setEdit(ds, "LocationNo", QString());
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{"Location " + msg("MESSAGE_NEEDDATA")});

    rec.clear();
    setEdit(ds, "LocationNo", "L2");
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(locationOf(db, "NEW1"), QStringLiteral("L2"));
    // The creation form starts the next asset; the one saved stays known to its opener.
    QCOMPARE(ds->state(), Dataset::Insert);
    QCOMPARE(form.savedAssetNo(), QStringLiteral("NEW1"));

    // The list's twin, unlike the creation form, settles on the saved row after saving: Browse
    // state, the number edit disabled, the add button still hidden.
    TFrmAssetsMaintain_Maintain twin(nullptr, "-1");
    setEdit(twin.dataset(), "AssetNumber", "NEW2");
    setEdit(twin.dataset(), "AssetDescription", "Second");
    setEdit(twin.dataset(), "LocationNo", "L1");
    click(&twin, "btnSave");
    QCOMPARE(twin.dataset()->state(), Dataset::Browse);
    QCOMPARE(twin.dataset()->asString("AssetNumber"), QStringLiteral("NEW2"));
    QVERIFY(!child<QLineEdit>(&twin, "edtAssetNumber")->isEnabled());
    QVERIFY(!child<QPushButton>(&twin, "btnAdd")->isVisibleTo(&twin));
}

void TestAssetForms::warrantyDatesThatDoNotFitTheKindAreRefused()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    RecordingPresenter rec;
    // S starts with no warranty. Dates are compared against the pinned today, 2024-06-15.
    TFrmAssetsMaintain form(nullptr, "S");
    Dataset *ds = form.dataset();
    auto *status = child<QLineEdit>(&form, "edtWarrantyStatus");

    // Under kind 1 an expiry of yesterday is refused with the must-be-later message; the field is
    // cleared and the status text is emptied.
    setEdit(ds, "Warranty_Contract", 1);
    QCOMPARE(status->text(), QStringLiteral("Active"));
    setEdit(ds, "Warranty_ContractExpiry", QDateTime(today().addDays(-1), QTime()));
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATESHOULDLARGER")});
    QVERIFY(ds->field("Warranty_ContractExpiry")->isNull());
    QCOMPARE(status->text(), QString());

    rec.clear();
    // Kind 3 turns the rule around: tomorrow is refused with the must-be-earlier message, and
    // yesterday passes silently and reads "Expired".
    setEdit(ds, "Warranty_Contract", 3);
    setEdit(ds, "Warranty_ContractExpiry", QDateTime(today().addDays(1), QTime()));
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATESHOULDSMALLER")});
    QVERIFY(ds->field("Warranty_ContractExpiry")->isNull());

    rec.clear();
    setEdit(ds, "Warranty_ContractExpiry", QDateTime(today().addDays(-1), QTime()));
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(status->text(), QStringLiteral("Expired"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(count(db, "SELECT Warranty_Contract FROM base_assets WHERE AssetNumber = 'S'"), 3);
}

void TestAssetForms::statusChangeWarnsAndNoRestores()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    RecordingPresenter rec;
    // W3 is still open (status 1) on C1, so the change to status 2 raises a question; the queued
    // No restores status 1.
    TFrmAssetsMaintain form(nullptr, "C1"); // C1 has the open order W3
    rec.answers = {QMessageBox::No};
    setEdit(form.dataset(), "Status", 2);
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_EXISTSACITVEWORKORDERS")});
    QCOMPARE(form.dataset()->value("Status").toInt(), 1);

    // An active PM schedule on S (PMActive -1): the change to status 4 shows a message but the new
    // status stays.
    TestDb::insert(db, "pm_PMSchedule", {{"PMNo", "PM1"}, {"AssetNo", "S"}, {"PMActive", -1}});
    TFrmAssetsMaintain other(nullptr, "S");
    rec.clear();
    setEdit(other.dataset(), "Status", 4);
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_EXISTSACTIVEASSETS")});
    QCOMPARE(other.dataset()->value("Status").toInt(), 4);
}

void TestAssetForms::childIsAddedAfterItsChecksAndRemoved()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    // T is at L2 like S, so it passes the location check that C2 and Q are put through below.
    asset(db, "T", "L2");
    RecordingPresenter rec;
    TFrmAssetsMaintain form(nullptr, "S");
    auto *chooser = child<TRColComboBox>(&form, "rcmbChildAsset");
    auto *children = child<DataGrid>(&form, "DBGridChildren");
    auto *tabs = child<QTabWidget>(&form, "PageControl1");
    tabs->setCurrentWidget(child(&form, "tsRelationship"));
    QVERIFY(chooser->lineCount() >= 7);

    // Nothing chosen: the save is refused with the choose-a-child message.
    click(&form, "btnSaveChild");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_CHOOSESIBINGASSETS")});

    // A child elsewhere: the question first, No stops.
    rec.clear();
    rec.answers = {QMessageBox::No};
    // C2 stands at L1 and S at L2, so the location question comes first, and the queued No stops
    // there.
    chooser->setEditText("C2");
    click(&form, "btnSaveChild");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_CASSETSLOCDIFFPASSETSLOC")});
    rec.clear();
    // With no No queued the question passes, and C2 is refused because it already has the parent
    // P, whose number is appended.
    chooser->setEditText("C2");
    click(&form, "btnSaveChild");
    QCOMPARE(rec.texts(),
             (QStringList{msg("MESSAGE_CASSETSLOCDIFFPASSETSLOC"), msg("MESSAGE_ISCHILDASSETS") + " P"}));
    rec.clear();
    // Q has the child R, so it is refused as a parent; no question is asked, since Q shares S's
    // location. No sibling row for S has been written by any of these attempts.
    chooser->setEditText("Q");
    click(&form, "btnSaveChild");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_ISPARENTASSETS") + " Q"});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assetsibling WHERE AssetNo = 'S'"), 0);

    rec.clear();
    // Choosing T's line fills the description edit. The save then shows nothing, adds the grid
    // row, sets T's Parent to S and clears the chooser.
    const int line = chooser->ColumnsIndexOf(0, "T");
    QVERIFY(line >= 0);
    QCOMPARE(child<QLineEdit>(&form, "edtChildDesc")->text(), QStringLiteral("Asset T"));
    click(&form, "btnSaveChild");
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(children->recordCount(), 1);
    QCOMPARE(text(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'T'"), QStringLiteral("S"));
    QCOMPARE(chooser->currentText(), QString());

    // The first delete is answered No and keeps the row; the second, with nothing queued, removes
    // it and sets T's Parent back to NULL.
    rec.answers = {QMessageBox::No};
    click(&form, "btnDeleteChild");
    QCOMPARE(children->recordCount(), 1);
    click(&form, "btnDeleteChild");
    QCOMPARE(children->recordCount(), 0);
    QVERIFY(TestDb::scalar(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'T'").isNull());
}

void TestAssetForms::transferFromTheListTwinAsksWhetherChildrenFollow()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    RecordingPresenter rec;
    TFrmAssetsMaintain_Maintain form(nullptr, "P");
    auto *location = child<TRColComboBox>(&form, "rcmbNewLocation");
    auto *parent = child<TRColComboBox>(&form, "rcmbNewParent");

    // Transfer checks in this order: a new location, then a parent that is a choice at that
    // location, then unsaved edits of the asset.
    click(&form, "btnTransfer");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SELECTNEWLOCATION")});
    rec.clear();
    location->ColumnsIndexOf(0, "L2");
    // R is stored at L3, so at L2 it is not accepted as the new parent.
    parent->setEditText("R"); // at L3, not a choice at L2
    click(&form, "btnTransfer");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SELECTCORRECTASSETS")});
    rec.clear();
    setEdit(form.dataset(), "Comments", "edited");
    click(&form, "btnTransfer");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SHOULDSAVEASSET")});
    // cancel() drops the pending comment, so the next transfer passes the unsaved-edits check.
    form.dataset()->cancel();

    rec.clear();
    parent->setEditText(QString());
    child<QPlainTextEdit>(&form, "memRemarks")->setPlainText("Moved for the rebuild");
    // The first answer, No, keeps the children where they are; the second, Yes, confirms the
    // transfer. So P moves to L2 while C1 stays at L1.
    rec.answers = {QMessageBox::No, QMessageBox::Yes};
    click(&form, "btnTransfer");
    QCOMPARE(rec.texts(),
             (QStringList{msg("MESSAGE_TRANSCHILDASSETSLOCTION"), msg("MESSAGE_AREYOUSURETOTRANSFER")}));
    QCOMPARE(locationOf(db, "P"), QStringLiteral("L2"));
    QCOMPARE(locationOf(db, "C1"), QStringLiteral("L1"));
    // After the transfer the dataset and the current-location edit show L2, one transfer row is
    // listed, and the location chooser is emptied.
    QCOMPARE(form.dataset()->asString("LocationNo"), QStringLiteral("L2"));
    QCOMPARE(child<QLineEdit>(&form, "edtCurrentLocation")->text(), QStringLiteral("L2"));
    QCOMPARE(child<DataGrid>(&form, "DBGridTransfer")->recordCount(), 1);
    QCOMPARE(location->currentText(), QString());

    // The creation form always takes the children along, after the one question.
    rec.clear();
    // The creation form asks only for confirmation. P and every descendant, C1, G1 and C2, move to
    // L3.
    TFrmAssetsMaintain creation(nullptr, "P");
    child<TRColComboBox>(&creation, "rcmbNewLocation")->ColumnsIndexOf(0, "L3");
    click(&creation, "btnTransfer");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_AREYOUSURETOTRANSFER")});
    for (const char *a : {"P", "C1", "G1", "C2"})
        QCOMPARE(locationOf(db, a), QStringLiteral("L3"));
}

void TestAssetForms::documentsOpenOrSayTheFileIsMissing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    // A real file is needed: the form checks it exists before opening it. The space in the name is
    // kept to the end.
    QTemporaryDir dir;
    const QString file = dir.filePath("pump manual.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("manual");
    f.close();
    RecordingPresenter rec;
    TFrmAssetsMaintain form(nullptr, "S");
    // The queued file name answers the file dialog that btnSelectFile2 opens.
    rec.fileNames = {file};
    click(&form, "btnSelectFile2");
    QCOMPARE(child<QLineEdit>(&form, "edtExtfile2")->text(), file);
    click(&form, "btnSave");
    QCOMPARE(text(db, "SELECT Extfile2 FROM base_assets WHERE AssetNumber = 'S'"), file);

    // Opening hands the presenter a local-file URL. A slot with no file chosen (slot 3) adds none.
    click(&form, "btnOpenFile2");
    QCOMPARE(rec.openedUrls, QList<QUrl>{QUrl::fromLocalFile(file)});
    click(&form, "btnOpenFile3"); // nothing chosen: nothing happens
    QCOMPARE(rec.openedUrls.size(), 1);

    rec.clear();
    // Once the file is gone, opening shows the not-found message with the path appended and opens
    // nothing more.
    QFile::remove(file);
    click(&form, "btnOpenFile2");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_ASSETFILENOTFOUND") + " " + file});
    QCOMPARE(rec.openedUrls.size(), 1);
}

void TestAssetForms::historyTabShowsTotalsAndOpensChildHistory()
{
    QFETCH(QString, engine);
    create(engine);
    RecordingPresenter rec;
    // P has W1 and W2. Grand total 15.00 = W1's labour 10 + parts 5, with W2 adding none. Direct
    // issue is 0.00, since neither order has one. Man hours 2.50 come from W1's one labour row.
    TFrmAssetsMaintain form(nullptr, "P");
    QCOMPARE(child<DataGrid>(&form, "DBGridHistory")->recordCount(), 2);
    QCOMPARE(child<QLineEdit>(&form, "edtGrandTotal")->text(), QStringLiteral("15.00"));
    QCOMPARE(child<QLineEdit>(&form, "edtTotalDICost")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QLineEdit>(&form, "edtTotalManHours")->text(), QStringLiteral("2.50"));

    setEdit(form.dataset(), "Comments", "edited");
    // The child history is refused while the asset has unsaved edits.
    click(&form, "btnViewChildHistory");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SHOULDSAVEASSET")});
    form.dataset()->cancel();

    QString childShown, total;
    // Runs when the form opens a dialog. It picks C1 in the sibling-history dialog and reads what
    // it shows, then closes it rejected.
    rec.onDialog = [&](QDialog *d) {
        auto *sibling = qobject_cast<TFrmSiblingHistory *>(d);
        if (!sibling)
            return int(QDialog::Rejected);
        auto *combo = child<TRColComboBox>(sibling, "rcmbChild");
        sibling->chooseChild(combo->ColumnsIndexOf(0, "C1"));
        childShown = child<QLineEdit>(sibling, "edtChildDesc")->text();
        total = child<QLineEdit>(sibling, "edtGrandTotal")->text();
        return int(QDialog::Rejected);
    };
    click(&form, "btnViewChildHistory");
    QCOMPARE(rec.dialogNames, QStringList{"FrmSiblingHistory"});
    QCOMPARE(childShown, QStringLiteral("Asset C1"));
    // C1's only order is W3, with a direct issue of 7 and no labour or parts, hence 7.00.
    QCOMPARE(total, QStringLiteral("7.00"));
}

void TestAssetForms::treePicksATypedAssetAndRebuildsWithoutDuplicates()
{
    QFETCH(QString, engine);
    create(engine);
    RecordingPresenter rec;
    TFrmAssetTree tree(nullptr, 0);
    AssetTreeModel *model = tree.model();
    // The tester checks the model's index and parent consistency while the test runs, and reports
    // through QtTest.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Walks a path of row numbers from the root. For example, {0, 0, 0, 0} is L1 → P → C1 → G1.
    const auto at = [model](std::initializer_list<int> rows) {
        QModelIndex i;
        for (int r : rows)
            i = model->index(r, 0, i);
        return i;
    };
    // The top rows are the four locations, LE included, and LE has no children.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(at({0, 0, 0, 0}).data().toString(), QStringLiteral("G1[Asset G1]"));
    QCOMPARE(model->parent(at({0, 0, 0, 0})), at({0, 0, 0}));
    QCOMPARE(model->rowCount(at({3})), 0);
    // Rebuilding yields the same four top rows, so no nodes are added twice.
    tree.BuildAssetTree();
    QCOMPARE(model->rowCount(), 4);

    // Clicking a node fills the fields; location nodes do nothing.
    tree.nodeClicked(at({1, 0, 0}));
    QCOMPARE(child<QLineEdit>(&tree, "edtAssetNo")->text(), QStringLiteral("R"));
    QCOMPARE(child<QLineEdit>(&tree, "edtLocationNo")->text(), QStringLiteral("L3"));
    // The location node L1 leaves the fields as they were.
    tree.nodeClicked(at({0}));
    QCOMPARE(child<QLineEdit>(&tree, "edtAssetNo")->text(), QStringLiteral("R"));

    // An unknown number is refused; the dialog is not accepted and no asset is selected.
    child<QLineEdit>(&tree, "edtAssetNo")->setText("ZZ");
    click(&tree, "btnAddToWO");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_ASSETSNOTEXISTS")});
    QCOMPARE(tree.result(), int(QDialog::Rejected));
    QCOMPARE(tree.selectedAssetNo(), QString());

    // "g1" is matched to G1 regardless of case. The dialog is accepted with the stored number and
    // its location set as properties.
    child<QLineEdit>(&tree, "edtAssetNo")->setText("g1");
    click(&tree, "btnAddToWO");
    QCOMPARE(tree.result(), int(QDialog::Accepted));
    QCOMPARE(tree.property("SelectedAssetNo").toString(), QStringLiteral("G1"));
    QCOMPARE(tree.property("SelectedLocationNo").toString(), QStringLiteral("L1"));

    // Find location: a missing one is said; an existing one opens the location form.
    rec.clear();
    child<QLineEdit>(&tree, "edtLocationNo")->setText("NOWHERE");
    click(&tree, "btnFindLocation");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_LOCATIONNOTEXISTS")});
    child<QLineEdit>(&tree, "edtLocationNo")->setText("LE");
    click(&tree, "btnFindLocation");
    QCOMPARE(rec.dialogNames, QStringList{"FrmNewLocation"});

    // Mode 1 opens the tree only to look: the add button is hidden and find-asset is disabled.
    TFrmAssetTree viewer(nullptr, 1);
    QVERIFY(!child<QPushButton>(&viewer, "btnAddToWO")->isVisibleTo(&viewer));
    QVERIFY(!child<QPushButton>(&viewer, "btnFindAsset")->isEnabled());
}

void TestAssetForms::locationFormSavesRefusesDuplicatesAndFillsItsTabs()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    // T2 works at L1, giving L1's employee tab one row.
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "T2"}, {"FirstName", "Ann"}, {"OfficeLocation", "L1"}});
    RecordingPresenter rec;
    TFrmNewLocation form(nullptr, "-1");
    // The new-location form hides its tabs until a location exists.
    QVERIFY(!child<QTabWidget>(&form, "PageControl1")->isVisibleTo(&form));
    // "l1" is refused as a duplicate of L1, so the check ignores case; L1's description is
    // unchanged.
    setEdit(form.dataset(), "LocationNo", "l1");
    setEdit(form.dataset(), "LocationDescription", "Duplicate");
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(text(db, "SELECT LocationDescription FROM dict_location WHERE LocationNo = 'L1'"),
             QStringLiteral("Line One"));

    rec.clear();
    setEdit(form.dataset(), "LocationNo", "L9");
    // An empty DeptNo does not stop the save. The form then starts another new location.
    setEdit(form.dataset(), "DeptNo", QString());
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location WHERE LocationNo = 'L9'"), 1);
    QCOMPARE(form.dataset()->state(), Dataset::Insert); // a new blank location is offered

    TFrmNewLocation_Maintain existing(nullptr, "L1");
    QVERIFY(child<QTabWidget>(&existing, "PageControl1")->isVisibleTo(&existing));
    QVERIFY(!child<QLineEdit>(&existing, "edtLocationNo")->isEnabled());
    // L1 holds P, C1, G1 and C2, and T2 is its one employee. The fixture's orders carry no
    // location, so the order tab is empty.
    QCOMPARE(child<DataGrid>(&existing, "DBGridAssets")->recordCount(), 4);
    QCOMPARE(child<DataGrid>(&existing, "DBGridEmployees")->recordCount(), 1);
    QCOMPARE(child<DataGrid>(&existing, "DBGridWO")->recordCount(), 0);
    rec.clear();
    setEdit(existing.dataset(), "LocationDescription", "Line One (north)");
    click(&existing, "btnSave");
    QCOMPARE(existing.dataset()->asString("LocationNo"), QStringLiteral("L1"));
    QCOMPARE(existing.dataset()->state(), Dataset::Browse);

    // A location still in use is not deleted; an unused one is, and the form closes.
    rec.clear();
    // L1 is still used. The question is followed by the in-use message, which carries the engine's
    // own error text as details.
    click(&existing, "btnDelete");
    QCOMPARE(rec.shown.size(), 2); // the question, then the meaning with the engine's words as details
    QCOMPARE(rec.shown[1].text, msg("MESSAGE_ERROR_HASBENNUSED"));
    QVERIFY(!rec.shown[1].details.isEmpty());
    // L9, saved above, has nothing attached, so it is deleted and the form closes accepted.
    TFrmNewLocation_Maintain unused(nullptr, "L9");
    click(&unused, "btnDelete");
    QCOMPARE(unused.result(), int(QDialog::Accepted));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location WHERE LocationNo = 'L9'"), 0);
}

void TestAssetForms::notesEditorsWriteBackOnlyOnSave()
{
    QFETCH(QString, engine);
    QSqlDatabase db = create(engine);
    RecordingPresenter rec;
    {
        TFrmAssetDescUpdate notes(nullptr, "P");
        child<QPlainTextEdit>(&notes, "memNotesToTech")->setPlainText("not kept");
        setEdit(notes.dataset(), "NotesToTech", "not kept");
        click(&notes, "btnClose");
        QCOMPARE(notes.property("NotesToTech").toString(), QString()); // the opener reads the stored notes
    }
    QVERIFY(TestDb::scalar(db, "SELECT NotesToTech FROM base_assets WHERE AssetNumber = 'P'").isNull());
    TFrmAssetDescUpdate notes(nullptr, "P");
    auto *memo = child<QPlainTextEdit>(&notes, "memNotesToTech");
    // The memo and the field are both set, as the form's own editing would; saving writes the text
    // and closes the dialog accepted.
    memo->setPlainText("Isolate at MCC-1 first");
    setEdit(notes.dataset(), "NotesToTech", memo->toPlainText());
    click(&notes, "btnSave");
    QCOMPARE(notes.result(), int(QDialog::Accepted));
    QCOMPARE(text(db, "SELECT NotesToTech FROM base_assets WHERE AssetNumber = 'P'"),
             QStringLiteral("Isolate at MCC-1 first"));

    // The location's notes field is spelled NotetoTech, as stored in dict_location. No message is
    // shown by any of the saves.
    TFrmLocationDescUpdate location(nullptr, "L2");
    setEdit(location.dataset(), "NotetoTech", "Ear protection");
    click(&location, "btnSave");
    QCOMPARE(text(db, "SELECT NotetoTech FROM dict_location WHERE LocationNo = 'L2'"),
             QStringLiteral("Ear protection"));
    QVERIFY(rec.shown.isEmpty());
}

void TestAssetForms::listsSearchCountAndOpenTheirForms()
{
    QFETCH(QString, engine);
    create(engine);
    RecordingPresenter rec;
    TFrmAssetsList list;
    list.show();
    auto *grid = child<DataGrid>(&list, "DBGridEh1");
    // All seven fixture assets are listed, and the status bar's second part ends with the count in
    // brackets.
    QCOMPARE(grid->recordCount(), 7);
    QVERIFY(list.statusText(1).endsWith("[7]"));

    // "two" matches "Line Two" regardless of case. Q and S are at L2; R is listed at L3, so two
    // rows remain.
    child<QLineEdit>(&list, "edtLocationDescription")->setText("two");
    click(&list, "btnSearch");
    QCOMPARE(grid->recordCount(), 2);
    QVERIFY(list.statusText(1).endsWith("[2]"));

    // Ticking "all" in the status list ticks every status; the field shows the descriptions.
    auto *statuses = child<QListWidget>(&list, "ckbAssetStatus");
    QVERIFY(!statuses->isVisibleTo(&list));
    // A double click on the status field opens its check list.
    QTest::mouseDClick(child<QLineEdit>(&list, "edtAssetStatus"), Qt::LeftButton);
    QVERIFY(statuses->isVisibleTo(&list));
    // Item 0 stands for all: ticking it ticks every status, and the field lists their
    // descriptions, comma-separated.
    statuses->item(0)->setCheckState(Qt::Checked);
    QVERIFY(child<QLineEdit>(&list, "edtAssetStatus")->text().startsWith("In Service,Out of Service"));
    statuses->item(0)->setCheckState(Qt::Unchecked);
    // Every fixture asset has status 1, so searching for the third status alone finds none.
    statuses->item(2)->setCheckState(Qt::Checked); // Out of Service only: none of them
    click(&list, "btnSearch");
    QCOMPARE(grid->recordCount(), 0);
    // View All lists every asset again and empties the search texts.
    click(&list, "btnViewAll");
    QCOMPARE(grid->recordCount(), 7);
    QCOMPARE(child<QLineEdit>(&list, "edtLocationDescription")->text(), QString());

    // A double-clicked row opens the list's twin of the asset form; the tree and the creation form
    // follow, in that order.
    grid->setCurrentRecord(0);
    emit grid->doubleClicked(grid->model()->index(0, 0));
    click(&list, "btnAssetTree");
    click(&list, "btnNewAsset");
    QCOMPARE(rec.dialogNames,
             (QStringList{"FrmAssetsMaintain_Maintain", "FrmAssetTree", "FrmAssetsMaintain"}));
    click(&list, "btnToggleSearch");
    QVERIFY(!child<QGroupBox>(&list, "gbSearch")->isVisible());

    // Four locations; "line" matches Line One and Line Two.
    TFrmLocationViewList locations;
    auto *lgrid = child<DataGrid>(&locations, "DBGridEh1");
    QCOMPARE(lgrid->recordCount(), 4);
    child<QLineEdit>(&locations, "edtLocationDescription")->setText("line");
    click(&locations, "btnSearch");
    QCOMPARE(lgrid->recordCount(), 2);
    QVERIFY(locations.statusText(1).endsWith("[2]"));
    click(&locations, "btnViewAll");
    QCOMPARE(lgrid->recordCount(), 4);
    QCOMPARE(child<QLineEdit>(&locations, "edtLocationDescription")->text(), QString());
}

void TestAssetForms::historyFormNeedsAnAssetFromItsList()
{
    QFETCH(QString, engine);
    create(engine);
    RecordingPresenter rec;
    TFrmAssetMaintHistory form;
    auto *combo = child<TRColComboBox>(&form, "rcmbAssetNo");
    // Index 0 is the "all" entry. chosenAsset accepts it and reports an empty number, overwriting
    // the "x" set beforehand.
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->currentText(), msg("MESSAGE_ALL"));
    QString asset = "x";
    QVERIFY(form.chosenAsset(&asset));
    QCOMPARE(asset, QString());

    // A typed number not in the list is refused before any preview opens.
    combo->setEditText("NOPE");
    click(&form, "btnPreview");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SELECTCORRECTASSETS")});
    QVERIFY(rec.dialogNames.isEmpty());

    // "p" resolves to the stored "P", and the preview then opens.
    combo->setEditText("p");
    QVERIFY(form.chosenAsset(&asset));
    QCOMPARE(asset, QStringLiteral("P"));
    click(&form, "btnPreview");
    QCOMPARE(rec.dialogNames, QStringList{"FrmReportPreview"});
}

void TestAssetForms::everyCaptionedControlHasRowsInBothLanguages()
{
    QFETCH(QString, engine);
    // The data module is created in language 1, the language whose Chinese texts the sample at the
    // end expects.
    create(engine, 1);
    RecordingPresenter rec;
    std::vector<std::unique_ptr<TFrmFrmAncestor>> forms;
    forms.emplace_back(new TFrmAssetsMaintain(nullptr, "P"));
    forms.emplace_back(new TFrmAssetsMaintain_Maintain(nullptr, "P"));
    forms.emplace_back(new TFrmAssetDescUpdate(nullptr, "P"));
    forms.emplace_back(new TFrmSiblingHistory(nullptr, "P"));
    forms.emplace_back(new TFrmAssetMaintHistory(nullptr));
    forms.emplace_back(new TFrmAssetTree(nullptr, 0));
    forms.emplace_back(new TFrmNewLocation(nullptr, "L1"));
    forms.emplace_back(new TFrmNewLocation_Maintain(nullptr, "L1"));
    forms.emplace_back(new TFrmLocationDescUpdate(nullptr, "L1"));
    forms.emplace_back(new TFrmLocationViewList(nullptr));
    forms.emplace_back(new TFrmAssetsList(nullptr));
    for (const auto &form : forms) {
        const QString name = form->objectName();
        // Each form's title and every control with a positive tag need a caption row in both
        // languages; a missing row fails with the form and control names.
        for (const QString language : {"1", "2"}) {
            ControlLanguage->SetLanguage(language);
            bool found = false;
            const QString title = ControlLanguage->caption(name, name, &found);
            QVERIFY2(found && !title.isEmpty(), qPrintable(name));
            for (QWidget *w : form->findChildren<QWidget *>()) {
                if (w->property("tag").toInt() <= 0)
                    continue;
                ControlLanguage->caption(name, w->objectName(), &found);
                QVERIFY2(found, qPrintable(name + "." + w->objectName()));
            }
        }
        // Back in language 1 before showing, so the title a form takes on show is compared with
        // that language's caption.
        ControlLanguage->SetLanguage("1");
        form->show();
        QCOMPARE(form->windowTitle(), ControlLanguage->caption(name, name));
        form->hide();
    }
    // A sample of the Chinese form: tab texts, grid titles and the required field's label.
    auto *asset = forms.front().get();
    QCOMPARE(child<QTabWidget>(asset, "PageControl1")->tabText(6), QStringLiteral("资产转移"));
    QCOMPARE(child<DataGrid>(asset, "DBGridHistory")->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("工单号"));
    QCOMPARE(static_cast<TFrmAssetsMaintain *>(asset)->dataset()->field("LocationNo")->displayLabel(),
             QStringLiteral("位置"));
}

QTEST_MAIN(TestAssetForms)
#include "tst_assetforms.moc"
