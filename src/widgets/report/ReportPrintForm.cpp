/*
 * Prints or previews reports. printReportDirect lets the user pick a printer and streams each
 * laid-out page to it through PrinterSink. TReportPrintForm, when shown, defers PrintReport to the
 * event loop and ends its modal run with that result. PrintReport calls sheetCount and then
 * buildReport, and picks between the preview, direct printing and a PDF file by the number of
 * sheets.
 */
#include "widgets/report/ReportPrintForm.h"

#include "data/DbError.h"
#include "framework/Presenter.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace
{

// Paints each page on the printer as the layout finishes it.
class PrinterSink : public ReportPageSink
{
public:
    // Pages are laid out in kReportDpi units, so painting scales them by the printer's resolution
    // over kReportDpi.
    explicit PrinterSink(QPrinter *printer) : m_printer(printer), m_scale(printer->resolution() / kReportDpi)
    {
        // A page range applies only when the user picked one; otherwise from and to stay 0, which
        // means no limit.
        if (m_printer->printRange() == QPrinter::PageRange) {
            m_from = m_printer->fromPage();
            m_to = m_printer->toPage();
        }
    }
    ~PrinterSink() override
    {
        // Ending the painter finishes the print job when the sink goes out of scope.
        if (m_painter.isActive())
            m_painter.end();
    }
    void addPage(ReportPage &&page) override
    {
        // Pages outside the chosen range are dropped, and after a failure every later page is
        // dropped too.
        if ((m_from > 0 && page.number < m_from) || (m_to > 0 && page.number > m_to) || m_failed)
            return;
        // The painter starts on the first page that is printed and calls newPage only between
        // pages, so no blank page comes first. A failed begin or newPage marks the sink failed.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_printer)) {
                m_failed = true;
                return;
            }
        } else if (!m_printer->newPage()) {
            m_failed = true;
            return;
        }
        m_painter.save();
        m_painter.scale(m_scale, m_scale);
        paintReportPage(m_painter, page);
        m_painter.restore();
    }
    // A failure is reported as a cancel, so the renderer can stop laying out pages that can no
    // longer be printed.
    bool cancelled() override { return m_failed; }
    bool failed() const { return m_failed; }

private:
    QPrinter *m_printer;
    double m_scale;
    int m_from = 0, m_to = 0;
    QPainter m_painter;
    bool m_failed = false;
};

} // namespace

bool printReportDirect(const Report &report, QWidget *owner)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(report.paper());
    printer.setPageOrientation(report.orientation());
    printer.setDocName(report.title());
    // Full-page mode puts the painter's origin at the paper edge, matching the report's own page
    // coordinates.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    // Returns false when the print dialog is cancelled, without rendering anything.
    if (presenter().execDialog(&dialog) != QDialog::Accepted)
        return false;
    bool failed = false;
    {
        WaitCursor wait;
        PrinterSink sink(&printer);
        renderReport(report, sink);
        failed = sink.failed();
    }
    if (failed) {
        const QString key = QStringLiteral("MESSAGE_REPORT_CANNOTWRITEFILE");
        // Names the output file when printing to a file, and otherwise the printer.
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        presenter().message(owner, (ShowMessage ? ShowMessage->MessageText(key) : QString()) + where,
                            ShowMessage ? ShowMessage->MessageTitle(key) : QStringLiteral("Error"),
                            QMessageBox::Critical);
    }
    return !failed;
}

TReportPrintForm::TReportPrintForm(QWidget *parent) : TFrmFrmAncestor(parent) {}

TReportPrintForm::~TReportPrintForm() = default;

void TReportPrintForm::setVisible(bool visible)
{
    // Hiding goes through to the base form. A show never does, so the form itself never appears;
    // it only starts the printing.
    if (!visible) {
        TFrmFrmAncestor::setVisible(false);
        return;
    }
    // m_started makes repeated shows start the printing only once.
    if (m_started)
        return;
    m_started = true;
    // After the modal loop that runs the form has started, so the preview's loop nests inside it.
    QTimer::singleShot(0, this, [this] { done(PrintReport()); });
}

int TReportPrintForm::PrintReport()
{
    QWidget *owner = parentWidget();
    try {
        std::unique_ptr<Report> report;
        int sheets = -1;
        {
            WaitCursor wait;
            // Counting the sheets may query the database, so it runs under the wait cursor.
            sheets = sheetCount();
        }
        // No sheets at all means no data, which is reported before any report is built.
        if (sheets == 0) {
            ShowMessage->show(owner, QStringLiteral("MESSAGE_THEREARENODATACANNOTPREVIEW"),
                              QMessageBox::Information);
            return QDialog::Rejected;
        }
        if (sheets > kPreviewLimit) {
            // Yes: straight to a printer; No: one PDF file; Cancel: nothing.
            const QString key = QStringLiteral("MESSAGE_PRINT_MANYSHEETS");
            const QMessageBox::StandardButton answer = presenter().message(
                owner, ShowMessage->MessageText(key).arg(sheets), ShowMessage->MessageTitle(key),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Cancel);
            // Cancel, or closing the box, returns Rejected without building the report.
            if (answer != QMessageBox::Yes && answer != QMessageBox::No)
                return QDialog::Rejected;
            report = buildReport();
            if (!report)
                return QDialog::Rejected;
            const bool done = answer == QMessageBox::Yes ? printReportDirect(*report, owner)
                                                         : saveReportAsPdf(*report, owner);
            return done ? QDialog::Accepted : QDialog::Rejected;
        }
        report = buildReport();
        if (!report)
            return QDialog::Rejected;
        // Below the limit, the preview's own result becomes the form's result.
        return previewReport(*report, owner);
    } catch (const DbError &e) {
        // Database errors are shown and rolled back, and the form ends as Rejected.
        ShowErrorAndRollback(e);
        return QDialog::Rejected;
    }
}
