/*
 * Shows work orders in a grid, starting with the unfinished ones, and offers a hidden search panel
 * plus buttons that open related forms. Every reload goes through run with a statement from
 * WorkOrderListQuery. That statement is built from the panel's conditions (search) or from none,
 * with a ListMode choosing unfinished, searched or all orders. After the maintain form closes, the
 * grid is refreshed and the cursor is put back on the new or edited order. Which columns show is
 * saved under one settings group, and applyColumnChoice makes every column visible until a choice
 * exists there.
 */
#include "work/forms/unt_FrmWorkOrderList.h"

#include "work/forms/unt_FrmWorkOrderMaintain.h"

#include "framework/FormRegistry.h"
#include "framework/ScanToOpen.h"
#include "framework/SearchPanel.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "ui_unt_FrmWorkOrderList.h"

#include <QSettings>

namespace
{

// This one settings group is given to the grid as its column-choice section and is also read by
// applyColumnChoice. Both must use the same name for a saved choice to be found.
const char *const kColumnSection = "FRMWORKORDERSDBDATAGRID";

} // namespace

TFrmWorkOrderList::TFrmWorkOrderList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmWorkOrderList>())
{
    ui->setupUi(this);
    // `when` formats the date-and-time columns; `day` formats the date-only PM target column.
    const QString when = QStringLiteral("yyyy-MM-dd hh:mm");
    const QString day = QStringLiteral("yyyy-MM-dd");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("WorkorderNo"), QStringLiteral("WO No"));
    g->addColumn(QStringLiteral("WorkTypeDescription"), QStringLiteral("Work Type"));
    g->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Status"));
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Asset Description"), {}, 180);
    g->addColumn(QStringLiteral("ProblemDescription"), QStringLiteral("Problem"), {}, 240);
    g->addColumn(QStringLiteral("FirstName"), QStringLiteral("Requester"));
    g->addColumn(QStringLiteral("ActionTaken"), QStringLiteral("Action Taken"), {}, 180);
    g->addColumn(QStringLiteral("WorkPriority"), QStringLiteral("Priority"));
    g->addColumn(QStringLiteral("WorkPhone"), QStringLiteral("Work Phone"));
    g->addColumn(QStringLiteral("Housephone"), QStringLiteral("House Phone"));
    g->addColumn(QStringLiteral("HandPhone"), QStringLiteral("Mobile"));
    g->addColumn(QStringLiteral("WorkTrade"), QStringLiteral("Trade"));
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("LocationDescription"), QStringLiteral("Location"), {}, 160);
    g->addColumn(QStringLiteral("PMNo"), QStringLiteral("PM No"));
    g->addColumn(QStringLiteral("TaskNo"), QStringLiteral("Task No"));
    g->addColumn(QStringLiteral("PMTarStartDate"), QStringLiteral("PM Target Start"), day);
    g->addColumn(QStringLiteral("EstDateStart"), QStringLiteral("Estimated Start"), when);
    g->addColumn(QStringLiteral("ActDateEnd"), QStringLiteral("Actual End"), when);
    g->addColumn(QStringLiteral("FailureCauseCode"), QStringLiteral("Failure Code"));
    g->addColumn(QStringLiteral("FailureCauseDescription"), QStringLiteral("Failure Cause"));
    g->addColumn(QStringLiteral("DateReceived"), QStringLiteral("Received"), when);
    // Down time is shown as a number with two decimals.
    g->addColumn(QStringLiteral("DownTime"), QStringLiteral("Down Time"), QStringLiteral("0.00"));
    g->setColumnChoiceSection(QLatin1String(kColumnSection));

    // Each filter joins a text box, a tick list and the dictionary query that fills the list. The
    // query reads the key first and the text second.
    const struct {
        QLineEdit *edit;
        QListWidget *list;
        const char *sql;
    } filters[] = {
        {ui->edtWorkType, ui->ckbWorkType,
         "SELECT WorkTypeID, WorkTypeDescription FROM dict_worktype ORDER BY WorkTypeID"},
        {ui->edtWorkStatus, ui->ckbWorkStatus,
         "SELECT WorkStatusID, WorkStatus FROM dict_workstatus ORDER BY WorkStatusID"},
        {ui->edtWorkTrade, ui->ckbWorkTrade,
         "SELECT WorkTradeID, WorkTrade FROM dict_worktrade ORDER BY WorkTradeID"},
        {ui->edtWOPriority, ui->ckbWOPriority,
         "SELECT WorkPriorityID, WorkPriority FROM dict_workpriority ORDER BY WorkPriorityID"},
        {ui->edtFailureCode, ui->ckbFailureCode,
         "SELECT FailureCauseCode, FailureCauseDescription FROM dict_failurecause ORDER BY FailureCauseCode"},
    };
    // The panel lives on GroupBox1; btnResetClick clears it through m_search.
    m_search = new SearchPanel(ui->GroupBox1);
    for (const auto &f : filters)
        m_search->addChoiceList(f.edit, f.list, SqlStatement(f.sql));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmWorkOrderList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmWorkOrderList::btnResetClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmWorkOrderList::btnViewAllClick);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TFrmWorkOrderList::SpeedButton1Click);
    connect(ui->btnNewWorkOrder, &QPushButton::clicked, this, &TFrmWorkOrderList::btnNewWorkOrderClick);
    connect(ui->btnViewAssigned, &QPushButton::clicked, this, &TFrmWorkOrderList::btnViewAssignedClick);
    connect(ui->btnPMMaterials, &QPushButton::clicked, this, &TFrmWorkOrderList::btnPMMaterialsClick);
    connect(ui->btnPrintBatch, &QPushButton::clicked, this, &TFrmWorkOrderList::btnPrintBatchClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmWorkOrderList::btnExportClick);
    connect(ui->btnShowColumns, &QPushButton::clicked, this, &TFrmWorkOrderList::btnShowColumnsClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmWorkOrderList::DBGridEh1DblClick);
    // A number entered in the work-order box is looked up in base_workorders. The first handler
    // opens the editing twin on that order. The second runs the ordinary search with the panel's
    // conditions.
    ScanToOpen::attach(ui->edtWorkorderNo,
                       {{QStringLiteral("base_workorders"), QStringLiteral("WorkorderNo"),
                         [this](const QString &no) {
                             FormRegistry::open(QStringLiteral("TFrmWorkOrderMaintain_Maintain"), this,
                                                {{QStringLiteral("key"), no}});
                         }}},
                       [this](const QString &) { btnSearchClick(); });

    // The panel starts hidden; SpeedButton1 toggles it.
    ui->GroupBox1->setVisible(false);
    // The first load asks for unfinished orders with empty conditions.
    run(WorkOrderListQuery::workOrderListStatement({}, WorkOrderListQuery::ListMode::Unfinished));
    // Applied after the grid is opened, because applyColumnChoice walks the model's columns and
    // needs them to exist.
    applyColumnChoice();
}

TFrmWorkOrderList::~TFrmWorkOrderList() = default;

DataGrid *TFrmWorkOrderList::grid() const
{
    return ui->DBGridEh1;
}

WorkOrderSearch TFrmWorkOrderList::search() const
{
    // Free-text conditions are trimmed, tick lists give their ticked keys, and each date range is
    // a start/end pair taken from two pickers.
    WorkOrderSearch s;
    s.workTypes = TickedKeys(ui->ckbWorkType);
    s.workStatuses = TickedKeys(ui->ckbWorkStatus);
    s.workTrades = TickedKeys(ui->ckbWorkTrade);
    s.workOrderNo = ui->edtWorkorderNo->text().trimmed();
    s.requester = ui->edtRequester->text().trimmed();
    s.assetNo = ui->edtAssetNo->text().trimmed();
    s.priorities = TickedKeys(ui->ckbWOPriority);
    s.failureCodes = TickedKeys(ui->ckbFailureCode);
    s.problemDescription = ui->edtProbDesc->text().trimmed();
    s.assetDescription = ui->edtAssetDesc->text().trimmed();
    s.locationDescription = ui->edtLocationDesc->text().trimmed();
    s.pmNo = ui->edtPMNo->text().trimmed();
    s.pmTaskNo = ui->edtPMTaskNo->text().trimmed();
    s.received = {ui->dtpRecDateStart->dateValue(), ui->dtpRecDateEnd->dateValue()};
    s.estimatedStart = {ui->dtpEstStart->dateValue(), ui->dtpEstEnd->dateValue()};
    s.actualEnd = {ui->dtpActStart->dateValue(), ui->dtpActEnd->dateValue()};
    s.pmTargetStart = {ui->dtpPMStart->dateValue(), ui->dtpPMEnd->dateValue()};
    return s;
}

void TFrmWorkOrderList::run(const SqlStatement &statement)
{
    // If opening fails, the grid keeps its previous rows. The record count is shown either way, so
    // it always matches the rows on screen.
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // The grid has said what went wrong and stays as it was.
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmWorkOrderList::applyColumnChoice()
{
    // Until a choice has been saved for the list, every column shows: a grid without columns says nothing.
    bool chosen = false;
    // ShowIni may be absent; then no choice counts as saved. A group with at least one key counts
    // as a saved choice.
    if (ShowIni) {
        ShowIni->beginGroup(QLatin1String(kColumnSection));
        chosen = !ShowIni->childKeys().isEmpty();
        ShowIni->endGroup();
    }
    if (chosen) {
        ui->DBGridEh1->applyColumnChoice();
        return;
    }
    // Unhides every column of the model, including any the grid hid before.
    for (int i = 0; i < ui->DBGridEh1->model()->columnCount(); ++i)
        ui->DBGridEh1->setColumnHidden(i, false);
}

void TFrmWorkOrderList::btnSearchClick()
{
    run(WorkOrderListQuery::workOrderListStatement(search(), WorkOrderListQuery::ListMode::Search));
}

void TFrmWorkOrderList::btnResetClick()
{
    // Clears the panel's conditions only; the list is not reloaded until Search is pressed.
    m_search->reset();
}

void TFrmWorkOrderList::btnViewAllClick()
{
    run(WorkOrderListQuery::workOrderListStatement({}, WorkOrderListQuery::ListMode::All));
}

void TFrmWorkOrderList::SpeedButton1Click()
{
    // A hidden panel is shown and a shown one is hidden.
    ui->GroupBox1->setVisible(ui->GroupBox1->isHidden());
}

void TFrmWorkOrderList::btnNewWorkOrderClick()
{
    // The maintain form is opened on the new-order key "0000000000". When open returns, the grid
    // is refreshed so a saved order appears in it.
    FormRegistry::open(QStringLiteral("TFrmWorkOrderMaintain"), this,
                       {{QStringLiteral("key"), QStringLiteral("0000000000")}});
    try {
        ui->DBGridEh1->refresh();
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
    const int column = ui->DBGridEh1->dataModel()->fieldIndex(QStringLiteral("WorkorderNo"));
    int row = -1;
    try {
        // LastSavedWorkOrderNo is set by the non-twin maintain form when it saves. If that number
        // is not among the rows, or the lookup fails, the cursor stays where the refresh left it.
        row = ui->DBGridEh1->dataModel()->locate(column, LastSavedWorkOrderNo);
    } catch (const DbError &) {
        row = -1;
    }
    if (row >= 0)
        ui->DBGridEh1->setCurrentRecord(row);
    ui->GroupBox1->setVisible(false);
}

void TFrmWorkOrderList::DBGridEh1DblClick()
{
    // Nothing opens without an open, non-empty grid with a current row and a number on that row.
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->isEmpty() || ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString no = ui->DBGridEh1->fieldText(QStringLiteral("WorkorderNo"));
    if (no.isEmpty())
        return;
    // The row position is kept, not the order number. If the order drops out of an unfinished list
    // after closing, the same position shows the next order. If the position is now past the end,
    // the cursor is left where the refresh put it.
    const int row = ui->DBGridEh1->currentRecord();
    FormRegistry::open(QStringLiteral("TFrmWorkOrderMaintain_Maintain"), this, {{QStringLiteral("key"), no}});
    // The order may have changed status: show the list as it is now, on the same row.
    try {
        ui->DBGridEh1->refresh();
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
    if (row < ui->DBGridEh1->recordCount())
        ui->DBGridEh1->setCurrentRecord(row);
    ui->GroupBox1->setVisible(false);
}

void TFrmWorkOrderList::btnViewAssignedClick()
{
    FormRegistry::open(QStringLiteral("TFrmEmpWOList"), this);
}

void TFrmWorkOrderList::btnPMMaterialsClick()
{
    FormRegistry::open(QStringLiteral("TFrmPMMaterialsList"), this);
}

void TFrmWorkOrderList::btnPrintBatchClick()
{
    FormRegistry::open(QStringLiteral("TFrmPrintWorkOrderList"), this);
}

void TFrmWorkOrderList::btnExportClick()
{
    // Exporting needs an open grid; a closed grid does nothing.
    if (ui->DBGridEh1->isOpen())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

void TFrmWorkOrderList::btnShowColumnsClick()
{
    // Re-applied after the choice dialog so that a choice left with no saved keys still shows
    // every column.
    ui->DBGridEh1->chooseColumns();
    applyColumnChoice();
}

// Registered under TFrmWorkOrderList; the arguments are ignored.
static const bool registeredWorkOrderList = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderList"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmWorkOrderList(parent); });
