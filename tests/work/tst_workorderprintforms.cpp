/*
 * Tests the work-order print forms: the range picker, the sheet form opened for one order, several
 * or a range, and the large-batch path that writes a PDF without a preview. addOrders seeds
 * numbered orders, and the second argument of createDataModule is the language each test passes.
 * RecordingPresenter's onDialog hook records dialogs, runs PrintReport on report forms, or
 * rejects. Its answers and fileNames supply the message-box replies and save-file paths the forms
 * ask for.
 */
#include "data/Company.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "pm/forms/unt_FrmPrintPMList.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/report/unt_FrmReportPreview.h"
#include "work/forms/unt_FrmPrintWoList.h"
#include "work/forms/unt_FrmPrintWorkOrderList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace FormDriver;

namespace
{

// Orders 0000000001 … n, in one statement apiece inside one transaction.
void addOrders(QSqlDatabase db, int n)
{
    // All inserts run in one transaction and share one prepared statement, so seeding
    // kPreviewLimit + 1 orders stays quick.
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO base_workorders (WorkorderNo, WorkStatus, WorkType, WOTrade, ProblemDescription) "
              "VALUES (:no, 1, 2, 1, :problem)");
    for (int i = 1; i <= n; ++i) {
        // Pads to ten digits, e.g. i = 55 gives "0000000055".
        const QString no = QString::number(i).rightJustified(10, QLatin1Char('0'));
        q.bindValue(":no", no);
        q.bindValue(":problem", "Monthly check " + no);
        QVERIFY(q.exec());
    }
    db.commit();
}

// Sets the editable combo's text without choosing an item, the same as typing it.
void typeIn(QWidget *form, const char *combo, const QString &text)
{
    child<QComboBox>(form, combo)->setEditText(text);
}

} // namespace

class TestWorkOrderPrintForms : public QObject
{
    Q_OBJECT
private slots:
    void batchRangeIsCheckedAgainstTheOrders_data() { TestDb::engineData(); }
    void batchRangeIsCheckedAgainstTheOrders();
    void printFormPreviewsItsSheets_data();
    void printFormPreviewsItsSheets();
    void largeBatchAsksAndGoesStraightToPdf_data() { TestDb::engineData(); }
    void largeBatchAsksAndGoesStraightToPdf();
};

void TestWorkOrderPrintForms::batchRangeIsCheckedAgainstTheOrders()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    addOrders(db, 60);
    RecordingPresenter rec;
    WorkOrderSheet::Range opened;
    rec.onDialog = [&](QDialog *d) {
        if (auto *f = qobject_cast<TFrmPrintWoList *>(d))
            opened = f->range();
        return int(QDialog::Rejected);
    };
    TFrmPrintWorkOrderList form;
    // The pick lists hold a page of orders, never the whole table.
    QCOMPARE(child<QComboBox>(&form, "cmbFromWO")->count(), TFrmPrintWorkOrderList::kListRows);
    // Typing 55 and refilling lists orders from 0000000055 on; with 60 seeded, that is 55 to 60,
    // six entries.
    typeIn(&form, "cmbFromWO", "55");
    form.fillOrders(child<QComboBox>(&form, "cmbFromWO"));
    QCOMPARE(child<QComboBox>(&form, "cmbFromWO")->count(), 6);
    QCOMPARE(child<QComboBox>(&form, "cmbFromWO")->itemData(0).toString(), QStringLiteral("0000000055"));

    // A number without an order is refused, the start first.
    typeIn(&form, "cmbFromWO", "77");
    typeIn(&form, "cmbToWO", "3");
    click(&form, "btnPrint");
    QCOMPARE(rec.lastText(), msg("MESSAGE_BEGINWORKORDERISNOTEXIST"));
    typeIn(&form, "cmbFromWO", "0000000012");
    typeIn(&form, "cmbToWO", "X-1");
    click(&form, "btnPrint");
    QCOMPARE(rec.lastText(), msg("MESSAGE_ENDWORKORDERISNOTEXIST"));
    // Neither refusal reached the range dialog, so the recorded range is still empty.
    QVERIFY(opened.from.isEmpty());

    // Short numbers are read as ten digits; a start after the end is swapped.
    typeIn(&form, "cmbToWO", "3");
    click(&form, "btnPrint");
    QCOMPARE(rec.dialogNames.last(), QStringLiteral("FrmPrintWoList"));
    QCOMPARE(opened.from, QStringLiteral("0000000003"));
    QCOMPARE(opened.to, QStringLiteral("0000000012"));
}

void TestWorkOrderPrintForms::printFormPreviewsItsSheets_data()
{
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("chinese") << 1;
                           row("english") << 2;
                       });
}

void TestWorkOrderPrintForms::printFormPreviewsItsSheets()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    addOrders(db, 3);
    RecordingPresenter rec;
    // -1 marks that the preview never opened.
    int previewPages = -1;
    rec.onDialog = [&](QDialog *d) {
        // Returning PrintReport's result lets the report form go on to its preview, where the page
        // count is recorded.
        if (auto *f = qobject_cast<TReportPrintForm *>(d))
            return f->PrintReport();
        if (auto *p = qobject_cast<TFrmReportPreview *>(d))
            previewPages = p->pageCount();
        return int(QDialog::Rejected);
    };
    // "Print WO1" of the work-order screen: one order, mode 1.
    FormRegistry::open("TFrmPrintPMList", nullptr, {{"key", "0000000002"}, {"mode", 1}});
    QCOMPARE(rec.dialogNames, QStringList({"FrmPrintPMList", "FrmReportPreview"}));
    QCOMPARE(previewPages, 1);

    // The printed layout in the seat's language, Chinese text set so it extracts.
    TFrmPrintPMList form(nullptr, {"0000000003", "0000000001"}, 0);
    QCOMPARE(form.sheetCount(), 3);
    std::unique_ptr<Report> report = form.buildReport();
    QTemporaryDir dir;
    const QString file = dir.filePath("pm.pdf");
    // renderReportToPdf returns the page count, one per sheet.
    QCOMPARE(renderReportToPdf(*report, file), 3);
    // PDF extraction can give the "fi" ligature U+FB01 as one character, so it is turned back into
    // "fi" before "Certification" is searched for.
    const QString text = pdfText(file).replace(QChar(0xFB01), QLatin1String("fi"));
    for (const char *expected : {"0000000001", "0000000002", "0000000003", "Monthly check 0000000002"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    const QStringList captions =
        language == 1 ? QStringList{"工作单", "接收人：", "工作完成证明", "请为我们的服务评分："}
                      : QStringList{"WORK ORDER", "Received by :", "Certification of Work Completion",
                                    "Please rate our services :"};
    for (const QString &c : captions)
        QVERIFY2(text.contains(c), qPrintable(c));

    // An empty range says so instead of an empty preview.
    rec.dialogNames.clear();
    // Only orders 1 to 3 exist, so this range is empty and the form shows a message instead of a
    // preview.
    FormRegistry::open("TFrmPrintPMList", nullptr,
                       {{"fromWorkOrder", "0000000100"}, {"toWorkOrder", "0000000200"}});
    QCOMPARE(rec.lastText(), msg("MESSAGE_THEREARENODATACANNOTPREVIEW"));
    QCOMPARE(rec.dialogNames, QStringList({"FrmPrintPMList"}));
}

void TestWorkOrderPrintForms::largeBatchAsksAndGoesStraightToPdf()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // One order over kPreviewLimit, so the form must ask before laying out the batch.
    const int n = TReportPrintForm::kPreviewLimit + 1;
    addOrders(db, n);
    RecordingPresenter rec;
    rec.onDialog = [&](QDialog *d) {
        if (auto *f = qobject_cast<TReportPrintForm *>(d))
            return f->PrintReport();
        return int(QDialog::Rejected);
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("batch.pdf");
    const QVariantMap range{{"fromWorkOrder", "0000000001"}, {"toWorkOrder", "0000009999"}};

    // Cancel: nothing laid out, nothing written.
    rec.answers = {QMessageBox::Cancel};
    FormRegistry::open("TFrmPrintWoList", nullptr, range);
    // The question names the order count, and Cancel writes no file.
    QVERIFY(rec.lastText().contains(QString::number(n)));
    QVERIFY(!QFile::exists(file));

    // No: one PDF file, written as the pages are laid out; the preview never opens.
    rec.answers = {QMessageBox::No};
    rec.fileNames = {file};
    rec.dialogNames.clear();
    FormRegistry::open("TFrmPrintWoList", nullptr, range);
    QCOMPARE(rec.dialogNames, QStringList({"FrmPrintWoList"}));
    QCOMPARE(pdfText(file).count(QLatin1String("Monthly check 0000000")), n);
}

QTEST_MAIN(TestWorkOrderPrintForms)
#include "tst_workorderprintforms.moc"
