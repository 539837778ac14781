#pragma once

#include "assets/rules/AssetSearch.h"

#include <QDateTime>
#include <memory>

class Report;

// The printed "Asset Maintenance History": closed work orders grouped by asset (number, description,
// parent) with a running number per asset, the problem cut to three lines, the costs, a total per asset
// and a grand total, under the company name, the date range and the print time, with page numbers.
namespace AssetHistoryReport
{

// The caption rows of the report's labels are kept under this form name.
inline const char *captionForm()
{
    return "FrmAssetMaintHistory_Print";
}

// "from  --  to" (either end may be open), or empty when the range has neither: the report then says
// "All dates" in the current language.
QString rangeText(const DayRange &range);

// The report over the rows of AssetSearch::maintenanceHistory(asset, range), captioned in the current
// language.
std::unique_ptr<Report> build(const QString &asset, const DayRange &range,
                              const QDateTime &printTime = QDateTime());

// The costs a history shows: labour and material (direct + parts) with the total summed per asset and
// overall, or labour, direct and parts apiece with every cost summed.
enum class Costs { LabourMaterial, LabourDirectParts };

// The body of the report over rows of AssetSearch::maintenanceHistory: a group per asset (number,
// description, parent), the orders with a running number per asset, the totals per asset and overall.
// The caller gives the report its header and footer and captions it.
void addBody(Report &report, Costs costs);

} // namespace AssetHistoryReport
