/*
 * Configures the shared number/name/description master form for dict_jobplan, with its field
 * names, labels and this ui's three editors, then loads the requested job plan.
 */
#include "pm/forms/unt_FrmJobPlanMaintain.h"

#include "ui_unt_FrmJobPlanMaintain.h"

#include "framework/FormRegistry.h"

TFrmJobPlanMaintain::TFrmJobPlanMaintain(QWidget *parent, const QString &no)
    : TFrmPMCodeMaintain(parent), ui(std::make_unique<Ui::TFrmJobPlanMaintain>())
{
    ui->setupUi(this);
    Design d;
    d.datasetName = QStringLiteral("adoJobPlan");
    d.table = QStringLiteral("dict_jobplan");
    d.keyField = QStringLiteral("Job_Plan_No");
    d.nameField = QStringLiteral("Job_Plan_Name");
    d.descField = QStringLiteral("Job_Plan_Desc");
    d.keyLabel = QStringLiteral("Job Plan No");
    d.nameLabel = QStringLiteral("Job Plan Name");
    d.descLabel = QStringLiteral("Job Plan Description");
    d.edtNo = ui->edtJob_Plan_No;
    d.edtName = ui->edtJob_Plan_Name;
    d.memDesc = ui->memJob_Plan_Desc;
    // Must follow setupUi, because setup looks up the buttons and keeps the ui editors.
    // LoadJobPlan must come after it, because Load uses the dataset that setup creates.
    setup(d);
    LoadJobPlan(no);
}

TFrmJobPlanMaintain::~TFrmJobPlanMaintain() = default;

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmJobPlanMaintain"), [](QWidget *parent, const QVariantMap &args) {
        // Without a "key" argument the form opens on a new job plan.
        return new TFrmJobPlanMaintain(parent,
                                       args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
