/*
 * Raises meter-based PM work orders. The first showing catches up meters that are due by date and
 * loads the pending readings into m_rows, and showRows splits rows between the incremental and
 * threshold grids by meter type. Generate writes the work orders and replaces both grids with the
 * rows in m_result. Print is enabled only after a generation that made work orders, and opens the
 * print form over their number range.
 */
#include "pm/forms/unt_FrmPMMeterGeneration.h"

#include "ui_unt_FrmPMMeterGeneration.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QTimer>

TFrmPMMeterGeneration::TFrmPMMeterGeneration(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMMeterGeneration>())
{
    ui->setupUi(this);
    DataGrid *inc = ui->grdIncremental;
    inc->addColumn(QStringLiteral("PMWONo"), QStringLiteral("PM WO No"));
    inc->addColumn(QStringLiteral("MeterNo"), QStringLiteral("Meter No"));
    inc->addColumn(QStringLiteral("MeterDescription"), QStringLiteral("Meter Description"));
    inc->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    inc->addColumn(QStringLiteral("PMIncTaskNo"), QStringLiteral("Task No"));
    inc->addColumn(QStringLiteral("LastReading"), QStringLiteral("Last Reading"));
    inc->addColumn(QStringLiteral("Reading"), QStringLiteral("Reading"));
    inc->addColumn(QStringLiteral("IncPMDue"), QStringLiteral("PM Due at"));
    DataGrid *band = ui->grdThreshold;
    band->addColumn(QStringLiteral("PMWONo"), QStringLiteral("PM WO No"));
    band->addColumn(QStringLiteral("MeterNo"), QStringLiteral("Meter No"));
    band->addColumn(QStringLiteral("MeterDescription"), QStringLiteral("Meter Description"));
    band->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    band->addColumn(QStringLiteral("Lowerlimit"), QStringLiteral("Lower Limit"));
    band->addColumn(QStringLiteral("PMLowTaskNo"), QStringLiteral("Low Task No"));
    band->addColumn(QStringLiteral("Reading"), QStringLiteral("Reading"));
    band->addColumn(QStringLiteral("UpperLimit"), QStringLiteral("Upper Limit"));
    band->addColumn(QStringLiteral("PMUppTaskNo"), QStringLiteral("Upper Task No"));
    // Print stays off until a generation has made work orders.
    ui->btnPrint->setEnabled(false);

    connect(ui->btnGenerate, &QPushButton::clicked, this, &TFrmPMMeterGeneration::btnGenerateClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TFrmPMMeterGeneration::btnPrintClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmPMMeterGeneration::~TFrmPMMeterGeneration() = default;

DataGrid *TFrmPMMeterGeneration::incrementalGrid() const
{
    return ui->grdIncremental;
}

DataGrid *TFrmPMMeterGeneration::thresholdGrid() const
{
    return ui->grdThreshold;
}

void TFrmPMMeterGeneration::showEvent(QShowEvent *event)
{
    TFrmFrmAncestor::showEvent(event);
    // showEvent runs on every showing; the flag is set before the work so that catch-up runs once
    // per form, even when it failed.
    if (m_caughtUp)
        return;
    m_caughtUp = true;
    // Meters due by date get their pending reading first; a failure closes the window.
    try {
        // pendingRows follows catchUp so that the readings catchUp just wrote are among the rows
        // listed.
        PmMeterGeneration::catchUp(dm->adocon, dm->ServerNow());
        m_rows = PmMeterGeneration::pendingRows(dm->adocon);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        // The reject is queued with a zero timer so that it runs after this show event has
        // finished, not while the dialog is still being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    showRows(m_rows);
}

void TFrmPMMeterGeneration::showRows(const QVector<PmMeterGeneration::Row> &rows)
{
    auto text = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    QVector<QVector<QVariant>> incremental, threshold;
    for (const PmMeterGeneration::Row &r : rows) {
        // Meter type 2 goes to the incremental grid; any other type goes to the threshold grid.
        if (r.meterType == 2)
            incremental.append({text(r.workOrder), r.meterNo, text(r.description), text(r.assetNo),
                                text(r.incTask), r.lastReading, r.reading, r.dueReading});
        else
            threshold.append({text(r.workOrder), r.meterNo, text(r.description), text(r.assetNo),
                              r.lowerLimit, text(r.lowTask), r.reading, r.upperLimit, text(r.highTask)});
    }
    ui->grdIncremental->openRows({QStringLiteral("PMWONo"), QStringLiteral("MeterNo"),
                                  QStringLiteral("MeterDescription"), QStringLiteral("AssetNo"),
                                  QStringLiteral("PMIncTaskNo"), QStringLiteral("LastReading"),
                                  QStringLiteral("Reading"), QStringLiteral("IncPMDue")},
                                 incremental);
    ui->grdThreshold->openRows(
        {QStringLiteral("PMWONo"), QStringLiteral("MeterNo"), QStringLiteral("MeterDescription"),
         QStringLiteral("AssetNo"), QStringLiteral("Lowerlimit"), QStringLiteral("PMLowTaskNo"),
         QStringLiteral("Reading"), QStringLiteral("UpperLimit"), QStringLiteral("PMUppTaskNo")},
        threshold);
    // The count covers the rows of both grids together.
    ShowRecordCount(int(rows.size()));
}

void TFrmPMMeterGeneration::btnGenerateClick()
{
    // The check uses the rows loaded on showing; after a generation m_rows is empty, so a second
    // click reports nothing to generate without asking the database again.
    if (m_rows.isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_THEREARENOPMTOGEN"), QMessageBox::Information);
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_DOYOUWISHTOGENPMMETER")))
        return;
    try {
        // generate is not given m_rows; it receives the user number and the server time, and the
        // rows it returns are what the grids show next.
        m_result = PmMeterGeneration::generate(dm->adocon, CurrentUser.EmployeeNO, dm->ServerNow());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // What this run made; readings entered meanwhile wait for the next run.
    m_rows.clear();
    showRows(m_result.rows);
    ui->btnPrint->setEnabled(!m_result.workOrders.isEmpty());
    // A run that raised no work order still shows its rows, then says there was nothing to
    // generate.
    if (m_result.workOrders.isEmpty())
        ShowMessage->show(this, QStringLiteral("MESSAGE_THEREARENOPMTOGEN"), QMessageBox::Information);
}

void TFrmPMMeterGeneration::btnPrintClick()
{
    if (m_result.workOrders.isEmpty())
        return;
    // The print form opens in mode 0 over the range from the first to the last work order of this
    // run.
    FormRegistry::open(QStringLiteral("TFrmPrintPMList"), this,
                       {{QStringLiteral("mode"), 0},
                        {QStringLiteral("fromWorkOrder"), m_result.firstWorkOrder()},
                        {QStringLiteral("toWorkOrder"), m_result.lastWorkOrder()}});
}

// Registered by name so FormRegistry can create the form; the parameter map is ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMMeterGeneration"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMMeterGeneration(parent); });
