/*
 * Tests the work-order search statement and the list forms built on it, once for each engine row
 * that TestDb::engineData supplies. Each test creates a fresh data module and seeds it through
 * addPlant with five orders, two employees, a location and an asset. It then checks either the
 * rows the statement returns or what a form's grid shows after its buttons are clicked. Dialogs
 * the forms open go through RecordingPresenter, whose onDialog hook fills or inspects them, and
 * cleanup destroys the data module after each run so the next one starts empty.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "work/forms/unt_FrmEmpWOList.h"
#include "work/forms/unt_FrmEmployeeWorkOrderList.h"
#include "work/forms/unt_FrmWorkOrderList.h"
#include "work/forms/unt_FrmWorkOrderMaintain.h"
#include "work/rules/WorkOrderListQuery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

// Registers WorkOrderSearch as a metatype so QTest::addColumn and QFETCH can carry it as a data
// column.
Q_DECLARE_METATYPE(WorkOrderSearch)

namespace
{

// Collects one field of every grid record as text, in grid order, so a whole column can be checked
// with one QCOMPARE; an empty grid gives an empty list.
QStringList gridColumn(DataGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->recordCount(); ++r)
        out << g->fieldValue(r, field).toString();
    return out;
}

// Inserts one order with type 3, trade 1 and a fixed problem text; entries in more are applied
// after these defaults, so they can replace a key such as WorkType or add one such as RequestorNo.
void addOrder(QSqlDatabase db, const QString &no, int status, const QDateTime &received,
              const QVariantMap &more = {})
{
    QVariantMap row{
        {"WorkorderNo", no}, {"WorkStatus", status},         {"WorkType", 3},
        {"WOTrade", 1},      {"ProblemDescription", "leak"}, {"DateReceived", DbTime::value(received)}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "base_workorders", row);
}

// Five orders: two whose numbers contain "12", one received late on 10 March, one early on 11 March,
// finished ones in between.
void addPlant(QSqlDatabase db)
{
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "T1"}, {"FirstName", "Tom"}, {"Category", "1"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "T2"}, {"FirstName", "Ann"}, {"Category", "1"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Boiler house"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Feed pump"}, {"LocationNo", "L1"}});
    // At 23:45 on 10 March, this order tests a "to" bound of 10 March, which must still take in
    // the day's last minute.
    addOrder(db, "0000000123", 1, QDateTime(QDate(2026, 3, 10), QTime(23, 45)),
             {{"RequestorNo", "T1"}, {"LocationNo", "L1"}});
    // Received at midnight on 11 March, so it falls inside "from 11 March" and the 10–11 March
    // range but outside "up to 10 March".
    addOrder(db, "0000001200", 2, QDateTime(QDate(2026, 3, 11), QTime(0, 0)), {{"RequestorNo", "T2"}});
    addOrder(db, "0000000045", 3, QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    addOrder(db, "0000000046", 7, QDateTime(QDate(2026, 3, 12), QTime(8, 0)),
             {{"WorkType", 2}, {"AssetNo", "A1"}});
    // With no received time, this order drops out of every date-bounded case while the empty
    // search still lists it.
    addOrder(db, "0000000047", 4, QDateTime());
}

} // namespace

class TestWorkOrderLists : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and data row, tearing down the module that createDataModule
    // built.
    void cleanup() { TestDb::destroyDataModule(); }

    void searchConditions_data();
    void searchConditions();
    void listFormShowsUnfinishedFirstThenSearchesAndAll_data() { TestDb::engineData(); }
    void listFormShowsUnfinishedFirstThenSearchesAndAll();
    void newOrderFromTheListIsLocatedAfterSaving_data() { TestDb::engineData(); }
    void newOrderFromTheListIsLocatedAfterSaving();
    void assignmentListsByEmployee_data() { TestDb::engineData(); }
    void assignmentListsByEmployee();
};

void TestWorkOrderLists::searchConditions_data()
{
    // The first lambda declares the extra columns and the second adds the named cases through
    // engineRow, whose returned row takes the search and the expected numbers.
    TestDb::engineData(
        [] {
            QTest::addColumn<WorkOrderSearch>("search");
            QTest::addColumn<QStringList>("expected");
        },
        [](const TestDb::EngineRow &engineRow) {
            auto row = [&engineRow](const char *name, const WorkOrderSearch &s, const QStringList &expected) {
                engineRow(name) << s << expected;
            };
            // One search object is reused and reset with s = {} before each case, so no filter
            // carries over from an earlier case.
            WorkOrderSearch s;
            // Expected lists are in ascending number order, so the statement's ordering is checked
            // along with its filter.
            row("nothing filled lists every order", s,
                {"0000000045", "0000000046", "0000000047", "0000000123", "0000001200"});
            s.workOrderNo = "12";
            // "12" matches anywhere in the number: it sits in the middle of 0000000123 and of
            // 0000001200.
            row("number 12 anywhere", s, {"0000000123", "0000001200"});
            s = {};
            s.received.to = QDate(2026, 3, 10);
            row("received up to a day includes its last minute", s, {"0000000045", "0000000123"});
            s = {};
            s.received.from = QDate(2026, 3, 11);
            row("received from a day", s, {"0000000046", "0000001200"});
            s = {};
            s.received = {QDate(2026, 3, 10), QDate(2026, 3, 11)};
            // Both bounds apply: 0000000123 (10 March, 23:45) and 0000001200 (11 March, 00:00) are
            // kept, while 45 (9 March) and 46 (12 March) are dropped.
            row("received between two days", s, {"0000000123", "0000001200"});
            s = {};
            s.workStatuses = QStringList{"2", "3"};
            row("ticked statuses", s, {"0000000045", "0000001200"});
            s = {};
            s.workTypes = QStringList{"2"};
            s.workStatuses = QStringList{"7", "1"};
            // Conditions combine: type 2 matches only 0000000046, whose status 7 is ticked, and
            // 0000000123 with status 1 is left out by its type 3.
            row("type and status together", s, {"0000000046"});
            s = {};
            s.requester = "an";
            // Lowercase "an" finds requester Ann but not Tom, and "BOILER" below finds "Boiler
            // house", so text matches ignore case.
            row("requester name", s, {"0000001200"});
            s = {};
            s.locationDescription = "BOILER";
            row("location description", s, {"0000000123"});
            s = {};
            s.assetDescription = "pump";
            // "pump" reaches order 0000000046 only through its AssetNo A1 and that asset's
            // description.
            row("asset description", s, {"0000000046"});
        });
}

void TestWorkOrderLists::searchConditions()
{
    QFETCH(QString, engine);
    QFETCH(WorkOrderSearch, search);
    QFETCH(QStringList, expected);
    QSqlDatabase db = TestDb::createDataModule(engine);
    addPlant(db);
    QCOMPARE(TestDb::column(dm->adocon, workOrderListStatement(search)), expected);
}

void TestWorkOrderLists::listFormShowsUnfinishedFirstThenSearchesAndAll()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    addPlant(db);
    RecordingPresenter rec;
    TFrmWorkOrderList form;
    // On opening, the grid lists only orders with statuses 7, 4 and 1, leaving out 0000000045 (3)
    // and 0000001200 (2); the first status pane ends with the count [3].
    QCOMPARE(gridColumn(form.grid(), "WorkorderNo"), QStringList({"0000000046", "0000000047", "0000000123"}));
    QVERIFY(form.statusText(1).endsWith("[3]"));

    // A ticked status and a number, then an empty panel: every order, finished ones too.
    auto *statuses = form.findChild<QListWidget *>("ckbWorkStatus");
    // Starts at item 1, skipping item 0, and ticks the item whose text begins "2[".
    for (int i = 1; i < statuses->count(); ++i)
        if (statuses->item(i)->text().startsWith("2["))
            statuses->item(i)->setCheckState(Qt::Checked);
    // Ticking a status writes it into edtWorkStatus.
    QVERIFY(!form.findChild<QLineEdit *>("edtWorkStatus")->text().isEmpty());
    form.findChild<QLineEdit *>("edtWorkorderNo")->setText("12");
    form.findChild<QPushButton *>("btnSearch")->click();
    // Status 2 and number "12" together leave only 0000001200.
    QCOMPARE(gridColumn(form.grid(), "WorkorderNo"), QStringList({"0000001200"}));
    // Reset clears the ticks, and a search with an empty panel then returns all five orders,
    // including the two the opening list hid.
    form.findChild<QPushButton *>("btnReset")->click();
    QVERIFY(TickedKeys(statuses).isEmpty());
    form.findChild<QPushButton *>("btnSearch")->click();
    QCOMPARE(form.grid()->recordCount(), 5);
    form.findChild<QPushButton *>("btnViewAll")->click();
    QCOMPARE(form.grid()->recordCount(), 5);
    // No column choice saved yet: every column shows.
    QVERIFY(!form.grid()->isColumnHidden(form.grid()->dataModel()->fieldIndex("DownTime")));
}

void TestWorkOrderLists::newOrderFromTheListIsLocatedAfterSaving()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    addPlant(db);
    RecordingPresenter rec;
    TFrmWorkOrderList form;
    form.findChild<QPushButton *>("SpeedButton1")->click();
    QVERIFY(!form.findChild<QWidget *>("GroupBox1")->isHidden());
    // The new order is raised and saved in the work-order screen.
    rec.onDialog = [](QDialog *d) {
        d->findChild<QPlainTextEdit *>("memProblemDescription")->setPlainText("Door sensor faulty");
        auto *trade = d->findChild<QComboBox *>("cmbWOTrade");
        trade->setCurrentIndex(1);
        emit trade->activated(1);
        d->findChild<QPushButton *>("btnSave")->click();
        // Passes back the dialog's own result after the save click.
        return d->result();
    };
    form.findChild<QPushButton *>("btnNewWorkOrder")->click();
    QCOMPARE(rec.dialogNames, QStringList({"FrmWorkOrderMaintain"}));
    // The new number is one past the highest seeded order, 0000001200, and the grid's current
    // record moves to it.
    QCOMPARE(LastSavedWorkOrderNo, QString("0000001201"));
    QCOMPARE(form.grid()->fieldText("WorkorderNo"), QString("0000001201"));
    QVERIFY(form.findChild<QWidget *>("GroupBox1")->isHidden());

    // A double-click opens the order for editing.
    QString opened;
    rec.onDialog = [&opened](QDialog *d) {
        opened = d->property("WorkOrderNo").toString();
        // Rejecting closes the edit dialog without saving; the hook only records which order the
        // dialog was given.
        return QDialog::Rejected;
    };
    // Makes 0000000123 the current record so the double-click below opens that order.
    form.grid()->setCurrentRecord(form.grid()->dataModel()->locate(0, "0000000123"));
    emit form.grid()->doubleClicked(form.grid()->currentIndex());
    // The edit dialog is recorded under a different name from the new-order dialog.
    QCOMPARE(rec.dialogNames.last(), QString("FrmWorkOrderMaintain_Maintain"));
    QCOMPARE(opened, QString("0000000123"));
}

void TestWorkOrderLists::assignmentListsByEmployee()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    addPlant(db);
    // Assigns 0000000123 and 0000001200 to T1 and 0000000046 to T2.
    for (const auto &a : {std::pair<const char *, const char *>{"0000000123", "T1"},
                          {"0000001200", "T1"},
                          {"0000000046", "T2"}})
        TestDb::insert(db, "wo_AssignTo", {{"WONo", a.first}, {"EmpNo", a.second}});
    RecordingPresenter rec;

    // Unfinished orders of one employee only: the closed 0000001200 is left out.
    TFrmEmployeeWorkOrderList mine(nullptr, "T1");
    QCOMPARE(gridColumn(mine.grid(), "WorkOrderNo"), QStringList({"0000000123"}));

    // Every assignment, whatever the status; one employee's; none for someone unassigned.
    TFrmEmpWOList list;
    auto *employee = list.findChild<QComboBox *>("cmbNo");
    // With the combo's initial choice, Find lists all three assignments.
    list.findChild<QPushButton *>("btnFind")->click();
    QCOMPARE(list.grid()->recordCount(), 3);
    employee->setCurrentIndex(employee->findText("T1[Tom]"));
    list.findChild<QPushButton *>("btnFind")->click();
    QCOMPARE(gridColumn(list.grid(), "WorkorderNo"), QStringList({"0000000123", "0000001200"}));
    // The entry starting with "admin" has no assignments, so Find returns no rows, and View all
    // brings back all three.
    employee->setCurrentIndex(employee->findText("admin", Qt::MatchStartsWith));
    list.findChild<QPushButton *>("btnFind")->click();
    QCOMPARE(list.grid()->recordCount(), 0);
    list.findChild<QPushButton *>("btnViewAll")->click();
    QCOMPARE(list.grid()->recordCount(), 3);
}

QTEST_MAIN(TestWorkOrderLists)
#include "tst_workorderlists.moc"
