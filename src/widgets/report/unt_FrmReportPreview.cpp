/*
 * Puts a laid-out report on screen and onto paper or PDF. previewReport lays the pages out first,
 * with a progress window the user can cancel, then passes them to TFrmReportPreview. The dialog
 * keeps those pages and shows one at a time in a ReportPageView inside a scroll area. Every way of
 * moving between pages (buttons, the page spin box, keys) goes through showPage, which clamps the
 * number and updates the controls; zoom always passes through the zoom spin box to the view.
 * Printing and PDF from the dialog reuse the same pages, while saveReportAsPdf renders straight to
 * a file with no preview.
 */
#include "widgets/report/unt_FrmReportPreview.h"
#include "ui_unt_FrmReportPreview.h"

#include "framework/Presenter.h"
#include "framework/WaitCursor.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>

namespace
{

// Form name under which captions that belong to no widget are looked up in the language table.
const char *const kFormName = "FrmReportPreview";

// A caption of the preview that belongs to no widget (progress text), in the current language.
QString previewCaption(const QString &control, const QString &fallback)
{
    // Without a language module the English fallback is used.
    if (!ControlLanguage)
        return fallback;
    bool found = false;
    const QString text = ControlLanguage->caption(QString::fromLatin1(kFormName), control, &found);
    // A caption that is found but blank also falls back, so progress text is never empty.
    return found && !text.isEmpty() ? text : fallback;
}

void tellCannotWrite(QWidget *owner, const QString &fileName)
{
    const QString key = QStringLiteral("MESSAGE_REPORT_CANNOTWRITEFILE");
    // The message text from the table is followed directly by the file name; fixed English is used
    // when there is no message module or the key has no text.
    if (ShowMessage && !ShowMessage->MessageText(key).isEmpty())
        presenter().message(owner, ShowMessage->MessageText(key) + fileName, ShowMessage->MessageTitle(key),
                            QMessageBox::Critical);
    else
        presenter().message(owner, QStringLiteral("The file cannot be written: ") + fileName,
                            QStringLiteral("Hint"), QMessageBox::Critical);
}

// The file the user picks for a PDF, ending in ".pdf"; empty when cancelled.
QString askPdfName(QWidget *owner, const Report &report, const QString &caption)
{
    QString base = report.title().trimmed();
    // Characters that are not allowed in file names on common systems, and control characters,
    // become "_": "Q1/Q2: Costs" gives "Q1_Q2_ Costs".
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : base)
        if (unsafe.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    // A report with a blank title is proposed under its object name instead.
    if (base.isEmpty())
        base = report.objectName();
    QString file = presenter().saveFileName(
        owner, caption, QDir::home().filePath(base + QStringLiteral(".pdf")), QStringLiteral("PDF (*.pdf)"));
    // The check ignores case, so "Costs.PDF" is kept as it is and "Costs" becomes "Costs.pdf".
    if (!file.isEmpty() && !file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

} // namespace

// ---------------------------------------------------------------- page view

ReportPageView::ReportPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewPage"));
    // paintEvent fills the whole widget white itself, so no background fill is needed.
    setAutoFillBackground(false);
}

void ReportPageView::setPage(const ReportPage *page)
{
    m_page = page;
    // The widget's size follows the page and zoom, so the scroll area's range changes with every
    // new page or zoom.
    resize(sizeHint());
    update();
}

void ReportPageView::setZoom(double percent)
{
    m_zoom = percent;
    resize(sizeHint());
    update();
}

double ReportPageView::baseScale() const
{
    // Layout units are taken as kReportDpi per inch. The ratio converts them to this widget's
    // logical pixels, and the horizontal dpi alone is used for both axes.
    return logicalDpiX() / kReportDpi;
}

QSize ReportPageView::sizeHint() const
{
    // Placeholder size while no page is set.
    if (!m_page)
        return {100, 100};
    const double s = baseScale() * m_zoom / 100.0;
    // Adding 1 keeps truncation from clipping the last pixel: a width of 595 units at scale 1.5
    // gives 892.5, so the widget is 893 wide.
    return QSize(int(m_page->size.width() * s) + 1, int(m_page->size.height() * s) + 1);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The white fill comes before the page check, so an empty view still shows blank paper.
    p.fillRect(rect(), Qt::white);
    if (!m_page)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = baseScale() * m_zoom / 100.0;
    // This is the same scale sizeHint uses, so paintReportPage draws in layout units and the
    // result exactly fills the widget.
    p.scale(s, s);
    paintReportPage(p, *m_page);
}

// ---------------------------------------------------------------- preview form

TFrmReportPreview::TFrmReportPreview(const Report &report, QVector<ReportPage> pages, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmReportPreview>()), m_report(report),
      m_pages(std::move(pages))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The view is created without a parent; setWidget makes the scroll area its owner.
    m_view = new ReportPageView;
    ui->scrollPage->setWidget(m_view);
    ui->scrollPage->setBackgroundRole(QPalette::Dark);

    // Translation is applied before the report title is appended, so the translated caption gets "
    // - title".
    if (ControlLanguage)
        ControlLanguage->ApplyToForm(this);
    if (!m_report.title().isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_report.title());

    connect(ui->btnFirst, &QAbstractButton::clicked, this, [this] { showPage(1); });
    // Stepping past either end is harmless because showPage clamps the number.
    connect(ui->btnPrior, &QAbstractButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(ui->btnNext, &QAbstractButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(ui->btnLast, &QAbstractButton::clicked, this, [this] { showPage(pageCount()); });
    // Typing a page number goes through showPage as well; updatePageControls blocks this spin box
    // while writing the value back, so the two do not call each other in a loop.
    connect(ui->spnPage, qOverload<int>(&QSpinBox::valueChanged), this, [this](int n) { showPage(n); });
    connect(ui->spnZoom, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int z) { m_view->setZoom(z); });
    connect(ui->btnZoomIn, &QAbstractButton::clicked, this,
            [this] { ui->spnZoom->setValue(int(ui->spnZoom->value() * 1.25 + 0.5)); });
    connect(ui->btnZoomOut, &QAbstractButton::clicked, this,
            [this] { ui->spnZoom->setValue(int(ui->spnZoom->value() / 1.25 + 0.5)); });
    connect(ui->btnFitWidth, &QAbstractButton::clicked, this, &TFrmReportPreview::fitWidth);
    connect(ui->btnFitPage, &QAbstractButton::clicked, this, &TFrmReportPreview::fitPage);
    connect(ui->btnPrint, &QAbstractButton::clicked, this, &TFrmReportPreview::btnPrintClick);
    connect(ui->btnPdf, &QAbstractButton::clicked, this, &TFrmReportPreview::btnPdfClick);
    connect(ui->btnClose, &QAbstractButton::clicked, this, &QDialog::reject);

    // The maximum is kept at least 1, so a report with no pages still gets a valid range.
    ui->spnPage->setMaximum(qMax(1, pageCount()));
    ui->lblPageCount->setText(QStringLiteral("/ %1").arg(pageCount()));
    // The first zoom comes from the spin box's value as set in the ui file.
    m_view->setZoom(ui->spnZoom->value());
    // With no pages showPage returns at once, so the view keeps its placeholder and the controls
    // keep their ui defaults.
    showPage(1);
}

TFrmReportPreview::~TFrmReportPreview() = default;

void TFrmReportPreview::showPage(int number)
{
    if (m_pages.isEmpty())
        return;
    // The number is clamped to the page count and stored zero-based: with 12 pages, 0 shows page 1
    // and 15 shows page 12.
    m_current = qBound(1, number, pageCount()) - 1;
    // The view keeps a pointer into m_pages, which no shown code changes after construction.
    m_view->setPage(&m_pages.at(m_current));
    // Every newly shown page starts at its top.
    ui->scrollPage->verticalScrollBar()->setValue(0);
    updatePageControls();
}

void TFrmReportPreview::updatePageControls()
{
    // Signals are blocked so this setValue does not trigger showPage again.
    const QSignalBlocker block(ui->spnPage);
    ui->spnPage->setValue(currentPage());
    ui->btnFirst->setEnabled(m_current > 0);
    ui->btnPrior->setEnabled(m_current > 0);
    ui->btnNext->setEnabled(currentPage() < pageCount());
    ui->btnLast->setEnabled(currentPage() < pageCount());
}

void TFrmReportPreview::fitWidth()
{
    if (m_pages.isEmpty())
        return;
    // A 4-pixel margin is left for the frame. For example, a viewport 804 wide and a page 600
    // pixels wide at 100 % gives a zoom of 800/600·100 = 133.
    const double available = ui->scrollPage->viewport()->width() - 4;
    const double width = m_pages.first().size.width() * m_view->baseScale();
    ui->spnZoom->setValue(int(available / width * 100.0));
}

void TFrmReportPreview::fitPage()
{
    if (m_pages.isEmpty())
        return;
    // The first page's size stands for every page.
    const QSizeF page = m_pages.first().size * m_view->baseScale();
    const double w = (ui->scrollPage->viewport()->width() - 4) / page.width();
    const double h = (ui->scrollPage->viewport()->height() - 4) / page.height();
    // The smaller of the two ratios makes the page fit both ways: 1.33 across and 0.9 down give 90
    // %.
    ui->spnZoom->setValue(int(qMin(w, h) * 100.0));
}

void TFrmReportPreview::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_report.paper());
    printer.setPageOrientation(m_report.orientation());
    printer.setDocName(m_report.title());
    // With full-page mode, drawing starts at the paper's corner rather than at the printable area.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // The user can choose a page range only within the laid-out pages.
    dialog.setMinMax(1, pageCount());
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    // If the dialog is cancelled, nothing is printed.
    if (presenter().execDialog(&dialog) != QDialog::Accepted)
        return;
    int printed = 0;
    {
        WaitCursor wait;
        printed = printPages(m_pages, m_report, &printer);
    }
    // A negative count means failure. When printing went to a file, the file is named in the
    // message; otherwise the printer is.
    if (printed < 0)
        tellCannotWrite(this, printer.outputFileName().isEmpty() ? printer.printerName()
                                                                 : printer.outputFileName());
}

void TFrmReportPreview::btnPdfClick()
{
    // The PDF button's tooltip serves as the caption of the file dialog.
    const QString file = askPdfName(this, m_report, ui->btnPdf->toolTip());
    if (file.isEmpty())
        return;
    int written = 0;
    {
        WaitCursor wait;
        written = writePagesToPdf(m_pages, m_report, file);
    }
    if (written < 0)
        tellCannotWrite(this, file);
}

void TFrmReportPreview::keyPressEvent(QKeyEvent *event)
{
    // Page Up and Page Down always turn pages. Home and End do so only with Ctrl, so without it
    // they reach the default handling, as do all keys not handled here (Escape, for example,
    // closes the dialog).
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(currentPage() - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(pageCount());
            return;
        }
        break;
    default:
        break;
    }
    // The platform's Print shortcut opens the print dialog, just as the button does.
    if (event->matches(QKeySequence::Print)) {
        btnPrintClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- entry points

int previewReport(const Report &report, QWidget *owner)
{
    QVector<ReportPage> pages;
    {
        WaitCursor wait;
        QProgressDialog progress(owner);
        progress.setObjectName(QStringLiteral("dlgLayoutProgress"));
        progress.setWindowTitle(report.title());
        // A range of 0..0 makes the progress bar a busy indicator, because the total page count is
        // not known while laying out.
        progress.setRange(0, 0);
        // The window appears only after 800 ms, so quick layouts show nothing.
        progress.setMinimumDuration(800);
        const QString label = previewCaption(QStringLiteral("lblLayout"), QStringLiteral("Laying out page"));
        pages = layoutReport(report, [&](int page) {
            // Every fifth page (5, 10, 15 …) the label is updated and events are processed, which
            // is what lets the Cancel button respond during the layout.
            if (page % 5 == 0) {
                progress.setLabelText(label + QLatin1Char(' ') + QString::number(page));
                progress.setValue(0);
                QCoreApplication::processEvents();
            }
            // Returns false once Cancel has been pressed; the check below then discards whatever
            // was laid out.
            return !progress.wasCanceled();
        });
        // A cancelled layout opens no preview and counts as Rejected.
        if (progress.wasCanceled())
            return QDialog::Rejected;
    }
    // The form keeps a reference to report, which stays alive because exec returns before this
    // function does.
    TFrmReportPreview form(report, std::move(pages), owner);
    return presenter().execDialog(&form);
}

bool saveReportAsPdf(const Report &report, QWidget *owner)
{
    const QString file =
        askPdfName(owner, report, previewCaption(QStringLiteral("btnPdf"), QStringLiteral("PDF")));
    if (file.isEmpty())
        return false;
    int pages = 0;
    {
        WaitCursor wait;
        // Here the report is laid out and written in one go, with no pages kept in memory; a
        // negative count means failure.
        pages = renderReportToPdf(report, file);
    }
    if (pages < 0) {
        tellCannotWrite(owner, file);
        return false;
    }
    return true;
}
