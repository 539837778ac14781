#pragma once

#include "reports/WorkOrderSheet.h"
#include "widgets/report/ReportPrintForm.h"

// "Print WO by batch", the sheets: one sheet per work order of a range of numbers, with the order's header
// and details.
class TFrmPrintWoList : public TReportPrintForm
{
    Q_OBJECT
public:
    TFrmPrintWoList(QWidget *parent, const WorkOrderSheet::Range &range);

    const WorkOrderSheet::Range &range() const { return m_range; }
    std::unique_ptr<Report> buildReport() override;
    int sheetCount() override;

private:
    WorkOrderSheet::Range m_range;
};
