#pragma once

#include "reports/ReportCentre.h"

// The report centre's cost report: the work orders closed in a range, counted and costed per trade
// (87). Costs are summed in fixed point.
namespace LabourReports
{

// WorkTradeID, WorkTrade, WorkOrders, and LabourUnits, DirectUnits, PartUnits (whole ten-thousandths).
SqlStatement costRows(QSqlDatabase db, const ReportParameters &p);
std::unique_ptr<Report> costByTrade(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

} // namespace LabourReports
