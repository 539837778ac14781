/*
 * Shows one work order's status history in a three-column grid. The constructor adds the columns,
 * makes Close reject the dialog and then loads the order through ShowStatusHistory, which can be
 * called again to switch to another order. The form is registered under its class name and built
 * from the "key" argument.
 */
#include "work/forms/unt_FrmWorkStatusAudit.h"

#include "work/rules/WorkOrderListQuery.h"

#include "framework/FormRegistry.h"
#include "ui_unt_FrmWorkStatusAudit.h"

TFrmWorkStatusAudit::TFrmWorkStatusAudit(QWidget *parent, const QString &workOrderNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmWorkStatusAudit>())
{
    ui->setupUi(this);
    ui->DBGridEh1->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("WO Status"), {}, 160);
    ui->DBGridEh1->addColumn(QStringLiteral("DT"), QStringLiteral("Date Time"), QStringLiteral("yyyy-MM-dd"),
                             140);
    ui->DBGridEh1->addColumn(QStringLiteral("FirstName"), QStringLiteral("Employee Name"), {}, 160);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ShowStatusHistory(workOrderNo);
}

TFrmWorkStatusAudit::~TFrmWorkStatusAudit() = default;

DataGrid *TFrmWorkStatusAudit::grid() const
{
    return ui->DBGridEh1;
}

void TFrmWorkStatusAudit::ShowStatusHistory(const QString &workOrderNo)
{
    // The number box is filled before the query runs, so it shows the order even when loading
    // fails.
    ui->edtWorkorderNo->setText(workOrderNo);
    try {
        // A DbError from opening the grid is caught here, so a failed load never leaves the form
        // as an exception.
        ui->DBGridEh1->open(WorkOrderListQuery::statusHistory(workOrderNo));
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

static const bool registeredWorkStatusAudit = FormRegistry::add(
    QStringLiteral("TFrmWorkStatusAudit"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmWorkStatusAudit(parent, args.value(QStringLiteral("key")).toString());
    });
