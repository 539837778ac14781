/*
 * Builds work-order print sheets through WorkOrderSheet, renders each to PDF and checks the text
 * extracted from it. The cases are the full sheet with parts, direct items, labour and costs;
 * batch sheets over a number range; PM sheets with and without safety text; and the job and safety
 * sheets built from a record held in memory. The database tests run once per engine on rows set up
 * by addPlant and addOrder. Because the checks match extracted text, linesWith collapses spacing
 * and form feeds split the text into pages.
 */
#include "data/Company.h"
#include "data/DbTime.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/WorkOrderSheet.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace WorkOrderSheet;

namespace
{

// The print time given to the full sheet, which prints it back as 2026/05/04 07:45:12.
const QDateTime kPrinted(QDate(2026, 5, 4), QTime(7, 45, 12));

// The problem text contains the order number, so a test can tell whose text is on a page. Entries
// in more replace the defaults.
void addOrder(QSqlDatabase db, const QString &no, const QVariantMap &more = {})
{
    QVariantMap row{{"WorkorderNo", no},
                    {"WorkStatus", 1},
                    {"WorkType", 3},
                    {"WorkPriority", 3},
                    {"WOTrade", 2},
                    {"ProblemDescription", "Order " + no + " problem"},
                    {"DateReceived", DbTime::value(QDateTime(QDate(2026, 5, 1), QTime(8, 15)))}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "base_workorders", row);
}

// The master rows the sheets name: a technician, an asset at a location, two parts, a PM task with two steps
// and one material, a safety instruction and a job plan.
void addPlant(QSqlDatabase db)
{
    // Rose, who has a work phone, is the full sheet's requestor. Omar is its employee and the
    // person on its labour line.
    TestDb::insert(db, "base_employees",
                   {{"EmployeeNO", "E1"}, {"FirstName", "Rose"}, {"WorkPhone", "555-0101"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E2"}, {"FirstName", "Omar"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "L-A"}, {"LocationDescription", "Hall A"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "PMP-1"}, {"AssetDescription", "Pump one"}, {"LocationNo", "L-A"}});
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "P1"}, {"StockDescription", "Seal kit"}, {"UOM", "SET"}, {"Status", "A"}});
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "P2"}, {"StockDescription", "Bearing 6204"}, {"UOM", "PC"}, {"Status", "A"}});
    TestDb::insert(db, "dict_safetyins",
                   {{"Safety_Ins_No", "S1"}, {"Safety_Ins", "Isolation"}, {"Safety_Ins_Desc", "x"}});
    TestDb::insert(db, "dict_jobplan", {{"Job_Plan_No", "J1"}, {"Job_Plan_Name", "Pump overhaul"}});
    TestDb::insert(db, "pm_PMChecklist", {{"ChecklistNo", "T1"}, {"CheckListName", "Monthly pump check"}});
    TestDb::insert(db, "pm_tasklist", {{"CheckListNo", "T1"}, {"SqNo", 1}, {"TaskDesc", "Check the gland"}});
    TestDb::insert(db, "pm_tasklist",
                   {{"CheckListNo", "T1"}, {"SqNo", 2}, {"TaskDesc", "Grease the bearings"}});
    // This one material for task T1 (two of P2) is what makes "PM Materials Requirement" and
    // "Bearing 6204" appear on the PM sheet.
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "T1"}, {"PartNo", "P2"}, {"Qty", 2}});
}

QString render(const Report &report, int *pages = nullptr)
{
    // The directory and its PDF are removed when render returns, but only after the text has been
    // read.
    QTemporaryDir dir;
    const QString file = dir.filePath("sheet.pdf");
    // renderReportToPdf returns the page count, which is handed back through pages when a pointer
    // is given.
    const int n = renderReportToPdf(report, file);
    if (pages)
        *pages = n;
    // DejaVu sets "fi" as one glyph, which extracts as the ligature.
    return pdfText(file).replace(QChar(0xFB01), QLatin1String("fi"));
}

// The lines of the text that hold `what`.
QStringList linesWith(const QString &text, const QString &what)
{
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(what))
            found << line.simplified();
    return found;
}

} // namespace

class TestWorkOrderSheets : public QObject
{
    Q_OBJECT
private slots:
    void fullSheetPrintsTheOrderWithItsBookings_data() { TestDb::engineData(); }
    void fullSheetPrintsTheOrderWithItsBookings();
    void batchPrintsOneSheetPerOrderOfTheRange_data() { TestDb::engineData(); }
    void batchPrintsOneSheetPerOrderOfTheRange();
    void pmSheetPrintsSafetyOnlyInModeZero_data() { TestDb::engineData(); }
    void pmSheetPrintsSafetyOnlyInModeZero();
    void jobAndSafetySheetsPrintTheScreensRecord();
};

void TestWorkOrderSheets::fullSheetPrintsTheOrderWithItsBookings()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // CompanyInfo is global, and the header prints it. The value stays set for the rest of the
    // run.
    CompanyInfo.CompName = "Riverside Foods";
    addPlant(db);
    addOrder(db, "0000000001",
             {{"AssetNo", "PMP-1"},
              {"LocationNo", "L-A"},
              {"RequestorNo", "E1"},
              {"EmployeeNo", "E2"},
              {"TaskNo", "T1"},
              {"JobPlanNo", "J1"},
              {"SafetyNo", "S1"},
              {"SafetyDesc", "Lock out the motor isolator"},
              {"ActionTaken", "Replaced the seal"}});
    addOrder(db, "0000000002");
    // Issued 3 + 2 of P1, returned 1 and 1: 3 used, on one line. A return of P1 to another order does not
    // count.
    for (double qty : {3.0, 2.0})
        TestDb::insert(db, "wo_issue",
                       {{"WONo", "0000000001"}, {"StockNo", "P1"}, {"QtyIssue", qty}, {"Price3", 10.0}});
    // Two returns of 1 against issues of 3 and 2 leave 3 of P1 on the order: 50 issued less 20
    // returned.
    for (double qty : {1.0, 1.0})
        TestDb::insert(db, "wo_return",
                       {{"WONo", "0000000001"}, {"StockNo", "P1"}, {"Qty", qty}, {"RetPrice", 10.0}});
    // Order 0000000002 issues and returns 4 of P1, so counting its rows would change order 1's
    // quantity or cost.
    TestDb::insert(db, "wo_issue",
                   {{"WONo", "0000000002"}, {"StockNo", "P1"}, {"QtyIssue", 4.0}, {"Price3", 10.0}});
    TestDb::insert(db, "wo_return",
                   {{"WONo", "0000000002"}, {"StockNo", "P1"}, {"Qty", 4.0}, {"RetPrice", 10.0}});
    TestDb::insert(db, "wo_Direct",
                   {{"WONo", "0000000001"}, {"StockDesc", "Crane hire"}, {"Qty", 1.0}, {"Price", 250.0}});
    // The rate 4.00 and overtime 1.00, 0.00, 0.00 appear in the labour line. TotCost 100 becomes
    // the labour total.
    TestDb::insert(db, "base_workorderlabor",
                   {{"WorkorderNo", "0000000001"},
                    {"EmployeeNo", "E2"},
                    {"StartDate", DbTime::value(QDateTime(QDate(2026, 5, 2), QTime(8, 0)))},
                    {"EndDate", DbTime::value(QDateTime(QDate(2026, 5, 2), QTime(13, 0)))},
                    {"HourlySalary", 4.0},
                    {"OverTime1", 1.0},
                    {"OverTime2", 0.0},
                    {"OverTime3", 0.0},
                    {"TotHour", 5.0},
                    {"TotCost", 100.0}});

    // Range::one limits the sheet to one order. The form name and print time are passed through to
    // the report.
    std::unique_ptr<Report> report =
        build(db, Layout::Full, Range::one("0000000001"), "FrmWorkOrdersPrint2", kPrinted);
    int pages = 0;
    const QString text = render(*report, &pages);
    QVERIFY(pages >= 1);
    for (const char *expected : {"Riverside Foods",
                                 "WORK ORDER",
                                 "0000000001",
                                 "New",
                                 "Electrical",
                                 "Corrective",
                                 "Urgent",
                                 "Omar",
                                 "2026/05/01 08:15",
                                 "Rose",
                                 "555-0101",
                                 "PMP-1",
                                 "Pump one",
                                 "L-A",
                                 "Hall A",
                                 "Order 0000000001 problem",
                                 "Replaced the seal",
                                 "Crane hire",
                                 "Isolation",
                                 "Lock out the motor isolator",
                                 "Pump overhaul",
                                 "Monthly pump check",
                                 "Check the gland",
                                 "Grease the bearings",
                                 "2026/05/04 07:45:12"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);

    // Parts used: the part once, with what stayed on the order.
    const QStringList seal = linesWith(text, "Seal kit");
    QCOMPARE(seal.size(), 1);
    // One line for P1, with marker I, unit SET and the net 3.00 at the end.
    QVERIFY2(seal.first().contains(QRegularExpression("P1 Seal kit I SET 3\\.00$")),
             qPrintable(seal.first()));
    // The direct item prints with marker D and ends with its quantity.
    QVERIFY2(linesWith(text, "Crane hire").first().contains(QRegularExpression(" D .*1\\.00$")),
             qPrintable(linesWith(text, "Crane hire").first()));
    // Labour in its bands.
    const QStringList labour = linesWith(text, "2026/05/02 08:00");
    QCOMPARE(labour.size(), 1);
    QVERIFY2(
        labour.first().contains(QRegularExpression("Omar E2 2026/05/02 08:00 2026/05/02 13:00 4\\.00 1\\.00 "
                                                   "0\\.00 0\\.00")),
        qPrintable(labour.first()));
    // Labour 100, direct 250, parts 50 issued less 20 returned.
    QVERIFY(linesWith(text, "Total Labour Cost").first().endsWith("100.00"));
    QVERIFY(linesWith(text, "Total Direct Issue Cost").first().endsWith("250.00"));
    // Parts cost 30 is 5 × 10 issued less 2 × 10 returned, and the total of 380 is 100 + 250 + 30.
    QVERIFY(linesWith(text, "Total Part Cost").first().endsWith("30.00"));
    QVERIFY(linesWith(text, "Total Cost :").first().endsWith("380.00"));
    // No assignees: "Assigned to :" is empty and the list has its titles only.
    QVERIFY2(linesWith(text, "Assigned to :").first().endsWith("Assigned to :"),
             qPrintable(linesWith(text, "Assigned to :").first()));
    QVERIFY(text.contains("Assign To :-"));
}

void TestWorkOrderSheets::batchPrintsOneSheetPerOrderOfTheRange()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    addPlant(db);
    addOrder(db, "0000000001",
             {{"ActionTaken", "Replaced the bearing"}, {"PreventionTaken", "Check monthly"}});
    addOrder(db, "0000000002"); // blank memos after a full one
    addOrder(db, "0000000003", {{"ProblemDescription", QVariant(QString())}});
    addOrder(db, "0000000004");
    TestDb::insert(db, "wo_AssignTo", {{"WONo", "0000000003"}, {"EmpNo", "E1"}});
    TestDb::insert(db, "wo_AssignTo", {{"WONo", "0000000003"}, {"EmpNo", "E2"}});

    // The range given end first prints in order.
    QCOMPARE(countOrders(db, {"0000000003", "0000000001"}), 3);
    std::unique_ptr<Report> report = build(db, Layout::Batch, {"0000000003", "0000000001"}, "FrmPrintWoList");
    int pages = 0;
    const QString text = render(*report, &pages);
    // Three pages, one per order. Form feeds separate pages in the text, so each sheet is checked
    // on its own.
    QCOMPARE(pages, 3);
    const QStringList sheets = text.split(QLatin1Char('\f'));
    QVERIFY(sheets.size() >= 3);
    QVERIFY(sheets[0].contains("0000000001") && sheets[0].contains("Replaced the bearing"));
    QVERIFY(sheets[1].contains("0000000002"));
    // Memo text from a full order must not carry over to the next sheet, whose memos are blank.
    QVERIFY(!sheets[1].contains("Replaced the bearing"));
    QVERIFY(sheets[2].contains("0000000003"));
    // A null problem description prints nothing, not the default "problem" text.
    QVERIFY(!sheets[2].contains("problem"));
    // Both assignees print after the label, on one line.
    QVERIFY2(sheets[2].contains(QRegularExpression("Assigned to :\\s+Rose Omar")), qPrintable(sheets[2]));
    // 0000000004 is outside the range, so it has no sheet.
    QVERIFY(!text.contains("0000000004"));
    // The batch sheet has no sub-lists.
    QVERIFY(!text.contains("Parts used"));
}

void TestWorkOrderSheets::pmSheetPrintsSafetyOnlyInModeZero()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    addPlant(db);
    addOrder(db, "0000000007",
             {{"WorkType", 2},
              {"TaskNo", "T1"},
              {"SafetyNo", "S1"},
              {"SafetyDesc", "Lock out the motor isolator"}});
    addOrder(db, "0000000008", {{"WorkType", 2}});
    TestDb::insert(db, "wo_AssignTo", {{"WONo", "0000000007"}, {"EmpNo", "E1"}});

    // Both PM layouts are built from the same two orders, and only the safety block should differ.
    for (Layout layout : {Layout::PmWithSafety, Layout::PmNoSafety}) {
        std::unique_ptr<Report> report = build(db, layout, {"0000000007", "0000000008"}, "FrmPrintPMList");
        const QString text = render(*report);
        // A sheet may run over two pages; each page's header names its order.
        QStringList sheets(2);
        // A page is added to every sheet whose number it contains, so a sheet that runs over two
        // pages is checked as a whole.
        for (const QString &page : text.split(QLatin1Char('\f')))
            for (int i = 0; i < 2; ++i)
                if (page.contains(i == 0 ? "0000000007" : "0000000008"))
                    sheets[i] += page;
        const bool safety = layout == Layout::PmWithSafety;
        QCOMPARE(sheets[0].contains("Lock out the motor isolator"), safety);
        QCOMPARE(sheets[0].contains("Safety Instruction No"), safety);
        for (const char *expected : {"Preventive", "Refer to attached PM checklist", "Check the gland",
                                     "Grease the bearings", "PM Materials Requirement", "Bearing 6204",
                                     "1. Poor", "Certification of Work Completion", "Rose"})
            QVERIFY2(sheets[0].contains(QLatin1String(expected)), expected);
        // An order without a task prints neither checklist nor materials, but its blank tables.
        QVERIFY(!sheets[1].contains("Refer to attached PM checklist"));
        QVERIFY(!sheets[1].contains("PM Materials Requirement"));
        // The blank labour table still prints for an order without a task.
        QVERIFY(sheets[1].contains("Labour Details"));
    }
}

void TestWorkOrderSheets::jobAndSafetySheetsPrintTheScreensRecord()
{
    // The sheets read no database: SQLite alone is enough.
    const QVariantMap record{{"WorkorderNo", "0000000042"},
                             {"WorkStatus", "In Progress"},
                             {"WorkTrade", "Mechanical"},
                             {"WorkTypeDescription", "Corrective"},
                             {"WorkPriority", "High"},
                             {"JobPlanNo", "J1"},
                             {"Job_Plan_Name", "Pump overhaul"},
                             {"JobPlanDesc", "Drain, open, inspect"},
                             {"SafetyNo", "S1"},
                             {"Safety_Ins", "Isolation"},
                             {"SafetyDesc", "Lock out the motor isolator"}};
    struct Case {
        JobSheet sheet;
        bool job, safety;
    };
    // Each kind prints the header fields. The job text appears only for Job and JobAndSafety, and
    // the safety text only for Safety and JobAndSafety.
    for (const Case &c : {Case{JobSheet::JobAndSafety, true, true}, Case{JobSheet::Job, true, false},
                          Case{JobSheet::Safety, false, true}}) {
        std::unique_ptr<Report> report = buildJobSafety(record, c.sheet, "FrmWorkOrderJobSafeyPrint");
        const QString text = render(*report);
        QVERIFY(text.contains("0000000042") && text.contains("In Progress") && text.contains("High"));
        QCOMPARE(text.contains("Drain, open, inspect"), c.job);
        QCOMPARE(text.contains("Lock out the motor isolator"), c.safety);
    }
    // jobSheetNamed maps each of these names to one of the three kinds.
    QCOMPARE(jobSheetNamed("qrJob"), JobSheet::Job);
    QCOMPARE(jobSheetNamed("qrSafety"), JobSheet::Safety);
    QCOMPARE(jobSheetNamed("qrJobSafe"), JobSheet::JobAndSafety);
}

QTEST_MAIN(TestWorkOrderSheets)
#include "tst_workordersheets.moc"
