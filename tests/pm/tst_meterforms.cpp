/*
 * Drives the PM meter forms as a user would, through FormDriver's typing, key picking and
 * clicking. RecordingPresenter records each message and dialog, so the tests can compare what the
 * user would have been told. The tests follow a meter from set-up through readings, the start-up
 * reminder, work-order generation and closing the order, and they check the editor's refusals,
 * reading the database after the steps. Each test opens the shared data module reached through dm
 * with createDataModule, and cleanup destroys it after every row so the next row starts on a new
 * database.
 */
#include "core/forms/unt_FrmMain.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "pm/forms/unt_FrmForestPM.h"
#include "pm/forms/unt_FrmPMMeterGeneration.h"
#include "pm/forms/unt_FrmPMMeterList.h"
#include "pm/forms/unt_FrmPMMeterReadings.h"
#include "pm/forms/unt_FrmPMMetersMaintain.h"
#include "pm/rules/MeterGeneration.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "work/forms/unt_FrmWorkOrderMaintain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace FormDriver;

namespace
{

void pickKey(QWidget *form, const char *box, const QString &key)
{
    // Sets the text and then emits editingFinished itself, as leaving the field would, so the
    // form's handlers for that signal run.
    auto *b = child<TRColComboBox>(form, box);
    b->setEditText(key);
    emit b->lineEdit()->editingFinished();
}

void enterDate(QWidget *form, const char *editor, const QDateTime &value)
{
    auto *d = child<BlankDateEdit>(form, editor);
    // Emits valueEdited after setting the value, so the form reacts as it does to an edit made by
    // the user.
    d->setDateTimeValue(value);
    emit d->valueEdited();
}

void chooseStatus(QWidget &form, int status)
{
    auto *c = child<QComboBox>(form, "cmbWorkStatus");
    // Selects by item data, not by position, so the test does not depend on how the list is
    // ordered. activated is emitted by hand because Qt sends it only for user choices. If no item
    // carries the status, nothing changes; if several do, the last one stays selected.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toInt() == status) {
            c->setCurrentIndex(i);
            emit c->activated(i);
        }
}

// A pump with a task for its 500-hour service.
void plant(QSqlDatabase db)
{
    // Sets up location L1, asset P1 placed there, and checklist T500 with a single task step.
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "P1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "T500"}, {"CheckListName", "500 h service"}});
    TestDb::insert(db, "pm_tasklist", {{"CheckListNo", "T500"}, {"SqNo", 1}, {"TaskDesc", "Change oil"}});
}

// Enters a reading in the reading window as the user does; answers the question with Yes.
void enterReading(QWidget *form, const QString &meter, const QDateTime &at, const QString &reading)
{
    pickKey(form, "cboMeterNo", meter);
    // Unlike enterDate, this sets the date without emitting valueEdited.
    child<BlankDateEdit>(form, "dtpReadingDate")->setDateTimeValue(at);
    type(form, "edtReading", reading);
    click(form, "btnSave");
}

} // namespace

class TestMeterForms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every data row, so each row's data module is gone before the next row creates
    // one.
    void cleanup() { TestDb::destroyDataModule(); }

    void aPumpMeterFromSetUpToClosedOrder_data();
    void aPumpMeterFromSetUpToClosedOrder();
    void theReminderAtStartLeadsToTheGeneration_data() { TestDb::engineData(); }
    void theReminderAtStartLeadsToTheGeneration();
    void anOpenOrderHoldsTheDueReading_data() { TestDb::engineData(); }
    void anOpenOrderHoldsTheDueReading();
    void theEditorRefusesWhatCannotWork_data() { TestDb::engineData(); }
    void theEditorRefusesWhatCannotWork();
};

void TestMeterForms::aPumpMeterFromSetUpToClosedOrder_data()
{
    // Each engine row is repeated for languages 1 and 2, which are passed to createDataModule.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("Chinese") << 1;
                           row("English") << 2;
                       });
}

void TestMeterForms::aPumpMeterFromSetUpToClosedOrder()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    plant(db);
    RecordingPresenter rec;

    // A running-hours meter on the pump: a PM every 500 hours from 1000.
    {
        // The form lives only in this block, so it is destroyed before the database is checked.
        TFrmPMMetersMaintain_Add add(nullptr);
        add.show();
        type(&add, "edtMeterNo", "RH-P1");
        type(&add, "edtMeterDescription", "Pump running hours");
        pickKey(&add, "cboAssetNo", "P1");
        // Picking asset P1 fills in its location, L1.
        QCOMPARE(child<QLineEdit>(&add, "edtLocation")->text(), QStringLiteral("L1"));
        pickKey(&add, "cboPMWOTrade", "1");
        type(&add, "edtUnits", "h");
        QVERIFY(child<QRadioButton>(&add, "rbIncremental")->isChecked());
        pickKey(&add, "cboPMIncTaskNo", "T500");
        type(&add, "edtStartMeterReading", "1000");
        type(&add, "edtIncFreq", "500");
        type(&add, "edtLastPMreading", "1000");
        // The next due reading is the last PM reading plus the increment: 1000 + 500 = 1500.
        QCOMPARE(child<QLineEdit>(&add, "edtIncPMDue")->text(), QStringLiteral("1500"));
        click(&add, "btnSave");
        // The only message shown is the confirmation of the save.
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    }
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters WHERE MeterNo = 'RH-P1'").toDouble(),
             1500.0);

    // The list finds it; its readings: 1400 is not due, 1510 is.
    rec.clear();
    {
        TFrmPMMeterList list(nullptr);
        QCOMPARE(list.grid()->recordCount(), 1);
    }
    // Reading times are taken from the server's clock, so the future-date refusal is judged
    // against that same clock.
    const QDateTime now = dm->ServerNow();
    {
        TFrmPMMeterReadings readings(nullptr);
        readings.show();
        enterReading(&readings, "RH-P1", now.addSecs(-7200), "1400");
        enterReading(&readings, "RH-P1", now.addSecs(-3600), "1510");
        QCOMPARE(readings.grid()->recordCount(), 2);
        // Row 0 is the 1510 reading, the one at or above the due 1500, so the grid lists it before
        // the earlier 1400 reading.
        QCOMPARE(readings.grid()->fieldValue(0, "GenStatus").toString(), QStringLiteral("YES"));
        QCOMPARE(readings.grid()->fieldValue(1, "GenStatus").toString(), QStringLiteral("NO"));
        // A reading in the future is refused and its date cleared.
        rec.clear();
        // This reading is dated one hour ahead of the server time.
        enterReading(&readings, "RH-P1", now.addSecs(3600), "1600");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE")});
        QVERIFY(child<BlankDateEdit>(&readings, "dtpReadingDate")->isBlank());
    }

    // The pending reading is named by the reminder at the next start.
    QCOMPARE(PmMeterGeneration::metersToRemind(db), 1);
    {
        TFrmForestPM reminder(nullptr, 1);
        reminder.show();
        QVERIFY(child<QLabel>(&reminder, "lblMessage")->text().endsWith(QStringLiteral("[1]")));
    }
    rec.clear();
    QString order;
    {
        TFrmPMMeterGeneration generation(nullptr);
        generation.show();
        // The one meter with a due reading is offered for generation.
        QCOMPARE(generation.incrementalGrid()->recordCount(), 1);
        click(&generation, "btnGenerate");
        // Generating first asks the user for confirmation, which the presenter answers.
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DOYOUWISHTOGENPMMETER")});
        QCOMPARE(generation.result().workOrders.size(), 1);
        order = generation.result().workOrders.first();
        // The grid shows the new order's number against the meter.
        QCOMPARE(generation.incrementalGrid()->fieldValue(0, "PMWONo").toString(), order);
        QVERIFY(child<QPushButton>(&generation, "btnPrint")->isEnabled());
        // A second click finds nothing new.
        rec.clear();
        click(&generation, "btnGenerate");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_THEREARENOPMTOGEN")});
    }
    // Exactly one order exists, and it carries the meter's task T500.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 1);
    QCOMPARE(TestDb::scalar(db, "SELECT TaskNo FROM base_workorders").toString(), QStringLiteral("T500"));

    // The order is closed with the reading after the work, entered from the order itself: the order
    // keeps it as its own edit until it is saved.
    rec.clear();
    TFrmWorkOrderMaintain wo(nullptr, order);
    wo.show();
    QString offered;
    // Every other dialog is rejected. The reading dialog records which meter it offers, enters
    // 1530 dated one minute ago, and is then closed.
    rec.onDialog = [&](QDialog *d) {
        if (d->objectName() != QLatin1String("FrmPMMeterReadings"))
            return int(QDialog::Rejected);
        offered = child<TRColComboBox>(d, "cboMeterNo")->currentText();
        enterReading(d, "RH-P1", now.addSecs(-60), "1530");
        return int(QDialog::Rejected);
    };
    click(wo, "btnMeterReading");
    QCOMPARE(rec.dialogNames, QStringList{"FrmPMMeterReadings"});
    QCOMPARE(offered, QStringLiteral("RH-P1")); // the one meter of the order's asset
    // The order itself still has no meter reading, although the reading is already stored in
    // pm_Readings.
    QVERIFY(TestDb::scalar(db, "SELECT PMMetReading FROM base_workorders").isNull());
    QCOMPARE(TestDb::scalar(db, "SELECT GenStatus FROM pm_Readings WHERE Reading = 1530").toString(),
             QStringLiteral("NO")); // its PM is open
    // Choosing status 2 brings the reading entered from the order into its reading field.
    chooseStatus(wo, 2);
    QCOMPARE(child<QLineEdit>(wo, "edtPMMetReading")->text(), QStringLiteral("1530"));
    enterDate(&wo, "dtpActDateStart", now.addSecs(-3000));
    enterDate(&wo, "dtpActDateEnd", now.addSecs(-600));
    // Closing uses the actual start and end dates set just before, both earlier than the server
    // time.
    click(wo, "btnCloseWO");
    QCOMPARE(TestDb::scalar(db, "SELECT WorkStatus FROM base_workorders").toInt(), 2);
    // Closing stores 1530 on the order, and the next due reading becomes 1530 + 500 = 2030.
    QCOMPARE(TestDb::scalar(db, "SELECT PMMetReading FROM base_workorders").toDouble(), 1530.0);
    // The next PM is due 500 hours after the reading at completion.
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters").toDouble(), 2030.0);
}

void TestMeterForms::theReminderAtStartLeadsToTheGeneration()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    // Due by date since yesterday, every 30 days; a second one waits for its open order.
    for (const char *no : {"RH-P1", "RH-P2"})
        TestDb::insert(db, "pm_PMMeters",
                       {{"MeterNo", no},
                        {"MeterDescription", "Pump running hours"},
                        {"AssetNo", "P1"},
                        {"MeterType", "2"},
                        {"PMType", 1},
                        {"PMIncTaskNo", "T500"},
                        {"IncFreq", 500},
                        {"IncPMDue", 1500},
                        {"LastPMreading", 1000},
                        {"PMActive", -1},
                        {"PMCounter", 0},
                        {"ActCompPMReading", QLatin1String(no) == QLatin1String("RH-P1") ? "Yes" : "No"},
                        {"TimeBased", -1},
                        {"FreqUnits", 1},
                        {"Frequency", 30},
                        {"PeriodDays", 1},
                        {"TargetStartDate", DbTime::value(dm->ServerDate().addDays(-1))}});
    // RH-P1 is inserted with ActCompPMReading Yes and RH-P2 with No; only RH-P1 ends up counted
    // and ordered.
    RecordingPresenter rec;
    QString reminder;
    int pending = -1;
    // The reminder is shown, its text is kept, and it is accepted, which leads to the generation
    // window. That window records how many meters it offers, generates, and is then rejected.
    rec.onDialog = [&](QDialog *d) {
        if (d->objectName() == QLatin1String("FrmForestPM")) {
            d->show();
            reminder = child<QLabel>(d, "lblMessage")->text();
            return int(QDialog::Accepted);
        }
        if (d->objectName() == QLatin1String("FrmPMMeterGeneration")) {
            d->show();
            pending = static_cast<TFrmPMMeterGeneration *>(d)->incrementalGrid()->recordCount();
            click(d, "btnGenerate");
        }
        return int(QDialog::Rejected);
    };
    // Constructing the main window is enough to run the start-up reminder and, once it is
    // accepted, the generation.
    TFrmMain main;
    QCOMPARE(rec.dialogNames, (QStringList{"FrmForestPM", "FrmPMMeterGeneration"}));
    // The count in brackets is 1, so RH-P2 is not named.
    QCOMPARE(reminder, msg("MESSAGE_SURETOGENERATEPM") + QStringLiteral("[1]"));
    QCOMPARE(pending, 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders WHERE PMNo = 'RH-P1'"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 1);
    // The order's description marks it as raised by date rather than by a reading.
    QVERIFY(TestDb::scalar(db, "SELECT ProblemDescription FROM base_workorders")
                .toString()
                .endsWith(QLatin1String("(Time Based Generation)")));
}

void TestMeterForms::anOpenOrderHoldsTheDueReading()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "RH1"},
                    {"MeterDescription", "Hours"},
                    {"AssetNo", "P1"},
                    {"PMWOTrade", 1},
                    {"Units", "h"},
                    {"MeterType", "2"},
                    {"PMType", 1},
                    {"PMIncTaskNo", "T500"},
                    {"StartMeterReading", 1000},
                    {"IncFreq", 500},
                    {"IncPMDue", 2000},
                    {"LastPMreading", 1500},
                    {"PMActive", -1},
                    {"PMCounter", 2},
                    {"TimeBased", 0},
                    {"ActCompPMReading", "Yes"}});
    // An order with status 1 for RH1, which the editor reports as the meter's open order.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000001"},
                    {"WorkStatus", 1},
                    {"WorkType", 2},
                    {"PMtype", "2"},
                    {"PMNo", "RH1"},
                    {"WOTrade", 1}});
    RecordingPresenter rec;
    TFrmPMMetersMaintain editor(nullptr, QStringLiteral("RH1"));
    editor.show();
    // With that order open, the editor shows the notice, hides the due reading and locks the meter
    // type.
    QVERIFY(child<QLabel>(&editor, "lblOpenOrder")->isVisible());
    QVERIFY(child<QLineEdit>(&editor, "edtIncPMDue")->isHidden());
    QVERIFY(!child<QWidget>(&editor, "grpMeterType")->isEnabled());
    type(&editor, "edtMeterDescription", "Pump hours");
    click(&editor, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(TestDb::scalar(db, "SELECT MeterDescription FROM pm_PMMeters").toString(),
             QStringLiteral("Pump hours"));
    // Saving a description change leaves the due reading at 2000 and sets ActCompPMReading, which
    // was inserted as Yes, to No.
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters").toDouble(), 2000.0);
    QCOMPARE(TestDb::scalar(db, "SELECT ActCompPMReading FROM pm_PMMeters").toString(), QStringLiteral("No"));
    // An extra task every 3rd PM from now: first used by the meter's PM number 2 + 3.
    rec.clear();
    pickKey(&editor, "cboMTaskNo", "T500");
    type(&editor, "edtMSeq", "3");
    // No message appears on success. The extra task's first use, MCount, is the counter 2 plus the
    // sequence 3, which is 5.
    click(&editor, "btnSaveMultiple");
    QCOMPARE(rec.texts(), QStringList());
    QCOMPARE(TestDb::scalar(db, "SELECT MCount FROM pm_MultiplePMMeter").toInt(), 5);
    // Entering the same sequence 3 again and leaving the field is refused.
    type(&editor, "edtMSeq", "3");
    emit child<QLineEdit>(&editor, "edtMSeq")->editingFinished();
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_INVALIDTASKSEQUENCT")});
}

void TestMeterForms::theEditorRefusesWhatCannotWork()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    plant(db);
    // M1 exists already, so the final save fails on the duplicate number.
    TestDb::insert(db, "pm_PMMeters",
                   {{"MeterNo", "M1"},
                    {"MeterDescription", "Pressure"},
                    {"MeterType", "1"},
                    {"PMType", 1},
                    {"PMActive", -1},
                    {"AssetNo", "P1"}});
    RecordingPresenter rec;
    TFrmPMMetersMaintain_Add add(nullptr);
    add.show();
    // A threshold meter cannot be scheduled PM.
    click(&add, "rbThreshold");
    // Scheduled PM on a threshold meter is refused, and afterwards the incremental type is the one
    // checked.
    click(&add, "rbScheduledPM");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE")});
    QVERIFY(child<QRadioButton>(&add, "rbIncremental")->isChecked());

    // Back to threshold: the scheduled PM chosen meanwhile goes back to actual PM, saying so.
    rec.clear();
    // Switching to threshold again sets the PM kind back to actual PM, with the same message.
    click(&add, "rbThreshold");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE")});
    QVERIFY(child<QRadioButton>(&add, "rbActualPM")->isChecked());
    rec.clear();
    type(&add, "edtMeterNo", "M1");
    type(&add, "edtMeterDescription", "Pressure");
    pickKey(&add, "cboAssetNo", "P1");
    pickKey(&add, "cboPMWOTrade", "1");
    type(&add, "edtUnits", "bar");
    type(&add, "edtLowerlimit", "50");
    type(&add, "edtUpperLimit", "10");
    pickKey(&add, "cboPMLowTaskNo", "T500");
    pickKey(&add, "cboPMUppTaskNo", "T500");
    click(&add, "btnSave");
    // A lower limit of 50 with an upper limit of 10 is refused before anything is written.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT")});
    // The number exists: refused after the transaction, nothing written.
    rec.clear();
    type(&add, "edtUpperLimit", "60");
    click(&add, "btnSave");
    // Once the band is valid, the duplicate number M1 is refused, and pm_PMMeters still holds its
    // single row.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMMeters"), 1);
    // An extra task's sequence must exceed 1.
    rec.clear();
    type(&add, "edtMSeq", "1");
    emit child<QLineEdit>(&add, "edtMSeq")->editingFinished();
    // A sequence of 1 is refused as soon as the field is left.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTTASKSEQ")});
}

QTEST_MAIN(TestMeterForms)
#include "tst_meterforms.moc"
