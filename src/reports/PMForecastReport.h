#pragma once

#include "pm/rules/PMForecast.h"

#include <QDateTime>
#include <memory>

class Report;

// The printed "PM Materials Forecast": the parts a range of days needs, grouped by PM number with its
// name; per line the task, asset (or location), work order (empty for planned work not raised yet),
// target start, part, description, quantity, the part's cumulative need, stock balance, variance and
// quantity on order. Under the company name, the date range and the print time, with page numbers;
// captioned in the current language.
namespace PMForecastReport
{

// The caption rows of the report's labels are kept under this form name.
inline const char *captionForm()
{
    return "FrmPMForeCastReport_Print";
}

std::unique_ptr<Report> build(const QVector<PmForecast::MaterialLine> &lines, const QDate &from,
                              const QDate &to, const QDateTime &printTime = QDateTime());

} // namespace PMForecastReport
