/*
 * Tests the PM forecast rules and the two forms built on them against a seeded test database. The
 * rules part checks week titles and the accepted-year window directly. It then seeds tasks, stock,
 * work orders and schedules through fixture, order and schedule, and reads manHours and
 * materialForecast, which mix raised work orders with occurrences simulated from schedules after
 * the last generation run. The form part drives the man-hour window and the materials forecast
 * report by clicking buttons, while RecordingPresenter captures messages and dialogs; the report
 * is written to a PDF and read back as text. Most tests run once per database engine row from
 * TestDb::engineData.
 */
#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/unt_DataModule.h"
#include "pm/forms/unt_FrmPMForeCastReport.h"
#include "pm/forms/unt_FrmPMManHours.h"
#include "pm/forms/unt_FrmPreventiveMaintenance.h"
#include "pm/rules/PMForecast.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace PmForecast;
using namespace FormDriver;

namespace
{

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Two tasks with their hours and parts, an asset, and a last run that ended on 31 March 2027.
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, "dict_location", {{"LocationNo", "L1"}, {"LocationDescription", "Hall"}});
    TestDb::insert(db, "base_assets",
                   {{"AssetNumber", "A1"}, {"AssetDescription", "Pump"}, {"LocationNo", "L1"}});
    TestDb::insert(db, "base_stockcode", {{"StockNo", "P1"}, {"StockDescription", "Seal kit"}});
    TestDb::insert(db, "base_stockcode", {{"StockNo", "P2"}, {"StockDescription", "Filter"}});
    // The labour hours of T1 (2.5) and T2 (4) are what manHours adds to an occurrence's week in
    // the test below.
    TestDb::insert(db, "pm_PMChecklist",
                   {{"ChecklistNo", "T1"}, {"CheckListName", "Service"}, {"EstimatedLaborHours", 2.5}});
    TestDb::insert(db, "pm_PMChecklist",
                   {{"ChecklistNo", "T2"}, {"CheckListName", "Overhaul"}, {"EstimatedLaborHours", 4}});
    // Per occurrence, T1 uses 3 of part P1 and T2 uses 1 of part P2; these become the qty of each
    // material line.
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "T1"}, {"PartNo", "P1"}, {"Qty", 3}});
    TestDb::insert(db, "po_checklistInv", {{"ChecklistNo", "T2"}, {"PartNo", "P2"}, {"Qty", 1}});
    // Ten seals in stock, four on order.
    TestDb::insert(db, "wo_receive",
                   {{"Stockcode", "P1"}, {"QtyRec", 10}, {"Date", DbTime::value(d(2027, 1, 5))}});
    // PO1 for four seals shows up as onOrder 4 for P1. It does not enter the variance, which the
    // expectations below give as balance minus cumulative.
    TestDb::insert(db, "wo_PurchaseOrder", {{"PONo", "PO1"}});
    TestDb::insert(db, "po_POInv", {{"PONo", "PO1"}, {"PartNo", "P1"}, {"Qty", 4}});
    // The last generation run covered 1 January to 31 March 2027. The tests expect simulated
    // occurrences to start only after that end, and a range that ends before it to add nothing
    // simulated.
    TestDb::insert(db, "pm_PMGenDates",
                   {{"FromDate", DbTime::value(d(2027, 1, 1))},
                    {"ToDate", DbTime::value(d(2027, 3, 31))},
                    {"DateGenerate", DbTime::value(d(2026, 12, 20))}});
}

// Stores one active schedule (PMActive -1) on asset A1 with PeriodDays 1, so its target completion
// equals its target start. kind goes into TypePMgen, and freqUnits with frequency set the step
// between occurrences.
void schedule(QSqlDatabase db, const char *no, const char *kind, const char *task, const QDate &targetStart,
              const QDate &next, int freqUnits, int frequency)
{
    TestDb::insert(db, "pm_PMSchedule",
                   {{"PMNo", no},
                    {"PMName", QStringLiteral("Schedule %1").arg(no)},
                    {"TypePM", "1"},
                    {"AssetNo", "A1"},
                    {"ChecklistNo", task},
                    {"WorkTypeID", 2},
                    {"FreqUnits", freqUnits},
                    {"Frequency", frequency},
                    {"PeriodDays", 1},
                    {"StartDate", DbTime::value(targetStart)},
                    {"TargetStartDate", DbTime::value(targetStart)},
                    {"TargetCompDate", DbTime::value(targetStart)},
                    {"NextDate", DbTime::value(next)},
                    {"TypePMgen", kind},
                    {"PMCounter", 1},
                    {"PMMultiple", 0},
                    {"PMActive", -1}});
}

// Stores a raised work order for a schedule number and task, dated by PMTarStartDate. status is
// written as the WorkStatus code that the forecasts filter on.
void order(QSqlDatabase db, const char *no, const char *pmNo, const char *task, const QDate &targetStart,
           int status)
{
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", no},
                    {"PMNo", pmNo},
                    {"TaskNo", task},
                    {"ProblemDescription", QStringLiteral("Order %1").arg(no)},
                    {"AssetNo", "A1"},
                    {"WorkType", 2},
                    {"WorkStatus", status},
                    {"PMTarStartDate", DbTime::value(targetStart)}});
}

} // namespace

class TestPmForecast : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a data module set up by createDataModule does not carry
    // into the next test.
    void cleanup() { TestDb::destroyDataModule(); }

    void weekColumnsAreTitledByTheirFirstDay();
    void yearsOutsideTheRangeAreRefused_data();
    void yearsOutsideTheRangeAreRefused();

    // Each row names a database engine, which the test body fetches as engine.
    void manHoursAddOrdersAndSimulatedOccurrencesByWeek_data() { TestDb::engineData(); }
    void manHoursAddOrdersAndSimulatedOccurrencesByWeek();
    void materialForecastJoinsOrdersAndSimulatedWork_data() { TestDb::engineData(); }
    void materialForecastJoinsOrdersAndSimulatedWork();

    void manHourFormChecksTheYearAndShowsEveryWeek_data() { TestDb::engineData(); }
    void manHourFormChecksTheYearAndShowsEveryWeek();
    void forecastFormPrintsTheLinesOfTheRange_data();
    void forecastFormPrintsTheLinesOfTheRange();
};

void TestPmForecast::weekColumnsAreTitledByTheirFirstDay()
{
    // 2028 starts on a Saturday and is a leap year: week 1 is that Saturday, week 54 its last day.
    QCOMPARE(weekTitle(2028, 1), QStringLiteral("2028-01-01(1)"));
    QCOMPARE(weekTitle(2028, 2), QStringLiteral("2028-01-02(2)"));
    QCOMPARE(weekTitle(2028, 54), QStringLiteral("2028-12-31(54)"));
    // 2023 starts on a Sunday: its second week starts a week later.
    QCOMPARE(weekTitle(2023, 1), QStringLiteral("2023-01-01(1)"));
    // A title is the week's first date in ISO form, followed by the week number in brackets. After
    // week 1, each week starts on a Sunday: 2 January 2028 and 8 January 2023 are Sundays.
    QCOMPARE(weekTitle(2023, 2), QStringLiteral("2023-01-08(2)"));
}

// The rows pin both edges. The expected window is 1901 to 9998 and at most ten years either side
// of thisYear, so 2036 is accepted against 2026 while 2037 and 2015 are not.
void TestPmForecast::yearsOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("thisYear");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1900") << 1900 << 1905 << false;
    QTest::newRow("1901") << 1901 << 1905 << true;
    QTest::newRow("9998") << 9998 << 9995 << true;
    QTest::newRow("9999") << 9999 << 9995 << false;
    QTest::newRow("this year") << 2026 << 2026 << true;
    QTest::newRow("ten years ahead") << 2036 << 2026 << true;
    QTest::newRow("eleven years ahead") << 2037 << 2026 << false;
    QTest::newRow("eleven years back") << 2015 << 2026 << false;
}

void TestPmForecast::yearsOutsideTheRangeAreRefused()
{
    QFETCH(int, year);
    QFETCH(int, thisYear);
    QFETCH(bool, accepted);
    QCOMPARE(yearAccepted(year, thisYear), accepted);
}

void TestPmForecast::manHoursAddOrdersAndSimulatedOccurrencesByWeek()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    // Raised: an open order on Wednesday 10 February (week 7); a cancelled one and one of another year
    // do not count.
    order(db, "W1", "S0", "T1", d(2027, 2, 10), 1);
    order(db, "W2", "S0", "T2", d(2027, 2, 11), 3);
    order(db, "W3", "S0", "T2", d(2026, 2, 10), 1);
    // Simulated: once a year from 15 June (week 25); the one planned before the day after the last run
    // is not reached.
    schedule(db, "S1", "4", "T2", d(2027, 6, 15), d(2028, 6, 15), 0, 12);
    schedule(db, "S2", "1", "T1", d(2027, 3, 20), d(2027, 3, 27), 7, 1);

    const ManHours h = manHours(db, 2027);
    // 2027 starts on a Friday, so week 1 is 1 to 2 January and week 53 starts on 26 December. That
    // gives 53 buckets, indexed from zero.
    QCOMPARE(h.hours.size(), 53);
    QCOMPARE(h.orders, 1);
    QCOMPARE(h.simulated, 1);
    QCOMPARE(h.hours.at(7 - 1), 2.5);
    QCOMPARE(h.hours.at(25 - 1), 4.0);
    // 6.5 is the 2.5 hours from the order plus the 4.0 hours from the simulated occurrence.
    QCOMPARE(h.total(), 6.5);
    // Nothing of the schedules was moved.
    QCOMPARE(
        DbTime::toDate(TestDb::scalar(db, "SELECT TargetStartDate FROM pm_PMSchedule WHERE PMNo = 'S1'")),
        d(2027, 6, 15));
}

void TestPmForecast::materialForecastJoinsOrdersAndSimulatedWork()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    fixture(db);
    order(db, "W1", "S0", "T1", d(2027, 4, 5), 1);  // open, in the range
    order(db, "W2", "S0", "T1", d(2027, 4, 6), 2);  // closed
    order(db, "W3", "S0", "T2", d(2027, 3, 15), 4); // open, before the last run's end
    schedule(db, "S1", "1", "T1", d(2027, 4, 1), d(2027, 4, 8), 7, 1);
    schedule(db, "S5", "5", "T1", d(2027, 4, 2), d(2027, 5, 2), 0, 1);
    // Planned from its first target start, which generation has not reached: simulated whenever a run
    // through the range would raise it.
    schedule(db, "S2", "2", "T2", d(2027, 3, 10), QDate(), 7, 1);

    // One expected line. cumulative is the running demand for the part in date order, and variance
    // is balance minus cumulative.
    struct Expected {
        QString pm, wo;
        QDate start;
        QString part;
        double cumulative, variance;
    };
    // Lines are compared one by one in the order materialForecast returns them, so the
    // expectations also fix the sort order.
    auto check = [&](const QDate &from, const QDate &to, const QVector<Expected> &expected) {
        const QVector<MaterialLine> lines = materialForecast(db, from, to);
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            const MaterialLine &l = lines[i];
            const Expected &e = expected[i];
            QCOMPARE(l.pmNo, e.pm);
            QCOMPARE(l.workOrderNo, e.wo);
            QCOMPARE(l.targetStart, e.start);
            QCOMPARE(l.partNo, e.part);
            QCOMPARE(l.cumulative, e.cumulative);
            QCOMPARE(l.variance, e.variance);
        }
    };
    // The weekly schedule twice beside the open order, the seals counted up in date order; the
    // monthly kind "5" schedule is left out.
    check(d(2027, 4, 1), d(2027, 4, 14),
          {{"S0", "W1", d(2027, 4, 5), "P1", 6, 4},
           {"S1", "", d(2027, 4, 1), "P1", 3, 7},
           {"S1", "", d(2027, 4, 8), "P1", 9, 1}});
    // Lines are listed by PM number, but the seal total runs by date. 1 April gives 3 (10 - 3 =
    // 7), 5 April gives 6 (variance 4) and 8 April gives 9 (variance 1).
    const MaterialLine first = materialForecast(db, d(2027, 4, 1), d(2027, 4, 14)).first();
    // An order's line takes its problem description as pmName.
    QCOMPARE(first.pmName, QStringLiteral("Order W1"));
    QCOMPARE(first.description, QStringLiteral("Seal kit"));
    QCOMPARE(first.qty, 3.0);
    // balance is the 10 received seals. P2 has no receipt, so in the March ranges below its
    // variance is 0 minus cumulative: -1 with order W3 alone, then -2 once S2's 10 March
    // occurrence is counted first.
    QCOMPARE(first.balance, 10.0);
    QCOMPARE(first.onOrder, 4.0);
    // A range that ends before the last run's end adds nothing simulated: the kind "2" schedule due on
    // 10 March stays out, the open order of 15 March is listed.
    check(d(2027, 3, 1), d(2027, 3, 20), {{"S0", "W3", d(2027, 3, 15), "P2", 1, -1}});
    // Ending on the last run's end, the simulation runs: the kind "2" schedule is due.
    check(d(2027, 3, 1), d(2027, 3, 31),
          {{"S0", "W3", d(2027, 3, 15), "P2", 2, -2}, {"S2", "", d(2027, 3, 10), "P2", 1, -1}});
}

void TestPmForecast::manHourFormChecksTheYearAndShowsEveryWeek()
{
    QFETCH(QString, engine);
    // Builds the data module that the forms read through, with language 2.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    order(db, "W1", "S0", "T1", d(2027, 2, 10), 1);
    RecordingPresenter rec;
    {
        TFrmPreventiveMaintenance menu;
        menu.show();
        // BitBtn3 on the PM menu is expected to open exactly one dialog, the man-hour form, which
        // the presenter records by name.
        click(&menu, "BitBtn3");
        QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmPMManHours")});
    }

    TFrmPMManHours form;
    form.show();
    auto *year = child<QLineEdit>(&form, "edtYear");
    DataGrid *grid = child<DataGrid>(&form, "DBGridEh1");
    // Opens on the server's year, worked out.
    QCOMPARE(year->text(), QString::number(QDate::currentDate().year()));
    QCOMPARE(form.shown().year, QDate::currentDate().year());
    // Opening the form shows no message.
    QVERIFY(rec.shown.isEmpty());

    // Out-of-range years and an empty field each give the same correct-year message when View is
    // clicked.
    for (const char *refused : {"1900", "9999", ""}) {
        rec.clear();
        year->setText(QLatin1String(refused));
        click(&form, "btnView");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_INPUTCORRECTYEAR")});
    }

    rec.clear();
    year->setText(QStringLiteral("2028"));
    click(&form, "btnView");
    QVERIFY(rec.shown.isEmpty());
    // 2028 has 54 week columns, titled as weekTitle gives. Week 11 (column 10) holds no work and
    // shows 0.
    QCOMPARE(grid->model()->columnCount(), 54);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("2028-01-01(1)"));
    QCOMPARE(grid->model()->headerData(53, Qt::Horizontal).toString(), QStringLiteral("2028-12-31(54)"));
    QCOMPARE(grid->model()->index(0, 10).data().toString(), QStringLiteral("0"));

    year->setText(QStringLiteral("2027"));
    click(&form, "btnView");
    // Switching back to 2027 rebuilds the grid with 53 columns, and W1's 2.5 hours sit in week 7,
    // column 6.
    QCOMPARE(grid->model()->columnCount(), 53);
    QCOMPARE(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("2027-02-07(7)"));
    QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("2.5"));
}

void TestPmForecast::forecastFormPrintsTheLinesOfTheRange_data()
{
    // Adds a language column to the engine rows, with a Chinese row (1) and an English row (2).
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("Chinese") << 1;
                           row("English") << 2;
                       });
}

void TestPmForecast::forecastFormPrintsTheLinesOfTheRange()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    fixture(db);
    schedule(db, "S1", "1", "T1", d(2027, 4, 1), d(2027, 4, 8), 7, 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("forecast.pdf"));
    RecordingPresenter rec;
    // When the report preview opens, the PDF path is queued for the save prompt before the PDF
    // button is pressed, and then the dialog is closed. Any other dialog is just rejected.
    rec.onDialog = [&](QDialog *dialog) {
        auto *preview = qobject_cast<TFrmReportPreview *>(dialog);
        if (preview) {
            rec.fileNames << file;
            preview->btnPdfClick();
        }
        return int(QDialog::Rejected);
    };

    TFrmPMForeCastReport form;
    form.show();
    auto *from = child<BlankDateEdit>(&form, "dtpDateFrom");
    auto *to = child<BlankDateEdit>(&form, "dtpDateTo");
    // A start date after the end date is refused before any report is built: a message appears,
    // focus returns to the start date, and no dialog opens.
    from->setDateValue(d(2027, 4, 8));
    to->setDateValue(d(2027, 4, 7));
    click(&form, "btnView");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_BEGINDATESHOULDSMALLEREDNDATE")});
    QCOMPARE(form.focusWidget(), from);
    QVERIFY(rec.dialogNames.isEmpty());

    rec.clear();
    from->setDateValue(d(2027, 4, 1));
    to->setDateValue(d(2027, 4, 7));
    click(&form, "btnView");
    // On failure, the last shown message is printed.
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.lastText()));
    QCOMPARE(rec.dialogNames.size(), 1);
    // simplified() collapses the PDF's whitespace, so the line checks can use single spaces.
    const QString text = pdfText(file).simplified();
    const bool zh = language == 1;
    auto words = [zh](const char *chinese, const char *english) {
        return zh ? QString::fromUtf8(chinese) : QString::fromLatin1(english);
    };
    QVERIFY2(text.contains(words("预防性维护物料预测", "PM Materials Forecast")), qPrintable(text));
    QVERIFY2(
        text.contains(words("日期范围： 2027-04-01 -- 2027-04-07", "Date Range: 2027-04-01 -- 2027-04-07")),
        qPrintable(text));
    QVERIFY2(text.contains(words("计划编号： S1 计划名称： Schedule S1", "PM No: S1 PM Name: Schedule S1")),
             qPrintable(text));
    // Columns of the 1 April occurrence: qty 3, cumulative 3, balance 10, variance 10 - 3 = 7, on
    // order 4. The 8 April occurrence lies outside the range.
    QVERIFY2(text.contains(QStringLiteral("T1 A1 2027-04-01 P1 Seal kit 3.00 3.00 10.00 7.00 4.00")),
             qPrintable(text));
    // Only the one occurrence of the range.
    QCOMPARE(text.count(QStringLiteral("Seal kit")), 1);
}

QTEST_MAIN(TestPmForecast)
#include "tst_pmforecast.moc"
