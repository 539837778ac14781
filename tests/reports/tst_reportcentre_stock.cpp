/*
 * Checks five reports of the report centre by running karv-admin report against a demo database on
 * each engine, reading the PDF back as text and comparing it with counts and sums asked of the
 * database directly. The demo database for an engine is made on first use by DemoTargets, and
 * addFixture then adds this test's rows to it. Each test slot runs once per engine, and every
 * later slot reuses the same filled database. write() runs one report, and the row count is taken
 * from the "N rows" line the tool prints on standard error. The fixture sets rows on both edges of
 * the range, so each report's date bounds are tested.
 */
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "reports/ReportCentre.h"
#include "support/AdminTool.h"
#include "support/DemoTargets.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using AdminTool::admin;

namespace
{

// A demo database made by the tool, as a site makes one, with the test's own parts, movements, orders
// and closed work orders in March 2031, where the demo plant has nothing.
const QDate kFrom(2031, 3, 1), kTo(2031, 3, 31);

// Fixture times go through DbTime::value, so they are stored in the same form that the reports and
// the direct queries compare against.
QVariant at(const QDate &day, int hour, int minute = 0)
{
    return DbTime::value(QDateTime(day, QTime(hour, minute)));
}

// Runs once per engine, after create-db --demo and before any report, because DemoTargets calls it
// as its fill.
void addFixture(QSqlDatabase db)
{
    // Bin Z-99-1 holds two active parts and an inactive one; RC-P4 lies in another bin.
    const struct {
        const char *no, *status, *location;
    } parts[] = {{"RC-P1", "A", "Z-99-1"},
                 {"RC-P2", "A", "Z-99-1"},
                 {"RC-P3", "I", "Z-99-1"},
                 {"RC-P4", "A", "Z-99-2"}};
    for (const auto &p : parts)
        TestDb::insert(db, "base_stockcode",
                       {{"StockNo", p.no},
                        {"StockDescription", QStringLiteral("Part %1").arg(QLatin1String(p.no))},
                        {"Status", p.status},
                        {"Location", p.location},
                        {"AttrGroup", "Bearings"},
                        {"UOM", "EA"},
                        {"AvgPrice", 1.1}});
    // This is the only receipt of RC-P1, dated before the range. The stock take's 11.00 comes from
    // it: 20 received, minus 2 + 3 + 5 issued, plus 1 returned.
    TestDb::insert(
        db, "wo_receive",
        {{"Stockcode", "RC-P1"}, {"Date", at(kFrom.addDays(-28), 9)}, {"QtyRec", 20}, {"Price1", 1.1}});
    // Issues on the first day, at 17:30 of the last day and at the first moment after the range.
    const struct {
        QVariant when;
        double qty;
        const char *remark;
    } issues[] = {{at(kFrom, 8), 2, "FIRSTDAY"},
                  {at(kTo, 17, 30), 3, "LASTDAY"},
                  {at(kTo.addDays(1), 0), 5, "DAYAFTER"}};
    for (const auto &i : issues)
        TestDb::insert(db, "wo_issue",
                       {{"StockNo", "RC-P1"},
                        {"DateIssue", i.when},
                        {"QtyIssue", i.qty},
                        {"Price3", 1.15},
                        {"Remarks", i.remark}});
    TestDb::insert(db, "wo_return",
                   {{"StockNo", "RC-P1"}, {"Date", at(kTo, 10)}, {"Qty", 1}, {"RetPrice", 1.15}});

    // Orders partly delivered, their status written by an English and by a Chinese seat.
    const struct {
        const char *no;
        QVariant ordered;
        const char *delivery;
    } orders[] = {{"RC-PO1", at(kFrom.addDays(4), 9), "Partial Delivery"},
                  {"RC-PO2", at(kTo, 17, 30), "部分交货"},
                  {"RC-PO3", at(kFrom.addDays(9), 9), "No Delivery"},
                  {"RC-PO4", at(kTo.addDays(1), 0), "Partial Delivery"}};
    for (const auto &o : orders)
        TestDb::insert(
            db, "wo_PurchaseOrder",
            {{"PONo", o.no}, {"OrderDate", o.ordered}, {"DStatus", o.delivery}, {"TotalAmt", 100.25}});
    TestDb::insert(db, "po_POInv",
                   {{"PONo", "RC-PO1"},
                    {"PartNo", "RC-P2"},
                    {"PartDesc", "Part RC-P2"},
                    {"UOM", "EA"},
                    {"Qty", 10},
                    {"UnitPrice", 2}});
    // POId is assigned by the database, so it is read back here to link the movements below to the
    // order line.
    const QVariant line = TestDb::scalar(db, "SELECT POId FROM po_POInv WHERE PONo = 'RC-PO1'");
    const struct {
        double qty;
        const char *status;
    } moves[] = {{4, "已收货"}, {2, "Received"}, {-1, "Cancelled"}};
    // Two receipts under different status words and one cancellation. The receive report expects
    // 10 ordered, 4 + 2 = 6 received, 1 cancelled and 10 - 6 - 1 = 3 still due.
    for (const auto &m : moves)
        TestDb::insert(db, "dict_trans",
                       {{"PONO", "RC-PO1"},
                        {"POItemId", line},
                        {"DirectOrPart", 0},
                        {"PartNo", "RC-P2"},
                        {"Qty", m.qty},
                        {"RecDate", at(kFrom.addDays(10), 9)},
                        {"Status", m.status}});

    // Closed orders of two trades; the last closed after the range.
    const struct {
        const char *no;
        int trade, status;
        QVariant closed;
        double labour, direct, part;
    } work[] = {{"RC-WO1", 1, 2, at(kFrom, 7), 10.1, 0.2, 3.3},
                {"RC-WO2", 1, 2, at(kTo, 17, 30), 0.1, 0.2, 0.3},
                {"RC-WO3", 2, 2, at(kFrom.addDays(3), 12), 5, 0, 1.25},
                {"RC-WO4", 2, 1, at(kFrom.addDays(3), 12), 99, 0, 0},
                {"RC-WO5", 1, 2, at(kTo.addDays(1), 0), 99, 0, 0}};
    // In the range, trade 1 has RC-WO1 and RC-WO2, while RC-WO5 closes at the first moment after
    // it. Trade 2 has only RC-WO3, because RC-WO4 is not in status 2.
    for (const auto &w : work)
        TestDb::insert(db, "base_workorders",
                       {{"WorkorderNo", w.no},
                        {"DateReceived", at(kFrom.addDays(-40), 8)},
                        {"WorkType", 3},
                        {"WOTrade", w.trade},
                        {"WorkStatus", w.status},
                        {"ActDateEnd", w.closed},
                        {"WOLaborCost", w.labour},
                        {"WODICost", w.direct},
                        {"WOPartCost", w.part}});
}

// The date options every ranged report takes, in ISO form.
QStringList range()
{
    return {"--from", kFrom.toString(Qt::ISODate), "--to", kTo.toString(Qt::ISODate)};
}

} // namespace

// The stock, purchasing and cost reports of the centre, written by karv-admin report and read back
// from the PDF, against the same question asked of the database directly.
class TestReportCentreStock : public QObject
{
    Q_OBJECT
private slots:

    // The data rows come from TestDb::engineData, and QFETCH reads the engine from the "engine"
    // column.
    void movementsOfOnePartTakeTheLastDaysLateOne_data() { TestDb::engineData(); }
    void movementsOfOnePartTakeTheLastDaysLateOne();
    void stockTakeListOfOneBinInBothLanguages_data() { TestDb::engineData(); }
    void stockTakeListOfOneBinInBothLanguages();
    void turnoverOverOneDayDividesByOneDay_data() { TestDb::engineData(); }
    void turnoverOverOneDayDividesByOneDay();
    void ordersByDeliveryStatusFindEitherLanguage_data() { TestDb::engineData(); }
    void ordersByDeliveryStatusFindEitherLanguage();
    void costPerTradeOfTheOrdersClosedInTheRange_data() { TestDb::engineData(); }
    void costPerTradeOfTheOrdersClosedInTheRange();

private:
    // The target is cached per engine, so the fixture is inserted only once even though several
    // slots use it.
    DemoTarget &target(const QString &engine) { return m_demo.target(engine); }
    // Runs the report; the PDF's text (simplified), or a failure.
    QString write(const DemoTarget &t, const QString &engine, const QStringList &args, qint64 *rows = nullptr)
    {
        // simplified() turns each run of whitespace into one space, so columns read as "a b c". A
        // failed run gives an empty text, and any contains check then fails.
        return m_demo.report(t, engine, args, rows).simplified();
    }
    // The name "reports_stock" names this test's connections and its schema on the test server.
    // The DemoTargets destructor drops that schema.
    DemoTargets m_demo{QStringLiteral("reports_stock"), addFixture};
};

void TestReportCentreStock::movementsOfOnePartTakeTheLastDaysLateOne()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    // The issues of the part whose day lies in the range, by the day part of the stored time.
    const auto dialect = Dialect::forDatabase(t.db);
    // The day part of the stored time is compared, so LASTDAY at 17:30 on kTo is in the range,
    // while DAYAFTER at midnight of the next day is not.
    const QString where = QStringLiteral(" FROM wo_issue WHERE StockNo = 'RC-P1' AND %1 BETWEEN :a AND :b")
                              .arg(dialect->dayOf(QStringLiteral("DateIssue")));
    const QVariantMap days{{":a", DbTime::text(kFrom)}, {":b", DbTime::text(kTo)}};
    const int expected = TestDb::count(t.db, QStringLiteral("SELECT COUNT(*)") + where, days);
    // Worked through: (2 + 3) × 1.15 = 5.75, which is the amount expected after "Total: 5.00".
    const double amount =
        TestDb::scalar(t.db, QStringLiteral("SELECT SUM(QtyIssue * Price3)") + where, days).toDouble();
    QCOMPARE(expected, 2);

    qint64 rows = 0;
    const QString text = write(t, engine, QStringList{"53", "--part", "RC-P1"} + range(), &rows);
    QCOMPARE(rows, qint64(expected));
    QVERIFY2(text.contains("LASTDAY") && text.contains("FIRSTDAY"), qPrintable(text));
    QVERIFY(!text.contains("DAYAFTER"));
    QVERIFY(text.contains("Part: RC-P1 Part RC-P1"));
    // Quantity and amount totalled in fixed point.
    QVERIFY2(text.contains(QStringLiteral("Total: 5.00 %1").arg(amount, 0, 'f', 2)), qPrintable(text));

    // A report of one part needs the part.
    const AdminTool::Run r = admin(QStringList{"report", "53"} + t.where + range() +
                                       QStringList{"--out", QDir(m_demo.folder()).filePath("none.pdf")},
                                   {}, t.env);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("needs --part"), r.err.constData());
}

void TestReportCentreStock::stockTakeListOfOneBinInBothLanguages()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    // The active parts of the bin, by the text the parts store.
    const QStringList expected =
        TestDb::column(t.db, SqlStatement("SELECT StockNo FROM base_stockcode WHERE Location = 'Z-99-1' AND "
                                          "Status = 'A' ORDER BY StockNo"));
    // RC-P3 is left out because it is inactive, and RC-P4 because it lies in bin Z-99-2.
    QCOMPARE(expected, (QStringList{"RC-P1", "RC-P2"}));
    for (const QString &lang : {QStringLiteral("en"), QStringLiteral("cn")}) {
        qint64 rows = 0;
        // Both languages must list the same two parts with the same stock figures.
        const QString text = write(t, engine, {"61", "--part-location", "Z-99-1", "--lang", lang}, &rows);
        QCOMPARE(rows, qint64(expected.size()));
        for (const QString &no : expected)
            QVERIFY2(text.contains(no), qPrintable(no));
        QVERIFY(!text.contains("RC-P3"));
        QVERIFY(!text.contains("RC-P4"));
        // RC-P1: 20 received, 10 issued, 1 returned.
        QVERIFY2(text.contains("RC-P1 Part RC-P1 EA 11.00"), qPrintable(text));
        // The Chinese run must show the Chinese title and labels and no English column word.
        if (lang == QLatin1String("cn")) {
            for (const char *word : {"按库位盘点清单", "库位： Z-99-1", "实盘数", "盘点人："})
                QVERIFY2(text.contains(QString::fromUtf8(word)), word);
            QVERIFY(!text.contains("Counted"));
        } else {
            QVERIFY(text.contains("Stock Take List by Location Report"));
            QVERIFY(text.contains("Part Location: Z-99-1"));
        }
    }
}

void TestReportCentreStock::turnoverOverOneDayDividesByOneDay()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    const QString day = kTo.toString(Qt::ISODate);
    qint64 rows = 0;
    const QString text = write(t, engine, {"88", "--from", day, "--to", day}, &rows);
    // One row, because RC-P1 is the only part with a movement on kTo.
    QCOMPARE(rows, qint64(1));
    // On the day: 3 issued at 17:30, 1 returned. Balance over the day 1 - 3 = -2; a month 2 x 30, a
    // year 2 x 365.
    QVERIFY2(text.contains(
                 QStringLiteral("RC-P1 Part RC-P1 EA 0.00 1.00 3.00 0.00 -2.00 60.00 730.00 %1").arg(day)),
             qPrintable(text));
    // A range whose start and end are the same day counts as one day. The 60.00 and 730.00 above
    // follow from dividing by 1.
    QVERIFY(text.contains("Days: 1"));
}

void TestReportCentreStock::ordersByDeliveryStatusFindEitherLanguage()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    // The upper bound is the start of the day after kTo, so RC-PO2 at 17:30 on kTo counts and
    // RC-PO4 at that midnight does not. RC-PO3 has a different status. That leaves 2.
    const int expected = TestDb::count(
        t.db,
        "SELECT COUNT(*) FROM wo_PurchaseOrder WHERE DStatus IN ('Partial Delivery', '部分交货') "
        "AND OrderDate >= :a AND OrderDate < :b",
        {{":a", DbTime::text(kFrom)}, {":b", DbTime::text(kTo.addDays(1))}});
    QCOMPARE(expected, 2);
    // Either status word chosen must find both orders, whichever seat wrote them.
    for (const char *chosen : {"Partial Delivery", "部分交货"}) {
        qint64 rows = 0;
        const QString text =
            write(t, engine, QStringList{"90", "--status", QString::fromUtf8(chosen)} + range(), &rows);
        QCOMPARE(rows, qint64(expected));
        QVERIFY(text.contains("RC-PO1") && text.contains("RC-PO2"));
        QVERIFY(!text.contains("RC-PO3") && !text.contains("RC-PO4"));
        // Shown in the report's language whoever wrote it.
        QVERIFY(!text.contains(QStringLiteral("部分交货")));
        // Two orders at 100.25 each give 200.50.
        QVERIFY2(text.contains("Total: 200.50"), qPrintable(text));
    }
    // With --lang cn, the status is shown in Chinese even though it was chosen in English.
    const QString chinese =
        write(t, engine, QStringList{"90", "--status", "Partial Delivery", "--lang", "cn"} + range());
    QVERIFY(!chinese.contains("Partial Delivery"));
    QVERIFY2(chinese.contains(QStringLiteral("交货状态： 部分交货")), qPrintable(chinese));

    // The receive report counts a line received under either language's word, and the cancellation.
    const QString lines = write(t, engine, QStringList{"77"} + range());
    QVERIFY2(lines.contains("RC-P2 Part RC-P2 EA 10.00 6.00 1.00 3.00"), qPrintable(lines));
}

void TestReportCentreStock::costPerTradeOfTheOrdersClosedInTheRange()
{
    QFETCH(QString, engine);
    DemoTarget &t = target(engine);
    // Closed orders are those in status 2, with the same half-open range as the purchase orders.
    QSqlQuery q = execStatement(
        t.db,
        SqlStatement("SELECT COUNT(*), SUM(WOLaborCost), SUM(WODICost), SUM(WOPartCost) FROM base_workorders "
                     "WHERE WorkStatus = 2 AND ActDateEnd >= :a AND ActDateEnd < :b")
            .bind(":a", DbTime::text(kFrom))
            .bind(":b", DbTime::text(kTo.addDays(1))));
    QVERIFY(q.next());
    // The three are RC-WO1, RC-WO2 and RC-WO3.
    QCOMPARE(q.value(0).toInt(), 3);
    auto money = [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); };
    // Worked through: 15.2 labour + 0.4 direct + 4.85 parts = 20.45.
    const double total = q.value(1).toDouble() + q.value(2).toDouble() + q.value(3).toDouble();
    qint64 rows = 0;
    const QString text = write(t, engine, QStringList{"87"} + range(), &rows);
    // One row per trade, so two rows for trades 1 and 2.
    QCOMPARE(rows, qint64(2));
    // Trade 1: two orders, 10.2 labour, 0.4 direct, 3.6 parts.
    QVERIFY2(text.contains("2 10.20 0.40 3.60 14.20"), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Total: 3 %1 %2 %3 %4")
                               .arg(money(q.value(1)), money(q.value(2)), money(q.value(3)),
                                    QString::number(total, 'f', 2))),
             qPrintable(text));
}

// The class is declared in this .cpp with Q_OBJECT, so the generated .moc file must be included
// here.
QTEST_MAIN(TestReportCentreStock)
#include "tst_reportcentre_stock.moc"
