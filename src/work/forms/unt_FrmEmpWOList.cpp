/*
 * A list window of the work orders assigned to employees. The constructor sets up the grid columns
 * and fills the employee combo box from base_employees. Each search runs
 * WorkOrderListQuery::assignedWorkOrders with one employee number, or with an empty one for
 * everybody, and then shows the record count. Export does anything only once a search has opened
 * the grid. The form is registered under its class name, so it can be opened by name, and it takes
 * no arguments.
 */
#include "work/forms/unt_FrmEmpWOList.h"

#include "work/rules/WorkOrderListQuery.h"

#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmEmpWOList.h"

TFrmEmpWOList::TFrmEmpWOList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmEmpWOList>())
{
    ui->setupUi(this);
    // Display format shared by all date-time columns.
    const QString when = QStringLiteral("yyyy-MM-dd hh:mm");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("EmpNo"), QStringLiteral("Employee No"));
    g->addColumn(QStringLiteral("WorkorderNo"), QStringLiteral("Work Order No"));
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Asset Description"), {}, 180);
    g->addColumn(QStringLiteral("ProblemDescription"), QStringLiteral("Problem Description"), {}, 220);
    g->addColumn(QStringLiteral("DateReceived"), QStringLiteral("Received Date"), when);
    g->addColumn(QStringLiteral("EstDateStart"), QStringLiteral("Estimated Start"), when);
    g->addColumn(QStringLiteral("EstDateEnd"), QStringLiteral("Estimated End"), when);
    g->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Work Status"));
    g->addColumn(QStringLiteral("WorkTypeDescription"), QStringLiteral("Work Type"));
    g->addColumn(QStringLiteral("WorkTrade"), QStringLiteral("Trade"));

    // Item 0 is the "all employees" entry, whose text comes from the message table (empty without
    // the message module); because it always exists, index 0 below is always valid.
    ui->cmbNo->addItem(ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString());
    try {
        dm->OpenQuery(dm->adoTemp,
                      SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY EmployeeNO"));
        while (dm->adoTemp.next())
            ui->cmbNo->addItem(dm->adoTemp.value(0).toString() + QLatin1Char('[') +
                               dm->adoTemp.value(1).toString() + QLatin1Char(']'));
        dm->adoTemp.finish();
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    ui->cmbNo->setCurrentIndex(0);

    connect(ui->btnFind, &QPushButton::clicked, this, &TFrmEmpWOList::btnFindClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmEmpWOList::btnViewAllClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmEmpWOList::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmEmpWOList::~TFrmEmpWOList() = default;

DataGrid *TFrmEmpWOList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmEmpWOList::run(const QString &employeeNo)
{
    try {
        ui->DBGridEh1->open(WorkOrderListQuery::assignedWorkOrders(employeeNo));
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    // The count is shown even after a failed open, taken from whatever the grid then holds.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmEmpWOList::btnFindClick()
{
    // The employee number is the text before "[" of the chosen item; the first item means everyone.
    const int i = ui->cmbNo->currentIndex();
    const QString item = ui->cmbNo->currentText();
    // "E001[Ann]" gives "E001". Text with no "[" gives indexOf -1, and left(-1) returns the whole
    // string, trimmed.
    run(i <= 0 ? QString() : item.left(item.indexOf(QLatin1Char('['))).trimmed());
}

void TFrmEmpWOList::btnViewAllClick()
{
    run(QString());
}

void TFrmEmpWOList::btnExportClick()
{
    // Export needs an open grid, so nothing happens before the first search.
    if (ui->DBGridEh1->isOpen())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

// Registration runs during static initialisation; the argument map is ignored.
static const bool registeredEmpWOList =
    FormRegistry::add(QStringLiteral("TFrmEmpWOList"), [](QWidget *parent, const QVariantMap &) -> QDialog * {
        return new TFrmEmpWOList(parent);
    });
