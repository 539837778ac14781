/*
 * Tests the import path from file to database. CsvReader and XlsxReader turn a file into a
 * TableFile of header, rows and file row numbers, and Importer::run checks those rows against an
 * ImportKind and writes them. Each database test runs once per engine on a database from
 * TestDb::create, seeds what the file refers to, and compares refusals as "row column key" lines.
 * A run with any refusal, and any dry run, is expected to write nothing. Imported stock movements
 * are also checked to match the same movements entered through the stock service.
 */
#include "assets/rules/AssetRules.h"
#include "data/DbTime.h"
#include "import/CsvReader.h"
#include "import/ImportKinds.h"
#include "import/Importer.h"
#include "import/XlsxReader.h"
#include "inventory/rules/StockCodeRules.h"
#include "inventory/rules/StockMovements.h"
#include "pm/rules/MeterRules.h"
#include "pm/rules/PMScheduleRules.h"
#include "support/TestDb.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Looks up an import kind by name and returns a reference, so tests can pass kind("assets")
// straight to Importer::run.
const ImportKind &kind(const char *name)
{
    const ImportKind *k = ImportKinds::find(QLatin1String(name));
    Q_ASSERT(k);
    return *k;
}

// Parses text held in memory, with no file or encoding step.
TableFile csv(const QString &text)
{
    return CsvReader::parse(text);
}

// "row column key" of each refusal, for comparing with a list.
QStringList refusals(const ImportOutcome &out)
{
    QStringList lines;
    for (const ImportRefusal &r : out.refusals)
        lines << QStringLiteral("%1 %2 %3").arg(r.row).arg(r.column, r.key);
    return lines;
}

void location(QSqlDatabase db, const QString &no)
{
    // The description is "Loc " plus the number, enough to satisfy a required description.
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", no}, {"LocationDescription", "Loc " + no}});
}

int rows(QSqlDatabase db, const QString &table)
{
    return TestDb::count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void csvQuotingSeparatorsAndRowNumbers_data();
    void csvQuotingSeparatorsAndRowNumbers();
    void encodingsAreDetected();
    void workbookAsCalcSavesIt();
    void gb18030FileWithChineseHeadersImports_data() { TestDb::engineData(); }
    void gb18030FileWithChineseHeadersImports();
    void templateFilledAndImportedReadsBack_data() { TestDb::engineData(); }
    void templateFilledAndImportedReadsBack();
    void oneBadRowKeepsEveryRowOut_data() { TestDb::engineData(); }
    void oneBadRowKeepsEveryRowOut();
    void parentsInAnyOrderBuildTheHierarchy_data() { TestDb::engineData(); }
    void parentsInAnyOrderBuildTheHierarchy();
    void stockMovementsMatchTheStockService_data() { TestDb::engineData(); }
    void stockMovementsMatchTheStockService();
    void pmTaskRowsMakeOneTaskWithItsLines_data() { TestDb::engineData(); }
    void pmTaskRowsMakeOneTaskWithItsLines();
    void employeesWithRightsAndListsByText_data() { TestDb::engineData(); }
    void employeesWithRightsAndListsByText();
    void schedulesOfEveryKindTakeTheScreensDates_data() { TestDb::engineData(); }
    void schedulesOfEveryKindTakeTheScreensDates();
    void metersOfBothTypesAsTheEditorSavesThem_data() { TestDb::engineData(); }
    void metersOfBothTypesAsTheEditorSavesThem();
};

void TestImport::csvQuotingSeparatorsAndRowNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("lastRow");
    QTest::addColumn<int>("lastRowNumber");
    QTest::newRow("comma, quoted comma, quote and line break")
        << QStringLiteral("A,B,C\r\n1,\"x, \"\"y\"\"\",\"two\nlines\"\r\n2,z,w\r\n")
        << QStringList{"A", "B", "C"} << QStringList{"2", "z", "w"} << 4;
    QTest::newRow("semicolon, blank line skipped, no final break")
        << QStringLiteral("A;B\n1;2,5\n\n;\n3;4") << QStringList{"A", "B"} << QStringList{"3", "4"} << 5;
    // With tab as the separator, "B, C" stays a single header.
    QTest::newRow("tab") << QStringLiteral("A\tB, C\n1\t2") << QStringList{"A", "B, C"}
                         << QStringList{"1", "2"} << 2;
}

void TestImport::csvQuotingSeparatorsAndRowNumbers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, header);
    QFETCH(QStringList, lastRow);
    QFETCH(int, lastRowNumber);
    const TableFile t = csv(text);
    QCOMPARE(t.header, header);
    QCOMPARE(t.rows.last(), lastRow);
    QCOMPARE(t.rowNumbers.last(), lastRowNumber);
    // Only the first case has two rows under three headers. Its quoted field must come back with
    // the doubled quotes made single.
    if (t.rows.size() == 2 && t.header.size() == 3)
        QCOMPARE(t.rows.first().at(1), QStringLiteral("x, \"y\""));
}

void TestImport::encodingsAreDetected()
{
    const QString text = QStringLiteral("LocationNo,位置说明\nL1,锅炉房\n");
    QStringEncoder gb("GB18030");
    QVERIFY(gb.isValid());
    const QByteArray gbBytes = gb.encode(text);
    // These bytes are not valid UTF-8, and detection names GB18030.
    QCOMPARE(CsvReader::detectEncoding(gbBytes), QStringLiteral("GB18030"));
    QCOMPARE(CsvReader::decode(gbBytes, QStringLiteral("GB18030")), text);
    // The name gbk is accepted too, and these characters decode the same under it.
    QCOMPARE(CsvReader::decode(gbBytes, QStringLiteral("gbk")), text);
    // A UTF-8 byte-order mark in front; detection sees it and decoding drops it, so the text
    // compares equal.
    const QByteArray bom = "\xEF\xBB\xBF" + text.toUtf8();
    QCOMPARE(CsvReader::detectEncoding(bom), QStringLiteral("UTF-8"));
    QCOMPARE(CsvReader::decode(bom, CsvReader::detectEncoding(bom)), text);
    QCOMPARE(CsvReader::detectEncoding(text.toUtf8()), QStringLiteral("UTF-8"));
    // GB18030 bytes are no UTF-8 text: asked for as UTF-8 they are refused, not garbled.
    QVERIFY_THROWS_EXCEPTION(TableFileError, CsvReader::decode(gbBytes, QStringLiteral("UTF-8")));
    // An encoding name that is not known is refused with the same exception.
    QVERIFY_THROWS_EXCEPTION(TableFileError, CsvReader::decode(gbBytes, QStringLiteral("no-such-code")));
}

void TestImport::workbookAsCalcSavesIt()
{
    // KARV_IMPORT_FIXTURES is a macro holding the fixture folder's path.
    const QString path = QStringLiteral(KARV_IMPORT_FIXTURES "/calc-saved.xlsx");
    QCOMPARE(XlsxReader::sheetNames(path), (QStringList{"Assets", "Locations"}));
    const TableFile t = XlsxReader::read(path);
    QCOMPARE(t.header, (QStringList{"AssetNumber", "资产说明", "LocationNo", "DateAcquired", "PurchasePrice",
                                    "Parent"}));
    QCOMPARE(t.rows.size(), 3);
    // Shared string, rich text, custom date style, number, inline string.
    QCOMPARE(t.rows.at(0), (QStringList{"X-1", "Feed pump", "L-1", "2024-03-15", "1200.5", "X-2"}));
    // A number as text, phonetic runs left out, a built-in date style with a time; a skipped row 4.
    QCOMPARE(t.rows.at(1).mid(0, 4), (QStringList{"1001", "离心泵", "L-1", "2024-03-15 12:00:00"}));
    // Row 4 of the sheet is empty and yields no row, so the numbers jump from 3 to 5.
    QCOMPARE(t.rowNumbers, (QVector<int>{2, 3, 5}));
    // The sheet is named in lower case and still found, so sheet names match regardless of case.
    const TableFile locations = XlsxReader::read(path, QStringLiteral("locations"));
    QCOMPARE(locations.rows.first(), (QStringList{"L-1", "Pump house"}));
    QVERIFY_THROWS_EXCEPTION(TableFileError, XlsxReader::read(path, QStringLiteral("Nope")));
    // A file that is not a workbook at all is refused with TableFileError.
    QVERIFY_THROWS_EXCEPTION(TableFileError,
                             XlsxReader::read(QStringLiteral(KARV_IMPORT_FIXTURES "/../CMakeLists.txt")));
}

void TestImport::gb18030FileWithChineseHeadersImports()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loc.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QStringEncoder gb("GB18030");
    // Chinese headers and a full-width comma inside a quoted field. The file is written as
    // GB18030, which CsvReader::read must detect on its own.
    f.write(gb.encode(QStringLiteral("位置编号,位置说明\r\nL-1,锅炉房\r\nl-2,\"水泵房，一号\"\r\n")));
    f.close();
    const ImportOutcome out = Importer::run(db, kind("locations"), CsvReader::read(path));
    QVERIFY2(out.refusals.isEmpty(), qPrintable(refusals(out).join('\n')));
    QVERIFY(out.written);
    QCOMPARE(
        TestDb::column(db, SqlStatement("SELECT LocationDescription FROM dict_location ORDER BY LocationNo")),
        (QStringList{"锅炉房", "水泵房，一号"}));
}

void TestImport::templateFilledAndImportedReadsBack()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "MNT"}, {"DepartmentDescription", "M"}});
    QTemporaryDir dir;
    // Locations through a CSV template, assets through a workbook one.
    const QString locPath = dir.filePath(QStringLiteral("locations.csv"));
    ImportKinds::writeTemplate(kind("locations"), locPath);
    // A CSV template also gets a companion file describing its columns, named after the template
    // with .columns.csv.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("locations.columns.csv"))));
    TableFile loc = CsvReader::read(locPath);
    QCOMPARE(loc.header.first(), QStringLiteral("LocationNo"));
    // The template holds one example row under the header.
    QCOMPARE(loc.rows.size(), 1); // the example
    // The department is given in lower case. The query below reads back MNT, the stored key's own
    // spelling.
    loc.rows.first()[2] = QStringLiteral("mnt");
    QVERIFY(Importer::run(db, kind("locations"), loc).written);
    // L-100 is the example row's location number.
    QCOMPARE(TestDb::scalar(db, "SELECT deptno FROM dict_location WHERE LocationNo = 'L-100'").toString(),
             QStringLiteral("MNT"));

    const QString assetPath = dir.filePath(QStringLiteral("assets.xlsx"));
    ImportKinds::writeTemplate(kind("assets"), assetPath);
    // A workbook template has a data sheet named after the kind and a second sheet named Columns.
    QCOMPARE(XlsxReader::sheetNames(assetPath), (QStringList{"assets", "Columns"}));
    const TableFile described = XlsxReader::read(assetPath, QStringLiteral("Columns"));
    // Each row of the Columns sheet begins with the column name and its Chinese label.
    QCOMPARE(described.rows.first().mid(0, 2), (QStringList{"AssetNumber", "资产编号"}));
    TableFile assets = XlsxReader::read(assetPath);
    QCOMPARE(assets.header.size(), kind("assets").columns.size());
    const int date = int(assets.header.indexOf(QStringLiteral("DateAcquired")));
    const int price = int(assets.header.indexOf(QStringLiteral("PurchasePrice")));
    const int status = int(assets.header.indexOf(QStringLiteral("Status")));
    // The example's date and price read back as text in these forms.
    QCOMPARE(assets.rows.first().at(date), QStringLiteral("2024-03-15"));
    QCOMPARE(assets.rows.first().at(price), QStringLiteral("1200.5"));
    assets.rows.first()[status] = QStringLiteral("1");
    const ImportOutcome out = Importer::run(db, kind("assets"), assets);
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    QCOMPARE(DbTime::toDate(
                 TestDb::scalar(db, "SELECT DateAcquired FROM base_assets WHERE AssetNumber = 'P-101'")),
             QDate(2024, 3, 15));
    QCOMPARE(
        TestDb::scalar(db, "SELECT PurchasePrice FROM base_assets WHERE AssetNumber = 'P-101'").toDouble(),
        1200.5);
    QCOMPARE(TestDb::scalar(db, "SELECT Status FROM base_assets WHERE AssetNumber = 'P-101'").toInt(), 1);
    // The same file again: every number exists now.
    QCOMPARE(refusals(Importer::run(db, kind("assets"), assets)),
             QStringList{"2 AssetNumber MESSAGE_DATAHASEXISTS"});
}

void TestImport::oneBadRowKeepsEveryRowOut()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    location(db, QStringLiteral("L-1"));
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "OLD"}, {"AssetDescription", "Old"}, {"LocationNo", "L-1"}});
    const QString tooLong(51, QLatin1Char('x'));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Row 2 is good. Rows 3 to 11 each fail one rule: unknown location, a number stored as OLD,
    // A-1 repeated, 30 February, an oversized life, an unknown category, a 51-character number, an
    // empty description and a warranty ending yesterday. Row 12 is good, with its location in
    // lower case.
    const TableFile file = csv(QStringLiteral("AssetNumber,AssetDescription,LocationNo,DateAcquired,EstLife,"
                                              "AssetCatCode,Warranty_Contract,Warranty_ContractExpiry\n"
                                              "A-1,Good,L-1,2024-01-31,5,,,\n"
                                              "A-2,Unknown place,L-9,,,,,\n"
                                              "old,Number taken,L-1,,,,,\n"
                                              "A-1,Twice in the file,L-1,,,,,\n"
                                              "A-5,No such day,L-1,2024-02-30,,,,\n"
                                              "A-6,Too big,L-1,,99999999999,,,\n"
                                              "A-7,No category,L-1,,,PUMPS,,\n"
                                              "%1,Too long,L-1,,,,,\n"
                                              "A-9,,L-1,,,,,\n"
                                              "A-10,Cover ran out,L-1,,,,1,%2\n"
                                              "A-11,Good too,l-1,2024-01-31,,,,\n")
                                   .arg(tooLong, yesterday));
    // The refusals are the same for a dry run and a real one. Neither writes, because one bad row
    // keeps the good rows out as well.
    for (bool dryRun : {true, false}) {
        ImportOptions o;
        o.dryRun = dryRun;
        const ImportOutcome out = Importer::run(db, kind("assets"), file, o);
        QCOMPARE(
            refusals(out),
            (QStringList{"3 LocationNo MESSAGE_ERROR_DATAHASMAIN", "4 AssetNumber MESSAGE_DATAHASEXISTS",
                         "5 AssetNumber MESSAGE_DATAHASEXISTS", "6 DateAcquired MESSAGE_PLEASEINPUTDATE",
                         "7 EstLife MESSAGE_INPUT_OUTOFRANGE", "8 AssetCatCode MESSAGE_ERROR_DATAHASMAIN",
                         "9 AssetNumber MESSAGE_ERROR_DATALARGELEN", "10 AssetDescription MESSAGE_NEEDDATA",
                         "11 Warranty_ContractExpiry MESSAGE_DATESHOULDLARGER"}));
        // The refusal of the repeated A-1 names the row where it first appeared.
        QCOMPARE(out.refusals.at(2).detail, QStringLiteral("row 2"));
        QVERIFY(!out.written);
        QCOMPARE(rows(db, QStringLiteral("base_assets")), 1);
    }
    // A header the kind does not know is refused before any row is read.
    const ImportOutcome header =
        Importer::run(db, kind("locations"), csv(QStringLiteral("LocationNo,Colour\nL-5,red\n")));
    QCOMPARE(refusals(header), (QStringList{"1 Colour MESSAGE_IMPORT_UNKNOWNCOLUMN",
                                            "1 LocationDescription MESSAGE_IMPORT_COLUMNMISSING"}));
    // A dry run of good rows writes nothing either.
    ImportOptions dry;
    dry.dryRun = true;
    const ImportOutcome good = Importer::run(
        db, kind("locations"), csv(QStringLiteral("LocationNo,LocationDescription\nL-5,Five\n")), dry);
    QVERIFY(good.refusals.isEmpty());
    QVERIFY(!good.written);
    // Only L-1, seeded at the start of the test, is in the table.
    QCOMPARE(rows(db, QStringLiteral("dict_location")), 1);
}

void TestImport::parentsInAnyOrderBuildTheHierarchy()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    location(db, QStringLiteral("L-1"));
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "PLANT"}, {"AssetDescription", "Plant"}, {"LocationNo", "L-1"}});
    // Grandchild first, then its parent, then the top, which hangs under an asset already stored.
    const ImportOutcome out =
        Importer::run(db, kind("assets"),
                      csv(QStringLiteral("AssetNumber,AssetDescription,LocationNo,Parent\n"
                                         "G,Grandchild,L-1,c\n"
                                         "C,Child,L-1,T\n"
                                         "T,Top,L-1,plant\n"
                                         "S,Single,L-1,\n")));
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    AssetRules rules(db);
    // All three imported assets come back under the stored PLANT.
    QCOMPARE(rules.descendants(QStringLiteral("PLANT")), (QStringList{"C", "G", "T"}));
    QCOMPARE(rules.parentOf(QStringLiteral("G")), QStringLiteral("C"));
    QCOMPARE(rules.parentOf(QStringLiteral("T")), QStringLiteral("PLANT"));
    QCOMPARE(TestDb::scalar(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'G'").toString(),
             QStringLiteral("C"));
    // An empty parent cell is stored as NULL, not as an empty string.
    QVERIFY(TestDb::scalar(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'S'").isNull());

    // A loop, a parent nowhere and an asset its own parent are refused at the rows that name them.
    const ImportOutcome bad =
        Importer::run(db, kind("assets"),
                      csv(QStringLiteral("AssetNumber,AssetDescription,LocationNo,Parent\n"
                                         "X,X,L-1,Y\n"
                                         "Y,Y,L-1,X\n"
                                         "Z,Z,L-1,NOWHERE\n"
                                         "W,W,L-1,w\n")));
    // X and Y name each other, and W names itself through w. All three are loops. NOWHERE exists
    // in neither the file nor the table.
    QCOMPARE(refusals(bad),
             (QStringList{"2 Parent MESSAGE_IMPORT_PARENTLOOP", "3 Parent MESSAGE_IMPORT_PARENTLOOP",
                          "4 Parent MESSAGE_ERROR_DATAHASMAIN", "5 Parent MESSAGE_IMPORT_PARENTLOOP"}));
    // PLANT plus the four assets of the first import. The second import added none.
    QCOMPARE(rows(db, QStringLiteral("base_assets")), 5);
}

void TestImport::stockMovementsMatchTheStockService()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("dict_suppliers"),
                   {{"SupplierNo", "S-1"}, {"SupplierName", "Supplier"}});
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D-1"}, {"DepartmentDescription", "D"}});
    // The clerk's Adjustment of -1 goes with the adjustment row that the run as E-1 below imports.
    // The later run without an employee has its adjustment refused.
    TestDb::insert(db, QStringLiteral("base_employees"),
                   {{"EmployeeNO", "E-1"}, {"FirstName", "Clerk"}, {"Adjustment", -1}});
    // The parts come in through their own import: the imported ones and their twins entered by hand.
    const ImportOutcome parts =
        Importer::run(db, kind("parts"),
                      csv(QStringLiteral("StockNo;StockDescription;AN;MaxLevel;Price2\n"
                                         "A-imp;A;No;20;\"1,250.5\"\nB-imp;B;否;;12,5\n"
                                         "A-svc;A;No;20;\nB-svc;B;no;;\n")));
    QVERIFY2(parts.written, qPrintable(refusals(parts).join('\n')));
    // No in English or Chinese, in any case, is stored as 0.
    QCOMPARE(TestDb::scalar(db, "SELECT AN FROM base_stockcode WHERE StockNo = 'B-imp'").toInt(), 0);
    // Commas grouping thousands, and a decimal comma as a semicolon-separated file has it.
    QCOMPARE(TestDb::scalar(db, "SELECT Price2 FROM base_stockcode WHERE StockNo = 'A-imp'").toDouble(),
             1250.5);
    QCOMPARE(TestDb::scalar(db, "SELECT Price2 FROM base_stockcode WHERE StockNo = 'B-imp'").toDouble(),
             12.5);

    // For A-imp the quantities are +10, +5, −4, +1, −2 and +2, a balance of 12, as checked below.
    // B-imp gets one receipt of 3.
    const QString moves = QStringLiteral("StockNo,Date,Kind,Quantity,UnitPrice,Department,Vendor,Remarks\n"
                                         "A-imp,2024-03-01,receipt,10,5,,S-1,opening\n"
                                         "A-imp,2024-03-02,入库,5,8,,,\n"
                                         "A-imp,2024-03-03,issue,4,,D-1,,\n"
                                         "A-imp,2024-03-04,return,1,,D-1,,\n"
                                         "A-imp,2024-03-05,adjustment,-2,,,,count\n"
                                         "B-imp,2024-03-05,receipt,3,2.5,,,\n"
                                         "A-imp,2024-03-06,receipt,2,7.333,,,\n");
    ImportOptions as;
    as.asEmployee = QStringLiteral("E-1");
    const ImportOutcome out = Importer::run(db, kind("stock-movements"), csv(moves), as);
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));

    using namespace StockMovements;
    // Enters one receipt through the stock service, giving the -svc twin the same movement as an
    // import row.
    const auto receipt = [&](const char *no, int day, double qty, double price, const char *vendor = "") {
        Receipt r;
        r.stockNo = QLatin1String(no);
        r.date = QDate(2024, 3, day);
        r.quantity = Money::fromDouble(qty);
        r.price = Money::fromDouble(price);
        r.vendor = QLatin1String(vendor);
        receive(db, r);
    };
    receipt("A-svc", 1, 10, 5, "S-1");
    receipt("A-svc", 2, 5, 8);
    Issue is;
    is.stockNo = QStringLiteral("A-svc");
    is.date = QDate(2024, 3, 3);
    is.department = QStringLiteral("D-1");
    is.quantity = Money::fromDouble(4);
    issue(db, is);
    Return ret;
    ret.stockNo = QStringLiteral("A-svc");
    ret.date = QDate(2024, 3, 4);
    ret.department = QStringLiteral("D-1");
    ret.quantity = Money::fromDouble(1);
    returnToStock(db, ret);
    Adjustment adj;
    adj.stockNo = QStringLiteral("A-svc");
    adj.date = QDate(2024, 3, 5);
    adj.quantity = Money::fromDouble(-2);
    adj.authorised = true;
    adjust(db, adj);
    receipt("B-svc", 5, 3, 2.5);
    receipt("A-svc", 6, 2, 7.333);

    for (const char *p : {"A", "B"}) {
        const QString imp = QLatin1String(p) + QStringLiteral("-imp"),
                      svc = QLatin1String(p) + QStringLiteral("-svc");
        QCOMPARE(StockCodeRules::totals(db, imp).balance(), StockCodeRules::totals(db, svc).balance());
        // Equal average prices show the import priced receipts, issues and returns the same way as
        // the service.
        QCOMPARE(TestDb::scalar(db, "SELECT AvgPrice FROM base_stockcode WHERE StockNo = :n", {{":n", imp}})
                     .toDouble(),
                 TestDb::scalar(db, "SELECT AvgPrice FROM base_stockcode WHERE StockNo = :n", {{":n", svc}})
                     .toDouble());
    }
    QCOMPARE(StockCodeRules::totals(db, QStringLiteral("A-imp")).balance(), Money::fromDouble(12));

    // One issue past the balance, an unknown kind and an adjustment without the right: nothing is kept.
    const int before = rows(db, QStringLiteral("wo_receive"));
    // Row 2 is a valid receipt. Row 3 issues 100 from a balance of 3, plus 1 if row 2 were
    // counted. Row 4's kind is not known. Row 5 is an adjustment with no employee, so it has no
    // right.
    const ImportOutcome refused =
        Importer::run(db, kind("stock-movements"),
                      csv(QStringLiteral("StockNo,Date,Kind,Quantity,UnitPrice,Department\n"
                                         "B-imp,2024-03-07,receipt,1,3,\n"
                                         "B-imp,2024-03-07,issue,100,,D-1\n"
                                         "B-imp,2024-03-07,transfer,1,,\n"
                                         "B-imp,2024-03-07,adjustment,1,,\n")));
    QCOMPARE(refusals(refused),
             (QStringList{"3 Quantity MESSAGE_BALANCECANTBELOWZEROR", "4 Kind MESSAGE_IMPORT_UNKNOWNMOVEMENT",
                          "5 Kind MESSAGE_NOAHTHORISE"}));
    QVERIFY(!refused.written);
    // No receipt was kept, not even the valid one on row 2.
    QCOMPARE(rows(db, QStringLiteral("wo_receive")), before);
}

void TestImport::pmTaskRowsMakeOneTaskWithItsLines()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("base_stockcode"), {{"StockNo", "SEAL"}, {"StockDescription", "Seal"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "E-1"}, {"FirstName", "Tech"}});
    // The task's own columns on one row of it, its lines on any; another task in between.
    const ImportOutcome out =
        Importer::run(db, kind("pm-tasks"),
                      csv(QStringLiteral("ChecklistNo,CheckListName,EstimatedLaborHours,StepNo,"
                                         "StepDescription,PartNo,PartQty,EmployeeNo\n"
                                         "T-1,,,2,Second step,,,\n"
                                         "T-2,Other,0.5,1,Only step,,,\n"
                                         "t-1,Pump check,1.5,1,First step,seal,2,E-1\n")));
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    QCOMPARE(
        TestDb::scalar(db, "SELECT CheckListName FROM pm_PMChecklist WHERE ChecklistNo = 'T-1'").toString(),
        QStringLiteral("Pump check"));
    // Steps are ordered by step number, not by row order.
    QCOMPARE(TestDb::column(db, SqlStatement("SELECT TaskDesc FROM pm_tasklist WHERE CheckListNo = 'T-1' "
                                             "ORDER BY SqNo")),
             (QStringList{"First step", "Second step"}));
    QCOMPARE(
        TestDb::scalar(db, "SELECT Qty FROM po_checklistInv WHERE ChecklistNo = 'T-1' AND PartNo = 'SEAL'")
            .toInt(),
        2);
    // The one employee on the t-1 row gives the only assignment.
    QCOMPARE(rows(db, QStringLiteral("pm_checklistassignto")), 1);

    // A step number twice, a name that differs between the rows, a part without a quantity, a task that
    // exists: all refused, nothing kept.
    const ImportOutcome bad =
        Importer::run(db, kind("pm-tasks"),
                      csv(QStringLiteral("ChecklistNo,CheckListName,StepNo,StepDescription,"
                                         "PartNo,PartQty\n"
                                         "T-3,Name,1,a,,\n"
                                         "T-3,Other name,1,b,,\n"
                                         "T-3,,,,SEAL,\n"
                                         "T-2,,,,,\n")));
    QCOMPARE(refusals(bad),
             (QStringList{"3 CheckListName MESSAGE_IMPORT_TASKDIFFERS", "3 StepNo MESSAGE_DATAHASEXISTS",
                          "4 PartQty MESSAGE_NEEDDATA", "5 ChecklistNo MESSAGE_DATAHASEXISTS"}));
    // The two tasks of the first import, and no more.
    QCOMPARE(rows(db, QStringLiteral("pm_PMChecklist")), 2);
}

void TestImport::employeesWithRightsAndListsByText()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // Rights by their column names, yes/no in either language; no password ever comes in.
    const ImportOutcome out =
        Importer::run(db, kind("employees"),
                      csv(QStringLiteral("员工编号,姓名,类别,UserID,Adjustment,can_issue\n"
                                         "E-1,Wang,1,wang,是,no\n"
                                         "E-2,Li,2,,,\n")));
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    QCOMPARE(TestDb::scalar(db, "SELECT Adjustment FROM base_employees WHERE EmployeeNO = 'E-1'").toInt(),
             -1);
    QCOMPARE(TestDb::scalar(db, "SELECT can_issue FROM base_employees WHERE EmployeeNO = 'E-1'").toInt(), 0);
    QVERIFY(TestDb::scalar(db, "SELECT Password FROM base_employees WHERE EmployeeNO = 'E-1'").isNull());
    const ImportOutcome bad =
        Importer::run(db, kind("employees"),
                      csv(QStringLiteral("EmployeeNO,FirstName,Category,Adjustment,Password\n"
                                         "E-3,Zhao,9,maybe,secret\n")));
    // A Password column is refused as unknown on the header row, before its data row is checked.
    QCOMPARE(refusals(bad), (QStringList{"1 Password MESSAGE_IMPORT_UNKNOWNCOLUMN"}));
    const ImportOutcome bad2 = Importer::run(db, kind("employees"),
                                             csv(QStringLiteral("EmployeeNO,FirstName,Category,Adjustment\n"
                                                                "E-3,Zhao,9,maybe\n")));
    // Category 9 is not in the category list. maybe is not a yes or no, and is refused with the
    // too-long key.
    QCOMPARE(refusals(bad2), (QStringList{"2 Category MESSAGE_ERROR_DATAHASMAIN",
                                          "2 Adjustment MESSAGE_ERROR_DATALARGELEN"}));

    // A list kept by autonumber takes new texts only; an asset names its status by that text.
    const int statuses = rows(db, QStringLiteral("dict_assetstatus"));
    const QString existing =
        TestDb::scalar(db, "SELECT AssetStatusDesc FROM dict_assetstatus WHERE AssetStatusID = 1").toString();
    QCOMPARE(
        refusals(Importer::run(db, kind("asset-statuses"),
                               csv(QStringLiteral("AssetStatusDesc\nMothballed\n") + existing.toUpper()))),
        QStringList{"3 AssetStatusDesc MESSAGE_DATAHASEXISTS"});
    QVERIFY(Importer::run(db, kind("asset-statuses"), csv(QStringLiteral("资产状态\nMothballed\n"))).written);
    // Only the second run, whose header is in Chinese, adds the status.
    QCOMPARE(rows(db, QStringLiteral("dict_assetstatus")), statuses + 1);
    location(db, QStringLiteral("L-1"));
    QVERIFY(Importer::run(
                db, kind("assets"),
                csv(QStringLiteral("AssetNumber,AssetDescription,LocationNo,Status\nA-1,A,L-1,mothballed\n")))
                .written);
    // The asset named its status in lower case. The join shows it stored the new status's ID.
    QCOMPARE(TestDb::scalar(db, "SELECT AssetStatusDesc FROM dict_assetstatus s JOIN base_assets a "
                                "ON a.Status = s.AssetStatusID WHERE a.AssetNumber = 'A-1'")
                 .toString(),
             QStringLiteral("Mothballed"));
}

// The plant a schedule or meter file refers to: a location, the templates' asset and task.
void pmPlant(QSqlDatabase db)
{
    // Every schedule and meter row below names this location, asset P-101 and task PM-PUMP-M.
    location(db, QStringLiteral("L-100"));
    TestDb::insert(db, QStringLiteral("base_assets"),
                   {{"AssetNumber", "P-101"}, {"AssetDescription", "Pump"}, {"LocationNo", "L-100"}});
    TestDb::insert(db, QStringLiteral("pm_PMChecklist"),
                   {{"ChecklistNo", "PM-PUMP-M"}, {"CheckListName", "Monthly pump check"}});
}

QDate dayOf(QSqlDatabase db, const char *sql)
{
    // DbTime reads back a date whatever the engine stored.
    return DbTime::toDate(TestDb::scalar(db, sql));
}

void TestImport::schedulesOfEveryKindTakeTheScreensDates()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    pmPlant(db);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schedules.csv"));
    ImportKinds::writeTemplate(kind("pm-schedules"), path);
    TableFile file = CsvReader::read(path);
    // The template's example, then one row of each other kind.
    const QString more = QStringLiteral("S-2,Actual,2,P-101,,PM-PUMP-M,,Mechanical,7,2,3,2027-03-10,,,,,\n"
                                        "S-3,Special,3,P-101,,PM-PUMP-M,,2,,2,1,,1,3,2027,3,No\n"
                                        "S-4,By month,4,,L-100,PM-PUMP-M,Corrective,1,,1,5,2027-01-31,,,,,\n"
                                        "S-5,Monthly,5,P-101,,PM-PUMP-M,,1,,1,,2027-01-31,,,,,\n");
    // The extra rows are parsed under the template's own header, so their columns line up with the
    // example's.
    const TableFile extra = csv(file.header.join(',') + '\n' + more);
    file.rows += extra.rows;
    for (int i = 0; i < extra.rows.size(); ++i)
        file.rowNumbers << 3 + i;
    const ImportOutcome out = Importer::run(db, kind("pm-schedules"), file);
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    QCOMPARE(rows(db, QStringLiteral("pm_PMSchedule")), 5);
    // Example: a week, once, from 10 March 2027. Kind 2: a fortnight, period 3.
    QCOMPARE(dayOf(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'PMS-P101-M'"), QDate(2027, 3, 17));
    QCOMPARE(dayOf(db, "SELECT StartDate FROM pm_PMSchedule WHERE PMNo = 'PMS-P101-M'"), QDate(2027, 3, 3));
    QCOMPARE(dayOf(db, "SELECT TargetCompDate FROM pm_PMSchedule WHERE PMNo = 'S-2'"), QDate(2027, 3, 12));
    QCOMPARE(dayOf(db, "SELECT StartDate FROM pm_PMSchedule WHERE PMNo = 'S-2'"), QDate(2027, 2, 24));
    // A kind 2 schedule is stored without a next date.
    QVERIFY(TestDb::scalar(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'S-2'").isNull());
    // Special: the second Wednesday of March 2027, then of May; inactive as the file says.
    QCOMPARE(dayOf(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S-3'"), QDate(2027, 3, 10));
    QCOMPARE(dayOf(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'S-3'"),
             PmSchedules::NthWeekdayOfMonth(2027, 5, 3, 1));
    QCOMPARE(TestDb::scalar(db, "SELECT PMActive FROM pm_PMSchedule WHERE PMNo = 'S-3'").toInt(), 0);
    // By month on a location, work type by its text; monthly: to the day before the next month's date.
    QCOMPARE(TestDb::scalar(db, "SELECT TypePM FROM pm_PMSchedule WHERE PMNo = 'S-4'").toString(),
             QStringLiteral("2"));
    // The work type given as the text Corrective is stored as ID 3.
    QCOMPARE(TestDb::scalar(db, "SELECT WorkTypeID FROM pm_PMSchedule WHERE PMNo = 'S-4'").toInt(), 3);
    // Monthly from 31 January: February has no 31st, so the next date is its last day, the 28th.
    QCOMPARE(dayOf(db, "SELECT NextDate FROM pm_PMSchedule WHERE PMNo = 'S-4'"), QDate(2027, 2, 28));
    QCOMPARE(dayOf(db, "SELECT TargetCompDate FROM pm_PMSchedule WHERE PMNo = 'S-5'"), QDate(2027, 2, 27));
    QCOMPARE(TestDb::scalar(db, "SELECT PMCounter FROM pm_PMSchedule WHERE PMNo = 'S-5'").toInt(), 1);
    QCOMPARE(TestDb::scalar(db, "SELECT WorkTypeID FROM pm_PMSchedule WHERE PMNo = 'S-5'").toInt(), 2);

    // Generated up to 31 March 2027: a target start on that day is too early.
    TestDb::insert(db, QStringLiteral("pm_PMGenDates"),
                   {{"FromDate", QDateTime(QDate(2027, 3, 1), QTime(0, 0))},
                    {"ToDate", QDateTime(QDate(2027, 3, 31), QTime(0, 0))}});
    const ImportOutcome bad = Importer::run(
        db, kind("pm-schedules"),
        csv(QStringLiteral("PMNo,PMName,TypePMgen,AssetNo,PhyLocationNo,ChecklistNo,PMWOTrade,FreqUnits,"
                           "Frequency,PeriodDays,TargetStartDate,DayofWeek,WeekofMonth,YearNew,MonthNew\n"
                           "B-1,Too long a period,1,P-101,,PM-PUMP-M,1,Week,2,15,2027-04-01,,,,\n"
                           "B-2,Neither,4,,,PM-PUMP-M,1,,1,1,2027-04-01,,,,\n"
                           "B-3,Both,4,P-101,L-100,PM-PUMP-M,1,,1,1,2027-04-01,,,,\n"
                           "B-4,No weekday,3,P-101,,PM-PUMP-M,1,,1,1,,,0,2027,5\n"
                           "B-5,Kind 6,6,P-101,,PM-PUMP-M,1,,1,1,2027-04-01,,,,\n"
                           "B-6,Generated already,5,P-101,,PM-PUMP-M,1,,1,1,2027-03-31,,,,\n"
                           "B-7,Good,5,P-101,,PM-PUMP-M,1,,1,1,2027-04-01,,,,\n")));
    QCOMPARE(
        refusals(bad),
        (QStringList{"2 PeriodDays MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS",
                     "3 AssetNo MESSAGE_PLEASEINPUTASSETNO", "4 PhyLocationNo MESSAGE_IMPORT_ASSETORLOCATION",
                     "5 DayofWeek MESSAGE_NEEDDATA", "6 TypePMgen MESSAGE_INPUT_OUTOFRANGE",
                     "7 TargetStartDate MESSAGE_TARGETSTARTDATEISBELOW"}));
    // Still the five schedules of the first run.
    QCOMPARE(rows(db, QStringLiteral("pm_PMSchedule")), 5);
}

void TestImport::metersOfBothTypesAsTheEditorSavesThem()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    pmPlant(db);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meters.xlsx"));
    ImportKinds::writeTemplate(kind("meters"), path);
    TableFile file = XlsxReader::read(path);
    // Ten days after the rules' today, so the by-date meter's start lies in the future.
    const QDate later = AssetRules(db).today().addDays(10);
    const TableFile extra =
        csv(file.header.join(',') +
            QStringLiteral("\nM-T,Pressure,P-101,Electrical,bar,1,,10,50,PM-PUMP-M,PM-PUMP-M,,,,,,,,,,\n"
                           "M-D,Hours by date,P-101,1,h,2,2,,,,,0,100,PM-PUMP-M,0,Yes,Week,2,3,%1,No\n")
                .arg(later.toString(Qt::ISODate)));
    file.rows += extra.rows;
    // The template's example is row 2, so the extra rows are 3 and 4.
    file.rowNumbers << 3 << 4;
    const ImportOutcome out = Importer::run(db, kind("meters"), file);
    QVERIFY2(out.written, qPrintable(refusals(out).join('\n')));
    // The template's incremental meter: due at its first reading plus the increment, its last PM done.
    const PmMeters::MeterRecord inc = *PmMeters::loadMeter(db, QStringLiteral("M-P101-H"));
    QCOMPARE(*inc.dueReading, 1250.0);
    QCOMPARE(inc.actCompPMReading, QStringLiteral("Yes"));
    QCOMPARE(inc.pmCounter, 0);
    const PmMeters::MeterRecord threshold = *PmMeters::loadMeter(db, QStringLiteral("M-T"));
    QCOMPARE(threshold.meterType, int(PmMeters::Threshold));
    QCOMPARE(*threshold.upperLimit, 50.0);
    // The trade given as the text Electrical is stored as 2.
    QCOMPARE(threshold.trade.toInt(), 2);
    // Scheduled and time based: the dates of an interval of two weeks, inactive.
    const PmMeters::MeterRecord byDate = *PmMeters::loadMeter(db, QStringLiteral("M-D"));
    QCOMPARE(byDate.pmKind, int(PmMeters::ScheduledPM));
    QCOMPARE(byDate.actCompPMReading, QStringLiteral("No"));
    QVERIFY(byDate.timeBased);
    QVERIFY(!byDate.active);
    // A two-week interval from the target start. The next date is 14 days later and the start 14
    // days earlier. The target completion is 2 days on, taken from the two-day period.
    QCOMPARE(byDate.targetComp, later.addDays(2));
    QCOMPARE(byDate.nextDate, later.addDays(14));
    QCOMPARE(byDate.startDate, later.addDays(-14));

    const ImportOutcome bad = Importer::run(
        db, kind("meters"),
        csv(QStringLiteral("MeterNo,MeterDescription,AssetNo,PMWOTrade,Units,MeterType,PMType,Lowerlimit,"
                           "UpperLimit,PMLowTaskNo,PMUppTaskNo,StartMeterReading,IncFreq,PMIncTaskNo,"
                           "LastPMreading,TimeBased,FreqUnits,Frequency,PeriodDays,TargetStartDate\n"
                           "X-1,Scheduled band,P-101,1,bar,1,2,10,50,PM-PUMP-M,PM-PUMP-M,,,,,,,,,\n"
                           "X-2,Upside down,P-101,1,bar,1,1,50,10,PM-PUMP-M,PM-PUMP-M,,,,,,,,,\n"
                           "X-3,No increment,P-101,1,h,2,1,,,,,0,,PM-PUMP-M,0,,,,,\n"
                           "X-4,Past,P-101,1,h,2,1,,,,,0,10,PM-PUMP-M,0,Yes,1,1,1,2020-01-01\n"
                           "M-T,Again,P-101,1,bar,1,1,10,50,PM-PUMP-M,PM-PUMP-M,,,,,,,,,\n")));
    QCOMPARE(refusals(bad),
             (QStringList{"2 PMType MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE",
                          "3 Lowerlimit MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT", "4 IncFreq MESSAGE_NEEDDATA",
                          "5 TargetStartDate MESSAGE_TARGETSTARTDATESHOULDBELARGERTHANCURRENT",
                          "6 MeterNo MESSAGE_DATAHASEXISTS"}));
    // The template's meter plus M-T and M-D. The refused file added none.
    QCOMPARE(rows(db, QStringLiteral("pm_PMMeters")), 3);
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
