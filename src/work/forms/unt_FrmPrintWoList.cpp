/*
 * A print form for a range of work orders. The range is put in order once at construction.
 * sheetCount counts the orders so that the base class can choose between preview and direct
 * printing by comparing the count with kPreviewLimit. buildReport makes the batch layout of
 * WorkOrderSheet on the main connection.
 */
#include "work/forms/unt_FrmPrintWoList.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "report/Report.h"

TFrmPrintWoList::TFrmPrintWoList(QWidget *parent, const WorkOrderSheet::Range &range)
    : TReportPrintForm(parent), m_range(range.ordered())
{
    setObjectName(QStringLiteral("FrmPrintWoList"));
}

int TFrmPrintWoList::sheetCount()
{
    return WorkOrderSheet::countOrders(dm->adocon, m_range);
}

std::unique_ptr<Report> TFrmPrintWoList::buildReport()
{
    // The form's object name is passed on to the report builder.
    return WorkOrderSheet::build(dm->adocon, WorkOrderSheet::Layout::Batch, m_range, objectName());
}

// Arguments: "fromWorkOrder" and "toWorkOrder", the first and last number of the range (either way round).
static const bool registeredPrintWoList = FormRegistry::add(
    QStringLiteral("TFrmPrintWoList"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmPrintWoList(parent, {args.value(QStringLiteral("fromWorkOrder")).toString(),
                                            args.value(QStringLiteral("toWorkOrder")).toString()});
    });
