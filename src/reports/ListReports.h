#pragma once

#include "reports/ReportCentre.h"

// The report centre's lists without parameters: employees and requesters (7 details, 8 list), suppliers
// (9 details, 10 list), departments (65) and the physical locations under their departments (68).
namespace ListReports
{

SqlStatement employeeRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement supplierRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement departmentRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement locationRows(QSqlDatabase db, const ReportParameters &p);

std::unique_ptr<Report> employeeDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> employeeList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> supplierDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> supplierList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> departmentList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> locationList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

} // namespace ListReports
