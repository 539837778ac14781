/*
 * Previews the full sheet of one work order. The number given to the constructor or to
 * PrintWorkOrder is trimmed and kept in m_no, PrintWorkOrder then runs PrintReport, and
 * buildReport turns that number into a Full-layout WorkOrderSheet covering just that order.
 */
#include "work/forms/unt_FrmWorkOrdersPrint2.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "report/Report.h"
#include "reports/WorkOrderSheet.h"

TFrmWorkOrdersPrint2::TFrmWorkOrdersPrint2(QWidget *parent, const QString &workOrderNo)
    : TReportPrintForm(parent), m_no(workOrderNo.trimmed())
{
    setObjectName(QStringLiteral("FrmWorkOrdersPrint2"));
}

int TFrmWorkOrdersPrint2::PrintWorkOrder(const QString &workOrderNo)
{
    m_no = workOrderNo.trimmed();
    return PrintReport();
}

std::unique_ptr<Report> TFrmWorkOrdersPrint2::buildReport()
{
    // A blank number gives no report, and because the number was trimmed, spaces alone count as
    // blank.
    if (m_no.isEmpty())
        return nullptr;
    return WorkOrderSheet::build(dm->adocon, WorkOrderSheet::Layout::Full, WorkOrderSheet::Range::one(m_no),
                                 objectName());
}

// Arguments: "key", the order's number.
static const bool registeredWorkOrdersPrint2 = FormRegistry::add(
    QStringLiteral("TFrmWorkOrdersPrint2"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing "key" argument becomes an empty number, which buildReport turns into no
        // report.
        return new TFrmWorkOrdersPrint2(parent, args.value(QStringLiteral("key")).toString());
    });
