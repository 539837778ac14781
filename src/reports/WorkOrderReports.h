#pragma once

#include "reports/ReportCentre.h"

// The report centre's work-order family: lists by trade and by status (11-23), the aging lists
// (24-31, 82), work orders by employee and by requester (32, 33), details (13) and the count per
// status (83). Non-preventive orders only (work types other than 2 and 7, or none), except 82 and 83.
namespace WorkOrderReports
{

// The rows of a report of the family, chosen by p.reportNo.
SqlStatement listRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement agingRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement byPersonRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement statisticsRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement agingListRows(QSqlDatabase db, const ReportParameters &p);

// The layouts, captioned under the form that holds them in the language of the parameters.
std::unique_ptr<Report> listByTrade(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> statusList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> details(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> byPerson(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> statistics(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> agingList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

// The age in days an aging report (24-31) starts at, and whether that age itself is included: as the
// report's title says ("over 5 days", "5 days or more").
struct AgeLimit {
    int days = 0;
    bool included = false;
};
AgeLimit ageLimit(int reportNo);

} // namespace WorkOrderReports
