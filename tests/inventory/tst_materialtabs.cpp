/*
 * Drives the material screen the way a user does, one movement tab per test: pick a part, fill the
 * tab, press save, then check the message RecordingPresenter recorded, the rows written and the
 * boxes refreshed. Each test builds a data module for its engine, loads fixture, creates the
 * presenter and the form, then calls open; cleanup destroys the data module after every test. The
 * refused saves come first. They show the order in which each tab checks its input, and that a
 * refused save writes nothing.
 */
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "inventory/forms/unt_FrmMaterial.h"
#include "inventory/rules/StockMovements.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLineEdit>
#include <QtTest>

using namespace FormDriver;

namespace
{
QString text(QWidget *form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

// First column of the first row as a double, for single figures such as AvgPrice or WOPartCost.
double number(QSqlDatabase db, const char *sql)
{
    return TestDb::scalar(db, QLatin1String(sql)).toDouble();
}

// Types into a pick list's box as the user does.
void typeChoice(QWidget *form, const char *combo, const QString &text)
{
    // Focusing, selecting all and pressing backspace clear the box through the keyboard before the
    // text is typed, so the combo sees each key as it would from a user; an empty text only clears
    // the box.
    auto *c = child<TRColComboBox>(form, combo);
    c->setFocus();
    c->lineEdit()->selectAll();
    QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(c->lineEdit(), text);
}

// The bearing: 10 received at 5.00, not allowed below zero; a work order and two departments.
void fixture(QSqlDatabase db)
{
    // AvgPrice 5 matches the single receipt at 5.00, so the first average already agrees with the
    // movements.
    TestDb::insert(
        db, "base_stockcode",
        {{"StockNo", "BRG-6205"}, {"StockDescription", "Ball bearing"}, {"AvgPrice", 5}, {"AN", 0}});
    TestDb::insert(
        db, "wo_receive",
        {{"Stockcode", "BRG-6205"}, {"Date", "2024-03-01 00:00:00"}, {"QtyRec", 10}, {"Price1", 5}});
    // Two open orders whose numbers differ only in the last digit, so the issue tab's search has
    // something to tell apart.
    for (const char *no : {"0000000001", "0000000002"})
        TestDb::insert(db, "base_workorders",
                       {{"WorkorderNo", no}, {"WorkStatus", 1}, {"ProblemDescription", "Pump leaks"}});
    TestDb::insert(db, "dict_department",
                   {{"DepartmentNo", "MNT"}, {"DepartmentDescription", "Maintenance"}});
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S1"}, {"SupplierName", "Bearings Ltd"}});
}

// The screen on the bearing, on the tab.
void open(TFrmMaterial &form, int tab)
{
    // The search must load the part before the tab is switched; in these tests tabs 0 to 3 are
    // receive, issue, return and adjustment.
    form.show();
    type(&form, "edtPartNo", QStringLiteral("BRG-6205"));
    click(&form, "btnSearch");
    QCOMPARE(form.currentStockNo(), QStringLiteral("BRG-6205"));
    child<QTabWidget>(&form, "tabMaterial")->setCurrentIndex(tab);
}
} // namespace

class TestMaterialTabs : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TestDb::destroyDataModule(); }

    void receiveTabRepricesAndShowsTheNewPrice_data() { TestDb::engineData(); }
    void receiveTabRepricesAndShowsTheNewPrice();
    void issueTabChecksTheTargetAndTheFreshBalance_data() { TestDb::engineData(); }
    void issueTabChecksTheTargetAndTheFreshBalance();
    void returnTabTakesBackNoMoreThanIsOut_data() { TestDb::engineData(); }
    void returnTabTakesBackNoMoreThanIsOut();
    void adjustmentTabNeedsTheRightFirst_data() { TestDb::engineData(); }
    void adjustmentTabNeedsTheRightFirst();
};

void TestMaterialTabs::receiveTabRepricesAndShowsTheNewPrice()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterial form;
    open(form, 0);

    // The checks in their order: date, quantity, price.
    child<BlankDateEdit>(&form, "dtpReceiveDate")->setBlank();
    click(&form, "btnReceiveSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTDATE")});
    child<BlankDateEdit>(&form, "dtpReceiveDate")->setDateValue(QDate(2024, 3, 15));
    rec.clear();
    click(&form, "btnReceiveSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTQUALITY")});
    type(&form, "edtReceiveQty", QStringLiteral("10"));
    rec.clear();
    click(&form, "btnReceiveSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTPRICE")});
    // None of the refused saves wrote a row: the fixture receipt is still the only one.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive"), 1);

    // 10 at 6.00 on 10 at 5.00: 5.50, shown at once on every price box.
    type(&form, "edtReceivePrice", QStringLiteral("6"));
    // The total follows the typed price before saving: 10 × 6 = 60.00.
    QCOMPARE(text(&form, "edtReceiveTotal"), QStringLiteral("60.00"));
    typeChoice(&form, "rcmbVendor", QStringLiteral("S1"));
    type(&form, "edtReceiveRemarks", QStringLiteral("spare stock"));
    rec.clear();
    click(&form, "btnReceiveSave");
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(number(db, "SELECT AvgPrice FROM base_stockcode"), 5.5);
    // A receipt made on this tab is stored with no order number and with the chosen vendor and
    // remarks.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_receive WHERE Vendor = 'S1' AND PONo IS NULL "
                               "AND remarks = 'spare stock' AND QtyRec = 10"),
             1);
    for (const char *box : {"edtAvgPrice", "edtIssuePrice", "Return_edtPrice", "Adjust_edtPrice"})
        QCOMPARE(text(&form, box), QStringLiteral("5.50"));
    // Balance 10 + 10 = 20.
    QCOMPARE(text(&form, "edtTotalBalance"), QStringLiteral("20.00"));
    QCOMPARE(form.grid("grdReceive")->recordCount(), 2);
    // After a good save the quantity, price and vendor are reset for the next entry.
    QCOMPARE(text(&form, "edtReceiveQty"), QStringLiteral("0"));
    QCOMPARE(text(&form, "edtReceivePrice"), QStringLiteral("0"));
    QVERIFY(child<TRColComboBox>(&form, "rcmbVendor")->currentText().isEmpty());
}

// The target is checked before the sign of the quantity, and the balance and price are read again
// at save time, not taken from the boxes.
void TestMaterialTabs::issueTabChecksTheTargetAndTheFreshBalance()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterial form;
    open(form, 1);

    // No target, a work order that does not exist, then a negative quantity.
    type(&form, "edtIssueQty", QStringLiteral("4"));
    click(&form, "btnIssueSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_WONOORDEPTNOINPUT")});
    typeChoice(&form, "rcmbIssueWONo", QStringLiteral("0000000009"));
    rec.clear();
    click(&form, "btnIssueSave");
    // An order number that is not in base_workorders counts as no target.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_WONOORDEPTNOINPUT")});
    // The search button offers a short list of matching orders.
    typeChoice(&form, "rcmbIssueWONo", QStringLiteral("01"));
    click(&form, "btnIssueWOSearch");
    auto *wo = child<TRColComboBox>(&form, "rcmbIssueWONo");
    // The popup opened by the search is closed before its items are read.
    wo->hidePopup();
    QCOMPARE(wo->count(), 1);
    QCOMPARE(wo->columnText(0, 0), QStringLiteral("0000000001"));
    typeChoice(&form, "rcmbIssueWONo", QStringLiteral("0000000001"));
    type(&form, "edtIssueQty", QStringLiteral("-1"));
    rec.clear();
    click(&form, "btnIssueSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_QTYMUSTBEPOSITIVE")});

    // Another seat receives meanwhile (10 at 7.00: 6.00) and issues 15 of the 20: the balance read at
    // saving refuses 6, and the issue of 5 carries the price of now.
    StockMovements::Receipt r{
        "BRG-6205", QDate(2024, 3, 2), {}, {}, Money::fromDouble(10), Money::fromDouble(7), {}};
    // Written straight to the database without the form: the average becomes (10 × 5 + 10 × 7) /
    // 20 = 6.00, and the issue of 15 leaves 5 of 20.
    StockMovements::receive(db, r);
    StockMovements::issue(db, {"BRG-6205", QDate(2024, 3, 2), {}, "MNT", Money::fromDouble(15), {}});
    // The box still shows the old 5.00, since nothing has refreshed the form.
    QCOMPARE(text(&form, "edtIssuePrice"), QStringLiteral("5.00"));
    type(&form, "edtIssueQty", QStringLiteral("6"));
    rec.clear();
    click(&form, "btnIssueSave");
    // 6 exceeds the 5 left, and the refused quantity is reset to 0.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_BALANCECANTBELOWZEROR")});
    QCOMPARE(text(&form, "edtIssueQty"), QStringLiteral("0"));
    type(&form, "edtIssueQty", QStringLiteral("5"));
    rec.clear();
    click(&form, "btnIssueSave");
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    // Price3 is the 6.00 read at saving, not the 5.00 on screen, and the order's part cost becomes
    // 5 × 6 = 30.
    QCOMPARE(number(db, "SELECT Price3 FROM wo_issue WHERE WONo = '0000000001'"), 6.0);
    QCOMPARE(number(db, "SELECT WOPartCost FROM base_workorders WHERE WorkorderNo = '0000000001'"), 30.0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_issue WHERE WONo = '0000000001' AND Dept IS NULL"),
             1);
    QCOMPARE(text(&form, "edtIssuePrice"), QStringLiteral("6.00"));
    QCOMPARE(text(&form, "edtTotalBalance"), QStringLiteral("0.00"));
    // Two issue rows: the 15 to the department and the 5 to the order.
    QCOMPARE(form.grid("grdIssue")->recordCount(), 2);
    QVERIFY(wo->currentText().isEmpty());
}

void TestMaterialTabs::returnTabTakesBackNoMoreThanIsOut()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    // Issued before the form opens, so the form loads a balance of 6 and an order with 4 out.
    StockMovements::issue(db, {"BRG-6205", QDate(2024, 3, 2), "0000000001", {}, Money::fromDouble(4), {}});
    RecordingPresenter rec;
    TFrmMaterial form;
    open(form, 2);

    // Nothing was issued to the department; the order had 4.
    typeChoice(&form, "Return_rcmbDept", QStringLiteral("MNT"));
    type(&form, "Return_edtQty", QStringLiteral("1"));
    click(&form, "Return_btnSave");
    // The check is made per target: MNT had nothing issued, so even 1 is refused, and the quantity
    // is reset.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO")});
    QCOMPARE(text(&form, "Return_edtQty"), QStringLiteral("0"));
    typeChoice(&form, "Return_rcmbDept", QString());
    typeChoice(&form, "Return_rcmbWONo", QStringLiteral("0000000001"));
    type(&form, "Return_edtQty", QStringLiteral("5"));
    rec.clear();
    click(&form, "Return_btnSave");
    // 5 is more than the 4 the order has out.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_RETURNQTYCANNOTMOREISSUED")});

    type(&form, "Return_edtQty", QStringLiteral("3"));
    type(&form, "Return_edtComment", QStringLiteral("not needed"));
    rec.clear();
    click(&form, "Return_btnSave");
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_return WHERE WONo = '0000000001' AND Dept IS NULL "
                               "AND Qty = 3 AND Comment = 'not needed'"),
             1);
    // The order's part cost is recomputed from its rows: 4 x 5.00 out, 3 x 5.00 back.
    QCOMPARE(number(db, "SELECT WOPartCost FROM base_workorders WHERE WorkorderNo = '0000000001'"), 5.0);
    // 10 - 4 + 3 = 9.
    QCOMPARE(text(&form, "edtTotalBalance"), QStringLiteral("9.00"));
    QCOMPARE(form.grid("grdReturn")->recordCount(), 1);
    QVERIFY(child<TRColComboBox>(&form, "Return_rcmbWONo")->currentText().isEmpty());
}

void TestMaterialTabs::adjustmentTabNeedsTheRightFirst()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterial form;
    open(form, 3);

    // Without the right nothing else is looked at.
    CurrentUser.Adjustment = false;
    // A blank date and a quantity are set so that any other check, had it run first, would show
    // its own message.
    child<BlankDateEdit>(&form, "Adjust_dtpDate")->setBlank();
    type(&form, "Adjust_edtQty", QStringLiteral("2"));
    click(&form, "Adjust_btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_NOAHTHORISE")});

    CurrentUser.Adjustment = true;
    child<BlankDateEdit>(&form, "Adjust_dtpDate")->setDateValue(QDate(2024, 3, 15));
    type(&form, "Adjust_edtQty", QStringLiteral("-11"));
    rec.clear();
    click(&form, "Adjust_btnSave");
    // -11 from a balance of 10 would leave -1.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_BALANCECANTBELOWZEROR")});
    QCOMPARE(text(&form, "Adjust_edtQty"), QStringLiteral("0"));

    type(&form, "Adjust_edtPerson", QStringLiteral("Li Wei"));
    type(&form, "Adjust_edtQty", QStringLiteral("-3"));
    // The total uses the average price: -3 × 5.00.
    QCOMPARE(text(&form, "Adjust_edtTotal"), QStringLiteral("-15.00"));
    type(&form, "Adjust_edtComment", QStringLiteral("count"));
    rec.clear();
    click(&form, "Adjust_btnSave");
    // The right is switched off before the checks, so a failed check that ends the test early does
    // not leave it on for later tests.
    CurrentUser.Adjustment = false;
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_adjustment WHERE Person = 'Li Wei' AND QtyAdj = -3 "
                               "AND Price4 = 5 AND Comment = 'count'"),
             1);
    // 10 - 3 = 7.
    QCOMPARE(text(&form, "edtTotalBalance"), QStringLiteral("7.00"));
    QCOMPARE(form.grid("grdAdjustment")->recordCount(), 1);
    QVERIFY(text(&form, "Adjust_edtPerson").isEmpty());
}

QTEST_MAIN(TestMaterialTabs)
#include "tst_materialtabs.moc"
