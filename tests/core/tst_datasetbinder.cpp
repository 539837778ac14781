/*
 * Tests, once per database engine, how widgets bound through DatasetBinder show and edit a
 * Dataset's current record, how a DatasetModel grid keeps stored rows read-only and lets only its
 * trailing blank row take input, and how TFrmFrmAncestor saves and deletes detail lines that are
 * still pending. Each test builds its own data module from the fetched engine and cleanup destroys
 * it, so no test sees another's rows. Widgets are children of a local QWidget form and go with it
 * when the test returns.
 */
#include "data/Dataset.h"
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/DatasetBinder.h"
#include "framework/DatasetModel.h"
#include "framework/unt_FrmFrmAncestor.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QTableView>
#include <QtTest>

// The widgets and grids over a dataset, and the form ancestor's record operations on it.
class TestDatasetBinder : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and every engine row, so the next run starts from a fresh
    // module.
    void cleanup() { TestDb::destroyDataModule(); }

    // Each _data twin supplies the "engine" column that the test reads with QFETCH, so the test
    // body runs once per engine.
    void boundWidgetsFollowAndEditFields_data() { TestDb::engineData(); }
    void boundWidgetsFollowAndEditFields();
    void widgetsFollowTheRecordAndShowBeforeHandlersRun_data() { TestDb::engineData(); }
    void widgetsFollowTheRecordAndShowBeforeHandlersRun();
    void stoppedPostFocusesTheNamedFieldsWidget_data() { TestDb::engineData(); }
    void stoppedPostFocusesTheNamedFieldsWidget();
    void gridWithReadOnlyExistingRowsAcceptsOnlyNewRows_data() { TestDb::engineData(); }
    void gridWithReadOnlyExistingRowsAcceptsOnlyNewRows();
    void formDeletesAPendingLineAndKeepsTheOthers_data() { TestDb::engineData(); }
    void formDeletesAPendingLineAndKeepsTheOthers();

private:
    // Counts rows for the checks against the database; b binds named values such as ":s". An empty
    // result reads as 0 through QVariant::toInt.
    static int count(QSqlDatabase db, const QString &sql, const QVariantMap &b = {})
    {
        return TestDb::scalar(db, sql, b).toInt();
    }
};

void TestDatasetBinder::boundWidgetsFollowAndEditFields()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_assetstatus"), {{"AssetStatusDesc", "Running"}});
    TestDb::insert(db, QStringLiteral("dict_assetstatus"), {{"AssetStatusDesc", "Scrapped"}});
    // The ids are read back because the database assigns them; the final check compares Status
    // with the scrapped id.
    const int running =
        TestDb::scalar(db, "SELECT AssetStatusID FROM dict_assetstatus WHERE AssetStatusDesc = 'Running'")
            .toInt();
    const int scrapped =
        TestDb::scalar(db, "SELECT AssetStatusID FROM dict_assetstatus WHERE AssetStatusDesc = 'Scrapped'")
            .toInt();
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "A-1"},
                    {"AssetDescription", "Pump"},
                    {"Status", running},
                    {"DateAcquired", DbTime::value(QDate(2023, 1, 2))}});

    // One list model serves both the combo and the look-up field: column 0 is the key stored in
    // Status and column 1 the text shown, so Status = running shows "Running".
    QSqlQueryModel statuses;
    statuses.setQuery(
        QStringLiteral("SELECT AssetStatusID, AssetStatusDesc FROM dict_assetstatus ORDER BY AssetStatusID"),
        db);

    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    auto *date = new BlankDateEdit(&form);
    auto *combo = new QComboBox(&form);
    Dataset ds(QStringLiteral("adoAssets"), db);
    ds.setTable(QStringLiteral("base_assets"));
    ds.open();
    // The same dataset always gives the same binder, so binds made in separate calls share one
    // binder.
    DatasetBinder &binder = DatasetBinder::of(&ds);
    QCOMPARE(&DatasetBinder::of(&ds), &binder); // one binder per dataset
    binder.bind(edit, QStringLiteral("AssetDescription"));
    binder.bind(memo, QStringLiteral("Comments"));
    binder.bind(date, QStringLiteral("DateAcquired"));
    binder.bind(combo, QStringLiteral("Status"), &statuses, 0, 1);
    // A calculated field that turns the Status key into its text through the same list, without a
    // column of its own.
    DatasetField *statusText =
        ds.addLookupField(QStringLiteral("StatusText"), QStringLiteral("Status"), &statuses, 0, 1);

    QCOMPARE(edit->text(), QStringLiteral("Pump"));
    QCOMPARE(date->dateValue(), QDate(2023, 1, 2));
    QCOMPARE(combo->currentText(), QStringLiteral("Running"));
    QCOMPARE(statusText->asString(), QStringLiteral("Running"));
    QCOMPARE(edit->maxLength(), 255); // the column's length

    // The user types: the dataset goes into edit state and takes the values.
    QSignalSpy changed(&ds, &Dataset::fieldChanged);
    // Focus and select-all first, so the typed "Motor" replaces "Pump" rather than being appended
    // to it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Motor"));
    QCOMPARE(ds.state(), Dataset::Edit);
    QCOMPARE(ds.asString(QStringLiteral("AssetDescription")), QStringLiteral("Motor"));
    // At least one, because each key press may report a change of its own.
    QVERIFY(changed.count() >= 1);
    memo->setPlainText(QStringLiteral("line 1\nline 2"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Scrapped")));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so the
    // test sends it as the user's choice would.
    emit combo->activated(combo->currentIndex());
    QCOMPARE(statusText->asString(), QStringLiteral("Scrapped")); // the look-up follows its key
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Delete); // blanks the date
    QVERIFY(date->isBlank());
    // A blank date reaches the field as null rather than as a zero date; the SQL below checks IS
    // NULL.
    QVERIFY(ds.field(QStringLiteral("DateAcquired"))->isNull());
    // One post writes all four edits to the row; binding the memo text as :n checks that its line
    // break was stored as typed.
    QVERIFY(ds.post());
    QCOMPARE(
        count(db,
              "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = 'A-1' AND AssetDescription = 'Motor' "
              "AND DateAcquired IS NULL AND Status = :s AND Comments = :n",
              {{":s", scrapped}, {":n", QStringLiteral("line 1\nline 2")}}),
        1);

    // Values set by code show in the widgets.
    ds.edit();
    // Values set in code must reach the widgets as well, not only values typed into them.
    ds.setValue(QStringLiteral("DateAcquired"), QDate(2020, 5, 6));
    ds.setValue(QStringLiteral("Status"), running);
    QCOMPARE(date->dateValue(), QDate(2020, 5, 6));
    QCOMPARE(combo->currentText(), QStringLiteral("Running"));
    // Cancel brings back the posted record, so the widgets return to the blank date and
    // "Scrapped".
    ds.cancel();
    QVERIFY(date->isBlank());
    QCOMPARE(combo->currentText(), QStringLiteral("Scrapped"));

    // A yes/no field on a check box stores -1 and 0.
    Dataset emp(QStringLiteral("adoEmployees"), db);
    emp.setTable(QStringLiteral("base_employees"));
    // The select limits the dataset to the module's admin employee, so the check box shows that
    // single row.
    emp.setSelect(SqlStatement("SELECT * FROM base_employees WHERE EmployeeNO = 'admin'"));
    emp.open();
    auto *box = new QCheckBox(&form);
    DatasetBinder::of(&emp).bind(box, QStringLiteral("POAuth"));
    // The starting state is read first, so the test holds whichever value is stored: if unchecked,
    // the click checks it and -1 is stored; if checked, 0 is stored.
    const bool was = box->isChecked();
    box->click();
    QVERIFY(emp.post());
    QCOMPARE(TestDb::scalar(db, "SELECT POAuth FROM base_employees WHERE EmployeeNO = 'admin'").toInt(),
             was ? 0 : -1);
}

// Checks that bound widgets change with the current record and are already up to date when
// fieldChanged and afterScroll handlers run, even for handlers connected before binding.
void TestDatasetBinder::widgetsFollowTheRecordAndShowBeforeHandlersRun()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    for (const char *no : {"D1", "D2"})
        TestDb::insert(db, QStringLiteral("dict_department"),
                       {{"DepartmentNo", no}, {"DepartmentDescription", QStringLiteral("Dept %1").arg(no)}});
    QWidget form;
    auto *no = new QLineEdit(&form);
    auto *description = new QLineEdit(&form);
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.setSelect(SqlStatement("SELECT * FROM dict_department ORDER BY DepartmentNo"));
    // Forms connect their field rules before they bind: the rules still see the widget up to date.
    QStringList seen;
    // Connected before the binder exists, so this handler could run ahead of the binder's own
    // slot; it must still read the new text, as the check after setValue expects.
    connect(&ds, &Dataset::fieldChanged, &ds, [&seen, description](DatasetField *f) {
        if (f->name() == QLatin1String("DepartmentDescription"))
            seen << description->text();
    });
    QStringList shownAfterScroll;
    // Records what the number box shows whenever the record changes, so it proves the widget is
    // updated before afterScroll handlers run.
    connect(&ds, &Dataset::afterScroll, &ds, [&shownAfterScroll, no] { shownAfterScroll << no->text(); });
    ds.open();
    DatasetBinder::of(&ds).bind(no, QStringLiteral("DepartmentNo"));
    DatasetBinder::of(&ds).bind(description, QStringLiteral("DepartmentDescription"));
    // Binding after open shows the current record at once: D1, the first by the ORDER BY.
    QCOMPARE(no->text(), QStringLiteral("D1"));

    QVERIFY(ds.next());
    QCOMPARE(no->text(), QStringLiteral("D2"));
    QCOMPARE(description->text(), QStringLiteral("Dept D2"));
    QCOMPARE(shownAfterScroll.last(), QStringLiteral("D2"));

    description->setFocus();
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("Stores"));
    QCOMPARE(ds.state(), Dataset::Edit);
    // Typing in the description leaves the key field as it was.
    QCOMPARE(ds.asString(QStringLiteral("DepartmentNo")), QStringLiteral("D2"));
    ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("Workshop"));
    QCOMPARE(seen.last(), QStringLiteral("Workshop"));

    // Moving posts the edit, then shows the other record.
    QVERIFY(ds.first());
    QCOMPARE(description->text(), QStringLiteral("Dept D1"));
    // The stored text is "Workshop", the value set in code, which replaced the typed "Stores".
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D2' AND "
                       "DepartmentDescription = 'Workshop'"),
             1);
    ds.close();
    // Closing the dataset empties the bound widgets.
    QVERIFY(no->text().isEmpty());
}

// Checks that when the before-post rule refuses, focus moves to the widget bound to the field the
// rule names.
void TestDatasetBinder::stoppedPostFocusesTheNamedFieldsWidget()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    QWidget form;
    auto *no = new QLineEdit(&form);
    auto *description = new QLineEdit(&form);
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.open();
    DatasetBinder::of(&ds).bind(no, QStringLiteral("DepartmentNo"));
    DatasetBinder::of(&ds).bind(description, QStringLiteral("DepartmentDescription"));
    // widgetShowing finds, from a field, the widget bound to it; the refused post relies on this
    // to choose the widget to focus.
    QCOMPARE(DatasetBinder::widgetShowing(ds.field(QStringLiteral("DepartmentNo"))), no);
    // The rule names DepartmentNo as the field to focus and refuses any number starting with X.
    ds.setBeforePost([](Dataset &d, QString *focus) {
        *focus = QStringLiteral("DepartmentNo");
        return !d.asString(QStringLiteral("DepartmentNo")).startsWith(QLatin1Char('X'));
    });
    // Focus starts on the description, so the move to the number box can be seen.
    description->setFocus();
    ds.append();
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("X1"));
    QVERIFY(!ds.post());
    QCOMPARE(form.focusWidget(), no);
}

// Checks that a grid whose stored rows are read-only takes input only in its trailing blank row,
// and that this row locks once posted.
void TestDatasetBinder::gridWithReadOnlyExistingRowsAcceptsOnlyNewRows()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    Dataset ds(QStringLiteral("adoWorkPriority"), db);
    ds.setTable(QStringLiteral("dict_workpriority"));
    ds.setSelect(SqlStatement("select * from dict_Workpriority order by WorkPriorityID"));
    ds.open();
    const int stored = ds.recordCount();
    QVERIFY(stored > 0);
    DatasetModel model(&ds);
    // Stored rows refuse edits, and a blank row at the end takes new entries.
    model.setReadOnlyExisting(true);
    model.setAppendRow(true);
    QTableView view;
    model.attachView(&view);
    const int col = model.columnOf(QStringLiteral("WorkPriority"));
    QCOMPARE(model.rowCount(), stored + 1); // the empty row for a new entry

    // The first name is kept so it can be checked, both on screen and in the table, after the
    // refused rename.
    const QString firstName = model.index(0, col).data().toString();
    QVERIFY(!(model.flags(model.index(0, col)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, col), QStringLiteral("Renamed")));
    QCOMPARE(model.index(0, col).data().toString(), firstName);
    QVERIFY(!(model.flags(model.index(stored, model.columnOf(QStringLiteral("WorkPriorityID")))) &
              Qt::ItemIsEditable)); // the autonumber is the database's

    QVERIFY(model.flags(model.index(stored, col)) & Qt::ItemIsEditable);
    // Typing into the blank row puts the dataset into Insert, but the row count stays the same
    // until the post.
    QVERIFY(model.setData(model.index(stored, col), QStringLiteral("Shutdown")));
    QCOMPARE(ds.state(), Dataset::Insert);
    QCOMPARE(model.rowCount(), stored + 1);
    QVERIFY(ds.post());
    // After posting, the new record becomes a stored row and a fresh blank row follows: with 4
    // stored rows the grid goes from 5 rows to 6.
    QCOMPARE(model.rowCount(), stored + 2);
    // The database fills in the autonumber on post and the grid shows it.
    QVERIFY(
        !model.index(stored, model.columnOf(QStringLiteral("WorkPriorityID"))).data().toString().isEmpty());
    // Once saved it can no longer be retyped.
    QVERIFY(!(model.flags(model.index(stored, col)) & Qt::ItemIsEditable));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_workpriority WHERE WorkPriority = 'Shutdown'"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_workpriority WHERE WorkPriority = :n", {{":n", firstName}}),
             1);
}

// Checks that the form's delete removes a detail line that is still pending under an unposted
// header, and that the other pending line is kept.
void TestDatasetBinder::formDeletesAPendingLineAndKeepsTheOthers()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    Dataset header(QStringLiteral("adoDepartment"), db);
    header.setTable(QStringLiteral("dict_department"));
    // WHERE 1 = 0 opens both datasets with their columns but no rows.
    header.setSelect(SqlStatement("SELECT * FROM dict_department WHERE 1 = 0"));
    header.open();
    Dataset lines(QStringLiteral("adoStaff"), db);
    lines.setTable(QStringLiteral("base_employees"));
    lines.setSelect(SqlStatement("SELECT EmployeeNO, DepartmentNo FROM base_employees WHERE 1 = 0"));
    lines.open();
    // The lines follow the header through DepartmentNo.
    lines.setMaster(&header, {{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentNo")}});
    // The header is appended but not yet posted, so the lines saved below stay pending.
    header.append();
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("QA"));

    // Pending rows live only on screen: the form's delete must not read the table again.
    RecordingPresenter rec;
    TFrmFrmAncestor form;
    for (const char *no : {"Q1", "Q2"}) {
        lines.append();
        lines.setValue(QStringLiteral("EmployeeNO"), QString::fromLatin1(no));
        QCOMPARE(form.SaveRecord(&lines, false), 0);
    }
    // Deletes the current line; one of the two is left, in memory and not read back from the
    // table.
    QCOMPARE(form.DeleteRecord(&lines), 0);
    QCOMPARE(lines.recordCount(), 1);
    // Once the header is posted, exactly one of Q1 and Q2 is in the table.
    QVERIFY(header.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO IN ('Q1','Q2')"), 1);
}

QTEST_MAIN(TestDatasetBinder)
#include "tst_datasetbinder.moc"
