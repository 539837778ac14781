#pragma once

#include "report/Report.h"

#include <QVector>

// Pieces most printed documents share.

// The header of the report centre's layouts, on every page: the company name (CompanyInfo.CompName)
// centred, the title, a parameter line (left out when empty) and "Report Date: " with the print time as
// "yyyy/mm/dd hh:nn:ss". Labels: lblTitle, lblParameters, lblReportDate; values: fldCompany, fldReportDate.
void addStandardHeader(Report &report, const QString &title, const QString &parameters = QString());

// "Page :" and the page number at the foot of every page (labels lblPage, value fldPage); with
// reportDate, "Report Date: " and the print time on the left as the work-order sheets have it.
void addPageFooter(Report &report, bool reportDate = false);

// One column of a ruled list.
struct ReportColumn {
    ReportColumn(QString column, QString title, double width, QString format = {},
                 Qt::Alignment align = Qt::AlignLeft, ReportWrap wrap = ReportWrap::Width, int maxLines = 0)
        : column(std::move(column)), title(std::move(title)), width(width), format(std::move(format)),
          align(align), wrap(wrap), maxLines(maxLines)
    {
    }
    QString column; // field of the data source; empty for the running number
    QString title;  // header text (the label lbl<column> is captioned by that name)
    double width;   // millimetres
    QString format; // display format, "0.00", "yyyy/mm/dd"
    Qt::Alignment align;
    ReportWrap wrap;
    int maxLines; // for ReportWrap::ReportText
};

// Puts the column titles into the section's header and the fields into its detail band, side by side from
// x, as ruled cells rowHeight high that grow together when a value wraps. A column with an empty column name
// is the running number. Returns the right edge.
double addListColumns(ReportSection &section, const QVector<ReportColumn> &columns, double x = 0,
                      double rowHeight = 5, const ReportGroup *numberRestartsAt = nullptr);

// The print time as the reports show it.
inline const char *reportDateFormat()
{
    return "yyyy/mm/dd hh:nn:ss";
}
