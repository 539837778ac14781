/*
 * Runs PM generation in two steps. "View PM" asks PmGeneration for a preview of the occurrences in
 * the chosen day range, and "Open PM WO" turns that stored preview's range into work orders. The
 * preview and the last result are kept in m_preview and m_result, each step empties the other, and
 * the button states follow whichever one holds data. showRows splits occurrences between the upper
 * and lower grids by schedule kind, and showLastRun reloads the last run's dates, which fix the
 * start of the next range. Long database work runs under a wait cursor with a cancellable progress
 * dialog built by progressOf.
 */
#include "pm/forms/unt_FrmPMGeneration.h"

#include "ui_unt_FrmPMGeneration.h"

#include "pm/rules/PMGeneration.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QApplication>
#include <QProgressDialog>

namespace
{

// An invalid date gives an empty string, so when there has been no run the last-run boxes stay
// blank.
QString dayText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Preview and result show the same columns (the preview's order numbers are empty), so the grid
// titles of both languages apply to both.
void addColumns(DataGrid *g)
{
    g->addColumn(QStringLiteral("PMNo"), QStringLiteral("PM No"));
    g->addColumn(QStringLiteral("PMName"), QStringLiteral("PM Name"));
    g->addColumn(QStringLiteral("PMWONo"), QStringLiteral("PM WO No"));
    g->addColumn(QStringLiteral("PMWOraise"), QStringLiteral("PM WO Raise"));
    g->addColumn(QStringLiteral("ChecklistNo"), QStringLiteral("Task No"));
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("PhyLocationNo"), QStringLiteral("Physical Loc"));
    g->addColumn(QStringLiteral("StartDate"), QStringLiteral("Initiate Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("TargetStartdate"), QStringLiteral("Target Start Date"),
                 QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("TargetCompDate"), QStringLiteral("Target Comp Date"),
                 QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("NextDate"), QStringLiteral("Next PM Date"), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TFrmPMGeneration::TFrmPMGeneration(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMGeneration>())
{
    ui->setupUi(this);
    // Both result grids get the same column set because showRows fills both with one field list.
    addColumns(ui->DBGridEh1);
    addColumns(ui->DBGridEh2);
    DataGrid *f = ui->DBGridForecast;
    // The forecast grid is never shown; btnExcelClick fills it only so that it can be exported.
    f->hide();
    f->addColumn(QStringLiteral("Asset"), QStringLiteral("Asset"));
    f->addColumn(QStringLiteral("PMNo"), QStringLiteral("PM Schedule"));
    f->addColumn(QStringLiteral("TaskNo"), QStringLiteral("PM Task"));
    f->addColumn(QStringLiteral("PMFrequency"), QStringLiteral("Work Cycle"));
    f->addColumn(QStringLiteral("TargetStartDate"), QStringLiteral("Planned Start"),
                 QStringLiteral("yyyy-MM-dd"));
    f->addColumn(QStringLiteral("TargetCompDate"), QStringLiteral("Planned End"),
                 QStringLiteral("yyyy-MM-dd"));
    f->addColumn(QStringLiteral("NextDate"), QStringLiteral("Next Start"), QStringLiteral("yyyy-MM-dd"));

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFrmPMGeneration::BitBtn1Click);
    connect(ui->btnOpen, &QPushButton::clicked, this, &TFrmPMGeneration::btnOpenClick);
    connect(ui->btnExcel, &QPushButton::clicked, this, &TFrmPMGeneration::btnExcelClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TFrmPMGeneration::btnPrintClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFrmPMGeneration::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFrmPMGeneration::BitBtn3Click);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The start date is fixed from the last run before the user can type anything.
    showLastRun();
}

TFrmPMGeneration::~TFrmPMGeneration() = default;

DataGrid *TFrmPMGeneration::upperGrid() const
{
    return ui->DBGridEh1;
}

DataGrid *TFrmPMGeneration::lowerGrid() const
{
    return ui->DBGridEh2;
}

void TFrmPMGeneration::showLastRun()
{
    const PmGeneration::LastRun last = PmGeneration::lastRun(dm->adocon);
    ui->edtLastGenerated->setText(dayText(last.dateGenerate));
    ui->edtLastFrom->setText(dayText(last.fromDate));
    ui->edtLastTo->setText(dayText(last.toDate));
    if (last.exists()) {
        // Runs follow each other without a gap or an overlap.
        ui->dtpDate1->setDateValue(last.toDate.addDays(1));
        // Read-only so the start cannot move off the day after the last run; a run that ended on
        // the last day of a month fixes the start at the first of the next.
        ui->dtpDate1->setReadOnly(true);
    } else {
        // With no earlier run the first range is open, so the box is cleared and left editable.
        ui->dtpDate1->setBlank();
        ui->dtpDate1->setReadOnly(false);
    }
}

bool TFrmPMGeneration::checkRange()
{
    const QDate from = ui->dtpDate1->dateValue();
    const QDate to = ui->dtpDate2->dateValue();
    // A blank date box gives an invalid date, which is refused here before any query runs.
    if (!from.isValid() || !to.isValid()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_PLEASEINPUTDATE"), QMessageBox::Warning);
        ui->dtpDate1->setFocus();
        return false;
    }
    // Equal dates pass, so a one-day range is accepted.
    if (from > to) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_ENDDATEMUSTLARGERHENBEGINDATE"),
                          QMessageBox::Warning);
        ui->dtpDate2->setFocus();
        return false;
    }
    return true;
}

// The returned callback holds the dialog by reference, so it must not be used after the dialog is
// gone; both callers keep the dialog in an inner block that ends once the run has returned.
std::function<bool(int, int)> TFrmPMGeneration::progressOf(QProgressDialog &dialog)
{
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the run is still going after 800 ms, so short runs show
    // nothing.
    dialog.setMinimumDuration(800);
    dialog.setAutoClose(false);
    // Auto close and reset are off so that reaching the maximum does not hide or rewind the dialog
    // when later calls bring a new total.
    dialog.setAutoReset(false);
    dialog.setLabelText(windowTitle());
    return [&dialog](int done, int total) {
        // A total of zero is raised to 1 so the maximum is never zero, and done is clamped to it:
        // (0, 0) shows 0 of 1, and (7, 5) shows 5 of 5.
        dialog.setMaximum(std::max(total, 1));
        dialog.setValue(std::min(done, std::max(total, 1)));
        // Pumping events here is what lets the Cancel button be clicked while the run holds the
        // main thread.
        QApplication::processEvents();
        // False asks the running operation to stop; the click handlers catch
        // PmGeneration::Cancelled for that case.
        return !dialog.wasCanceled();
    };
}

void TFrmPMGeneration::showRows(const QVector<PmGeneration::Occurrence> &occurrences,
                                const QStringList &workOrders)
{
    // The order of these fields must match the order of the values in each row built below.
    static const QStringList fields = {
        QStringLiteral("PMNo"),           QStringLiteral("PMName"),      QStringLiteral("PMWONo"),
        QStringLiteral("PMWOraise"),      QStringLiteral("ChecklistNo"), QStringLiteral("AssetNo"),
        QStringLiteral("PhyLocationNo"),  QStringLiteral("StartDate"),   QStringLiteral("TargetStartdate"),
        QStringLiteral("TargetCompDate"), QStringLiteral("NextDate")};
    // The raised flag in words, as the schedule list shows its active flag.
    QVariant raised;
    // The word is looked up only when work orders exist, so the preview, which passes an empty
    // list, costs no query.
    if (!workOrders.isEmpty()) {
        try {
            // The description of the dict_YesNo row numbered -1 fills the raise column of each row
            // that has a work order.
            raised = dm->scalar(SqlStatement("SELECT Description FROM dict_YesNo WHERE Num = -1"));
        } catch (const DbError &) {
            raised = QVariant(); // the flag's word is for show only
        }
    }
    // Empty strings become null values so the grid shows empty cells.
    auto text = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    auto day = [](const QDate &d) {
        // An invalid date becomes a null value of type QDate rather than an untyped null, so the
        // date column keeps its type.
        return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    };
    QVector<QVector<QVariant>> upper, lower;
    // workOrders is matched by position: the i-th order belongs to the i-th occurrence, and
    // occurrences past the end of the list get no order and no raise word.
    for (int i = 0; i < occurrences.size(); ++i) {
        const PmGeneration::Occurrence &o = occurrences.at(i);
        const PmGeneration::Schedule &s = o.s;
        // Schedules of kind "2" go to the lower grid with no next date; every other kind goes to
        // the upper grid.
        const bool actualKind = s.kind == QLatin1String("2");
        const QVector<QVariant> row{s.pmNo,
                                    text(s.pmName),
                                    i < workOrders.size() ? QVariant(workOrders.at(i)) : QVariant(),
                                    i < workOrders.size() ? raised : QVariant(),
                                    text(o.task),
                                    text(s.assetNo),
                                    text(s.locationNo),
                                    day(s.startDate),
                                    day(s.targetStart),
                                    day(s.targetComp),
                                    day(actualKind ? QDate() : s.nextDate)};
        (actualKind ? lower : upper).append(row);
    }
    ui->DBGridEh1->openRows(fields, upper);
    ui->DBGridEh2->openRows(fields, lower);
    // The counts are read back from the grids after they are filled, one per grid.
    ui->edtCount1->setText(QString::number(ui->DBGridEh1->recordCount()));
    ui->edtCount2->setText(QString::number(ui->DBGridEh2->recordCount()));
}

void TFrmPMGeneration::reportOverdue(const QDate &from)
{
    QVector<PmGeneration::Overdue> overdue;
    try {
        // The overdue list is read from the start of the range; on a database error the message is
        // shown and nothing else happens.
        overdue = PmGeneration::overdueSchedules(dm->adocon, from);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (overdue.isEmpty())
        return;
    // A few numbers name the case; the schedule list marks every one of them.
    constexpr int named = 10;
    QStringList numbers;
    // Only the first ten are named, each with its target start, and a longer list ends with the
    // total: 14 overdue schedules give ten entries and then "… 14".
    for (int i = 0; i < overdue.size() && i < named; ++i)
        numbers << overdue.at(i).pmNo + QStringLiteral(" (") + dayText(overdue.at(i).targetStart) +
                       QLatin1Char(')');
    if (overdue.size() > named)
        numbers << QStringLiteral("… %1").arg(overdue.size());
    const QString key = QStringLiteral("MESSAGE_PMGEN_OVERDUE");
    presenter().message(
        this, ShowMessage->MessageText(key) + QLatin1Char('\n') + numbers.join(QStringLiteral(", ")),
        ShowMessage->MessageTitle(key), QMessageBox::Warning);
}

void TFrmPMGeneration::showRefusal(const PmGeneration::Refusal &refusal)
{
    QString text = ShowMessage->MessageText(refusal.key);
    if (!refusal.detail.isEmpty())
        text += QStringLiteral("[") + refusal.detail + QStringLiteral("]");
    presenter().message(this, text, ShowMessage->MessageTitle(refusal.key), QMessageBox::Critical);
}

void TFrmPMGeneration::BitBtn1Click()
{
    if (!checkRange())
        return;
    {
        // The dialog lives in this block so that it, and the callback's reference to it, are gone
        // before the grids are filled.
        QProgressDialog progress(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // m_preview is replaced only on success; a cancel or an error leaves the previous
            // preview and grids as they were.
            m_preview = PmGeneration::preview(dm->adocon, ui->dtpDate1->dateValue(),
                                              ui->dtpDate2->dateValue(), progressOf(progress));
        } catch (const PmGeneration::Cancelled &) {
            QApplication::restoreOverrideCursor();
            return;
        } catch (const DbError &e) {
            QApplication::restoreOverrideCursor();
            ShowErrorAndRollback(e);
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    // The old result is dropped so that Print and the work-order columns cannot refer to an
    // earlier run.
    m_result = {};
    showRows(m_preview.occurrences, {});
    const bool any = !m_preview.occurrences.isEmpty();
    ui->btnOpen->setEnabled(any);
    ui->btnExcel->setEnabled(any);
    // Printing needs generated work orders, which a preview never has.
    ui->btnPrint->setEnabled(false);
    // The overdue report uses the range start of the preview, not the date box.
    reportOverdue(m_preview.from);
}

void TFrmPMGeneration::btnOpenClick()
{
    // Without a preview there is nothing to generate; this also holds right after a generation,
    // which empties m_preview.
    if (m_preview.occurrences.isEmpty())
        return;
    try {
        // A refusal shows its key and detail, and nothing is written.
        const PmGeneration::Refusal refusal =
            PmGeneration::checkBeforeGenerating(dm->adocon, m_preview.occurrences);
        if (!refusal.accepted()) {
            showRefusal(refusal);
            return;
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The range previewed is the range generated, whatever the date boxes show meanwhile.
    const QDate from = m_preview.from;
    const QDate to = m_preview.to;
    // A long run locks the other seats out until it ends: said before the transaction begins.
    const int occurrences = int(m_preview.occurrences.size());
    // holdsDatabaseLong decides from the occurrence count alone; the user must answer Yes, and No
    // is the default.
    if (PmGeneration::holdsDatabaseLong(occurrences)) {
        const QString key = QStringLiteral("MESSAGE_PMGEN_LONGRUN");
        if (presenter().message(this, ShowMessage->MessageText(key) + QString::number(occurrences),
                                ShowMessage->MessageTitle(key), QMessageBox::Warning,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // The confirmation question ends with the last day of the range about to be generated.
    const QString question = ShowMessage->MessageText(QStringLiteral("MESSAGE_SURETOPROCED")) + dayText(to);
    if (presenter().message(this, question, ShowMessage->MessageTitle(QStringLiteral("MESSAGE_SURETOPROCED")),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
        return;

    {
        QProgressDialog progress(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // Work orders are raised under the current user's number and the server's date, not
            // the local clock.
            m_result = PmGeneration::generate(dm->adocon, from, to, CurrentUser.EmployeeNO, dm->ServerDate(),
                                              progressOf(progress));
        } catch (const PmGeneration::Cancelled &) {
            QApplication::restoreOverrideCursor();
            return;
        } catch (const PmGeneration::RangeRefused &refused) {
            QApplication::restoreOverrideCursor();
            ShowMessage->show(this,
                              refused.verdict == PmGeneration::RangeVerdict::LeavesGap
                                  ? QStringLiteral("MESSAGE_PMGEN_RANGELEAVESGAP")
                                  : QStringLiteral("MESSAGE_PMGEN_RANGEALREADYGENERATED"),
                              QMessageBox::Warning);
            showLastRun();
            ui->btnOpen->setEnabled(false);
            return;
        } catch (const PmGeneration::ObjectMissing &missing) {
            QApplication::restoreOverrideCursor();
            // A missing object is reported in the same form as a refusal before generating.
            showRefusal(missing.refusal);
            return;
        } catch (const DbError &e) {
            QApplication::restoreOverrideCursor();
            ShowErrorAndRollback(e);
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    // The preview is emptied so that Open cannot raise the same range twice; the grids then show
    // the result with its work orders.
    m_preview = {};
    showRows(m_result.occurrences, m_result.workOrders);
    showLastRun();
    ui->btnOpen->setEnabled(false);
    ui->btnExcel->setEnabled(false);
    // Print is enabled only when this run raised at least one work order.
    ui->btnPrint->setEnabled(!m_result.workOrders.isEmpty());
}

void TFrmPMGeneration::btnExcelClick()
{
    QVector<QVariantList> rows;
    try {
        // The forecast comes from the current preview's occurrences, not from what the grids show;
        // Excel is disabled whenever that preview is empty.
        rows = PmGeneration::forecastRows(dm->adocon, m_preview.occurrences);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The field list names the values of each forecast row in order, and the hidden grid is filled
    // only to be exported.
    ui->DBGridForecast->openRows({QStringLiteral("Asset"), QStringLiteral("PMNo"), QStringLiteral("TaskNo"),
                                  QStringLiteral("PMFrequency"), QStringLiteral("TargetStartDate"),
                                  QStringLiteral("TargetCompDate"), QStringLiteral("NextDate")},
                                 rows);
    ExportGridWithDialog(ui->DBGridForecast, this);
}

void TFrmPMGeneration::btnPrintClick()
{
    if (m_result.workOrders.isEmpty())
        return;
    // The print form opens in mode 0 over the range from the first to the last work order of the
    // last run.
    FormRegistry::open(QStringLiteral("TFrmPrintPMList"), this,
                       {{QStringLiteral("mode"), 0},
                        {QStringLiteral("fromWorkOrder"), m_result.firstWorkOrder()},
                        {QStringLiteral("toWorkOrder"), m_result.lastWorkOrder()}});
}

void TFrmPMGeneration::exportGrid(DataGrid *grid)
{
    // A grid that is closed or has no rows opens no export dialog.
    if (!grid->isOpen() || grid->isEmpty())
        return;
    ExportGridWithDialog(grid, this);
}

void TFrmPMGeneration::BitBtn2Click()
{
    exportGrid(ui->DBGridEh1);
}

void TFrmPMGeneration::BitBtn3Click()
{
    exportGrid(ui->DBGridEh2);
}

// Registration runs during static initialisation, so FormRegistry can create the form by name; the
// parameter map is ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMGeneration"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMGeneration(parent); });
