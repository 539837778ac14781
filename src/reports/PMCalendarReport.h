#pragma once

#include "pm/rules/PMCalendar.h"

#include <QDateTime>
#include <QString>
#include <memory>

class Report;

// The printed annual PM calendar: one line per PM number and task (trade, location, asset and its
// description) with a cell per week coloured by the status of the work order of that week, yellow for
// an occurrence still to be generated; the weekly man-hours under the weeks, printed upright; month
// names and week numbers above the weeks on every page, and the colour legend at its foot.
namespace PmCalendarReport
{

// The caption rows of the report's labels are kept under this form name.
inline const char *captionForm()
{
    return "FrmPMScheduleReport_Report";
}

// What the calendar was drawn for, as the heading shows it: empty texts read "All".
struct Heading {
    QString location;
    QString trades;
};

// The report of a calendar (PmCalendar::build), captioned in the current language.
std::unique_ptr<Report> build(std::shared_ptr<const PmCalendar::Calendar> calendar, const Heading &heading,
                              const QDateTime &printTime = QDateTime());

// A week's man-hours as printed under it: whole hours without decimals, otherwise one; empty for none.
QString manHoursText(double hours);

} // namespace PmCalendarReport
