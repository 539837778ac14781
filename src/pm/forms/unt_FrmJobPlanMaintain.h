#pragma once

#include "pm/forms/PMCodeMaintain.h"

#include <memory>

namespace Ui
{
class TFrmJobPlanMaintain;
}

// Job plans: the standard ways of doing a kind of work, chosen on work orders.
class TFrmJobPlanMaintain : public TFrmPMCodeMaintain
{
    Q_OBJECT
public:
    explicit TFrmJobPlanMaintain(QWidget *parent = nullptr, const QString &no = QStringLiteral("-1"));
    ~TFrmJobPlanMaintain() override;

    void LoadJobPlan(const QString &no) { Load(no); }

private:
    std::unique_ptr<Ui::TFrmJobPlanMaintain> ui;
};
