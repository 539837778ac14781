/*
 * Edits one PM task header through the adoTask dataset and keeps its steps, assignees and
 * materials in m_lines, which three read-only grids display. LoadTask opens the header row and
 * appends a record for the key "-1". It also sets m_keepLines, which decides how the line buttons
 * behave: they either write to the database at once through PmTasks and reread the list, or change
 * m_lines in memory only. Every line change ends with showLines, which rebuilds the grids from
 * m_lines, so grid row r always matches list index r. btnSaveClick either stores the header with
 * SaveRecord and reloads, or hands the header and all lines to PmTasks::saveNewTask in one call.
 */
#include "pm/forms/unt_FrmPMTaskMaintain.h"
#include "data/Lookups.h"

#include "ui_unt_FrmPMTaskMaintain.h"

#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QSqlQuery>

namespace
{

// Looks up a message text by key, giving an empty string when ShowMessage is null, so captions
// stay blank instead of failing.
QString text(const char *key)
{
    return ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString();
}

// Fills one existing grid row, one cell per string, with items that can be selected but not
// edited; callers set the row count first.
void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, c, item);
    }
}

// Makes a read-only grid with whole-row, single selection and one column per title, so currentRow
// names one whole line that the delete handlers use as an index into m_lines.
void prepareGrid(QTableWidget *grid, const QStringList &titles)
{
    grid->setColumnCount(titles.size());
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
}

// The key of the picker's line whose first column is the typed text; empty when none is.
QString pickedKey(TRColComboBox *picker)
{
    const QString typed = picker->currentText().trimmed();
    if (typed.isEmpty())
        return QString();
    // Matching ignores case but returns the picker's own spelling, so typing "ab1" against a line
    // "AB1" yields "AB1"; the first matching line wins.
    for (int i = 0; i < picker->lineCount(); ++i)
        if (picker->columnText(i, 0).compare(typed, Qt::CaseInsensitive) == 0)
            return picker->columnText(i, 0);
    return QString();
}

} // namespace

// Passes addForm as false, which gives the edit form: a new task there must be saved before it can
// take lines.
TFrmPMTaskMaintain::TFrmPMTaskMaintain(QWidget *parent, const QString &checklistNo)
    : TFrmPMTaskMaintain(parent, checklistNo, false)
{
}

TFrmPMTaskMaintain::TFrmPMTaskMaintain(QWidget *parent, const QString &checklistNo, bool addForm)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMTaskMaintain>()), m_addForm(addForm)
{
    ui->setupUi(this);
    // setupForm must run before LoadTask, because it creates adoTask and the bindings that
    // LoadTask relies on.
    setupForm();
    LoadTask(checklistNo);
}

TFrmPMTaskMaintain::~TFrmPMTaskMaintain() = default;

void TFrmPMTaskMaintain::setupForm()
{
    prepareGrid(ui->grdSteps, {QStringLiteral("Seq No"), QStringLiteral("Job Desc")});
    prepareGrid(ui->grdAssignTo, {QStringLiteral("Employee No"), QStringLiteral("Name")});
    prepareGrid(ui->grdMaterials,
                {QStringLiteral("Part No"), QStringLiteral("Part Description"), QStringLiteral("Qty")});
    ui->grdSteps->setColumnWidth(0, 70);
    ui->grdAssignTo->setColumnWidth(0, 120);
    ui->grdMaterials->setColumnWidth(0, 120);
    ui->grdMaterials->setColumnWidth(1, 300);
    // Sequences are limited to 1..99999 and quantities to 0..999999; a quantity of 0 can be typed
    // but btnAddMaterialClick refuses it.
    ui->edtSqNo->setValidator(new QIntValidator(1, 99999, ui->edtSqNo));
    ui->edtQty->setValidator(new QIntValidator(0, 999999, ui->edtQty));
    // The pickers accept typed text, and pickedKey later checks that text against their lines.
    for (TRColComboBox *picker : {ui->rcmbEmployee, ui->rcmbPartNo, ui->rcmbSafetyNo})
        picker->setCanEdit(true);

    adoTask = new Dataset(QStringLiteral("adoTask"), this);
    adoTask->setTable(QStringLiteral("pm_PMChecklist"));
    adoTask->setFieldTag(10);
    attachPostError(adoTask);
    // A new record starts with 0 estimated hours, so this required field is filled even when left
    // untouched.
    connect(adoTask, &Dataset::newRecord, this,
            [](Dataset *d) { d->setValue(QStringLiteral("EstimatedLaborHours"), 0); });
    // Any change to SafetyNo, whether from the bound picker or elsewhere, reaches safetyChosen,
    // which ignores changes made while loading.
    connect(adoTask, &Dataset::fieldChanged, this, [this](DatasetField *f) {
        if (f->name().compare(QLatin1String("SafetyNo"), Qt::CaseInsensitive) == 0)
            safetyChosen();
    });

    connect(ui->btnAddStep, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnAddStepClick);
    connect(ui->btnDeleteStep, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnDeleteStepClick);
    connect(ui->grdSteps, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { grdStepsDblClick(row); });
    connect(ui->btnAddEmployee, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnAddEmployeeClick);
    connect(ui->btnDeleteEmployee, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnDeleteEmployeeClick);
    connect(ui->btnAddMaterial, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnAddMaterialClick);
    connect(ui->btnDeleteMaterial, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnDeleteMaterialClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmPMTaskMaintain::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The pickers are filled last, after all widgets and connections exist.
    fillPickers();
}

void TFrmPMTaskMaintain::fillPickers()
{
    FillPickLists({ui->rcmbEmployee}, Lookups::employees(), false);
    FillPickLists({ui->rcmbPartNo}, Lookups::parts(), false);
    FillPickLists({ui->rcmbSafetyNo},
                  SqlStatement("SELECT Safety_Ins_No, Safety_Ins, Safety_Ins_Desc FROM dict_SafetyIns "
                               "ORDER BY Safety_Ins_No"),
                  false);
    // The employee and part pickers start with no line selected, so pickedKey sees empty text
    // until the user picks or types something.
    ui->rcmbEmployee->setCurrentIndex(-1);
    ui->rcmbPartNo->setCurrentIndex(-1);
}

void TFrmPMTaskMaintain::LoadTask(const QString &checklistNo)
{
    // m_loading keeps safetyChosen quiet while the record is opened and appended.
    m_loading = true;
    // Only the exact text "-1" means a new task; any other number is treated as a stored task,
    // even if no row matches it.
    m_new = checklistNo == QLatin1String("-1");
    // Lines stay in memory only for a new task on the add form; the add form showing a stored task
    // writes lines at once, as the edit form does.
    m_keepLines = m_addForm && m_new;
    // Fields exist only after the first open, so this detects the first load; labels, required
    // fields and bindings are set once and stay in place for later reloads, such as the one after
    // a save.
    const bool first = adoTask->fields().empty();
    adoTask->close();
    adoTask->setSelect(SqlStatement("SELECT * FROM pm_PMChecklist WHERE ChecklistNo = :no")
                           .bind(QStringLiteral(":no"), checklistNo));
    adoTask->open();
    if (first) {
        adoTask->field(QStringLiteral("ChecklistNo"))->setDisplayLabel(QStringLiteral("PM Task No"));
        adoTask->field(QStringLiteral("CheckListName"))->setDisplayLabel(QStringLiteral("PM Task Name"));
        adoTask->field(QStringLiteral("EstimatedLaborHours"))
            ->setDisplayLabel(QStringLiteral("Est Labour Hrs"));
        adoTask->setRequired({QStringLiteral("ChecklistNo"), QStringLiteral("CheckListName"),
                              QStringLiteral("EstimatedLaborHours")});
        DatasetBinder::of(adoTask).bind(ui->edtChecklistNo, QStringLiteral("ChecklistNo"));
        DatasetBinder::of(adoTask).bind(ui->edtCheckListName, QStringLiteral("CheckListName"));
        DatasetBinder::of(adoTask).bind(ui->edtEstimatedLaborHours, QStringLiteral("EstimatedLaborHours"));
        DatasetBinder::of(adoTask).bind(ui->memTasks, QStringLiteral("Tasks"));
        DatasetBinder::of(adoTask).bind(ui->memSafetyDesc, QStringLiteral("SafetyDesc"));
        ui->rcmbSafetyNo->setDataSource(adoTask, QStringLiteral("SafetyNo"));
    }
    if (m_new)
        AppendRecord(adoTask);
    // Only a new task's number can be typed; a stored task's key is fixed.
    ui->edtChecklistNo->setReadOnly(!m_new);

    // A stored task takes its lines at once; a new one on the edit form must be saved first.
    const bool linesUsable = !m_new || m_keepLines;
    // The assignee and material pages are hidden while lines are unusable; the steps page stays
    // visible, but its inputs are disabled.
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tsAssignTo), linesUsable);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tsMaterials), linesUsable);
    for (QWidget *w : {static_cast<QWidget *>(ui->edtSqNo), static_cast<QWidget *>(ui->memTaskDesc),
                       static_cast<QWidget *>(ui->btnAddStep), static_cast<QWidget *>(ui->btnDeleteStep)})
        w->setEnabled(linesUsable);

    // m_lines is reset on every load so that no lines from the previous task remain; a new task
    // starts with none.
    m_lines = PmTasks::TaskLines();
    if (!m_new)
        reloadLines();
    clearStepInputs();
    showLines();
    m_loading = false;
}

QString TFrmPMTaskMaintain::taskNo() const
{
    // Read from the current record each time, so for a new task it is the number typed into
    // edtChecklistNo.
    return adoTask->asString(QStringLiteral("ChecklistNo"));
}

void TFrmPMTaskMaintain::reloadLines()
{
    // Three separate reads keyed by the current number; LoadTask calls this only for a stored
    // task.
    m_lines.steps = PmTasks::loadSteps(dm->adocon, taskNo());
    m_lines.assignees = PmTasks::loadAssignees(dm->adocon, taskNo());
    m_lines.materials = PmTasks::loadMaterials(dm->adocon, taskNo());
}

void TFrmPMTaskMaintain::showLines()
{
    // Setting each row count first trims rows that were removed and creates the rows setRow fills.
    ui->grdSteps->setRowCount(m_lines.steps.size());
    for (int r = 0; r < m_lines.steps.size(); ++r)
        setRow(ui->grdSteps, r, {QString::number(m_lines.steps.at(r).seq), m_lines.steps.at(r).desc});
    ui->grdAssignTo->setRowCount(m_lines.assignees.size());
    for (int r = 0; r < m_lines.assignees.size(); ++r)
        setRow(ui->grdAssignTo, r, {m_lines.assignees.at(r).employeeNo, m_lines.assignees.at(r).name});
    ui->grdMaterials->setRowCount(m_lines.materials.size());
    for (int r = 0; r < m_lines.materials.size(); ++r) {
        const PmTasks::Material &m = m_lines.materials.at(r);
        setRow(ui->grdMaterials, r, {m.partNo, m.description, QString::number(m.qty)});
    }
}

void TFrmPMTaskMaintain::clearStepInputs()
{
    // Clearing m_stepPicked and unlocking the sequence makes the next add count as a new step
    // rather than a replacement.
    m_stepPicked = false;
    ui->edtSqNo->clear();
    ui->edtSqNo->setReadOnly(false);
    ui->memTaskDesc->clear();
}

void TFrmPMTaskMaintain::hint(const char *key, QWidget *focus)
{
    // Shows an information message by key, then moves focus to the field at fault when one is
    // given.
    if (ShowMessage)
        ShowMessage->show(this, QLatin1String(key), QMessageBox::Information);
    if (focus)
        focus->setFocus();
}

void TFrmPMTaskMaintain::showDbError(const QString &message)
{
    // Shows the database's own text as a critical message under the MESSAGE_HINT caption.
    presenter().message(this, message, text("MESSAGE_HINT"), QMessageBox::Critical);
}

// ------------------------------------------------------------------ steps

void TFrmPMTaskMaintain::btnAddStepClick()
{
    const QString seqText = ui->edtSqNo->text().trimmed();
    bool ok = false;
    const int seq = seqText.toInt(&ok);
    // An empty or non-numeric sequence such as "12a" stops here with a hint.
    if (seqText.isEmpty() || !ok) {
        hint("MESSAGE_PLEASEINPUTSEQ", ui->edtSqNo);
        return;
    }
    const QString desc = ui->memTaskDesc->toPlainText();
    if (desc.trimmed().isEmpty()) {
        hint("MESSAGE_PLEAINPUTJOBDESC", ui->memTaskDesc);
        return;
    }
    // A step picked by double-click may keep its own sequence, since it is being replaced;
    // otherwise a sequence already listed, e.g. 10 when step 10 exists, is refused.
    if (!m_stepPicked && PmTasks::indexOfStep(m_lines.steps, seq) >= 0) {
        hint("MESSAGE_SEQHASEXISTS", ui->edtSqNo);
        return;
    }
    // In memory the step goes into m_lines through putStep along with the picked flag; otherwise
    // replaceStep writes it, and the list is reread so the grid matches the table.
    if (m_keepLines) {
        PmTasks::putStep(m_lines.steps, seq, desc, m_stepPicked);
    } else {
        try {
            PmTasks::replaceStep(dm->adocon, taskNo(), seq, desc);
        } catch (const DbError &) {
            if (ShowMessage)
                ShowMessage->show(this, QStringLiteral("MESSAGE_DATAEXISTS"), QMessageBox::Critical);
            return;
        }
        m_lines.steps = PmTasks::loadSteps(dm->adocon, taskNo());
    }
    clearStepInputs();
    showLines();
}

void TFrmPMTaskMaintain::btnDeleteStepClick()
{
    // The current grid row indexes m_lines.steps directly, since showLines fills the grid in list
    // order; with no selection the row is -1 and nothing happens.
    const int row = ui->grdSteps->currentRow();
    if (row < 0 || row >= m_lines.steps.size())
        return;
    // Without ShowMessage no confirmation can be asked, so nothing is deleted.
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETODELETERECORD")))
        return;
    if (m_keepLines) {
        m_lines.steps.removeAt(row);
    } else {
        try {
            // A stored step is deleted by its id, not by its sequence.
            PmTasks::deleteStep(dm->adocon, m_lines.steps.at(row).id);
        } catch (const DbError &e) {
            showDbError(e.text());
            return;
        }
        m_lines.steps = PmTasks::loadSteps(dm->adocon, taskNo());
    }
    // Clearing the inputs also drops a picked step, which may be the row just removed.
    clearStepInputs();
    showLines();
}

void TFrmPMTaskMaintain::grdStepsDblClick(int row)
{
    // Ignored while the step inputs are disabled, as for a new task on the edit form; btnAddStep's
    // enabled state stands for the whole step input area set in LoadTask.
    if (row < 0 || row >= m_lines.steps.size() || !ui->btnAddStep->isEnabled())
        return;
    const PmTasks::Step &s = m_lines.steps.at(row);
    ui->edtSqNo->setText(QString::number(s.seq));
    // The sequence is locked so the edit can only replace this same step.
    ui->edtSqNo->setReadOnly(true);
    ui->memTaskDesc->setPlainText(s.desc);
    m_stepPicked = true;
}

// ------------------------------------------------------------------ assignees

void TFrmPMTaskMaintain::btnAddEmployeeClick()
{
    // Only a key that matches a picker line is accepted, so typed text that names no employee gets
    // the hint.
    const QString employee = pickedKey(ui->rcmbEmployee);
    if (employee.isEmpty()) {
        hint("MESSAGE_PLEASEINPURTEMPLOYEE", ui->rcmbEmployee);
        return;
    }
    if (m_keepLines) {
        if (PmTasks::indexOfAssignee(m_lines.assignees, employee) >= 0) {
            hint("MESSAGE_DATAHASEXISTS", ui->rcmbEmployee);
            return;
        }
        // The name shown in the grid is the picker's second column on the matching line.
        const int line = ui->rcmbEmployee->ColumnsIndexOf(0, employee);
        m_lines.assignees.append({employee, ui->rcmbEmployee->columnText(line, 1)});
    } else {
        // If the task already has this employee in pm_checklistassignto, the click ends without
        // adding.
        if (KeyExists(QStringLiteral("pm_checklistassignto"), QStringLiteral("ChecklistNo"),
                      SqlStatement("ChecklistNo = :t AND EmployeeNo = :e")
                          .bind(QStringLiteral(":t"), taskNo())
                          .bind(QStringLiteral(":e"), employee)))
            return;
        try {
            PmTasks::addAssignee(dm->adocon, taskNo(), employee);
        } catch (const DbError &e) {
            showDbError(e.text());
            return;
        }
        m_lines.assignees = PmTasks::loadAssignees(dm->adocon, taskNo());
    }
    // The picker is cleared only after a successful add; the early returns keep the choice.
    ui->rcmbEmployee->setCurrentIndex(-1);
    showLines();
}

void TFrmPMTaskMaintain::btnDeleteEmployeeClick()
{
    const int row = ui->grdAssignTo->currentRow();
    if (row < 0 || row >= m_lines.assignees.size())
        return;
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETODELETERECORD")))
        return;
    if (m_keepLines) {
        m_lines.assignees.removeAt(row);
    } else {
        try {
            // A stored assignee is deleted by task number and employee number.
            PmTasks::deleteAssignee(dm->adocon, taskNo(), m_lines.assignees.at(row).employeeNo);
        } catch (const DbError &e) {
            showDbError(e.text());
            return;
        }
        m_lines.assignees = PmTasks::loadAssignees(dm->adocon, taskNo());
    }
    showLines();
}

// ------------------------------------------------------------------ materials

void TFrmPMTaskMaintain::btnAddMaterialClick()
{
    const QString part = pickedKey(ui->rcmbPartNo);
    if (part.isEmpty()) {
        hint("MESSAGE_PLEASEINPURTCORRECTMATERIALS", ui->rcmbPartNo);
        return;
    }
    bool ok = false;
    const int qty = ui->edtQty->text().trimmed().toInt(&ok);
    // The quantity must parse and be above zero; "0" or an empty field gets the hint.
    if (!ok || qty <= 0) {
        hint("MESSAGE_QTYMUSTLARGERTHANZERO", ui->edtQty);
        return;
    }
    if (m_keepLines) {
        if (PmTasks::indexOfMaterial(m_lines.materials, part) >= 0) {
            hint("MESSAGE_DATAHASEXISTS", ui->rcmbPartNo);
            return;
        }
        const int line = ui->rcmbPartNo->ColumnsIndexOf(0, part);
        m_lines.materials.append({part, qty, ui->rcmbPartNo->columnText(line, 1)});
    } else {
        // If po_checklistInv already holds this part for the task, the click ends without adding.
        if (KeyExists(QStringLiteral("po_checklistInv"), QStringLiteral("ChecklistNo"),
                      SqlStatement("ChecklistNo = :t AND PartNo = :p")
                          .bind(QStringLiteral(":t"), taskNo())
                          .bind(QStringLiteral(":p"), part)))
            return;
        try {
            PmTasks::addMaterial(dm->adocon, taskNo(), part, qty);
        } catch (const DbError &e) {
            showDbError(e.text());
            return;
        }
        m_lines.materials = PmTasks::loadMaterials(dm->adocon, taskNo());
    }
    // The part and quantity inputs are reset only after success, so a failed add keeps them for
    // correction.
    ui->rcmbPartNo->setCurrentIndex(-1);
    ui->edtQty->clear();
    showLines();
}

void TFrmPMTaskMaintain::btnDeleteMaterialClick()
{
    const int row = ui->grdMaterials->currentRow();
    if (row < 0 || row >= m_lines.materials.size())
        return;
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETODELETERECORD")))
        return;
    if (m_keepLines) {
        m_lines.materials.removeAt(row);
    } else {
        try {
            PmTasks::deleteMaterial(dm->adocon, taskNo(), m_lines.materials.at(row).partNo);
        } catch (const DbError &e) {
            showDbError(e.text());
            return;
        }
        m_lines.materials = PmTasks::loadMaterials(dm->adocon, taskNo());
    }
    showLines();
}

// ------------------------------------------------------------------ safety instruction

void TFrmPMTaskMaintain::safetyChosen()
{
    // Acts only on changes to a record in edit mode, and never while LoadTask runs.
    if (m_loading || !adoTask->isEditing())
        return;
    const QString no = adoTask->asString(QStringLiteral("SafetyNo"));
    // Clearing the safety number leaves the current description as it is.
    if (no.isEmpty())
        return;
    QSqlQuery q(dm->adocon);
    q.prepare(QStringLiteral("SELECT Safety_Ins_Desc FROM dict_SafetyIns WHERE Safety_Ins_No = :n"));
    q.bindValue(QStringLiteral(":n"), no);
    // An unknown number or a failed query ends without asking anything.
    if (!q.exec() || !q.next())
        return;
    const QString desc = q.value(0).toString();
    // The query is finished before the modal question, so no result stays open while the dialog
    // waits.
    q.finish();
    // The stored description replaces SafetyDesc only if the user agrees; declining keeps whatever
    // text memSafetyDesc holds.
    if (ShowMessage && ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOCOPYSAFETYINSTRUCTION")))
        adoTask->setValue(QStringLiteral("SafetyDesc"), desc);
}

// ------------------------------------------------------------------ saving

void TFrmPMTaskMaintain::btnSaveClick()
{
    // A nonzero result means a required field (number, name or hours) is missing, and the save
    // stops.
    if (CheckRequiredFields(adoTask) != 0)
        return;
    const QString no = taskNo();
    // A new task's number must not already exist in pm_PMChecklist; if it does, focus returns to
    // the number field.
    if (m_new && KeyExists(QStringLiteral("pm_PMChecklist"), QStringLiteral("ChecklistNo"),
                           SqlStatement("ChecklistNo = :no").bind(QStringLiteral(":no"), no))) {
        ui->edtChecklistNo->setFocus();
        return;
    }
    // Add-form path: the header fields are copied out of the dataset and passed to saveNewTask
    // together with all of m_lines.
    if (m_keepLines) {
        PmTasks::TaskHeader task;
        task.checklistNo = no;
        task.name = adoTask->asString(QStringLiteral("CheckListName"));
        task.estimatedLaborHours = adoTask->field(QStringLiteral("EstimatedLaborHours"))->asFloat();
        task.tasks = adoTask->asString(QStringLiteral("Tasks"));
        task.safetyNo = adoTask->asString(QStringLiteral("SafetyNo"));
        task.safetyDesc = adoTask->asString(QStringLiteral("SafetyDesc"));
        try {
            PmTasks::saveNewTask(dm->adocon, task, m_lines);
        } catch (const DbError &e) {
            // On failure the dialog stays open, with the header and lines still on screen.
            ShowErrorAndRollback(e);
            return;
        }
        // saveNewTask has stored the row, so the pending append is cancelled before the dialog
        // closes with accept.
        adoTask->cancel();
        m_savedNo = no;
        ShowSaved();
        accept();
        return;
    }
    // Edit path: SaveRecord stores the header, and reloading by the same number turns a new task
    // into a stored one, with usable lines and a read-only number.
    if (SaveRecord(adoTask, true) != 0)
        return;
    m_savedNo = no;
    LoadTask(no);
}

TFrmPMTaskMaintain_Add::TFrmPMTaskMaintain_Add(QWidget *parent, const QString &checklistNo)
    : TFrmPMTaskMaintain(parent, checklistNo, true)
{
    // The add form gets its own object name, distinct from the edit form's.
    setObjectName(QStringLiteral("FrmPMTaskMaintain_Add"));
}

// Both forms are registered by class name; a missing "key" argument opens a new task as "-1".
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMTaskMaintain"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmPMTaskMaintain(parent,
                                      args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
static const bool registeredAdd =
    FormRegistry::add(QStringLiteral("TFrmPMTaskMaintain_Add"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmPMTaskMaintain_Add(parent,
                                          args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
