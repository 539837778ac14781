/*
 * Qt tests for the address list, its maintenance form and the address pickers on the order screen,
 * each run once per database engine. Each test builds a fresh data module and fills it from the
 * fixture. It drives the forms by object name through FormDriver and uses RecordingPresenter to
 * record messages, answer questions and stand in for modal dialogs through onDialog. cleanup tears
 * the data module down after every test, so no state carries over to the next engine row.
 */
#include "PurchasingFixture.h"
#include "data/Dataset.h"
#include "framework/unt_DataModule.h"
#include "purchasing/forms/unt_FrmInvDelListFormList.h"
#include "purchasing/forms/unt_FrmInvDelMasterMaintain.h"
#include "purchasing/forms/unt_FrmPurchaseOrderMaintain.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{

// Reads EmpNO row by row in grid order, so each comparison checks the sort order as well as the
// contents.
QStringList numbers(DataGrid *grid)
{
    QStringList found;
    for (int r = 0; r < grid->recordCount(); ++r)
        found << grid->fieldValue(r, QStringLiteral("EmpNO")).toString();
    return found;
}

// The current record moves before the signal is emitted, so the current record and the clicked
// index point at the same row.
void doubleClickRow(DataGrid *grid, int row)
{
    grid->setCurrentRecord(row);
    emit grid->doubleClicked(grid->model()->index(row, 0));
}

} // namespace

class TestAddresses : public QObject
{
    Q_OBJECT
private slots:
    // Qt calls this after each test function, removing the data module that the test created.
    void cleanup() { TestDb::destroyDataModule(); }

    // The engine column from engineData makes each test run once for every engine.
    void listSearchesOpensAndPicks_data() { TestDb::engineData(); }
    void listSearchesOpensAndPicks();
    void addressIsSavedKeptOnFailureAndNotDeletedWhileInUse_data() { TestDb::engineData(); }
    void addressIsSavedKeptOnFailureAndNotDeletedWhileInUse();
    void orderScreenPicksTheAddressIntoItsBox_data() { TestDb::engineData(); }
    void orderScreenPicksTheAddressIntoItsBox();
};

void TestAddresses::listSearchesOpensAndPicks()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    PurchasingFixture::fill(db); // STORE "Main Store", ACCTS "Accounts"
    // The underscore, percent sign and quote let the search cases below check that these
    // characters match only themselves.
    TestDb::insert(db, "dict_invdelmaster", {{"EmpNO", "W_1"}, {"FirstName", "O'Neil 100% Workshop"}});
    RecordingPresenter rec;
    TFrmInvDelListFormList list;
    list.show();
    DataGrid *grid = list.grid();
    QCOMPARE(numbers(grid), (QStringList{"ACCTS", "STORE", "W_1"}));

    struct Case {
        const char *no, *name;
        QStringList expected;
    };
    // Each case types into both fields, so an empty string clears what the previous case left. For
    // example, "S" alone would match ACCTS and STORE, and adding "acc" on the name leaves only
    // ACCTS.
    const Case cases[] = {
        {"", "store", {"STORE"}},                       // any case, any part of the name
        {"C", "", {"ACCTS"}},     {"_", "", {"W_1"}},   // wildcards are only letters
        {"", "0%", {"W_1"}},      {"", "o'n", {"W_1"}}, // so is a quote
        {"S", "acc", {"ACCTS"}},                        // conditions add up
        {"", "nobody", {}},
    };
    for (const Case &c : cases) {
        type(&list, "edtEmpNo", QString::fromLatin1(c.no));
        type(&list, "edtFirstName", QString::fromLatin1(c.name));
        click(&list, "btnSearch");
        QCOMPARE(numbers(grid), c.expected);
    }
    // After Reset, a search lists all three rows again, which shows that no filter is left behind.
    click(&list, "btnReset");
    QVERIFY(child<QLineEdit>(&list, "edtEmpNo")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&list, "edtFirstName")->text().isEmpty());
    click(&list, "btnSearch");
    QCOMPARE(grid->recordCount(), 3);

    // "Detail" and a double-click open the row's address; "New" a blank one. The list is read again.
    QStringList opened;
    // Stands in for the maintenance dialog. It records the number it was opened with ("-1" for a
    // new one) and, for a new one, inserts a row as if the user had saved, so a refreshed list
    // grows to four.
    rec.onDialog = [&](QDialog *d) {
        auto *f = static_cast<TFrmInvDelMasterMaintain *>(d);
        opened << (f->isNew() ? QStringLiteral("-1") : f->adoInvDel->asString(QStringLiteral("EmpNO")));
        if (f->isNew())
            TestDb::insert(db, "dict_invdelmaster", {{"EmpNO", "NEW"}, {"FirstName", "Gate house"}});
        return int(QDialog::Accepted);
    };
    // The rows are sorted ACCTS, STORE, W_1, so row 1 is STORE and double-clicking row 2 opens
    // W_1.
    grid->setCurrentRecord(1);
    click(&list, "btnDetail");
    doubleClickRow(grid, 2);
    click(&list, "btnNew");
    QCOMPARE(opened, (QStringList{"STORE", "W_1", "-1"}));
    QCOMPARE(rec.dialogNames, QStringList(3, QStringLiteral("FrmInvDelMasterMaintain")));
    // Four rows can only appear if the list queried the table again after the dialogs closed.
    QCOMPARE(grid->recordCount(), 4);

    // In pick mode a double-click hands the number back and opens nothing.
    TFrmInvDelListFormList picker(nullptr, true);
    // The second argument true opens the list in pick mode.
    picker.show();
    doubleClickRow(picker.grid(), 0);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.EmpNO, QStringLiteral("ACCTS"));
    QCOMPARE(picker.property("EmpNO").toString(), QStringLiteral("ACCTS"));
    // The count stays at 3, so the pick opened no maintenance dialog.
    QCOMPARE(rec.dialogNames.size(), 3);
}

void TestAddresses::addressIsSavedKeptOnFailureAndNotDeletedWhileInUse()
{
    QFETCH(QString, engine);
    // The order created below delivers to STORE through the fixture header, which puts STORE in
    // use for the delete check.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    PurchasingFixture::fill(db);
    const PurchaseOrderRules::StatusTexts t = PurchaseOrderRules::StatusTexts::read(db, 2);
    PurchaseOrderRules::CreateOrder(db, PurchasingFixture::header(),
                                    {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    RecordingPresenter rec;
    TFrmInvDelMasterMaintain form(nullptr, QStringLiteral("-1"));
    form.show();
    QVERIFY(form.isNew());
    QVERIFY(!child<QLineEdit>(&form, "edtEmpNo")->isReadOnly());

    // The name is required.
    type(&form, "edtEmpNo", QStringLiteral("DOCK"));
    // Only the number has been typed, so the save is refused and the table still holds just STORE
    // and ACCTS.
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Name ") + msg("MESSAGE_NEEDDATA")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_invdelmaster"), 2);

    // A number taken already: the engine's words, and what was typed stays for correction.
    rec.clear();
    // STORE already exists, so the insert fails in the database. The dataset staying in Insert
    // keeps the typed name and address, and the stored STORE row is left untouched.
    type(&form, "edtEmpNo", QStringLiteral("STORE"));
    type(&form, "edtFirstName", QStringLiteral("Loading dock"));
    child<QPlainTextEdit>(&form, "memAddress")->setPlainText(QStringLiteral("Gate 4\nMill Road"));
    click(&form, "btnSave");
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
    QVERIFY(!rec.shown[0].text.isEmpty());
    QCOMPARE(form.adoInvDel->state(), Dataset::Insert);
    QCOMPARE(child<QLineEdit>(&form, "edtFirstName")->text(), QStringLiteral("Loading dock"));
    QCOMPARE(TestDb::scalar(db, "SELECT FirstName FROM dict_invdelmaster WHERE EmpNO = 'STORE'").toString(),
             QStringLiteral("Main Store"));

    // Corrected, it saves; the saved address shows its number read-only on light blue.
    rec.clear();
    // Only the number changes. The name and the two-line address typed earlier are still in the
    // form and are saved with it.
    type(&form, "edtEmpNo", QStringLiteral("DOCK"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(TestDb::scalar(db, "SELECT Address FROM dict_invdelmaster WHERE EmpNO = 'DOCK'").toString(),
             QStringLiteral("Gate 4\nMill Road"));
    QVERIFY(!form.isNew());
    QCOMPARE(form.savedEmpNo(), QStringLiteral("DOCK"));
    auto *number = child<QLineEdit>(&form, "edtEmpNo");
    QVERIFY(number->isReadOnly());
    QCOMPARE(number->palette().color(QPalette::Base), QColor(166, 202, 240));

    // Deleting: refused for an address an order delivers to, done for one no order uses.
    {
        // Opening an existing address locks its number. Delete asks for confirmation first and is
        // then refused because the order uses STORE.
        TFrmInvDelMasterMaintain used(nullptr, QStringLiteral("STORE"));
        used.show();
        QVERIFY(child<QLineEdit>(&used, "edtEmpNo")->isReadOnly());
        rec.clear();
        click(&used, "btnDelete");
        QCOMPARE(rec.texts(), (QStringList{msg("MESSAGE_DELETEDATA"), msg("MESSAGE_ERROR_HASBENNUSED")}));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_invdelmaster WHERE EmpNO = 'STORE'"), 1);
    }
    rec.clear();
    // The queued No keeps DOCK. The second Delete runs once that answer has been used up, removes
    // the row and returns the form to a new address.
    rec.answers << QMessageBox::No;
    click(&form, "btnDelete");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_invdelmaster WHERE EmpNO = 'DOCK'"), 1);
    click(&form, "btnDelete");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_invdelmaster WHERE EmpNO = 'DOCK'"), 0);
    QVERIFY(form.isNew());
}

void TestAddresses::orderScreenPicksTheAddressIntoItsBox()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    PurchasingFixture::fill(db);
    // CLERK is the current user and the order is unauthorised, so both address buttons are shown
    // and enabled.
    CurrentUser = dm->LoadUserInfo(QStringLiteral("CLERK"));
    const PurchaseOrderRules::StatusTexts t = PurchaseOrderRules::StatusTexts::read(db, 2);
    const QString po = PurchaseOrderRules::CreateOrder(db, PurchasingFixture::header(),
                                                       {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    RecordingPresenter rec;
    TFrmPurchaseOrderMaintain order(nullptr, po);
    order.show();
    QVERIFY(child<QPushButton>(&order, "btnDelTo")->isVisible());
    QVERIFY(child<QPushButton>(&order, "btnInvTo")->isEnabled());
    auto *delTo = child<QComboBox>(&order, "cmbDelTo");
    auto *invTo = child<QComboBox>(&order, "cmbInvTo");
    QCOMPARE(delTo->currentData().toString(), QStringLiteral("STORE"));

    // An address added in the list and picked there fills "Deliver To"; "Invoice To" lists it too.
    bool pickMode = false;
    // Drives the list as a user would: DOCK is added while the list is open, the search re-reads
    // it, and DOCK's row is double-clicked at its sorted position. The returned result is whatever
    // the pick set on the dialog.
    rec.onDialog = [&](QDialog *d) {
        auto *list = static_cast<TFrmInvDelListFormList *>(d);
        pickMode = list->pickMode();
        TestDb::insert(db, "dict_invdelmaster", {{"EmpNO", "DOCK"}, {"FirstName", "Loading dock"}});
        click(list, "btnSearch");
        const QStringList rows = numbers(list->grid());
        doubleClickRow(list->grid(), int(rows.indexOf(QStringLiteral("DOCK"))));
        return d->result();
    };
    click(&order, "btnDelTo");
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmInvDelListFormList")});
    QVERIFY(pickMode);
    QCOMPARE(delTo->currentData().toString(), QStringLiteral("DOCK"));
    QCOMPARE(invTo->currentData().toString(), QStringLiteral("ACCTS"));
    // Invoice To keeps ACCTS but now also lists DOCK, at a position after the first.
    QVERIFY(invTo->findData(QStringLiteral("DOCK")) > 0);

    // Closed without a pick, the box keeps its address.
    rec.onDialog = [](QDialog *) { return int(QDialog::Rejected); };
    // A rejected list changes nothing, so the box keeps its address.
    click(&order, "btnInvTo");
    QCOMPARE(invTo->currentData().toString(), QStringLiteral("ACCTS"));

    // Saved, the order delivers to the address picked.
    click(&order, "btnSave");
    // The save writes the picked DOCK, not the STORE that the order was created with.
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT DelTo FROM wo_PurchaseOrder WHERE PONo = '%1'").arg(po))
            .toString(),
        QStringLiteral("DOCK"));

    // An authorised order's addresses are fixed.
    PurchaseOrderRules::Authorise(db, po, "BOSS", "pw", t);
    // Authorise is checked against BOSS's password and his 100.00 limit, which a single seal at
    // 3.00 stays well inside. After reopening, the address buttons are disabled.
    order.OpenOrder(po);
    QVERIFY(!child<QPushButton>(&order, "btnDelTo")->isEnabled());
}

QTEST_MAIN(TestAddresses)
#include "tst_addresses.moc"
