/*
 * Checks StockCodeRules and the material reports against small databases built by helpers that
 * insert one part, one movement or one purchase order at a time. Receipts, issues, returns and
 * adjustments land on the 1st, 2nd, 3rd and 4th of March 2024 at 09:00, so the tests set figures
 * only through quantities and levels. The report test points the shared connection at its database
 * and renders two reports to PDF before reading their text back. cleanup resets the shared
 * connection after each test.
 */
#include "data/Company.h"
#include "data/DbTime.h"
#include "data/SharedConnection.h"
#include "data/SqlExec.h"
#include "inventory/rules/StockCodeRules.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/MaterialPrint.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using StockCodeRules::Priority;

namespace
{
QVariant day(int d)
{
    return DbTime::value(QDateTime(QDate(2024, 3, d), QTime(9, 0)));
}

// minLevel, reorder and maxLevel go to MinLevel, Minimun and MaxLevel; an empty QVariant leaves
// the column null, which the proposal cases use.
void part(QSqlDatabase db, const QString &no, const QVariant &minLevel = QVariant(),
          const QVariant &reorder = QVariant(), const QVariant &maxLevel = QVariant(),
          const QString &description = QString())
{
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", no},
                    {"StockDescription", description.isEmpty() ? QStringLiteral("Part ") + no : description},
                    {"MinLevel", minLevel},
                    {"Minimun", reorder},
                    {"MaxLevel", maxLevel}});
}

void receive(QSqlDatabase db, const QString &no, double qty, double price = 2)
{
    TestDb::insert(db, QStringLiteral("wo_receive"),
                   {{"Stockcode", no}, {"Date", day(1)}, {"QtyRec", qty}, {"Price1", price}});
}
void issue(QSqlDatabase db, const QString &no, double qty)
{
    TestDb::insert(db, QStringLiteral("wo_issue"),
                   {{"StockNo", no}, {"DateIssue", day(2)}, {"QtyIssue", qty}, {"Price3", 2}});
}
void giveBack(QSqlDatabase db, const QString &no, double qty)
{
    TestDb::insert(db, QStringLiteral("wo_return"),
                   {{"StockNo", no}, {"Date", day(3)}, {"Qty", qty}, {"RetPrice", 2}});
}
void adjust(QSqlDatabase db, const QString &no, double qty)
{
    TestDb::insert(db, QStringLiteral("wo_adjustment"),
                   {{"StockNo", no}, {"Date", day(4)}, {"QtyAdj", qty}, {"Price4", 2}, {"Person", "Li"}});
}

// An order for the part with `ordered`, of which `received` came in.
void order(QSqlDatabase db, const QString &po, const QString &no, double ordered, double received)
{
    TestDb::insert(db, QStringLiteral("wo_PurchaseOrder"), {{"PONo", po}, {"Date", day(1)}});
    TestDb::insert(
        db, QStringLiteral("po_POInv"),
        {{"PONo", po}, {"PartNo", no}, {"Qty", ordered}, {"UnitPrice", 3}, {"TotalPrice", ordered * 3}});
    if (received > 0) {
        // The POId lookup uses only the order number, so each order must have a single line, as
        // every call here gives it.
        const QVariant line =
            TestDb::scalar(db, QStringLiteral("SELECT POId FROM po_POInv WHERE PONo = :po"), {{":po", po}});
        TestDb::insert(db, QStringLiteral("dict_trans"),
                       {{"PONO", po},
                        {"POItemId", line},
                        {"Qty", received},
                        {"PartNo", no},
                        {"DirectOrPart", 0},
                        {"PODR", 0},
                        {"Status", "Received"}});
    }
}

// StockNo -> row of a statement's result.
QHash<QString, QVariantMap> rowsByPart(QSqlDatabase db, const SqlStatement &st)
{
    // Field names are lower-cased so lookups do not depend on the case each engine reports; the
    // key is column 0, which the callers expect to hold the part number.
    QHash<QString, QVariantMap> rows;
    QSqlQuery q = execStatement(db, st);
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i).toLower(), q.value(i));
        rows.insert(q.value(0).toString(), row);
    }
    return rows;
}

} // namespace

class TestStockCodeRules : public QObject
{
    Q_OBJECT
private slots:
    // Clears the shared connection the report test sets, so no later test reads through a database
    // that no longer exists.
    void cleanup() { setSharedConnection(QSqlDatabase()); }

    void totalsAndBalanceComeFromTheFourMovementTables_data() { TestDb::engineData(); }
    void totalsAndBalanceComeFromTheFourMovementTables();
    void proposalsSortPartsByTheirLevels_data() { TestDb::engineData(); }
    void proposalsSortPartsByTheirLevels();
    void searchesMatchAnywhereAndKeysIgnoreCase_data() { TestDb::engineData(); }
    void searchesMatchAnywhereAndKeysIgnoreCase();
    void reportsPrintTheProposalAndThePartHistory_data() { TestDb::engineData(); }
    void reportsPrintTheProposalAndThePartHistory();
};

void TestStockCodeRules::totalsAndBalanceComeFromTheFourMovementTables()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    part(db, QStringLiteral("P1"));
    part(db, QStringLiteral("P2"));
    part(db, QStringLiteral("IDLE"));
    receive(db, QStringLiteral("P1"), 6);
    receive(db, QStringLiteral("P1"), 4);
    issue(db, QStringLiteral("P1"), 4);
    giveBack(db, QStringLiteral("P1"), 1);
    adjust(db, QStringLiteral("P1"), -2);
    receive(db, QStringLiteral("P2"), 3); // another part's rows do not count

    // Lowercase p1 finds P1. The balance is received - issued + returned + adjusted: 10 - 4 + 1 -
    // 2 = 5.
    const StockCodeRules::StockTotals t = StockCodeRules::totals(db, QStringLiteral("p1"));
    QCOMPARE(t.received.toDouble(), 10.0);
    QCOMPARE(t.issued.toDouble(), 4.0);
    QCOMPARE(t.returned.toDouble(), 1.0);
    QCOMPARE(t.adjusted.toDouble(), -2.0);
    QCOMPARE(t.balance().toDouble(), 5.0);

    // No movements, or no such part at all: every figure 0.
    for (const char *no : {"IDLE", "NOSUCH"}) {
        const StockCodeRules::StockTotals z = StockCodeRules::totals(db, QLatin1String(no));
        QVERIFY(z.received.isZero() && z.issued.isZero() && z.returned.isZero() && z.adjusted.isZero());
        QVERIFY(StockCodeRules::quantityOnOrder(db, QLatin1String(no)).isZero());
    }

    // On order: what was ordered and not yet received, over the open lines.
    order(db, QStringLiteral("PO1"), QStringLiteral("P1"), 10, 4);
    order(db, QStringLiteral("PO2"), QStringLiteral("P1"), 5, 0);
    order(db, QStringLiteral("PO3"), QStringLiteral("P2"), 2, 2);
    // Open lines only: PO1 still owes 10 - 4 = 6 and PO2 all 5, giving 11; P2's line came in full
    // and adds nothing.
    QCOMPARE(StockCodeRules::quantityOnOrder(db, QStringLiteral("P1")).toDouble(), 11.0);
    QVERIFY(StockCodeRules::quantityOnOrder(db, QStringLiteral("P2")).isZero());
}

void TestStockCodeRules::proposalsSortPartsByTheirLevels()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    struct Case {
        const char *no;
        QVariant minLevel, reorder, maxLevel;
        double balance;
        const char *list; // "high", "normal" or ""
    };
    const QVariant none;
    // High means a balance at or under the minimum, normal means above it but at or under the
    // reorder level. NO-LEVELS and NULL-LEVELS are on neither list although their balance is -5.
    const Case cases[] = {
        {"AT-MIN", 2, 5, 10, 2, "high"},
        {"ABOVE-MIN", 2, 5, 10, 3, "normal"},
        {"AT-REORDER", 2, 5, 10, 5, "normal"},
        {"ABOVE-REORDER", 2, 5, 10, 6, ""},
        {"NO-LEVELS", 0, 0, 0, -5, ""},
        {"NULL-LEVELS", none, none, none, -5, ""},
        {"ONLY-REORDER", none, 5, none, 2, "normal"}, // an empty minimum counts as 0
        {"NO-MAX", 2, 5, 0, 1, "high"},               // advised quantity then negative
        {"NEGATIVE", 0, 3, 8, -1, "high"},
    };
    for (const Case &c : cases) {
        part(db, QLatin1String(c.no), c.minLevel, c.reorder, c.maxLevel);
        // The adjustment alone sets the balance, since these parts have no other movements; a zero
        // balance needs no row.
        if (c.balance != 0)
            adjust(db, QLatin1String(c.no), c.balance);
    }
    // The open order on AT-MIN makes its pendingpo Yes; the fully received order on ABOVE-MIN
    // leaves it No.
    order(db, QStringLiteral("PO1"), QStringLiteral("AT-MIN"), 8, 0);
    order(db, QStringLiteral("PO2"), QStringLiteral("ABOVE-MIN"), 8, 8); // fully received: not pending

    const auto high = rowsByPart(db, StockCodeRules::proposal(Priority::High));
    const auto normal = rowsByPart(db, StockCodeRules::proposal(Priority::Normal));
    for (const Case &c : cases) {
        const QString no = QLatin1String(c.no);
        QCOMPARE(high.contains(no), QByteArray(c.list) == "high");
        QCOMPARE(normal.contains(no), QByteArray(c.list) == "normal");
        // A part on neither list is skipped once both contains checks have passed.
        const auto &rows = high.contains(no) ? high : normal;
        if (!rows.contains(no))
            continue;
        const QVariantMap &r = rows[no];
        QCOMPARE(r.value("balance").toDouble(), c.balance);
        // The advised quantity is maxLevel - balance, e.g. AT-MIN 10 - 2 = 8 and NO-MAX 0 - 1 =
        // -1.
        QCOMPARE(r.value("reorder").toDouble(), c.maxLevel.toDouble() - c.balance);
        QCOMPARE(r.value("pendingpo").toString(),
                 no == QLatin1String("AT-MIN") ? QStringLiteral("Yes") : QStringLiteral("No"));
        // The high list carries a minlevel column and the normal list a minimun column.
        QVERIFY(r.contains(rows == high ? "minlevel" : "minimun"));
    }
}

void TestStockCodeRules::searchesMatchAnywhereAndKeysIgnoreCase()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    part(db, QStringLiteral("BRG-6205"), {}, {}, {}, QStringLiteral("Ball bearing"));
    part(db, QStringLiteral("ABRG-1"), {}, {}, {}, QStringLiteral("Bearing housing"));
    part(db, QStringLiteral("SEAL-32"), {}, {}, {}, QStringLiteral("Mechanical seal"));
    receive(db, QStringLiteral("SEAL-32"), 7);

    const auto numbers = [&](const SqlStatement &st) {
        QStringList out;
        QSqlQuery q = execStatement(db, st);
        while (q.next())
            out << q.value(QStringLiteral("StockNo")).toString();
        return out;
    };
    // Empty filters list every part, sorted by StockNo.
    QCOMPARE(numbers(StockCodeRules::partSearch(QString(), QString())),
             (QStringList{"ABRG-1", "BRG-6205", "SEAL-32"}));
    // brg matches inside ABRG-1 as well as at the start of BRG-6205, ignoring case.
    QCOMPARE(numbers(StockCodeRules::partSearch(QStringLiteral("brg"), QString())),
             (QStringList{"ABRG-1", "BRG-6205"}));
    // Both filters must match: only BRG-6205 has ball in its description.
    QCOMPARE(numbers(StockCodeRules::partSearch(QStringLiteral("brg"), QStringLiteral("ball"))),
             QStringList{"BRG-6205"});
    // Quotes and wildcards of the user's text are text, not SQL.
    QVERIFY(numbers(StockCodeRules::partSearch(QStringLiteral("' OR 1=1 --"), QString())).isEmpty());

    // partList gives PartNo and the balance from the movements, here the single receipt of 7.
    QSqlQuery q = execStatement(db, StockCodeRules::partList(QString(), QStringLiteral("SEAL")));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("PartNo")).toString(), QStringLiteral("SEAL-32"));
    QCOMPARE(q.value(QStringLiteral("Balance")).toDouble(), 7.0);
    QVERIFY(!q.next());

    // An exact key match that ignores case: seal-32 exists, but SEAL, only part of the key, does
    // not.
    QVERIFY(StockCodeRules::partExists(db, QStringLiteral("seal-32")));
    QVERIFY(!StockCodeRules::partExists(db, QStringLiteral("SEAL")));
}

void TestStockCodeRules::reportsPrintTheProposalAndThePartHistory()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // The reports read their rows over the shared connection, as the screen that prints them does.
    setSharedConnection(db);
    // The company name set here is expected on the printed proposal.
    CompanyInfo.CompName = QStringLiteral("Harbour Works");
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S1"}, {"SupplierName", "Acme Bearings"}});
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "PRD"}, {"DepartmentDescription", "Production"}});
    // BRG-6205 ends at 4 + 1 - 3 = 2, equal to its minimum of 2, so it is on the high list.
    // SEAL-32 holds 3, above its minimum 1 and its reorder level 2, so it is on neither list.
    part(db, QStringLiteral("BRG-6205"), 2, 5, 10, QStringLiteral("Ball bearing 6205"));
    part(db, QStringLiteral("SEAL-32"), 1, 2, 4, QStringLiteral("Mechanical seal"));
    TestDb::insert(
        db, QStringLiteral("wo_receive"),
        {{"Stockcode", "BRG-6205"}, {"Date", day(1)}, {"Vendor", "S1"}, {"QtyRec", 4}, {"Price1", 6.5}});
    TestDb::insert(
        db, QStringLiteral("wo_receive"),
        {{"Stockcode", "BRG-6205"}, {"Date", day(5)}, {"Vendor", "S1"}, {"QtyRec", 1}, {"Price1", 7}});
    TestDb::insert(
        db, QStringLiteral("wo_issue"),
        {{"StockNo", "BRG-6205"}, {"DateIssue", day(2)}, {"Dept", "PRD"}, {"QtyIssue", 3}, {"Price3", 6.5}});
    receive(db, QStringLiteral("SEAL-32"), 3);
    QTemporaryDir dir;
    // A fixed print time makes the DateTime line on the report predictable.
    const QDateTime printed(QDate(2024, 3, 20), QTime(14, 5, 9));

    const QString proposalFile = dir.filePath(QStringLiteral("proposal.pdf"));
    // The test expects renderReportToPdf to return 1 for a rendered file.
    QVERIFY(renderReportToPdf(*MaterialPrint::proposalReport(Priority::High, printed), proposalFile) == 1);
    const QString proposal = pdfText(proposalFile);
    QVERIFY2(proposal.contains(QLatin1String("Purchase Proposal Report (High Priority)")),
             qPrintable(proposal));
    // Minimum and balance 2, maximum 10, advised 10 - 2 = 8, no open order; the gaps between
    // columns vary in the extracted text, hence the + after each space.
    QVERIFY(proposal.contains(
        QRegularExpression(QStringLiteral("BRG-6205 +Ball bearing 6205 +2.00 +2.00 +10.00 +8.00 +No"))));
    QVERIFY(!proposal.contains(QLatin1String("SEAL-32")));
    QVERIFY(proposal.contains(QLatin1String("Harbour Works")));
    QVERIFY(proposal.contains(QRegularExpression(QStringLiteral("DateTime: +2024-03-20 14:05:09"))));

    const QString historyFile = dir.filePath(QStringLiteral("history.pdf"));
    QVERIFY(renderReportToPdf(*MaterialPrint::partHistoryReport(QStringLiteral("BRG-6205"), printed),
                              historyFile) == 1);
    const QString history = pdfText(historyFile);
    QVERIFY2(history.contains(QLatin1String("Part Transaction History")), qPrintable(history));
    for (const char *heading : {"Part Receive", "Part Issue", "Part Return", "Part Adjustment"})
        QVERIFY(history.contains(QLatin1String(heading)));
    // Receipt lines are numbered from 1 and show the supplier's name in place of S1, with total =
    // quantity × price: 4 × 6.50 = 26.00, then 1 × 7.00 = 7.00.
    QVERIFY(history.contains(
        QRegularExpression(QStringLiteral("1 +2024-03-01 +Acme Bearings +4.00 +6.50 +26.00"))));
    QVERIFY(history.contains(
        QRegularExpression(QStringLiteral("2 +2024-03-05 +Acme Bearings +1.00 +7.00 +7.00"))));
    // The issue shows the department's description instead of PRD: 3 × 6.50 = 19.50.
    QVERIFY(
        history.contains(QRegularExpression(QStringLiteral("1 +2024-03-02 +Production +3.00 +6.50 +19.50"))));
    // Only the named part's movements are printed.
    QVERIFY(!history.contains(QLatin1String("SEAL-32")));
}

QTEST_MAIN(TestStockCodeRules)
#include "tst_stockcoderules.moc"
