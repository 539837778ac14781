/*
 * Drives the work order form, once per database engine, through creating, editing, closing and
 * re-opening orders. It checks what reaches base_workorders, the status history, cancel and
 * assignment tables, and the preventive schedule and meter tables, along with which messages the
 * RecordingPresenter recorded. The helpers change widgets and then emit the signal a user's action
 * would, so handlers connected to those signals run. start seeds one employee and sets the current
 * user's permission flags, which single tests flip mid-way to see a refused and then an allowed
 * close or re-open; each test adds its own orders through addOrder.
 */
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "work/forms/unt_FrmWorkOrderMaintain.h"
#include "work/forms/unt_FrmWorkStatusAudit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{

// Chooses the entry of a look-up combo whose stored key is `key`, as the user does.
void choose(QWidget &form, const char *combo, const QVariant &key)
{
    // Compares item data as strings, so the int key 2 matches data stored as 2 or "2"; when
    // several items match, the last one is chosen.
    auto *c = child<QComboBox>(form, combo);
    int at = -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == key.toString())
            at = i;
    QVERIFY2(at >= 0, combo);
    c->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it is
    // emitted here for the form's handlers.
    emit c->activated(at);
}

// Sets the editor's value, then emits valueEdited, the signal of a user edit, so the form's
// reaction to typed dates runs.
void enterDate(QWidget &form, const char *editor, const QDateTime &value)
{
    auto *d = child<BlankDateEdit>(form, editor);
    d->setDateTimeValue(value);
    emit d->valueEdited();
}

// Inserts an order row with trade 1, a problem text and the test user as employee; entries in more
// are added and replace any default with the same key.
void addOrder(QSqlDatabase db, const QString &no, int status, int type, const QVariantMap &more = {})
{
    QVariantMap row{{"WorkorderNo", no}, {"WorkStatus", status},         {"WorkType", type},
                    {"WOTrade", 1},      {"ProblemDescription", "leak"}, {"EmployeeNo", "admin"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "base_workorders", row);
}

} // namespace

class TestWorkOrderForm : public QObject
{
    Q_OBJECT
private slots:
    // LastSavedWorkOrderNo is global, so it is cleared before each test; otherwise a number saved
    // by an earlier row could satisfy a later check.
    void init() { LastSavedWorkOrderNo.clear(); }
    void cleanup() { TestDb::destroyDataModule(); }

    void newOrderIsNumberedOnlyWhenSavedWithItsAssignments_data() { TestDb::engineData(); }
    void newOrderIsNumberedOnlyWhenSavedWithItsAssignments();
    void statusHistoryOfSaveCloseAndReopen_data() { TestDb::engineData(); }
    void statusHistoryOfSaveCloseAndReopen();
    void cancellingActualCompletionPreventiveOrderSnapsBack_data() { TestDb::engineData(); }
    void cancellingActualCompletionPreventiveOrderSnapsBack();
    void closingPreventiveOrderAdvancesItsSchedule_data() { TestDb::engineData(); }
    void closingPreventiveOrderAdvancesItsSchedule();
    void closingIncrementalMeterOrderNeedsAHigherReading_data() { TestDb::engineData(); }
    void closingIncrementalMeterOrderNeedsAHigherReading();
    void failedSaveLeavesNoOrphanHistoryAndKeepsTheEdit_data() { TestDb::engineData(); }
    void failedSaveLeavesNoOrphanHistoryAndKeepsTheEdit();
    void assetAndLocationFollowEachOther_data() { TestDb::engineData(); }
    void assetAndLocationFollowEachOther();
    void assignmentsOfAnExistingOrderAreWrittenAtOnce_data() { TestDb::engineData(); }
    void assignmentsOfAnExistingOrderAreWrittenAtOnce();

private:
    // Permissions start as: closing allowed, re-open not offered (AWRO false) and not allowed
    // (allow_wo_gen false); start resets them for every data row, so a test may leave them
    // changed.
    static QSqlDatabase start(const QString &engine)
    {
        QSqlDatabase db = TestDb::createDataModule(engine);
        // T1 is the only employee and serves as technician, requester and labour employee in the
        // tests.
        TestDb::insert(db, "base_employees", {{"EmployeeNO", "T1"}, {"FirstName", "Tom"}, {"Category", "1"}});
        CurrentUser.EmployeeNO = "admin";
        CurrentUser.AWRO = false;
        CurrentUser.allow_wo_close = true;
        CurrentUser.allow_wo_gen = false;
        return db;
    }
};

void TestWorkOrderForm::newOrderIsNumberedOnlyWhenSavedWithItsAssignments()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    RecordingPresenter rec;
    {
        // Never saved: no row.
        TFrmWorkOrderMaintain form(nullptr, "0000000000");
        // An unsaved order shows the number it was opened with, 0000000000.
        QCOMPARE(form.dataset()->asString("WorkorderNo"), QString("0000000000"));
        child<QPlainTextEdit>(form, "memProblemDescription")->setPlainText("Pump noise");
        // Rejecting the dialog discards the edit, so no order row is written.
        form.reject();
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders"), 0);

    // An existing order numbered 99 means the next number handed out on save is 0000000100.
    addOrder(db, "0000000099", 2, 3);
    TFrmWorkOrderMaintain form(nullptr, "0000000000");
    QVERIFY(form.isNewOrder());
    // A new order starts at status 1, of type 3, with the current user as employee.
    QCOMPARE(form.dataset()->value("WorkStatus").toInt(), 1);
    QCOMPARE(form.dataset()->value("WorkType").toInt(), 3);
    QCOMPARE(form.dataset()->asString("EmployeeNo"), QString("admin"));
    auto *tabs = child<QTabWidget>(form, "PageControl1");
    // Closing is hidden for a new order, while assigning is offered.
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(child<QWidget>(form, "tsWOClosing"))));
    QVERIFY(tabs->isTabVisible(tabs->indexOf(child<QWidget>(form, "tsAssignTo"))));

    child<QPlainTextEdit>(form, "memProblemDescription")->setPlainText("Pump noise");
    // The trade is required.
    click(form, "btnSave");
    // The new order has no trade, so the save is refused and only order 99 remains in the table.
    QVERIFY(rec.lastText().contains(msg("MESSAGE_NEEDDATA")));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders"), 1);

    // An assignment of an unsaved order waits on screen.
    tabs->setCurrentWidget(child<QWidget>(form, "tsAssignTo"));
    auto *technician = child<TRColComboBox>(form, "rcmbTechnician");
    // Only the current index is set, with no activated signal; the technician needs only to be the
    // current entry when Assign is clicked.
    technician->setCurrentIndex(technician->ColumnsIndexOf(0, "T1"));
    const QDateTime from(QDate(2026, 3, 2), QTime(8, 0));
    enterDate(form, "dtpAssignStart", from);
    enterDate(form, "dtpAssignEnd", from.addSecs(3600));
    click(form, "btnAssignSave");
    // The order has no number yet, so the assignment is held in memory and shown in the table,
    // with no wo_AssignTo row.
    QCOMPARE(form.pendingAssignments().size(), 1);
    QCOMPARE(child<QTableWidget>(form, "tblAssignTo")->rowCount(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_AssignTo"), 0);

    // With a trade chosen, the save can now pass.
    choose(form, "cmbWOTrade", 2);
    rec.clear();
    click(form, "btnSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SAVEOVER"));
    // 99 + 1, zero-padded to ten digits.
    QCOMPARE(LastSavedWorkOrderNo, QString("0000000100"));
    QCOMPARE(
        count(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkorderNo = '0000000100' AND WOTrade = 2"),
        1);
    // The pending assignment is written under the new number in the same save.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_AssignTo WHERE WONo = '0000000100' AND EmpNo = 'T1'"), 1);
    // The stored start reads back as the same date and time that was entered.
    QCOMPARE(DbTime::toDateTime(TestDb::scalar(db, "SELECT StartDate FROM wo_AssignTo")), from);
    // A new order has no status history yet.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 0);
    // A successful save accepts the dialog.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestWorkOrderForm::statusHistoryOfSaveCloseAndReopen()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // Actual span 08:00 to 10:00 on 9 March; start is reused below as the actual start when
    // closing.
    const QDateTime start(QDate(2026, 3, 9), QTime(8, 0));
    addOrder(db, "0000000001", 1, 3,
             {{"ActDateStart", DbTime::value(start)}, {"ActDateEnd", DbTime::value(start.addSecs(7200))}});
    RecordingPresenter rec;
    {
        TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
        // Actual dates are locked at status 1 and unlocked by choosing 7.
        QVERIFY(!child<BlankDateEdit>(form, "dtpActDateStart")->isEnabled());
        // Every order status is offered, a request's "converted" is not.
        auto *statuses = child<QComboBox>(form, "cmbWorkStatus");
        // Status 7 is offered and is not the first entry; 8 is not offered at all.
        QVERIFY(statuses->findData(7) > 0);
        QCOMPARE(statuses->findData(8), -1);
        choose(form, "cmbWorkStatus", 7);
        QVERIFY(child<BlankDateEdit>(form, "dtpActDateStart")->isEnabled());
        // The actual dates from the labour booked: first start, last end.
        for (int day : {3, 5})
            TestDb::insert(db, "base_workorderlabor",
                           {{"WorkorderNo", "0000000001"},
                            {"EmployeeNo", "T1"},
                            {"StartDate", DbTime::value(QDateTime(QDate(2026, 3, day), QTime(8, 0)))},
                            {"EndDate", DbTime::value(QDateTime(QDate(2026, 3, day), QTime(12, 0)))}});
        // Labour rows on 3 and 5 March, each 08:00 to 12:00, give the earliest start, 3 March
        // 08:00, and the latest end, 5 March 12:00.
        click(form, "btnCalcActual");
        QCOMPARE(form.dataset()->field("ActDateStart")->asDateTime(),
                 QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
        QCOMPARE(form.dataset()->field("ActDateEnd")->asDateTime(),
                 QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
        click(form, "btnSave");
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    // count here returns the query's first value, the order's status, not a row count.
    QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 7);
    // Changing an existing order's status writes one history row with the new status.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WOStatus = 7"), 1);

    {
        TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
        // Status 2 on a corrective order empties the actual dates; closing asks for them.
        choose(form, "cmbWorkStatus", 2);
        QVERIFY(form.dataset()->field("ActDateStart")->isNull());
        QVERIFY(form.dataset()->field("ActDateEnd")->isNull());
        QCOMPARE(form.dataset()->asString("WOcloseby"), QString("admin"));
        QVERIFY(!child<QPushButton>(form, "btnCloseWO")->isHidden());
        QVERIFY(child<QPushButton>(form, "btnSave")->isHidden());
        rec.clear();
        // Close checks in order: actual start present, actual end present, end after start; each
        // refusal leaves status 7 in the database.
        click(form, "btnCloseWO");
        QCOMPARE(rec.lastText(), msg("MESSAGE_INPUTACTUALSTARTDATETIME"));
        enterDate(form, "dtpActDateStart", start);
        click(form, "btnCloseWO");
        QCOMPARE(rec.lastText(), msg("MESSAGE_INPUTACTUALENDDATETIME"));
        // One minute before the start.
        enterDate(form, "dtpActDateEnd", start.addSecs(-60));
        click(form, "btnCloseWO");
        QCOMPARE(rec.lastText(), msg("MESSAGE_ENDTIMEMUSTLARGERSTARTTIME"));
        QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 7);

        // Without the permission nothing happens.
        CurrentUser.allow_wo_close = false;
        enterDate(form, "dtpActDateEnd", start.addSecs(5400));
        click(form, "btnCloseWO");
        QCOMPARE(rec.lastText(), msg("MESSAGE_NOAHTHORISE"));
        CurrentUser.allow_wo_close = true;
        click(form, "btnCloseWO");
        // The close writes status 2 and a second history row.
        QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 2);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WOStatus = 2"), 1);

        // Closed: locked, Save disabled, re-open offered only to AWRO users.
        QVERIFY(!child<QPushButton>(form, "btnSave")->isEnabled());
        QVERIFY(child<QPlainTextEdit>(form, "memProblemDescription")->isReadOnly());
        QVERIFY(child<QLineEdit>(form, "edtAcceptedBy")->isReadOnly());
        QVERIFY(!child<QComboBox>(form, "cmbWorkStatus")->isEnabled());
        QVERIFY(!child<QPushButton>(form, "btnAssignSave")->isEnabled());
        // AWRO is false, so the re-open button stays hidden.
        QVERIFY(child<QPushButton>(form, "btnReOpen")->isHidden());
    }

    // AWRO only shows the re-open button; the re-open itself also needs allow_wo_gen.
    CurrentUser.AWRO = true;
    {
        TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
        QVERIFY(!child<QPushButton>(form, "btnReOpen")->isHidden());
        rec.clear();
        click(form, "btnReOpen");
        QCOMPARE(rec.lastText(), msg("MESSAGE_NOAHTHORISE"));
        QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 2);
        CurrentUser.allow_wo_gen = true;
        click(form, "btnReOpen");
        // Re-opening puts the order back to status 1 and unlocks the form.
        QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 1);
        QVERIFY(child<QPushButton>(form, "btnSave")->isEnabled());
        QVERIFY(!child<QPlainTextEdit>(form, "memProblemDescription")->isReadOnly());
    }

    TFrmWorkStatusAudit history(nullptr, "0000000001");
    // Three history rows, statuses 7, 2 and 1, all written by admin.
    QCOMPARE(history.grid()->recordCount(), 3);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE EmpNo = 'admin'"), 3);
    // The third row is the re-open, and the grid shows the status name from dict_workstatus rather
    // than its id.
    QCOMPARE(history.grid()->fieldValue(2, "WorkStatus").toString(),
             TestDb::scalar(db, "SELECT WorkStatus FROM dict_workstatus WHERE WorkStatusID = 1").toString());
}

void TestWorkOrderForm::cancellingActualCompletionPreventiveOrderSnapsBack()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    TestDb::insert(db, "pm_PMSchedule", {{"PMNo", "PM-ACT"}, {"TypePMgen", "2"}});
    // A type 2 order linked to schedule PM-ACT, with the schedule row seeded just above.
    addOrder(db, "0000000001", 1, 2, {{"PMNo", "PM-ACT"}, {"PMtype", "1"}});
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
    // A preventive order: its problem, type and place stay as generated.
    QVERIFY(child<QPlainTextEdit>(form, "memProblemDescription")->isReadOnly());
    QVERIFY(!child<QComboBox>(form, "cmbWorkType")->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btnAssetTree")->isEnabled());
    // Status 3 is refused for this order with the message, and both the dataset and the combo
    // return to 1.
    choose(form, "cmbWorkStatus", 3);
    QCOMPARE(rec.lastText(), msg("MESSAGE_WORKSTATUSHASACUTALSCHEDULE"));
    QCOMPARE(form.dataset()->value("WorkStatus").toInt(), 1);
    QCOMPARE(child<QComboBox>(form, "cmbWorkStatus")->currentData().toInt(), 1);
    // Saving after the refusal writes neither a cancel row nor a history row.
    click(form, "btnSave");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOCancel"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 0);
}

void TestWorkOrderForm::closingPreventiveOrderAdvancesItsSchedule()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", "PM1"}, {"TypePMgen", "2"}, {"FreqUnits", 7}, {"Frequency", 2}});
    addOrder(db, "0000000001", 1, 2, {{"PMNo", "PM1"}, {"PMtype", "1"}});
    RecordingPresenter rec;
    // Here the base form, not the maintain form, carries out the close.
    TFrmWorkOrderMaintain form(nullptr, "0000000001");
    choose(form, "cmbWorkStatus", 2);
    enterDate(form, "dtpActDateStart", QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    enterDate(form, "dtpActDateEnd", QDateTime(QDate(2026, 3, 10), QTime(16, 30)));
    // From 9 March 08:00 to 10 March 16:30 is 24 + 8.5 = 32.5 hours of downtime.
    click(form, "btnCalcDownTime");
    QCOMPARE(child<QLineEdit>(form, "edtDownTime")->text(), QString("32.5"));
    click(form, "btnCloseWO");
    QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 2);
    QCOMPARE(TestDb::scalar(db, "SELECT DownTime FROM base_workorders").toDouble(), 32.5);
    // The schedule moves on from the actual end date: 10 March plus 14 days is 24 March, and that
    // end date is stored as ActualCompDate.
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule")), QDate(2026, 3, 24));
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT ActualCompDate FROM pm_PMSchedule")),
             QDate(2026, 3, 10));
    // The save confirmation is among the recorded messages, not necessarily the last one.
    QVERIFY(rec.texts().contains(msg("MESSAGE_SAVEOVER")));
    // The closed order cannot be saved again.
    QVERIFY(!child<QPushButton>(form, "btnSave")->isEnabled());
}

void TestWorkOrderForm::closingIncrementalMeterOrderNeedsAHigherReading()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // Meter M1 with IncFreq 500 and readings 80 and 100, linked to the order through PMNo.
    TestDb::insert(
        db, "pm_PMMeters",
        {{"MeterNo", "M1"}, {"MeterType", "2"}, {"PMType", 1}, {"IncFreq", 500.0}, {"TimeBased", 0}});
    for (double reading : {80.0, 100.0})
        TestDb::insert(db, "pm_Readings", {{"MeterNo", "M1"}, {"Reading", reading}});
    addOrder(db, "0000000001", 1, 2, {{"PMNo", "M1"}, {"PMtype", "2"}});
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
    // Open: the reading at generation shows, the one after the work not yet.
    QCOMPARE(child<QLineEdit>(form, "edtReadingAtGen")->text(), QString("100"));
    // The after-work reading field appears only once status 2 is chosen.
    QVERIFY(child<QLineEdit>(form, "edtPMMetReading")->isHidden());
    choose(form, "cmbWorkStatus", 2);
    QVERIFY(!child<QLineEdit>(form, "edtPMMetReading")->isHidden());
    enterDate(form, "dtpActDateStart", QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    enterDate(form, "dtpActDateEnd", QDateTime(QDate(2026, 3, 9), QTime(12, 0)));
    // An empty reading and 90, below the 100 at generation, are both refused, and the order stays
    // open.
    for (const char *reading : {"", "90"}) {
        child<QLineEdit>(form, "edtPMMetReading")->setText(reading);
        // setText does not emit textEdited, so it is emitted to let the form take up the reading.
        emit child<QLineEdit>(form, "edtPMMetReading")->textEdited(reading);
        click(form, "btnCloseWO");
        QCOMPARE(rec.lastText(), msg("MESSAGE_METERREADINGMUSTBEHIGHER"));
        QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 1);
    }
    child<QLineEdit>(form, "edtPMMetReading")->setText("150");
    emit child<QLineEdit>(form, "edtPMMetReading")->textEdited("150");
    click(form, "btnCloseWO");
    QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 2);
    // 150 is stored as the last reading, and the next due is 150 + 500 = 650.
    QCOMPARE(TestDb::scalar(db, "SELECT LastPMreading FROM pm_PMMeters").toDouble(), 150.0);
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters").toDouble(), 650.0);
    QCOMPARE(TestDb::scalar(db, "SELECT ActCompPMReading FROM pm_PMMeters").toString(), QString("YES"));
}

void TestWorkOrderForm::failedSaveLeavesNoOrphanHistoryAndKeepsTheEdit()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addOrder(db, "0000000001", 1, 3);
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
    // Status 3 on this order makes the save write a history row and a cancel row.
    choose(form, "cmbWorkStatus", 3);
    // A requester that is not an employee: the post fails inside the transaction.
    form.dataset()->setValue("RequestorNo", "NOBODY");
    click(form, "btnSave");
    // The failed save leaves the dialog rejected and none of its writes in place: status still 1,
    // no history, no cancel row.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOCancel"), 0);
    // The edit survives, still in edit mode with status 3, so it can be corrected and saved again.
    QVERIFY(form.dataset()->isEditing());
    QCOMPARE(form.dataset()->value("WorkStatus").toInt(), 3);

    // Put right, the same edit saves with its history.
    form.dataset()->setValue("RequestorNo", "T1");
    // The retry writes the status, one history row and a cancel row by the current user.
    click(form, "btnSave");
    QCOMPARE(count(db, "SELECT WorkStatus FROM base_workorders"), 3);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOStatusAudit WHERE WOStatus = 3"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_WOCancel WHERE CLWONo = '0000000001' AND CLEmpNo = 'admin'"),
             1);
}

void TestWorkOrderForm::assetAndLocationFollowEachOther()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // Two locations; asset A2 sits in L2, while the order starts at L1.
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Boiler house"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L2"}, {"LocationDescription", "Packing line"}});
    // The warranty expiry of 31 January 2001 lies in the past, so the form shows it as expired.
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "A2"},
                    {"AssetDescription", "Conveyor"},
                    {"LocationNo", "L2"},
                    {"NotesToTech", "Lock out at MCC-1"},
                    {"Warranty_ContractExpiry", DbTime::value(QDate(2001, 1, 31))}});
    // scalar is used here to run an UPDATE; T1's work phone then appears as the requester's phone.
    TestDb::scalar(db, "UPDATE base_employees SET WorkPhone = '555-0101' WHERE EmployeeNO = 'T1'");
    TestDb::insert(
        db, "dict_jobplan",
        {{"Job_Plan_No", "JP1"}, {"Job_Plan_Name", "Lubrication"}, {"Job_Plan_Desc", "Grease every point"}});
    addOrder(db, "0000000001", 1, 3, {{"LocationNo", "L1"}, {"RequestorNo", "T1"}});
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
    // Requester T1's phone and location L1's description are filled in on open.
    QCOMPARE(child<QLineEdit>(form, "edtWorkPhone")->text(), QString("555-0101"));
    QCOMPARE(child<QLineEdit>(form, "edtLocationDesc")->text(), QString("Boiler house"));

    // An asset elsewhere brings its location, its notes and its warranty state.
    form.dataset()->edit();
    // Setting the asset moves the location to L2 and refreshes its description, the asset's notes
    // and its warranty text.
    form.dataset()->setValue("AssetNo", "A2");
    QCOMPARE(form.dataset()->asString("LocationNo"), QString("L2"));
    QCOMPARE(child<TRColComboBox>(form, "rcmbLocationNo")->currentText(), QString("L2"));
    QCOMPARE(child<QLineEdit>(form, "edtLocationDesc")->text(), QString("Packing line"));
    QCOMPARE(child<QPlainTextEdit>(form, "memAssetNotes")->toPlainText(), QString("Lock out at MCC-1"));
    QCOMPARE(child<QLineEdit>(form, "edtWarranty")->text(), msg("MESSAGE_WO_WARRANTYEXPIRED"));

    // A job plan brings its text, which "Copy" puts into the work done.
    form.dataset()->setValue("JobPlanNo", "JP1");
    // Setting JobPlanNo fills JobPlanDesc from dict_jobplan.
    QCOMPARE(form.dataset()->asString("JobPlanDesc"), QString("Grease every point"));
    click(form, "btnCopyJobPlan");
    // The copy asks for confirmation, and the text then lands in the work-done memo.
    QCOMPARE(rec.lastText(), msg("MESSAGE_SURECOPYJOBPLAN"));
    QCOMPARE(child<QPlainTextEdit>(form, "memJobActual")->toPlainText(), QString("Grease every point"));

    // Another location drops an asset that is not there.
    form.dataset()->setValue("LocationNo", "L1");
    // A2 is not at L1, so AssetNo is cleared.
    QVERIFY(form.dataset()->field("AssetNo")->isNull());
    click(form, "btnSave");
    // The saved row holds L1 and the copied work text.
    QCOMPARE(TestDb::scalar(db, "SELECT LocationNo FROM base_workorders").toString(), QString("L1"));
    QCOMPARE(TestDb::scalar(db, "SELECT JobActual FROM base_workorders").toString(),
             QString("Grease every point"));
}

void TestWorkOrderForm::assignmentsOfAnExistingOrderAreWrittenAtOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addOrder(db, "0000000001", 1, 3);
    RecordingPresenter rec;
    TFrmWorkOrderMaintain_Maintain form(nullptr, "0000000001");
    child<QTabWidget>(form, "PageControl1")->setCurrentWidget(child<QWidget>(form, "tsAssignTo"));
    // Assign checks in order: technician chosen, start given, end after start; only the last
    // attempt writes a row.
    click(form, "btnAssignSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SELECTEMPLOYEE"));
    auto *technician = child<TRColComboBox>(form, "rcmbTechnician");
    technician->setCurrentIndex(technician->ColumnsIndexOf(0, "T1"));
    click(form, "btnAssignSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_INPUTRIGHTBEGINDATETIME"));
    const QDateTime from(QDate(2026, 3, 2), QTime(8, 0));
    enterDate(form, "dtpAssignStart", from);
    // End one minute before start.
    enterDate(form, "dtpAssignEnd", from.addSecs(-60));
    click(form, "btnAssignSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_ENDATETIMELAGERBEGINDATETIME"));
    enterDate(form, "dtpAssignEnd", from.addSecs(3600));
    click(form, "btnAssignSave");
    // An existing order's assignment is written straight to wo_AssignTo, unlike the pending one of
    // a new order.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_AssignTo WHERE WONo = '0000000001'"), 1);
    auto *table = child<QTableWidget>(form, "tblAssignTo");
    QCOMPARE(table->rowCount(), 1);
    // Column 1 shows the technician's first name.
    QCOMPARE(table->item(0, 1)->text(), QString("Tom"));

    rec.clear();
    // With no row selected, the delete is refused.
    click(form, "btnAssignDelete");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SELECTRECORD"));
    table->setCurrentCell(0, 0);
    click(form, "btnAssignDelete");
    // Deleting the selected row removes it from both the table and wo_AssignTo.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_AssignTo"), 0);
    QCOMPARE(table->rowCount(), 0);
}

// Generates main for the test; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestWorkOrderForm)
#include "tst_workorderform.moc"
