#pragma once

#include "reports/ReportCentre.h"

// The report centre's asset family: lists and details of an asset range, by department (1-4); the
// maintenance history with its costs of one asset (5), of one asset by date received (94) and of every
// asset over a range (74); down time by asset and by date (71-73); the closed orders of a location (6);
// and the assets whose warranty or contract is active or has expired (95).
namespace AssetReports
{

SqlStatement assetRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement historyRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement downTimeRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement locationRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement warrantyRows(QSqlDatabase db, const ReportParameters &p);

std::unique_ptr<Report> assetList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> assetDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> history(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> downTime(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> locationHistory(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> warranty(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

// The warranty statuses report 95 takes (p.status): cover that runs to today or later, and cover whose
// expiry is before today.
inline const char *warrantyActive()
{
    return "Active";
}
inline const char *warrantyExpired()
{
    return "Expired";
}

} // namespace AssetReports
