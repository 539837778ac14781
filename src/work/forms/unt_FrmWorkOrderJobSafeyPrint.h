#pragma once

#include "reports/WorkOrderSheet.h"
#include "widgets/report/ReportPrintForm.h"

#include <QVariantMap>

// The job-plan and safety sheets of the order on a work-order screen, as the screen shows it: job plan
// and safety together ("qrJobSafe"), the job plan alone ("qrJob") or the safety instruction alone
// ("qrSafety"). TFrmWorkOrderJobSafeyPrint_maintain is the twin the editing screen opens.
class TFrmWorkOrderJobSafeyPrint : public TReportPrintForm
{
    Q_OBJECT
public:
    TFrmWorkOrderJobSafeyPrint(QWidget *parent, const QVariantMap &record, const QString &reportName,
                               bool maintainTwin = false);

    WorkOrderSheet::JobSheet sheet() const { return m_sheet; }
    std::unique_ptr<Report> buildReport() override;

private:
    QVariantMap m_record;
    WorkOrderSheet::JobSheet m_sheet;
};
