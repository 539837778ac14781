/*
 * Drives the preventive-maintenance task forms the way a user would, using FormDriver's child,
 * type and click helpers on a data module created for each engine. RecordingPresenter captures
 * messages, questions, dialogs and file choices instead of showing them, and answers questions
 * from its queued answers. The tests cover several areas: the task editor's steps, materials,
 * assignees and safety text; the add form, which keeps lines on screen until it saves everything
 * at once; task list search and navigation; BOM detail lines; the material requirement report and
 * its export; and job plans. Each test sets up its own rows, and cleanup removes the data module
 * afterwards.
 */
#include "data/Dataset.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/forms/unt_FrmJobPlanMaintain.h"
#include "pm/forms/unt_FrmMaintainBOMDetail.h"
#include "pm/forms/unt_FrmPMMaterialsList.h"
#include "pm/forms/unt_FrmPMTaskList.h"
#include "pm/forms/unt_FrmPMTaskMaintain.h"
#include "pm/rules/PMTaskRules.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace FormDriver;
using TestDb::count;

namespace
{
// Types a key into a pick list as the user does.
void pick(QWidget *form, const char *picker, const QString &key)
{
    // Selecting everything and then pressing Backspace clears any earlier key before the new one
    // is typed, so the picker sees typed input rather than a set value. The Backspace is skipped
    // when the box is already empty.
    auto *p = child<TRColComboBox>(form, picker);
    p->lineEdit()->selectAll();
    if (!p->lineEdit()->text().isEmpty())
        QTest::keyClick(p->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(p->lineEdit(), key);
}

// Hours default to 1, which matters only to the search test, where each task gets its own value.
void insertTask(QSqlDatabase db, const char *no, double hours = 1)
{
    TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                   {{"ChecklistNo", no},
                    {"CheckListName", QStringLiteral("Task %1").arg(no)},
                    {"EstimatedLaborHours", hours}});
}

// Two parts, two people and a safety instruction.
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", "P1"}, {"StockDescription", "Bearing"}});
    TestDb::insert(db, QStringLiteral("base_stockcode"), {{"StockNo", "P2"}, {"StockDescription", "Seal"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E2"}, {"FirstName", "Wang"}});
    // The two instructions have different descriptions, so the copy test can tell which text
    // reached the memo.
    TestDb::insert(
        db, QStringLiteral("dict_safetyins"),
        {{"Safety_Ins_No", "S1"}, {"Safety_Ins", "Lock out"}, {"Safety_Ins_Desc", "Isolate and lock."}});
    TestDb::insert(
        db, QStringLiteral("dict_safetyins"),
        {{"Safety_Ins_No", "S2"}, {"Safety_Ins", "Hot work"}, {"Safety_Ins_Desc", "Permit first."}});
}

} // namespace

class TestPmTasks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function, so each test starts without the data module the
    // previous one created.
    void cleanup() { TestDb::destroyDataModule(); }

    void stepOfAStoredTaskIsRefusedTwiceAndReplacedWhenPicked_data() { TestDb::engineData(); }
    void stepOfAStoredTaskIsRefusedTwiceAndReplacedWhenPicked();
    void materialsAndAssigneesRefuseBadInputAndDuplicates_data() { TestDb::engineData(); }
    void materialsAndAssigneesRefuseBadInputAndDuplicates();
    void addFormStoresTheTaskWithAllItsLinesOrNothing_data() { TestDb::engineData(); }
    void addFormStoresTheTaskWithAllItsLinesOrNothing();
    void newTaskOnTheEditFormTakesLinesOnlyAfterSaving_data() { TestDb::engineData(); }
    void newTaskOnTheEditFormTakesLinesOnlyAfterSaving();
    void safetyInstructionTextIsCopiedWhenTheUserAgrees_data() { TestDb::engineData(); }
    void safetyInstructionTextIsCopiedWhenTheUserAgrees();
    void taskListSearchesNamesAndTheHoursRange_data() { TestDb::engineData(); }
    void taskListSearchesNamesAndTheHoursRange();
    void bomLineNeedsAQuantityAndAKnownPart_data() { TestDb::engineData(); }
    void bomLineNeedsAQuantityAndAKnownPart();
    void materialRequirementCountsOnlyOpenPreventiveOrders_data() { TestDb::engineData(); }
    void materialRequirementCountsOnlyOpenPreventiveOrders();
    void jobPlanNewDuplicateSaveAndDelete_data() { TestDb::engineData(); }
    void jobPlanNewDuplicateSaveAndDelete();
};

void TestPmTasks::stepOfAStoredTaskIsRefusedTwiceAndReplacedWhenPicked()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    insertTask(db, "T1");
    RecordingPresenter rec;
    // Opened with a stored number, the form edits T1. Opened with "-1", as later tests do, it
    // starts a new task.
    TFrmPMTaskMaintain form(nullptr, QStringLiteral("T1"));
    form.show();
    auto *memo = child<QPlainTextEdit>(&form, "memTaskDesc");
    auto *grid = child<QTableWidget>(&form, "grdSteps");

    // Both inputs are needed.
    memo->setPlainText(QStringLiteral("Check oil"));
    // Sequence number and description are checked in that order. The first click lacks the number,
    // and the second lacks the text.
    click(&form, "btnAddStep");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPUTSEQ")});
    rec.clear();
    memo->clear();
    type(&form, "edtSqNo", QStringLiteral("3"));
    click(&form, "btnAddStep");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEAINPUTJOBDESC")});

    rec.clear();
    memo->setPlainText(QStringLiteral("Check oil"));
    click(&form, "btnAddStep");
    QVERIFY(rec.shown.isEmpty());
    QVERIFY(child<QLineEdit>(&form, "edtSqNo")->text().isEmpty()); // inputs cleared after an add
    QCOMPARE(grid->rowCount(), 1);

    // The same sequence again is refused.
    type(&form, "edtSqNo", QStringLiteral("3"));
    memo->setPlainText(QStringLiteral("Something else"));
    // Sequence 3 is already stored, and the unchanged TaskDesc shows that the refused add did not
    // overwrite it.
    click(&form, "btnAddStep");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SEQHASEXISTS")});
    QCOMPARE(TestDb::scalar(db, "SELECT TaskDesc FROM pm_tasklist WHERE CheckListNo = 'T1' AND SqNo = 3")
                 .toString(),
             QStringLiteral("Check oil"));

    // Picked in the grid, the step takes the new text.
    rec.clear();
    // Picking row 0 loads the step into the inputs and locks its sequence number, so the next add
    // updates step 3 instead of adding one. The row count stays 1, and the lock is lifted
    // afterwards.
    form.grdStepsDblClick(0);
    QVERIFY(child<QLineEdit>(&form, "edtSqNo")->isReadOnly());
    QCOMPARE(memo->toPlainText(), QStringLiteral("Check oil"));
    memo->setPlainText(QStringLiteral("Change oil"));
    click(&form, "btnAddStep");
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist WHERE CheckListNo = 'T1'"), 1);
    QCOMPARE(TestDb::scalar(db, "SELECT TaskDesc FROM pm_tasklist WHERE CheckListNo = 'T1' AND SqNo = 3")
                 .toString(),
             QStringLiteral("Change oil"));
    QVERIFY(!child<QLineEdit>(&form, "edtSqNo")->isReadOnly());

    // Steps show in sequence order; deleting asks first.
    type(&form, "edtSqNo", QStringLiteral("1"));
    memo->setPlainText(QStringLiteral("Isolate"));
    click(&form, "btnAddStep");
    // Step 1 was added after step 3 but shows first, so the grid is ordered by sequence. Row 1
    // therefore holds step 3.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
    grid->setCurrentCell(1, 0);
    // The queued No keeps both steps. No answer is queued for the second click, and the step is
    // then deleted, as the counts show.
    rec.answers << QMessageBox::No;
    click(&form, "btnDeleteStep");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SURETODELETERECORD"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist WHERE CheckListNo = 'T1'"), 2);
    grid->setCurrentCell(1, 0);
    click(&form, "btnDeleteStep");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist WHERE CheckListNo = 'T1' AND SqNo = 3"), 0);
    QCOMPARE(grid->rowCount(), 1);
}

void TestPmTasks::materialsAndAssigneesRefuseBadInputAndDuplicates()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    insertTask(db, "T1");
    RecordingPresenter rec;
    TFrmPMTaskMaintain form(nullptr, QStringLiteral("T1"));
    form.show();

    struct Case {
        const char *part, *qty, *message;
    };
    // Each case picks a part, types a quantity and adds it. A null message means the line is
    // accepted with nothing shown. Zero and an empty quantity fail the same check. The last case
    // is refused, so the stored quantity stays 2 and is not replaced by 5.
    const Case cases[] = {
        {"", "2", "MESSAGE_PLEASEINPURTCORRECTMATERIALS"},
        {"P1", "0", "MESSAGE_QTYMUSTLARGERTHANZERO"},
        {"P1", "", "MESSAGE_QTYMUSTLARGERTHANZERO"},
        {"P1", "2", nullptr},
        {"P1", "5", "MESSAGE_DATAHASEXISTS"}, // the same part twice on one task
    };
    for (const Case &c : cases) {
        rec.clear();
        pick(&form, "rcmbPartNo", QString::fromLatin1(c.part));
        type(&form, "edtQty", QString::fromLatin1(c.qty));
        click(&form, "btnAddMaterial");
        QCOMPARE(rec.texts(), c.message ? QStringList{msg(c.message)} : QStringList());
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM po_checklistInv WHERE ChecklistNo = 'T1'"), 1);
    QCOMPARE(count(db, "SELECT Qty FROM po_checklistInv WHERE ChecklistNo = 'T1' AND PartNo = 'P1'"), 2);
    // Column 1 shows the stock description of P1 from base_stockcode, not the part number.
    QCOMPARE(child<QTableWidget>(&form, "grdMaterials")->item(0, 1)->text(), QStringLiteral("Bearing"));

    rec.clear();
    // No employee has been picked yet at this point, so the add is refused.
    click(&form, "btnAddEmployee");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PLEASEINPURTEMPLOYEE")});
    // Picking E2 twice shows that the first add passes silently and the second is refused as a
    // duplicate, which leaves one assignee row.
    for (const char *expected : {static_cast<const char *>(nullptr), "MESSAGE_DATAHASEXISTS"}) {
        rec.clear();
        pick(&form, "rcmbEmployee", QStringLiteral("E2"));
        click(&form, "btnAddEmployee");
        QCOMPARE(rec.texts(), expected ? QStringList{msg(expected)} : QStringList());
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_checklistassignto WHERE ChecklistNo = 'T1'"), 1);
    QCOMPARE(child<QTableWidget>(&form, "grdAssignTo")->item(0, 1)->text(), QStringLiteral("Wang"));

    // Removing an assignee asks, then deletes that pair only.
    child<QTableWidget>(&form, "grdAssignTo")->setCurrentCell(0, 0);
    // No answer is queued here, and the assignee row is still removed.
    click(&form, "btnDeleteEmployee");
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_checklistassignto"), 0);
}

void TestPmTasks::addFormStoresTheTaskWithAllItsLinesOrNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    insertTask(db, "T1");
    RecordingPresenter rec;
    // Steps are entered as 2 then 1, so the later check that the first kept step has seq 1 shows
    // that the add form sorts its lines. One assignee and one material line are also added.
    auto fill = [](TFrmPMTaskMaintain_Add &form, const QString &no) {
        type(&form, "edtChecklistNo", no);
        type(&form, "edtCheckListName", QStringLiteral("Pump monthly"));
        for (int seq : {2, 1}) {
            type(&form, "edtSqNo", QString::number(seq));
            child<QPlainTextEdit>(&form, "memTaskDesc")->setPlainText(QStringLiteral("Step %1").arg(seq));
            click(&form, "btnAddStep");
        }
        pick(&form, "rcmbEmployee", QStringLiteral("E1"));
        click(&form, "btnAddEmployee");
        pick(&form, "rcmbPartNo", QStringLiteral("P2"));
        type(&form, "edtQty", QStringLiteral("3"));
        click(&form, "btnAddMaterial");
    };

    {
        TFrmPMTaskMaintain_Add form;
        form.show();
        QCOMPARE(form.objectName(), QStringLiteral("FrmPMTaskMaintain_Add"));
        // Unlike the edit form opened for a new task, the add form shows every tab at once and
        // keeps lines without a stored task.
        QVERIFY(form.keepsLines());
        auto *tabs = child<QTabWidget>(&form, "PageControl1");
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(tabs->isTabVisible(i));
        QCOMPARE(child<QLineEdit>(&form, "edtEstimatedLaborHours")->text(), QStringLiteral("0"));
        // A lowercase "t1" is refused on save as already taken because T1 is stored, so the number
        // check does not depend on letter case.
        fill(form, QStringLiteral("t1"));
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(form.lines().steps.size(), 2);
        QCOMPARE(form.lines().steps.first().seq, 1);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist"), 0); // kept on screen only

        // A number in use is refused and everything stays on screen.
        click(&form, "btnSave");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
        // After the refusal, the entered lines are still held, so the user can change the number
        // and save again.
        QCOMPARE(form.lines().materials.size(), 1);

        rec.clear();
        type(&form, "edtChecklistNo", QStringLiteral("T2"));
        click(&form, "btnSave");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
        // The form is destroyed at the end of this block, so the database checks that follow see
        // only what the save committed.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMChecklist WHERE ChecklistNo = 'T2'"), 1);
    // The hours field kept its default of "0", and that value is what was stored.
    QCOMPARE(count(db, "SELECT EstimatedLaborHours FROM pm_PMChecklist WHERE ChecklistNo = 'T2'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist WHERE CheckListNo = 'T2'"), 2);
    QCOMPARE(
        count(db, "SELECT COUNT(*) FROM pm_checklistassignto WHERE ChecklistNo = 'T2' AND EmployeeNo = 'E1'"),
        1);
    QCOMPARE(count(db, "SELECT Qty FROM po_checklistInv WHERE ChecklistNo = 'T2' AND PartNo = 'P2'"), 3);

    // A line that cannot be stored takes the task and the other lines with it.
    rec.clear();
    {
        TFrmPMTaskMaintain_Add form;
        form.show();
        fill(form, QStringLiteral("T3"));
        pick(&form, "rcmbEmployee", QStringLiteral("E2"));
        click(&form, "btnAddEmployee");
        // Someone else removes that person meanwhile.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM base_employees WHERE EmployeeNO = 'E2'")));
        click(&form, "btnSave");
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
        QVERIFY(form.result() != int(QDialog::Accepted));
        // The dialog stays open with its task record still being inserted, so the user can correct
        // the lines and try again.
        QCOMPARE(form.adoTask->state(), Dataset::Insert);
    }
    // None of T3's rows remain: the task, steps and materials that could be written were undone
    // together with the failing line.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMChecklist WHERE ChecklistNo = 'T3'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_tasklist WHERE CheckListNo = 'T3'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM po_checklistInv WHERE ChecklistNo = 'T3'"), 0);
}

void TestPmTasks::newTaskOnTheEditFormTakesLinesOnlyAfterSaving()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    // For a new task, the assignee and material tabs stay hidden and steps cannot be added until
    // the task row itself is saved.
    TFrmPMTaskMaintain form(nullptr, QStringLiteral("-1"));
    form.show();
    auto *tabs = child<QTabWidget>(&form, "PageControl1");
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(child<QWidget>(&form, "tsAssignTo"))));
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(child<QWidget>(&form, "tsMaterials"))));
    QVERIFY(!child<QPushButton>(&form, "btnAddStep")->isEnabled());

    type(&form, "edtChecklistNo", QStringLiteral("T9"));
    click(&form, "btnSave");
    // The missing-name message is prefixed with the field label "PM Task Name ".
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("PM Task Name ") + msg("MESSAGE_NEEDDATA")});
    rec.clear();
    type(&form, "edtCheckListName", QStringLiteral("Compressor"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // After a successful save, the form switches to edit mode. The number is locked, and the
    // hidden tabs and step button become usable.
    QVERIFY(!form.isNew());
    QVERIFY(child<QLineEdit>(&form, "edtChecklistNo")->isReadOnly());
    QVERIFY(tabs->isTabVisible(tabs->indexOf(child<QWidget>(&form, "tsMaterials"))));
    QVERIFY(child<QPushButton>(&form, "btnAddStep")->isEnabled());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMChecklist WHERE ChecklistNo = 'T9'"), 1);
}

void TestPmTasks::safetyInstructionTextIsCopiedWhenTheUserAgrees()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    insertTask(db, "T1");
    RecordingPresenter rec;
    TFrmPMTaskMaintain form(nullptr, QStringLiteral("T1"));
    form.show();
    auto *memo = child<QPlainTextEdit>(&form, "memSafetyDesc");

    // The answer is queued before the pick, because picking an instruction number is what asks
    // whether to copy its text.
    rec.answers << QMessageBox::Yes;
    pick(&form, "rcmbSafetyNo", QStringLiteral("S1"));
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SURETOCOPYSAFETYINSTRUCTION")});
    QCOMPARE(memo->toPlainText(), QStringLiteral("Isolate and lock."));

    // Declined: the number changes, the text stays as it was and can still be typed.
    rec.clear();
    rec.answers << QMessageBox::No;
    pick(&form, "rcmbSafetyNo", QStringLiteral("S2"));
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Isolate and lock."));
    QVERIFY(!memo->isReadOnly());
    // The saved row pairs number S2 with the text copied from S1, because the declined copy left
    // the memo alone.
    click(&form, "btnSave");
    QCOMPARE(TestDb::scalar(db, "SELECT SafetyNo FROM pm_PMChecklist WHERE ChecklistNo = 'T1'").toString(),
             QStringLiteral("S2"));
    QCOMPARE(TestDb::scalar(db, "SELECT SafetyDesc FROM pm_PMChecklist WHERE ChecklistNo = 'T1'").toString(),
             QStringLiteral("Isolate and lock."));
}

void TestPmTasks::taskListSearchesNamesAndTheHoursRange()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    insertTask(db, "PM-A", 1);
    insertTask(db, "PM-B", 2.5);
    insertTask(db, "PM-C", 4);
    insertTask(db, "X-D", 8);
    RecordingPresenter rec;
    TFrmPMTaskList list;
    list.show();
    DataGrid *grid = list.grid();
    QCOMPARE(grid->recordCount(), 4);

    struct Case {
        const char *no, *from, *to;
        QStringList expected;
    };
    // Each case sets all three filters, and an empty string clears a filter from the previous
    // case. Hours bounds include both ends. "pm" matches the PM- numbers regardless of case. From
    // 3 keeps 4 and 8, to 2.5 keeps 1 and 2.5, and from 9 finds nothing.
    const Case cases[] = {
        {"", "2.5", "4", {"PM-B", "PM-C"}}, // both ends included
        {"", "3", "", {"PM-C", "X-D"}},     {"", "", "2.5", {"PM-A", "PM-B"}},
        {"pm", "2", "", {"PM-B", "PM-C"}},  {"", "9", "", {}},
    };
    for (const Case &c : cases) {
        type(&list, "edtChecklistNo", QString::fromLatin1(c.no));
        type(&list, "edtHoursFrom", QString::fromLatin1(c.from));
        type(&list, "edtHoursTo", QString::fromLatin1(c.to));
        click(&list, "btnSearch");
        QStringList found;
        for (int r = 0; r < grid->recordCount(); ++r)
            found << grid->fieldValue(r, QStringLiteral("ChecklistNo")).toString();
        QCOMPARE(found, c.expected);
    }
    // View all clears the filter inputs as well as showing every task again.
    click(&list, "btnViewAll");
    QVERIFY(child<QLineEdit>(&list, "edtHoursFrom")->text().isEmpty());
    QCOMPARE(grid->recordCount(), 4);

    // Double-click opens the task editor; "New PM Task" the add form.
    grid->setCurrentRecord(1);
    QStringList opened;
    // Each opened dialog is rejected at once, after the task number its record holds has been
    // captured. The editor shows record 1, PM-B. The add form holds no number yet.
    rec.onDialog = [&](QDialog *d) {
        opened << static_cast<TFrmPMTaskMaintain *>(d)->adoTask->asString(QStringLiteral("ChecklistNo"));
        return int(QDialog::Rejected);
    };
    emit grid->doubleClicked(grid->model()->index(1, 0));
    click(&list, "btnNewTask");
    QCOMPARE(rec.dialogNames,
             (QStringList{QStringLiteral("FrmPMTaskMaintain"), QStringLiteral("FrmPMTaskMaintain_Add")}));
    QCOMPARE(opened, (QStringList{QStringLiteral("PM-B"), QString()}));
}

void TestPmTasks::bomLineNeedsAQuantityAndAKnownPart()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    TestDb::insert(db, QStringLiteral("dict_partslist"),
                   {{"PartsListNo", "B1"}, {"PartsListDescription", "Pump kit"}});
    RecordingPresenter rec;
    TFrmMaintainBOMDetail form(nullptr, QStringLiteral("B1"), QStringLiteral("Pump kit"));
    form.show();
    // The BOM number comes from the caller and cannot be edited. Its description is filled in from
    // the constructor argument.
    QVERIFY(child<QLineEdit>(&form, "edtBOMNo")->isReadOnly());
    QCOMPARE(child<QLineEdit>(&form, "edtBOMDesc")->text(), QStringLiteral("Pump kit"));

    click(&form, "btnAdd");
    // A new line starts with a quantity of 0, so saving without typing one is refused with
    // MESSAGE_QTYINPUT.
    QCOMPARE(form.adoBOMDetail->asString(QStringLiteral("PartsQty")), QStringLiteral("0"));
    pick(&form, "rcmbPartsNo", QStringLiteral("P1"));
    // Picking P1 fills its stock description, which is then stored with the line.
    QCOMPARE(child<QLineEdit>(&form, "edtPartsDescription")->text(), QStringLiteral("Bearing"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_QTYINPUT")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslistdetails"), 0);

    rec.clear();
    type(&form, "edtPartsQty", QStringLiteral("2"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(count(db, "SELECT PartsQty FROM dict_partslistdetails WHERE BOMNo = 'B1' AND PartsNo = 'P1'"),
             2);
    QCOMPARE(TestDb::scalar(db, "SELECT PartsDescription FROM dict_partslistdetails").toString(),
             QStringLiteral("Bearing"));

    // A part number that is not a stock code never reaches the table.
    rec.clear();
    click(&form, "btnAdd");
    // Writing PartsNo straight into the record skips the pick list, so the save-time check for a
    // known stock code is what refuses NOPE.
    form.adoBOMDetail->setValue(QStringLiteral("PartsNo"), QStringLiteral("NOPE"));
    form.adoBOMDetail->setValue(QStringLiteral("PartsQty"), 1);
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_PARTNOTEXIST")});
    // After the refusal, the line is still being inserted and the table keeps only the earlier P1
    // line.
    QCOMPARE(form.adoBOMDetail->state(), Dataset::Insert);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_partslistdetails"), 1);
}

void TestPmTasks::materialRequirementCountsOnlyOpenPreventiveOrders()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    insertTask(db, "T1");
    insertTask(db, "T2");
    PmTasks::addMaterial(db, QStringLiteral("T1"), QStringLiteral("P1"), 2);
    PmTasks::addMaterial(db, QStringLiteral("T1"), QStringLiteral("P2"), 1);
    PmTasks::addMaterial(db, QStringLiteral("T2"), QStringLiteral("P1"), 5);
    TestDb::insert(db, QStringLiteral("wo_receive"), {{"Stockcode", "P1"}, {"QtyRec", 10}, {"Price1", 1}});
    struct Order {
        const char *no;
        int type, status;
        const char *task;
    };
    const Order orders[] = {
        {"0000000001", 2, 1, "T1"}, // counted
        {"0000000002", 2, 4, "T1"}, // counted: waiting for parts is still open
        {"0000000003", 2, 2, "T2"}, // closed
        {"0000000004", 2, 3, "T2"}, // cancelled
        {"0000000005", 3, 1, "T2"}, // not preventive
    };
    for (const Order &o : orders)
        TestDb::insert(
            db, QStringLiteral("base_workorders"),
            {{"WorkorderNo", o.no}, {"WorkType", o.type}, {"WorkStatus", o.status}, {"TaskNo", o.task}});

    RecordingPresenter rec;
    TFrmPMMaterialsList form;
    form.show();
    DataGrid *grid = form.grid();
    QCOMPARE(grid->recordCount(), 2);
    struct Expected {
        const char *part;
        double need, balance, variance;
    };
    // Need sums each task's material quantity over the counted orders. T1 has two counted orders,
    // giving P1 2×2=4 and P2 1×2=2, while T2's P1×5 adds nothing. Balance takes P1's received 10
    // and 0 for P2. Variance is balance minus need: 10−4=6 and 0−2=−2.
    const Expected expected[] = {{"P1", 4, 10, 6}, {"P2", 2, 0, -2}};
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(grid->fieldValue(r, QStringLiteral("PartNo")).toString(),
                 QString::fromLatin1(expected[r].part));
        QCOMPARE(grid->fieldValue(r, QStringLiteral("SumOfQty")).toDouble(), expected[r].need);
        QCOMPARE(grid->fieldValue(r, QStringLiteral("Balance")).toDouble(), expected[r].balance);
        QCOMPARE(grid->fieldValue(r, QStringLiteral("tVariance")).toDouble(), expected[r].variance);
        QCOMPARE(grid->fieldValue(r, QStringLiteral("QtyQrdered")).toDouble(), 0.0);
    }
    QCOMPARE(grid->fieldValue(0, QStringLiteral("StockDesc")).toString(), QStringLiteral("Bearing"));
    // The tVariance field is shown in column 4 under the heading "Variance".
    QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Variance"));

    // Export: the save dialog, then the workbook.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Needs.xlsx"));
    // The queued file name answers the save dialog that export opens. A non-empty file shows the
    // workbook was written there.
    rec.fileNames << file;
    click(&form, "btnExport");
    QVERIFY(QFileInfo(file).size() > 0);
}

void TestPmTasks::jobPlanNewDuplicateSaveAndDelete()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_jobplan"),
                   {{"Job_Plan_No", "JP1"}, {"Job_Plan_Name", "Overhaul"}});
    RecordingPresenter rec;
    TFrmJobPlanMaintain form(nullptr, QStringLiteral("-1"));
    form.show();
    QVERIFY(!child<QLineEdit>(&form, "edtJob_Plan_No")->isReadOnly());

    // A lowercase "jp1" is refused against the stored JP1, and the typed name stays on the form.
    type(&form, "edtJob_Plan_No", QStringLiteral("jp1"));
    type(&form, "edtJob_Plan_Name", QStringLiteral("Inspection"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(child<QLineEdit>(&form, "edtJob_Plan_Name")->text(), QStringLiteral("Inspection"));

    rec.clear();
    type(&form, "edtJob_Plan_No", QStringLiteral("JP2"));
    // The memo is given focus and typed into key by key, so the description reaches the record
    // through the same path as user input.
    child<QPlainTextEdit>(&form, "memJob_Plan_Desc")->setFocus();
    QTest::keyClicks(child<QPlainTextEdit>(&form, "memJob_Plan_Desc"), QStringLiteral("Look and listen"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QVERIFY(!form.isNew());
    QVERIFY(child<QLineEdit>(&form, "edtJob_Plan_No")->isReadOnly());
    QCOMPARE(
        TestDb::scalar(db, "SELECT Job_Plan_Desc FROM dict_jobplan WHERE Job_Plan_No = 'JP2'").toString(),
        QStringLiteral("Look and listen"));

    rec.clear();
    rec.answers << QMessageBox::Yes;
    // With Yes queued, JP2 is deleted and the form returns to a new, empty state, leaving only JP1
    // stored.
    click(&form, "btnDelete");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DELETEDATA")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_jobplan"), 1);
    QVERIFY(form.isNew());
}

// QTEST_MAIN creates a full widget application, which these forms need, unlike the GUI-less main
// of the schedule test.
QTEST_MAIN(TestPmTasks)
#include "tst_pmtasks.moc"
