#include "pm/forms/unt_FrmPrintPMList.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "report/Report.h"

TFrmPrintPMList::TFrmPrintPMList(QWidget *parent, const WorkOrderSheet::Range &range, int mode)
    : TReportPrintForm(parent), m_range(range.ordered()), m_mode(mode == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("FrmPrintPMList"));
}

int TFrmPrintPMList::sheetCount()
{
    return WorkOrderSheet::countOrders(dm->adocon, m_range);
}

std::unique_ptr<Report> TFrmPrintPMList::buildReport()
{
    return WorkOrderSheet::build(
        dm->adocon, m_mode == 1 ? WorkOrderSheet::Layout::PmNoSafety : WorkOrderSheet::Layout::PmWithSafety,
        m_range, objectName());
}

// Arguments: "key", one order's number, or "fromWorkOrder" and "toWorkOrder", the first and last number
// of a range (either way round); "mode", 1 without the safety instruction, otherwise with it.
static const bool registeredPrintPMList = FormRegistry::add(
    QStringLiteral("TFrmPrintPMList"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        WorkOrderSheet::Range range;
        if (args.contains(QStringLiteral("key")))
            range = WorkOrderSheet::Range::one(args.value(QStringLiteral("key")).toString());
        else
            range = {args.value(QStringLiteral("fromWorkOrder")).toString(),
                     args.value(QStringLiteral("toWorkOrder")).toString()};
        return new TFrmPrintPMList(parent, range, args.value(QStringLiteral("mode"), 0).toInt());
    });
