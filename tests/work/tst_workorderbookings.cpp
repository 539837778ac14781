/*
 * Tests the work-order booking rules. The pure validators labourRefusal and directChargeRefusal
 * are table-driven and checked for their message key and field. The database tests book labour,
 * direct charges, part issues and returns, then check, through checkStoredTotals, that the cost
 * totals stored on the order equal what costTotals sums from its rows. Helpers seed orders,
 * technicians with rates, and parts whose balance comes from one receipt; refusal turns a thrown
 * DbError into its message key. Further tests cover locking on closed orders, the task and
 * purchase-order queries, two connections competing for the last stock, and the consistency of the
 * demo data.
 */
#include "data/DbError.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "demo/DemoData.h"
#include "inventory/rules/StockCodeRules.h"
#include "inventory/rules/StockMovements.h"
#include "support/TestDb.h"
#include "work/rules/WorkOrderBookings.h"

#include <QThread>
#include <QtTest>
#include <atomic>

using namespace WorkOrderRules;

// Lets these structs be used as QTest data columns in labourChecks_data and
// directChargeChecks_data.
Q_DECLARE_METATYPE(WorkOrderRules::LabourEntry)
Q_DECLARE_METATYPE(WorkOrderRules::DirectCharge)

namespace
{
// Every booking falls on this day; labour entries span 08:00 to 16:00 on it, which is 8 hours.
const QDate kDay(2026, 3, 2);
const QString kOrder = QStringLiteral("0000000001");

Money m(double v)
{
    return Money::fromDouble(v);
}

QDateTime at(int hour, int minute = 0)
{
    return QDateTime(kDay, QTime(hour, minute));
}

// The key of the refusal the work threw, empty when it went through.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        // Falls back to the error text when no key is set, so an unexpected failure still shows up
        // in the comparison.
        return e.messageKey().isEmpty() ? e.text() : e.messageKey();
    }
    // An empty result means the work completed without throwing.
    return {};
}

void order(QSqlDatabase db, const QString &no, int status = StatusNew)
{
    TestDb::insert(
        db, "base_workorders",
        {{"WorkorderNo", no}, {"WorkStatus", status}, {"WorkType", 3}, {"ProblemDescription", "x"}});
}

// Technicians: T1 at 20/30/40/50 an hour, T2 at 10 with no overtime rates.
void technicians(QSqlDatabase db)
{
    // T1's four rates cover the normal band and the three overtime bands; T2 has only a normal
    // rate; C1 is in another category, and booking for C1 is expected to be refused.
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "T1"},
                    {"FirstName", "Tom"},
                    {"Category", "1"},
                    {"HourlySalary", 20},
                    {"OverTime1", 30},
                    {"OverTime2", 40},
                    {"OverTime3", 50}});
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "T2"}, {"FirstName", "Ann"}, {"Category", "1"}, {"HourlySalary", 10}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "C1"}, {"FirstName", "Clerk"}, {"Category", "2"}});
}

void part(QSqlDatabase db, const QString &no, double price, double balance)
{
    // AvgPrice and the receipt's Price1 are both set to price, and the single receipt gives a
    // starting balance of balance units.
    TestDb::insert(
        db, "base_stockcode",
        {{"StockNo", no}, {"StockDescription", "Part " + no}, {"Status", "A"}, {"AvgPrice", price}});
    TestDb::insert(
        db, "wo_receive",
        {{"Stockcode", no}, {"Date", "2026-01-01 00:00:00"}, {"QtyRec", balance}, {"Price1", price}});
}

// Hours are given in four bands (normal, OT1, OT2, OT3) for the fixed 8-hour span.
LabourEntry labour(const char *employee, double normal, double ot1 = 0, double ot2 = 0, double ot3 = 0)
{
    LabourEntry e;
    e.workOrderNo = kOrder;
    e.employeeNo = QLatin1String(employee);
    e.start = at(8);
    e.end = at(16);
    e.hours = {m(normal), m(ot1), m(ot2), m(ot3)};
    return e;
}

DirectCharge charge(double qty, double price)
{
    // Fields in order: work order, date, description, an empty field, quantity and unit price.
    return {kOrder, kDay, QStringLiteral("Crane hire"), QString(), m(qty), m(price)};
}

PartIssue issueOf(const QString &part, double qty, const QString &no = kOrder)
{
    return {no, part, kDay, m(qty)};
}

// The three stored totals equal what the rows give.
void checkStoredTotals(QSqlDatabase db, const QString &no, double labour, double direct, double parts)
{
    // costTotals sums the booking rows; the stored WOLaborCost, WODICost and WOPartCost columns
    // must match those sums exactly.
    const CostTotals rows = costTotals(db, no);
    QCOMPARE(rows.labour, m(labour));
    QCOMPARE(rows.direct, m(direct));
    QCOMPARE(rows.parts, m(parts));
    QSqlQuery q(db);
    q.prepare("SELECT WOLaborCost, WODICost, WOPartCost FROM base_workorders WHERE WorkorderNo = :no");
    q.bindValue(":no", no);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(Money::fromVariant(q.value(0)), rows.labour);
    QCOMPARE(Money::fromVariant(q.value(1)), rows.direct);
    QCOMPARE(Money::fromVariant(q.value(2)), rows.parts);
}

} // namespace

class TestWorkOrderBookings : public QObject
{
    Q_OBJECT
private slots:
    void labourChecks_data();
    void labourChecks();
    void directChargeChecks_data();
    void directChargeChecks();
    void labourCostFollowsStoredRatesAndTotalsFollowEveryChange_data() { TestDb::engineData(); }
    void labourCostFollowsStoredRatesAndTotalsFollowEveryChange();
    void partsIssuedUpToTheBalanceAndReturnsLowerTheCost_data() { TestDb::engineData(); }
    void partsIssuedUpToTheBalanceAndReturnsLowerTheCost();
    void orderClosedMeanwhileTakesNoBooking_data() { TestDb::engineData(); }
    void orderClosedMeanwhileTakesNoBooking();
    void taskRemarksAndRequiredMaterials_data() { TestDb::engineData(); }
    void taskRemarksAndRequiredMaterials();
    void purchaseOrdersOfTheOrderDirectAndThroughRequests_data() { TestDb::engineData(); }
    void purchaseOrdersOfTheOrderDirectAndThroughRequests();
    void twoSeatsIssuingTheLastUnitsToTwoOrders_data() { TestDb::engineData(); }
    void twoSeatsIssuingTheLastUnitsToTwoOrders();
    void demoOrdersBookedInEveryWayWithTotalsOfTheirRows_data() { TestDb::engineData(); }
    void demoOrdersBookedInEveryWayWithTotalsOfTheirRows();
};

void TestWorkOrderBookings::labourChecks_data()
{
    QTest::addColumn<LabourEntry>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    // 6 + 2 hours fill the 8-hour span exactly; 6 + 2.01 exceeds it by 0.01 and is refused, with
    // the focus on HourlySalary.
    QTest::newRow("8.00 h in 08:00-16:00") << labour("T1", 6, 2) << QString() << QString();
    QTest::newRow("8.01 h in 08:00-16:00")
        << labour("T1", 6, 2.01) << "MESSAGE_TOTALHOURSENOTBETWEENSTARTANDEND"
        << "HourlySalary";
    LabourEntry noDates = labour("T1", 30);
    // With no start or end, there is no span to check, so even 30 hours is accepted.
    noDates.start = noDates.end = QDateTime();
    QTest::newRow("no dates: no span to keep to") << noDates << QString() << QString();
    // A negative band is refused, and the field named is that band's column, OverTime2.
    QTest::newRow("a band below 0") << labour("T1", 4, 0, -1) << "MESSAGE_WO_HOURSNEGATIVE"
                                    << "OverTime2";
    LabourEntry backwards = labour("T1", 1);
    std::swap(backwards.start, backwards.end);
    QTest::newRow("start after end") << backwards << "MESSAGE_DATETIMEERROR"
                                     << "StartDate";
    // A total of zero hours is refused separately from hours that exceed the span.
    QTest::newRow("no hours") << labour("T1", 0) << "MESSAGE_TOTALHOURSINPUTERROR"
                              << "HourlySalary";
    QTest::newRow("no technician") << labour("", 2) << "MESSAGE_PLEASESELECTLABOUREMPLOYEE"
                                   << "EmployeeNo";
}

void TestWorkOrderBookings::labourChecks()
{
    QFETCH(LabourEntry, entry);
    QFETCH(QString, key);
    QFETCH(QString, field);
    // An accepted entry gives an empty key and an empty field.
    const Refusal r = labourRefusal(entry);
    QCOMPARE(r.key, key);
    QCOMPARE(r.field, field);
}

void TestWorkOrderBookings::directChargeChecks_data()
{
    QTest::addColumn<DirectCharge>("charge");
    QTest::addColumn<QString>("key");
    // Zero and negative values get different keys, and a description of only spaces counts as
    // missing.
    QTest::newRow("2 x 150") << charge(2, 150) << QString();
    QTest::newRow("quantity 0") << charge(0, 150) << "MESSAGE_PLEASEINPUTQUALITY";
    QTest::newRow("price 0") << charge(2, 0) << "MESSAGE_PLEASEINPUTPRICE";
    QTest::newRow("quantity below 0") << charge(-1, 150) << "MESSAGE_QTYMUSTBEPOSITIVE";
    QTest::newRow("price below 0") << charge(1, -150) << "MESSAGE_PRICEMUSTBEPOSITIVE";
    DirectCharge blank = charge(1, 1);
    blank.description = QStringLiteral("  ");
    QTest::newRow("no description") << blank << "MESSAGE_PLEASEINPUTDESC";
    DirectCharge undated = charge(1, 1);
    undated.date = QDate();
    QTest::newRow("no date") << undated << "MESSAGE_PLEASEINPUTDATE";
}

void TestWorkOrderBookings::directChargeChecks()
{
    QFETCH(DirectCharge, charge);
    QFETCH(QString, key);
    QCOMPARE(directChargeRefusal(charge).key, key);
}

void TestWorkOrderBookings::labourCostFollowsStoredRatesAndTotalsFollowEveryChange()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    technicians(db);
    order(db, kOrder);

    // Tom: 4 h normal, 2 h OT1, 1 h OT2, 1 h OT3 = 80 + 60 + 40 + 50; Ann 3 h = 30.
    CostTotals t = bookLabour(db, labour("T1", 4, 2, 1, 1));
    // 80 + 60 + 40 + 50 = 230 for T1; then T2's 3 h at 10 adds 30, making 260.
    QCOMPARE(t.labour, m(230));
    t = bookLabour(db, labour("T2", 3));
    QCOMPARE(t.labour, m(260));
    // TotHour sums all four bands: 4 + 2 + 1 + 1 = 8.
    QCOMPARE(TestDb::scalar(db, "SELECT TotHour FROM base_workorderlabor WHERE EmployeeNo = 'T1'").toDouble(),
             8.0);
    checkStoredTotals(db, kOrder, 260, 0, 0);
    // Someone who is not a technician has no rates to book at.
    QCOMPARE(refusal([&] { bookLabour(db, labour("C1", 1)); }),
             QStringLiteral("MESSAGE_PLEASESELECTLABOUREMPLOYEE"));

    // 2 × 150.25 = 300.5 is added to the direct cost.
    chargeDirect(db, charge(2, 150.25));
    checkStoredTotals(db, kOrder, 260, 300.5, 0);
    QCOMPARE(refusal([&] { chargeDirect(db, charge(0, 10)); }), QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"));

    const qlonglong tom =
        TestDb::scalar(db, "SELECT WorkorderLaborID FROM base_workorderlabor WHERE EmployeeNo = 'T1'")
            .toLongLong();
    // With T1's 230 removed, 30 of labour and 300.5 of direct charges give 330.5.
    t = deleteLabour(db, kOrder, tom);
    QCOMPARE(t.overall(), m(330.5));
    const qlonglong direct = TestDb::scalar(db, "SELECT DirectID FROM wo_Direct").toLongLong();
    deleteDirectCharge(db, kOrder, direct);
    checkStoredTotals(db, kOrder, 30, 0, 0);
}

void TestWorkOrderBookings::partsIssuedUpToTheBalanceAndReturnsLowerTheCost()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    order(db, kOrder);
    part(db, "BRG", 1, 10);
    part(db, "SEAL", 7.5, 2);

    // BRG has a balance of 10, so 10.01 fails the balance check, while zero and negative
    // quantities get their own keys.
    QCOMPARE(refusal([&] { issuePart(db, issueOf("BRG", 10.01)); }), QStringLiteral("MESSAGE_BANLCEERROR"));
    QCOMPARE(refusal([&] { issuePart(db, issueOf("BRG", 0)); }),
             QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"));
    QCOMPARE(refusal([&] { issuePart(db, issueOf("BRG", -1)); }),
             QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE"));
    // Exactly the balance passes.
    issuePart(db, issueOf("BRG", 10));
    QCOMPARE(StockCodeRules::totals(db, "BRG").balance(), m(0));
    // Parts cost is 10 × 1 for bearings plus 2 × 7.5 for seals, which is 25.
    issuePart(db, issueOf("SEAL", 2));
    checkStoredTotals(db, kOrder, 0, 0, 25);

    // 4 of the 10 come back on the material screen: 6.00 of bearings stay on the order.
    StockMovements::Return back;
    back.stockNo = "BRG";
    back.date = kDay;
    back.workOrderNo = kOrder;
    back.quantity = m(4);
    // A return through StockMovements also lowers the order's parts cost: 25 − 4 × 1 = 21.
    StockMovements::returnToStock(db, back);
    QCOMPARE(costTotals(db, kOrder).parts, m(21));
    checkStoredTotals(db, kOrder, 0, 0, 21);

    // The bearing issue was partly returned: deleting it would leave more returned than issued.
    const auto issueId = [&](const char *no) {
        return TestDb::scalar(db, "SELECT IssueID FROM wo_issue WHERE StockNo = :no", {{":no", no}})
            .toLongLong();
    };
    // The bearing issue is refused for deletion and its row stays.
    QCOMPARE(refusal([&] { deleteIssue(db, kOrder, issueId("BRG")); }),
             QStringLiteral("MESSAGE_WO_ISSUERETURNED"));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_issue WHERE StockNo = 'BRG'"), 1);
    // The seals never came back: their issue goes, and the seals are in stock again.
    deleteIssue(db, kOrder, issueId("SEAL"));
    QCOMPARE(StockCodeRules::totals(db, "SEAL").balance(), m(2));
    checkStoredTotals(db, kOrder, 0, 0, 6);
}

void TestWorkOrderBookings::orderClosedMeanwhileTakesNoBooking()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    technicians(db);
    part(db, "BRG", 1, 10);
    order(db, kOrder);
    // These bookings are made while the order is still new, so the loop below has rows to delete.
    bookLabour(db, labour("T2", 1));
    chargeDirect(db, charge(1, 5));
    issuePart(db, issueOf("BRG", 1));
    const qlonglong labourId =
        TestDb::scalar(db, "SELECT WorkorderLaborID FROM base_workorderlabor").toLongLong();
    const qlonglong directId = TestDb::scalar(db, "SELECT DirectID FROM wo_Direct").toLongLong();
    const qlonglong issueId = TestDb::scalar(db, "SELECT IssueID FROM wo_issue").toLongLong();

    // For both closed and cancelled orders, every booking, delete and remark save must be refused
    // with MESSAGE_WO_ORDERLOCKED.
    for (int status : {int(StatusClosed), int(StatusCancelled)}) {
        // Another seat closes (or cancels) the order after this screen opened it.
        TestDb::scalar(db, "UPDATE base_workorders SET WorkStatus = :s", {{":s", status}});
        const std::function<void()> bookings[] = {
            [&] { bookLabour(db, labour("T2", 1)); },  [&] { deleteLabour(db, kOrder, labourId); },
            [&] { chargeDirect(db, charge(1, 5)); },   [&] { deleteDirectCharge(db, kOrder, directId); },
            [&] { issuePart(db, issueOf("BRG", 1)); }, [&] { deleteIssue(db, kOrder, issueId); },
            [&] { saveTaskRemarks(db, kOrder, {}); },
        };
        for (const auto &booking : bookings)
            QCOMPARE(refusal(booking), QStringLiteral("MESSAGE_WO_ORDERLOCKED"));
    }
    // Nothing changed under either status: one row of each kind remains, and the balance is 10 − 1
    // = 9.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorderlabor"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_Direct"), 1);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_issue"), 1);
    QCOMPARE(StockCodeRules::totals(db, "BRG").balance(), m(9));
    // An order number that does not exist is refused with the same lock key.
    QCOMPARE(refusal([&] {
                 chargeDirect(db, {"0000000404", kDay, "x", {}, m(1), m(1)});
             }),
             QStringLiteral("MESSAGE_WO_ORDERLOCKED"));
}

void TestWorkOrderBookings::taskRemarksAndRequiredMaterials()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    part(db, "BRG", 1, 10);
    part(db, "OIL", 3, 4);
    part(db, "FLT", 2, 0); // on no task: not listed
    TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "TASK"}, {"CheckListName", "Monthly"}});
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "TASK"}, {"PartNo", "BRG"}, {"Qty", 2}});
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "TASK"}, {"PartNo", "OIL"}, {"Qty", 1}});
    order(db, kOrder);
    order(db, "0000000002");
    // Both orders point at TASK; below, each is given two task lines.
    TestDb::scalar(db, "UPDATE base_workorders SET TaskNo = 'TASK'");
    for (const char *no : {"0000000001", "0000000002"})
        for (int sq : {1, 2})
            TestDb::insert(db, "pm_PMWOtaskList",
                           {{"WorkorderNo", no}, {"SqNo", sq}, {"TaskDesc", QString("Step %1").arg(sq)}});
    // taskLines must return only this order's two lines.
    const auto ids = TestDb::column(db, taskLines(kOrder));
    QCOMPARE(ids.size(), 2);

    QSqlQuery lines = execStatement(db, taskLines(kOrder));
    QVector<TaskRemark> remarks;
    while (lines.next())
        remarks.append({lines.value(3).toLongLong(), QStringLiteral("done %1").arg(lines.value(0).toInt())});
    // A line of another order named by mistake is left alone.
    remarks.append({TestDb::scalar(db, "SELECT MAX(ID) FROM pm_PMWOtaskList WHERE WorkorderNo = '0000000002'")
                        .toLongLong(),
                    QStringLiteral("not mine")});
    saveTaskRemarks(db, kOrder, remarks);
    // Ordered by order and then sequence, only order 0000000001's two lines gain remarks; the
    // other order's two come back empty.
    QCOMPARE(
        TestDb::column(db, SqlStatement("SELECT Remarks FROM pm_PMWOtaskList ORDER BY WorkorderNo, SqNo")),
        QStringList({"done 1", "done 2", "", ""}));

    // The task's two parts with balance and quantity on order (nothing: 0).
    QSqlQuery q = execStatement(db, requiredMaterials(kOrder));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toString(), QString::number(q.value(2).toDouble()),
                        QString::number(q.value(3).toDouble()), QString::number(q.value(4).toDouble()));
    QCOMPARE(got, QStringList({"BRG 2 10 0", "OIL 1 4 0"}));
}

void TestWorkOrderBookings::purchaseOrdersOfTheOrderDirectAndThroughRequests()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    order(db, kOrder);
    order(db, "0000000002");
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S1"}, {"SupplierName", "Own supplier"}});
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S2"}, {"SupplierName", "Request supplier"}});
    // Request R1, from supplier S2, has a line for this order.
    TestDb::insert(db, "po_PORequestMaster", {{"POReqNo", "R1"}, {"Supplier", "S2"}});
    TestDb::insert(db, "po_PORequestInv", {{"POReqNo", "R1"}, {"PartDesc", "Bearing"}, {"WONo", kOrder}});
    for (const char *po : {"PO-A", "PO-B", "PO-C", "PO-X"})
        TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", po}, {"Supplier", "S1"}});
    // PO-C is tied to request R1, so it is expected to show the request's supplier, although its
    // own row names S1.
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET MasterPRNo = 'R1' WHERE PONo = 'PO-C'");
    TestDb::insert(db, "po_PODirect", {{"POno", "PO-A"}, {"DirectDesc", "Crane"}, {"WONo", kOrder}});
    TestDb::insert(db, "po_POInv", {{"PONo", "PO-B"}, {"PartDesc", "Seal"}, {"WONo", kOrder}});
    TestDb::insert(db, "po_POInv", {{"PONo", "PO-B"}, {"PartDesc", "Belt"}, {"WONo", kOrder}});
    TestDb::insert(db, "po_PODirect", {{"POno", "PO-X"}, {"DirectDesc", "Other"}, {"WONo", "0000000002"}});

    // PO-A is reached through a direct line, PO-B through two inventory lines and PO-C through the
    // request, and each appears once; PO-X belongs to the other order. Column 4 is the supplier
    // name.
    QSqlQuery q = execStatement(db, purchaseOrders(kOrder));
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + " " + q.value(4).toString();
    QCOMPARE(got, QStringList({"PO-A Own supplier", "PO-B Own supplier", "PO-C Request supplier"}));
    // This query gives one entry per own line, so PO-B appears twice and PO-C, which has no own
    // line, does not appear.
    QCOMPARE(TestDb::column(db, orderPurchaseOrderLines(kOrder)), QStringList({"PO-A", "PO-B", "PO-B"}));
}

void TestWorkOrderBookings::twoSeatsIssuingTheLastUnitsToTwoOrders()
{
    QFETCH(QString, engine);
    // Shared, so the seat threads can open connections to the same data.
    QSqlDatabase db = TestDb::createShared(engine);
    part(db, "LAST", 2, 5);
    order(db, "0000000001");
    order(db, "0000000002");

    // Two seats ask for 3 of the last 5 at once, each for its own order, while a third holds the
    // part: once it lets go, one issue goes through and the other finds too little left.
    std::atomic<int> opened{0};
    // Seat i issues to order i + 1 and records its refusal key here, with empty meaning success.
    QString outcome[2];
    QVector<QThread *> seats;
    for (int i = 0; i < 2; ++i)
        seats << QThread::create([&, i] {
            const QString name = QStringLiteral("seat%1").arg(i);
            {
                // The handle lives in this inner scope, so it is gone before removeDatabase is
                // called.
                QSqlDatabase s = TestDb::openAnotherSeat(db, name);
                ++opened;
                outcome[i] = refusal(
                    [&] { issuePart(s, issueOf("LAST", 3, QStringLiteral("000000000%1").arg(i + 1))); });
            }
            QSqlDatabase::removeDatabase(name);
        });
    {
        // The main connection takes the part lock inside a transaction. Once both seats have
        // opened, the 300 ms pause lets them reach the lock before commit releases it.
        TransactionGuard hold(db);
        StockMovements::lockParts(hold, {"LAST"});
        for (QThread *t : seats)
            t->start();
        while (opened < 2)
            QThread::yieldCurrentThread();
        QThread::msleep(300);
        hold.commit();
    }
    for (QThread *t : seats) {
        QVERIFY(t->wait(20000));
        delete t;
    }
    QStringList outcomes{outcome[0], outcome[1]};
    outcomes.sort();
    // After sorting, one seat must succeed and the other must be refused for balance, since 3 + 3
    // exceeds 5.
    QCOMPARE(outcomes, QStringList({QString(), QStringLiteral("MESSAGE_BANLCEERROR")}));
    // 5 − 3 = 2 are left.
    QCOMPARE(StockCodeRules::totals(db, "LAST").balance(), m(2));
    // The winning order's parts cost is 3 × 2 = 6; the losing order's stays 0.
    checkStoredTotals(db, "0000000001", 0, 0, outcome[0].isEmpty() ? 6 : 0);
    checkStoredTotals(db, "0000000002", 0, 0, outcome[1].isEmpty() ? 6 : 0);
}

void TestWorkOrderBookings::demoOrdersBookedInEveryWayWithTotalsOfTheirRows()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    DemoData::fill(db);
    // Each kind of booking must occur at least once in the demo data, so the totals check below
    // covers all of them.
    for (const char *booked :
         {"SELECT COUNT(*) FROM base_workorderlabor WHERE OverTime1 > 0",
          "SELECT COUNT(*) FROM base_workorderlabor WHERE OverTime2 > 0",
          "SELECT COUNT(*) FROM base_workorderlabor WHERE OverTime3 > 0", "SELECT COUNT(*) FROM wo_Direct",
          "SELECT COUNT(*) FROM wo_return WHERE WONo IS NOT NULL",
          "SELECT COUNT(*) FROM pm_PMWOtaskList WHERE Remarks IS NOT NULL"})
        QVERIFY2(TestDb::count(db, booked) > 0, booked);
    const QStringList orders = TestDb::column(db, SqlStatement("SELECT WorkorderNo FROM base_workorders"));
    // Every demo order's stored totals must equal the sums of its rows; the order number is
    // printed on failure.
    for (const QString &no : orders) {
        const CostTotals rows = costTotals(db, no);
        QSqlQuery q =
            execStatement(db, SqlStatement("SELECT WOLaborCost, WODICost, WOPartCost FROM base_workorders "
                                           "WHERE WorkorderNo = :no")
                                  .bind(":no", no));
        QVERIFY(q.next());
        QVERIFY2(Money::fromVariant(q.value(0)) == rows.labour &&
                     Money::fromVariant(q.value(1)) == rows.direct &&
                     Money::fromVariant(q.value(2)) == rows.parts,
                 qPrintable(no));
    }
}

QTEST_GUILESS_MAIN(TestWorkOrderBookings)
#include "tst_workorderbookings.moc"
