/*
 * Exercises the work-request rules against each database engine that TestDb::engineData lists: the
 * open check and the required-date check, request numbering with its retry on a taken number,
 * conversion of a request into a work order, and the printed request sheet. Each engine row builds
 * a fresh database through start, which pins the database clock to kNow and seeds three employees,
 * two locations and two assets. addRequest and addOrder then add rows shaped as the screens store
 * them. cleanup clears the shared connection after every row, since the report test points it at
 * its own database.
 */
#include "data/Company.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SharedConnection.h"
#include "data/TransactionGuard.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/WorkRequestReport.h"
#include "support/PdfText.h"
#include "support/TestDb.h"
#include "work/rules/WorkRequestRules.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace WorkRequestRules;

namespace
{

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    return TestDb::scalar(db, sql);
}

// Every test measures from this moment, and start pins the database clock to it. addRequest
// therefore stores a received date of 2026-03-09 09:30 and a required date of 2026-03-12 09:30,
// the two date texts the printed sheet is checked for.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// A request as the form stores it; `more` adds or replaces columns.
void addRequest(QSqlDatabase db, const QString &no, int status, const QVariantMap &more = {})
{
    // Defaults shared by every request: requester R1 (seeded by start), the pump problem text, and
    // the type, priority and trade codes that the conversion test expects to find copied into the
    // order.
    QVariantMap row{{"RequestNo", no},
                    {"RequestStatus", status},
                    {"ReceivedDate", DbTime::value(kNow.addDays(-1))},
                    {"RequireDateTime", DbTime::value(kNow.addDays(2))},
                    {"ProblemDesc", "Pump leaks at the gland"},
                    {"RequesterNo", "R1"},
                    {"WorkType", 1},
                    {"WorkPriority", 3},
                    {"WorkTrade", 2}};
    // QVariantMap::insert replaces an existing key, so `more` can override a default such as
    // ProblemDesc as well as add columns the defaults leave out.
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "wo_WORequest", row);
}

// Only the columns an order row needs here. The conversion test uses it to put order 0000000041 in
// place, which makes the converted order's number predictable.
void addOrder(QSqlDatabase db, const QString &no, int status)
{
    TestDb::insert(
        db, "base_workorders",
        {{"WorkorderNo", no}, {"WorkStatus", status}, {"WorkType", 3}, {"ProblemDescription", "x"}});
}

} // namespace

class TestWorkRequests : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test row. Dropping the shared connection keeps the database set by
    // printedSheetCarriesTheRequest from being read by later rows.
    void cleanup() { setSharedConnection(QSqlDatabase()); }

    void requestRules_data();
    void requestRules();
    // Each engine-driven test takes its engine column from TestDb::engineData, so it runs once per
    // engine.
    void requestNumberFollowsTheHighest_data() { TestDb::engineData(); }
    void requestNumberFollowsTheHighest();
    void conversionCopiesTheRequestIntoANewOrder_data() { TestDb::engineData(); }
    void conversionCopiesTheRequestIntoANewOrder();
    void printedSheetCarriesTheRequest_data() { TestDb::engineData(); }
    void printedSheetCarriesTheRequest();

private:
    // Builds the engine's database and the rows that requests point at. The report test relies on
    // R1's first name, Hall A as the description of L-A, and Pump one as the description of PMP-1
    // appearing on the sheet.
    static QSqlDatabase start(const QString &engine)
    {
        QSqlDatabase db = TestDb::create(engine);
        Dialect::forDatabase(db)->pinNow(db, kNow);
        for (const auto &p : {std::pair{"R1", "Rose"}, std::pair{"R2", "Rick"}, std::pair{"T1", "Tom"}})
            TestDb::insert(db, "base_employees", {{"EmployeeNO", p.first}, {"FirstName", p.second}});
        TestDb::insert(db, "dict_location", {{"LocationNo", "L-A"}, {"LocationDescription", "Hall A"}});
        TestDb::insert(db, "dict_location", {{"LocationNo", "L-B"}, {"LocationDescription", "Hall B"}});
        TestDb::insert(db, "base_assets",
                       {{"AssetNumber", "PMP-1"}, {"AssetDescription", "Pump one"}, {"LocationNo", "L-A"}});
        TestDb::insert(db, "base_assets",
                       {{"AssetNumber", "FAN-2"}, {"AssetDescription", "Fan two"}, {"LocationNo", "L-B"}});
        return db;
    }
};

void TestWorkRequests::requestRules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("workOrderNo");
    QTest::addColumn<bool>("open");
    QTest::newRow("new") << 1 << "" << true;
    QTest::newRow("other open status") << 4 << "" << true;
    QTest::newRow("closed") << 2 << "" << false;
    QTest::newRow("cancelled") << 3 << "" << false;
    // A request that already carries an order number counts as not open. 8 is also the status the
    // conversion test reads back after converting.
    QTest::newRow("has an order") << 8 << "0000000004" << false;
}

void TestWorkRequests::requestRules()
{
    QFETCH(int, status);
    QFETCH(QString, workOrderNo);
    QFETCH(bool, open);
    // One expectation covers both cancelling and converting, because a single rule answers both.
    QCOMPARE(mayCancelOrConvert(status, workOrderNo), open);

    // The required date must be later than the received date; an empty one is for the required check.
    QVERIFY(requiredDateRefused(kNow, kNow));
    QVERIFY(requiredDateRefused(kNow, kNow.addSecs(-60)));
    QVERIFY(!requiredDateRefused(kNow, kNow.addSecs(60)));
    QVERIFY(!requiredDateRefused(kNow, QDateTime()));
}

void TestWorkRequests::requestNumberFollowsTheHighest()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // An empty table starts at 0000000001. After 0000000009 and 0000000002 the next number is
    // 0000000010: the highest plus one, not the count plus one, which would give 0000000003.
    QCOMPARE(NextRequestNo(db), QString("0000000001"));
    addRequest(db, "0000000009", 1);
    addRequest(db, "0000000002", 1);
    QCOMPARE(NextRequestNo(db), QString("0000000010"));

    // A number taken meanwhile by a seat that did not hold the counter is skipped.
    TransactionGuard tx(db);
    QStringList tried;
    // The callback is the insert saveNewRequest attempts for each number. For 0000000010 it first
    // writes a row under that number and then collides with it. `tried` records the attempts,
    // 0000000010 then 0000000011. The final count of three rows (0000000009, 0000000002,
    // 0000000011) shows that the failed attempt, including the row written inside it, left nothing
    // behind.
    const QString saved = saveNewRequest(tx, db, [&](const QString &no) {
        tried << no;
        if (no == "0000000010")
            addRequest(db, "0000000010", 1); // the other seat's row, then ours collides
        addRequest(db, no, 1);
    });
    tx.commit();
    QCOMPARE(saved, QString("0000000011"));
    QCOMPARE(tried, (QStringList{"0000000010", "0000000011"}));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM wo_WORequest").toInt(), 3);
}

void TestWorkRequests::conversionCopiesTheRequestIntoANewOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // Order 0000000041 exists first, so the converted order must be numbered 0000000042, one past
    // the highest.
    addOrder(db, "0000000041", 1);
    // SiteCode and CancelReason are set on the request only to check that neither is carried into
    // the order.
    addRequest(db, "0000000005", 1,
               {{"AssetNo", "PMP-1"}, {"LocationNo", "L-A"}, {"SiteCode", "S1"}, {"CancelReason", "none"}});
    // The conversion happens an hour after kNow. The order's DateReceived must be this moment,
    // while its DateRequired keeps the request's kNow plus two days.
    const QDateTime later = kNow.addSecs(3600);
    {
        TransactionGuard tx(db);
        const Conversion c = ConvertToWorkOrder(tx, db, "0000000005", "T1", later);
        tx.commit();
        QVERIFY(c.done);
        QCOMPARE(c.workOrderNo, QString("0000000042"));
    }
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT * FROM base_workorders WHERE WorkorderNo = '0000000042'"));
    QVERIFY(q.next());
    const QSqlRecord r = q.record();
    // The request's columns under the names the order stores them by: WorkTrade becomes WOTrade,
    // ProblemDesc becomes ProblemDescription and RequesterNo becomes RequestorNo. EmployeeNo is
    // the technician passed to ConvertToWorkOrder.
    const QVariantMap expected{{"WorkStatus", 1},
                               {"WorkType", 1},
                               {"WorkPriority", 3},
                               {"WOTrade", 2},
                               {"ProblemDescription", "Pump leaks at the gland"},
                               {"AssetNo", "PMP-1"},
                               {"LocationNo", "L-A"},
                               {"RequestorNo", "R1"},
                               {"RequestNo", "0000000005"},
                               {"EmployeeNo", "T1"}};
    // Every column of the new order is checked. Names compare case-insensitively because engines
    // report field names in different case, and values compare as text. The two date columns go
    // through DbTime, and any column that is neither listed nor a date must be null.
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.fieldName(i);
        const QVariant v = r.value(i);
        bool listed = false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                listed = true;
                QVERIFY2(v.toString() == it.value().toString(), qPrintable(name + "=" + v.toString()));
            }
        if (name.compare("WorkorderNo", Qt::CaseInsensitive) == 0)
            continue;
        if (name.compare("DateReceived", Qt::CaseInsensitive) == 0)
            QCOMPARE(DbTime::toDateTime(v), later);
        else if (name.compare("DateRequired", Qt::CaseInsensitive) == 0)
            QCOMPARE(DbTime::toDateTime(v), kNow.addDays(2));
        else if (!listed) // the order carries no other column (SiteCode included)
            QVERIFY2(v.isNull(), qPrintable(name + " is set: " + v.toString()));
    }
    // The request now points at its order and carries status 8.
    QCOMPARE(scalar(db, "SELECT WorkOrderNo FROM wo_WORequest").toString(), QString("0000000042"));
    QCOMPARE(scalar(db, "SELECT RequestStatus FROM wo_WORequest").toInt(), 8);

    // Converted once: a second conversion, or one of a cancelled request, writes nothing.
    addRequest(db, "0000000006", 3);
    // 0000000005 is already converted, 0000000006 has status 3 and 0000000099 does not exist. Each
    // attempt runs in a guard that is never committed. The counts afterwards show nothing was
    // written: there are still two orders, and request 0000000006 is unchanged.
    for (const char *no : {"0000000005", "0000000006", "0000000099"}) {
        TransactionGuard tx(db);
        QVERIFY(!ConvertToWorkOrder(tx, db, no, "T1", later).done);
    }
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 2);
    QCOMPARE(scalar(db, "SELECT RequestStatus FROM wo_WORequest WHERE RequestNo = '0000000006'").toInt(), 3);
    QVERIFY(scalar(db, "SELECT WorkOrderNo FROM wo_WORequest WHERE RequestNo = '0000000006'").isNull());
}

void TestWorkRequests::printedSheetCarriesTheRequest()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // The report reads its rows over the shared connection, as the screen that prints it does.
    setSharedConnection(db);
    CompanyInfo.CompName = "Riverside Foods";
    // Twenty repeats make a problem text far longer than the sheet prints, with a marker at its
    // very end that the last check expects to be cut off.
    const QString problem = QString("Pump seal leaking ").repeated(20) + "LASTWORDS";
    addRequest(db, "0000000004", 3,
               {{"AssetNo", "PMP-1"},
                {"LocationNo", "L-A"},
                {"ProblemDesc", problem},
                {"CancelReason", "Raised twice by the night shift"}});
    QTemporaryDir dir;
    const QString file = dir.filePath("wr.pdf");
    // renderReportToPdf returns the number of pages written, so the whole sheet must fit on one
    // page.
    std::unique_ptr<Report> report = WorkRequestReport::build("0000000004", "FrmWorkOrderRequestMaintain");
    QCOMPARE(renderReportToPdf(*report, file), 1);
    // The expected texts include status 3 shown as Cancelled, the seeded asset and location
    // descriptions, R1's first name and the two dates derived from kNow.
    const QString text = pdfText(file);
    for (const char *expected :
         {"Riverside Foods", "WORK REQUEST", "0000000004", "Cancelled", "PMP-1", "Pump one", "L-A", "Hall A",
          "Breakdown", "Urgent", "Electrical", "Rose", "2026/03/09 09:30", "2026/03/12 09:30",
          "Raised twice by the night shift", "Pump seal leaking"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // The problem is cut to three lines.
    QVERIFY(!text.contains("LASTWORDS"));
}

QTEST_MAIN(TestWorkRequests)
#include "tst_workrequests.moc"
