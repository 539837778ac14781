/*
 * Drives the inventory lists and searches on each engine: bulk receipt of parts, the transaction
 * list with its filters and totals, and the two part searches that hand a part back to their
 * caller. A shared fixture gives the bearing no movements and the seal a receipt and two
 * adjustments at set times, so prices, balances and the date range can be traced by hand. Widgets
 * are found by object name through FormDriver, while RecordingPresenter records messages and
 * supplies answers to questions in order.
 */
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "inventory/forms/unt_FrmMaterialSearchByPart.h"
#include "inventory/forms/unt_FrmMaterialSearchbyLocation.h"
#include "inventory/forms/unt_FrmMaterialTransactions.h"
#include "inventory/forms/unt_FrmReceivePartsInBulk.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace FormDriver;

namespace
{
QString text(QWidget *form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

void typeChoice(QWidget *form, const char *combo, const QString &text)
{
    // Clears the combo's line edit and types key by key, so the combo reacts as to a user typing
    // rather than to a value set in code.
    auto *c = child<TRColComboBox>(form, combo);
    c->setFocus();
    c->lineEdit()->selectAll();
    QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(c->lineEdit(), text);
}

// The bearing (no stock, active), the seal (in bin A-1), a supplier, and movements of the seal on the
// 4th, the 5th at 17:30 and the 6th.
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S1"}, {"SupplierName", "Bearings Ltd"}});
    TestDb::insert(
        db, "base_stockcode",
        {{"StockNo", "BRG-6205"}, {"StockDescription", "Ball bearing"}, {"Status", "A"}, {"AN", 0}});
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "SEAL-32"},
                    {"StockDescription", "Mechanical seal"},
                    {"Status", "A"},
                    {"Location", "A-1"},
                    {"AttrGroup", "Seals"}});
    // Stamps a movement at the given day, hour and minute of March 2024, converted through DbTime.
    const auto at = [](int day, int hour, int minute) {
        return DbTime::value(QDateTime(QDate(2024, 3, day), QTime(hour, minute)));
    };
    // The seal's balance is 5 − 1 − 1 = 3, the figure both part searches expect.
    TestDb::insert(db, "wo_receive",
                   {{"Stockcode", "SEAL-32"}, {"Date", at(4, 8, 0)}, {"QtyRec", 5}, {"Price1", 20}});
    // 17:30 on the 5th falls in a range ending on the 5th only when the whole last day is taken;
    // the 6th's adjustment must stay out.
    TestDb::insert(db, "wo_adjustment",
                   {{"StockNo", "SEAL-32"}, {"Date", at(5, 17, 30)}, {"QtyAdj", -1}, {"Price4", 20}});
    TestDb::insert(db, "wo_adjustment",
                   {{"StockNo", "SEAL-32"}, {"Date", at(6, 8, 0)}, {"QtyAdj", -1}, {"Price4", 20}});
}

void addLine(QWidget *form, const char *qty, const char *price)
{
    // Every line is for the bearing, which starts with no stock, so its average price can be
    // traced from these lines alone.
    typeChoice(form, "rcmbStockNo", QStringLiteral("BRG-6205"));
    type(form, "edtQty", QLatin1String(qty));
    type(form, "edtPrice", QLatin1String(price));
    click(form, "btnAdd");
}
} // namespace

class TestInventoryListForms : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TestDb::destroyDataModule(); }

    void bulkReceiptPricesEachLineOnTheAverageOfItsMoment_data() { TestDb::engineData(); }
    void bulkReceiptPricesEachLineOnTheAverageOfItsMoment();
    void transactionListTakesTheWholeLastDay_data() { TestDb::engineData(); }
    void transactionListTakesTheWholeLastDay();
    void partSearchesHandBackThePartWithItsBalance_data() { TestDb::engineData(); }
    void partSearchesHandBackThePartWithItsBalance();
};

void TestInventoryListForms::bulkReceiptPricesEachLineOnTheAverageOfItsMoment()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmReceivePartsInBulk form;
    form.show();

    // The vendor comes first.
    addLine(&form, "10", "5");
    // No vendor is chosen yet, so the first Add is refused with this message alone.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTVENDOR")});
    rec.clear();
    typeChoice(&form, "rcmbVendor", QStringLiteral("S1"));
    addLine(&form, "10", "5");
    addLine(&form, "10", "7");
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(form.list()->rowCount(), 2);
    QCOMPARE(form.list()->item(1, 0)->text(), QStringLiteral("S1")); // "Same Vendor" kept it
    // Column 7 holds the line value, 10 × 7.00 = 70.00.
    QCOMPARE(form.list()->item(1, 7)->text(), QStringLiteral("70.00"));
    // Add clears the part box for the next line.
    QVERIFY(child<TRColComboBox>(&form, "rcmbStockNo")->currentText().isEmpty());

    // 10 at 5.00 into an empty part, then 10 at 7.00 on that: 6.00, not the 7.00 of a stale average.
    rec.answers = {QMessageBox::Yes, QMessageBox::Ok};
    // The answers set above go in order: Yes to the save question, Ok to the message after it.
    click(&form, "btnSave");
    QCOMPARE(rec.texts().first(), msg("MESSAGE_SURETOSAVERECORD"));
    // Each line moves the average before the next is priced: 10 at 5.00 into empty stock gives
    // 5.00, then (10 × 5 + 10 × 7) / 20 = 6.00.
    QCOMPARE(TestDb::scalar(db, "SELECT AvgPrice FROM base_stockcode WHERE StockNo = 'BRG-6205'").toDouble(),
             6.0);
    QCOMPARE(
        TestDb::count(db, "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'BRG-6205' AND Vendor = 'S1'"),
        2);

    // Saved lines are gone: a second Save asks nothing and receives nothing again.
    QCOMPARE(form.list()->rowCount(), 0);
    rec.clear();
    click(&form, "btnSave");
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive WHERE Stockcode = 'BRG-6205'"), 2);
}

void TestInventoryListForms::transactionListTakesTheWholeLastDay()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterialTransactions form;
    form.show();
    QVERIFY(form.grid()->isEmpty()); // nothing until searched
    click(&form, "btnSearch"); // the lists start on their all-entries
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    // The default search takes every part and kind: the seal's receipt and its two adjustments.
    QCOMPARE(form.grid()->recordCount(), 3);

    // A part that does not exist is refused; the all-entry is not.
    typeChoice(&form, "rcmbPartNo", QStringLiteral("NOPE"));
    click(&form, "btnSearch");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTCORRECTPART")});
    rec.clear();
    // Lower case is accepted, so the part check ignores case.
    typeChoice(&form, "rcmbPartNo", QStringLiteral("seal-32"));
    child<QComboBox>(&form, "cmbTransType")->setCurrentIndex(4); // adjustments
    child<BlankDateEdit>(&form, "dtpDateFrom")->setDateValue(QDate(2024, 3, 1));
    child<BlankDateEdit>(&form, "dtpDateTo")->setDateValue(QDate(2024, 3, 5));
    click(&form, "btnSearch");
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    // The adjustment at 17:30 on the last day is in, the one of the next day is not.
    QCOMPARE(form.grid()->recordCount(), 1);
    QCOMPARE(form.grid()->fieldText(QStringLiteral("TransTypeName")), msg("MESSAGE_PURCHAR_ADJUSTMENT"));
    // The one adjustment gives a quantity of −1 and a cost of −1 × 20 = −20.00.
    QCOMPARE(text(&form, "edtTotalQty"), QStringLiteral("-1.00"));
    QCOMPARE(text(&form, "edtTotalCost"), QStringLiteral("-20.00"));

    // Every kind, every part, every day.
    child<QComboBox>(&form, "cmbTransType")->setCurrentIndex(0);
    child<BlankDateEdit>(&form, "dtpDateFrom")->setBlank();
    child<BlankDateEdit>(&form, "dtpDateTo")->setBlank();
    // The all-entry is picked by typing its text, MESSAGE_ALL, as a user would.
    typeChoice(&form, "rcmbPartNo", msg("MESSAGE_ALL"));
    click(&form, "btnSearch");
    QCOMPARE(form.grid()->recordCount(), 3);
    // The total adds quantities with their signs: 5 − 1 − 1 = 3.00.
    QCOMPARE(text(&form, "edtTotalQty"), QStringLiteral("3.00"));
}

void TestInventoryListForms::partSearchesHandBackThePartWithItsBalance()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    {
        TFrmMaterialSearchByPart form;
        form.show();
        type(&form, "edtPartDesc", QStringLiteral("seal"));
        click(&form, "btnSearch");
        // Only the seal's description contains "seal", in any case.
        QCOMPARE(form.grid()->recordCount(), 1);
        QCOMPARE(form.grid()->fieldValue(0, QStringLiteral("Balance")).toDouble(), 3.0);
        form.grid()->setCurrentRecord(0);
        // A double-click accepts the dialog and leaves the chosen number in its StockNo property
        // for the caller.
        emit form.grid()->doubleClicked(form.grid()->model()->index(0, 0));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.property("StockNo").toString(), QStringLiteral("SEAL-32"));
    }
    TFrmMaterialSearchbyLocation form;
    form.show();
    click(&form, "btnViewAll");
    // View All with neither location nor group chosen asks for one and lists nothing.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_CHOOSELOCATIONORGROUP")});
    child<QRadioButton>(&form, "rbLocation")->setChecked(true);
    click(&form, "btnViewAll");
    // Only the seal has a location in the fixture, so one value is listed.
    QCOMPARE(form.values()->recordCount(), 1);
    // The balance of the movements, not the stored StockBalance no screen writes.
    QCOMPARE(form.parts()->recordCount(), 1);
    QCOMPARE(form.parts()->fieldValue(0, QStringLiteral("Balance")).toDouble(), 3.0);
    form.parts()->setCurrentRecord(0);
    emit form.parts()->doubleClicked(form.parts()->model()->index(0, 0));
    // The double-click hands back the seal in StockNo, as the search by part does.
    QCOMPARE(form.property("StockNo").toString(), QStringLiteral("SEAL-32"));
}

QTEST_MAIN(TestInventoryListForms)
#include "tst_inventorylistforms.moc"
