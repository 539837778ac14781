/*
 * Shows the work orders of one employee, whose number the opener passes as the "key" argument. The
 * constructor lays out the grid columns and loads the list straight away. ShowEmployeeWorkOrders
 * fills the header field with the employee's number and first name, then opens the grid with
 * WorkOrderListQuery::employeeWorkOrders; it can be called again to switch to another employee.
 * The form is registered by its class name.
 */
#include "work/forms/unt_FrmEmployeeWorkOrderList.h"

#include "work/rules/WorkOrderListQuery.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "ui_unt_FrmEmployeeWorkOrderList.h"

TFrmEmployeeWorkOrderList::TFrmEmployeeWorkOrderList(QWidget *parent, const QString &employeeNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmEmployeeWorkOrderList>())
{
    ui->setupUi(this);
    const QString when = QStringLiteral("yyyy-MM-dd hh:mm");
    // The preventive-maintenance target start is shown as a date only; the other dates include the
    // time.
    const QString day = QStringLiteral("yyyy-MM-dd");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("WorkOrderNo"), QStringLiteral("Work Order No"));
    g->addColumn(QStringLiteral("WorkType"), QStringLiteral("Work Type"));
    g->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Work Status"));
    g->addColumn(QStringLiteral("ProblemDescription"), QStringLiteral("Problem Description"), {}, 220);
    g->addColumn(QStringLiteral("Requester"), QStringLiteral("Requester"));
    g->addColumn(QStringLiteral("ReceivedDate"), QStringLiteral("Received Date"), when);
    g->addColumn(QStringLiteral("OfficePhone"), QStringLiteral("Office Phone"));
    g->addColumn(QStringLiteral("HousePhone"), QStringLiteral("House Phone"));
    g->addColumn(QStringLiteral("MobilePhone"), QStringLiteral("Mobile Phone"));
    g->addColumn(QStringLiteral("WorkTrade"), QStringLiteral("WorkTrade"));
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("AssetNo"));
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("LocationDescription"), QStringLiteral("Location Description"));
    g->addColumn(QStringLiteral("PMTargetStartDate"), QStringLiteral("PM Target Start Date"), day);
    g->addColumn(QStringLiteral("EstDateStart"), QStringLiteral("EstDateStart"), when);
    g->addColumn(QStringLiteral("ActDateEnd"), QStringLiteral("ActDateEnd"), when);
    g->addColumn(QStringLiteral("AssTo"), QStringLiteral("AssTo"));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The list is loaded during construction, so the form opens with data; any database error is
    // caught inside.
    ShowEmployeeWorkOrders(employeeNo);
}

TFrmEmployeeWorkOrderList::~TFrmEmployeeWorkOrderList() = default;

DataGrid *TFrmEmployeeWorkOrderList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmEmployeeWorkOrderList::ShowEmployeeWorkOrders(const QString &employeeNo)
{
    try {
        const QString name =
            dm->scalar(SqlStatement("SELECT FirstName FROM base_employees WHERE EmployeeNO = :no")
                           .bind(QStringLiteral(":no"), employeeNo))
                .toString();
        // The header reads "E001[Ann]", or just the number when no first name is found.
        ui->edtEmployee->setText(name.isEmpty() ? employeeNo
                                                : employeeNo + QLatin1Char('[') + name + QLatin1Char(']'));
        // The name lookup and the grid share one try block, so if the lookup throws, the grid is
        // not opened.
        ui->DBGridEh1->open(WorkOrderListQuery::employeeWorkOrders(employeeNo));
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
}

static const bool registeredEmployeeWorkOrderList = FormRegistry::add(
    QStringLiteral("TFrmEmployeeWorkOrderList"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // Without a "key" argument, the employee number is an empty string.
        return new TFrmEmployeeWorkOrderList(parent, args.value(QStringLiteral("key")).toString());
    });
