/*
 * Drives the purchasing forms through their widgets against a test database, once per engine row,
 * and checks both what the screen keeps and what is stored. Each test seeds rows through the
 * connection from TestDb::createDataModule and creates a RecordingPresenter before the form, so
 * the messages and dialogs the form raises are recorded instead of shown. FormDriver's type and
 * click find child widgets by object name, and expected texts are built with msg from message
 * keys. cleanup destroys the data module after every run, so each row starts from a fresh
 * database.
 */
#include "data/Dataset.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/forms/unt_FrmCostCenterMaintain.h"
#include "purchasing/forms/unt_FrmNewSupplier.h"
#include "purchasing/forms/unt_FrmPaymentMaintain.h"
#include "purchasing/forms/unt_FrmSupplierList.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

class TestSuppliers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every test function and every data row, so no engine's data
    // module outlives its run.
    void cleanup() { TestDb::destroyDataModule(); }

    // Each _data slot supplies the engine column that QFETCH reads, so the paired test runs once
    // per engine.
    void newSupplierRefusesATakenNumberAndKeepsWhatWasTyped_data() { TestDb::engineData(); }
    void newSupplierRefusesATakenNumberAndKeepsWhatWasTyped();
    void newSupplierClosedUntouchedCreatesNothing_data() { TestDb::engineData(); }
    void newSupplierClosedUntouchedCreatesNothing();
    void supplierListSearchesOpensAndPicks_data() { TestDb::engineData(); }
    void supplierListSearchesOpensAndPicks();
    void newPaymentTermGetsTheNextNumber_data() { TestDb::engineData(); }
    void newPaymentTermGetsTheNextNumber();
    void costCentreSaveFailureShowsTheEngineTextAndKeepsTheRow_data() { TestDb::engineData(); }
    void costCentreSaveFailureShowsTheEngineTextAndKeepsTheRow();
};

void TestSuppliers::newSupplierRefusesATakenNumberAndKeepsWhatWasTyped()
{
    QFETCH(QString, engine);
    // The returned connection is used behind the form's back, both to seed rows and to check what
    // was written.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S001"}, {"SupplierName", "Bearings"}});
    RecordingPresenter rec;
    // Opened with "-1", the form starts on a new supplier, so the number field is still editable.
    TFrmNewSupplier form(nullptr, QStringLiteral("-1"));
    form.show();
    QVERIFY(!child<QLineEdit>(&form, "edtSupplierNo")->isReadOnly());

    // Lower case "s001" against the stored "S001" must still be refused as a duplicate, so the
    // check ignores letter case on every engine.
    type(&form, "edtSupplierNo", QStringLiteral("s001"));
    type(&form, "edtSupplierName", QStringLiteral("Motors"));
    type(&form, "edtCity", QStringLiteral("Suzhou"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(child<QLineEdit>(&form, "edtSupplierNo")->text(), QStringLiteral("s001"));
    QCOMPARE(child<QLineEdit>(&form, "edtSupplierName")->text(), QStringLiteral("Motors"));
    QCOMPARE(child<QLineEdit>(&form, "edtCity")->text(), QStringLiteral("Suzhou"));
    // The dataset stays in Insert with every typed field kept, and the stored S001 still reads
    // "Bearings", so the refusal overwrote nothing.
    QCOMPARE(form.adoSuppliers->state(), Dataset::Insert);
    QCOMPARE(
        TestDb::scalar(db, "SELECT SupplierName FROM dict_suppliers WHERE SupplierNo = 'S001'").toString(),
        QStringLiteral("Bearings"));

    // Corrected, it saves and the screen shows the saved supplier with its number fixed.
    rec.clear();
    // Only the number is retyped; the name and city from the refused attempt are saved with it, as
    // the City check on S002 shows.
    type(&form, "edtSupplierNo", QStringLiteral("S002"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(TestDb::scalar(db, "SELECT City FROM dict_suppliers WHERE SupplierNo = 'S002'").toString(),
             QStringLiteral("Suzhou"));
    // After a successful save the form leaves new mode and locks the number, because the key of a
    // stored supplier may no longer change.
    QVERIFY(!form.isNew());
    QVERIFY(child<QLineEdit>(&form, "edtSupplierNo")->isReadOnly());
    QCOMPARE(child<QLineEdit>(&form, "edtSupplierName")->text(), QStringLiteral("Motors"));

    // An edit of the saved supplier is no duplicate of itself.
    rec.clear();
    // Saving again with the unchanged number must not match the supplier's own row as a duplicate.
    type(&form, "edtSupplierName", QStringLiteral("Voltek Motors"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(
        TestDb::scalar(db, "SELECT SupplierName FROM dict_suppliers WHERE SupplierNo = 'S002'").toString(),
        QStringLiteral("Voltek Motors"));

    // "Add" starts another new one; without a name nothing is written.
    click(&form, "btnAdd");
    QVERIFY(form.isNew());
    QVERIFY(child<QLineEdit>(&form, "edtSupplierName")->text().isEmpty());
    rec.clear();
    type(&form, "edtSupplierNo", QStringLiteral("S003"));
    click(&form, "btnSave");
    // The refusal names the field by its label ("Supplier Name ") ahead of the MESSAGE_NEEDDATA
    // text; the count stays at 2, S001 and S002.
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Supplier Name ") + msg("MESSAGE_NEEDDATA")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_suppliers"), 2);
}

void TestSuppliers::newSupplierClosedUntouchedCreatesNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    {
        // The inner scope destroys the form before the count, so anything written on close or
        // destruction would already be in the table.
        TFrmNewSupplier form(nullptr, QStringLiteral("-1"));
        form.show();
        // A new, unsaved supplier offers Add but no Delete.
        QVERIFY(child<QPushButton>(&form, "btnDelete")->isHidden());
        QVERIFY(child<QPushButton>(&form, "btnAdd")->isVisible());
        click(&form, "btnClose");
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_suppliers"), 0);
    QVERIFY(rec.shown.isEmpty());
}

void TestSuppliers::supplierListSearchesOpensAndPicks()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S001"}, {"SupplierName", "Eastern Bearings"}, {"ContactName", "Ma Jun"}});
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S002"}, {"SupplierName", "Voltek Motors"}, {"ContactName", "O'Brien"}});
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "C010"}, {"SupplierName", "Pneumax Service"}, {"ContactName", "Guo Tao"}});
    RecordingPresenter rec;
    TFrmSupplierList list;
    list.show();
    DataGrid *grid = list.grid();
    QCOMPARE(grid->recordCount(), 3);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Supplier No"));

    // Each case fills all three filters, searches, and compares the supplier numbers in grid
    // order, so {"S001", "S002"} also fixes the order of the rows.
    struct Case {
        const char *no, *name, *contact;
        QStringList expected;
    };
    const Case cases[] = {
        {"", "bear", "", {"S001"}}, // any case, any part of the name
        {"S00", "", "", {"S001", "S002"}},
        {"", "", "o'b", {"S002"}},    // a quote is only a letter
        {"S", "motor", "", {"S002"}}, // conditions add up
        {"", "", "nobody", {}},
    };
    for (const Case &c : cases) {
        // Every filter is retyped in each case, empty ones included, so no condition carries over
        // from the previous case.
        type(&list, "edtSupplierNo", QString::fromLatin1(c.no));
        type(&list, "edtSupplierName", QString::fromLatin1(c.name));
        type(&list, "edtContactName", QString::fromLatin1(c.contact));
        click(&list, "btnSearch");
        QStringList found;
        for (int r = 0; r < grid->recordCount(); ++r)
            found << grid->fieldValue(r, QStringLiteral("SupplierNo")).toString();
        QCOMPARE(found, c.expected);
    }
    // Reset empties the three filters; a search with all of them empty lists all three suppliers
    // again.
    click(&list, "btnReset");
    for (const char *e : {"edtSupplierNo", "edtSupplierName", "edtContactName"})
        QVERIFY(child<QLineEdit>(&list, e)->text().isEmpty());
    click(&list, "btnSearch");
    QCOMPARE(grid->recordCount(), 3);

    // Double-click opens the supplier; the list is read again when it closes.
    grid->setCurrentRecord(0);
    QString opened;
    // onDialog stands in for running the dialog: it reads the number the opened form loaded,
    // inserts S009 while the form is open and accepts, so a count of 4 afterwards can only come
    // from the list reading the table again after the dialog.
    rec.onDialog = [&](QDialog *d) {
        opened = static_cast<TFrmNewSupplier *>(d)->adoSuppliers->asString(QStringLiteral("SupplierNo"));
        TestDb::insert(db, QStringLiteral("dict_suppliers"),
                       {{"SupplierNo", "S009"}, {"SupplierName", "New"}});
        return int(QDialog::Accepted);
    };
    // The signal is emitted directly, so the test does not depend on where the mouse would land.
    emit grid->doubleClicked(grid->model()->index(0, 0));
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmNewSupplier")});
    QCOMPARE(opened, grid->fieldValue(0, QStringLiteral("SupplierNo")).toString());
    QCOMPARE(grid->recordCount(), 4);

    // In pick mode the row's number goes back to the opener.
    TFrmSupplierList picker(nullptr, true);
    // Built with true, the list picks a supplier instead of opening it.
    picker.show();
    picker.grid()->setCurrentRecord(2);
    const QString expected = picker.grid()->fieldValue(2, QStringLiteral("SupplierNo")).toString();
    // Picking accepts the dialog and hands back the number both in the SupplierNo member and a
    // property of the same name; dialogNames still has one entry, so no supplier form opened.
    emit picker.grid()->doubleClicked(picker.grid()->model()->index(2, 0));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SupplierNo, expected);
    QCOMPARE(picker.property("SupplierNo").toString(), expected);
    QCOMPARE(rec.dialogNames.size(), 1);
}

void TestSuppliers::newPaymentTermGetsTheNextNumber()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // The highest seeded PayID; the new term must get one more, for example 3 gives 4.
    const int highest = count(db, "SELECT MAX(PayID) FROM dict_payterms");
    RecordingPresenter rec;
    TFrmPaymentMaintain form;
    form.show();
    QAbstractItemModel *m = form.grid()->model();
    // Column 0 holds PayID, which the user may not type.
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable)); // the number is the database's

    click(&form, "btnAdd");
    // recNo of the appended record is used as the model row to edit.
    const int row = form.adoPayTerms->recNo();
    QVERIFY(m->setData(m->index(row, 1), QStringLiteral("Net 45 days")));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    const int stored = count(db, "SELECT PayID FROM dict_payterms WHERE PaymentDescription = 'Net 45 days'");
    QCOMPARE(stored, highest + 1);
    // The grid shows the assigned number straight after the save, without the form being reopened.
    QCOMPARE(m->data(m->index(row, 0)).toInt(), stored);
    // That number is what an order keeps as its terms.
    TestDb::insert(db, QStringLiteral("wo_PurchaseOrder"), {{"PONo", "PO1"}, {"PayTerms", stored}});
    QCOMPARE(TestDb::scalar(db, "SELECT p.PaymentDescription FROM wo_PurchaseOrder o JOIN dict_payterms p "
                                "ON o.PayTerms = p.PayID WHERE o.PONo = 'PO1'")
                 .toString(),
             QStringLiteral("Net 45 days"));

    // Existing terms may be retyped here.
    rec.clear();
    // Row 0 is taken to be the lowest PayID, which is the row the following query checks.
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Cash")));
    click(&form, "btnSave");
    QCOMPARE(TestDb::scalar(db,
                            "SELECT PaymentDescription FROM dict_payterms WHERE PayID = (SELECT MIN(PayID) "
                            "FROM dict_payterms)")
                 .toString(),
             QStringLiteral("Cash"));

    // A term without words is refused.
    rec.clear();
    click(&form, "btnAdd");
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Description ") + msg("MESSAGE_NEEDDATA")});
    // Comparing the row count with highest + 1 holds only when the seeded terms are numbered 1 to
    // highest without gaps; the refused blank term adds no row.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_payterms"), highest + 1);
}

void TestSuppliers::costCentreSaveFailureShowsTheEngineTextAndKeepsTheRow()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_costcenter"),
                   {{"CostCenterNo", "CC1"}, {"CostCenterName", "Plant"}});
    RecordingPresenter rec;
    TFrmCostCenterMaintain form;
    form.show();
    QVERIFY(child<QPushButton>(&form, "btnDelete")->isHidden());
    QAbstractItemModel *m = form.grid()->model();

    click(&form, "btnAdd");
    const int row = form.adoCostCenter->recNo();
    // Only the number is given, so the save stops at the missing name, labelled "Center Name ".
    QVERIFY(m->setData(m->index(row, 0), QStringLiteral("CC2")));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Center Name ") + msg("MESSAGE_NEEDDATA")});

    rec.clear();
    // "cc1" clashes with the stored "CC1". The save ends in a single Critical message whose text
    // is only checked to be non-empty, with no MESSAGE_SAVEOVER.
    QVERIFY(m->setData(m->index(row, 0), QStringLiteral("cc1")));
    QVERIFY(m->setData(m->index(row, 1), QStringLiteral("Utilities")));
    click(&form, "btnSave");
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
    QVERIFY(!rec.shown[0].text.isEmpty());
    QVERIFY(!rec.texts().contains(msg("MESSAGE_SAVEOVER")));
    // After the failure the row stays in Insert with its typed name, and the table still holds one
    // row, so the user can correct the number and save again.
    QCOMPARE(form.adoCostCenter->state(), Dataset::Insert);
    QCOMPARE(form.adoCostCenter->asString(QStringLiteral("CostCenterName")), QStringLiteral("Utilities"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_costcenter"), 1);

    rec.clear();
    // With a free number the kept row saves, which makes two cost centres.
    QVERIFY(m->setData(m->index(row, 0), QStringLiteral("CC2")));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_costcenter"), 2);
}

// QTEST_MAIN supplies main(); the moc include is needed because this .cpp declares a Q_OBJECT
// class.
QTEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
