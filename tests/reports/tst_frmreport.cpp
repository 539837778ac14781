/*
 * Drives the report selection form through its widgets and checks what it shows and what it
 * refuses. Each test builds the data module on a test database, opens a TFrmReport and picks
 * reports by number with choose. It then reads widget visibility and enabled state, the form's
 * parameters(), and the messages and dialogs caught by a RecordingPresenter. The tests with a
 * _data slot run once per engine; the others use SQLite only. cleanup destroys the data module
 * after every test, so each createDataModule starts from a fresh catalogue.
 */
#include "data/DbTime.h"
#include "framework/RColComboBox.h"
#include "reports/forms/unt_FrmReport.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace FormDriver;

namespace
{

// Makes the report of that number the current row of the list.
void choose(TFrmReport &form, int reportNo)
{
    // The report number is kept in column 0 under Qt::UserRole, not in the visible text, so rows
    // are matched on that data.
    auto *grid = child<QTableWidget>(form, "DBGridEh1");
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->data(Qt::UserRole).toInt() == reportNo) {
            // The row is made current through column 1, while the number stays in column 0's user
            // data.
            grid->setCurrentCell(row, 1);
            return;
        }
    // qFatal aborts the whole test binary, not just the running test, when the catalogue lacks the
    // number.
    qFatal("report %d is not listed", reportNo);
}

} // namespace

class TestFrmReport : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and every data row, so no form or catalogue state leaks into
    // the next run.
    void cleanup() { TestDb::destroyDataModule(); }

    // Fills the engine column that QFETCH(engine) reads, so the test body runs once per engine.
    void groupsFilterTheListAndAnEmptyGroupHidesTheParameters_data() { TestDb::engineData(); }
    void groupsFilterTheListAndAnEmptyGroupHidesTheParameters();
    void reportShowsItsPanelAndOnlyThePickersItUses();
    void checksComeBeforeAnyPreview_data() { TestDb::engineData(); }
    void checksComeBeforeAnyPreview();
    void previewShowsTheChosenTradesOrders_data() { TestDb::engineData(); }
    void previewShowsTheChosenTradesOrders();
    void assetPanelsGiveWhatTheReportUses();
    void excelButtonsWriteTheAnalysisAndOpenIt();
    void stockAndOrderPickersSendWhatTheRowsStore();
};

void TestFrmReport::groupsFilterTheListAndAnEmptyGroupHidesTheParameters()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 1);
    TFrmReport form;
    form.show();
    auto *groups = child<QComboBox>(form, "cmbGroup");
    auto *grid = child<QTableWidget>(form, "DBGridEh1");
    // At start the first group entry is current and the grid lists the whole catalogue.
    QCOMPARE(grid->rowCount(), TestDb::count(db, "SELECT COUNT(*) FROM ReportDB"));
    const int group = groups->findText(QStringLiteral("工单报表"));
    // The check is for an index above 0 because entry 0 is the entry that lists every report, as
    // the last steps show.
    QVERIFY(group > 0);
    groups->setCurrentIndex(group);
    QCOMPARE(grid->rowCount(),
             TestDb::count(db, "SELECT COUNT(*) FROM ReportDB WHERE ReportDesc_cn = '工单报表'"));
    // Column 0 shows each report's group text, so the first row carries the chosen group.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("工单报表"));

    // A group whose reports went away meanwhile lists nothing and hides the parameter area.
    QSqlQuery(db).exec("DELETE FROM ReportDB WHERE ReportDesc = 'Lists'");
    groups->setCurrentIndex(groups->findText(QStringLiteral("基础资料报表")));
    // The combo entry still exists, but the reload finds no rows for it.
    QCOMPARE(grid->rowCount(), 0);
    // With no rows, PanelShow is hidden rather than left showing a stale report's parameters.
    QVERIFY(child<QGroupBox>(form, "PanelShow")->isHidden());
    RecordingPresenter presenter;
    click(form, "btnPreView");
    // With no current report, preview yields exactly one message and opens nothing.
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().text, msg("MESSAGE_PLEASESELECTAREPORT"));

    // Going back to entry 0 reloads the full list and brings PanelShow back, so the hiding is
    // undone.
    groups->setCurrentIndex(0);
    QCOMPARE(grid->rowCount(), TestDb::count(db, "SELECT COUNT(*) FROM ReportDB"));
    QVERIFY(child<QGroupBox>(form, "PanelShow")->isVisible());
}

// Which panel and pickers show is decided by the report number and the catalogue, not the engine.
void TestFrmReport::reportShowsItsPanelAndOnlyThePickersItUses()
{
    TestDb::createDataModule(QStringLiteral("sqlite"));
    TFrmReport form;
    form.show();
    // Report 12 uses USERPANEL2 with its trade picker enabled.
    choose(form, 12);
    QVERIFY(child(form, "USERPANEL2")->isVisible());
    QVERIFY(child(form, "USERPANEL17")->isHidden());
    QVERIFY(child(form, "UU2_cmbTrade")->isEnabled());
    // Report 11 shares USERPANEL2 but turns the trade picker off, so enabling is decided per
    // report, not per panel.
    choose(form, 11);
    QVERIFY(!child(form, "UU2_cmbTrade")->isEnabled());
    choose(form, 82);
    QVERIFY(child(form, "USERPANEL17")->isVisible());
    QVERIFY(child(form, "USERPANEL2")->isHidden());
    choose(form, 49); // shares its panel with 48: a spreadsheet only
    QVERIFY(child(form, "USERPANEL11")->isVisible());
    // A spreadsheet-only report hides the preview button.
    QVERIFY(child(form, "btnPreView")->isHidden());
    choose(form, 24);
    // Choosing an ordinary report shows the button again.
    QVERIFY(child(form, "btnPreView")->isVisible());
}

void TestFrmReport::checksComeBeforeAnyPreview()
{
    QFETCH(QString, engine);
    TestDb::createDataModule(engine);
    TFrmReport form;
    form.show();
    RecordingPresenter presenter;
    int previews = 0;
    // Counts every dialog that opens and rejects it; the comma expression increments first and
    // then yields Rejected.
    presenter.onDialog = [&](QDialog *) { return ++previews, int(QDialog::Rejected); };

    choose(form, 12); // by trade, none chosen
    click(form, "btnPreView");
    choose(form, 11);
    child<QDateTimeEdit>(form, "UU2_dtpDateFrom")->setDate(QDate(2026, 3, 2));
    // The "to" date is one day before the "from" date, which is the case the date check refuses.
    child<QDateTimeEdit>(form, "UU2_dtpDateTo")->setDate(QDate(2026, 3, 1));
    click(form, "btnPreView");
    choose(form, 75); // a spreadsheet analysis
    click(form, "btnPreView");
    choose(form, 61); // stock take of one bin, none chosen
    click(form, "btnPreView");
    // No dialog opened, so each of the four clicks was stopped by a check before any preview.
    QCOMPARE(previews, 0);
    QStringList said;
    for (const auto &s : presenter.shown)
        said << s.text;
    // One message per click, in click order, each naming the check that refused it.
    QCOMPARE(said,
             (QStringList{msg("MESSAGE_THEREARENODATACANNOTPREVIEW"), msg("MESSAGE_BEGINDATEBIGGERNDDATE"),
                          msg("MESSAGE_THISREPORTONLYINEXCEL"), msg("MESSAGE_THEREARENODATACANNOTPREVIEW")}));
}

void TestFrmReport::previewShowsTheChosenTradesOrders()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    const QDate day(2026, 3, 10);
    // Received in the last minute of the day with trade 2; a "to" date equal to that day must
    // still take it in.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "WO-ELEC"},
                    {"DateReceived", DbTime::value(QDateTime(day, QTime(23, 59)))},
                    {"WorkType", 3},
                    {"WOTrade", 2},
                    {"WorkStatus", 1}});
    // Same day and work type but trade 1, so only the trade filter can leave it out.
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "WO-MECH"},
                    {"DateReceived", DbTime::value(QDateTime(day, QTime(8, 0)))},
                    {"WorkType", 3},
                    {"WOTrade", 1},
                    {"WorkStatus", 1}});
    TFrmReport form;
    form.show();
    RecordingPresenter presenter;
    QStringList texts;
    // Collects the item texts of every page; for any other dialog the cast is null and nothing is
    // read.
    presenter.onDialog = [&](QDialog *d) {
        auto *preview = qobject_cast<TFrmReportPreview *>(d);
        for (int page = 1; preview && page <= preview->pageCount(); ++page)
            for (const ReportPageItem &item : preview->page(page).items)
                texts << item.text;
        return int(QDialog::Rejected);
    };
    choose(form, 12);
    child<QDateTimeEdit>(form, "UU2_dtpDateFrom")->setDate(day);
    child<QDateTimeEdit>(form, "UU2_dtpDateTo")->setDate(day);
    auto *trade = child<TRColComboBox>(form, "UU2_cmbTrade");
    // Picks the entry whose column 0 holds "2", the trade stored on WO-ELEC.
    trade->setCurrentIndex(trade->ColumnsIndexOf(0, "2"));
    click(form, "btnPreView");
    // Passes when no message was shown; otherwise the first message becomes the failure text.
    QVERIFY2(presenter.shown.isEmpty(),
             presenter.shown.isEmpty() ? "" : qPrintable(presenter.shown.first().text));
    QVERIFY(texts.contains("WO-ELEC"));
    QVERIFY(!texts.contains("WO-MECH"));
    QVERIFY(texts.contains("Work Order List by Trade Report"));
    // The texts are joined so that the label may sit inside a longer item rather than be an item
    // of its own.
    QVERIFY(texts.join('|').contains("Trade: Electrical"));
}

// Panels 1, 9 and 19 read by report number; the catalogue decides, not the engine.
void TestFrmReport::assetPanelsGiveWhatTheReportUses()
{
    TestDb::createDataModule(QStringLiteral("sqlite"));
    TFrmReport form;
    form.show();
    choose(form, 5); // one asset: the "to" picker and the dates stay off
    QVERIFY(!child(form, "P1_cmbAssetTo")->isEnabled());
    QVERIFY(!child(form, "P1_ckbDate")->isEnabled());
    // The blanks around the typed number are trimmed in parameters().
    child<QLineEdit>(form, "P1_cmbAssetFrom")->setText(" CMP-01 ");
    QCOMPARE(form.parameters().assetFrom, QStringLiteral("CMP-01"));
    // While the date box is off, no start date is passed.
    QVERIFY(!form.parameters().from.isValid());
    choose(form, 94); // the dates count once their box is ticked
    // Changing reports clears the asset typed for the previous one.
    QVERIFY(child<QLineEdit>(form, "P1_cmbAssetFrom")->text().isEmpty());
    QVERIFY(!form.parameters().from.isValid());
    child<QCheckBox>(form, "P1_ckbDate")->setChecked(true);
    child<QDateTimeEdit>(form, "P1_dtpFrom")->setDate(QDate(2026, 1, 5));
    QCOMPARE(form.parameters().from, QDate(2026, 1, 5));
    choose(form, 95);
    auto *status = child<QComboBox>(form, "UU19_cmbStatus");
    // Each entry stores a status key as its data and shows a translated message as its text;
    // parameters() gives the key.
    status->setCurrentIndex(status->findData(QStringLiteral("Expired")));
    QCOMPARE(form.parameters().status, QStringLiteral("Expired"));
    QCOMPARE(status->currentText(), msg("MESSAGE_REPORTWARRANTYEXPIRED"));

    RecordingPresenter presenter;
    choose(form, 67); // no task chosen: nothing to preview
    click(form, "btnPreView");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().text, msg("MESSAGE_THEREARENODATACANNOTPREVIEW"));
}

// The workbook itself is read back in tst_analyses; here the buttons, on one engine.
void TestFrmReport::excelButtonsWriteTheAnalysisAndOpenIt()
{
    QSqlDatabase db = TestDb::createDataModule(QStringLiteral("sqlite"));
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "WO-X"},
                    {"DateReceived", DbTime::value(QDateTime(QDate::currentDate(), QTime(8, 0)))},
                    {"WorkType", 3},
                    {"WorkStatus", 1}});
    TFrmReport form;
    form.show();
    RecordingPresenter presenter;
    choose(form, 75); // MTBF without a work type ticked: refused before any statement
    // For report 75 this button yields only the work-type message, which is the first entry of the
    // list compared below.
    click(form, "BitBtn1");
    choose(form, 81);
    // For report 81 this button writes a workbook and opens it through the presenter, which
    // records the URL instead of launching anything.
    click(form, "Button1");
    QStringList said;
    for (const auto &s : presenter.shown)
        said << s.text;
    QCOMPARE(said, QStringList{msg("MESSAGE_ANALYSIS_NOWORKTYPETICKED")});
    QCOMPARE(presenter.openedUrls.size(), 1);
    const QString file = presenter.openedUrls.first().toLocalFile();
    QVERIFY2(file.endsWith(".xlsx") && QFile::exists(file), qPrintable(file));
    // The workbook is deleted so that repeated runs leave no files behind.
    QFile::remove(file);
}

// The pickers are read the same on either engine: SQLite only.
void TestFrmReport::stockAndOrderPickersSendWhatTheRowsStore()
{
    QSqlDatabase db = TestDb::createDataModule(QStringLiteral("sqlite"));
    TestDb::insert(db, "dict_partlocation", {{"PartLocNo", "Z-99-1"}});
    TFrmReport form;
    form.show();
    // Parts hold the bin's text, not the list's number.
    choose(form, 61);
    auto *bins = child<TRColComboBox>(form, "UU8_cmbPartLocation");
    QVERIFY(bins->isEnabled());
    // No bin is preselected; -1 means nothing is current.
    QCOMPARE(bins->currentIndex(), -1);
    // Column 1 of each entry holds the bin text, so the entry is found by text, not by its
    // position in the list.
    for (int i = 0; i < bins->count(); ++i)
        if (bins->columnText(i, 1) == QLatin1String("Z-99-1"))
            bins->setCurrentIndex(i);
    // The parameter carries the bin's text, not the chosen index.
    QCOMPARE(form.parameters().partLocation, QStringLiteral("Z-99-1"));

    // The delivery statuses to choose from; the list of every order takes none.
    choose(form, 90);
    auto *status = child<QComboBox>(form, "UU18_cmbStatus");
    QVERIFY(status->isEnabled());
    // Exactly four statuses are offered.
    QCOMPARE(status->count(), 4);
    status->setCurrentIndex(status->findText(QStringLiteral("Partial Delivery")));
    QCOMPARE(form.parameters().status, QStringLiteral("Partial Delivery"));
    choose(form, 89);
    // For report 89 the same picker is turned off and its status is dropped from the parameters.
    QVERIFY(!status->isEnabled());
    QVERIFY(form.parameters().status.isEmpty());
    choose(form, 91);
    // Report 91 reuses the picker under an order-status label and offers other states.
    QCOMPARE(child<QLabel>(form, "lblUU18_cmbStatus")->text(), msg("MESSAGE_REPORTORDERSTATUS"));
    QVERIFY(status->findText(QStringLiteral("Not Authorised")) >= 0);
}

// Generates main for this class; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestFrmReport)
#include "tst_frmreport.moc"
