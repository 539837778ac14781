#include "reports/AssetHistoryReport.h"

#include "data/Company.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

namespace AssetHistoryReport
{

QString rangeText(const DayRange &range)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QString from = range.from.isValid() ? range.from.toString(format) : QString();
    const QString to = range.to.isValid() ? range.to.toString(format) : QString();
    if (from.isEmpty() && to.isEmpty())
        return QString();
    return (from + QStringLiteral("  --  ") + to).trimmed();
}

std::unique_ptr<Report> build(const QString &asset, const DayRange &range, const QDateTime &printTime)
{
    auto r = std::make_unique<Report>(QStringLiteral("qrAssetMaintHistory"));
    r->setOrientation(QPageLayout::Landscape);
    r->setQuery(AssetSearch::maintenanceHistory(asset, range));
    if (printTime.isValid())
        r->setPrintTime(printTime);
    const double w = r->contentWidth();

    ReportBand &head = r->pageHeader();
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
    if (rangeLine.isEmpty())
        head.label(QStringLiteral("lblAllDates"), QStringLiteral("All dates"), 26, 15, 100, 5);
    else
        head.value(
            QStringLiteral("fldDateRange"), [rangeLine](const ReportContext &) { return rangeLine; }, 26, 15,
            100, 5);
    head.label(QStringLiteral("lblDateTime"), QStringLiteral("DateTime:"), w - 70, 15, 24, 5)
        .align(Qt::AlignRight);
    head.value(
            QStringLiteral("fldDateTime"), [](const ReportContext &c) { return c.printTime(); }, w - 45, 15,
            45, 5)
        .format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    head.line(0, 21, w, 21);
    head.setHeight(23);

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
    addListColumns(
        r->main(),
        {{QString(), QStringLiteral("No"), 10, {}, right},
         {QStringLiteral("WorkorderNo"), QStringLiteral("WO No"), 25},
         {QStringLiteral("ProblemDescription"),
          QStringLiteral("Problem Description"),
          72,
          {},
          Qt::AlignLeft,
          ReportWrap::ReportText,
          3},
         {QStringLiteral("WorkStatus"), QStringLiteral("Work Status"), 24},
         {QStringLiteral("WorkTypeDescription"), QStringLiteral("Work Type"), 26},
         {QStringLiteral("ActDateStart"), QStringLiteral("Date Start"), 24, QStringLiteral("yyyy-mm-dd")},
         {QStringLiteral("ActDateEnd"), QStringLiteral("Date End"), 24, QStringLiteral("yyyy-mm-dd")},
         {QStringLiteral("WOLaborCost"), QStringLiteral("Labour Cost"), 24, QStringLiteral("0.00"), right},
         {QStringLiteral("WOMaterialCost"), QStringLiteral("Material Cost"), 24, QStringLiteral("0.00"),
          right},
         {QStringLiteral("TotalCost"), QStringLiteral("Total Cost"), 24, QStringLiteral("0.00"), right}},
        0, 5, &group);

    const double totalX = 10 + 25 + 72 + 24 + 26 + 24 + 24 + 24 + 24;
    ReportBand &gf = group.footer();
    gf.label(QStringLiteral("lblAssetTotal"), QStringLiteral("Asset Total:"), totalX - 50, 1, 50, 6)
        .bold()
        .align(Qt::AlignRight);
    gf.sum(QStringLiteral("fldAssetTotal"), QStringLiteral("TotalCost"), totalX, 1, 24, 6)
        .format(QStringLiteral("0.00"))
        .bold()
        .align(Qt::AlignRight);
    gf.setHeight(9);

    ReportBand &sum = r->summary();
    sum.line(0, 1, w, 1);
    sum.label(QStringLiteral("lblGrandTotal"), QStringLiteral("Grand Total:"), totalX - 50, 2, 50, 6)
        .bold()
        .align(Qt::AlignRight);
    sum.sum(QStringLiteral("fldGrandTotal"), QStringLiteral("TotalCost"), totalX, 2, 24, 6)
        .format(QStringLiteral("0.00"))
        .bold()
        .align(Qt::AlignRight);
    sum.setHeight(9);

    addPageFooter(*r);
    applyCaptions(*r, QString::fromLatin1(captionForm()));
    r->setTitle(r->element(QStringLiteral("lblTitle"))->text());
    return r;
}

} // namespace AssetHistoryReport
