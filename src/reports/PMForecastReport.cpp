/*
 * Builds the PM materials forecast from forecast lines computed before the call. The lines become
 * an in-memory table whose column names are the keys used by the group header and the list
 * columns. The page header shows the company, the title, the date range and the print time. A
 * group on PMNo prints the PM number and name above its lines, repeated when a group runs onto a
 * new page. The standard page footer and the captions of the given form complete it, and the title
 * is read back after captioning.
 */
#include "reports/PMForecastReport.h"

#include "data/Company.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

namespace PMForecastReport
{

std::unique_ptr<Report> build(const QVector<PmForecast::MaterialLine> &lines, const QDate &from,
                              const QDate &to, const QDateTime &printTime)
{
    auto r = std::make_unique<Report>(QStringLiteral("qrPMMaterialsForecast"));
    r->setOrientation(QPageLayout::Landscape);
    if (printTime.isValid())
        r->setPrintTime(printTime);

    // The group fields and the list columns find their values through these names. The values
    // appended for each line follow the same order.
    const QStringList columns = {
        QStringLiteral("PMNo"),      QStringLiteral("PMName"),      QStringLiteral("TaskNo"),
        QStringLiteral("Asset"),     QStringLiteral("WorkorderNo"), QStringLiteral("TargetStart"),
        QStringLiteral("PartNo"),    QStringLiteral("Description"), QStringLiteral("Qty"),
        QStringLiteral("CumQty"),    QStringLiteral("Balance"),     QStringLiteral("Variance"),
        QStringLiteral("QtyOrdered")};
    QVector<QVector<QVariant>> rows;
    rows.reserve(lines.size());
    // The Asset column shows the line's asset, or its location when there is no asset.
    for (const PmForecast::MaterialLine &l : lines)
        rows.append({l.pmNo, l.pmName, l.taskNo, l.assetNo.isEmpty() ? l.locationNo : l.assetNo,
                     l.workOrderNo, l.targetStart, l.partNo, l.description, l.qty, l.cumulative, l.balance,
                     l.variance, l.onOrder});
    r->setTable(columns, rows);

    const double w = r->contentWidth();
    ReportBand &head = r->pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblTitle"), QStringLiteral("PM Materials Forecast"), 0, 8, w, 6)
        .font(12, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblDateRange"), QStringLiteral("Date Range:"), 0, 15, 24, 5);
    // The range is formatted once, as yyyy-MM-dd on both sides.
    const QString range = from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  --  ") +
                          to.toString(QStringLiteral("yyyy-MM-dd"));
    head.value(
        QStringLiteral("fldDateRange"), [range](const ReportContext &) { return range; }, 26, 15, 100, 5);
    head.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), w - 80, 15, 36, 5)
        .align(Qt::AlignRight);
    head.value(
            QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, w - 44, 15,
            44, 5)
        .format(QString::fromLatin1(reportDateFormat()));
    head.line(0, 21, w, 21);
    head.setHeight(23);

    // The group is keyed on the PMNo column. setRepeatHeader repeats the PM number and name on
    // each page a group continues on.
    ReportGroup &group = r->addGroup(QStringLiteral("grpPM"), QStringLiteral("PMNo"));
    group.setRepeatHeader();
    ReportBand &gh = group.header();
    gh.label(QStringLiteral("lblPMNo"), QStringLiteral("PM No:"), 0, 1, 20, 6).bold();
    gh.field(QStringLiteral("fldPMNo"), QStringLiteral("PMNo"), 20, 1, 50, 6).bold();
    gh.label(QStringLiteral("lblPMName"), QStringLiteral("PM Name:"), 72, 1, 22, 6).bold();
    gh.field(QStringLiteral("fldPMName"), QStringLiteral("PMName"), 94, 1, w - 94, 6).bold();
    gh.setHeight(8);
    // Keep-with-next is set on the PM header so it travels with the lines that follow it.
    group.header().setKeepWithNext();

    const Qt::Alignment right = Qt::AlignRight;
    // Every quantity column uses the "0.00" format and is aligned right.
    const QString number = QStringLiteral("0.00");
    // The column names here must be among the names given to setTable. The Description column
    // wraps as report text.
    addListColumns(
        r->main(),
        {{QStringLiteral("TaskNo"), QStringLiteral("Task No"), 25},
         {QStringLiteral("Asset"), QStringLiteral("Asset"), 28},
         {QStringLiteral("WorkorderNo"), QStringLiteral("WO No"), 23},
         {QStringLiteral("TargetStart"), QStringLiteral("Target Start"), 21, QStringLiteral("yyyy-mm-dd")},
         {QStringLiteral("PartNo"), QStringLiteral("Part No"), 28},
         {QStringLiteral("Description"),
          QStringLiteral("Description"),
          62,
          {},
          Qt::AlignLeft,
          ReportWrap::ReportText,
          2},
         {QStringLiteral("Qty"), QStringLiteral("Qty"), 15, number, right},
         {QStringLiteral("CumQty"), QStringLiteral("Cum. Qty"), 18, number, right},
         {QStringLiteral("Balance"), QStringLiteral("Stock Balance"), 19, number, right},
         {QStringLiteral("Variance"), QStringLiteral("Variance"), 18, number, right},
         {QStringLiteral("QtyOrdered"), QStringLiteral("Qty Ordered"), 18, number, right}});

    addPageFooter(*r);
    // The labels take their captions from the form named by captionForm(). The title is read
    // afterwards, so it is the captioned title.
    applyCaptions(*r, QString::fromLatin1(captionForm()));
    r->setTitle(r->element(QStringLiteral("lblTitle"))->text());
    return r;
}

} // namespace PMForecastReport
