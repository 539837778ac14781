/*
 * Drives the asset list's import dialog end to end on each engine, through the FormDriver helpers
 * and a RecordingPresenter that hands out file names, runs a callback inside each modal dialog and
 * records messages. Three CSV files are written to a temporary directory: one with a row whose
 * location is missing, one whose rows come before the parents they name, and one of 250 rows to
 * cancel while it runs. After each step the test checks the preview table's status column, whether
 * Import is enabled, and the database counts.
 */
#include "assets/forms/unt_FrmAssetsList.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace FormDriver;

namespace
{

// QVERIFY records a failed open and returns from this helper only, so the caller carries on.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Column 1 of the preview table holds each row's status text, such as "to add" or "refused: "
// followed by the column at fault.
QString statusOf(QDialog *d, int row)
{
    return child<QTableWidget>(d, "grdPreview")->item(row, 1)->text();
}

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TestDb::destroyDataModule(); }
    void assetListImportsAFileShownRowByRow_data() { TestDb::engineData(); }
    void assetListImportsAFileShownRowByRow();
};

void TestImportWindow::assetListImportsAFileShownRowByRow()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, QStringLiteral("dict_location"),
                   {{"LocationNo", "L-1"}, {"LocationDescription", "Hall"}});
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.csv")),
                  good = dir.filePath(QStringLiteral("good.csv")),
                  many = dir.filePath(QStringLiteral("many.csv"));
    // A-2 points at location L-9, which the test never inserts, so its row is refused while A-1 on
    // L-1 is offered.
    writeFile(bad, QStringLiteral("AssetNumber,AssetDescription,LocationNo\nA-1,Line,L-1\nA-2,Pump,L-9\n"));
    // Three levels, the children before their parents.
    writeFile(good, QStringLiteral("AssetNumber,AssetDescription,LocationNo,Parent\n"
                                   "A-3,Seal,L-1,A-2\nA-2,Pump,L-1,A-1\nA-1,Line,L-1,\n"));
    // 250 rows keep the import busy, so the queued Cancel click is handled while it still runs.
    QString rows = QStringLiteral("AssetNumber,AssetDescription,LocationNo\n");
    for (int i = 0; i < 250; ++i)
        rows += QStringLiteral("M-%1,Many,L-1\n").arg(i);
    writeFile(many, rows);

    RecordingPresenter rec;
    TFrmAssetsList list;
    list.show();
    auto *grid = child<DataGrid>(&list, "DBGridEh1");
    QCOMPARE(grid->recordCount(), 0);
    QVERIFY(child<QPushButton>(&list, "btnImport")->isEnabled());

    // A long file, cancelled while it runs: nothing is kept and Import may be pressed again.
    rec.fileNames = {many};
    bool offered = false, reopened = false;
    rec.onDialog = [&](QDialog *d) {
        click(d, "btnChooseFile");
        offered = child<QPushButton>(d, "btnImport")->isEnabled();
        // singleShot(0) queues the Cancel click on the event loop, so it fires only once the
        // import started on the next line processes events.
        QTimer::singleShot(0, d, [d] { click(d, "btnCancelImport"); });
        click(d, "btnImport");
        reopened = child<QPushButton>(d, "btnImport")->isEnabled();
        // The flags captured above carry the checks; the code returned here only ends the dialog.
        return int(QDialog::Rejected);
    };
    click(&list, "btnImport");
    QCOMPARE(rec.dialogNames, QStringList{"FrmImport"});
    QVERIFY(offered);
    QVERIFY(reopened);
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM base_assets"), 0);

    // A refused row: shown with its message, and Import stays closed; then the good file is imported.
    rec.fileNames = {bad, good};
    QStringList seen;
    // The chooser hands out the names set above in order: the first click loads bad.csv, the
    // second good.csv, in the same dialog.
    rec.onDialog = [&](QDialog *d) {
        click(d, "btnChooseFile");
        seen << statusOf(d, 0) << statusOf(d, 1);
        seen << (child<QPushButton>(d, "btnImport")->isEnabled() ? "open" : "closed");
        click(d, "btnChooseFile");
        seen << statusOf(d, 0) << (child<QPushButton>(d, "btnImport")->isEnabled() ? "open" : "closed");
        click(d, "btnImport");
        // Returning the dialog's own result passes on whatever the import set, as a real modal run
        // would.
        return d->result();
    };
    click(&list, "btnImport");
    QCOMPARE(seen.at(0), QStringLiteral("to add"));
    QVERIFY2(seen.at(1).startsWith(QStringLiteral("refused: LocationNo: ")), qPrintable(seen.at(1)));
    // After the refused file Import stays closed; the good file replaces the preview, whose first
    // row A-3 is "to add" although its parent comes later, and Import opens.
    QCOMPARE(seen.mid(2), (QStringList{"closed", "to add", "open"}));
    QVERIFY(rec.lastText().startsWith(msg("MESSAGE_IMPORT_DONE")));
    QCOMPARE(grid->recordCount(), 3);
    QCOMPARE(TestDb::scalar(db, "SELECT Parent FROM base_assets WHERE AssetNumber = 'A-3'").toString(),
             QStringLiteral("A-2"));
    // One sibling row for each asset in good.csv that names a parent: A-3 under A-2 and A-2 under
    // A-1.
    QCOMPARE(TestDb::count(db, "SELECT COUNT(*) FROM dict_assetsibling"), 2);
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
