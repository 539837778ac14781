#pragma once

#include "report/ReportRenderer.h"

#include <QDialog>
#include <QVector>
#include <QWidget>
#include <memory>

namespace Ui
{
class FrmReportPreview;
}

// Draws one page of a laid-out report at a zoom.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);
    void setPage(const ReportPage *page);
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // Device pixels per layout unit at 100 %.
    double baseScale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ReportPage *m_page = nullptr;
    double m_zoom = 100;
};

// The preview window of every printed report: page through, zoom, print with the system dialog, save as
// PDF. The pages are laid out before it opens (previewReport); printing and the PDF use the same pages.
class TFrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    TFrmReportPreview(const Report &report, QVector<ReportPage> pages, QWidget *parent = nullptr);
    ~TFrmReportPreview() override;

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current + 1; }
    void showPage(int number); // 1-based, clamped
    const ReportPage &page(int number) const { return m_pages.at(number - 1); }

    void btnPrintClick();
    void btnPdfClick();
    void fitWidth();
    void fitPage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updatePageControls();
    std::unique_ptr<Ui::FrmReportPreview> ui;
    const Report &m_report;
    QVector<ReportPage> m_pages;
    ReportPageView *m_view;
    int m_current = 0;
};

// Lays the report out (wait cursor; a progress window with a cancel button when it takes a while) and shows
// it in the preview, modally through the presenter. Returns the dialog result, QDialog::Rejected when the
// user cancelled the layout. Database errors pass up as DbError before anything is shown.
int previewReport(const Report &report, QWidget *owner = nullptr);

// Asks for a file name and prints the report straight to PDF (the "PDF" buttons of print forms); false
// when cancelled or the file cannot be written (the user was told).
bool saveReportAsPdf(const Report &report, QWidget *owner = nullptr);
