/*
 * Configures the shared code-maintenance form for safety instructions. The Design record names the
 * dict_safetyins table, its key, name and description fields with their labels, and the three
 * editors those fields go to. setup takes the finished design before LoadSafetyIns loads the row
 * for the given number.
 */
#include "pm/forms/unt_FrmSafetyInsMaintain.h"

#include "ui_unt_FrmSafetyInsMaintain.h"

#include "framework/FormRegistry.h"

TFrmSafetyInsMaintain::TFrmSafetyInsMaintain(QWidget *parent, const QString &no)
    : TFrmPMCodeMaintain(parent), ui(std::make_unique<Ui::TFrmSafetyInsMaintain>())
{
    ui->setupUi(this);
    Design d;
    d.datasetName = QStringLiteral("adoSafetyIns");
    d.table = QStringLiteral("dict_safetyins");
    d.keyField = QStringLiteral("Safety_Ins_No");
    d.nameField = QStringLiteral("Safety_Ins");
    d.descField = QStringLiteral("Safety_Ins_Desc");
    d.keyLabel = QStringLiteral("Safety Inst. No.");
    d.nameLabel = QStringLiteral("Safety Inst. Name");
    d.descLabel = QStringLiteral("Safety Instruction");
    d.edtNo = ui->edtSafety_Ins_No;
    d.edtName = ui->edtSafety_Ins;
    d.memDesc = ui->memSafety_Ins_Desc;
    setup(d);
    // Loading comes after setup, once the design has been applied.
    LoadSafetyIns(no);
}

TFrmSafetyInsMaintain::~TFrmSafetyInsMaintain() = default;

// A missing "key" argument gives "-1", the same default the constructor uses.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmSafetyInsMaintain"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmSafetyInsMaintain(parent,
                                         args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
