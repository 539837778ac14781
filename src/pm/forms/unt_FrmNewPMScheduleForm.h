#pragma once

#include "pm/forms/unt_FrmPMScheduleEditor.h"

// Edits a schedule at a fixed interval of days, its next date counted from the target start ("Schedule") or
// from the actual completion of the last work order ("Actual").
class TFrmNewPMScheduleForm : public TPMScheduleEditor
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleForm(QWidget *parent = nullptr, const QString &pmNo = QStringLiteral("-1"));

protected:
    TFrmNewPMScheduleForm(QWidget *parent, const QString &pmNo, bool addForm);
};

// The same for a new schedule: closes once it is saved.
class TFrmNewPMScheduleForm_Add : public TFrmNewPMScheduleForm
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleForm_Add(QWidget *parent = nullptr, const QString &pmNo = QStringLiteral("-1"));
};
