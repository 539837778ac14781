/*
 * Wraps the schedule editor in its Special mode as two registered forms, a plain one and an _Add
 * one. They differ only in the add flag and the name they hand to the editor. The constructor then
 * loads the schedule number given. A missing or empty "key" argument becomes "-1".
 */
#include "pm/forms/unt_FrmNewPMScheduleSpecialForm.h"

#include "framework/FormRegistry.h"

TFrmNewPMScheduleSpecialForm::TFrmNewPMScheduleSpecialForm(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleSpecialForm(parent, pmNo, false)
{
}

// The editor gets "FrmNewPMScheduleSpecialForm_Add" when addForm is true, otherwise
// "FrmNewPMScheduleSpecialForm".
TFrmNewPMScheduleSpecialForm::TFrmNewPMScheduleSpecialForm(QWidget *parent, const QString &pmNo, bool addForm)
    : TPMScheduleEditor(parent, PmSchedules::Form::Special, addForm,
                        addForm ? QStringLiteral("FrmNewPMScheduleSpecialForm_Add")
                                : QStringLiteral("FrmNewPMScheduleSpecialForm"))
{
    LoadSchedule(pmNo);
}

TFrmNewPMScheduleSpecialForm_Add::TFrmNewPMScheduleSpecialForm_Add(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleSpecialForm(parent, pmNo, true)
{
}

namespace
{
QString keyOf(const QVariantMap &args)
{
    const QString key = args.value(QStringLiteral("key")).toString();
    // For example, {"key":""} gives "-1".
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

// The second add is evaluated only if the first one returned true.
const bool registered =
    FormRegistry::add(QStringLiteral("TFrmNewPMScheduleSpecialForm"),
                      [](QWidget *parent, const QVariantMap &args) {
                          return new TFrmNewPMScheduleSpecialForm(parent, keyOf(args));
                      }) &&
    FormRegistry::add(QStringLiteral("TFrmNewPMScheduleSpecialForm_Add"),
                      [](QWidget *parent, const QVariantMap &args) {
                          return new TFrmNewPMScheduleSpecialForm_Add(parent, keyOf(args));
                      });
} // namespace
