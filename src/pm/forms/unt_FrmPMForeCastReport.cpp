/*
 * Date-range form for the PM materials forecast. The range starts at the server's date and runs to
 * one month later. buildReport checks the range, then computes the material forecast and builds
 * the report from it. btnViewClick shows a preview of that report and hands any DbError to the
 * ancestor's error-and-rollback handling.
 */
#include "pm/forms/unt_FrmPMForeCastReport.h"

#include "ui_unt_FrmPMForeCastReport.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/rules/PMForecast.h"
#include "report/Report.h"
#include "reports/PMForecastReport.h"
#include "widgets/report/unt_FrmReportPreview.h"

TFrmPMForeCastReport::TFrmPMForeCastReport(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMForeCastReport>())
{
    ui->setupUi(this);
    // The coming month.
    const QDate today = dm->ServerDate();
    ui->dtpDateFrom->setDateValue(today);
    // Qt's addMonths clamps to the month's last day, so 31 January gives 28 or 29 February.
    ui->dtpDateTo->setDateValue(today.addMonths(1));
    connect(ui->btnView, &QPushButton::clicked, this, &TFrmPMForeCastReport::btnViewClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmPMForeCastReport::~TFrmPMForeCastReport() = default;

std::unique_ptr<Report> TFrmPMForeCastReport::buildReport()
{
    const QDate from = ui->dtpDateFrom->dateValue();
    const QDate to = ui->dtpDateTo->dateValue();
    if (!from.isValid() || !to.isValid()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PMGEN_PLEASEINPUTDATE"), QMessageBox::Information);
        (from.isValid() ? ui->dtpDateTo : ui->dtpDateFrom)->setFocus();
        return nullptr;
    }
    // Equal dates pass, giving a one-day range.
    if (from > to) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_BEGINDATESHOULDSMALLEREDNDATE"),
                          QMessageBox::Information);
        ui->dtpDateFrom->setFocus();
        return nullptr;
    }
    // The busy cursor lasts until the report is built and the function returns.
    WaitCursor wait;
    return PMForecastReport::build(PmForecast::materialForecast(dm->adocon, from, to), from, to);
}

void TFrmPMForeCastReport::btnViewClick()
{
    try {
        std::unique_ptr<Report> report = buildReport();
        // A null report means buildReport already showed its message.
        if (report)
            previewReport(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

static const bool registeredPMForeCastReport = FormRegistry::add(
    QStringLiteral("TFrmPMForeCastReport"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmPMForeCastReport(parent); });
