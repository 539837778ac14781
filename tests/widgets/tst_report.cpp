/*
 * Tests the report engine end to end: value formatting, band layout, paging with group and page
 * headers and footers, rendering to PDF, the preview dialog, and printing from a QTableView or a
 * DataGrid. Reports are built with the Report API from groups, sections, list columns and
 * sub-reports. They are fed either by an SQL statement through the data module or by an in-memory
 * table, then rendered with renderReportToPdf. The PDF is read back with pdftotext and pdfinfo and
 * checked with regular expressions on its laid-out text. RecordingPresenter stands in for dialogs
 * and message boxes, so the preview and file prompts run without a user.
 */
#include "data/DbError.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "report/Report.h"
#include "report/ReportFormat.h"
#include "report/ReportLayouts.h"
#include "report/ReportRenderer.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/report/PrintTableView.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// ---------------------------------------------------------------- the example report
//
// A grouped list with running numbers that restart per group, sums and counts per group and in total, a
// memo cut by WrapReportText, a sub-list under each row fed by its own statement, and a Chinese title.
// Printed documents start from a copy of this.
static std::unique_ptr<Report> employeeRoster()
{
    // The ORDER BY keeps each department's rows together, matching the group on DepartmentNo
    // defined below.
    auto r = std::make_unique<Report>(QStringLiteral("qrEmployeeRoster"));
    r->setQuery(
        SqlStatement("SELECT e.DepartmentNo, d.DepartmentDescription, e.EmployeeNO, e.FirstName, "
                     "e.HourlySalary, e.Address "
                     "FROM base_employees e LEFT JOIN dict_department d ON e.DepartmentNo = d.DepartmentNo "
                     "WHERE e.DepartmentNo IS NOT NULL ORDER BY e.DepartmentNo, e.EmployeeNO"));
    // Adds the standard header with a fixed title and subtitle, then the standard page footer. The
    // tests look for 'Report Date:' and 'Page :' in their output.
    addStandardHeader(*r, QStringLiteral("员工名册"), QStringLiteral("Department: all"));
    addPageFooter(*r);

    ReportGroup &dept = r->addGroup("grpDepartment", "DepartmentNo");
    // setRepeatHeader makes the department header reappear on a page that starts inside the
    // department.
    dept.setRepeatHeader();
    dept.header().label("lblDepartment", "Department :", 0, 1, 28, 6).bold();
    // A computed value that joins DepartmentNo and its description with a space.
    dept.header()
        .value(
            "fldDepartment",
            [](const ReportContext &c) {
                return c.value("DepartmentNo").toString() + " " + c.value("DepartmentDescription").toString();
            },
            28, 1, 120, 6)
        .bold();

    // The entry with an empty field name is the running-number column; passing the group as the
    // last argument makes its count restart with each department. The Address entry wraps with
    // ReportWrap::ReportText and is limited to 2 lines.
    addListColumns(r->main(),
                   {{"", "No.", 12, {}, Qt::AlignRight},
                    {"EmployeeNO", "Employee No", 30},
                    {"FirstName", "Name", 40},
                    {"HourlySalary", "Hourly Rate", 28, "0.00", Qt::AlignRight},
                    {"Address", "Address", 80, {}, Qt::AlignLeft, ReportWrap::ReportText, 2}},
                   0, 6, &dept);

    // The detail sub-report rebuilds its query for each master row, binding :no to that row's
    // EmployeeNO, so each employee lists only their own rights.
    ReportSection &rights = r->detail().addSubReport("subRights");
    rights.setQuery([](const ReportContext &master) {
        return SqlStatement("SELECT formname, userright FROM UserRight WHERE userno = :no ORDER BY formid")
            .bind(":no", master.value("EmployeeNO"));
    });
    // When an employee has no rights rows nothing is printed, not even the header, so 'Rights :-'
    // appears once, under E02.
    rights.setPrintWhenEmpty(false);
    rights.header().label("lblRights", "Rights :-", 12, 0.5, 30, 5).italic();
    rights.detail().field("fldFormName", "formname", 42, 0, 50, 5);
    rights.detail().field("fldUserRight", "userright", 92, 0, 20, 5);

    // The department footer counts the group's rows and sums its HourlySalary; the summary repeats
    // both for the whole report.
    dept.footer().label("lblDeptTotal", "Department total :", 12, 1, 40, 6).bold();
    dept.footer().count("fldDeptCount", 52, 1, 30, 6).bold().align(Qt::AlignRight);
    dept.footer().sum("fldDeptSum", "HourlySalary", 82, 1, 28, 6).format("0.00").bold().align(Qt::AlignRight);

    r->summary().label("lblGrandTotal", "Grand total :", 12, 2, 40, 6).bold();
    r->summary().count("fldGrandCount", 52, 2, 30, 6).bold().align(Qt::AlignRight);
    r->summary().sum("fldGrandSum", "HourlySalary", 82, 2, 28, 6).format("0.00").bold().align(Qt::AlignRight);
    return r;
}

// The address is long enough to need more than two lines at the Address width, so the tail after
// the second line is dropped.
static const char *kLongAddress =
    "Unit 7, North Workshop Building, 1200 Harbour Road, Eastern Industrial Park, Gate 3 (night entrance)";

// Two departments and five employees. D1 sums 10.25 + 20.5 + 30.0 = 60.75 over 3 rows and D2 sums
// 15.125 + 4.875 = 20.00 over 2, for a grand total of 80.75 over 5. Only E02 has UserRight rows.
static void insertRoster(QSqlDatabase db)
{
    TestDb::insert(db, "dict_department",
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "维修部 Maintenance"}});
    TestDb::insert(db, "dict_department", {{"DepartmentNo", "D2"}, {"DepartmentDescription", "Production"}});
    const QList<QVariantList> people = {{"E01", "Ann", "D1", 10.25, kLongAddress},
                                        {"E02", "Bo", "D1", 20.5, QVariant()},
                                        {"E03", "Cy", "D1", 30.0, "Dock 2"},
                                        {"E04", "Di", "D2", 15.125, QVariant()},
                                        {"E05", "Ed", "D2", 4.875, QVariant()}};
    for (const QVariantList &p : people)
        TestDb::insert(db, "base_employees",
                       {{"EmployeeNO", p[0]},
                        {"FirstName", p[1]},
                        {"DepartmentNo", p[2]},
                        {"HourlySalary", p[3]},
                        {"Address", p[4]}});
    TestDb::insert(db, "UserRight",
                   {{"userno", "E02"}, {"formname", "FrmWorkOrder"}, {"formid", 1}, {"userright", "RW"}});
    TestDb::insert(db, "UserRight",
                   {{"userno", "E02"}, {"formname", "FrmAssets"}, {"formid", 2}, {"userright", "R"}});
}

// ---------------------------------------------------------------- PDF read-back

static QString runTool(const QString &tool, const QStringList &args)
{
    // Waits up to 60 seconds. A timeout or a non-zero exit gives an empty string, so the callers'
    // checks fail instead of hanging.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

static QString pdfText(const QString &file, int page = 0)
{
    // -layout keeps the columns of one printed line on one text line, which the patterns below
    // depend on; '-' sends the text to stdout.
    QStringList args{"-layout", "-enc", "UTF-8"};
    // A positive page limits extraction to that one page through -f and -l; 0 extracts every page.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return runTool("pdftotext", args << file << "-");
}

static int pdfPages(const QString &file)
{
    // Reads the 'Pages:' line of pdfinfo's output; returns -1 when the tool fails or the line is
    // missing.
    const QRegularExpressionMatch m =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
            .match(runTool("pdfinfo", {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

static bool hasLine(const QString &text, const QString &pattern)
{
    // MultilineOption makes ^ and $ match at every line of the extracted text.
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

// In-memory rows: `groups` groups of `perGroup` rows, amount 1.5 each.
static void fillNumbers(Report &r, int groups, int perGroup)
{
    // Group keys are zero-padded to two digits (G01, G02, ...), so text order matches numeric
    // order. Every amount is 1.5, so a group of n rows sums to 1.5 * n.
    QVector<QVector<QVariant>> rows;
    rows.reserve(groups * perGroup);
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i)
            rows.append({QStringLiteral("G%1").arg(g + 1, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Item %1-%2").arg(g + 1).arg(i + 1), 1.5});
    r.setTable({"grp", "name", "amount"}, rows);
}

static std::unique_ptr<Report> numberList(int groups, int perGroup)
{
    auto r = std::make_unique<Report>(QStringLiteral("qrNumbers"));
    fillNumbers(*r, groups, perGroup);
    addStandardHeader(*r, "Numbers");
    addPageFooter(*r);
    ReportGroup &g = r->addGroup("grp", "grp");
    g.setRepeatHeader();
    g.header().field("fldGroup", "grp", 0, 0, 40, 6).bold();
    addListColumns(r->main(),
                   {{"", "No.", 15, {}, Qt::AlignRight},
                    {"name", "Item", 60},
                    {"amount", "Amount", 30, "0.00", Qt::AlignRight}},
                   0, 5, &g);
    g.footer().label("lblGroupTotal", "Group total :", 15, 0, 60, 6);
    g.footer().sum("fldGroupSum", "amount", 75, 0, 30, 6).format("0.00").align(Qt::AlignRight);
    r->summary().label("lblTotal", "Total :", 15, 1, 60, 6);
    r->summary().sum("fldTotal", "amount", 75, 1, 30, 6).format("#,##0.00").align(Qt::AlignRight);
    return r;
}

// ---------------------------------------------------------------- tests

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    // Only the data module needs resetting; each test builds its own reports and presenters.
    void cleanup() { TestDb::destroyDataModule(); }

    void formatsPrintAsTheScreensDo_data();
    void formatsPrintAsTheScreensDo();
    void exampleReportPrintsGroupsSumsNumbersAndSubLists_data() { TestDb::engineData(); }
    void exampleReportPrintsGroupsSumsNumbersAndSubLists();
    void everyPageCarriesItsNumberAndRepeatedHeaders();
    void tenThousandGroupedRowsStreamToPdf();
    void labelsPrintInTheChosenLanguage_data() { TestDb::engineData(); }
    void labelsPrintInTheChosenLanguage();
    void memoColourAndVerticalCellsLayOut();
    void tallBandsContinueOnTheNextPages();
    void repeatedTextIsDrawnWhereDrawTextPutsIt();
    void groupHeadersAndRowsAreNeverLeftAloneOrSplit();
    void sourceErrorsLeaveNoDocument_data() { TestDb::engineData(); }
    void sourceErrorsLeaveNoDocument();
    void previewPagesZoomsPrintsAndSavesPdf();
    void tableViewPrintsVisibleColumnsAndAllRows();
    void gridPrintCommandPrintsRowsAndFooters_data() { TestDb::engineData(); }
    void gridPrintCommandPrintsRowsAndFooters();

private:
    // One temporary directory serves every test of this object. Engine-dependent tests put the
    // engine in their file names so that data rows do not overwrite each other's files.
    QTemporaryDir m_dir;
};

// Each row gives a value, a format string and the exact text ReportFormat::formatValue must
// produce.
void TestReport::formatsPrintAsTheScreensDo_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const QDateTime t(QDate(2024, 3, 5), QTime(8, 7, 9));
    QTest::newRow("money") << QVariant(12.5) << "0.00"
                           << "12.50";
    // 2.675 and -0.125 round half away from zero, to 2.68 and -0.13.
    QTest::newRow("half away from zero") << QVariant(2.675) << "0.00"
                                         << "2.68";
    QTest::newRow("negative") << QVariant(-0.125) << "0.00"
                              << "-0.13";
    // Numeric text is parsed as a number before formatting, so '1234.5000' becomes 1,234.50.
    QTest::newRow("numeric text") << QVariant("1234.5000") << "#,##0.00"
                                  << "1,234.50";
    QTest::newRow("percent whole") << QVariant(7.6) << "0"
                                   << "8";
    QTest::newRow("optional decimals") << QVariant(3.10) << "0.##"
                                       << "3.1";
    // A null double prints as an empty string, not 0.00.
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << "0.00"
                          << "";
    // In date formats, mm is the month and nn the minutes; after an hour part, as in h:mm, mm
    // means minutes, giving 8:07.
    QTest::newRow("report date") << QVariant(t) << "yyyy/mm/dd hh:nn:ss"
                                 << "2024/03/05 08:07:09";
    QTest::newRow("sqlite date text") << QVariant("2024-03-05 08:07:09") << "yyyy-mm-dd"
                                      << "2024-03-05";
    QTest::newRow("minutes after hour") << QVariant(t) << "h:mm"
                                        << "8:07";
    // Text in double quotes is copied literally, and mmm gives the short month name.
    QTest::newRow("literal text") << QVariant(t) << "dd \"of\" mmm yyyy"
                                  << "05 of Mar 2024";
    // With an empty format the value's text is kept as is, leading zeros included.
    QTest::newRow("no format") << QVariant(QString("0000123")) << ""
                               << "0000123";
}

void TestReport::formatsPrintAsTheScreensDo()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(ReportFormat::formatValue(value, format), text);
}

// Renders the roster from the database to a one-page PDF. It checks titles, group headers,
// restarting numbers, totals, the cut memo and the sub-list.
void TestReport::exampleReportPrintsGroupsSumsNumbersAndSubLists()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    insertRoster(db);
    const auto report = employeeRoster();
    // A fixed print time makes the 'Report Date:' line predictable.
    report->setPrintTime(QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0)));
    const QString file = m_dir.filePath(engine + "-roster.pdf");
    // renderReportToPdf returns the number of pages written, and pdfinfo must agree with it.
    QCOMPARE(renderReportToPdf(*report, file), 1);
    QCOMPARE(pdfPages(file), 1);
    const QString text = pdfText(file);

    QVERIFY2(text.contains("员工名册"), qPrintable(text));
    QVERIFY(text.contains("Your Company"));
    QVERIFY(hasLine(text, "Report Date:\\s+2024/06/01 09:30:00"));
    QVERIFY(hasLine(text, "Department :\\s+D1 维修部 Maintenance"));
    // Running numbers restart with each department.
    QVERIFY(hasLine(text, "^\\s*1\\s+E01\\s+Ann\\s+10.25"));
    QVERIFY(hasLine(text, "^\\s*3\\s+E03\\s+Cy\\s+30.00"));
    // 15.125 and 4.875 print as 15.13 and 4.88 under '0.00', rounding half away from zero.
    QVERIFY(hasLine(text, "^\\s*1\\s+E04\\s+Di\\s+15.13"));
    QVERIFY(hasLine(text, "^\\s*2\\s+E05\\s+Ed\\s+4.88"));
    // Sums and counts per department and in total.
    QVERIFY(hasLine(text, "Department total :\\s+3\\s+60.75"));
    QVERIFY(hasLine(text, "Department total :\\s+2\\s+20.00"));
    QVERIFY(hasLine(text, "Grand total :\\s+5\\s+80.75"));
    // The memo is cut into two lines at the cell's width; the rest is dropped.
    const QStringList lines = WrapReportText(kLongAddress, 37, 2).split("\r\n");
    QCOMPARE(lines.size(), 2);
    QVERIFY(text.contains(lines[0].trimmed()));
    QVERIFY(text.contains(lines[1].trimmed()));
    QVERIFY(!text.contains("night entrance"));
    // The rights list follows its own employee only.
    QVERIFY(hasLine(
        text, "E02[^\\n]*\\n[^\\n]*Rights :-[^\\n]*\\n\\s*FrmWorkOrder\\s+RW\\s*\\n\\s*FrmAssets\\s+R\\b"));
    // Only E02 has rights, so the sub-list header prints once. The pattern above also requires it
    // on the line after E02, with both forms beneath in formid order.
    QCOMPARE(text.count("Rights :-"), 1);
    QVERIFY(hasLine(text, "Page :\\s+1\\b"));
}

void TestReport::everyPageCarriesItsNumberAndRepeatedHeaders()
{
    // 3 groups of 60 rows, enough to fill at least three pages.
    const auto report = numberList(3, 60);
    // A running total at the foot of each page, the last one included.
    report->pageFooter().sum("fldCarried", "amount", 0, 1.5, 40, 5).format("0.00");
    const QString file = m_dir.filePath("pages.pdf");
    const int pages = renderReportToPdf(*report, file);
    QVERIFY(pages >= 3);
    QCOMPARE(pdfPages(file), pages);
    // Every page must carry its own page number and the column header line.
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(file, p);
        QVERIFY2(hasLine(text, QStringLiteral("Page :\\s+%1\\b").arg(p)), qPrintable(text));
        QVERIFY2(hasLine(text, "No\\.\\s+Item\\s+Amount"), qPrintable(text)); // column header on every page
        // A page that starts inside a group repeats that group's header above its rows.
        const QRegularExpressionMatch first = QRegularExpression("Item (\\d+)-(\\d+)").match(text);
        // The first item on a page names its group as 'Item g-i'. The zero-padded key for g must
        // appear on the same page, as the repeated group header.
        if (first.hasMatch())
            QVERIFY(
                text.contains(QStringLiteral("G%1").arg(first.captured(1).toInt(), 2, 10, QLatin1Char('0'))));
    }
    // The page footer sum added above runs over all rows so far, so the last page's footer line
    // must start with the whole total, 270.00.
    QVERIFY(hasLine(pdfText(file, pages), "^\\s*270.00\\s+Page :"));
    const QString all = pdfText(file);
    QCOMPARE(all.count("Group total :"), 3);
    QVERIFY(hasLine(all, "Group total :\\s+90.00"));
    // Running numbers restart per group, so the last row of group 3 is numbered 60.
    QVERIFY(hasLine(all, "^\\s*60\\s+Item 3-60\\s+1.50"));
    QVERIFY(hasLine(all, "Total :\\s+270.00"));
}

// Renders 10 groups of 1000 rows to an in-memory PDF. The time and size are only printed; the
// checks look at the last page.
void TestReport::tenThousandGroupedRowsStreamToPdf()
{
    const auto report = numberList(10, 1000);
    QElapsedTimer timer;
    timer.start();
    // This overload returns the PDF bytes rather than writing a file. The bytes are saved so
    // pdfinfo and pdftotext can read them.
    const QByteArray pdf = renderReportToPdf(*report);
    qInfo("10,000 grouped rows: %lld ms, %lld bytes", timer.elapsed(), qint64(pdf.size()));
    const QString file = m_dir.filePath("large.pdf");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const int pages = pdfPages(file);
    QVERIFY(pages > 200);
    const QString last = pdfText(file, pages);
    // The last page ends group 10 with row 1000, its group total 1000 * 1.5 = 1500.00, and the
    // grand total 15,000.00 in '#,##0.00'.
    QVERIFY2(hasLine(last, "^\\s*1000\\s+Item 10-1000\\s+1.50"), qPrintable(last));
    QVERIFY(hasLine(last, "Group total :\\s+1500.00"));
    QVERIFY(hasLine(last, "Total :\\s+15,000.00"));
    QVERIFY(hasLine(last, QStringLiteral("Page :\\s+%1\\b").arg(pages)));
}

// Report labels take captions from sys_NormalControlLanguage. This happens either through the form
// that owns the report or by form name with applyCaptions.
void TestReport::labelsPrintInTheChosenLanguage()
{
    QFETCH(QString, engine);
    // With 1 passed here, the CN_Caption values are the ones expected; SetLanguage("2") further
    // down switches to the EN_Caption values.
    QSqlDatabase db = TestDb::createDataModule(engine, 1);
    insertRoster(db);
    TestDb::insert(db, "sys_NormalControlLanguage",
                   {{"FromName", "FrmRosterPrint"},
                    {"ControlName", "lblPage"},
                    {"\"index\"", 0},
                    {"CN_Caption", "页码 :"},
                    {"EN_Caption", "Page No :"}});
    TestDb::insert(db, "sys_NormalControlLanguage",
                   {{"FromName", "FrmRosterPrint"},
                    {"ControlName", "lblGrandTotal"},
                    {"\"index\"", 0},
                    {"CN_Caption", "总计 :"},
                    {"EN_Caption", "Overall :"}});

    // A report on a print form is captioned with the form.
    QDialog form;
    form.setObjectName("FrmRosterPrint");
    // release() hands the report to the form as its Qt parent, so it is deleted with the form.
    auto *onForm = employeeRoster().release();
    onForm->setParent(&form);
    // After ApplyToForm on the owning form, lblPage and lblGrandTotal print with the captions
    // stored for FrmRosterPrint.
    ControlLanguage->ApplyToForm(&form);
    QString file = m_dir.filePath(engine + "-cn.pdf");
    QVERIFY(renderReportToPdf(*onForm, file) > 0);
    QString text = pdfText(file);
    QVERIFY2(hasLine(text, "页码 :\\s+1"), qPrintable(text));
    QVERIFY(hasLine(text, "总计 :\\s+5\\s+80.75"));

    // And a report alone by its form name, in the other language.
    ControlLanguage->SetLanguage("2");
    const auto alone = employeeRoster();
    applyCaptions(*alone, "FrmRosterPrint");
    file = m_dir.filePath(engine + "-en.pdf");
    QVERIFY(renderReportToPdf(*alone, file) > 0);
    text = pdfText(file);
    QVERIFY(hasLine(text, "Page No :\\s+1"));
    QVERIFY(hasLine(text, "Overall :\\s+5"));
    QVERIFY(text.contains("Department total :")); // no row: the label keeps its text
}

// Checks the laid-out page items directly and then the PDF. The report holds HTML and RTF rich
// text, a vertical cell, a colour cell, and a child band below a detail band that has grown.
void TestReport::memoColourAndVerticalCellsLayOut()
{
    Report r("qrCells");
    // A single row: an HTML memo with two paragraphs, an RTF memo with a font table and escaped
    // characters, the text '12' and a colour value.
    r.setTable({"html", "rtf", "hours", "colour"}, {{"<p><b>Lock out</b> the pump</p><p>Second step</p>",
                                                     "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0 "
                                                     "Close valve\\par \\'b9\\'d8\\'b1\\'d5\\u38400?\\par}",
                                                     "12", 65535}});
    r.detail().richText("fldHtml", "html", 0, 0, 60, 5);
    r.detail().richText("fldRtf", "rtf", 70, 0, 60, 5);
    // vertical() stacks the characters one per line, so '12' is drawn as '1\n2' and the cell grows
    // to at least two font pixel heights.
    r.detail().field("fldHours", "hours", 140, 0, 6, 4).vertical();
    // The fill colour comes from reportColor applied to the row's colour value, and the check
    // below expects a yellow Fill item.
    r.detail().colorCell(
        "fldWeek", [](const ReportContext &c) { return reportColor(c.value("colour")); }, 150, 0, 6, 4);
    r.detail().addChild("chdAfter").label("lblAfter", "After the detail", 0, 0, 60, 5);

    const QVector<ReportPage> pages = layoutReport(r);
    QCOMPARE(pages.size(), 1);
    bool yellow = false, stacked = false;
    double detailBottom = 0, childTop = 0;
    // Every item other than the child label counts toward detailBottom.
    for (const ReportPageItem &item : pages[0].items) {
        if (item.kind == ReportPageItem::Kind::Fill && item.color == QColor(Qt::yellow))
            yellow = true;
        if (item.kind == ReportPageItem::Kind::Text && item.text == "1\n2")
            stacked = item.rect.height() >= 2 * item.font.pixelSize(); // the cell grew for two lines
        if (item.kind == ReportPageItem::Kind::Text && item.text == "After the detail")
            childTop = item.rect.top();
        else
            detailBottom = qMax(detailBottom, item.rect.bottom());
    }
    QVERIFY(yellow);
    QVERIFY(stacked);
    QVERIFY(detailBottom > 100 + 60);  // two paragraphs grow the band past its 5 mm
    QVERIFY(childTop >= detailBottom); // the child band follows the grown band

    const QString file = m_dir.filePath("cells.pdf");
    QCOMPARE(renderReportToPdf(r, file), 1);
    const QString text = pdfText(file);
    QVERIFY2(text.contains("Lock out the pump"), qPrintable(text));
    QVERIFY(text.contains("Second step"));
    QVERIFY(text.contains("Close valve"));
    QVERIFY(text.contains("关闭阀"));
    // The RTF font table is formatting and must not show up as printed text.
    QVERIFY(!text.contains("SimSun"));
}

// A detail band holding 150 memo lines and 150 rich-text paragraphs side by side must continue
// across pages without losing or repeating a line.
void TestReport::tallBandsContinueOnTheNextPages()
{
    // A memo and a rich text far longer than a page, beside each other in one framed band.
    QStringList lines, steps;
    for (int i = 1; i <= 150; ++i) {
        lines << QStringLiteral("Line %1 of the memo").arg(i);
        steps << QStringLiteral("<p>Step %1 of the instruction</p>").arg(i);
    }
    Report r("qrTall");
    r.setTable({"memo", "steps"}, {{lines.join("\n"), steps.join(QString())}});
    addPageFooter(r);
    r.detail().field("fldMemo", "memo", 0, 0, 80, 5).wrap().frame().growWithBand();
    r.detail().richText("fldSteps", "steps", 90, 0, 80, 5);
    r.summary().label("lblEnd", "End of sheet", 0, 1, 50, 5);

    const QString file = m_dir.filePath("tall.pdf");
    const int pages = renderReportToPdf(r, file);
    QVERIFY(pages >= 3);
    QString text;
    for (int p = 1; p <= pages; ++p) {
        // Each page is read on its own to check its page number, then appended so that line order
        // can be checked across pages.
        const QString page = pdfText(file, p);
        QVERIFY(hasLine(page, QStringLiteral("Page :\\s+%1\\b").arg(p)));
        text += page;
    }
    // Every line once, in order, none cut off at a page end.
    for (const QString &pattern :
         {QStringLiteral("Line %1 of the memo"), QStringLiteral("Step %1 of the instruction")}) {
        // Each expected line must occur exactly once and after the previous one. This fails if a
        // line is repeated at a page break or dropped between pages.
        qsizetype previous = -1;
        for (int i = 1; i <= 150; ++i) {
            const QString expected = pattern.arg(i);
            QVERIFY2(text.count(expected) == 1, qPrintable(expected));
            QVERIFY2(text.indexOf(expected) > previous, qPrintable(expected));
            previous = text.indexOf(expected);
        }
    }
    QVERIFY(text.contains("End of sheet"));
}

// The PDF writer draws repeated texts from placed glyphs: they must land exactly where drawText puts
// them, in every alignment, in Chinese too, and the second drawing (from the cache) like the first.
void TestReport::repeatedTextIsDrawnWhereDrawTextPutsIt()
{
    // A 600 x 400 page holds 9 text items, 3 alignments times 3 texts, placed 42 units apart from
    // y = 10. The last box spans 346 to 386, so all of them stay inside the page.
    ReportPage page;
    page.size = QSizeF(600, 400);
    const QFont font = reportFont(9);
    const int aligns[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignVCenter,
                          Qt::AlignHCenter | Qt::AlignBottom};
    const QString texts[] = {QStringLiteral("Waiting for Parts"), QStringLiteral("等待备件 A-12"),
                             QStringLiteral("1,234.50")};
    double y = 10;
    for (int a : aligns)
        for (const QString &t : texts) {
            ReportPageItem item;
            item.rect = QRectF(20, y, 400, 40);
            item.text = t;
            item.font = font;
            // TextDontClip keeps glyphs from being cut at the rect, so the inked box reflects
            // placement only.
            item.flags = a | Qt::TextDontClip;
            item.color = Qt::black;
            page.items << item;
            y += 42;
        }
    auto draw = [&page](ReportTextCache *cache) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintReportPage(painter, page, cache);
        return image;
    };
    // A null cache draws without caching; the first cached draw fills the cache and the second
    // reuses it.
    const QImage direct = draw(nullptr);
    ReportTextCache cache;
    const QImage first = draw(&cache);
    const QImage second = draw(&cache);
    // The inked box of every item's strip: the same, to a device pixel.
    for (int i = 0; i < page.items.size(); ++i) {
        // Computes the bounding box of dark pixels (gray below 128) over the item's rows, scanned
        // across the full image width, so horizontal placement shows in the left and right edges.
        auto inked = [&](const QImage &img) {
            QRect box;
            const QRect strip = page.items.at(i).rect.toAlignedRect();
            for (int yy = strip.top(); yy < strip.bottom(); ++yy)
                for (int xx = 0; xx < img.width(); ++xx)
                    if (qGray(img.pixel(xx, yy)) < 128)
                        box |= QRect(xx, yy, 1, 1);
            return box;
        };
        const QRect want = inked(direct);
        QVERIFY2(!want.isEmpty(), qPrintable(page.items.at(i).text));
        for (const QImage *img : {&first, &second}) {
            const QRect got = inked(*img);
            // Each edge may differ from the uncached drawing by at most one device pixel.
            QVERIFY2(qAbs(got.left() - want.left()) <= 1 && qAbs(got.right() - want.right()) <= 1 &&
                         qAbs(got.top() - want.top()) <= 1 && qAbs(got.bottom() - want.bottom()) <= 1,
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 instead of %6,%7 %8x%9")
                                    .arg(page.items.at(i).text)
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(got.width())
                                    .arg(got.height())
                                    .arg(want.x())
                                    .arg(want.y())
                                    .arg(want.width())
                                    .arg(want.height())));
        }
    }
}

void TestReport::groupHeadersAndRowsAreNeverLeftAloneOrSplit()
{
    // Rows of two lines under a header a line high, after a first group of every length that moves the
    // second group's header through the last lines of page 1.
    for (int before = 30; before <= 60; ++before) {
        // Builds 31 reports with 30 to 60 rows in group 1, moving the header of group 2 through
        // the last lines of page 1.
        QVector<QVector<QVariant>> rows;
        for (int i = 1; i <= before; ++i)
            rows.append({QStringLiteral("G01"), QStringLiteral("Row 1-%1 top\nRow 1-%1 bottom").arg(i)});
        for (int i = 1; i <= 3; ++i)
            rows.append({QStringLiteral("G02"), QStringLiteral("Row 2-%1 top\nRow 2-%1 bottom").arg(i)});
        Report r("qrKeep");
        r.setTable({"grp", "memo"}, rows);
        addPageFooter(r);
        ReportGroup &g = r.addGroup("grp", "grp");
        g.header().field("fldGroup", "grp", 0, 0, 40, 5).bold();
        r.detail().field("fldMemo", "memo", 10, 0, 80, 5).wrap();
        const QString file = m_dir.filePath(QStringLiteral("keep-%1.pdf").arg(before));
        const int pages = renderReportToPdf(r, file);
        QVERIFY(pages >= 1);
        // Group headers are not set to repeat here, so a page showing G0n is where group n starts
        // and must also show 'Row n-1 top'. On every page, equal counts of top and bottom lines
        // mean no two-line row was split.
        for (int p = 1; p <= pages; ++p) {
            const QString page = pdfText(file, p);
            // A header has a row of its group under it on its page.
            for (const QString &group : {QStringLiteral("1"), QStringLiteral("2")})
                if (page.contains(QStringLiteral("G0") + group))
                    QVERIFY2(
                        page.contains(QStringLiteral("Row %1-1 top").arg(group)),
                        qPrintable(
                            QStringLiteral("%1 rows before, page %2:\n%3").arg(before).arg(p).arg(page)));
            // Both lines of a row on one page.
            QCOMPARE(page.count(QRegularExpression("Row \\d+-\\d+ top")),
                     page.count(QRegularExpression("Row \\d+-\\d+ bottom")));
        }
    }
}

// Failures while reading the source throw DbError and leave no file behind. An output path that
// cannot be opened makes renderReportToPdf return -1.
void TestReport::sourceErrorsLeaveNoDocument()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine);
    const QString file = m_dir.filePath("error.pdf");
    {
        Report r("qrBroken");
        // The unknown column makes the query fail when it runs.
        r.setQuery(SqlStatement("SELECT nosuchcolumn FROM base_employees"));
        QVERIFY_THROWS_EXCEPTION(DbError, renderReportToPdf(r, file));
        QVERIFY(!QFile::exists(file));
    }
    {
        // A misspelt field fails instead of printing blank.
        Report r("qrMisspelt");
        r.setTable({"a"}, {{1}});
        // Field 'b' is not in the table, whose only column is 'a', so rendering must throw rather
        // than print a blank.
        r.detail().field("fldB", "b", 0, 0, 10, 5);
        QVERIFY_THROWS_EXCEPTION(DbError, renderReportToPdf(r, file));
        QVERIFY(!QFile::exists(file));
    }
    // The painter's warning is expected, so it is declared here; the failure itself shows as the
    // result -1.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QCOMPARE(renderReportToPdf(*numberList(1, 1), m_dir.filePath("no-such-dir/x.pdf")), -1);
}

// Drives the preview dialog through RecordingPresenter: page navigation, zoom, saving to PDF and
// printing to a PDF printer. It then opens the same dialog under Chinese captions with a file that
// cannot be written.
void TestReport::previewPagesZoomsPrintsAndSavesPdf()
{
    RecordingPresenter rp;
    const auto report = numberList(2, 60);
    const QString saved = m_dir.filePath("preview");
    const QString printed = m_dir.filePath("printed.pdf");
    int pageCount = 0;
    QList<int> visited; // current page after: open, next, last, next past the end
    int widthBefore = 0, widthAfter = 0;
    // Runs for each dialog the code opens. The print dialog is pointed at a PDF file and accepted,
    // the preview is operated by its button names, and any other dialog is rejected.
    rp.onDialog = [&](QDialog *d) {
        if (auto *print = qobject_cast<QPrintDialog *>(d)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        }
        auto *preview = qobject_cast<TFrmReportPreview *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        auto click = [preview](const char *name) { preview->findChild<QAbstractButton *>(name)->click(); };
        pageCount = preview->pageCount();
        visited << preview->currentPage();
        // Open shows page 1, Next shows 2, Last shows pageCount, and Next past the end stays on
        // pageCount.
        click("btnNext");
        visited << preview->currentPage();
        click("btnLast");
        visited << preview->currentPage();
        click("btnNext");
        visited << preview->currentPage();
        auto *page = preview->findChild<ReportPageView *>("viewPage");
        widthBefore = page->width();
        click("btnZoomIn");
        widthAfter = page->width();

        click("btnPdf");       // cancelled: nothing written
        rp.fileNames << saved; // ".pdf" is added
        click("btnPdf");
        click("btnPrint");
        return int(QDialog::Rejected);
    };
    // previewReport returns the dialog's result, which here is Rejected.
    QCOMPARE(previewReport(*report), int(QDialog::Rejected));
    QVERIFY(rp.dialogNames.contains("FrmReportPreview"));
    QVERIFY(pageCount > 1);
    QCOMPARE(visited, (QList<int>{1, 2, pageCount, pageCount}));
    QVERIFY(widthAfter > widthBefore);
    QCOMPARE(pdfPages(saved + ".pdf"), pageCount);
    QCOMPARE(pdfPages(printed), pageCount);
    QVERIFY(hasLine(pdfText(printed, pageCount), "Total :\\s+180.00"));
    // No message box was shown on the successful paths.
    QVERIFY(rp.shown.isEmpty());

    // The "PDF" button of a print form: straight to the file the user names.
    QVERIFY(!saveReportAsPdf(*report)); // cancelled
    // A name already ending in .PDF, in upper case, is used as given; pdfinfo reads exactly that
    // path.
    rp.fileNames << m_dir.filePath("direct.PDF");
    QVERIFY(saveReportAsPdf(*report));
    QCOMPARE(pdfPages(m_dir.filePath("direct.PDF")), pageCount);

    // In Chinese the window is captioned and a file that cannot be written is reported.
    // SQLite only: the report reads no rows; the database gives no more than the captions.
    TestDb::createDataModule("sqlite", 1);
    QString title, printText;
    // Records the window title and the print button's text, then asks to save into a directory
    // that does not exist.
    rp.onDialog = [&](QDialog *d) {
        title = d->windowTitle();
        printText = d->findChild<QAbstractButton *>("btnPrint")->text();
        rp.fileNames << m_dir.filePath("no-such-dir/x.pdf");
        d->findChild<QAbstractButton *>("btnPdf")->click();
        return int(QDialog::Rejected);
    };
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    previewReport(*report);
    QCOMPARE(title, QString("打印预览 - Numbers"));
    QCOMPARE(printText, QString("打印"));
    // The failed write gives one Critical box whose text ends with the file path.
    QCOMPARE(rp.shown.size(), 1);
    QCOMPARE(rp.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(rp.lastText(), "无法写入文件：" + m_dir.filePath("no-such-dir/x.pdf"));
}

// tableViewReport prints a QTableView as a landscape report. Columns follow the visual order,
// hidden columns are skipped, and all rows of the model are printed.
void TestReport::tableViewPrintsVisibleColumnsAndAllRows()
{
    QStandardItemModel model(250, 4);
    model.setHorizontalHeaderLabels({"Part No", "Secret", "Description", "Qty"});
    for (int i = 0; i < 250; ++i) {
        model.setItem(i, 0, new QStandardItem(QStringLiteral("P%1").arg(i + 1, 4, 10, QLatin1Char('0'))));
        model.setItem(i, 1, new QStandardItem("hidden"));
        model.setItem(i, 2, new QStandardItem(i == 0 ? "轴承 bearing" : "spare"));
        auto *qty = new QStandardItem;
        qty->setData(i + 1, Qt::DisplayRole);
        model.setItem(i, 3, qty);
    }
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    // Moving logical section 3 to visual position 0 makes Qty the first printed column.
    view.horizontalHeader()->moveSection(3, 0); // Qty shown first

    const auto report = tableViewReport(&view, "Parts");
    QCOMPARE(report->orientation(), QPageLayout::Landscape);
    const QString file = m_dir.filePath("grid.pdf");
    const int pages = renderReportToPdf(*report, file);
    // 250 rows need more than one page.
    QVERIFY(pages > 1);
    const QString text = pdfText(file);
    QVERIFY(hasLine(text, "Qty\\s+Part No\\s+Description"));
    QVERIFY(!text.contains("Secret"));
    QVERIFY(!text.contains("hidden"));
    QVERIFY(hasLine(text, "^\\s*1\\s+P0001\\s+轴承 bearing"));
    QVERIFY(hasLine(text, "^\\s*250\\s+P0250\\s+spare"));
    QVERIFY(text.contains("Parts"));

    RecordingPresenter rp;
    // printTableView opens the preview dialog, which is the only dialog recorded.
    printTableView(&view, "Parts");
    QCOMPARE(rp.dialogNames, QStringList{"FrmReportPreview"});
}

// installGridPrinting registers the grid print handler. grid.print then opens the preview, whose
// PDF button saves the grid's column titles, rows and footer.
void TestReport::gridPrintCommandPrintsRowsAndFooters()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    insertRoster(db);
    RecordingPresenter rp;
    installGridPrinting();
    DataGrid grid;
    grid.addColumn("EmployeeNO", "Employee No");
    grid.addColumn("FirstName", "Name");
    grid.addColumn("HourlySalary", "Rate", "0.00");
    grid.open(SqlStatement("SELECT EmployeeNO, FirstName, HourlySalary FROM base_employees "
                           "WHERE DepartmentNo IS NOT NULL ORDER BY EmployeeNO"));
    // The footer is set after the open; the Sum of HourlySalary over the five employees, 80.75,
    // prints alone on its line.
    grid.setFooter("HourlySalary", FooterKind::Sum);

    const QString file = m_dir.filePath(engine + "-grid.pdf");
    rp.onDialog = [&](QDialog *d) {
        rp.fileNames << file;
        d->findChild<QAbstractButton *>("btnPdf")->click();
        return int(QDialog::Rejected);
    };
    QVERIFY(grid.print("Rates"));
    QCOMPARE(rp.dialogNames, QStringList{"FrmReportPreview"});
    const QString text = pdfText(file);
    QVERIFY2(hasLine(text, "Employee No\\s+Name\\s+Rate"), qPrintable(text));
    QVERIFY(hasLine(text, "E04\\s+Di\\s+15.13"));
    QVERIFY(hasLine(text, "^\\s+80.75\\s*$"));
    // The print handler is static, and cleanup in this file only destroys the data module, so the
    // handler is cleared here.
    DataGrid::setPrintHandler(nullptr);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
