/*
 * Builds the pieces that most printed layouts share onto a Report: a page header with the company
 * name, title, parameter line and print time; a page footer with a rule, an optional print time
 * and the page number; and ruled list columns spread over a section's header and detail bands.
 * Positions are millimetres from the left edge of the content area. The header and footer place
 * their right-hand pieces from contentWidth, so they follow the paper's width.
 */
#include "report/ReportLayouts.h"

#include "data/Company.h"

// Rows stack at y 0, 8 and 15, with a rule at 21 in a band 23 high. The parameter line leaves the
// right 80 mm to the date. Its label takes 36 mm of that, and the value takes the last 44 mm,
// because w - 80 + 36 = w - 44.
void addStandardHeader(Report &report, const QString &title, const QString &parameters)
{
    const double w = report.contentWidth();
    ReportBand &band = report.pageHeader();
    band.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    band.label(QStringLiteral("lblTitle"), title, 0, 8, w, 6).font(12, true).align(Qt::AlignHCenter);
    report.setTitle(title);
    band.label(QStringLiteral("lblParameters"), parameters, 0, 15, w - 80, 5).wrap(ReportWrap::Width);
    band.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), w - 80, 15, 36, 5)
        .align(Qt::AlignRight);
    band.value(
            QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, w - 44, 15,
            44, 5)
        .format(QString::fromLatin1(reportDateFormat()));
    band.line(0, 21, w, 21);
    band.setHeight(23);
}

// The rule is 0.5 mm down and the text rows sit at 1.5 mm, 5 mm high, so the band is 7 mm. The
// page label ends at w - 17, which leaves 1.5 mm before the 15.5 mm number field.
void addPageFooter(Report &report, bool reportDate)
{
    const double w = report.contentWidth();
    ReportBand &band = report.pageFooter();
    band.line(0, 0.5, w, 0.5);
    if (reportDate) {
        band.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), 0, 1.5, 30, 5);
        band.value(
                QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, 30,
                1.5, 50, 5)
            .format(QString::fromLatin1(reportDateFormat()));
    }
    band.label(QStringLiteral("lblPage"), QStringLiteral("Page :"), w - 45, 1.5, 28, 5).align(Qt::AlignRight);
    band.pageNumber(QStringLiteral("fldPage"), w - 15.5, 1.5, 15.5, 5);
    band.setHeight(7);
}

double addListColumns(ReportSection &section, const QVector<ReportColumn> &columns, double x,
                      double rowHeight, const ReportGroup *numberRestartsAt)
{
    ReportBand &header = section.header();
    ReportBand &detail = section.detail();
    // Titles start below whatever the header already holds, so the column row lands under any
    // earlier content of the band.
    const double headerTop = header.height();
    for (const ReportColumn &c : columns) {
        // An empty column name gives the key "No", so the running number's pieces are lblNo and
        // fldNo.
        const QString key = c.column.isEmpty() ? QStringLiteral("No") : c.column;
        // The title cell is one millimetre taller than a detail row.
        header.label(QStringLiteral("lbl") + key, c.title, x, headerTop, c.width, rowHeight + 1)
            .bold()
            .align(c.align | Qt::AlignVCenter)
            .wrap(ReportWrap::Width)
            .frame()
            .fill(QColor(230, 230, 230))
            .growWithBand();
        ReportElement &cell =
            c.column.isEmpty()
                ? detail.lineNumber(QStringLiteral("fld") + key, x, 0, c.width, rowHeight, numberRestartsAt)
                : detail.field(QStringLiteral("fld") + key, c.column, x, 0, c.width, rowHeight);
        cell.format(c.format).align(c.align | Qt::AlignVCenter).frame().growWithBand();
        if (c.wrap != ReportWrap::None)
            cell.wrap(c.wrap, c.maxLines);
        // Columns are laid side by side: widths 10 and 30 starting from x = 5 return 45.
        x += c.width;
    }
    return x;
}
