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

const char *const UpperKinds = " WHERE g.TypePMgen IN ('1', '3', '4', '5')";
const char *const LowerKinds = " WHERE g.TypePMgen = '2'";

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
    addColumns(ui->DBGridEh1);
    addColumns(ui->DBGridEh2);
    DataGrid *f = ui->DBGridForecast;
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
        ui->dtpDate1->setReadOnly(true);
    } else {
        ui->dtpDate1->setBlank();
        ui->dtpDate1->setReadOnly(false);
    }
}

bool TFrmPMGeneration::checkRange()
{
    const QDate from = ui->dtpDate1->dateValue();
    const QDate to = ui->dtpDate2->dateValue();
    if (!from.isValid() || !to.isValid()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_PLEASEINPUTDATE"), QMessageBox::Warning);
        ui->dtpDate1->setFocus();
        return false;
    }
    if (from > to) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_ENDDATEMUSTLARGERHENBEGINDATE"),
                          QMessageBox::Warning);
        ui->dtpDate2->setFocus();
        return false;
    }
    return true;
}

std::function<bool(int, int)> TFrmPMGeneration::progressOf(QProgressDialog &dialog)
{
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(800);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setLabelText(windowTitle());
    return [&dialog](int done, int total) {
        dialog.setMaximum(std::max(total, 1));
        dialog.setValue(std::min(done, std::max(total, 1)));
        QApplication::processEvents();
        return !dialog.wasCanceled();
    };
}

void TFrmPMGeneration::showRows(const char *table, bool generated)
{
    // The raised flag in words, as the schedule list shows its active flag.
    const QString columns = QStringLiteral(
        "SELECT g.PMNo, g.PMName, g.PMWONo, y.Description AS PMWOraise, g.ChecklistNo, "
        "g.AssetNo, g.PhyLocationNo, g.StartDate, g.TargetStartdate, g.TargetCompDate, g.NextDate "
        "FROM %1 g LEFT JOIN dict_YesNo y ON y.Num = g.PMWOraise");
    const QString order =
        generated ? QStringLiteral(" ORDER BY g.ID") : QStringLiteral(" ORDER BY g.PMNo, g.TargetStartdate");
    const QString select = columns.arg(QLatin1String(table));
    ui->DBGridEh1->open(SqlStatement(select + QLatin1String(UpperKinds) + order));
    ui->DBGridEh2->open(SqlStatement(select + QLatin1String(LowerKinds) + order));
    ui->edtCount1->setText(QString::number(ui->DBGridEh1->recordCount()));
    ui->edtCount2->setText(QString::number(ui->DBGridEh2->recordCount()));
}

void TFrmPMGeneration::BitBtn1Click()
{
    if (!checkRange())
        return;
    int rows = 0;
    {
        QProgressDialog progress(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            rows = PmGeneration::preview(dm->adocon, ui->dtpDate1->dateValue(), ui->dtpDate2->dateValue(),
                                         progressOf(progress));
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
    showRows("PM_pmGenTemp", false);
    ui->btnOpen->setEnabled(rows > 0);
    ui->btnExcel->setEnabled(rows > 0);
    ui->btnPrint->setEnabled(false);
}

void TFrmPMGeneration::btnOpenClick()
{
    if (!checkRange())
        return;
    try {
        const PmGeneration::Refusal refusal = PmGeneration::checkBeforeGenerating(dm->adocon);
        if (!refusal.accepted()) {
            QString text = ShowMessage->MessageText(refusal.key);
            if (!refusal.detail.isEmpty())
                text += QStringLiteral("[") + refusal.detail + QStringLiteral("]");
            presenter().message(this, text, ShowMessage->MessageTitle(refusal.key), QMessageBox::Critical);
            return;
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    const QDate from = ui->dtpDate1->dateValue();
    const QDate to = ui->dtpDate2->dateValue();
    // A long run locks the other seats out until it ends: said before the transaction begins.
    int occurrences = 0;
    try {
        occurrences = PmGeneration::previewOccurrences(dm->adocon);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (PmGeneration::holdsDatabaseLong(occurrences)) {
        const QString key = QStringLiteral("MESSAGE_PMGEN_LONGRUN");
        if (presenter().message(this, ShowMessage->MessageText(key) + QString::number(occurrences),
                                ShowMessage->MessageTitle(key), QMessageBox::Warning,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    const QString question = ShowMessage->MessageText(QStringLiteral("MESSAGE_SURETOPROCED")) + dayText(to);
    if (presenter().message(this, question, ShowMessage->MessageTitle(QStringLiteral("MESSAGE_SURETOPROCED")),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
        return;

    {
        QProgressDialog progress(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            PmGeneration::generate(dm->adocon, from, to, CurrentUser.EmployeeNO, dm->ServerDate(),
                                   progressOf(progress));
        } catch (const PmGeneration::Cancelled &) {
            QApplication::restoreOverrideCursor();
            return;
        } catch (const PmGeneration::RangeAlreadyGenerated &) {
            QApplication::restoreOverrideCursor();
            ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_RANGEALREADYGENERATED"),
                              QMessageBox::Warning);
            showLastRun();
            ui->btnOpen->setEnabled(false);
            return;
        } catch (const DbError &e) {
            QApplication::restoreOverrideCursor();
            ShowErrorAndRollback(e);
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    showRows("pm_PMGenerate", true);
    showLastRun();
    ui->btnOpen->setEnabled(false);
    ui->btnExcel->setEnabled(false);
    ui->btnPrint->setEnabled(true);
}

void TFrmPMGeneration::btnExcelClick()
{
    try {
        PmGeneration::fillForecastTable(dm->adocon);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    ui->DBGridForecast->open(SqlStatement("SELECT Asset, PMNo, TaskNo, PMFrequency, TargetStartDate, "
                                          "TargetCompDate, NextDate FROM pm_PMForecastTbl "
                                          "ORDER BY TargetStartDate, PMNo"));
    ExportGridWithDialog(ui->DBGridForecast, this);
}

void TFrmPMGeneration::btnPrintClick()
{
    QString first, last;
    try {
        first = dm->scalar(SqlStatement("SELECT PMWONo FROM pm_PMGenerate ORDER BY ID")).toString();
        last = dm->scalar(SqlStatement("SELECT PMWONo FROM pm_PMGenerate ORDER BY ID DESC")).toString();
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (first.isEmpty())
        return;
    FormRegistry::open(QStringLiteral("TFrmPrintPMList"), this,
                       {{QStringLiteral("mode"), 2},
                        {QStringLiteral("fromWorkOrder"), first},
                        {QStringLiteral("toWorkOrder"), last}});
}

void TFrmPMGeneration::exportGrid(DataGrid *grid)
{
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

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMGeneration"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMGeneration(parent); });
