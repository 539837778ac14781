/*
 * Gives the schedule editor's Interval mode two registered forms. Both build the same editor and
 * load the schedule passed in. The _Add variant differs only by passing true for the add flag and
 * its own name. A missing or empty "key" argument opens schedule "-1".
 */
#include "pm/forms/unt_FrmNewPMScheduleForm.h"

#include "framework/FormRegistry.h"

TFrmNewPMScheduleForm::TFrmNewPMScheduleForm(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleForm(parent, pmNo, false)
{
}

// addForm picks both the editor's add behaviour and which of the two names it receives.
TFrmNewPMScheduleForm::TFrmNewPMScheduleForm(QWidget *parent, const QString &pmNo, bool addForm)
    : TPMScheduleEditor(parent, PmSchedules::Form::Interval, addForm,
                        addForm ? QStringLiteral("FrmNewPMScheduleForm_Add")
                                : QStringLiteral("FrmNewPMScheduleForm"))
{
    LoadSchedule(pmNo);
}

TFrmNewPMScheduleForm_Add::TFrmNewPMScheduleForm_Add(QWidget *parent, const QString &pmNo)
    : TFrmNewPMScheduleForm(parent, pmNo, true)
{
}

namespace
{
QString keyOf(const QVariantMap &args)
{
    const QString key = args.value(QStringLiteral("key")).toString();
    // An empty or absent key gives "-1", and any other text is passed through unchanged.
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

// && evaluates left to right, so TFrmNewPMScheduleForm_Add is added only after the first add
// returns true.
const bool registered = FormRegistry::add(QStringLiteral("TFrmNewPMScheduleForm"),
                                          [](QWidget *parent, const QVariantMap &args) {
                                              return new TFrmNewPMScheduleForm(parent, keyOf(args));
                                          }) &&
                        FormRegistry::add(QStringLiteral("TFrmNewPMScheduleForm_Add"),
                                          [](QWidget *parent, const QVariantMap &args) {
                                              return new TFrmNewPMScheduleForm_Add(parent, keyOf(args));
                                          });
} // namespace
