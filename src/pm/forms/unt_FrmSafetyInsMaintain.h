#pragma once

#include "pm/forms/PMCodeMaintain.h"

#include <memory>

namespace Ui
{
class TFrmSafetyInsMaintain;
}

// Safety instructions that PM tasks carry to their work orders.
class TFrmSafetyInsMaintain : public TFrmPMCodeMaintain
{
    Q_OBJECT
public:
    explicit TFrmSafetyInsMaintain(QWidget *parent = nullptr, const QString &no = QStringLiteral("-1"));
    ~TFrmSafetyInsMaintain() override;

    void LoadSafetyIns(const QString &no) { Load(no); }

private:
    std::unique_ptr<Ui::TFrmSafetyInsMaintain> ui;
};
