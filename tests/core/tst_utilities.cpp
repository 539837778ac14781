/*
 * Tests shared framework helpers: filter and pick lists filled from a query, bound IN conditions
 * built from ticked keys, spreadsheet column letters, date and currency text checks, and exporting
 * a table view as an xlsx workbook. Tests that touch the database take their engine from
 * TestDb::engineData and get a data module from TestDb, which cleanup destroys after each test
 * function. Exports are checked by reading the written file back through Workbook.
 * RecordingPresenter records the messages shown and the files opened, and answers file dialogs
 * from its fileNames queue.
 */
#include "data/DbTime.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// A written workbook read back: cells of the first sheet by address, with their style's number format.
struct Workbook {
    // One cell as read back. All three strings stay empty when the sheet has no such cell, so
    // value("X9").value.isEmpty() also holds for a missing cell.
    struct Cell {
        QString type;   // "s", "inlineStr", "n" (or empty = number)
        QString value;  // the shared string resolved
        QString format; // number format code of the cell's style ("" = General)
    };
    // Name of the last sheet element in the workbook part; the exports tested here write a single
    // sheet.
    QString sheetName;
    // Keyed by the cell reference as written, for example "B2".
    QHash<QString, Cell> cells;
    QMap<int, QString> columnWidths; // column number → width
    QMap<int, QString> rowHeights;   // row number → height

    // Runs the unzip program with -p, so the member's bytes come back on standard output and no
    // files are extracted. If unzip is missing or the member does not exist, the result is empty,
    // the XML reader stops at once, and the fields built from that part stay empty.
    static QString unzip(const QString &file, const QString &member)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Reads four parts in a fixed order: the workbook for the sheet name, shared strings, styles,
    // then the first worksheet. Both lookup tables must be complete before any cell is resolved.
    explicit Workbook(const QString &file)
    {
        QXmlStreamReader wb(unzip(file, QStringLiteral("xl/workbook.xml")));
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
                sheetName = wb.attributes().value(QLatin1String("name")).toString();

        // Every t element in shared-string order; a cell of type s holds an index into this list.
        QStringList shared;
        QXmlStreamReader ss(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!ss.atEnd())
            if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
                shared << ss.readElementText();

        // Styles: custom number formats and the format of each cell style.
        QHash<int, QString> formats = {{0, QString()}, {49, QStringLiteral("@")}};
        // Index is the style number a cell's s attribute names; value is that style's numFmtId.
        QVector<int> xfFormats;
        QXmlStreamReader st(unzip(file, QStringLiteral("xl/styles.xml")));
        // xf elements also appear under cellStyleXfs. Only those inside cellXfs are the styles
        // that cells index, so the flag keeps the others out of xfFormats.
        bool inCellXfs = false;
        while (!st.atEnd()) {
            const auto t = st.readNext();
            if (t == QXmlStreamReader::StartElement && st.name() == QLatin1String("numFmt"))
                formats.insert(st.attributes().value(QLatin1String("numFmtId")).toInt(),
                               st.attributes().value(QLatin1String("formatCode")).toString());
            else if (t == QXmlStreamReader::StartElement && st.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (t == QXmlStreamReader::EndElement && st.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (t == QXmlStreamReader::StartElement && inCellXfs && st.name() == QLatin1String("xf"))
                xfFormats << st.attributes().value(QLatin1String("numFmtId")).toInt();
        }

        // Only sheet1.xml is read, which is the single sheet the exports write.
        QXmlStreamReader sh(unzip(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        QString address;
        Cell cell;
        while (!sh.atEnd()) {
            const auto t = sh.readNext();
            if (t == QXmlStreamReader::StartElement && sh.name() == QLatin1String("col")) {
                const int min = sh.attributes().value(QLatin1String("min")).toInt();
                const int max = sh.attributes().value(QLatin1String("max")).toInt();
                // A col element covers a range. min 1, max 4, width 20 gives columns 1 to 4 each
                // the width "20".
                for (int c = min; c <= max; ++c)
                    columnWidths.insert(c, sh.attributes().value(QLatin1String("width")).toString());
            } else if (t == QXmlStreamReader::StartElement && sh.name() == QLatin1String("row")) {
                // Row heights are kept as the attribute text, so a row without ht maps to an empty
                // string.
                rowHeights.insert(sh.attributes().value(QLatin1String("r")).toInt(),
                                  sh.attributes().value(QLatin1String("ht")).toString());
            } else if (t == QXmlStreamReader::StartElement && sh.name() == QLatin1String("c")) {
                // Starts a new cell. The reset matters because a cell with no v element must not
                // keep the previous cell's value.
                address = sh.attributes().value(QLatin1String("r")).toString();
                cell = Cell();
                // An empty type is the format's default, a number.
                cell.type = sh.attributes().value(QLatin1String("t")).toString();
                const int s = sh.attributes().value(QLatin1String("s")).toInt();
                // A missing s reads as 0. A style index beyond xfFormats gives numFmtId 0 through
                // QVector::value. A built-in id other than 0 and 49 with no numFmt element also
                // resolves to an empty format.
                cell.format = formats.value(xfFormats.value(s));
            } else if (t == QXmlStreamReader::StartElement &&
                       (sh.name() == QLatin1String("v") || sh.name() == QLatin1String("t"))) {
                // Both v, a stored value, and t, the text of an inline string, end up here. For
                // type s the text is a shared-string index and is swapped for that string.
                const QString v = sh.readElementText();
                cell.value = cell.type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            } else if (t == QXmlStreamReader::EndElement && sh.name() == QLatin1String("c")) {
                // Stored on the closing tag, after any v or t, so a cell written without a value
                // is kept with an empty value.
                cells.insert(address, cell);
            }
        }
    }
};

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT
private slots:
    // Qt calls cleanup after every test function, so each engine row starts without the previous
    // row's data module.
    void cleanup() { TestDb::destroyDataModule(); }

    // Supplies the engine column that the test fetches, so the test runs once per database engine.
    void filterListsTickAndBuildBoundConditions_data() { TestDb::engineData(); }
    void filterListsTickAndBuildBoundConditions();
    void pickListsHoldJoinedLinesAfterTheAllLine_data() { TestDb::engineData(); }
    void pickListsHoldJoinedLinesAfterTheAllLine();
    void columnNamesFollowTheLetterRule_data();
    void columnNamesFollowTheLetterRule();
    void dateTimeTextIsRecognised_data();
    void dateTimeTextIsRecognised();
    void currencyTextIsRecognised_data();
    void currencyTextIsRecognised();
    void exportWritesTypedCellsOfVisibleColumns_data() { TestDb::engineData(); }
    void exportWritesTypedCellsOfVisibleColumns();
    void exportOfThirtyColumnsDecidesKindsFromValues();
    void exportThatCannotWriteShowsErrorAndLeavesNoFile();
    void exportWithDialogNeedsRowsAndAName();
};

// Seeds three departments and four employees: two in D1, one each in D2 and D3. The counts below
// depend on these rows.
void TestUtilities::filterListsTickAndBuildBoundConditions()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    for (const auto &d :
         {std::pair<QString, QString>{"D1", "Mechanical"}, {"D2", "Electrical [site]"}, {"D3", "Civil"}})
        TestDb::insert(db, "dict_department",
                       {{"DepartmentNo", d.first}, {"DepartmentDescription", d.second}});
    int employee = 0;
    for (const char *dept : {"D1", "D1", "D2", "D3"})
        TestDb::insert(db, "base_employees",
                       {{"EmployeeNO", QString("E%1").arg(++employee)}, {"DepartmentNo", dept}});

    // Both lists are filled from one query. Each gets an "all" entry first and one entry per
    // department, 1 + 3 = 4.
    QListWidget a, b;
    FillFilterLists(
        {&a, &b},
        SqlStatement(
            "SELECT DepartmentNo, DepartmentDescription FROM dict_department ORDER BY DepartmentNo"));
    QCOMPARE(a.count(), 4);
    QCOMPARE(b.count(), 4);
    QCOMPARE(a.item(0)->text(), ShowMessage->MessageText("MESSAGE_ALL"));
    // An entry shows the key followed by the description in brackets. Brackets inside the
    // description are kept as they are.
    QCOMPARE(a.item(2)->text(), QString("D2[Electrical [site]]"));
    QVERIFY(a.item(1)->flags() & Qt::ItemIsUserCheckable);

    // Nothing ticked, or only the "all" entry: no keys, no condition.
    QVERIFY(TickedKeys(&a).isEmpty());
    // An empty key list yields an empty SQL fragment, so appending it to a statement leaves the
    // statement unchanged.
    QVERIFY(inCondition("DepartmentNo", TickedKeys(&a)).sql.isEmpty());
    a.item(0)->setCheckState(Qt::Checked);
    QVERIFY(TickedKeys(&a).isEmpty());
    a.item(0)->setCheckState(Qt::Unchecked);

    // Ticking the "all" entry ticks every entry; unticking it unticks them.
    QLineEdit shown;
    // FilterListClicked looks at the current row. Making the "all" entry current is what makes its
    // tick spread to every entry.
    a.setCurrentRow(0);
    a.item(0)->setCheckState(Qt::Checked);
    FilterListClicked(&shown, &a);
    QCOMPARE(TickedKeys(&a), QStringList({"D1", "D2", "D3"}));
    // The line edit receives the descriptions of the ticked entries in list order, joined by
    // commas without spaces.
    QCOMPARE(shown.text(), QString("Mechanical,Electrical [site],Civil"));
    a.item(0)->setCheckState(Qt::Unchecked);
    FilterListClicked(&shown, &a);
    QVERIFY(TickedKeys(&a).isEmpty());
    QCOMPARE(shown.text(), QString());

    // A single tick on another entry leaves the rest alone.
    a.setCurrentRow(3);
    // The current row is ticked and a second entry is ticked directly. Neither is the "all" entry,
    // so no other entry changes.
    a.item(3)->setCheckState(Qt::Checked);
    a.item(1)->setCheckState(Qt::Checked);
    FilterListClicked(&shown, &a);
    QCOMPARE(TickedKeys(&a), QStringList({"D1", "D3"}));
    QCOMPARE(TickedDescriptions(&a), QString("Mechanical,Civil"));

    // Two lists in one statement: each key a bound value, placeholders distinct between calls.
    const SqlStatement first = inCondition("DepartmentNo", TickedKeys(&a));
    // The third key reaches the database only as a bound value. It matches no employee, the table
    // is untouched, and the count below still runs against base_employees.
    const SqlStatement second = inCondition("EmployeeNO", {"E1", "E4", "x'; DROP TABLE base_employees; --"});
    QCOMPARE(first.bindings.size(), 2);
    QVERIFY(first.sql.startsWith(" AND DepartmentNo IN (:"));
    // Distinct placeholder names are what let two conditions be appended to one statement without
    // one binding overwriting the other.
    QVERIFY(first.bindings.at(0).first != second.bindings.at(0).first);
    SqlStatement s("SELECT COUNT(*) FROM base_employees WHERE 1=1");
    s.append(first).append(second);
    // Departments D1 and D3 match E1, E2 and E4, and the employee list narrows that to E1 and E4.
    QCOMPARE(dm->scalar(s).toInt(), 2); // E1 (D1) and E4 (D3)

    // Keys of a numeric column compare as numbers on both engines.
    for (int formId : {3, 5, 7})
        TestDb::insert(db, "UserRight", {{"userno", "E2"}, {"formid", formId}});
    SqlStatement n("SELECT COUNT(*) FROM UserRight WHERE userno = :u");
    n.bind(":u", "E2");
    // The keys arrive as strings "3" and "7" against the integer formid column. Rows 3 and 7 match
    // and 5 does not, giving 2.
    n.append(inCondition("formid", {"3", "7"}));
    QCOMPARE(dm->scalar(n).toInt(), 2);
}

void TestUtilities::pickListsHoldJoinedLinesAfterTheAllLine()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, "dict_department", {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mechanical"}});
    // A department with no description gives a line whose second column is empty, "D2.,.".
    TestDb::insert(db, "dict_department", {{"DepartmentNo", "D2"}}); // no description

    TRColComboBox p, q;
    // q starts with a stale line. The expected lines below show that filling replaces the old
    // contents instead of appending to them.
    q.addLine("stale");
    FillPickLists(
        {&p, &q},
        SqlStatement("SELECT DepartmentNo, DepartmentDescription FROM dict_department ORDER BY DepartmentNo"),
        true);
    const QString all = ShowMessage->MessageText("MESSAGE_ALL");
    for (TRColComboBox *box : {&p, &q}) {
        QCOMPARE(box->columnCount(), 2);
        // Columns of a line are joined with ".,.". With the all flag set, the "all" text fills
        // both columns of the first line.
        QCOMPARE(box->lines(), QStringList({all + ".,." + all, "D1.,.Mechanical", "D2.,."}));
        QCOMPARE(box->itemText(1), QString("D1"));
        // After filling, nothing is selected.
        QCOMPARE(box->currentIndex(), -1);
        // Sized to the contents: each column at least as wide as its widest text plus the margin.
        QVERIFY(box->Columns().at(1).Width >= box->fontMetrics().horizontalAdvance("Mechanical") + 4);
    }

    // With the flag false no "all" line is added. A one-column query still leaves the box with its
    // two columns.
    FillPickLists({&p}, SqlStatement("SELECT DepartmentNo FROM dict_department WHERE DepartmentNo = 'D2'"),
                  false);
    QCOMPARE(p.lines(), QStringList({"D2"}));
    QCOMPARE(p.columnCount(), 2); // the designed columns stay
}

void TestUtilities::columnNamesFollowTheLetterRule_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    // Letters count from 1 with no zero digit: 27 = 1×26 + 1 gives AA, 52 = 1×26 + 26 gives AZ,
    // 702 = 26×26 + 26 gives ZZ, and 703 carries into a third letter.
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("30") << 30 << "AD";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
}

void TestUtilities::columnNamesFollowTheLetterRule()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(ExcelColumnName(column), name);
}

void TestUtilities::dateTimeTextIsRecognised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("value");
    const QDateTime t(QDate(2024, 3, 15), QTime(8, 30));
    QTest::newRow("iso day") << "2024-03-15" << true << QDate(2024, 3, 15).startOfDay();
    QTest::newRow("iso minutes") << "2024-03-15 08:30" << true << t;
    QTest::newRow("iso seconds") << " 2024-03-15 08:30:15 " << true << t.addSecs(15);
    QTest::newRow("iso T") << "2024-03-15T08:30:00" << true << t;
    QTest::newRow("slashes, short parts") << "2024/3/5" << true << QDate(2024, 3, 5).startOfDay();
    // The expected value is built by the same locale's format and parse round trip, so the row
    // holds whatever the machine's system locale is.
    QTest::newRow("workstation short")
        << QLocale::system().toString(QDate(2024, 3, 15), QLocale::ShortFormat) << true
        << QLocale::system()
               .toDate(QLocale::system().toString(QDate(2024, 3, 15), QLocale::ShortFormat),
                       QLocale::ShortFormat)
               .startOfDay();
    QTest::newRow("empty") << "" << false << QDateTime();
    QTest::newRow("word") << "soon" << false << QDateTime();
    // Dates that do not exist are refused, not rolled over into March.
    QTest::newRow("30 February") << "2024-02-30" << false << QDateTime();
    QTest::newRow("month 13") << "2024-13-01" << false << QDateTime();
    QTest::newRow("hour 25") << "2024-03-15 25:00" << false << QDateTime();
}

void TestUtilities::dateTimeTextIsRecognised()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, value);
    QDateTime got;
    QCOMPARE(IsDateTimeText(text, &got), valid);
    if (valid)
        QCOMPARE(got, value);
}

void TestUtilities::currencyTextIsRecognised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("decimal") << "12.5" << true;
    QTest::newRow("negative") << "-3" << true;
    QTest::newRow("blanks") << " 7 " << true;
    QTest::newRow("grouped") << "1,234.50" << true;
    QTest::newRow("largest") << "922337203685476" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("two points") << "12.5.3" << false;
    QTest::newRow("out of range") << "9999999999999999999" << false;
    // 1e400 overflows a double to infinity, which is refused like any value out of range.
    QTest::newRow("infinite") << "1e400" << false;
}

void TestUtilities::currencyTextIsRecognised()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsCurrencyText(text), valid);
}

void TestUtilities::exportWritesTypedCellsOfVisibleColumns()
{
    QFETCH(QString, engine);
    RecordingPresenter p;
    QSqlDatabase db = TestDb::createDataModule(engine);
    const Dialect &d = dm->dialect();
    QSqlQuery q(db);
    // A temporary table built from the dialect's column types, so each engine stores the same five
    // kinds of value in its own types.
    QVERIFY2(q.exec(QString("CREATE TEMP TABLE karv_export (Code %1, Amount %2, Stamp %3, Note %1, Qty %4)")
                        .arg(d.columnType(ColumnType::Text), d.columnType(ColumnType::Money),
                             d.columnType(ColumnType::DateTime), d.columnType(ColumnType::Integer))),
             qPrintable(q.lastError().text()));
    q.prepare("INSERT INTO karv_export (Code, Amount, Stamp, Note, Qty) VALUES (:c, :a, :s, :n, :q)");
    // Row one has a code with leading zeros and a date with a time. Row two holds nulls in every
    // typed column. Row three has a date without a time and a zero amount.
    const QList<QVariantList> rows = {
        {"000123", 12.5, DbTime::value(QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9))), "hidden", 123},
        {"A1", QVariant(), nullText(), QVariant(), QVariant()},
        {"B2", 0, DbTime::value(QDate(2024, 1, 2)), "x", 4}};
    for (const QVariantList &r : rows) {
        q.bindValue(":c", r.at(0));
        q.bindValue(":a", r.at(1));
        q.bindValue(":s", r.at(2));
        q.bindValue(":n", r.at(3));
        q.bindValue(":q", r.at(4));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    QSqlQueryModel model;
    model.setQuery("SELECT Code, Amount, Stamp, Note, Qty FROM karv_export ORDER BY Code", db);
    model.setHeaderData(0, Qt::Horizontal, "Code");
    model.setHeaderData(1, Qt::Horizontal, "Amount");
    model.setHeaderData(2, Qt::Horizontal, "Date");
    // Column 3 gets no header because it is hidden and must not be exported.
    model.setHeaderData(4, Qt::Horizontal, "Qty");
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(3, true);
    // The grid is hidden column Note, moved Stamp. The export follows the visual order and skips
    // hidden columns, so four columns land in A to D and E1 stays empty.
    grid.horizontalHeader()->moveSection(2, 0); // shown as Date, Code, Amount, Qty

    QTemporaryDir dir;
    const QString file = dir.filePath("Orders.xlsx");
    QVERIFY(ExportGridToExcel(&grid, file));
    // A successful export opens the written file once through the presenter.
    QCOMPARE(p.openedUrls, QList<QUrl>({QUrl::fromLocalFile(file)}));
    // Hidden entries are listed too, to show that no temporary or lock file is left beside the
    // workbook.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Orders.xlsx"}));

    const Workbook wb(file);
    // The sheet takes its name from the file's base name.
    QCOMPARE(wb.sheetName, QString("Orders"));
    QCOMPARE(wb.cells.value("A1").value, QString("Date"));
    QCOMPARE(wb.cells.value("B1").value, QString("Code"));
    QCOMPARE(wb.cells.value("C1").value, QString("Amount"));
    QCOMPARE(wb.cells.value("D1").value, QString("Qty"));
    QVERIFY(!wb.cells.contains("E1"));
    for (int c = 1; c <= 4; ++c)
        QVERIFY2(wb.columnWidths.value(c).startsWith("20"), qPrintable(wb.columnWidths.value(c)));
    for (int r = 2; r <= 4; ++r)
        QCOMPARE(wb.rowHeights.value(r), QString("13.5"));

    // Row 2: 000123 stays text, the amount and quantity are numbers, the date a real date.
    QCOMPARE(wb.cells.value("B2").value, QString("000123"));
    QVERIFY(wb.cells.value("B2").type == "s" || wb.cells.value("B2").type == "inlineStr");
    QCOMPARE(wb.cells.value("B2").format, QString("@"));
    QCOMPARE(wb.cells.value("C2").value.toDouble(), 12.5);
    QVERIFY(wb.cells.value("C2").type.isEmpty() || wb.cells.value("C2").type == "n");
    QCOMPARE(wb.cells.value("D2").value, QString("123"));
    // Spreadsheet serial: whole days since 1899-12-30 plus the time as a fraction of a day.
    // 2024-03-15 is day 45366, and 08:05:09 is 29109 s / 86400 ≈ 0.33691, about 45366.33691.
    const double serial = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 15)) + (8 * 3600 + 5 * 60 + 9) / 86400.0;
    QVERIFY(qAbs(wb.cells.value("A2").value.toDouble() - serial) < 1e-6);
    QVERIFY(wb.cells.value("A2").format.contains("yyyy"));
    QVERIFY(wb.cells.value("A2").format.contains("hh:mm"));
    // Row 3: nulls stay empty, the text column keeps its text format.
    QVERIFY(wb.cells.value("A3").value.isEmpty());
    QVERIFY(wb.cells.value("C3").value.isEmpty());
    QCOMPARE(wb.cells.value("B3").value, QString("A1"));
    // Row 4: a date without time is shown as a day.
    QCOMPARE(wb.cells.value("A4").value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 1, 2))));
    QCOMPARE(wb.cells.value("A4").format, QString("yyyy-mm-dd"));
    // A zero amount is written as 0 and not left empty like a null.
    QCOMPARE(wb.cells.value("C4").value, QString("0"));
}

void TestUtilities::exportOfThirtyColumnsDecidesKindsFromValues()
{
    RecordingPresenter p;
    QStandardItemModel model(2, 30);
    for (int c = 0; c < 30; ++c) {
        model.setHorizontalHeaderItem(c, new QStandardItem(QString("T%1").arg(c + 1)));
        // Odd columns hold numbers and even columns text with leading zeros. Column 0 holds "000",
        // and column 29, the thirtieth, holds the number 29.
        model.setData(model.index(0, c), c % 2 ? QVariant(c) : QVariant(QString("00%1").arg(c)));
    }
    QTableView grid;
    grid.setModel(&model);
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.list.xlsx");
    QVERIFY(ExportGridToExcel(&grid, file));
    const Workbook wb(file);
    // Only the last suffix is dropped from "wide.list.xlsx", so the inner dot stays in the sheet
    // name.
    QCOMPARE(wb.sheetName, QString("wide.list"));
    QCOMPARE(wb.columnWidths.size(), 30);
    // Column 30 is AD by the letter rule: 30 = 1×26 + 4.
    QCOMPARE(wb.cells.value("AD1").value, QString("T30"));
    QCOMPARE(wb.cells.value("A2").value, QString("000"));
    QCOMPARE(wb.cells.value("A2").format, QString("@"));
    QCOMPARE(wb.cells.value("AD2").value, QString("29"));
    QVERIFY(wb.cells.value("AD2").type.isEmpty() || wb.cells.value("AD2").type == "n");
    // The model's second row was never filled, so sheet row 3 has no value in A.
    QVERIFY(wb.cells.value("A3").value.isEmpty());
}

void TestUtilities::exportThatCannotWriteShowsErrorAndLeavesNoFile()
{
    RecordingPresenter p;
    // SQLite only: the rows are an in-memory model; the database gives no more than message texts.
    TestDb::createDataModule("sqlite");
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), "x");
    QTableView grid;
    grid.setModel(&model);
    QTemporaryDir dir;

    // A folder that does not exist.
    QVERIFY(!ExportGridToExcel(&grid, dir.filePath("missing/Orders.xlsx")));
    // A failed write shows exactly one message, the create error text.
    QCOMPARE(p.texts(), QStringList({ShowMessage->MessageText("MESSAGE_COMMON_EXCELCREATEERROR")}));
    QVERIFY(!p.lastText().isEmpty());
    // A target that is a folder: the written workbook cannot take its place and is removed.
    QVERIFY(QDir(dir.path()).mkdir("Orders.xlsx"));
    QVERIFY(!ExportGridToExcel(&grid, dir.filePath("Orders.xlsx")));
    QCOMPARE(p.shown.size(), 2);
    // After the failure only the directory remains: the workbook written first has been removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"Orders.xlsx"}));
    QVERIFY(QFileInfo(dir.filePath("Orders.xlsx")).isDir());
    // Neither failed export opened anything.
    QVERIFY(p.openedUrls.isEmpty());
}

void TestUtilities::exportWithDialogNeedsRowsAndAName()
{
    RecordingPresenter p;
    // SQLite only: the rows are an in-memory model; the database gives no more than message texts.
    TestDb::createDataModule("sqlite");
    QStandardItemModel model(0, 1);
    QTableView grid;
    grid.setModel(&model);
    QTemporaryDir dir;
    // The presenter answers the next file dialog with this name, which has no extension.
    p.fileNames << dir.filePath("list");

    // With no rows the dialog is never shown, which the untouched queue size confirms.
    QVERIFY(!ExportGridWithDialog(&grid, nullptr)); // empty: no dialog
    QCOMPARE(p.fileNames.size(), 1);
    model.appendRow(new QStandardItem("a"));
    QVERIFY(ExportGridWithDialog(&grid, nullptr));
    // The extension is added to the chosen name.
    QVERIFY(QFileInfo::exists(dir.filePath("list.xlsx")));
    // The queue is empty now, so the dialog reads as cancelled and nothing is exported.
    QVERIFY(!ExportGridWithDialog(&grid, nullptr)); // cancelled
    QCOMPARE(p.openedUrls.size(), 1);
}

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
