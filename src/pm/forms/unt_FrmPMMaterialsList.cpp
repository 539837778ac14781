/*
 * Lists part requirements, stock balance, variance and quantity ordered in one grid filled from
 * PmTasks::materialRequirementStatement. The grid is loaded once, in the constructor, and is not
 * reloaded later. Export writes out the grid as loaded, and Forecast opens the forecast report
 * form by its registry name.
 */
#include "pm/forms/unt_FrmPMMaterialsList.h"

#include "pm/rules/PMTaskRules.h"
#include "ui_unt_FrmPMMaterialsList.h"

#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"

TFrmPMMaterialsList::TFrmPMMaterialsList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMMaterialsList>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"));
    g->addColumn(QStringLiteral("StockDesc"), QStringLiteral("Part Description"));
    // The quantity columns show two decimals.
    g->addColumn(QStringLiteral("SumOfQty"), QStringLiteral("Req. Quantity"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Current Balance"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("tVariance"), QStringLiteral("Variance"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("QtyQrdered"), QStringLiteral("Qty Ordered"), QStringLiteral("0.00"));

    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmPMMaterialsList::btnExportClick);
    connect(ui->btnForecast, &QPushButton::clicked, this, &TFrmPMMaterialsList::btnForecastClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The data is read when the form is built, so it reflects the database at opening time.
    g->open(PmTasks::materialRequirementStatement());
    ShowRecordCount(g->recordCount());
}

TFrmPMMaterialsList::~TFrmPMMaterialsList() = default;

DataGrid *TFrmPMMaterialsList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmPMMaterialsList::btnExportClick()
{
    // The export takes whatever the grid holds, empty or not.
    ExportGridWithDialog(ui->DBGridEh1, this);
}

void TFrmPMMaterialsList::btnForecastClick()
{
    // The report form gets no parameters, and this grid is not reloaded afterwards.
    FormRegistry::open(QStringLiteral("TFrmPMForeCastReport"), this);
}

// Registered by name so FormRegistry can create the form; the parameter map is ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMMaterialsList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMMaterialsList(parent); });
