/*
 * Tests the admin tool's pm-generate command by running it as a separate process against a shared
 * test database, for each engine the _data slots list. plant seeds one asset, two locations, an
 * employee, a checklist and three preventive maintenance schedules, and targetOf turns the test's
 * connection into the tool's database arguments and environment. Each test calls pmGenerate, then
 * checks the exit code, stdout and stderr. storedOrders reads base_workorders back in the same
 * tab-separated form the tool prints, so printed and stored orders can be compared line by line.
 */
#include "data/DbTime.h"
#include "support/AdminTool.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace
{

using AdminTool::admin;
using AdminTool::Run;

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Inserts one active schedule tied either to asset A1 or to location L2, never both. Its target
// completion is one day after its target start, which is why every printed order ends one day
// after it begins. kind is stored as TypePMgen.
void schedule(QSqlDatabase db, const char *no, const char *kind, bool onAsset, const QDate &targetStart,
              const QDate &next)
{
    TestDb::insert(db, QStringLiteral("pm_PMSchedule"),
                   {{"PMNo", no},
                    {"PMName", QStringLiteral("Schedule %1").arg(no)},
                    {"TypePM", onAsset ? "1" : "2"},
                    {"AssetNo", onAsset ? QVariant("A1") : QVariant()},
                    {"PhyLocationNo", onAsset ? QVariant() : QVariant("L2")},
                    {"ChecklistNo", "T1"},
                    {"WorkTypeID", 2},
                    {"PMWOTrade", 1},
                    {"FreqUnits", 7},
                    {"Frequency", 1},
                    {"PeriodDays", 2},
                    {"StartDate", DbTime::value(targetStart)},
                    {"TargetStartDate", DbTime::value(targetStart)},
                    {"TargetCompDate", DbTime::value(targetStart.addDays(1))},
                    {"NextDate", DbTime::value(next)},
                    {"TypePMgen", kind},
                    {"PMCounter", 1},
                    {"PMMultiple", 0},
                    {"PMActive", -1}});
}

// Weekly on an asset from 1 March 2027, monthly on a location from 15 March, and a weekly one whose
// target start lies before any range that will be asked for.
void plant(QSqlDatabase db)
{
    // L1 is never scheduled directly; it is A1's location, and it shows up in the LocationNo
    // column of S1's orders.
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L2"}, {"LocationDescription", "Yard"}});
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    TestDb::insert(db, QStringLiteral("pm_PMChecklist"), {{"ChecklistNo", "T1"}, {"CheckListName", "Task"}});
    // In the range 1–31 March, S1 falls on 1, 8, 15, 22 and 29 March, and S2 falls on 15 March, so
    // a March run makes six orders.
    schedule(db, "S1", "1", true, d(2027, 3, 1), d(2027, 3, 8));
    schedule(db, "S2", "4", false, d(2027, 3, 15), d(2027, 4, 15));
    // S9 is named on stderr by the March run and adds no order.
    schedule(db, "S9", "1", true, d(2027, 2, 1), d(2027, 2, 8));
}

// The tool pointed at the test's database: its arguments before the command's own, and its environment.
struct Target {
    // Positional arguments that follow the command name: the SQLite file, or the server connection
    // arguments.
    QStringList database;
    // SQLite runs keep this unchanged; server engines replace it in targetOf.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

Target targetOf(QSqlDatabase db, const QString &engine)
{
    Target t;
    if (engine == QLatin1String("sqlite")) {
        t.database = {db.databaseName()};
        return t;
    }
    t.database = AdminTool::serverArguments();
    // The tool gets the schema the test connection is using, so it sees the rows plant inserted.
    t.env = AdminTool::serverEnvironment(TestDb::scalar(db, "SELECT current_schema()").toString());
    return t;
}

Run pmGenerate(const Target &t, const QStringList &args)
{
    // The tool's argument order is the command name, then the database, then the test's own
    // options.
    return admin(QStringList{QStringLiteral("pm-generate")} + t.database + args, {}, t.env);
}

QStringList lines(const QByteArray &out)
{
    // SkipEmptyParts drops the empty piece after the final newline, so empty output gives an empty
    // list.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The PM work orders stored, as the tool prints them.
QStringList storedOrders(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(
        QStringLiteral("SELECT WorkorderNo, PMNo, TaskNo, PMTarStartDate, PMTarCompDate, AssetNo, LocationNo "
                       "FROM base_workorders ORDER BY WorkorderNo"));
    QStringList out;
    while (q.next()) {
        QStringList fields;
        // Columns 3 and 4 are the target dates. They are normalised through DbTime to ISO days so
        // the text matches the tool's output whatever the engine stores; the other columns are
        // plain text, and a null AssetNo becomes an empty field.
        for (int i = 0; i < 7; ++i)
            fields << (i == 3 || i == 4 ? DbTime::toDate(q.value(i)).toString(Qt::ISODate)
                                        : q.value(i).toString());
        out << fields.join(QLatin1Char('\t'));
    }
    return out;
}

int orders(QSqlDatabase db)
{
    return TestDb::count(db, "SELECT COUNT(*) FROM base_workorders");
}

} // namespace

class TestPmGenerate : public QObject
{
    Q_OBJECT
private slots:
    void nightlyRunsRaiseEachRangeOnce_data() { TestDb::engineData(); }
    void nightlyRunsRaiseEachRangeOnce();
    void metersRunAfterTheSchedules_data() { TestDb::engineData(); }
    void metersRunAfterTheSchedules();
    void usageErrorsExitTwo();
};

void TestPmGenerate::nightlyRunsRaiseEachRangeOnce()
{
    // Each engine gets a fresh shared database, so work-order numbering starts again at 1.
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createShared(engine);
    plant(db);
    const Target t = targetOf(db, engine);
    const QStringList as{QStringLiteral("--as"), QStringLiteral("E1")};

    // The first run needs its first day.
    Run r = pmGenerate(t, QStringList{"--through", "2027-03-31"} + as);
    // Exit code 2 marks a usage error. With no earlier run recorded, there is no day to continue
    // from.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("--from"));

    // A dry run prints the orders without numbers and writes nothing.
    r = pmGenerate(t, QStringList{"--from", "2027-03-01", "--through", "2027-03-31", "--dry-run"} + as);
    QCOMPARE(r.code, 0);
    const QStringList planned = lines(r.out);
    // One planned line per order in the March trace: five for S1 and one for S2.
    QCOMPARE(planned.size(), 6);
    for (const QString &line : planned)
        QVERIFY(line.startsWith(QLatin1Char('\t')));
    QCOMPARE(orders(db), 0);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenDates"), 0);

    // The run: one line per order made, equal to the order stored; the unreachable schedule is named.
    r = pmGenerate(t, QStringList{"--from", "2027-03-01", "--through", "2027-03-31"} + as);
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out), storedOrders(db));
    QCOMPARE(orders(db), 6);
    // S1 is numbered first, 1 to 5, so S2's single order gets number 6.
    QVERIFY(lines(r.out).contains(QStringLiteral("0000000001\tS1\tT1\t2027-03-01\t2027-03-02\tA1\tL1")));
    QVERIFY(lines(r.out).contains(QStringLiteral("0000000006\tS2\tT1\t2027-03-15\t2027-03-16\t\tL2")));
    QVERIFY(r.err.contains("S9"));
    QStringList withoutNumbers;
    for (const QString &line : lines(r.out))
        withoutNumbers << line.mid(line.indexOf(QLatin1Char('\t')));
    QCOMPARE(withoutNumbers, planned);

    // Repeated the same night: nothing to do.
    r = pmGenerate(t, QStringList{"--through", "2027-03-31"} + as);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains("nothing to do"));

    // A start that overlaps the last run or leaves a gap after it is refused, and nothing is written.
    for (const char *from : {"2027-03-31", "2027-04-05"}) {
        r = pmGenerate(t, QStringList{"--from", from, "--through", "2027-04-30"} + as);
        QCOMPARE(r.code, 3);
        QVERIFY(r.out.isEmpty());
    }
    QCOMPARE(orders(db), 6);
    // Only the one real March run is recorded. The dry run, the no-op run and the two refused runs
    // add no row.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM pm_PMGenDates"), 1);

    // The next night goes on from the day after the last run.
    r = pmGenerate(t, QStringList{"--through", "2027-04-14"} + as);
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out), storedOrders(db).mid(6));
    QCOMPARE(lines(r.out).size(), 2); // S1 on 5 and 12 April
    // The April run is recorded as starting on 1 April, the day after the previous through date.
    // S2's next date, 15 April, is outside the range.
    QCOMPARE(DbTime::toDate(TestDb::scalar(db, "SELECT MAX(FromDate) FROM pm_PMGenDates")), d(2027, 4, 1));
}

void TestPmGenerate::metersRunAfterTheSchedules()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createShared(engine);
    plant(db);
    // M1 is due at 1500 with an increment of 500. The reading of 1510 below has passed that due
    // value.
    TestDb::insert(db, QStringLiteral("pm_PMMeters"),
                   {{"MeterNo", "M1"},
                    {"MeterType", "2"},
                    {"PMType", 1},
                    {"AssetNo", "A1"},
                    {"PMIncTaskNo", "T1"},
                    {"IncFreq", 500},
                    {"IncPMDue", 1500},
                    {"ActCompPMReading", "Yes"},
                    {"PMActive", -1},
                    {"TimeBased", 0},
                    {"PMWOTrade", 1}});
    TestDb::insert(db, QStringLiteral("pm_Readings"),
                   {{"MeterNo", "M1"},
                    {"Reading", 1510},
                    {"GenStatus", "YES"},
                    {"PMActive", -1},
                    {"Date", DbTime::value(QDateTime(d(2027, 3, 1), QTime(8, 0)))}});
    const Target t = targetOf(db, engine);
    const QStringList run{"--from", "2027-03-01", "--through", "2027-03-31", "--as", "E1", "--meters"};

    Run r = pmGenerate(t, run + QStringList{"--dry-run"});
    QCOMPARE(r.code, 0);
    // Seven lines: the six schedule orders from the March trace, then the meter order last.
    QCOMPARE(lines(r.out).size(), 7);
    // For a meter order, the PMNo column holds the meter number.
    QVERIFY(lines(r.out).last().startsWith(QStringLiteral("\tM1\tT1\t")));
    QCOMPARE(orders(db), 0);

    r = pmGenerate(t, run);
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out), storedOrders(db));
    QCOMPARE(orders(db), 7);
    QVERIFY(r.err.contains("meters: 1 work orders"));
    // 2010 is the reading 1510 plus IncFreq 500, not the old due value 1500 plus 500.
    QCOMPARE(TestDb::scalar(db, "SELECT IncPMDue FROM pm_PMMeters").toDouble(), 2010.0);

    // Nothing new for the schedules nor the meter: nothing is added.
    r = pmGenerate(t, QStringList{"--through", "2027-03-31", "--as", "E1", "--meters"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(orders(db), 7);
}

// Usage does not depend on the engine: checked on SQLite alone.
void TestPmGenerate::usageErrorsExitTwo()
{
    QSqlDatabase db = TestDb::createShared(QStringLiteral("sqlite"));
    plant(db);
    const Target t = targetOf(db, QStringLiteral("sqlite"));
    // The cases are: no --as, a date not in ISO form, --from after --through, and an employee that
    // plant did not insert.
    const QStringList cases[] = {{"--through", "2027-03-31"},
                                 {"--through", "31.03.2027", "--as", "E1"},
                                 {"--from", "2027-04-01", "--through", "2027-03-31", "--as", "E1"},
                                 {"--from", "2027-03-01", "--through", "2027-03-31", "--as", "E9"}};
    for (const QStringList &args : cases) {
        const Run r = pmGenerate(t, args);
        QCOMPARE(r.code, 2);
        // Every usage error is one stderr line carrying the tool's prefix. The message is printed
        // if the check fails.
        QVERIFY2(r.err.startsWith("karv-admin: ") && r.err.count('\n') == 1, r.err.constData());
    }
    QCOMPARE(orders(db), 0);
    // Help needs no database argument and exits 0.
    const Run help = admin({QStringLiteral("pm-generate"), QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains("--through") && help.out.contains("--meters") &&
            help.out.contains("Exit status"));
}

QTEST_MAIN(TestPmGenerate)
#include "tst_pmgenerate.moc"
