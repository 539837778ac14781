#pragma once

#include "widgets/report/ReportPrintForm.h"

// "Print WO2": the full sheet of one work order with its parts used, assignments, labour, costs, safety
// instruction and PM task lines.
class TFrmWorkOrdersPrint2 : public TReportPrintForm
{
    Q_OBJECT
public:
    explicit TFrmWorkOrdersPrint2(QWidget *parent = nullptr, const QString &workOrderNo = QString());

    // Previews the sheet of the order; the preview's result.
    int PrintWorkOrder(const QString &workOrderNo);
    std::unique_ptr<Report> buildReport() override;

private:
    QString m_no;
};
