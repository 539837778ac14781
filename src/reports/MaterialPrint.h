#pragma once

#include "inventory/rules/StockCodeRules.h"

#include <QDateTime>
#include <memory>

class Report;

// The inventory's printed documents: the two reorder proposals and a part's transaction history,
// under the company name, with "DateTime:" and the print time and page numbers at the foot.
namespace MaterialPrint
{

// The caption rows of the reports' labels are kept under this form name.
inline const char *captionForm()
{
    return "FrmMaterialPrint";
}

// The proposal list of that priority, the same statement the Material screen shows.
std::unique_ptr<Report> proposalReport(StockCodeRules::Priority priority,
                                       const QDateTime &printTime = QDateTime());

// The part's details, then its receipts, issues, returns and adjustments, each numbered from 1.
std::unique_ptr<Report> partHistoryReport(const QString &stockNo, const QDateTime &printTime = QDateTime());

} // namespace MaterialPrint
