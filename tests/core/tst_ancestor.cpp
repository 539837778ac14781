/*
 * Tests the shared form base TFrmFrmAncestor: saving, deleting and appending through its Dataset
 * helpers, how database errors become translated messages with the engine's text as details, and
 * KeyExists and ShowErrorAndRollback. It also covers the status bar panels, ClearInputs,
 * BlankDateEdit typing, Enter key navigation, the openForm helpers and the column chooser.
 * TFrmDemo builds a small department form with a bound dataset, a grid and the post-error hook,
 * the same way business forms are built. RecordingPresenter stands in for every message box: it
 * records the text, title, icon and details, and answers questions from a queue the test fills.
 * Most tests run once per engine and destroy the data module afterwards.
 */
#include "data/Dataset.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "framework/BlankDateEdit.h"
#include "framework/DatasetModel.h"
#include "framework/FormOpener.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_FrmFrmAncestor.h"
#include "framework/unt_FrmShowList.h"
#include "framework/unt_ShowMessage.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using FormDriver::msg;

namespace
{

// A small department form built the way business forms are: fields bound to edits, a grid, the
// ancestor's post-error event on the dataset.
class TFrmDemo : public TFrmFrmAncestor
{
public:
    // The default query sorts by DepartmentNo so row order is predictable. The empty-dataset test
    // passes a query that returns no rows.
    explicit TFrmDemo(
        const QString &select = QStringLiteral("SELECT * FROM dict_department ORDER BY DepartmentNo"))
    {
        setObjectName(QStringLiteral("FrmDemo"));
        auto *layout = new QVBoxLayout(this);
        lblDepartmentNo = new QLabel(QStringLiteral("No"), this);
        lblDepartmentNo->setObjectName(QStringLiteral("lblDepartmentNo"));
        // The label carries tag 10, and the same tag is given to the dataset's fields at 282.
        lblDepartmentNo->setProperty("tag", 10);
        edtDepartmentNo = new QLineEdit(this);
        edtDepartmentNo->setObjectName(QStringLiteral("edtDepartmentNo"));
        edtDescription = new QLineEdit(this);
        edtDescription->setObjectName(QStringLiteral("edtDescription"));
        DBGrid1 = new QTableView(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        for (QWidget *w : {static_cast<QWidget *>(lblDepartmentNo), static_cast<QWidget *>(edtDepartmentNo),
                           static_cast<QWidget *>(edtDescription), static_cast<QWidget *>(DBGrid1)})
            layout->addWidget(w);

        // The dataset is named adoDepartments. The language row inserted in the first test uses
        // that name joined with the field name as its ControlName.
        adoDepartments = new Dataset(QStringLiteral("adoDepartments"), this);
        adoDepartments->setTable(QStringLiteral("dict_department"));
        adoDepartments->setSelect(SqlStatement(select));
        adoDepartments->open();
        adoDepartments->setFieldTag(10);
        // Marks DepartmentNo as required. This is what makes SaveRecord refuse a record whose
        // DepartmentNo is empty.
        adoDepartments->field(QStringLiteral("DepartmentNo"))->setRequired(true);
        DatasetBinder::of(adoDepartments).bind(edtDepartmentNo, QStringLiteral("DepartmentNo"));
        DatasetBinder::of(adoDepartments).bind(edtDescription, QStringLiteral("DepartmentDescription"));
        // Routes failures while posting this dataset to the ancestor's error handling. Without it,
        // the key-change failure in the delete test would not be turned into a user message.
        attachPostError(adoDepartments);
        model = new DatasetModel(adoDepartments, this);
        // The grid shows the dataset through this model. The Enter-key test compares grid indexes
        // against it.
        model->attachView(DBGrid1);
    }
    using TFrmFrmAncestor::FormShow;

    QLabel *lblDepartmentNo;
    QLineEdit *edtDepartmentNo;
    QLineEdit *edtDescription;
    QTableView *DBGrid1;
    Dataset *adoDepartments;
    DatasetModel *model;
};

} // namespace

class TestAncestor : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TestDb::destroyDataModule(); }

    void requiredFieldIsNamedByItsTranslatedLabel_data() { TestDb::engineData(); }
    void requiredFieldIsNamedByItsTranslatedLabel();
    void postErrorsShowMeaningWithEngineTextAsDetails_data();
    void postErrorsShowMeaningWithEngineTextAsDetails();
    void deleteRecordAsksFirstAndReportsUsedRecords_data() { TestDb::engineData(); }
    void deleteRecordAsksFirstAndReportsUsedRecords();
    void saveAndAppendOutsideEditing_data() { TestDb::engineData(); }
    void saveAndAppendOutsideEditing();
    void keyExistsBindsItsCondition_data() { TestDb::engineData(); }
    void keyExistsBindsItsCondition();
    void showErrorAndRollbackUndoesTheOpenTransaction_data() { TestDb::engineData(); }
    void showErrorAndRollbackUndoesTheOpenTransaction();
    void aSaveKeptWaitingByAnotherSeatSaysTheDatabaseIsBusy_data() { TestDb::engineData(); }
    void aSaveKeptWaitingByAnotherSeatSaysTheDatabaseIsBusy();
    void formShowFillsStatusPanels_data() { TestDb::engineData(); }
    void formShowFillsStatusPanels();
    void clearInputsEmptiesEditsDatesAndCheckLists();
    void datesTypedWithSeparatorsKeepTheirSections();
    void datesTypedWithSeparatorsKeepTheirSections_data();
    void enterMovesFocusAndGridCell_data() { TestDb::engineData(); }
    void enterMovesFocusAndGridCell();
    void formOpenerHidesRunsFreesAndShowsAgain();
    void columnChooserSavesOnlyOnOk();

private:
    // Shortcut so every test can count rows with a plain SQL string.
    static int count(QSqlDatabase db, const QString &sql) { return TestDb::count(db, sql); }
};

void TestAncestor::requiredFieldIsNamedByItsTranslatedLabel()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // The caption rows inserted here are what the field's display label is expected to come from.
    TestDb::insert(db, QStringLiteral("sys_NormalControlLanguage"),
                   {{"FromName", "FrmDemo"},
                    {"ControlName", "adoDepartmentsDepartmentNo"},
                    {"\"index\"", 0},
                    {"CN_Caption", "部门编号"},
                    {"EN_Caption", "Department No"}});
    RecordingPresenter rec;
    TFrmDemo form;
    form.show();
    QCOMPARE(form.adoDepartments->field(QStringLiteral("DepartmentNo"))->displayLabel(),
             QStringLiteral("Department No"));

    // Focus starts on the description, so the check at 361 proves the failed save moved focus to
    // the empty field's edit.
    form.edtDescription->setFocus();
    QCOMPARE(form.AppendRecord(form.adoDepartments), 0);
    form.adoDepartments->setValue(QStringLiteral("DepartmentNo"), QString()); // an empty text is no value
    form.adoDepartments->setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("Stores"));
    // Refusal returns -1. The record stays in Insert and nothing reaches the table.
    QCOMPARE(form.SaveRecord(form.adoDepartments), -1);
    QCOMPARE(rec.shown.size(), 1);
    // SaveRecord joins the label and the message with one space, and the message is a single
    // critical box titled with the same key.
    QCOMPARE(rec.shown[0].text, QStringLiteral("Department No ") + msg("MESSAGE_NEEDDATA"));
    QCOMPARE(rec.shown[0].title, ShowMessage->MessageTitle(QStringLiteral("MESSAGE_NEEDDATA")));
    QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(form.focusWidget(), form.edtDepartmentNo);
    QCOMPARE(form.adoDepartments->state(), Dataset::Insert);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 0);

    // CheckFieldFilled puts no blank between label and text.
    rec.clear();
    // CheckFieldFilled returns 1 when the field is empty and 0 when it is filled.
    QCOMPARE(form.CheckFieldFilled(form.adoDepartments->field(QStringLiteral("DepartmentNo"))), 1);
    QCOMPARE(rec.lastText(), QStringLiteral("Department No") + msg("MESSAGE_NEEDDATA"));

    rec.clear();
    form.adoDepartments->setValue(QStringLiteral("DepartmentNo"), QStringLiteral("ST"));
    QCOMPARE(form.CheckFieldFilled(form.adoDepartments->field(QStringLiteral("DepartmentNo"))), 0);
    // With the second argument true, a successful save shows MESSAGE_SAVEOVER. At 434 it is false
    // and no box appears.
    QCOMPARE(form.SaveRecord(form.adoDepartments, true), 0);
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'ST'"), 1);
}

void TestAncestor::postErrorsShowMeaningWithEngineTextAsDetails_data()
{
    // Adds three columns to each engine row: the employee number, the department number and the
    // message key the failure should map to.
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("number");
            QTest::addColumn<QString>("department");
            QTest::addColumn<QString>("key");
        },
        [](const TestDb::EngineRow &row) {
            // The number typed is "e1" against the stored "E1", and it must still be reported as a
            // duplicate.
            row("duplicate") << "E1"
                             << "D1"
                             << "MESSAGE_ERROR_HASEXISTSDATA";
            // 51 characters, expected to be too long for the EmployeeNO column, so the failure
            // maps to MESSAGE_ERROR_DATALARGELEN.
            row("too long") << QString(51, QLatin1Char('x')) << "D1"
                            << "MESSAGE_ERROR_DATALARGELEN";
            // No department is numbered NOPE, so the reference to a parent record fails.
            row("parent missing") << "E2"
                                  << "NOPE"
                                  << "MESSAGE_ERROR_DATAHASMAIN";
        });
}

void TestAncestor::postErrorsShowMeaningWithEngineTextAsDetails()
{
    QFETCH(QString, engine);
    QFETCH(QString, number);
    QFETCH(QString, department);
    QFETCH(QString, key);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "D1"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"DepartmentNo", "D1"}});
    const int before = count(db, "SELECT COUNT(*) FROM base_employees");
    RecordingPresenter rec;
    TFrmFrmAncestor form;
    Dataset ds(QStringLiteral("adoEmployees"));
    ds.setTable(QStringLiteral("base_employees"));
    ds.open();
    form.attachPostError(&ds);

    QCOMPARE(form.AppendRecord(&ds), 0);
    ds.setValue(QStringLiteral("EmployeeNO"), number.toLower()); // keys compare without regard to case
    ds.setValue(QStringLiteral("DepartmentNo"), department);
    // Passing true asks for the save-done message, but on failure only the error box appears.
    QCOMPARE(form.SaveRecord(&ds, true), -1);
    // One box: the meaning, the engine's own words under its details.
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown[0].text, ShowMessage->MessageText(key));
    QCOMPARE(rec.shown[0].title, ShowMessage->MessageTitle(key));
    QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
    QVERIFY(!rec.shown[0].details.isEmpty());
    // Details must be present and must differ from the translated text, so the engine's wording is
    // kept apart from the meaning.
    QVERIFY(rec.shown[0].details != rec.shown[0].text);
    QCOMPARE(ds.state(), Dataset::Insert);
    // After the failure the record is still in Insert with the typed value, so the user can
    // correct it and save again.
    QCOMPARE(ds.asString(QStringLiteral("EmployeeNO")), number.toLower());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees"), before);

    // Corrected, the same record saves.
    rec.clear();
    ds.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("E9"));
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
    QCOMPARE(form.SaveRecord(&ds, false), 0);
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees"), before + 1);
}

void TestAncestor::deleteRecordAsksFirstAndReportsUsedRecords()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "D1"}});
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "D2"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"DepartmentNo", "D1"}});
    RecordingPresenter rec;
    TFrmDemo form;
    Dataset *ds = form.adoDepartments;

    // Used by an employee: the question, then one box with what it means and the engine's text under
    // its details.
    QVERIFY(ds->locate(QStringLiteral("DepartmentNo"), QStringLiteral("D1")));
    // Queued answers are used by the question boxes in order. Yes here lets the delete go on until
    // the database refuses.
    rec.answers << QMessageBox::Yes;
    QCOMPARE(form.DeleteRecord(ds), -1);
    // Two boxes: the delete question, then the critical box saying the record is in use.
    QCOMPARE(rec.shown.size(), 2);
    QCOMPARE(rec.shown[0].text, msg("MESSAGE_DELETEDATA"));
    QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
    QCOMPARE(rec.shown[1].text, msg("MESSAGE_ERROR_HASBENNUSED"));
    QCOMPARE(rec.shown[1].icon, QMessageBox::Critical);
    QVERIFY(!rec.shown[1].details.isEmpty());
    // The refused delete leaves both records in the dataset, back in Browse, and both rows in the
    // table.
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->state(), Dataset::Browse);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 2);

    // No keeps it; Yes deletes it.
    QVERIFY(ds->locate(QStringLiteral("DepartmentNo"), QStringLiteral("D2")));
    rec.clear();
    rec.answers << QMessageBox::No;
    // Answering No returns 0, shows only the question and deletes nothing.
    QCOMPARE(form.DeleteRecord(ds), 0);
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 2);
    rec.answers << QMessageBox::Yes;
    QCOMPARE(form.DeleteRecord(ds), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D2'"), 0);
    // A confirmed delete removes the row from both the table and the dataset, leaving D1.
    QCOMPARE(ds->recordCount(), 1);

    // Changing the key of a used record: the same meaning through the post-error event.
    QVERIFY(ds->locate(QStringLiteral("DepartmentNo"), QStringLiteral("D1")));
    rec.clear();
    ds->edit();
    ds->setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D7"));
    // D1 is still referenced by E1, so renaming it fails. The dataset stays in Edit with the
    // change, and the same message arrives through the post-error event.
    QCOMPARE(form.SaveRecord(ds, false), -1);
    QCOMPARE(rec.lastText(), msg("MESSAGE_ERROR_HASBENNUSED"));
    QCOMPARE(ds->state(), Dataset::Edit);

    // An empty dataset: nothing is asked.
    TFrmDemo empty(QStringLiteral("SELECT * FROM dict_department WHERE 1 = 0"));
    rec.clear();
    // With no current record, DeleteRecord returns 0 without asking anything.
    QCOMPARE(empty.DeleteRecord(empty.adoDepartments), 0);
    QVERIFY(rec.shown.isEmpty());
}

void TestAncestor::saveAndAppendOutsideEditing()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    TFrmDemo form;
    // The dataset is only browsing, so there is nothing to save. The result is 0 with no box, even
    // with the message flag set.
    QCOMPARE(form.SaveRecord(form.adoDepartments, true), 0);
    QVERIFY(rec.shown.isEmpty());
    Dataset closed(QStringLiteral("adoClosed"));
    // A dataset that was never opened makes save, delete and append each return 0 silently.
    QCOMPARE(form.SaveRecord(&closed, true), 0);
    QCOMPARE(form.DeleteRecord(&closed), 0);
    QCOMPARE(form.AppendRecord(&closed), 0);
    QVERIFY(rec.shown.isEmpty());
    // A read-only list refuses a new record: cancelled, -1.
    closed.setSelect(SqlStatement("SELECT * FROM dict_department"));
    closed.setReadOnly(true);
    closed.open();
    // Appending to the read-only dataset returns -1, and the dataset stays in Browse.
    QCOMPARE(form.AppendRecord(&closed), -1);
    QCOMPARE(closed.state(), Dataset::Browse);
}

void TestAncestor::keyExistsBindsItsCondition()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    TFrmFrmAncestor form;
    // The bound value is full of quotes. KeyExists finds nothing on the empty table, then finds
    // the row only once that exact text is stored, which shows the condition compares it as a
    // value.
    const SqlStatement where =
        SqlStatement("DepartmentNo = :no").bind(QStringLiteral(":no"), QStringLiteral("it's ' OR '1'='1"));
    QVERIFY(!form.KeyExists(QStringLiteral("dict_department"), QStringLiteral("DepartmentNo"), where));
    QVERIFY(rec.shown.isEmpty());
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "it's ' OR '1'='1"}});
    QVERIFY(form.KeyExists(QStringLiteral("dict_department"), QStringLiteral("DepartmentNo"), where));
    // When the key exists, KeyExists returns true and shows one information box,
    // MESSAGE_DATAHASEXISTS.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(rec.shown[0].icon, QMessageBox::Information);
}

void TestAncestor::showErrorAndRollbackUndoesTheOpenTransaction()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    RecordingPresenter rec;
    TFrmFrmAncestor form;
    {
        // The insert runs inside this transaction. ShowErrorAndRollback, called while the
        // transaction is open, must undo the insert and leave no transaction behind.
        TransactionGuard tx(db);
        TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "TX"}});
        form.ShowErrorAndRollback(QStringLiteral("it failed"));
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'TX'"), 0);
    QVERIFY(!TransactionGuard::anyOpen(db));
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown[0].text, QStringLiteral("it failed"));
    // A free text is shown under the general MESSAGE_ALL title, as a critical box.
    QCOMPARE(rec.shown[0].title, ShowMessage->MessageTitle(QStringLiteral("MESSAGE_ALL")));
    QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
}

void TestAncestor::aSaveKeptWaitingByAnotherSeatSaysTheDatabaseIsBusy()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2, true);
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "D1"}});
    dm->dialect().setLockWait(dm->adocon, 200); // a seat of short patience, to keep the test short
    RecordingPresenter rec;
    TFrmDemo form;
    {
        // A second connection updates D1 inside an open transaction and holds it there, so the
        // form's save of the same row has to wait.
        QSqlDatabase other = TestDb::openAnotherSeat(db, QStringLiteral("writing_seat"));
        TransactionGuard running(other);
        execStatement(other, SqlStatement("UPDATE dict_department SET DepartmentDescription = 'theirs' "
                                          "WHERE DepartmentNo = 'D1'"));
        // A record saved meanwhile: what it means, the engine's words under the details.
        form.adoDepartments->edit();
        form.adoDepartments->setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("mine"));
        // The save gives up after the short wait and returns -1. It shows MESSAGE_DB_BUSY, with
        // the engine's text in the details.
        QCOMPARE(form.SaveRecord(form.adoDepartments), -1);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, msg("MESSAGE_DB_BUSY"));
        QVERIFY(!rec.shown[0].details.isEmpty());
        // Cancelling returns the dataset to Browse before the next part reuses the connection.
        form.adoDepartments->cancel();
        // An operation that fails the same way says so in the user's words alone.
        rec.clear();
        try {
            TransactionGuard tx(dm->adocon);
            execStatement(dm->adocon, SqlStatement("UPDATE dict_department SET DepartmentDescription = "
                                                   "'mine' WHERE DepartmentNo = 'D1'"));
            tx.commit();
        } catch (const DbError &e) {
            // Given the DbError, ShowErrorAndRollback shows only the translated busy text. The
            // test checks texts alone.
            form.ShowErrorAndRollback(e);
        }
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DB_BUSY")});
        // Committing the other seat's change lets the final check find its value, "theirs", in the
        // row.
        running.commit();
    }
    // Removed only after the block, once the connection object and its transaction guard have gone
    // out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("writing_seat"));
    QCOMPARE(TestDb::scalar(db, "SELECT DepartmentDescription FROM dict_department").toString(),
             QStringLiteral("theirs"));
}

void TestAncestor::formShowFillsStatusPanels()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 1);
    RecordingPresenter rec;
    TFrmDemo form;
    // A name longer than the panel's usual width is shown whole.
    CurrentUser.FirstName = QStringLiteral("Administrator of the north plant");
    form.show();
    QCOMPARE(form.findChild<QStatusBar *>(QStringLiteral("StatusBar1")), form.StatusBar1);
    // Panel 0 shows the login label followed by the user's first name.
    QCOMPARE(form.statusText(0), ShowMessage->LoginLabel + CurrentUser.FirstName);
    QLabel *user = form.statusPanel(0);
    // QTRY_VERIFY retries until layout has run, since the panel width settles only after the form
    // is shown.
    QTRY_VERIFY(user->width() >= user->fontMetrics().horizontalAdvance(user->text()));
    QVERIFY(form.statusPanel(1)->width() >= 100);
    QCOMPARE(form.statusText(2), msg("MESSAGE_BANQUAN"));
    QVERIFY(!form.statusText(2).isEmpty());
    // The status bar sits below the form's own design.
    QTRY_VERIFY(form.StatusBar1->geometry().top() >= form.DBGrid1->geometry().bottom());
    // The row is inserted behind the form's back, so the dataset is refreshed before counting.
    // ShowRecordCount writes the count in brackets, here [1], into panel 1.
    TestDb::insert(dm->adocon, QStringLiteral("dict_department"), {{"DepartmentNo", "D1"}});
    form.adoDepartments->refresh();
    form.ShowRecordCount(form.adoDepartments);
    QCOMPARE(form.statusText(1), ShowMessage->RecordCountLabel + QStringLiteral("[1]"));
}

void TestAncestor::clearInputsEmptiesEditsDatesAndCheckLists()
{
    // Needs no database. ClearInputs works only on the form's child widgets.
    TFrmFrmAncestor form;
    auto *edit = new QLineEdit(QStringLiteral("text"), &form);
    auto *date = new BlankDateEdit(&form);
    // After ClearInputs, the date edit must be blank and its value invalid, not just set to some
    // default date.
    date->setDateValue(QDate(2024, 1, 1));
    auto *list = new QListWidget(&form);
    auto *item = new QListWidgetItem(QStringLiteral("a"), list);
    // The item is made checkable so it has a check state for ClearInputs to reset.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    form.ClearInputs();
    QVERIFY(edit->text().isEmpty());
    QVERIFY(date->isBlank());
    QVERIFY(!date->dateValue().isValid());
    QCOMPARE(item->checkState(), Qt::Unchecked);
}

void TestAncestor::datesTypedWithSeparatorsKeepTheirSections()
{
    QFETCH(QString, typed);
    QFETCH(bool, withTime);
    QFETCH(QDateTime, expected);
    QFETCH(bool, overADate);
    BlankDateEdit date;
    date.setWithTime(withTime);
    date.show();
    date.setFocus();
    if (overADate) { // a date shown, all of it selected, typed over
        date.setDateValue(QDate(2026, 12, 13));
        // Ctrl+A selects the whole shown date, so the typed text replaces it rather than being
        // inserted into it.
        QTest::keyClick(&date, Qt::Key_A, Qt::ControlModifier);
    }
    QTest::keyClicks(&date, typed);
    QCOMPARE(date.dateTimeValue(), expected);
}

void TestAncestor::datesTypedWithSeparatorsKeepTheirSections_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("overADate");
    // Without the time part the value is midnight. The digits-only row gives the same date with no
    // separators typed.
    QTest::newRow("dashes") << "2026-03-14" << false << QDateTime(QDate(2026, 3, 14), QTime(0, 0)) << false;
    QTest::newRow("digits only") << "20260314" << false << QDateTime(QDate(2026, 3, 14), QTime(0, 0))
                                 << false;
    QTest::newRow("date and time") << "2025-11-02 07:45" << true
                                   << QDateTime(QDate(2025, 11, 2), QTime(7, 45)) << false;
    QTest::newRow("over a selected date")
        << "2024-05-06" << false << QDateTime(QDate(2024, 5, 6), QTime(0, 0)) << true;
}

void TestAncestor::enterMovesFocusAndGridCell()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine, 2);
    for (const char *no : {"D1", "D2"})
        TestDb::insert(dm->adocon, QStringLiteral("dict_department"), {{"DepartmentNo", no}});
    RecordingPresenter rec;
    TFrmDemo form;
    form.adoDepartments->refresh();
    form.show();
    // The window must be active, or the key clicks would not move the application's focus.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    form.edtDepartmentNo->setFocus();
    // Return moves to the next edit and Shift+Return moves back, with no message shown.
    QTest::keyClick(form.edtDepartmentNo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.edtDescription);
    QTest::keyClick(form.edtDescription, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.edtDepartmentNo);
    QVERIFY(rec.shown.isEmpty());

    // In a plain grid Enter walks the cells: next column, then the next record's first column.
    QTableView *grid = form.DBGrid1;
    grid->setFocus();
    grid->setCurrentIndex(form.model->index(0, 0));
    // The first Return moves to column 1 of row 0. The next wraps to column 0 of row 1, and the
    // dataset's record moves with the grid.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), form.model->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), form.model->index(1, 0));
    QCOMPARE(form.adoDepartments->recNo(), 1);
    // Shift+Return goes back from row 1 column 0 to row 0 column 0.
    QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(grid->currentIndex(), form.model->index(0, 0));

    // Ctrl+Delete never reaches the grid.
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() != Qt::Key_Control)
                ++keys;
            return false;
        }
    } counter;
    grid->installEventFilter(&counter);
    // The Down press that follows is counted, so a count of zero here means Ctrl+Delete was
    // stopped before the grid. Both records remain.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(counter.keys, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(counter.keys, 1);
    QCOMPARE(form.adoDepartments->recordCount(), 2);
}

void TestAncestor::formOpenerHidesRunsFreesAndShowsAgain()
{
    RecordingPresenter rec;
    QWidget opener;
    opener.show();
    QPointer<QDialog> seen;
    bool openerHidden = false;
    // The callback records the dialog, notes whether the opener was hidden while the dialog ran,
    // sets a title and accepts.
    rec.onDialog = [&](QDialog *d) {
        seen = d;
        openerHidden = !opener.isVisible();
        d->setWindowTitle(QStringLiteral("result"));
        return int(QDialog::Accepted);
    };
    QString title;
    // openFormThen hides the opener, runs the form and hands it to the callback before freeing it.
    // The callback sees the title set during the dialog, and the dialog's result is returned.
    const int result =
        openFormThen<TFrmFrmAncestor>(&opener, [&title](TFrmFrmAncestor &f) { title = f.windowTitle(); });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(openerHidden);
    QCOMPARE(title, QStringLiteral("result"));
    // The QPointer has become null, so the form was deleted after use.
    QVERIFY(seen.isNull()); // freed
    QVERIFY(opener.isVisible());

    // A form that throws is freed too, and the opener comes back.
    rec.onDialog = [&](QDialog *d) -> int {
        seen = d;
        throw DbError(QStringLiteral("boom"));
    };
    QVERIFY_THROWS_EXCEPTION(DbError, openForm<TFrmFrmAncestor>(&opener));
    QVERIFY(seen.isNull());
    QVERIFY(opener.isVisible());
}

void TestAncestor::columnChooserSavesOnlyOnOk()
{
    // SQLite only: the grid is an in-memory model; the database gives no more than captions.
    TestDb::createDataModule(QStringLiteral("sqlite"), 2);
    QTemporaryDir dir;
    QSettings ini(dir.filePath(QStringLiteral("show.ini")), QSettings::IniFormat);
    // Points the global ShowIni at a temporary file. It is reset at 776 because ini is destroyed
    // when the test returns.
    ShowIni = &ini;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Type"), QStringLiteral("Status")});
    QTableView grid;
    grid.setModel(&model);
    // The hidden column should come up unchecked in the chooser. The shown columns come up
    // checked.
    grid.setColumnHidden(1, true);

    {
        TFrmShowList chooser;
        QCOMPARE(chooser.objectName(), QStringLiteral("FrmShowList"));
        chooser.LoadColumns(&grid, QStringLiteral("FRMWORKORDERSDBDATAGRID"));
        QListWidget *list = chooser.checkList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Type"));
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Unchecked);
        // BitBtn2 closes without writing any column key. BitBtn1 then accepts the dialog and saves
        // the choice.
        chooser.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        QVERIFY(!ini.contains(QStringLiteral("FRMWORKORDERSDBDATAGRID/Colum0")));
        chooser.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
    }
    // Applying the saved choice shows column 0 and hides 1 and 2, matching the boxes left checked
    // when OK was pressed.
    dm->ApplyColumnChoice(&grid, QStringLiteral("FRMWORKORDERSDBDATAGRID"));
    QVERIFY(!grid.isColumnHidden(0));
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(grid.isColumnHidden(2));
    ShowIni = nullptr;
}

QTEST_MAIN(TestAncestor)
#include "tst_ancestor.moc"
