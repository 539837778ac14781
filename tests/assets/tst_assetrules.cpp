/*
 * Qt Test suite that checks the asset rules against a seeded fixture database. The rules covered
 * are warranty status and checks, parent and child links, transfers, history cost totals, the
 * location and asset tree, list search filters and the printed maintenance history report. Most
 * tests run once per database engine through TestDb::engineData and open a fresh fixture with
 * open(engine). Results are checked by reading rows and counts back with SQL. failUpdatesOf makes
 * one asset's update fail so the tests can show that a failed change writes nothing. The report
 * test sets the shared connection, and cleanup clears it after every test.
 */
#include "AssetFixture.h"

#include "assets/rules/AssetRules.h"
#include "assets/rules/AssetSearch.h"
#include "assets/rules/AssetTree.h"
#include "data/Company.h"
#include "data/DbError.h"
#include "data/SharedConnection.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/AssetHistoryReport.h"
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace AssetFixture;

// QFETCH needs AssetListFilter registered as a metatype so it can be a test data column.
Q_DECLARE_METATYPE(AssetListFilter)

namespace
{

// The first column of the statement's rows, sorted.
QStringList assetsOf(QSqlDatabase db, const SqlStatement &st)
{
    QStringList out = TestDb::column(db, st);
    // Sorting makes the comparison independent of the row order the engine returns.
    out.sort();
    return out;
}

// The tree as indented lines: "L1[Line One]", " P[Asset P]", "  C1[Asset C1]" …
QStringList outline(const AssetTree &tree)
{
    QStringList lines;
    // Held in a std::function so the lambda can call itself by reference. It walks depth first,
    // parent before children, adding one leading space per level: root L1 prints at depth 0 and
    // its asset P as " P[Asset P]".
    std::function<void(int, int)> walk = [&](int node, int depth) {
        lines << QString(depth, QLatin1Char(' ')) + tree.node(node).text();
        for (int child : tree.node(node).children)
            walk(child, depth + 1);
    };
    for (int root : tree.roots())
        walk(root, 0);
    return lines;
}

bool hasLine(const QString &text, const QString &pattern)
{
    // MultilineOption lets ^ and $ match at every line break of the extracted PDF text, so a
    // pattern can pin a whole printed row.
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

} // namespace

class TestAssetRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs cleanup after each test function; resetting to a default QSqlDatabase keeps the
    // connection set by the report test from leaking into later tests.
    void cleanup() { setSharedConnection(QSqlDatabase()); }

    void warrantyStatusAndDateCheck_data();
    void warrantyStatusAndDateCheck();
    void childRefusalsComeInOrder_data() { TestDb::engineData(); }
    void childRefusalsComeInOrder();
    void relationshipChangeThatFailsLeavesNothing_data() { TestDb::engineData(); }
    void relationshipChangeThatFailsLeavesNothing();
    void transferMovesEveryDescendantAndRecordsTheFirstLevel_data() { TestDb::engineData(); }
    void transferMovesEveryDescendantAndRecordsTheFirstLevel();
    void transferUnderNewParentRelinksAndKeepsThePreviousParent_data() { TestDb::engineData(); }
    void transferUnderNewParentRelinksAndKeepsThePreviousParent();
    void refusedTransfersWriteNothing_data() { TestDb::engineData(); }
    void refusedTransfersWriteNothing();
    void transferThatFailsMidwayLeavesNoPartialRows_data() { TestDb::engineData(); }
    void transferThatFailsMidwayLeavesNoPartialRows();
    void historyTotalsCountEmptyCostsAsZero_data() { TestDb::engineData(); }
    void historyTotalsCountEmptyCostsAsZero();
    void treeShowsEveryLevelUnderItsLocation_data() { TestDb::engineData(); }
    void treeShowsEveryLevelUnderItsLocation();
    void treeHidesAnAssetWhoseParentIsMissing();
    void assetListSearch_data();
    void assetListSearch();
    void maintenanceHistoryReportPrintsGroupsAndTotals_data() { TestDb::engineData(); }
    void maintenanceHistoryReportPrintsGroupsAndTotals();
};

void TestAssetRules::warrantyStatusAndDateCheck_data()
{
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<int>("expiryOffset"); // days from today; 99 = blank
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("check");
    // The enum values are stored as ints because the column is typed int.
    const int ok = int(WarrantyCheck::Ok), early = int(WarrantyCheck::ExpiryBeforeToday),
              late = int(WarrantyCheck::ExpiryAfterToday);
    // A warranty (kind 1) that expired yesterday reports Expired and fails the check as before
    // today.
    QTest::newRow("warranty, yesterday") << QVariant(1) << -1 << "Expired" << early;
    QTest::newRow("warranty, tomorrow") << QVariant(1) << 1 << "Active" << ok;
    // Expiry equal to today still counts as Active, so the boundary day is not expired.
    QTest::newRow("contract, today") << QVariant(2) << 0 << "Active" << ok;
    QTest::newRow("contract, no expiry") << QVariant(2) << 99 << "Active" << ok;
    // Kind 3 with a future expiry gets no status text and fails the check as after today; with a
    // past expiry it passes.
    QTest::newRow("expired kind, tomorrow") << QVariant(3) << 1 << "" << late;
    QTest::newRow("expired kind, yesterday") << QVariant(3) << -1 << "Expired" << ok;
    // With no kind, the status follows the date alone and the check always passes.
    QTest::newRow("no kind, yesterday") << QVariant() << -1 << "Expired" << ok;
    QTest::newRow("no kind, no expiry") << QVariant() << 99 << "" << ok;
}

void TestAssetRules::warrantyStatusAndDateCheck()
{
    QFETCH(QVariant, kind);
    QFETCH(int, expiryOffset);
    QFETCH(QString, status);
    QFETCH(int, check);
    // Offset 99 becomes an invalid QDate, standing for a blank expiry; -1 becomes yesterday.
    const QDate expiry = expiryOffset == 99 ? QDate() : today().addDays(expiryOffset);
    QCOMPARE(AssetRules::warrantyStatus(kind, expiry, today()), status);
    QCOMPARE(int(AssetRules::checkWarranty(kind, expiry, today())), check);
}

void TestAssetRules::childRefusalsComeInOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    AssetRules rules(db);
    struct Case {
        const char *parent, *child, *key, *detail;
    };
    // Rows run from the first refusal in order: an empty or same child, then an unknown child,
    // then a child that already has a parent (found as "c1" against C1 under P), then a child that
    // is itself a parent, then a pair already linked. The last row is accepted, with an empty key
    // and detail.
    const Case cases[] = {
        {"S", "", "MESSAGE_CHOOSESIBINGASSETS", ""},
        {"S", "S", "MESSAGE_CHOOSESIBINGASSETS", ""},
        {"S", "NOPE", "MESSAGE_ASSETSNOTEXISTS", ""},
        {"S", "c1", "MESSAGE_ISCHILDASSETS", "P"}, // a second parent, whatever the letter case
        {"S", "Q", "MESSAGE_ISPARENTASSETS", "Q"},
        {"Q", "R", "MESSAGE_ISCHILDASSETS", "Q"},
        {"P", "S", "", ""},
    };
    for (const Case &c : cases) {
        QString detail;
        QCOMPARE(rules.checkNewChild(c.parent, c.child, &detail), QString::fromLatin1(c.key));
        QCOMPARE(detail, QString::fromLatin1(c.detail));
    }
    // Count taken before the refused add, so the next lines prove addChild throws without
    // inserting a link row.
    const int links = count(db, "SELECT COUNT(*) FROM dict_assetsibling");
    QVERIFY_THROWS_EXCEPTION(DbError, rules.addChild("S", "Q"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assetsibling"), links);

    // An accepted add also writes the parent into the child's Parent column in base_assets.
    rules.addChild("P", "S");
    QCOMPARE(text(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'S'"), QStringLiteral("P"));
    QCOMPARE(rules.children("P"), (QStringList{"C1", "C2", "S"}));
    // Removing the link sets Parent back to NULL, and parentOf then returns an empty string.
    rules.removeChild("P", "S");
    QVERIFY(TestDb::scalar(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'S'").isNull());
    QCOMPARE(rules.parentOf("S"), QString());
}

void TestAssetRules::relationshipChangeThatFailsLeavesNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    // The update of S's Parent now fails, so the test checks that the link row inserted alongside
    // it is rolled back too.
    failUpdatesOf(db, engine, "S");
    QVERIFY_THROWS_EXCEPTION(DbError, AssetRules(db).addChild("P", "S"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assetsibling WHERE Sibling = 'S'"), 0);
    QCOMPARE(AssetRules(db).children("P"), (QStringList{"C1", "C2"}));
}

void TestAssetRules::transferMovesEveryDescendantAndRecordsTheFirstLevel()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    AssetRules rules(db);
    // descendants returns the whole subtree, grandchild G1 included, not just the direct children.
    QCOMPARE(rules.descendants("P"), (QStringList{"C1", "C2", "G1"}));
    // The fields are asset P, new location L2, no new parent and a remark, with the last flag true
    // so every descendant moves along.
    rules.transfer({"P", "L2", {}, "Line rebuilt", true});

    for (const char *a : {"P", "C1", "G1", "C2"})
        QCOMPARE(locationOf(db, a), QStringLiteral("L2"));
    // An asset placed elsewhere on purpose stays where it is.
    QCOMPARE(locationOf(db, "R"), QStringLiteral("L3"));
    // Three rows: P and its two children. G1 moves but gets no transfer row, because only the
    // first level below the asset is recorded.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assettransfer"), 3);
    for (const char *a : {"P", "C1", "C2"}) {
        // The window from today up to the next day keeps the check true whatever time of day
        // TransDate holds.
        QCOMPARE(count(db,
                       "SELECT COUNT(*) FROM dict_assettransfer WHERE CAssetNo = :a AND PLoc = 'L1' "
                       "AND Remarks = 'Line rebuilt' AND TransDate >= :d AND TransDate < :next",
                       {{":a", a}, {":d", DbTime::value(today())}, {":next", DbTime::dayAfter(today())}}),
                 1);
    }
    // Without a new parent, the existing links stay as they were.
    QCOMPARE(rules.children("P"), (QStringList{"C1", "C2"}));
    QCOMPARE(rules.children("C1"), QStringList{"G1"});

    // Children that do not follow stay behind.
    rules.transfer({"C1", "L3", {}, {}, false});
    // With the flag false only C1 moves; G1 stays at L2 and gets no transfer row.
    QCOMPARE(locationOf(db, "C1"), QStringLiteral("L3"));
    QCOMPARE(locationOf(db, "G1"), QStringLiteral("L2"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assettransfer WHERE CAssetNo = 'G1'"), 0);
}

void TestAssetRules::transferUnderNewParentRelinksAndKeepsThePreviousParent()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    AssetRules rules(db);
    // The choices at L3 for C1: R only (not C1 itself, not its own child).
    QCOMPARE(assetsOf(db, AssetRules::parentChoices("C1", "L3")), QStringList{"R"});
    // P has no choices at L1 because every other asset there is its own descendant.
    QCOMPARE(assetsOf(db, AssetRules::parentChoices("P", "L1")), QStringList{});

    // Giving R as new parent relinks C1 from P to R, moves G1 with it, and writes one row holding
    // the previous parent's number and description and the old location L1.
    rules.transfer({"C1", "L3", "R", "To the store", true});
    QCOMPARE(rules.parentOf("C1"), QStringLiteral("R"));
    QCOMPARE(text(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'C1'"), QStringLiteral("R"));
    QCOMPARE(rules.children("P"), QStringList{"C2"});
    QCOMPARE(locationOf(db, "C1"), QStringLiteral("L3"));
    QCOMPARE(locationOf(db, "G1"), QStringLiteral("L3"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assettransfer"), 1);
    QCOMPARE(text(db, "SELECT PAssetNo || '/' || PAssetDesc || '/' || PLoc FROM dict_assettransfer "
                      "WHERE CAssetNo = 'C1'"),
             QStringLiteral("P/Asset P/L1"));

    // A top asset moved under a parent: no previous parent on its row.
    rules.transfer({"S", "L3", "C1", {}, true});
    // S had no parent, so its row leaves PAssetNo NULL but still records its old location L2.
    QCOMPARE(rules.children("C1"), (QStringList{"G1", "S"}));
    QVERIFY(TestDb::scalar(db, "SELECT PAssetNo FROM dict_assettransfer WHERE CAssetNo = 'S'").isNull());
    QCOMPARE(text(db, "SELECT PLoc FROM dict_assettransfer WHERE CAssetNo = 'S'"), QStringLiteral("L2"));
}

void TestAssetRules::refusedTransfersWriteNothing()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    AssetRules rules(db);
    const struct {
        AssetTransfer t;
        const char *key;
    } cases[] = {
        {{"P", "", {}, {}, true}, "MESSAGE_SELECTNEWLOCATION"},
        {{"P", "NOWHERE", {}, {}, true}, "MESSAGE_LOCATIONNOTEXISTS"},
        {{"P", "L2", "R", {}, true}, "MESSAGE_SELECTCORRECTASSETS"},  // R stands at L3
        {{"P", "L1", "G1", {}, true}, "MESSAGE_SELECTCORRECTASSETS"}, // its own grandchild
        {{"P", "L1", "P", {}, true}, "MESSAGE_SELECTCORRECTASSETS"},
        {{"NOPE", "L1", {}, {}, true}, "MESSAGE_ASSETSNOTEXISTS"},
    };
    // Each refusal is checked twice: checkTransfer returns the message key, and transfer throws
    // DbError instead of writing.
    for (const auto &c : cases) {
        QCOMPARE(rules.checkTransfer(c.t), QString::fromLatin1(c.key));
        QVERIFY_THROWS_EXCEPTION(DbError, rules.transfer(c.t));
    }
    // After all six refusals there are no rows, P still stands at L1, and G1's link is untouched.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assettransfer"), 0);
    QCOMPARE(locationOf(db, "P"), QStringLiteral("L1"));
    QCOMPARE(rules.parentOf("G1"), QStringLiteral("C1"));
}

void TestAssetRules::transferThatFailsMidwayLeavesNoPartialRows()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    failUpdatesOf(db, engine, "G1"); // the grandchild's move fails after everything else was written
    // Moving C1 under S with its children writes the transfer row and the new link before the
    // grandchild's move fails, so the checks below prove that all of it is rolled back.
    QVERIFY_THROWS_EXCEPTION(DbError, AssetRules(db).transfer({"C1", "L2", "S", "x", true}));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assettransfer"), 0);
    QCOMPARE(locationOf(db, "C1"), QStringLiteral("L1"));
    QCOMPARE(AssetRules(db).parentOf("C1"), QStringLiteral("P"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_assetsibling WHERE AssetNo = 'S'"), 0);
}

void TestAssetRules::historyTotalsCountEmptyCostsAsZero()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    AssetRules rules(db);
    const AssetHistoryTotals p = rules.historyTotals("P");
    // From the fixture orders for P, grandTotal is part 5.00 + direct issue 0.00 + labour 10.00 =
    // 15.00; the empty direct issue cost counts as 0.
    QCOMPARE(p.partCost.toString(2), QStringLiteral("5.00"));
    QCOMPARE(p.directIssueCost.toString(2), QStringLiteral("0.00"));
    QCOMPARE(p.labourCost.toString(2), QStringLiteral("10.00"));
    QCOMPARE(p.grandTotal.toString(2), QStringLiteral("15.00"));
    QCOMPARE(p.manHours, 2.5);
    // P's history statement lists only W1 and W2.
    QCOMPARE(assetsOf(db, AssetRules::historyStatement("P")), (QStringList{"W1", "W2"}));
    QCOMPARE(rules.historyTotals("C1").grandTotal.toString(2), QStringLiteral("7.00"));
    // LE has no orders, so every total is zero rather than empty.
    QCOMPARE(rules.historyTotals("LE").grandTotal.toString(2), QStringLiteral("0.00"));
}

void TestAssetRules::treeShowsEveryLevelUnderItsLocation()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    // Locations are roots, each holding its top assets, with children nested one level deeper. R
    // shows under its parent Q at L2 even though its own location is L3.
    const QStringList expected{"L1[Line One]",   " P[Asset P]",  "  C1[Asset C1]", "   G1[Asset G1]",
                               "  C2[Asset C2]", "L2[Line Two]", " Q[Asset Q]",    "  R[Asset R]",
                               " S[Asset S]",    "L3[Store]",    "LE[Empty Bay]"};
    AssetTree tree;
    tree.load(db);
    QCOMPARE(outline(tree), expected);
    // LE is a location with no assets, so its node has no children.
    QVERIFY(tree.node(tree.find("LE", true)).children.isEmpty());
    // Built again from scratch: each location once.
    tree.load(db);
    QCOMPARE(outline(tree), expected);
    // The key is the text before the first '[', so brackets inside the description do not matter.
    QCOMPARE(AssetTree::keyOfText("C1[Asset [old] C1]"), QStringLiteral("C1"));
}

void TestAssetRules::treeHidesAnAssetWhoseParentIsMissing()
{
    AssetTree tree;
    // A's parent GONE does not exist, so A is hidden and so is its child C. D's location L9 is
    // unknown. E is listed before its parent F but still nests under it.
    tree.assemble({{"L1", "One"}, {"L2", "Two"}}, {{"A", "orphan", "L1", "GONE", true},
                                                   {"B", "top", "L1", {}, false},
                                                   {"C", "child of orphan", "L2", "A", true},
                                                   {"D", "nowhere", "L9", {}, false},
                                                   {"E", "deep", "L2", "F", true},
                                                   {"F", "top of chain", "L2", {}, false}});
    QCOMPARE(outline(tree), (QStringList{"L1[One]", " B[top]", "L2[Two]", " F[top of chain]", "  E[deep]"}));
    // Hidden assets cannot be found, and find returns -1 for them.
    QCOMPARE(tree.find("A"), -1);
    QCOMPARE(tree.find("C"), -1);
}

void TestAssetRules::assetListSearch_data()
{
    // The first callback adds the filter and expected-assets columns, and the second adds the
    // named cases through row.
    TestDb::engineData(
        [] {
            QTest::addColumn<AssetListFilter>("filter");
            QTest::addColumn<QStringList>("assets");
        },
        [](const TestDb::EngineRow &row) {
            const QDate d(2024, 3, 15);
            AssetListFilter f;
            row("all") << f << QStringList{"C1", "C2", "G1", "P", "Q", "R", "S"};
            // A blank start leaves the range open. Ending on the 15th still takes P, set to 23:30
            // that day in assetListSearch, and leaves out C1 at midnight on the 16th.
            f.commissioned = {QDate(), d};
            row("commissioned up to a late time of the end day") << f << QStringList{"P"};
            f.commissioned = {d, d};
            row("commissioned on that day") << f << QStringList{"P"};
            f.commissioned = {d.addDays(1), QDate()};
            row("commissioned from the next day") << f << QStringList{"C1"};
            f = {};
            // G1's expiry of 2024-03-01 falls within 30 days either side of the 15th.
            f.warrantyExpiry = {d.addDays(-30), d.addDays(30)};
            row("warranty range") << f << QStringList{"G1"};
            f = {};
            // "c" matches anywhere in the number and ignores case, giving C1 and C2.
            f.assetNo = "c";
            row("number anywhere, any case") << f << QStringList{"C1", "C2"};
            f = {};
            // The match is on the description of the asset's own location. R sits under Q in the
            // tree but stands at L3, so it is not listed.
            f.locationDescription = "TWO";
            row("location description") << f << QStringList{"Q", "S"};
            // f is not reset, so these combine with the location filter. Q is in PUMP but has
            // status 3, which leaves S.
            f.statuses = {"1"};
            f.categories = {"PUMP", "MOTOR"};
            row("ticked keys") << f << QStringList{"S"};
            f = {};
            f.statuses = {"2", "3"};
            row("ticked statuses") << f << QStringList{"G1", "Q"};
            f = {};
            // Both the contractor and the employee are matched by name. C1 shares the contractor
            // S1 ("FixIt Ltd") but has no employee set, so only C2 passes.
            f.contractor = "Fix";
            f.employee = "tom";
            row("contractor and employee names") << f << QStringList{"C2"};
            f = {};
            // The quote and SQL text must reach the query as a bound value. No asset matches, and
            // the query must still run.
            f.assetDescription = "O'Brien %' OR 1=1 --";
            row("text is only ever a value") << f << QStringList{};
        });
}

void TestAssetRules::assetListSearch()
{
    QFETCH(QString, engine);
    QFETCH(AssetListFilter, filter);
    QFETCH(QStringList, assets);
    QSqlDatabase db = open(engine);
    QSqlQuery q(db);
    // Binds each named value, then fails the test with the driver's error text if the statement
    // does not run.
    const auto exec = [&](const QString &sql, const QVariantMap &b) {
        q.prepare(sql);
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            q.bindValue(it.key(), it.value());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    };
    // P at 23:30 on the 15th and C1 at midnight on the 16th give the commissioned rows their
    // boundary cases.
    exec("UPDATE base_assets SET DateAcquired = :d WHERE AssetNumber = 'P'",
         {{":d", DbTime::value(QDateTime(QDate(2024, 3, 15), QTime(23, 30)))}});
    exec("UPDATE base_assets SET DateAcquired = :d WHERE AssetNumber = 'C1'",
         {{":d", DbTime::value(QDateTime(QDate(2024, 3, 16), QTime(0, 0)))}});
    exec("UPDATE base_assets SET Warranty_ContractExpiry = :d, Status = 2 WHERE AssetNumber = 'G1'",
         {{":d", DbTime::value(QDate(2024, 3, 1))}});
    TestDb::insert(db, "dict_assetcategories", {{"AssetCatCode", "PUMP"}, {"AssetCategory", "Pumps"}});
    TestDb::insert(db, "dict_suppliers", {{"SupplierNo", "S1"}, {"SupplierName", "FixIt Ltd"}});
    exec("UPDATE base_assets SET AssetCatCode = 'PUMP' WHERE AssetNumber IN ('S', 'Q')", {});
    exec("UPDATE base_assets SET Status = 3 WHERE AssetNumber = 'Q'", {});
    exec("UPDATE base_assets SET Contractor = 'S1', EmployeeNo = 'T1' WHERE AssetNumber = 'C2'", {});
    exec("UPDATE base_assets SET Contractor = 'S1' WHERE AssetNumber = 'C1'", {});
    QCOMPARE(assetsOf(db, AssetSearch::assetList(filter)), assets);
}

void TestAssetRules::maintenanceHistoryReportPrintsGroupsAndTotals()
{
    QFETCH(QString, engine);
    QSqlDatabase db = open(engine);
    // W5 adds a third order to P inside the May range, printed with the total 1.75.
    order(db, "W5", "P", 2, 1.25, none(), 0.5, QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
    // W6 has no costs, and its problem text is longer than the report prints.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "W6"},
                    {"AssetNo", "P"},
                    {"WorkStatus", 2},
                    {"ProblemDescription", QString(120, QLatin1Char('x')) + "TAILTEXT"},
                    {"ActDateEnd", DbTime::value(QDate(2024, 5, 12))}});
    // The report reads its rows over the shared connection, as the screen that prints it does.
    setSharedConnection(db);
    // The company name is global state read by the report header.
    CompanyInfo.CompName = QStringLiteral("Harbour Works");
    QTemporaryDir dir;
    const QString file = dir.filePath("history.pdf");
    const QDateTime printed(QDate(2024, 6, 15), QTime(10, 5, 7));

    // Empty asset means every asset. The fixed print time makes the DateTime line predictable.
    auto all = AssetHistoryReport::build({}, {QDate(2024, 5, 1), QDate(2024, 5, 31)}, printed);
    QVERIFY(renderReportToPdf(*all, file) >= 1);
    QString t = pdfText(file);
    QVERIFY2(t.contains("Asset Maintenance History"), qPrintable(t));
    QVERIFY(t.contains("Harbour Works"));
    QVERIFY2(hasLine(t, "2024-05-01\\s+--\\s+2024-05-31"), qPrintable(t));
    QVERIFY(hasLine(t, "DateTime:\\s+2024-06-15 10:05:07"));
    QVERIFY(hasLine(t, "Asset No:\\s+P\\b"));
    // Running numbers per asset; empty costs print as zero and still add up.
    QVERIFY(hasLine(t, "^\\s*1\\s+W1\\b.*10\\.00\\s+5\\.00\\s+15\\.00\\s*$"));
    QVERIFY(hasLine(t, "^\\s*2\\s+W2\\b.*0\\.00\\s+0\\.00\\s+0\\.00\\s*$"));
    QVERIFY(hasLine(t, "^\\s*3\\s+W5\\b.*1\\.25\\s+0\\.50\\s+1\\.75\\s*$"));
    QVERIFY(hasLine(t, "^\\s*1\\s+W4\\b.*4\\.00\\s+3\\.00\\s+7\\.00\\s*$"));
    // P's total is 15.00 + 0.00 + 1.75 = 16.75. With 7.00 for the other asset, the grand total is
    // 23.75.
    QVERIFY(hasLine(t, "Asset Total:\\s+16\\.75"));
    QVERIFY(hasLine(t, "Asset Total:\\s+7\\.00"));
    QVERIFY(hasLine(t, "Grand Total:\\s+23\\.75"));
    QVERIFY(hasLine(t, "Page :\\s+1\\b"));
    QVERIFY(!t.contains("W3"));       // open orders are not history
    QVERIFY(!t.contains("TAILTEXT")); // the problem is cut to three lines
    QVERIFY(t.contains("xxxxxxxxxx"));

    // One asset over every date: the range line says so.
    auto one = AssetHistoryReport::build("S", {}, printed);
    // The report for S alone over all dates holds only W4, so its grand total matches the 7.00
    // asset total above.
    QVERIFY(renderReportToPdf(*one, file) >= 1);
    t = pdfText(file);
    QVERIFY2(hasLine(t, "Date Range:\\s+All dates"), qPrintable(t));
    // A range with one side blank prints "--" in place of the missing date.
    QCOMPARE(AssetHistoryReport::rangeText({QDate(2026, 1, 5), {}}), QString("2026-01-05  --"));
    QCOMPARE(AssetHistoryReport::rangeText({{}, QDate(2026, 2, 1)}), QString("--  2026-02-01"));
    QVERIFY(!t.contains("W1"));
    QVERIFY(hasLine(t, "Grand Total:\\s+7\\.00"));
}

QTEST_MAIN(TestAssetRules)
#include "tst_assetrules.moc"
