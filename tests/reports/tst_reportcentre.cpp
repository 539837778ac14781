/*
 * Drives the report centre end to end. For each engine a demo database is made through the admin
 * tool, test rows are added over the test's own connection, and the tool's "report" command is
 * run. Its exit status, its stderr row count and the PDF's text are then checked against the same
 * question asked of the database directly. Targets are built lazily and cached per engine in
 * m_targets, so the database is shared and inserts first check whether an order number already
 * exists. Other tests call ReportCentre::prepare and entry() in-process on a fresh TestDb
 * database.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "data/schema/Schema.h"
#include "demo/DemoData.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/ReportCentre.h"
#include "support/AdminTool.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using AdminTool::admin;

namespace
{

// A demo database made by the tool, as a site makes one, and a connection of the test to it.
struct Target {
    QStringList where; // the tool's arguments that name the database
    // Starts as the system environment; the Postgres branch replaces it so the tool works in the
    // per-run schema.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's own connection, used to insert rows and to compute the expected results
    // independently of the tool.
    QSqlDatabase db;
};

// Runs the statement and returns the first column of every row as text, in the order the query
// yields; no rows gives an empty list.
QStringList column(QSqlDatabase db, const SqlStatement &s)
{
    QStringList values;
    QSqlQuery q = execStatement(db, s);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

class TestReportCentre : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanupTestCase();

    // engineData supplies one row per engine, so the test runs once on each.
    void listReportHasEveryOrderOfTheRangeWithTheLastDaysLateOne_data() { TestDb::engineData(); }
    void listReportHasEveryOrderOfTheRangeWithTheLastDaysLateOne();
    void refusalsExitWithTheirStatusAndWriteNoFile_data();
    void refusalsExitWithTheirStatusAndWriteNoFile();
    void chineseLayoutReadsBackInChinese();
    void agingCountsWholeDaysToThePinnedToday_data() { TestDb::engineData(); }
    void agingCountsWholeDaysToThePinnedToday();
    void dispatchTableCoversTheCatalogue();
    void olderDatabaseGetsTheStatusCountIndex_data() { TestDb::engineData(); }
    void olderDatabaseGetsTheStatusCountIndex();

private:
    Target &target(const QString &engine);
    QTemporaryDir m_dir;
    QMap<QString, Target> m_targets;
    QString m_schema;
};

// Builds the target for an engine on first use and caches it, so each engine's demo database is
// created once per run. Any engine other than "postgres" takes the SQLite branch, with a file in
// the temporary dir. A failure here is fatal, since no test can run without its target.
Target &TestReportCentre::target(const QString &engine)
{
    if (m_targets.contains(engine))
        return m_targets[engine];
    Target t;
    if (engine == QLatin1String("postgres")) {
        // The process id keeps concurrent runs apart, e.g. pid 4321 gives schema t_reports_4321;
        // the schema must be fresh before create-db fills it.
        m_schema = QStringLiteral("t_reports_%1").arg(QCoreApplication::applicationPid());
        t.db = AdminTool::server(QStringLiteral("reports_pg"));
        if (!t.db.open() || !AdminTool::freshSchema(t.db, m_schema))
            qFatal("the test server refused: %s", qPrintable(t.db.lastError().text()));
        t.env = AdminTool::serverEnvironment(m_schema);
        t.where = AdminTool::serverArguments();
        if (admin(QStringList{"create-db", "--demo"} + t.where, "pw\n", t.env).code != 0)
            qFatal("create-db --demo failed on the server");
        // Points the test connection at the run's schema first, so unqualified table names resolve
        // to the tool's tables.
        QSqlQuery(t.db).exec(QStringLiteral("SET search_path TO %1, public").arg(m_schema));
    } else {
        const QString path = m_dir.filePath(QStringLiteral("demo.db"));
        if (admin({"create-db", path, "--demo"}, "pw\n").code != 0)
            qFatal("create-db --demo failed");
        t.where = QStringList{path};
        t.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reports_sqlite"));
        t.db.setDatabaseName(path);
        if (!t.db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // Applied before caching, so every later use of t.db has the dialect's connection setup.
    Dialect::forDatabase(t.db)->prepareConnection(t.db);
    // The map keeps the stored Target; callers get a reference to it, whose QSqlDatabase handle
    // shares the opened connection.
    return m_targets[engine] = t;
}

// Only the Postgres target leaves state outside the temporary dir; CASCADE drops the schema with
// all its tables. The SQLite file goes with m_dir.
void TestReportCentre::cleanupTestCase()
{
    if (m_targets.contains(QStringLiteral("postgres")))
        QSqlQuery(m_targets[QStringLiteral("postgres")].db)
            .exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
}

// Report 11 must list exactly the orders that are not of type 2 or 7 and whose day of receipt lies
// in the inclusive range. L-LAST (23:59 on the last day) is in; L-NEXT (00:00 the next day) is
// out; L-PM is of type 2 and out; L-NOTYPE has a null type and stays in.
void TestReportCentre::listReportHasEveryOrderOfTheRangeWithTheLastDaysLateOne()
{
    QFETCH(QString, engine);
    Target &t = target(engine);
    // The demo plant's orders lie in the year before today; the range ends a month ahead, where one
    // order comes in a minute before midnight of the last day and one at the first moment after it.
    const QDate from = QDate::currentDate().addDays(-400), to = QDate::currentDate().addDays(30);
    const struct {
        const char *no;
        QDateTime received;
        QVariant type;
    } added[] = {
        {"L-LAST", QDateTime(to, QTime(23, 59)), 3},
        {"L-NOTYPE", QDateTime(to, QTime(12, 0)), QVariant()}, // no work type: not preventive
        {"L-NEXT", QDateTime(to.addDays(1), QTime(0, 0)), 3},
        {"L-PM", QDateTime(to, QTime(8, 0)), 2},
    };
    // Inserted only when absent, because the cached target outlives a single test and may already
    // hold the order number.
    for (const auto &a : added)
        if (TestDb::count(t.db, "SELECT COUNT(*) FROM base_workorders WHERE WorkorderNo = :n",
                          {{":n", a.no}}) == 0)
            TestDb::insert(t.db, "base_workorders",
                           {{"WorkorderNo", a.no},
                            {"DateReceived", DbTime::value(a.received)},
                            {"WorkType", a.type},
                            {"WOTrade", 3},
                            {"WorkStatus", 1}});

    // The orders whose day of receipt lies in the range, by the day part of the stored time.
    const auto dialect = Dialect::forDatabase(t.db);
    // The expected list uses the filter the report is meant to apply, comparing the day part
    // through dayOf rather than the full timestamp, so 23:59 on the last day still counts.
    const QStringList expected = column(
        t.db,
        SqlStatement(QStringLiteral("SELECT WorkorderNo FROM base_workorders WHERE (WorkType IS NULL OR "
                                    "WorkType NOT IN (2, 7)) AND %1 BETWEEN :a AND :b ORDER BY 1")
                         .arg(dialect->dayOf(QStringLiteral("DateReceived"))))
            .bind(":a", DbTime::text(from))
            .bind(":b", DbTime::text(to)));
    QVERIFY(expected.contains("L-LAST"));
    // More than ten rows shows that demo orders fell in the range, so the test cannot pass on the
    // added rows alone.
    QVERIFY(expected.size() > 10);

    const QString out = m_dir.filePath(engine + "-11.pdf");
    const AdminTool::Run r = admin(
        QStringList{"report", "11"} + t.where +
            QStringList{"--from", from.toString(Qt::ISODate), "--to", to.toString(Qt::ISODate), "--out", out},
        {}, t.env);
    QVERIFY2(r.code == 0, r.err.constData());
    // The tool prints its row count on stderr, e.g. 57 matching orders must give "report 11: 57
    // rows".
    QVERIFY(r.err.contains(QStringLiteral("report 11: %1 rows").arg(expected.size()).toUtf8()));
    const QString text = pdfText(out);
    for (const QString &no : expected)
        QVERIFY2(text.contains(no), qPrintable(no));
    QVERIFY(!text.contains("L-NEXT"));
    QVERIFY(!text.contains("L-PM"));
    QVERIFY(text.contains("Work Order List Report"));
    // simplified collapses the line breaks and space runs of the PDF text, so the range header
    // matches as one string.
    QVERIFY(text.simplified().contains(from.toString(Qt::ISODate) + " ~ " + to.toString(Qt::ISODate)));
}

// Each row gives the tool's arguments with the report number first, the expected exit status and a
// fragment of stderr. A valid request that matches nothing exits with 3, and a rejected argument
// exits with 2. The "no data" range lies in 2001, long before the demo orders.
void TestReportCentre::refusalsExitWithTheirStatusAndWriteNoFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    const QStringList range{"--from", "2026-03-01", "--to", "2026-03-31"};
    QTest::newRow("no data") << (QStringList{"11", "--from", "2001-01-01", "--to", "2001-01-31"}) << 3
                             << "No data matches";
    QTest::newRow("start after end") << (QStringList{"11", "--from", "2026-03-02", "--to", "2026-03-01"}) << 2
                                     << "start date cannot be later";
    QTest::newRow("by trade without a trade") << (QStringList{"12"} + range) << 2 << "needs --trade";
    QTest::newRow("a parameter the report does not take")
        << (QStringList{"11", "--trade", "1"} + range) << 2 << "takes no --trade";
    QTest::newRow("no such report") << (QStringList{"999"} + range) << 2 << "no report";
    // 30 February does not exist, so parsing the day fails and the message names the expected
    // format.
    QTest::newRow("not a day") << (QStringList{"11", "--from", "2026-02-30", "--to", "2026-03-01"}) << 2
                               << "YYYY-MM-DD";
    // Report 11 is printed output, so an .xlsx target is refused and the message names .pdf.
    QTest::newRow("printed report as a workbook")
        << (QStringList{"11"} + range + QStringList{"--out", "x.xlsx"}) << 2 << ".pdf";
    QTest::newRow("a report of one part without the part")
        << (QStringList{"53"} + range) << 2 << "needs --part";
}

// The argument checks and the exit statuses do not depend on the engine: SQLite only.
void TestReportCentre::refusalsExitWithTheirStatusAndWriteNoFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    const Target &t = target(QStringLiteral("sqlite"));
    const QString out = m_dir.filePath("refused.pdf");
    // takeFirst removes the report number, so the remaining arguments follow the database's:
    // {"12", "--from", ...} becomes report 12 <path> --from ....
    QStringList full = QStringList{"report", args.takeFirst()} + t.where + args;
    // The default --out is the path checked below for absence; a row with its own --out keeps it.
    if (!full.contains("--out"))
        full << "--out" << out;
    const AdminTool::Run r = admin(full);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    QVERIFY(!QFile::exists(out));
    // Neither the output nor a ".partial" file beside it may exist after a refusal.
    QVERIFY(!QFile::exists(out + ".partial"));
}

// Report 83 with --lang cn must carry the Chinese title and labels and none of the English ones.
// Its total must equal the count of all orders received from a year ago through the end of today.
void TestReportCentre::chineseLayoutReadsBackInChinese()
{
    const Target &t = target(QStringLiteral("sqlite"));
    const QString out = m_dir.filePath("83-cn.pdf");
    const QDate today = QDate::currentDate();
    const AdminTool::Run r = admin(QStringList{"report", "83"} + t.where +
                                   QStringList{"--from", today.addYears(-1).toString(Qt::ISODate), "--to",
                                               today.toString(Qt::ISODate), "--lang", "cn", "--out", out});
    QVERIFY2(r.code == 0, r.err.constData());
    const QString text = pdfText(out);
    QVERIFY2(text.contains(QStringLiteral("工单状态统计报表")), qPrintable(text));
    for (const char *word : {"日期范围：", "报表日期：", "序号", "状态", "工单数", "合计："})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    QVERIFY(!text.contains("Report Date"));
    // Every order of the range is counted once, under its status.
    const int all =
        TestDb::count(t.db,
                      "SELECT COUNT(*) FROM base_workorders WHERE DateReceived >= :a AND "
                      "DateReceived < :b",
                      {{":a", DbTime::text(today.addYears(-1))}, {":b", DbTime::text(today.addDays(1))}});
    QVERIFY(text.simplified().contains(QStringLiteral("合计： %1").arg(all)));
}

// Aging must count whole days against a "now" pinned in the database rather than the clock. With
// now at 2031-06-15 09:30, AGE-5 was received 2031-06-10 23:50: its age is 5, so "> 5" leaves it
// out and ">= 5" takes it in, although fewer than 5 full 24-hour spans have passed.
void TestReportCentre::agingCountsWholeDaysToThePinnedToday()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    DemoData::fill(db);
    const auto dialect = Dialect::forDatabase(db);
    const QDateTime now(QDate(2031, 6, 15), QTime(9, 30));
    dialect->pinNow(db, now);
    // Open orders received 5, 6 and 11 days before today (late in the day: the time of day does not
    // count), one closed and one preventive of long ago.
    const struct {
        const char *no;
        int daysAgo;
        int type, status, trade;
    } orders[] = {{"AGE-5", 5, 3, 1, 2},
                  {"AGE-6", 6, 1, 4, 2},
                  {"AGE-11", 11, 3, 5, 1},
                  {"AGE-CLOSED", 40, 3, 2, 2},
                  {"AGE-PM", 40, 2, 1, 2}};
    for (const auto &o : orders)
        TestDb::insert(
            db, "base_workorders",
            {{"WorkorderNo", o.no},
             {"DateReceived", DbTime::value(QDateTime(now.date().addDays(-o.daysAgo), QTime(23, 50)))},
             {"WorkType", o.type},
             {"WorkStatus", o.status},
             {"WOTrade", o.trade}});

    // Each case gives a report, an optional trade, the condition its rows are expected to meet on
    // the saved WorkorderAgingList query, and orders that must or must not be listed.
    const struct {
        int report;
        QString trade;
        const char *condition; // on the saved query's age
        QStringList has, hasNot;
    } cases[] = {
        {24, {}, "AgingDays > 5", {"AGE-6", "AGE-11"}, {"AGE-5", "AGE-CLOSED", "AGE-PM"}},
        {25, "2", "AgingDays >= 5 AND WorkTradeID = 2", {"AGE-5", "AGE-6"}, {"AGE-11", "AGE-PM"}},
        {26, {}, "AgingDays > 10", {"AGE-11"}, {"AGE-6"}},
    };
    for (const auto &c : cases) {
        ReportParameters p;
        p.reportNo = c.report;
        p.trade = c.trade;
        ReportCentre::Prepared prepared = ReportCentre::prepare(db, p);
        // prepare must reach Ready, and its row count must equal the direct count on the saved
        // query with types 2 and 7 excluded.
        QCOMPARE(int(prepared.verdict), int(ReportCentre::Prepared::Verdict::Ready));
        const int direct = TestDb::count(
            db,
            QStringLiteral("SELECT COUNT(*) FROM WorkorderAgingList WHERE (WorkTypeid IS NULL OR WorkTypeid "
                           "NOT IN (2, 7)) AND %1")
                .arg(QLatin1String(c.condition)));
        QCOMPARE(prepared.rows, qint64(direct));
        QVERIFY(!renderReportToPdf(*prepared.report).isEmpty());
        // entry(...)->rows gives the statement the report lists, so membership is checked without
        // reading a PDF.
        const QStringList listed = column(db, ReportCentre::entry(c.report)->rows(db, p));
        for (const QString &no : c.has)
            QVERIFY2(listed.contains(no), qPrintable(QStringLiteral("%1 %2").arg(c.report).arg(no)));
        for (const QString &no : c.hasNot)
            QVERIFY2(!listed.contains(no), qPrintable(QStringLiteral("%1 %2").arg(c.report).arg(no)));
    }

    // 82: the ticked trades and the least age, from the number box.
    ReportParameters p;
    p.reportNo = 82;
    p.from = now.date().addYears(-1);
    p.to = now.date();
    p.trades = QStringList{"2"};
    p.agingDays = 6;
    // The saved query keeps every work type: the preventive order counts unless its type is ticked off.
    QCOMPARE(column(db, ReportCentre::entry(82)->rows(db, p)).filter("AGE-"),
             (QStringList{"AGE-PM", "AGE-6"}));
    // Clears the pin so the database clock is no longer fixed.
    dialect->pinNow(db, QDateTime());
}

// The catalogue is seed data, the same on both engines: SQLite only.
void TestReportCentre::dispatchTableCoversTheCatalogue()
{
    // Every ReportDB row must have an entry with the same panel. Equal sizes then mean the
    // dispatch table holds no number outside the catalogue.
    QSqlDatabase db = TestDb::create(QStringLiteral("sqlite"));
    QSqlQuery q = execStatement(db, SqlStatement("SELECT ReportNo, repvalue FROM ReportDB"));
    QSet<int> catalogue;
    while (q.next()) {
        const ReportEntry *e = ReportCentre::entry(q.value(0).toInt());
        QVERIFY2(e, qPrintable(q.value(0).toString()));
        QCOMPARE(e->panel, q.value(1).toInt());
        catalogue << e->reportNo;
    }
    QCOMPARE(catalogue.size(), ReportCentre::entries().size());
    QList<int> family{82, 83};
    for (int no = 11; no <= 33; ++no)
        family << no;
    // Assets, PM orders and tasks, lists.
    for (int no = 34; no <= 47; ++no)
        family << no;
    family << 1 << 2 << 3 << 4 << 5 << 6 << 71 << 72 << 73 << 74 << 94 << 95 << 66 << 67 << 7 << 8 << 9 << 10
           << 65 << 68;
    // Stock, purchasing and cost.
    for (int no :
         {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 69, 77, 78, 87, 88, 89, 90, 91, 92, 93})
        family << no;
    // Each listed number must be in the catalogue, available, and produce printed output.
    for (int no : family) {
        QVERIFY2(catalogue.contains(no) && ReportCentre::entry(no)->available(),
                 qPrintable(QString::number(no)));
        QCOMPARE(int(ReportCentre::entry(no)->output), int(ReportOutput::Printed));
    }
    // 48 and 49 share a panel; each number still finds its own entry.
    QCOMPARE(ReportCentre::entry(48)->reportNo, 48);
    QCOMPARE(ReportCentre::entry(49)->reportNo, 49);
}

// Simulates a version 1 database. Each composite index is dropped and the single-column index it
// replaced is recreated, and the stored version is set to 1. ensureCurrent must then restore the
// composites, remove the singles and record the current version. A DbError becomes a test failure
// carrying its text.
void TestReportCentre::olderDatabaseGetsTheStatusCountIndex()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    const QString indexes =
        engine == QLatin1String("postgres")
            ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname LIKE :name")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE :name");
    // Each composite index takes the place of the single-column index of its first column.
    struct Replaced {
        QString composite, single, column;
    };
    const QVector<Replaced> replaced{
        {QStringLiteral("ix_base_workorders_datereceived_workstatus_worktype"),
         QStringLiteral("ix_base_workorders_datereceived"), QStringLiteral("DateReceived")},
        {QStringLiteral("ix_base_workorders_assetno_datereceived_workstatus_%"),
         QStringLiteral("ix_base_workorders_assetno"), QStringLiteral("AssetNo")},
    };
    QSqlQuery q(db);
    for (const Replaced &r : replaced) {
        QCOMPARE(TestDb::count(db, indexes, {{":name", r.composite}}), 1);
        QCOMPARE(TestDb::count(db, indexes, {{":name", r.single}}), 0);
        // As a database of version 1 had it.
        const QString name =
            TestDb::scalar(db,
                           engine == QLatin1String("postgres")
                               ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE "
                                                "schemaname = current_schema() AND "
                                                "indexname LIKE :name")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'index' AND name LIKE :name"),
                           {{":name", r.composite}})
                .toString();
        // DROP INDEX needs the exact name, which is why it is read back rather than taken from the
        // pattern.
        QVERIFY(q.exec("DROP INDEX " + name));
        QVERIFY(q.exec("CREATE INDEX " + r.single + " ON base_workorders (" + r.column + ")"));
    }
    QVERIFY(q.exec("UPDATE karv_schema SET version = 1"));
    try {
        Schema::ensureCurrent(db, *Dialect::forDatabase(db));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    for (const Replaced &r : replaced) {
        QCOMPARE(TestDb::count(db, indexes, {{":name", r.composite}}), 1);
        QCOMPARE(TestDb::count(db, indexes, {{":name", r.single}}), 0);
    }
    QCOMPARE(TestDb::count(db, "SELECT version FROM karv_schema"), Schema::currentVersion());
}

QTEST_MAIN(TestReportCentre)
#include "tst_reportcentre.moc"
