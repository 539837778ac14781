#pragma once

#include "pm/rules/PMTaskRules.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QTableWidget;
namespace Ui
{
class TFrmPMTaskMaintain;
}

// A PM task with its steps, assignees, materials and safety instruction.
// TFrmPMTaskMaintain edits a stored task: every line is written at once, and a new task ("-1") must
// be saved before its lines can be given. TFrmPMTaskMaintain_Add keeps the lines of a new task on
// screen and stores the task with all of them in one transaction.
class TFrmPMTaskMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMTaskMaintain(QWidget *parent = nullptr, const QString &checklistNo = QStringLiteral("-1"));
    ~TFrmPMTaskMaintain() override;

    // Shows the task of the number, or a new one for "-1".
    void LoadTask(const QString &checklistNo);
    bool isNew() const { return m_new; }
    // True while the lines live on screen only (the add form's new task).
    bool keepsLines() const { return m_keepLines; }
    const PmTasks::TaskLines &lines() const { return m_lines; }
    // The task last stored here.
    const QString &savedChecklistNo() const { return m_savedNo; }

    Dataset *adoTask = nullptr;

    void btnAddStepClick();
    void btnDeleteStepClick();
    // Loads the step of the grid row for editing; its sequence can then not be changed.
    void grdStepsDblClick(int row);
    void btnAddEmployeeClick();
    void btnDeleteEmployeeClick();
    void btnAddMaterialClick();
    void btnDeleteMaterialClick();
    void btnSaveClick();

protected:
    TFrmPMTaskMaintain(QWidget *parent, const QString &checklistNo, bool addForm);

private:
    void setupForm();
    void fillPickers();
    void showLines();
    void clearStepInputs();
    void reloadLines();
    void safetyChosen();
    QString taskNo() const;
    void hint(const char *key, QWidget *focus = nullptr);
    void showDbError(const QString &text);

    std::unique_ptr<Ui::TFrmPMTaskMaintain> ui;
    bool m_addForm = false;
    bool m_new = true;
    bool m_keepLines = false;
    bool m_stepPicked = false;
    bool m_loading = false;
    PmTasks::TaskLines m_lines;
    QString m_savedNo;
};

class TFrmPMTaskMaintain_Add : public TFrmPMTaskMaintain
{
    Q_OBJECT
public:
    explicit TFrmPMTaskMaintain_Add(QWidget *parent = nullptr,
                                    const QString &checklistNo = QStringLiteral("-1"));
};
