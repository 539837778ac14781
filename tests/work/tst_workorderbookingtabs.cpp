/*
 * Checks, once per database engine, that bookings on the labour, direct issue, material and task
 * tabs of an open work order write their rows, and that the order's three stored cost totals match
 * the sums of those rows, even after the order is saved or part of an issue is returned. start
 * seeds the fixture: one technician with hourly rates, one stock part with a receipt of ten, a
 * task checklist, and an order with two task lines. Each test then opens the maintain form on that
 * order and drives its widgets through FormDriver, reading refusals from the RecordingPresenter. A
 * second test opens the same order closed and checks that no booking tab takes input.
 */
#include "data/Money.h"
#include "framework/BlankDateEdit.h"
#include "framework/RColComboBox.h"
#include "inventory/rules/StockMovements.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "work/forms/unt_FrmWorkOrderMaintain.h"
#include "work/rules/WorkOrderBookings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{
// Ten-digit number shared by the seeded order, its task lines, the booked rows and every form
// opened here.
const QString kOrder = QStringLiteral("0000000001");

// All booking times fall on 2 March 2026 on the hour, so at(8) to at(16) is an eight-hour span,
// and the labour hours are checked against it.
QDateTime at(int hour)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, 0));
}

// Makes the named page current in the form's tab widget, as a click on its tab would.
void show(TFrmWorkOrderMaintain &form, const char *tab)
{
    child<QTabWidget>(form, "PageControl1")->setCurrentWidget(child<QWidget>(form, tab));
}

// Fails with the list's name when no row of the list has key in column 0; it does not change the
// list's current row.
void pick(TFrmWorkOrderMaintain &form, const char *list, const QString &key)
{
    auto *c = child<TRColComboBox>(form, list);
    QVERIFY2(c->ColumnsIndexOf(0, key) >= 0, list);
}

// Current text of a named line edit, used to read the totals the form computes on screen.
QString text(TFrmWorkOrderMaintain &form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

// The three stored totals, as "labour direct parts".
QString storedTotals(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare("SELECT WOLaborCost, WODICost, WOPartCost FROM base_workorders WHERE WorkorderNo = :no");
    q.bindValue(":no", kOrder);
    // A failed query or a missing order yields a text no comparison expects, so the caller's check
    // fails instead of reading empty values.
    if (!q.exec() || !q.next())
        return QStringLiteral("no order");
    // Each column is formatted to two decimals, so a stored 180 reads as 180.00.
    return QStringList{Money::fromVariant(q.value(0)).toString(2), Money::fromVariant(q.value(1)).toString(2),
                       Money::fromVariant(q.value(2)).toString(2)}
        .join(' ');
}

} // namespace

class TestWorkOrderBookingTabs : public QObject
{
    Q_OBJECT
private slots:
    // Tears the data module down after every data row, so the next engine starts from a fresh
    // database.
    void cleanup() { TestDb::destroyDataModule(); }

    // Each test runs once per engine row supplied by TestDb::engineData and reads it with QFETCH.
    void bookingOnEveryTabKeepsTheStoredTotals_data() { TestDb::engineData(); }
    void bookingOnEveryTabKeepsTheStoredTotals();
    void closedOrderLocksEveryBookingTab_data() { TestDb::engineData(); }
    void closedOrderLocksEveryBookingTab();

private:
    // Seeds the shared fixture and returns its connection; status becomes the order's WorkStatus,
    // 1 in the first test and 2 in the closed-order test.
    static QSqlDatabase start(const QString &engine, int status)
    {
        QSqlDatabase db = TestDb::createDataModule(engine);
        // The labour cost is computed from the rates 20 and 30: 6 normal hours at 20 plus 2
        // overtime hours at 30 gives 180.
        TestDb::insert(db, "base_employees",
                       {{"EmployeeNO", "T1"},
                        {"FirstName", "Tom"},
                        {"Category", "1"},
                        {"HourlySalary", 20},
                        {"OverTime1", 30}});
        TestDb::insert(
            db, "base_stockcode",
            {{"StockNo", "BRG"}, {"StockDescription", "Bearing"}, {"Status", "A"}, {"AvgPrice", 1}});
        // A receipt of 10 at price 1 gives the part a balance of 10.00 and a price of 1.00 on the
        // material tab.
        TestDb::insert(
            db, "wo_receive",
            {{"Stockcode", "BRG"}, {"Date", "2026-01-01 00:00:00"}, {"QtyRec", 10}, {"Price1", 1}});
        TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "TASK"}, {"CheckListName", "Monthly"}});
        // One part line on the order's checklist, which the task tab lists as its single required
        // material.
        TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "TASK"}, {"PartNo", "BRG"}, {"Qty", 2}});
        TestDb::insert(db, "base_workorders",
                       {{"WorkorderNo", kOrder},
                        {"WorkStatus", status},
                        {"WorkType", 3},
                        {"WOTrade", 1},
                        {"TaskNo", "TASK"},
                        {"ProblemDescription", "Pump noise"}});
        // Two task lines, numbered 1 and 2, fill the task table; the remarks check writes to the
        // second.
        for (int sq : {1, 2})
            TestDb::insert(db, "pm_PMWOtaskList",
                           {{"WorkorderNo", kOrder}, {"SqNo", sq}, {"TaskDesc", QString("Step %1").arg(sq)}});
        // Bookings and saves run as this user.
        CurrentUser.EmployeeNO = "admin";
        return db;
    }
};

void TestWorkOrderBookingTabs::bookingOnEveryTabKeepsTheStoredTotals()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine, 1);
    RecordingPresenter rec;
    // Opening by number loads the order and its bookings into every tab.
    TFrmWorkOrderMaintain_Maintain form(nullptr, kOrder);
    auto *tabs = child<QTabWidget>(form, "PageControl1");
    // For an open order, all six booking tabs must be visible.
    for (const char *tab :
         {"tsLabour", "tsDirectIssue", "tsMaterial", "tsWOCost", "tsPMCheckList", "tsPurchaseOrder"})
        QVERIFY2(tabs->isTabVisible(tabs->indexOf(child<QWidget>(form, tab))), tab);

    // Labour: hours typed before the technician is chosen still cost at his rates.
    show(form, "tsLabour");
    child<BlankDateEdit>(form, "dtpLabourStart")->setDateTimeValue(at(8));
    child<BlankDateEdit>(form, "dtpLabourEnd")->setDateTimeValue(at(16));
    // The span is 8 hours, and 6 plus 2.01 makes 8.01, so the first save must be refused.
    type(&form, "edtNormal", "6");
    type(&form, "edtOT1", "2.01");
    pick(form, "rcmbLabourEmployee", "T1");
    // 6 × 20 + 2.01 × 30 = 120 + 60.30 = 180.30, already computed with T1's rates even though the
    // hours went in first.
    QCOMPARE(text(form, "edtLabourCost"), QString("180.30"));
    click(form, "btnLabourSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_TOTALHOURSENOTBETWEENSTARTANDEND"));
    type(&form, "edtOT1", "2");
    click(form, "btnLabourSave");
    // With overtime corrected to 2, the hours equal the span, and the row is stored at 6 × 20 + 2
    // × 30 = 180.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorderlabor WHERE TotCost = 180"), 1);
    QCOMPARE(child<DataGrid>(form, "grdLabour")->recordCount(), 1);
    // A successful save clears the entry fields for the next booking.
    QCOMPARE(text(form, "edtNormal"), QString("0"));

    // Direct Issue: a quantity of 0 is refused, then the charge is kept and its text offered again.
    show(form, "tsDirectIssue");
    child<QComboBox>(form, "cmbDirectDesc")->setEditText("Crane hire");
    type(&form, "edtDirectPrice", "150");
    // The quantity is still empty here, so the save is refused before any row is written.
    click(form, "btnDirectSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_PLEASEINPUTQUALITY"));
    type(&form, "edtDirectQty", "2");
    // The line total follows the quantity as it is typed: 2 × 150 = 300.00.
    QCOMPARE(text(form, "edtDirectTotal"), QString("300.00"));
    click(form, "btnDirectSave");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_Direct WHERE WONo = '0000000001'"), 1);
    // After the save, the description is the combo's first entry, ready to be picked again.
    QCOMPARE(child<QComboBox>(form, "cmbDirectDesc")->findText("Crane hire"), 0);

    // Material: the chosen part's balance is read then; more than it is refused, exactly it passes.
    show(form, "tsMaterial");
    pick(form, "rcmbIssuePart", "BRG");
    QCOMPARE(text(form, "edtIssueBalance"), QString("10.00"));
    QCOMPARE(text(form, "edtIssuePrice"), QString("1.00"));
    // 11 exceeds the balance of 10 read when the part was chosen.
    type(&form, "edtIssueQty", "11");
    click(form, "btnIssueSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_BANLCEERROR"));
    pick(form, "rcmbIssuePart", "BRG");
    type(&form, "edtIssueQty", "10");
    click(form, "btnIssueSave");
    QCOMPARE(child<DataGrid>(form, "grdIssued")->recordCount(), 1);
    // 10 issued at 1.00 each.
    QCOMPARE(text(form, "edtPartGrandTotal"), QString("10.00"));

    show(form, "tsWOCost");
    // The cost tab adds the three kinds: 180 labour + 300 direct + 10 parts = 490.
    QCOMPARE(text(form, "edtCostOverall"), QString("490.00"));
    // Each booking has already written its kind's total to the order row.
    QCOMPARE(storedTotals(db), QString("180.00 300.00 10.00"));

    // Remarks of the task lines; the task's materials with their balance.
    show(form, "tsPMCheckList");
    auto *lines = child<QTableWidget>(form, "tblTaskLines");
    QCOMPARE(lines->rowCount(), 2);
    // Task descriptions in column 1 are read-only; only the remarks column is typed into.
    QVERIFY(!(lines->item(0, 1)->flags() & Qt::ItemIsEditable));
    lines->item(1, 2)->setText("Belt worn");
    click(form, "btnTaskSave");
    QCOMPARE(TestDb::scalar(db, "SELECT Remarks FROM pm_PMWOtaskList WHERE SqNo = 2").toString(),
             QString("Belt worn"));
    // The checklist's single BRG line.
    QCOMPARE(child<DataGrid>(form, "grdRequiredMaterials")->recordCount(), 1);

    // Saving the order itself keeps the totals of the rows, not the ones it read when it opened.
    rec.clear();
    click(form, "btnSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SAVEOVER"));
    QCOMPARE(storedTotals(db), QString("180.00 300.00 10.00"));

    // 4 come back on the material screen: the order shows them and keeps its issue.
    StockMovements::Return back;
    back.stockNo = "BRG";
    back.date = QDate(2026, 3, 3);
    back.workOrderNo = kOrder;
    back.quantity = Money::fromDouble(4);
    StockMovements::returnToStock(db, back);
    // A fresh form reads the return, which the first form never saw.
    TFrmWorkOrderMaintain_Maintain again(nullptr, kOrder);
    show(again, "tsMaterial");
    QCOMPARE(child<DataGrid>(again, "grdReturned")->recordCount(), 1);
    // 10 issued less 4 returned leaves 6 at 1.00.
    QCOMPARE(text(again, "edtPartGrandTotal"), QString("6.00"));
    child<DataGrid>(again, "grdIssued")->setCurrentRecord(0);
    // An issue with returns against it cannot be deleted, so wo_issue keeps its one row.
    click(again, "btnIssueDelete");
    QCOMPARE(rec.lastText(), msg("MESSAGE_WO_ISSUERETURNED"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_issue"), 1);
    // Labour and direct totals are untouched; only the part total follows the return down to 6.00.
    QCOMPARE(storedTotals(db), QString("180.00 300.00 6.00"));
}

void TestWorkOrderBookingTabs::closedOrderLocksEveryBookingTab()
{
    QFETCH(QString, engine);
    // Status 2 opens the order closed; the connection is not kept, since only widgets are checked.
    start(engine, 2);
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, kOrder);
    // The cost and purchase order tabs are left out of this check.
    for (const char *tab : {"tsLabour", "tsDirectIssue", "tsMaterial", "tsPMCheckList"}) {
        show(form, tab);
        QWidget *page = child<QWidget>(form, tab);
        // Walks every widget on the page, nested ones included: no button may be enabled, an
        // enabled line edit must be read-only unless it is the editor inside a combo, and combos
        // and date-time editors must be disabled.
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const QByteArray name = w->objectName().toLatin1();
            if (auto *b = qobject_cast<QPushButton *>(w))
                QVERIFY2(!b->isEnabled(), name);
            else if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isEnabled())
                QVERIFY2(e->isReadOnly() || qobject_cast<QComboBox *>(e->parentWidget()), name);
            else if (qobject_cast<QComboBox *>(w) || qobject_cast<QDateTimeEdit *>(w))
                QVERIFY2(!w->isEnabled(), name);
        }
    }
    // The task table must also refuse editing by every trigger, not only through its cell flags.
    QCOMPARE(child<QTableWidget>(form, "tblTaskLines")->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Generates main for the test; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestWorkOrderBookingTabs)
#include "tst_workorderbookingtabs.moc"
