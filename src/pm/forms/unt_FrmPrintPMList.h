#pragma once

#include "reports/WorkOrderSheet.h"
#include "widgets/report/ReportPrintForm.h"

// "Print PM WO": the PM work-order sheets of a range of orders, one each, with blank tables for the parts
// and labour, the PM checklist and the task's materials; mode 0 prints the safety instruction, mode 1
// leaves it out.
class TFrmPrintPMList : public TReportPrintForm
{
    Q_OBJECT
public:
    TFrmPrintPMList(QWidget *parent, const WorkOrderSheet::Range &range, int mode);

    const WorkOrderSheet::Range &range() const { return m_range; }
    int mode() const { return m_mode; }
    std::unique_ptr<Report> buildReport() override;
    int sheetCount() override;

private:
    WorkOrderSheet::Range m_range;
    int m_mode;
};
