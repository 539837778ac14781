/*
 * Declares two registered forms on the schedule editor in its by-month mode. The plain form and
 * the _Add form differ only in the add flag and the name passed to the editor. Each constructor
 * loads the schedule it is given. The registry turns a missing or empty "key" into "-1".
 */
#include "pm/forms/unt_FrmNewPMScheduleByMonthForm.h"

#include "framework/FormRegistry.h"

TFrmNewPMScheduleByMonthForm::TFrmNewPMScheduleByMonthForm(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleByMonthForm(parent, pmNo, false)
{
}

// The name passed to the editor follows addForm: "FrmNewPMScheduleByMonthForm_Add" or
// "FrmNewPMScheduleByMonthForm".
TFrmNewPMScheduleByMonthForm::TFrmNewPMScheduleByMonthForm(QWidget *parent, const QString &pmNo, bool addForm)
    : TPMScheduleEditor(parent, PmSchedules::Form::ByMonth, addForm,
                        addForm ? QStringLiteral("FrmNewPMScheduleByMonthForm_Add")
                                : QStringLiteral("FrmNewPMScheduleByMonthForm"))
{
    LoadSchedule(pmNo);
}

TFrmNewPMScheduleByMonthForm_Add::TFrmNewPMScheduleByMonthForm_Add(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleByMonthForm(parent, pmNo, true)
{
}

namespace
{
QString keyOf(const QVariantMap &args)
{
    const QString key = args.value(QStringLiteral("key")).toString();
    // For example, {} gives "-1", and {"key":"PM7"} gives "PM7".
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

// With &&, the _Add form is registered only if the first add returned true.
const bool registered =
    FormRegistry::add(QStringLiteral("TFrmNewPMScheduleByMonthForm"),
                      [](QWidget *parent, const QVariantMap &args) {
                          return new TFrmNewPMScheduleByMonthForm(parent, keyOf(args));
                      }) &&
    FormRegistry::add(QStringLiteral("TFrmNewPMScheduleByMonthForm_Add"),
                      [](QWidget *parent, const QVariantMap &args) {
                          return new TFrmNewPMScheduleByMonthForm_Add(parent, keyOf(args));
                      });
} // namespace
