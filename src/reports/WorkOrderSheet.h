#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <memory>

class Report;

// The printed work order: one sheet per order of a range of numbers, in the layouts of the print forms.
// Orders are read a chunk at a time as the pages are laid out, each chunk with its parts used,
// assignments, labour, costs, task lines and materials in one statement apiece, so a batch of thousands
// of orders streams to a PDF file or a printer without holding them all.
namespace WorkOrderSheet
{

enum class Layout {
    Full,         // "Print WO2": parts used, assignments, labour, totals, safety, job plan and task lines
    Batch,        // "Print WO by batch": the order's header and details
    PmWithSafety, // the PM work-order sheet: blank parts and labour tables, checklist, materials, safety
    PmNoSafety,   // the same without the safety instruction
};

// An inclusive range of work-order numbers.
struct Range {
    QString from, to;
    static Range one(const QString &no) { return {no, no}; }
    // A start after the end is swapped, so the range means what the user chose.
    Range ordered() const;
};

// Builds the sheets of the orders in the range. Labels are captioned as the work-order sheet
// (FrmWorkOrdersPrint2), then under `formName` where that form has rows of its own. Database errors of
// the sources come as DbError while the report is laid out.
std::unique_ptr<Report> build(QSqlDatabase db, Layout layout, const Range &range, const QString &formName,
                              const QDateTime &printTime = QDateTime());

// How many orders the range holds (counted on the key).
int countOrders(QSqlDatabase db, const Range &range);

// The job-plan and safety sheets of the order on a work-order screen, from the screen's current record
// (its unsaved edits included): keys WorkorderNo, WorkStatus, WorkTrade, WorkTypeDescription,
// WorkPriority, JobPlanNo, Job_Plan_Name, JobPlanDesc, SafetyNo, Safety_Ins, SafetyDesc.
enum class JobSheet {
    JobAndSafety, // "qrJobSafe"
    Job,          // "qrJob"
    Safety,       // "qrSafety"
};
JobSheet jobSheetNamed(const QString &reportName);
std::unique_ptr<Report> buildJobSafety(const QVariantMap &record, JobSheet sheet, const QString &formName,
                                       const QDateTime &printTime = QDateTime());

} // namespace WorkOrderSheet
