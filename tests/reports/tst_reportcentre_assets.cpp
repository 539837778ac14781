/*
 * Checks the asset, PM and list reports of the centre by running the tool on a demo plant and
 * comparing the PDF text with direct queries. Tests with a _data slot run on each engine, the rest
 * on SQLite. Targets come from DemoTargets and are shared across tests, so rows are inserted only
 * when their key is absent. "Today" comes from the database's karv_now() rather than the test's
 * clock, so it is the day the reports compare against.
 */
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "reports/ReportCentre.h"
#include "support/AdminTool.h"
#include "support/DemoTargets.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using AdminTool::admin;

namespace
{

// Returns the first column of every row as text, in query order; no rows gives an empty list.
QStringList column(QSqlDatabase db, const SqlStatement &s)
{
    QStringList values;
    QSqlQuery q = execStatement(db, s);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// Fixed two decimals as the report prints them, e.g. 19.9 gives "19.90" and 570.65 stays "570.65".
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// The asset, PM and list reports of the centre, written by karv-admin report on a demo plant and read
// back from the PDF, against the same question asked of the database directly.
class TestReportCentreAssets : public QObject
{
    Q_OBJECT
private slots:

    void pmOrdersOverTheirTargetAreThoseDueBeforeToday_data() { TestDb::engineData(); }
    void pmOrdersOverTheirTargetAreThoseDueBeforeToday();
    void assetHistoryTotalsEachCostOfTheClosedOrders_data() { TestDb::engineData(); }
    void assetHistoryTotalsEachCostOfTheClosedOrders();
    void warrantyExpiringTodayIsStillActive_data() { TestDb::engineData(); }
    void warrantyExpiringTodayIsStillActive();
    void employeeListInChineseNamesEachPersonsCategoryAndNoPassword();
    void reportOfOneAssetNeedsTheAsset();

private:
    // DemoTargets creates each engine's target once and hands back the same one afterwards.
    DemoTarget &target(const QString &engine) { return m_demo.target(engine); }
    // Runs the report; the PDF's text, or a failure.
    QString write(const DemoTarget &t, const QString &engine, const QStringList &args, qint64 *rows = nullptr)
    {
        // Empty text is how the tests below see that no report was written; rows, when given,
        // receives the tool's row count.
        return m_demo.report(t, engine, args, rows);
    }
    QDate today(const DemoTarget &t)
    {
        return DbTime::toDate(firstValue(t.db, SqlStatement("SELECT karv_now()")));
    }
    DemoTargets m_demo{QStringLiteral("reports_assets")};
};

// An order is over its target when it is of type 2 or 7, its status is not 2 or 3, and the day of
// its target completion lies in the range and before today. PMT-TODAY (due day equals today) and
// PMT-STARTED (due in three days) are out. PMT-CLOSED is of status 2 and PMT-BREAK of type 3.
void TestReportCentreAssets::pmOrdersOverTheirTargetAreThoseDueBeforeToday()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    const QDate now = today(t);
    const struct {
        const char *no;
        int type, status, trade;
        int startDaysAgo, dueDaysAgo; // 999: no date
    } orders[] = {
        {
            "PMT-LATE",
            2,
            1,
            1,
            10,
            1,
        },                               // due yesterday, open
        {"PMT-LATE7", 7, 4, 2, 10, 3},   // the other preventive type, waiting for parts
        {"PMT-TODAY", 2, 1, 2, 5, 0},    // due today: not over yet
        {"PMT-CLOSED", 2, 2, 2, 10, 2},  // closed
        {"PMT-STARTED", 2, 1, 2, 2, -3}, // started before today, due in three days
        {"PMT-BREAK", 3, 1, 2, 10, 2},   // not preventive
    };
    for (const auto &o : orders)
        if (TestDb::count(t.db, "SELECT COUNT(*) FROM base_workorders WHERE WorkorderNo = :n",
                          {{":n", o.no}}) == 0)
            TestDb::insert(
                t.db, "base_workorders",
                {{"WorkorderNo", o.no},
                 {"DateReceived", DbTime::value(now.addDays(-20))},
                 {"WorkType", o.type},
                 {"WorkStatus", o.status},
                 {"WOTrade", o.trade},
                 {"PMTarStartDate", DbTime::value(now.addDays(-o.startDaysAgo))},
                 {"PMTarCompDate", DbTime::value(QDateTime(now.addDays(-o.dueDaysAgo), QTime(16, 0)))}});

    // The range runs from 60 days before to 30 days after today, so every due day above falls
    // inside it and only the other conditions decide.
    const QDate from = now.addDays(-60), to = now.addDays(30);
    // The due times are at 16:00; comparing the day part means yesterday 16:00 is before today
    // regardless of the hour.
    const QString day = Dialect::forDatabase(t.db)->dayOf(QStringLiteral("PMTarCompDate"));
    const QStringList range{"--from", from.toString(Qt::ISODate), "--to", to.toString(Qt::ISODate)};
    const struct {
        QString report;
        QString trade;
        QStringList has, hasNot;
    } cases[] = {
        {"36", {}, {"PMT-LATE", "PMT-LATE7"}, {"PMT-TODAY", "PMT-CLOSED", "PMT-STARTED", "PMT-BREAK"}},
        // The twin by trade tests the same target day, not the target start.
        {"37", "2", {"PMT-LATE7"}, {"PMT-LATE", "PMT-TODAY", "PMT-STARTED", "PMT-CLOSED"}},
    };
    for (const auto &c : cases) {
        // The direct query states the rule; for report 37 it also filters by trade, so the row
        // counts must agree.
        SqlStatement direct(
            QStringLiteral("SELECT WorkorderNo FROM base_workorders WHERE WorkType IN (2, 7) "
                           "AND WorkStatus NOT IN (2, 3) AND %1 BETWEEN :a AND :b AND %1 < :today")
                .arg(day));
        direct.bind(":a", DbTime::text(from)).bind(":b", DbTime::text(to)).bind(":today", DbTime::text(now));
        if (!c.trade.isEmpty())
            direct.append(SqlStatement(" AND WOTrade = :t").bind(":t", c.trade.toInt()));
        const QStringList expected = column(t.db, direct);
        QStringList args = QStringList{c.report} + range;
        if (!c.trade.isEmpty())
            args << "--trade" << c.trade;
        qint64 rows = 0;
        const QString text = write(t, engine, args, &rows);
        QVERIFY(!text.isEmpty());
        QCOMPARE(rows, qint64(expected.size()));
        for (const QString &no : expected)
            QVERIFY2(text.contains(no), qPrintable(c.report + " " + no));
        for (const QString &no : c.has)
            QVERIFY2(text.contains(no), qPrintable(c.report + " " + no));
        // A following space or newline is required, because "PMT-LATE7" contains "PMT-LATE" and
        // would otherwise fail report 37's check.
        for (const QString &no : c.hasNot)
            QVERIFY2(!text.contains(no + QLatin1Char(' ')) && !text.contains(no + QLatin1Char('\n')),
                     qPrintable(c.report + " " + no));
    }
}

void TestReportCentreAssets::assetHistoryTotalsEachCostOfTheClosedOrders()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    // Checked once for the asset, so the four orders are added only with it.
    if (TestDb::count(t.db, "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = 'HIST-1'") == 0) {
        TestDb::insert(t.db, "base_assets",
                       {{"AssetNumber", "HIST-1"}, {"AssetDescription", "History pump"}});
        // Closed orders with a cost missing here and there, an open one and one of another asset.
        const struct {
            const char *no, *asset;
            int status;
            QVariant labour, direct, parts;
        } orders[] = {{"HIST-A", "HIST-1", 2, 120.5, 30.25, QVariant()},
                      {"HIST-B", "HIST-1", 2, QVariant(), 400.0, 19.9},
                      {"HIST-OPEN", "HIST-1", 1, 1000.0, 1000.0, 1000.0},
                      {"HIST-OTHER", "CMP-01", 2, 77.0, 0.0, 0.0}};
        for (const auto &o : orders)
            TestDb::insert(t.db, "base_workorders",
                           {{"WorkorderNo", o.no},
                            {"AssetNo", o.asset},
                            {"WorkStatus", o.status},
                            {"WorkType", 3},
                            {"DateReceived", DbTime::value(QDate(2026, 3, 2))},
                            {"WOLaborCost", o.labour},
                            {"WODICost", o.direct},
                            {"WOPartCost", o.parts}});
    }
    // Closed orders of HIST-1 only, with missing costs read as 0: labour 120.5 + 0, direct 30.25 +
    // 400, parts 0 + 19.9, and the row total 150.75 + 419.9 = 570.65.
    QSqlQuery q = execStatement(
        t.db,
        SqlStatement("SELECT SUM(COALESCE(WOLaborCost, 0)), SUM(COALESCE(WODICost, 0)), "
                     "SUM(COALESCE(WOPartCost, 0)), SUM(COALESCE(WOLaborCost, 0) + COALESCE(WODICost, 0) "
                     "+ COALESCE(WOPartCost, 0)) FROM base_workorders WHERE AssetNo = 'HIST-1' AND "
                     "WorkStatus = 2"));
    QVERIFY(q.next());
    const QString totals = QStringLiteral("Asset Total: %1 %2 %3 %4")
                               .arg(money(q.value(0).toDouble()), money(q.value(1).toDouble()),
                                    money(q.value(2).toDouble()), money(q.value(3).toDouble()));
    QCOMPARE(totals, QStringLiteral("Asset Total: 120.50 430.25 19.90 570.65"));

    // The lowercase --asset-from must still find HIST-1. With one asset in the report, the grand
    // total equals the asset total.
    const QString text = write(t, engine, {"5", "--asset-from", "hist-1"}).simplified();
    QVERIFY(text.contains(totals));
    QVERIFY(text.contains(QStringLiteral("Grand Total: 120.50 430.25 19.90 570.65")));
    QVERIFY(text.contains("HIST-A") && text.contains("HIST-B"));
    QVERIFY(!text.contains("HIST-OPEN") && !text.contains("HIST-OTHER"));

    // By the day received: an order of a day outside the range is left out.
    const QString march =
        write(t, engine,
              {"94", "--asset-from", "HIST-1", "--from", "2026-03-02", "--to", "2026-03-02", "--lang", "cn"})
            .simplified();
    QVERIFY(march.contains(QStringLiteral("资产合计： 120.50 430.25 19.90 570.65")));
    QVERIFY(write(t, engine, {"94", "--asset-from", "HIST-1", "--from", "2026-03-03", "--to", "2026-03-31"})
                .isEmpty());
}

// An expiry of today still counts as active: expired means before today, and every asset with an
// expiry falls in exactly one of the two lists. WARPAST, WARTODAY and WARNEXT expire yesterday,
// today and tomorrow.
void TestReportCentreAssets::warrantyExpiringTodayIsStillActive()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    const QDate now = today(t);
    const struct {
        const char *asset;
        int days;
    } expiries[] = {{"WARPAST", -1}, {"WARTODAY", 0}, {"WARNEXT", 1}};
    for (const auto &e : expiries)
        if (TestDb::count(t.db, "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = :a",
                          {{":a", e.asset}}) == 0)
            TestDb::insert(t.db, "base_assets",
                           {{"AssetNumber", e.asset},
                            {"Warranty_Contract", 1},
                            {"Warranty_ContractExpiry", DbTime::value(now.addDays(e.days))}});

    // Every asset with an expiry is in one list or the other.
    const int withExpiry =
        TestDb::count(t.db, "SELECT COUNT(*) FROM base_assets WHERE Warranty_ContractExpiry IS NOT NULL");
    const int expired =
        TestDb::count(t.db, "SELECT COUNT(*) FROM base_assets WHERE Warranty_ContractExpiry < :today",
                      {{":today", DbTime::text(now)}});
    qint64 activeRows = 0, expiredRows = 0;
    // The lowercase "expired" and mixed-case "Active" both select a status, and the Chinese layout
    // prints the expired one.
    const QString active = write(t, engine, {"95", "--status", "Active"}, &activeRows);
    const QString gone = write(t, engine, {"95", "--status", "expired", "--lang", "cn"}, &expiredRows);
    QCOMPARE(expiredRows, qint64(expired));
    QCOMPARE(activeRows + expiredRows, qint64(withExpiry));
    QVERIFY(active.contains("WARTODAY") && active.contains("WARNEXT") && !active.contains("WARPAST"));
    QVERIFY(gone.contains("WARPAST") && !gone.contains("WARTODAY"));
    QVERIFY(active.contains(QStringLiteral("Warranty Status: Active")));
    QVERIFY(gone.contains(QStringLiteral("保修状态： 已过期")));
}

// Seed and layout are the same on both engines: SQLite only.
void TestReportCentreAssets::employeeListInChineseNamesEachPersonsCategoryAndNoPassword()
{
    // Report 8 must list every employee once, with the Chinese labels and none of the English
    // ones.
    const QString engine = QStringLiteral("sqlite");
    DemoTarget &t = target(engine);
    qint64 rows = 0;
    const QString text = write(t, engine, {"8", "--lang", "cn"}, &rows);
    QCOMPARE(rows, qint64(TestDb::count(t.db, "SELECT COUNT(*) FROM base_employees")));
    for (const QString &no : column(t.db, SqlStatement("SELECT EmployeeNO FROM base_employees")))
        QVERIFY2(text.contains(no), qPrintable(no));
    QVERIFY(text.contains(QStringLiteral("员工/请求人清单报表")));
    for (const char *word : {"报表日期：", "序号", "员工编号", "电子邮件", "类别", "记录数："})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    QVERIFY(!text.contains("Employee No"));
    // Category "1" reads as an employee, anything else as a requester (the title names both once).
    const int employees = TestDb::count(t.db, "SELECT COUNT(*) FROM base_employees WHERE Category = '1'");
    // "请求人" occurs once in the title, so the remaining occurrences count the rows whose category
    // is not '1', e.g. 12 rows with 9 employees give 4 occurrences.
    QCOMPARE(text.count(QStringLiteral("请求人")) - 1, int(rows) - employees);
    // No stored password hash text may reach the PDF.
    QVERIFY(!text.contains("argon2"));

    const QString english = write(t, engine, {"8"});
    QVERIFY(english.contains("Employee/Requester List Report") && english.contains("Employee No"));
}

// Argument checks do not depend on the engine: SQLite only.
void TestReportCentreAssets::reportOfOneAssetNeedsTheAsset()
{
    // Report 5 without --asset-from is refused with status 2 before anything is written. Report 67
    // given a task of only spaces prepares in-process as NoData, not as an error.
    DemoTarget &t = target(QStringLiteral("sqlite"));
    const QString out = QDir(m_demo.folder()).filePath("refused.pdf");
    AdminTool::Run r = admin(QStringList{"report", "5"} + t.where + QStringList{"--out", out});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("needs --asset-from"), r.err.constData());
    ReportParameters p;
    p.reportNo = 67;
    p.task = QStringLiteral("  ");
    QCOMPARE(int(ReportCentre::prepare(t.db, p).verdict), int(ReportCentre::Prepared::Verdict::NoData));
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(TestReportCentreAssets)
#include "tst_reportcentre_assets.moc"
