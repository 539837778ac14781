/*
 * Checks scan-to-open on the asset, location, part and work order lists and on the main form's
 * find box, and checks label printing from the asset list and the asset screen. createPlant adds
 * numbers that are prefixes of other numbers to the fixture data, so each check can tell an exact
 * match from a prefix search. A RecordingPresenter catches every dialog and message box. Its
 * onDialog callback reads a dialog's fields and returns a result instead of waiting for a user.
 * Each test runs once per database engine.
 */
#include "AssetFixture.h"

#include "assets/forms/unt_FrmAssetsList.h"
#include "assets/forms/unt_FrmAssetsMaintain.h"
#include "assets/forms/unt_FrmLocationViewList.h"
#include "core/forms/unt_FrmMain.h"
#include "data/LabelLayout.h"
#include "framework/unt_ShowMessage.h"
#include "inventory/forms/unt_FrmStockCodeList.h"
#include "report/ReportRenderer.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/report/unt_FrmReportPreview.h"
#include "work/forms/unt_FrmWorkOrderList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace FormDriver;

namespace
{

// The plant of the asset tests, with numbers that start other numbers, a part, and a location that
// shares its number with an asset.
QSqlDatabase createPlant(const QString &engine)
{
    // The records added below sit beside the fixture's own. The later counts and dialog names
    // depend on both sets of data.
    QSqlDatabase db = AssetFixture::create(engine);
    // P-1 is a prefix of P-10 and P-11, so a scan of P-1 only opens its asset if exact matches
    // take precedence over the search.
    for (const char *no : {"P-1", "P-10", "P-11"})
        AssetFixture::asset(db, QLatin1String(no), "L2");
    TestDb::insert(db, "base_stockcode", {{"StockNo", "SEAL-40"}, {"StockDescription", "Shaft seal"}});
    // SEAL-40 is a prefix of SEAL-400, which gives the part list the same exact-or-prefix test as
    // the assets.
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "SEAL-400"}, {"StockDescription", "Shaft seal, large"}});
    TestDb::insert(db, "dict_location", {{"LocationNo", "S"}, {"LocationDescription", "Same as an asset"}});
    return db;
}

// Types the text into the box and presses Enter, as a hand scanner does.
void scan(QWidget *form, const char *box, const QString &text)
{
    // type() only fills the box. Nothing is looked up until the Return key press on the next line.
    type(form, box, text);
    QTest::keyClick(child<QLineEdit>(form, box), Qt::Key_Return);
}

// The texts laid out on the preview's pages.
QStringList previewTexts(QDialog *d)
{
    QStringList texts;
    // If the dialog is not a report preview, the cast gives null and the loop condition stops at
    // once, so the result is an empty list.
    auto *preview = qobject_cast<TFrmReportPreview *>(d);
    // Pages are numbered from 1 through pageCount(), inclusive.
    for (int page = 1; preview && page <= preview->pageCount(); ++page)
        for (const ReportPageItem &item : preview->page(page).items)
            if (item.kind == ReportPageItem::Kind::Text)
                texts << item.text;
    return texts;
}

} // namespace

class TestScanToOpen : public QObject
{
    Q_OBJECT
private slots:
    // Points KARV_HOME at a throwaway directory for the whole run, so anything kept under that
    // home, such as the label layout read back by LabelLayout::fromSettings, stays out of the real
    // one.
    void initTestCase() { qputenv("KARV_HOME", m_home.path().toUtf8()); }
    // Destroys the data module after each test row, so the next engine row starts from a new
    // database.
    void cleanup() { TestDb::destroyDataModule(); }

    // Each _data slot supplies one row per database engine, so its test runs once on each.
    void listBoxesOpenAnExactNumberAndSearchOtherwise_data() { TestDb::engineData(); }
    void listBoxesOpenAnExactNumberAndSearchOtherwise();
    void mainFindTriesAssetWorkOrderPartLocation_data() { TestDb::engineData(); }
    void mainFindTriesAssetWorkOrderPartLocation();
    void labelsOfTheSelectedRowsOrOfTheWholeList_data() { TestDb::engineData(); }
    void labelsOfTheSelectedRowsOrOfTheWholeList();

private:
    // Lives as long as the test object, so the directory named in KARV_HOME stays valid through
    // every test.
    QTemporaryDir m_home;
};

void TestScanToOpen::listBoxesOpenAnExactNumberAndSearchOtherwise()
{
    QFETCH(QString, engine);
    createPlant(engine);
    RecordingPresenter rec;
    QString opened;
    // Records the asset number of any asset dialog, then rejects the dialog so nothing is saved.
    // Other dialogs are only logged by name.
    rec.onDialog = [&opened](QDialog *d) {
        if (qobject_cast<TFrmAssetsMaintain *>(d))
            opened = child<QLineEdit>(d, "edtAssetNumber")->text();
        return int(QDialog::Rejected);
    };

    // "P-1" also starts P-10 and P-11: the exact number opens its asset, as the scanner typed it or not.
    TFrmAssetsList assets;
    auto *grid = child<DataGrid>(&assets, "DBGridEh1");
    const int all = grid->recordCount();
    // The second text differs in case and has blanks on both sides. It must still open P-1.
    for (const QString &text : {QStringLiteral("P-1"), QStringLiteral(" p-1 ")}) {
        rec.dialogNames.clear();
        scan(&assets, "edtAssetNo", text);
        QCOMPARE(rec.dialogNames, QStringList{"FrmAssetsMaintain_Maintain"});
        QCOMPARE(opened, QStringLiteral("P-1"));
        // Opening the exact asset leaves the list's filter alone. The grid still shows every
        // record it showed before the scan.
        QCOMPARE(grid->recordCount(), all);
        // Selected, so the next scan replaces it.
        QCOMPARE(child<QLineEdit>(&assets, "edtAssetNo")->selectedText(), text);
    }
    // A number of no asset is the usual search.
    rec.dialogNames.clear();
    // No asset is numbered exactly "P-", so the text filters the list. The three numbers added by
    // createPlant are the matches the test expects.
    scan(&assets, "edtAssetNo", "P-");
    QVERIFY(rec.dialogNames.isEmpty());
    QCOMPARE(grid->recordCount(), 3);

    TFrmLocationViewList locations;
    // Lower-case "l2" still opens location L2, so location matching also ignores case.
    scan(&locations, "edtLocationNo", "l2");
    QCOMPARE(rec.dialogNames, QStringList{"FrmNewLocation_Maintain"});
    scan(&locations, "edtLocationNo", "L");
    // A non-exact "L" falls back to the search. The count of four rests on the locations present
    // in the test data.
    QCOMPARE(child<DataGrid>(&locations, "DBGridEh1")->recordCount(), 4);

    rec.dialogNames.clear();
    TFrmStockCodeList parts;
    scan(&parts, "edtPartNo", "SEAL-40");
    QCOMPARE(rec.dialogNames, QStringList{"FrmStockCodeMaintain"});
    scan(&parts, "edtPartNo", "SEAL");
    // SEAL matches no part exactly, so no second dialog opens. The list filters to SEAL-40 and
    // SEAL-400.
    QCOMPARE(rec.dialogNames.size(), 1);
    QCOMPARE(parts.grid()->recordCount(), 2);

    rec.dialogNames.clear();
    TFrmWorkOrderList orders;
    scan(&orders, "edtWorkorderNo", "W3");
    QCOMPARE(rec.dialogNames, QStringList{"FrmWorkOrderMaintain_Maintain"});
    scan(&orders, "edtWorkorderNo", "W");
    QCOMPARE(rec.dialogNames.size(), 1);
    // No message box appeared in any of these scans, including the searches that opened nothing.
    QVERIFY(rec.shown.isEmpty());
}

void TestScanToOpen::mainFindTriesAssetWorkOrderPartLocation()
{
    QFETCH(QString, engine);
    createPlant(engine);
    RecordingPresenter rec;
    TFrmMain form;
    // Each case pairs the text typed into the main find box with the one dialog it must open. The
    // search order is asset, work order, part, then location.
    const struct {
        const char *text, *dialog;
    } cases[] = {
        {"p-10", "FrmAssetsMaintain_Maintain"},
        {"S", "FrmAssetsMaintain_Maintain"}, // also a location: the asset comes first
        {"W4", "FrmWorkOrderMaintain_Maintain"},
        {"seal-40", "FrmStockCodeMaintain"},
        {"LE", "FrmNewLocation_Maintain"},
    };
    for (const auto &c : cases) {
        rec.dialogNames.clear();
        // Clearing the names before each scan means each case must open exactly one dialog.
        scan(&form, "edtFind", QLatin1String(c.text));
        QCOMPARE(rec.dialogNames, QStringList{QLatin1String(c.dialog)});
    }
    QVERIFY(rec.shown.isEmpty());
    rec.dialogNames.clear();
    // SEAL matches nothing exactly under any of the four kinds. Instead of a dialog, a single
    // MESSAGE_FINDNOTHING message is shown.
    scan(&form, "edtFind", "SEAL");
    QVERIFY(rec.dialogNames.isEmpty());
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_FINDNOTHING")});
}

void TestScanToOpen::labelsOfTheSelectedRowsOrOfTheWholeList()
{
    QFETCH(QString, engine);
    createPlant(engine);
    RecordingPresenter rec;
    TFrmAssetsList list;
    auto *grid = child<DataGrid>(&list, "DBGridEh1");
    // Filters the list to the three P- assets first, so rows 0 to 2 are exactly those.
    scan(&list, "edtAssetNo", "P-");
    QCOMPARE(grid->recordCount(), 3);
    QStringList texts;
    bool selectedOnly = false;
    QString layout = "2x7";
    // The layout is picked by its item data in the combo. The selected-only box is read as the
    // dialog left it and is never set here.
    rec.onDialog = [&](QDialog *d) {
        if (d->objectName() == QLatin1String("dlgLabelPrint")) {
            auto *combo = child<QComboBox>(d, "cboLabelLayout");
            combo->setCurrentIndex(combo->findData(layout));
            selectedOnly = child<QCheckBox>(d, "chkSelectedOnly")->isChecked();
            return int(QDialog::Accepted);
        }
        // Any other dialog is the preview. Its texts are kept and it is rejected.
        texts = previewTexts(d);
        return int(QDialog::Rejected);
    };

    // Two rows picked out: only theirs, in the list's order.
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // One click must open the label dialog and then the preview, in that order.
    click(&list, "btnPrintLabels");
    QCOMPARE(rec.dialogNames, (QStringList{"dlgLabelPrint", "FrmReportPreview"}));
    QVERIFY(selectedOnly);
    const QString first = grid->fieldValue(0, "AssetNumber").toString();
    const QString third = grid->fieldValue(2, "AssetNumber").toString();
    QVERIFY(texts.indexOf(first) >= 0 && texts.indexOf(third) > texts.indexOf(first));
    QVERIFY(!texts.contains(grid->fieldValue(1, "AssetNumber").toString()));
    // The layout chosen in the dialog is stored, so reading the settings afterwards gives 2x7.
    QCOMPARE(LabelLayout::fromSettings().name, QStringLiteral("2x7"));

    // Nothing picked out: every asset listed, one per page of the label printer.
    grid->selectionModel()->clearSelection();
    rec.dialogNames.clear();
    layout = "single";
    click(&list, "btnPrintLabels");
    // With no rows selected, the selected-only box comes up unchecked.
    QVERIFY(!selectedOnly);
    QCOMPARE(rec.dialogNames, (QStringList{"dlgLabelPrint", "FrmReportPreview"}));
    for (int row = 0; row < 3; ++row)
        QVERIFY(texts.contains(grid->fieldValue(row, "AssetNumber").toString()));

    // The asset screen prints its own asset.
    rec.dialogNames.clear();
    // The maintenance screen is opened on asset C1. Its label should carry the asset number and
    // the location text.
    TFrmAssetsMaintain_Maintain screen(nullptr, "C1");
    click(&screen, "btnPrintLabels");
    QCOMPARE(rec.dialogNames, (QStringList{"dlgLabelPrint", "FrmReportPreview"}));
    QVERIFY(texts.contains("C1"));
    QVERIFY(texts.contains("L1 Line One"));
}

// QTEST_MAIN provides main(). The .moc include is needed because the test class is declared in
// this source file.
QTEST_MAIN(TestScanToOpen)
#include "tst_scantoopen.moc"
