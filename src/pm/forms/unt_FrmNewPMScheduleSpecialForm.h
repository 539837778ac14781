#pragma once

#include "pm/forms/unt_FrmPMScheduleEditor.h"

// Edits a schedule on a fixed weekday of the month (the third Tuesday, the last Friday) every few months.
class TFrmNewPMScheduleSpecialForm : public TPMScheduleEditor
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleSpecialForm(QWidget *parent = nullptr,
                                          const QString &pmNo = QStringLiteral("-1"));

protected:
    TFrmNewPMScheduleSpecialForm(QWidget *parent, const QString &pmNo, bool addForm);
};

// The same for a new schedule: closes once it is saved.
class TFrmNewPMScheduleSpecialForm_Add : public TFrmNewPMScheduleSpecialForm
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleSpecialForm_Add(QWidget *parent = nullptr,
                                              const QString &pmNo = QStringLiteral("-1"));
};
