#include "core/BlankDateEdit.h"
#include "core/Dataset.h"
#include "core/DatasetModel.h"
#include "core/DbTime.h"
#include "core/unt_DataModule.h"
#include "core/unt_FrmFrmAncestor.h"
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

class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TestDb::destroyDataModule(); }

    void postWritesOwnColumnsAndReadsBackAutonumber_data() { TestDb::engineData(); }
    void postWritesOwnColumnsAndReadsBackAutonumber();
    void updateWritesChangedColumnsByTheStoredKey_data() { TestDb::engineData(); }
    void updateWritesChangedColumnsByTheStoredKey();
    void valuesAreStoredByKind_data() { TestDb::engineData(); }
    void valuesAreStoredByKind();
    void cancelRestoresEditAndDropsNewRecord_data() { TestDb::engineData(); }
    void cancelRestoresEditAndDropsNewRecord();
    void boundWidgetsFollowAndEditFields_data() { TestDb::engineData(); }
    void boundWidgetsFollowAndEditFields();
    void textThatIsNotAValueIsRefused();
    void beforePostCanStopAndFocusAField();
    void gridWithReadOnlyExistingRowsAcceptsOnlyNewRows_data() { TestDb::engineData(); }
    void gridWithReadOnlyExistingRowsAcceptsOnlyNewRows();
    void pendingChildRowsAreWrittenWithTheParent_data() { TestDb::engineData(); }
    void pendingChildRowsAreWrittenWithTheParent();
    void failedParentWritesNoChildAndKeepsThemPending_data() { TestDb::engineData(); }
    void failedParentWritesNoChildAndKeepsThemPending();

private:
    static int count(QSqlDatabase db, const QString &sql, const QVariantMap &b = {})
    {
        return TestDb::scalar(db, sql, b).toInt();
    }
};

void TestDataset::postWritesOwnColumnsAndReadsBackAutonumber()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    // Joined column of another table: shown, never written.
    Dataset ds(QStringLiteral("adoEmployees"), db);
    ds.setTable(QStringLiteral("base_employees"));
    ds.setSelect(
        SqlStatement("SELECT e.EmployeeNO, e.FirstName, e.DepartmentNo, e.POAuth, d.DepartmentDescription "
                     "FROM base_employees e LEFT JOIN dict_department d ON e.DepartmentNo = d.DepartmentNo "
                     "ORDER BY e.EmployeeNO"));
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    ds.open();
    QCOMPARE(ds.keyFields(), QStringList{QStringLiteral("EmployeeNO")});
    QVERIFY(ds.field(QStringLiteral("EmployeeNO"))->isWritable());
    QVERIFY(!ds.field(QStringLiteral("DepartmentDescription"))->isWritable());

    ds.append();
    QCOMPARE(ds.state(), Dataset::Insert);
    ds.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("E7"));
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
    ds.setValue(QStringLiteral("POAuth"), true);
    QVERIFY(ds.post());
    QCOMPARE(ds.state(), Dataset::Browse);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'E7' AND FirstName IS NULL "
                       "AND DepartmentNo = 'D1' AND POAuth = -1"),
             1);
    // The joined description is read back after the post.
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("Mech"));

    Dataset pri(QStringLiteral("adoPriority"), db);
    pri.setTable(QStringLiteral("dict_workpriority"));
    pri.open();
    const int before = pri.recordCount();
    pri.append();
    pri.setValue(QStringLiteral("WorkPriority"), QStringLiteral("Urgent"));
    QVERIFY(pri.post());
    const qlonglong id = pri.field(QStringLiteral("WorkPriorityID"))->asInteger();
    QVERIFY(id > 0);
    QCOMPARE(pri.recordCount(), before + 1);
    QCOMPARE(TestDb::scalar(db, "SELECT WorkPriority FROM dict_workpriority WHERE WorkPriorityID = :i",
                            {{":i", id}})
                 .toString(),
             QStringLiteral("Urgent"));
}

void TestDataset::updateWritesChangedColumnsByTheStoredKey()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D2"}, {"DepartmentDescription", "Elec"}});
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.setSelect(SqlStatement("SELECT * FROM dict_department ORDER BY DepartmentNo"));
    ds.open();
    QVERIFY(ds.locate(QStringLiteral("DepartmentNo"), QStringLiteral("d2"))); // without regard to case
    ds.edit();
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D9"));
    ds.setValue(QStringLiteral("DepartmentDescription"), QString());
    QVERIFY(ds.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D2'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D9' AND "
                       "DepartmentDescription IS NULL"),
             1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D1' AND "
                       "DepartmentDescription = 'Mech'"),
             1);

    // Delete by the stored key; refresh keeps the position by key.
    ds.refresh();
    QVERIFY(ds.locate(QStringLiteral("DepartmentNo"), QStringLiteral("D9")));
    ds.deleteRecord();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo IN ('D1','D2','D9')"), 1);
}

void TestDataset::valuesAreStoredByKind()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    Dataset ds(QStringLiteral("adoAssets"), db);
    ds.setTable(QStringLiteral("base_assets"));
    ds.open();
    ds.append();
    ds.setValue(QStringLiteral("AssetNumber"), QStringLiteral("A-1"));
    ds.field(QStringLiteral("DateAcquired"))->setAsString(QStringLiteral("2024-03-15"));
    ds.setValue(QStringLiteral("DateSold"), QDate()); // an invalid date is NULL
    ds.field(QStringLiteral("PurchasePrice"))->setAsString(QStringLiteral("12.34567"));
    ds.setValue(QStringLiteral("AssetDescription"), QString());
    QVERIFY(ds.post());

    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT DateAcquired FROM base_assets WHERE AssetNumber = 'A-1'")),
        QDate(2024, 3, 15));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = 'A-1' AND DateSold IS NULL AND "
                       "AssetDescription IS NULL"),
             1);
    QCOMPARE(TestDb::scalar(db, "SELECT PurchasePrice FROM base_assets WHERE AssetNumber = 'A-1'").toDouble(),
             12.3457);
    // Day ranges find the stored date on both engines.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE DateAcquired >= :f AND DateAcquired < :t",
                   {{":f", DbTime::value(QDate(2024, 3, 15))}, {":t", DbTime::dayAfter(QDate(2024, 3, 15))}}),
             1);

    ds.refresh();
    QVERIFY(ds.locate(QStringLiteral("AssetNumber"), QStringLiteral("A-1")));
    QCOMPARE(ds.field(QStringLiteral("DateAcquired"))->asDate(), QDate(2024, 3, 15));
    QCOMPARE(ds.asString(QStringLiteral("DateAcquired")), QStringLiteral("2024-03-15"));
    QVERIFY(ds.field(QStringLiteral("DateSold"))->isNull());
    QCOMPARE(ds.asString(QStringLiteral("PurchasePrice")), QStringLiteral("12.3457"));
}

void TestDataset::cancelRestoresEditAndDropsNewRecord()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.open();
    QSignalSpy defaults(&ds, &Dataset::newRecord);
    connect(&ds, &Dataset::newRecord, &ds, [](Dataset *d) {
        d->setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("(new)"));
    });

    ds.edit();
    ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("changed"));
    ds.cancel();
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("Mech"));

    ds.append();
    QCOMPARE(defaults.count(), 1);
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("(new)"));
    QCOMPARE(ds.recordCount(), 2);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.asString(QStringLiteral("DepartmentNo")), QStringLiteral("D1"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 1);

    // Setting a value outside edit state is refused.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("x")));
}

void TestDataset::boundWidgetsFollowAndEditFields()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_assetstatus"), {{"AssetStatusDesc", "Running"}});
    TestDb::insert(db, QStringLiteral("dict_assetstatus"), {{"AssetStatusDesc", "Scrapped"}});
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
    ds.bind(edit, QStringLiteral("AssetDescription"));
    ds.bind(memo, QStringLiteral("Comments"));
    ds.bind(date, QStringLiteral("DateAcquired"));
    ds.bind(combo, QStringLiteral("Status"), &statuses, 0, 1);
    DatasetField *statusText =
        ds.addLookupField(QStringLiteral("StatusText"), QStringLiteral("Status"), &statuses, 0, 1);

    QCOMPARE(edit->text(), QStringLiteral("Pump"));
    QCOMPARE(date->dateValue(), QDate(2023, 1, 2));
    QCOMPARE(combo->currentText(), QStringLiteral("Running"));
    QCOMPARE(statusText->asString(), QStringLiteral("Running"));
    QCOMPARE(edit->maxLength(), 255); // the column's length

    // The user types: the dataset goes into edit state and takes the values.
    QSignalSpy changed(&ds, &Dataset::fieldChanged);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Motor"));
    QCOMPARE(ds.state(), Dataset::Edit);
    QCOMPARE(ds.asString(QStringLiteral("AssetDescription")), QStringLiteral("Motor"));
    QVERIFY(changed.count() >= 1);
    memo->setPlainText(QStringLiteral("line 1\nline 2"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Scrapped")));
    emit combo->activated(combo->currentIndex());
    QCOMPARE(statusText->asString(), QStringLiteral("Scrapped")); // the look-up follows its key
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Delete); // blanks the date
    QVERIFY(date->isBlank());
    QVERIFY(ds.field(QStringLiteral("DateAcquired"))->isNull());
    QVERIFY(ds.post());
    QCOMPARE(
        count(db,
              "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = 'A-1' AND AssetDescription = 'Motor' "
              "AND DateAcquired IS NULL AND Status = :s AND Comments = :n",
              {{":s", scrapped}, {":n", QStringLiteral("line 1\nline 2")}}),
        1);

    // Values set by code show in the widgets.
    ds.edit();
    ds.setValue(QStringLiteral("DateAcquired"), QDate(2020, 5, 6));
    ds.setValue(QStringLiteral("Status"), running);
    QCOMPARE(date->dateValue(), QDate(2020, 5, 6));
    QCOMPARE(combo->currentText(), QStringLiteral("Running"));
    ds.cancel();
    QVERIFY(date->isBlank());
    QCOMPARE(combo->currentText(), QStringLiteral("Scrapped"));

    // A yes/no field on a check box stores -1 and 0.
    Dataset emp(QStringLiteral("adoEmployees"), db);
    emp.setTable(QStringLiteral("base_employees"));
    emp.setSelect(SqlStatement("SELECT * FROM base_employees WHERE EmployeeNO = 'admin'"));
    emp.open();
    auto *box = new QCheckBox(&form);
    emp.bind(box, QStringLiteral("POAuth"));
    const bool was = box->isChecked();
    box->click();
    QVERIFY(emp.post());
    QCOMPARE(TestDb::scalar(db, "SELECT POAuth FROM base_employees WHERE EmployeeNO = 'admin'").toInt(),
             was ? 0 : -1);
}

void TestDataset::textThatIsNotAValueIsRefused()
{
    TestDb::createDataModule(QStringLiteral("sqlite"));
    Dataset ds(QStringLiteral("adoAssets"));
    ds.setTable(QStringLiteral("base_assets"));
    ds.open();
    ds.append();
    QVERIFY_THROWS_EXCEPTION(
        DbError, ds.field(QStringLiteral("DateAcquired"))->setAsString(QStringLiteral("2024-02-30")));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             ds.field(QStringLiteral("PurchasePrice"))->setAsString(QStringLiteral("abc")));
    QVERIFY(ds.field(QStringLiteral("PurchasePrice"))->isNull());
    QVERIFY_THROWS_EXCEPTION(DbError, ds.field(QStringLiteral("NoSuchField")));
}

void TestDataset::beforePostCanStopAndFocusAField()
{
    QSqlDatabase db = TestDb::createDataModule(QStringLiteral("sqlite"));
    QWidget form;
    auto *no = new QLineEdit(&form);
    auto *description = new QLineEdit(&form);
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.open();
    ds.bind(no, QStringLiteral("DepartmentNo"));
    ds.bind(description, QStringLiteral("DepartmentDescription"));
    ds.setBeforePost([](Dataset &d, QString *focus) {
        if (d.asString(QStringLiteral("DepartmentNo")).startsWith(QLatin1Char('X'))) {
            *focus = QStringLiteral("DepartmentNo");
            return false;
        }
        return true;
    });
    QSignalSpy scrolled(&ds, &Dataset::afterScroll);
    description->setFocus();
    ds.append();
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("X1"));
    QVERIFY(!ds.post());
    QCOMPARE(ds.state(), Dataset::Insert);
    QCOMPARE(form.focusWidget(), no);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 0);
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("A1"));
    QVERIFY(ds.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'A1'"), 1);
    QVERIFY(scrolled.count() >= 1);
    // An untouched new record is dropped, not saved, when the user moves on.
    ds.append();
    QVERIFY(ds.first());
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.state(), Dataset::Browse);
}

void TestDataset::gridWithReadOnlyExistingRowsAcceptsOnlyNewRows()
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
    model.setReadOnlyExisting(true);
    model.setAppendRow(true);
    QTableView view;
    model.attachView(&view);
    const int col = model.columnOf(QStringLiteral("WorkPriority"));
    QCOMPARE(model.rowCount(), stored + 1); // the empty row for a new entry

    const QString firstName = model.index(0, col).data().toString();
    QVERIFY(!(model.flags(model.index(0, col)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, col), QStringLiteral("Renamed")));
    QCOMPARE(model.index(0, col).data().toString(), firstName);
    QVERIFY(!(model.flags(model.index(stored, model.columnOf(QStringLiteral("WorkPriorityID")))) &
              Qt::ItemIsEditable)); // the autonumber is the database's

    QVERIFY(model.flags(model.index(stored, col)) & Qt::ItemIsEditable);
    QVERIFY(model.setData(model.index(stored, col), QStringLiteral("Shutdown")));
    QCOMPARE(ds.state(), Dataset::Insert);
    QCOMPARE(model.rowCount(), stored + 1);
    QVERIFY(ds.post());
    QCOMPARE(model.rowCount(), stored + 2);
    QVERIFY(
        !model.index(stored, model.columnOf(QStringLiteral("WorkPriorityID"))).data().toString().isEmpty());
    // Once saved it can no longer be retyped.
    QVERIFY(!(model.flags(model.index(stored, col)) & Qt::ItemIsEditable));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_workpriority WHERE WorkPriority = 'Shutdown'"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_workpriority WHERE WorkPriority = :n", {{":n", firstName}}),
             1);
}

void TestDataset::pendingChildRowsAreWrittenWithTheParent()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    Dataset header(QStringLiteral("adoDepartment"), db);
    header.setTable(QStringLiteral("dict_department"));
    header.setSelect(SqlStatement("SELECT * FROM dict_department WHERE DepartmentNo = :no")
                         .bind(QStringLiteral(":no"), QStringLiteral("-1")));
    header.open();
    Dataset lines(QStringLiteral("adoStaff"), db);
    lines.setTable(QStringLiteral("base_employees"));
    lines.setSelect(
        SqlStatement(
            "SELECT EmployeeNO, FirstName, DepartmentNo FROM base_employees WHERE DepartmentNo = :no")
            .bind(QStringLiteral(":no"), QStringLiteral("-1")));
    lines.open();
    lines.setMaster(&header, {{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentNo")}});
    QVERIFY(lines.cachedUpdates());

    header.append();
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("QA"));
    for (const char *no : {"Q1", "Q2"}) {
        lines.append();
        lines.setValue(QStringLiteral("EmployeeNO"), QString::fromLatin1(no));
        QVERIFY(lines.post());
    }
    QCOMPARE(lines.recordCount(), 2);
    QVERIFY(lines.hasPendingUpdates());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO IN ('Q1','Q2')"), 0);

    // Deleting a pending line through the form keeps the other one on screen.
    {
        RecordingPresenter rec;
        TFrmFrmAncestor form;
        lines.append();
        lines.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("Q3"));
        QCOMPARE(form.SaveRecord(&lines, false), 0);
        QCOMPARE(form.DeleteRecord(&lines), 0);
        QCOMPARE(lines.recordCount(), 2);
    }

    QVERIFY(header.post());
    QVERIFY(!lines.hasPendingUpdates());
    QCOMPARE(
        count(db,
              "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO IN ('Q1','Q2') AND DepartmentNo = 'QA'"),
        2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q3'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'QA'"), 1);
}

void TestDataset::failedParentWritesNoChildAndKeepsThemPending()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "QA"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "Q2"}});
    Dataset header(QStringLiteral("adoDepartment"), db);
    header.setTable(QStringLiteral("dict_department"));
    header.setSelect(SqlStatement("SELECT * FROM dict_department WHERE 1 = 0"));
    header.open();
    Dataset lines(QStringLiteral("adoStaff"), db);
    lines.setTable(QStringLiteral("base_employees"));
    lines.setSelect(SqlStatement("SELECT EmployeeNO, DepartmentNo FROM base_employees WHERE 1 = 0"));
    lines.open();
    lines.setMaster(&header, {{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentNo")}});
    int errors = 0;
    header.setPostErrorHandler([&errors](Dataset &, const DbError &, Dataset::PostAction &a) {
        ++errors;
        a = Dataset::PostAction::Abort;
    });

    // The header is a duplicate: nothing at all is written.
    header.append();
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("qa"));
    lines.append();
    lines.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("Q1"));
    QVERIFY(lines.post());
    QVERIFY(!header.post());
    QCOMPARE(errors, 1);
    QCOMPARE(header.state(), Dataset::Insert);
    QVERIFY(lines.hasPendingUpdates());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1'"), 0);

    // The header is new but a line fails: the header is rolled back with it.
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("QB"));
    lines.append();
    lines.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("Q2")); // exists already
    QVERIFY(lines.post());
    QVERIFY(!header.post());
    QCOMPARE(errors, 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'QB'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1'"), 0);
    QCOMPARE(lines.recordCount(), 2);

    // Corrected, all of it goes in.
    lines.deleteRecord(); // the pending Q2 line
    QVERIFY(header.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1' AND DepartmentNo = 'QB'"),
             1);
}

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
