/*
 * Lays out the printed asset maintenance history with the report classes. build sets the landscape
 * page and the query from AssetSearch::maintenanceHistory. It then builds the page header, lets
 * addBody add the per-asset group, the order columns and the totals, and finally adds the page
 * footer and captions. Other reports call addBody with their own header, and their query must give
 * the column names used here. The title is read back after captioning, so it is in the current
 * language.
 */
#include "reports/AssetHistoryReport.h"

#include "data/Company.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

namespace AssetHistoryReport
{

QString rangeText(const DayRange &range)
{
    // With only a start, the result is the start date and " --". With only an end, it is "-- " and
    // the end date. trimmed drops only the outer spaces.
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QString from = range.from.isValid() ? range.from.toString(format) : QString();
    const QString to = range.to.isValid() ? range.to.toString(format) : QString();
    if (from.isEmpty() && to.isEmpty())
        return QString();
    return (from + QStringLiteral("  --  ") + to).trimmed();
}

void addBody(Report &report, Costs costs)
{
    Report *const r = &report;
    const double w = r->contentWidth();
    // The LabourDirectParts split shows direct and part costs as two columns instead of one
    // material column, and the other columns narrow to make room.
    const bool split = costs == Costs::LabourDirectParts;
    ReportGroup &group = r->addGroup(QStringLiteral("grpAsset"), QStringLiteral("AssetNo"));
    group.setRepeatHeader();
    ReportBand &gh = group.header();
    gh.label(QStringLiteral("lblAssetNo"), QStringLiteral("Asset No:"), 0, 1, 22, 6).bold();
    gh.field(QStringLiteral("fldAssetNo"), QStringLiteral("AssetNo"), 22, 1, 40, 6).bold();
    gh.label(QStringLiteral("lblAssetDescription"), QStringLiteral("Description:"), 64, 1, 24, 6).bold();
    gh.field(QStringLiteral("fldAssetDescription"), QStringLiteral("AssetDescription"), 88, 1, 110, 6).bold();
    gh.label(QStringLiteral("lblParent"), QStringLiteral("Parent:"), 200, 1, 18, 6).bold();
    gh.field(QStringLiteral("fldParent"), QStringLiteral("Parents"), 218, 1, w - 218, 6).bold();
    gh.setHeight(8);

    const Qt::Alignment right = Qt::AlignRight;
    const QString money = QStringLiteral("0.00");
    // The split costs take their room from the problem description.
    QVector<ReportColumn> columns{
        {QString(), QStringLiteral("No"), 10, {}, right},
        {QStringLiteral("WorkorderNo"), QStringLiteral("WO No"), 25},
        {QStringLiteral("ProblemDescription"),
         QStringLiteral("Problem Description"),
         split ? 66.0 : 72.0,
         {},
         Qt::AlignLeft,
         ReportWrap::ReportText,
         3},
        {QStringLiteral("WorkStatus"), QStringLiteral("Work Status"), split ? 20.0 : 24.0},
        {QStringLiteral("WorkTypeDescription"), QStringLiteral("Work Type"), split ? 22.0 : 26.0},
        {QStringLiteral("ActDateStart"), QStringLiteral("Date Start"), split ? 22.0 : 24.0,
         QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("ActDateEnd"), QStringLiteral("Date End"), split ? 22.0 : 24.0,
         QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("WOLaborCost"), QStringLiteral("Labour Cost"), split ? 22.0 : 24.0, money, right}};
    if (split)
        columns << ReportColumn(QStringLiteral("WODICost"), QStringLiteral("Direct Cost"), 22, money, right)
                << ReportColumn(QStringLiteral("WOPartCost"), QStringLiteral("Part Cost"), 22, money, right);
    else
        columns << ReportColumn(QStringLiteral("WOMaterialCost"), QStringLiteral("Material Cost"), 24, money,
                                right);
    columns << ReportColumn(QStringLiteral("TotalCost"), QStringLiteral("Total Cost"), split ? 22 : 24, money,
                            right);
    addListColumns(r->main(), columns, 0, 5, &group);

    // The sums stand under their columns: the total alone, or every cost.
    struct Summed {
        QString column;
        double x, width;
    };
    // Widths are summed from x 0, so each sum lands under its own column. TotalCost is always
    // summed; in split mode every "0.00" column is, which means labour, direct, part and total.
    QVector<Summed> summed;
    double x = 0;
    for (const ReportColumn &c : columns) {
        if (c.column == QLatin1String("TotalCost") || (split && c.format == money))
            summed.append({c.column, x, c.width});
        x += c.width;
    }
    // This is never empty, since TotalCost is in both column sets. In split mode the first sum is
    // labour at x 10+25+66+20+22+22+22 = 187, so the label runs from 137 to 187, right-aligned
    // against it.
    const double firstX = summed.first().x;
    auto totals = [&](ReportBand &band, const char *label, const char *text, const char *prefix, double y,
                      const ReportGroup *over) {
        band.label(QString::fromLatin1(label), QString::fromLatin1(text), firstX - 50, y, 50, 6)
            .bold()
            .align(Qt::AlignRight);
        for (const Summed &c : summed) {
            // The total keeps the name it always had; the other sums are named after their column.
            const QString name = c.column == QLatin1String("TotalCost")
                                     ? QString::fromLatin1(prefix)
                                     : QString::fromLatin1(prefix) + c.column;
            // Sums in the group footer run over the group; with a null `over` (the summary), they
            // run over the whole report.
            band.sum(name, c.column, c.x, y, c.width, 6)
                .format(money)
                .over(over)
                .bold()
                .align(Qt::AlignRight);
        }
        band.setHeight(9);
    };
    totals(group.footer(), "lblAssetTotal", "Asset Total:", "fldAssetTotal", 1, &group);
    ReportBand &sum = r->summary();
    // A rule across the page, then the grand totals one unit below it.
    sum.line(0, 1, w, 1);
    totals(sum, "lblGrandTotal", "Grand Total:", "fldGrandTotal", 2, nullptr);
}

std::unique_ptr<Report> build(const QString &asset, const DayRange &range, const QDateTime &printTime)
{
    // The width is read after the landscape orientation is set, and every header element spans it.
    auto r = std::make_unique<Report>(QStringLiteral("qrAssetMaintHistory"));
    r->setOrientation(QPageLayout::Landscape);
    r->setQuery(AssetSearch::maintenanceHistory(asset, range));
    // An invalid print time leaves the report's own.
    if (printTime.isValid())
        r->setPrintTime(printTime);
    const double w = r->contentWidth();

    ReportBand &head = r->pageHeader();
    // The company name is fetched when the band prints, not when the report is built.
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblTitle"), QStringLiteral("Asset Maintenance History"), 0, 8, w, 6)
        .font(12, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("lblDateRange"), QStringLiteral("Date Range:"), 0, 15, 24, 5);
    const QString rangeLine = rangeText(range);
    // A fixed label can be translated by the captions; a set range prints as a value with the
    // captured text.
    if (rangeLine.isEmpty())
        head.label(QStringLiteral("lblAllDates"), QStringLiteral("All dates"), 26, 15, 100, 5);
    else
        head.value(
            QStringLiteral("fldDateRange"), [rangeLine](const ReportContext &) { return rangeLine; }, 26, 15,
            100, 5);
    head.label(QStringLiteral("lblDateTime"), QStringLiteral("DateTime:"), w - 70, 15, 24, 5)
        .align(Qt::AlignRight);
    // "nn" is minutes in this format style.
    head.value(
            QStringLiteral("fldDateTime"), [](const ReportContext &c) { return c.printTime(); }, w - 45, 15,
            45, 5)
        .format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    head.line(0, 21, w, 21);
    head.setHeight(23);

    addBody(*r, Costs::LabourMaterial);

    addPageFooter(*r);
    applyCaptions(*r, QString::fromLatin1(captionForm()));
    // Read after applyCaptions, so the title is the captioned text of lblTitle, which was added
    // above.
    r->setTitle(r->element(QStringLiteral("lblTitle"))->text());
    return r;
}

} // namespace AssetHistoryReport
