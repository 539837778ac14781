#pragma once

#include "pm/rules/PMScheduleRules.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <QHash>
#include <memory>

class QLineEdit;

namespace Ui
{
class TPMScheduleEditor;
}

// The one design of the schedule screens: the interval, weekday-of-month and by-month editors, each as
// an edit form for a stored schedule and an add form for a new one ("-1"). A new schedule keeps its
// extra tasks on screen and stores them with itself in one transaction; a stored one writes them at once.
class TPMScheduleEditor : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    ~TPMScheduleEditor() override;

    // Shows the schedule of the number, or a new one for "-1".
    void LoadSchedule(const QString &pmNo);

    PmSchedules::Form scheduleForm() const { return m_form; }
    bool isAddForm() const { return m_addForm; }
    bool isNew() const { return m_new; }
    // The extra tasks as the screen holds them (stored ones for a stored schedule).
    const QVector<PmSchedules::ExtraTask> &extraTasks() const { return m_extras; }
    int nextFreeSlot() const { return m_nextFreeSlot; }
    int slotCounter() const { return m_slotCounter; }
    // The schedule last stored here.
    const QString &savedPMNo() const { return m_savedNo; }

    // A planned date must lie after the last generated day; says so and returns false otherwise.
    bool CheckAgainstLastGeneration(const QDate &date, bool isNextDate);
    // Plans the extra task of the Multiple Task inputs; with `show` its start date and sequence are
    // put in their boxes. Returns false (after saying why) when it cannot be planned.
    bool PlanExtraTask(bool show = true);

    Dataset *adoSchedule = nullptr;

    void btnSaveClick();
    void btnDeleteClick();
    void btnSaveMultipleClick();
    void btnDeleteMultipleClick();
    void btnViewScheduleClick();
    void btnViewChangeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    TPMScheduleEditor(QWidget *parent, PmSchedules::Form form, bool addForm, const QString &formName);

private:
    // The counter and dates of the stored schedule as this screen read them.
    PmSchedules::MovedState m_loadedState;
    void setupForm();
    void bindFields();
    void fieldChanged(DatasetField *f);
    void onTargetStartChanged();
    void onFrequencyChanged(DatasetField *f);
    void onPeriodChanged();
    void boxLeft(QLineEdit *box);
    void onSpecialChanged(DatasetField *f);
    void onNextDateChanged();
    void recomputeDays();
    void recomputeCompletion();
    void recomputeNextDate();
    void recomputeStartDate();
    void objectChosen(bool asset);
    void genTypeChosen(bool actual);
    void monthlyToggled(bool monthly);
    void applyLocks();
    void showAssetLocation();
    void showExtras();
    void clearExtraInputs();
    void openForecast(int mode);
    void remember();
    void restore(const QString &field);
    QString str(const char *field) const;
    int num(const char *field) const;
    QDate date(const char *field) const;
    void set(const char *field, const QVariant &value);
    int days() const;
    void hint(const char *key, QWidget *focus = nullptr);

    std::unique_ptr<Ui::TPMScheduleEditor> ui;
    PmSchedules::Form m_form;
    bool m_addForm;
    bool m_new = true;
    bool m_loading = false; // the change handlers rest while a record loads
    bool m_busy = false;    // a handler is setting fields itself
    bool m_targetLocked = false;
    QHash<QString, QVariant> m_accepted; // last accepted values of the watched fields
    QVector<PmSchedules::ExtraTask> m_extras;
    int m_nextFreeSlot = 2;
    int m_slotCounter = 2;
    QString m_savedNo;
};
