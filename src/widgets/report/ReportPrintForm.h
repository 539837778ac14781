#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class Report;

// A print form: its opener makes it with what to print and runs it as any form; it shows no window of its
// own, but builds its report, shows the preview (which prints and saves PDF) and closes with the preview's
// result. A document of more sheets than a preview should hold goes, when the user agrees, straight to a
// printer or a PDF file, laid out and written page by page.
class TReportPrintForm : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TReportPrintForm(QWidget *parent = nullptr);
    ~TReportPrintForm() override;

    // The document, or nullptr after telling the user why there is none. May throw DbError.
    virtual std::unique_ptr<Report> buildReport() = 0;
    // Sheets the document will have, when known before it is laid out (-1: not known, preview it).
    virtual int sheetCount() { return -1; }

    // Builds the report and previews it, or for a large document asks and prints it straight; errors are
    // shown. The preview's result, Rejected when nothing was shown.
    int PrintReport();

    // More sheets than this are not previewed.
    static constexpr int kPreviewLimit = 300;

protected:
    // Running the form runs PrintReport in its place; the form itself is never drawn.
    void setVisible(bool visible) override;

private:
    bool m_started = false;
};

// Asks for a printer and prints the report to it page by page as it is laid out; false when cancelled or
// when the printer failed (the user was told).
bool printReportDirect(const Report &report, QWidget *owner = nullptr);
