/*
 * Tests the work-request rules: creating a request takes the next number, only a new request can
 * be cancelled, and converting a request turns it into a work order. Every test fetches a database
 * engine, builds employees with `fixture`, and stores requests with `addRequest`. Each rule is
 * passed a callback that writes the form's unsaved edit; `editProblem` builds that callback, and
 * the tests check that the edit lands only when the operation goes ahead. The last test runs a
 * convert and a cancel on separate connections at once and expects exactly one of them to win.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "support/TestDb.h"
#include "work/rules/WorkRequestRules.h"

#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace WorkRequestRules;

namespace
{

// A fixed clock, so stored dates and the times passed to the rules are the same on every run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// With shared set, the database comes from createShared, which the race test needs so that
// openAnotherSeat can reach the same data; R1 is the requester and T1 the planner acting in the
// tests.
QSqlDatabase fixture(const QString &engine, bool shared = false)
{
    QSqlDatabase db = shared ? TestDb::createShared(engine) : TestDb::create(engine);
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "R1"}, {"FirstName", "Requester"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "T1"}, {"FirstName", "Planner"}});
    return db;
}

// A stored request; an empty order number leaves it without one.
void addRequest(QSqlDatabase db, const QString &no, int status, const QString &workOrderNo = {})
{
    // The work order row is stored before the request, so a converted request names an order that
    // exists.
    if (!workOrderNo.isEmpty())
        TestDb::insert(db, "base_workorders",
                       {{"WorkorderNo", workOrderNo}, {"WorkStatus", 1}, {"ProblemDescription", "x"}});
    // Received one day before kNow and required two days after it, with the unedited problem text
    // the tests compare against.
    TestDb::insert(db, "wo_WORequest",
                   {{"RequestNo", no},
                    {"RequestStatus", status},
                    {"ReceivedDate", DbTime::value(kNow.addDays(-1))},
                    {"RequireDateTime", DbTime::value(kNow.addDays(2))},
                    {"ProblemDesc", "Pump leaks"},
                    {"RequesterNo", "R1"},
                    {"WorkType", 3},
                    {"WorkOrderNo", workOrderNo.isEmpty() ? QVariant() : QVariant(workOrderNo)}});
}

// The form's unsaved edit of the problem, as its record writer would post it.
std::function<void()> editProblem(QSqlDatabase db, const QString &no, bool *called = nullptr)
{
    // The handle and number are captured by value, so the callback stays usable after this
    // returns; called, when given, records whether a rule actually ran it.
    return [db, no, called] {
        if (called)
            *called = true;
        execStatement(db, SqlStatement("UPDATE wo_WORequest SET ProblemDesc = 'Pump leaks badly' "
                                       "WHERE RequestNo = :no")
                              .bind(":no", no));
    };
}

// There is no WHERE clause, so the result is meaningful only while a single request is stored, as
// in each place this is called.
QString problem(QSqlDatabase db)
{
    return TestDb::scalar(db, "SELECT ProblemDesc FROM wo_WORequest").toString();
}

} // namespace

// Each slot runs once per engine row supplied by its _data function.
class TestRequestOperations : public QObject
{
    Q_OBJECT
private slots:
    void newRequestTakesNextNumber_data() { TestDb::engineData(); }
    void newRequestTakesNextNumber();
    void onlyAnOpenRequestIsCancelled_data();
    void onlyAnOpenRequestIsCancelled();
    void conversionTakesTheUnsavedEditsIntoTheOrder_data() { TestDb::engineData(); }
    void conversionTakesTheUnsavedEditsIntoTheOrder();
    void requestTakenMeanwhileIsNotConvertedNorEdited_data() { TestDb::engineData(); }
    void requestTakenMeanwhileIsNotConvertedNorEdited();
    void convertingAndCancellingAtOnceOneWinsTheOtherFindsItHandled_data() { TestDb::engineData(); }
    void convertingAndCancellingAtOnceOneWinsTheOtherFindsItHandled();
};

// With 0000000007 stored, CreateRequest must choose 0000000008 and hand it to the writer callback,
// which stores the second row.
void TestRequestOperations::newRequestTakesNextNumber()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    addRequest(db, "0000000007", StatusNew);
    const QString saved = CreateRequest(db, [&](const QString &no) { addRequest(db, no, StatusNew); });
    QCOMPARE(saved, QString("0000000008"));
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM wo_WORequest"), 2);
}

void TestRequestOperations::onlyAnOpenRequestIsCancelled_data()
{
    // The first callback declares the extra columns and the second adds the named rows through the
    // row factory it is given.
    TestDb::engineData(
        [] {
            QTest::addColumn<int>("status");
            QTest::addColumn<QString>("workOrderNo");
            QTest::addColumn<bool>("cancelled");
        },
        [](const TestDb::EngineRow &row) {
            // Only the new status is expected to be cancellable; the converted row also carries an
            // order number, as a converted request has.
            row("new") << int(StatusNew) << QString() << true;
            row("closed") << int(StatusClosed) << QString() << false;
            row("cancelled") << int(StatusCancelled) << QString() << false;
            row("converted") << int(StatusConverted) << "0000000042" << false;
        });
}

void TestRequestOperations::onlyAnOpenRequestIsCancelled()
{
    QFETCH(QString, engine);
    QFETCH(int, status);
    QFETCH(QString, workOrderNo);
    QFETCH(bool, cancelled);
    QSqlDatabase db = fixture(engine);
    addRequest(db, "0000000005", status, workOrderNo);
    bool written = false;
    const Cancellation c{"0000000005", "T1", QDate(2026, 3, 11), "Duplicate of 4"};
    // The edit callback must run exactly when the cancellation succeeds, so written is expected to
    // equal the result.
    QCOMPARE(CancelRequest(db, c, editProblem(db, "0000000005", &written)), cancelled);
    QCOMPARE(written, cancelled);
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT RequestStatus, CancelledBy, CancelledDate, CancelReason "
                                       "FROM wo_WORequest"));
    // Exactly one request is stored, so the single row read here is the one just handled.
    QVERIFY(q.next());
    if (cancelled) {
        QCOMPARE(q.value(0).toInt(), int(StatusCancelled));
        QCOMPARE(q.value(1).toString(), QString("T1"));
        QCOMPARE(DbTime::toDate(q.value(2)), QDate(2026, 3, 11));
        QCOMPARE(q.value(3).toString(), QString("Duplicate of 4"));
        QCOMPARE(problem(db), QString("Pump leaks badly"));
    } else {
        // On refusal, the status is unchanged, the cancel fields stay null, and the unsaved edit
        // is not written.
        QCOMPARE(q.value(0).toInt(), status);
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(3).isNull());
        QCOMPARE(problem(db), QString("Pump leaks"));
    }
    // A request that is gone is not cancelled either.
    QVERIFY(!CancelRequest(db, Cancellation{"0000000099", "T1", QDate(2026, 3, 11), {}}, [] {}));
}

void TestRequestOperations::conversionTakesTheUnsavedEditsIntoTheOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    // Order 0000000041 already exists, so the conversion is expected to number the new order
    // 0000000042.
    addRequest(db, "0000000005", StatusNew, QString());
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000041"}, {"WorkStatus", 1}, {"ProblemDescription", "x"}});
    const Conversion c = ConvertRequest(db, "0000000005", "T1", kNow, editProblem(db, "0000000005"));
    QVERIFY(c.done);
    QCOMPARE(c.workOrderNo, QString("0000000042"));
    // The new order carries the edited text, so the edit must be written before the request is
    // copied into the order.
    QCOMPARE(
        TestDb::scalar(db, "SELECT ProblemDescription FROM base_workorders WHERE RequestNo = '0000000005'")
            .toString(),
        QString("Pump leaks badly"));
    // The request is linked back to the new order and marked converted.
    QCOMPARE(TestDb::scalar(db, "SELECT WorkOrderNo FROM wo_WORequest").toString(), c.workOrderNo);
    QCOMPARE(TestDb::scalar(db, "SELECT RequestStatus FROM wo_WORequest").toInt(), int(StatusConverted));
}

void TestRequestOperations::requestTakenMeanwhileIsNotConvertedNorEdited()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    addRequest(db, "0000000005", StatusCancelled);
    // The request is already cancelled, so the conversion is refused before the edit runs, and no
    // order is created.
    const Conversion c = ConvertRequest(db, "0000000005", "T1", kNow, editProblem(db, "0000000005"));
    QVERIFY(!c.done);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    QCOMPARE(problem(db), QString("Pump leaks"));

    // A failing write of the edits stops the conversion too.
    addRequest(db, "0000000006", StatusNew);
    // The test expects this write of the edits to fail with a DbError, and expects ConvertRequest
    // to let that error out rather than go on.
    QVERIFY_THROWS_EXCEPTION(DbError, ConvertRequest(db, "0000000006", "T1", kNow, [&] {
                                 execStatement(db, SqlStatement("UPDATE wo_WORequest SET WorkType = 999 "
                                                                "WHERE RequestNo = '0000000006'"));
                             }));
    // After the failure, no order exists and the request is still new, so none of the conversion's
    // writes remain.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders"), 0);
    QCOMPARE(
        TestDb::scalar(db, "SELECT RequestStatus FROM wo_WORequest WHERE RequestNo = '0000000006'").toInt(),
        int(StatusNew));
}

void TestRequestOperations::convertingAndCancellingAtOnceOneWinsTheOtherFindsItHandled()
{
    QFETCH(QString, engine);
    // Shared, so each seat thread can open its own connection to the same database.
    QSqlDatabase db = fixture(engine, true);
    struct Outcome {
        bool won = false;
        QString error;
    };
    // Two seats, each writing the form's unsaved edit first and slow to go on after it, as over a
    // network; a few rounds, so each has its turn at being first.
    for (int round = 1; round <= 4; ++round) {
        // The round number is padded to ten digits (round 3 gives 0000000003), so each round works
        // on a fresh request.
        const QString no = QStringLiteral("%1").arg(round, 10, 10, QLatin1Char('0'));
        addRequest(db, no, StatusNew);
        Outcome converting, cancelling;
        // A barrier: neither thread starts its action until both connections are open, so the two
        // operations overlap.
        std::atomic<int> ready{0};
        // Serialises the two openAnotherSeat calls, so only the actions run at the same time.
        QMutex opening;
        // Name and act are copied into the thread; the outcome, barrier and mutex are shared by
        // reference and outlive the threads, because the test waits for both. A DbError is stored
        // as text instead of being lost in the thread.
        auto seat = [&](const QString &name, Outcome &out, const std::function<bool(QSqlDatabase)> &act) {
            return QThread::create([&, name, act] {
                try {
                    QSqlDatabase s;
                    {
                        QMutexLocker l(&opening);
                        s = TestDb::openAnotherSeat(db, name);
                    }
                    ++ready;
                    while (ready < 2)
                        QThread::yieldCurrentThread();
                    out.won = act(s);
                } catch (const DbError &e) {
                    out.error = e.text();
                }
                // The connection handle s has gone out of scope by this point, so the named
                // connection can be removed without a live handle.
                QSqlDatabase::removeDatabase(name);
            });
        };
        // Writes the edit, then sleeps 100 ms inside the operation, which widens the window in
        // which the other seat's operation overlaps.
        auto slowEdit = [no](QSqlDatabase s) {
            return [s, no] {
                editProblem(s, no)();
                QThread::msleep(100);
            };
        };
        QThread *a = seat(QStringLiteral("converting"), converting, [&](QSqlDatabase s) {
            return ConvertRequest(s, no, "T1", kNow, slowEdit(s)).done;
        });
        QThread *b = seat(QStringLiteral("cancelling"), cancelling, [&](QSqlDatabase s) {
            return CancelRequest(s, Cancellation{no, "T1", QDate(2026, 3, 11), "Duplicate"}, slowEdit(s));
        });
        a->start();
        b->start();
        // Both threads are deleted before the QVERIFY, because a failing QVERIFY returns from the
        // test at once.
        const bool finished = a->wait(30000) && b->wait(30000);
        delete a;
        delete b;
        QVERIFY(finished);
        QVERIFY2(converting.error.isEmpty(), qPrintable(converting.error));
        QVERIFY2(cancelling.error.isEmpty(), qPrintable(cancelling.error));
        // Exactly one seat must report success; the loser is expected to return false, not to
        // throw.
        QVERIFY(converting.won != cancelling.won);
        const QVariantMap key{{":no", no}};
        // The stored status must match the winner, and an order must exist for this request only
        // when the conversion won.
        QCOMPARE(TestDb::count(db, "SELECT RequestStatus FROM wo_WORequest WHERE RequestNo = :no", key),
                 converting.won ? int(StatusConverted) : int(StatusCancelled));
        QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_workorders WHERE RequestNo = :no", key),
                 converting.won ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(TestRequestOperations)
#include "tst_requestoperations.moc"
