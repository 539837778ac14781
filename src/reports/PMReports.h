#pragma once

#include "reports/ReportCentre.h"

// The report centre's preventive family: PM work orders by their target completion day (34-47, by
// trade where the number is odd), the list of PM tasks (66) and the check sheet of one task (67).
// Preventive orders are those of work types 2 and 7.
namespace PMReports
{

// The rows of a report of the family, chosen by p.reportNo.
SqlStatement orderRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement taskRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement checklistRows(QSqlDatabase db, const ReportParameters &p);

// The layouts, captioned under the form that holds them in the language of the parameters.
std::unique_ptr<Report> orderList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> overTarget(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> taskList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> checklist(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

} // namespace PMReports
