#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/PMCalendar.h"
#include "reports/PMCalendarReport.h"
#include "widgets/report/ReportPrintForm.h"

#include <memory>

class QListWidgetItem;
namespace Ui
{
class TFrmPMScheduleReport;
}

// The annual PM calendar's choices: the year (this year at first), a location or all of them, and the
// work trades ticked in a list that drops down under its box on a double-click. "Preview" opens the
// calendar (TFrmPMScheduleReport_Report).
class TFrmPMScheduleReport : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMScheduleReport(QWidget *parent = nullptr);
    ~TFrmPMScheduleReport() override;

    // The present choice, or false after saying what is wrong with it.
    bool chosen(PmCalendar::Filter *filter, PmCalendarReport::Heading *heading);
    void btnPreviewClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ticked(QListWidgetItem *item);
    std::unique_ptr<Ui::TFrmPMScheduleReport> ui;
    bool m_ticking = false;
};

// The calendar itself: worked out when the form runs, then previewed.
class TFrmPMScheduleReport_Report : public TReportPrintForm
{
    Q_OBJECT
public:
    TFrmPMScheduleReport_Report(QWidget *parent, const PmCalendar::Filter &filter,
                                const PmCalendarReport::Heading &heading);

    const PmCalendar::Filter &filter() const { return m_filter; }
    // Lines of the calendar: none says so instead of an empty preview.
    int sheetCount() override;
    std::unique_ptr<Report> buildReport() override;

private:
    const PmCalendar::Calendar &calendar();
    PmCalendar::Filter m_filter;
    PmCalendarReport::Heading m_heading;
    std::shared_ptr<const PmCalendar::Calendar> m_calendar;
};
