#pragma once

#include "reports/ReportCentre.h"

// The report centre's stock family: the movements of a range (receipts 50/51, issues 52/53,
// adjustments 54/55, returns 56/57, receipts by purchase order 78), the balances and stock-take lists
// of active parts (58-62, by attribute group or part location), the purchase proposal (69) and the
// parts turnover (88).
namespace StockReports
{

// The movements of the kind of p.reportNo in the range, of one part for the odd numbers 51-57.
SqlStatement movementRows(QSqlDatabase db, const ReportParameters &p);
// Active parts with their balance now: every part (58, 60), one attribute group (59, 62), one part
// location (61).
SqlStatement stockListRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement proposalRows(QSqlDatabase db, const ReportParameters &p);
// Per part issued in the range, the four movement totals of the range in whole ten-thousandths
// (TotrecUnits, TotissueUnits, TotretUnits, TotadjUnits) and the last issue; one grouped statement.
SqlStatement turnoverRows(QSqlDatabase db, const ReportParameters &p);

std::unique_ptr<Report> movements(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> receiptsByOrder(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> balanceList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> stockTakeList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> proposal(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> turnover(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

// The days the turnover spreads the consumption over: both ends of the range included, so a range of
// one day is one day.
int turnoverDays(const ReportParameters &p);

} // namespace StockReports
