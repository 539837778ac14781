/*
 * Prints the job-plan and safety sheets from a record that the work-order screen passes in. The
 * constructor keeps that record and the sheet kind named by reportName. buildReport then hands
 * both, with the form's object name, to WorkOrderSheet::buildJobSafety. Two registry keys build
 * this same class and differ only in that object name.
 */
#include "work/forms/unt_FrmWorkOrderJobSafeyPrint.h"

#include "framework/FormRegistry.h"
#include "report/Report.h"

TFrmWorkOrderJobSafeyPrint::TFrmWorkOrderJobSafeyPrint(QWidget *parent, const QVariantMap &record,
                                                       const QString &reportName, bool maintainTwin)
    : TReportPrintForm(parent), m_record(record), m_sheet(WorkOrderSheet::jobSheetNamed(reportName))
{
    // The object name is what tells the two registrations apart, and buildReport passes it on to
    // the sheet builder.
    setObjectName(maintainTwin ? QStringLiteral("FrmWorkOrderJobSafeyPrint_maintain")
                               : QStringLiteral("FrmWorkOrderJobSafeyPrint"));
}

std::unique_ptr<Report> TFrmWorkOrderJobSafeyPrint::buildReport()
{
    return WorkOrderSheet::buildJobSafety(m_record, m_sheet, objectName());
}

// Arguments: "record", the screen's current record (WorkOrderSheet::buildJobSafety names its keys);
// "report", "qrJobSafe", "qrJob" or "qrSafety".
static QDialog *makeJobSafeyPrint(QWidget *parent, const QVariantMap &args, bool twin)
{
    // A missing "record" argument gives an empty map and a missing "report" an empty name; both
    // are passed on as they are.
    return new TFrmWorkOrderJobSafeyPrint(parent, args.value(QStringLiteral("record")).toMap(),
                                          args.value(QStringLiteral("report")).toString(), twin);
}
static const bool registeredJobSafeyPrint = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderJobSafeyPrint"),
    [](QWidget *parent, const QVariantMap &args) { return makeJobSafeyPrint(parent, args, false); });
static const bool registeredJobSafeyPrintTwin = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderJobSafeyPrint_maintain"),
    [](QWidget *parent, const QVariantMap &args) { return makeJobSafeyPrint(parent, args, true); });
