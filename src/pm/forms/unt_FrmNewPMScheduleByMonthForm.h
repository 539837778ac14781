#pragma once

#include "pm/forms/unt_FrmPMScheduleEditor.h"

// Edits a schedule on a fixed date every few months; "Monthly" makes each occurrence last until the day
// before the same date next month.
class TFrmNewPMScheduleByMonthForm : public TPMScheduleEditor
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleByMonthForm(QWidget *parent = nullptr,
                                          const QString &pmNo = QStringLiteral("-1"));

protected:
    TFrmNewPMScheduleByMonthForm(QWidget *parent, const QString &pmNo, bool addForm);
};

// The same for a new schedule: closes once it is saved.
class TFrmNewPMScheduleByMonthForm_Add : public TFrmNewPMScheduleByMonthForm
{
    Q_OBJECT
public:
    explicit TFrmNewPMScheduleByMonthForm_Add(QWidget *parent = nullptr,
                                              const QString &pmNo = QStringLiteral("-1"));
};
