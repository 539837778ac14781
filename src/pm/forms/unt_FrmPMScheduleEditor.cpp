/*
 * Edits one row of pm_PMSchedule in one of three layouts (Interval, Special, ByMonth), fixed at
 * construction, which decide the visible controls, new-record defaults, required fields and how
 * dates are derived. LoadSchedule opens the row, or appends a new one for "-1", and sets which
 * boxes are read-only. After that, each user edit reaches fieldChanged, which validates it,
 * recomputes dependent dates through set(), and records the accepted values that restore() falls
 * back to. Extra tasks live in m_extras: a new schedule keeps them in memory until SaveNewSchedule
 * stores them with the row, while a stored schedule writes each one at once. Saving a stored row
 * goes through SaveScheduleUnlessMoved against the state captured at load.
 */
#include "pm/forms/unt_FrmPMScheduleEditor.h"
#include "data/Lookups.h"

#include "pm/forms/unt_FrmPMForesCastList.h"
#include "ui_unt_FrmPMScheduleEditor.h"

#include "data/DbTime.h"
#include "framework/FormOpener.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QSqlQueryModel>

using namespace PmSchedules;

namespace
{

// Case-insensitive match of a field name against an ASCII literal, so "frequency" and "Frequency"
// dispatch the same way in fieldChanged.
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The key of the picker's line whose first column is the typed text; empty when none is.
QString pickedKey(TRColComboBox *picker)
{
    // The typed text is trimmed and matched without regard to case, so " t01 " finds a line "T01".
    // The picker's own column text is returned, so the key keeps the list's spelling rather than
    // the typed one.
    const QString typed = picker->currentText().trimmed();
    if (typed.isEmpty())
        return QString();
    for (int i = 0; i < picker->lineCount(); ++i)
        if (picker->columnText(i, 0).compare(typed, Qt::CaseInsensitive) == 0)
            return picker->columnText(i, 0);
    return QString();
}

// An invalid date gives an empty cell or box. The format is the one btnSaveMultipleClick parses
// back with QDate::fromString, so a start date shown here survives the round trip through
// edtMStartDate.
QString dayText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Only these fields are snapshot by remember(). restore() on any other name would write back
// whatever m_accepted holds for it, which is nothing.
const char *const WatchedFields[] = {"TargetStartDate", "FreqUnits", "Frequency", "PeriodDays", "WeekofMonth",
                                     "DayofWeek",       "YearNew",   "MonthNew",  "NextDate"};

} // namespace

// The form kind and the add-form flag stay fixed for the dialog's life. setupForm builds widgets
// and the dataset but opens no row, so LoadSchedule must be called before the form shows anything.
TPMScheduleEditor::TPMScheduleEditor(QWidget *parent, Form form, bool addForm, const QString &formName)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TPMScheduleEditor>()), m_form(form), m_addForm(addForm)
{
    ui->setupUi(this);
    setObjectName(formName);
    setCaptionSibling(QStringLiteral("FrmPMScheduleEditor"));
    setupForm();
}

TPMScheduleEditor::~TPMScheduleEditor() = default;

void TPMScheduleEditor::setupForm()
{
    // Generation type, frequency unit, day count and actual completion date exist only on the
    // interval layout. The special-date group appears only on Special, and the monthly box only on
    // ByMonth.
    const bool interval = m_form == Form::Interval;
    const bool special = m_form == Form::Special;
    const bool byMonth = m_form == Form::ByMonth;
    ui->grpGenType->setVisible(interval);
    ui->lblFreqUnits->setVisible(interval);
    ui->cmbFreqUnits->setVisible(interval);
    ui->lblDays->setVisible(interval);
    ui->edtDays->setVisible(interval);
    ui->lblActualCompDate->setVisible(interval);
    ui->dtpActualCompDate->setVisible(interval);
    ui->grpSpecial->setVisible(special);
    ui->ckbMonthly->setVisible(byMonth);
    ui->btnNew->hide();
    // Add forms cannot delete. btnNew is hidden on every layout.
    ui->btnDelete->setVisible(!m_addForm);
    // The day count and these dates are only written by the recompute methods. On Special the
    // target start is also derived, by onSpecialChanged from week, weekday, year and month.
    ui->edtDays->setReadOnly(true);
    for (BlankDateEdit *d : {ui->dtpStartDate, ui->dtpTargetCompDate, ui->dtpActualCompDate, ui->dtpNextDate})
        d->setReadOnly(true);
    if (special)
        ui->dtpTargetStartDate->setReadOnly(true);
    // The validators admit 0. A Frequency of 0 is raised to 1 by onFrequencyChanged, and an
    // emptied Frequency or PeriodDays box is refilled by boxLeft.
    for (QLineEdit *e : {ui->edtFrequency, ui->edtPeriodDays, ui->edtTaskSeq})
        e->setValidator(new QIntValidator(0, 9999, e));
    ui->edtYearNew->setValidator(new QIntValidator(0, 9999, ui->edtYearNew));
    // Typing a key is allowed; pickedKey and the bound field turn the typed text into a key.
    for (TRColComboBox *p : {ui->rcmbAssetNo, ui->rcmbLocationNo, ui->rcmbChecklistNo, ui->rcmbTaskNo})
        p->setCanEdit(true);
    ui->rcmbLocationNo->setFocusControl(ui->edtLocationDesc);
    ui->rcmbChecklistNo->setFocusControl(ui->edtCheckListName);
    ui->rcmbTaskNo->setFocusControl(ui->edtTaskName);

    // The column order must match the cells built in showExtras. The grid is view-only; rows
    // change only through the save and delete buttons.
    QTableWidget *g = ui->grdMultiple;
    const QStringList titles{QStringLiteral("Slot"),      QStringLiteral("Task No"),
                             QStringLiteral("Task Seq"),  QStringLiteral("Start Date"),
                             QStringLiteral("Start Seq"), QStringLiteral("Remarks")};
    g->setColumnCount(titles.size());
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);

    // showAssetLocation reads columns 2 and 3 of the asset list's lines, so this lookup must keep
    // the location number and description there.
    FillPickLists({ui->rcmbAssetNo}, Lookups::assetsByLocation(), false);
    FillPickLists({ui->rcmbLocationNo}, Lookups::locations(), false);
    FillPickLists(
        {ui->rcmbChecklistNo},
        SqlStatement("SELECT ChecklistNo, CheckListName, EstimatedLaborHours, Tasks FROM pm_PMChecklist "
                     "ORDER BY ChecklistNo"),
        false);
    FillPickLists({ui->rcmbTaskNo}, Lookups::pmTasks(), false);
    // The task picker starts with no line chosen, so pickedKey returns empty until a task is typed
    // or picked.
    ui->rcmbTaskNo->setCurrentIndex(-1);

    // Owned by the form through its parent. Its fields exist only after the first open, which is
    // why bindFields waits for LoadSchedule.
    adoSchedule = new Dataset(QStringLiteral("adoSchedule"), this);
    adoSchedule->setTable(QStringLiteral("pm_PMSchedule"));
    adoSchedule->setFieldTag(10);
    attachPostError(adoSchedule);
    // Defaults for a fresh row. PMActive -1 is non-zero, so applyLocks treats the new schedule as
    // active. TypePMgen starts as "1" on Interval, "3" on Special and "5" on ByMonth, so
    // LoadSchedule ticks ckbMonthly for a new ByMonth schedule. The first year comes from the
    // server date.
    connect(adoSchedule, &Dataset::newRecord, this, [this](Dataset *d) {
        d->setValue(QStringLiteral("WorkTypeID"), 2);
        d->setValue(QStringLiteral("TypePM"), QStringLiteral("1"));
        d->setValue(QStringLiteral("PMMultiple"), 0);
        d->setValue(QStringLiteral("PMActive"), -1);
        d->setValue(QStringLiteral("Frequency"), 1);
        d->setValue(QStringLiteral("PeriodDays"), 1);
        d->setValue(QStringLiteral("PMCounter"), 1);
        if (m_form == Form::Interval) {
            d->setValue(QStringLiteral("TypePMgen"), QStringLiteral("1"));
        } else if (m_form == Form::Special) {
            d->setValue(QStringLiteral("TypePMgen"), QStringLiteral("3"));
            d->setValue(QStringLiteral("WeekofMonth"), 0);
            d->setValue(QStringLiteral("DayofWeek"), 1);
            d->setValue(QStringLiteral("YearNew"), dm->ServerDate().year());
        } else {
            d->setValue(QStringLiteral("TypePMgen"), QStringLiteral("5"));
        }
    });
    // Every field write goes to fieldChanged. Writes made through set() or restore() are filtered
    // out there by m_busy.
    connect(adoSchedule, &Dataset::fieldChanged, this, &TPMScheduleEditor::fieldChanged);

    connect(ui->rbAsset, &QRadioButton::clicked, this, [this] { objectChosen(true); });
    connect(ui->rbLocation, &QRadioButton::clicked, this, [this] { objectChosen(false); });
    connect(ui->rbSchedule, &QRadioButton::clicked, this, [this] { genTypeChosen(false); });
    connect(ui->rbActual, &QRadioButton::clicked, this, [this] { genTypeChosen(true); });
    connect(ui->ckbMonthly, &QCheckBox::clicked, this, &TPMScheduleEditor::monthlyToggled);
    // editingFinished also fires on focus loss. The modified check keeps a box left unchanged from
    // re-planning, and clearing the flag stops the next leave from running the plan again.
    connect(ui->edtTaskSeq, &QLineEdit::editingFinished, this, [this] {
        if (!ui->edtTaskSeq->text().trimmed().isEmpty() && ui->edtTaskSeq->isModified()) {
            ui->edtTaskSeq->setModified(false);
            PlanExtraTask(true);
        }
    });
    // A box left empty gets its 1 back (while typing it may be empty for a moment).
    for (QLineEdit *e : {ui->edtFrequency, ui->edtPeriodDays})
        e->installEventFilter(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TPMScheduleEditor::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TPMScheduleEditor::btnDeleteClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnSaveMultiple, &QPushButton::clicked, this, &TPMScheduleEditor::btnSaveMultipleClick);
    connect(ui->btnDeleteMultiple, &QPushButton::clicked, this, &TPMScheduleEditor::btnDeleteMultipleClick);
    connect(ui->btnViewSchedule, &QPushButton::clicked, this, &TPMScheduleEditor::btnViewScheduleClick);
    connect(ui->btnViewChange, &QPushButton::clicked, this, &TPMScheduleEditor::btnViewChangeClick);
}

// Runs once, on the first LoadSchedule, because the dataset has no fields before it is opened.
// Interval adds FreqUnits to the required list, and Special adds its four date parts.
void TPMScheduleEditor::bindFields()
{
    struct Label {
        const char *field;
        const char *label;
    };
    const Label labels[] = {{"PMNo", "PM No"},
                            {"PMName", "PM Name"},
                            {"ChecklistNo", "PM Task"},
                            {"WorkTypeID", "Work Type"},
                            {"PMWOTrade", "Work Trade"},
                            {"FreqUnits", "Frequency Unit"},
                            {"Frequency", "Frequency"},
                            {"PeriodDays", "Work Period (Days)"},
                            {"TargetStartDate", "Target Start Date"},
                            {"WeekofMonth", "Week"},
                            {"DayofWeek", "Weekday"},
                            {"YearNew", "First Year"},
                            {"MonthNew", "First Month"}};
    for (const Label &l : labels)
        adoSchedule->field(QLatin1String(l.field))->setDisplayLabel(QLatin1String(l.label));
    QStringList required{QStringLiteral("PMNo"),        QStringLiteral("PMName"),
                         QStringLiteral("ChecklistNo"), QStringLiteral("WorkTypeID"),
                         QStringLiteral("PMWOTrade"),   QStringLiteral("Frequency"),
                         QStringLiteral("PeriodDays"),  QStringLiteral("TargetStartDate")};
    if (m_form == Form::Interval)
        required << QStringLiteral("FreqUnits");
    if (m_form == Form::Special)
        required << QStringLiteral("WeekofMonth") << QStringLiteral("DayofWeek") << QStringLiteral("YearNew")
                 << QStringLiteral("MonthNew");
    adoSchedule->setRequired(required);

    DatasetBinder::of(adoSchedule).bind(ui->edtPMNo, QStringLiteral("PMNo"));
    DatasetBinder::of(adoSchedule).bind(ui->edtPMName, QStringLiteral("PMName"));
    ui->rcmbAssetNo->setDataSource(adoSchedule, QStringLiteral("AssetNo"));
    ui->rcmbLocationNo->setDataSource(adoSchedule, QStringLiteral("PhyLocationNo"));
    ui->rcmbChecklistNo->setDataSource(adoSchedule, QStringLiteral("ChecklistNo"));
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbWorkType, QStringLiteral("WorkTypeID"),
              dm->dictionary(QStringLiteral("ado_dict_worktype")), 0, 1);
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbWorkTrade, QStringLiteral("PMWOTrade"),
              dm->dictionary(QStringLiteral("ado_dict_worktrade")), 0, 1);
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbFreqUnits, QStringLiteral("FreqUnits"),
              dm->dictionary(QStringLiteral("ado_dict_FrequencyUnit")), 0, 1);
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbWeekofMonth, QStringLiteral("WeekofMonth"),
              dm->dictionary(QStringLiteral("ado_dict_week_lag")), 0, 1);
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbDayofWeek, QStringLiteral("DayofWeek"),
              dm->dictionary(QStringLiteral("ado_dict_Day_Lag")), 0, 1);
    DatasetBinder::of(adoSchedule)
        .bind(ui->cmbMonthNew, QStringLiteral("MonthNew"),
              dm->dictionary(QStringLiteral("ado_dict_Month_Lag")), 0, 1);
    DatasetBinder::of(adoSchedule).bind(ui->edtYearNew, QStringLiteral("YearNew"));
    DatasetBinder::of(adoSchedule).bind(ui->edtFrequency, QStringLiteral("Frequency"));
    DatasetBinder::of(adoSchedule).bind(ui->edtPeriodDays, QStringLiteral("PeriodDays"));
    DatasetBinder::of(adoSchedule).bind(ui->edtPMCounter, QStringLiteral("PMCounter"));
    DatasetBinder::of(adoSchedule).bind(ui->ckbPMActive, QStringLiteral("PMActive"));
    DatasetBinder::of(adoSchedule).bind(ui->ckbPMMultiple, QStringLiteral("PMMultiple"));
    DatasetBinder::of(adoSchedule).bind(ui->dtpStartDate, QStringLiteral("StartDate"));
    DatasetBinder::of(adoSchedule).bind(ui->dtpTargetStartDate, QStringLiteral("TargetStartDate"));
    DatasetBinder::of(adoSchedule).bind(ui->dtpTargetCompDate, QStringLiteral("TargetCompDate"));
    DatasetBinder::of(adoSchedule).bind(ui->dtpNextDate, QStringLiteral("NextDate"));
    DatasetBinder::of(adoSchedule).bind(ui->dtpActualCompDate, QStringLiteral("ActualCompDate"));
}

// ------------------------------------------------------------------ loading

void TPMScheduleEditor::LoadSchedule(const QString &pmNo)
{
    // Keeps fieldChanged and the radio and checkbox handlers quiet while the row is replaced and
    // newRecord fills the defaults.
    m_loading = true;
    m_new = pmNo == QLatin1String("-1");
    // Empty fields mean the dataset was never opened, so bindings are made only on the first load
    // and reused afterwards.
    const bool first = adoSchedule->fields().empty();
    adoSchedule->close();
    adoSchedule->setSelect(
        SqlStatement("SELECT * FROM PM_PMSchedule WHERE PMNo = :no").bind(QStringLiteral(":no"), pmNo));
    adoSchedule->open();
    if (first)
        bindFields();
    // Appending fires newRecord, which supplies the layout's defaults before the radio states
    // below are read.
    if (m_new)
        AppendRecord(adoSchedule);
    ui->PageControl1->setCurrentWidget(ui->tsSchedule);
    ui->edtPMNo->setReadOnly(!m_new);

    // Any TypePM other than "2" counts as an asset, an empty value included. TypePMgen "2" is the
    // actual-based kind, and "5" ticks the monthly box.
    const bool asset = str("TypePM") != QLatin1String("2");
    ui->rbAsset->setChecked(asset);
    ui->rbLocation->setChecked(!asset);
    ui->rbSchedule->setChecked(str("TypePMgen") != QLatin1String("2"));
    ui->rbActual->setChecked(str("TypePMgen") == QLatin1String("2"));
    ui->ckbMonthly->setChecked(str("TypePMgen") == QLatin1String("5"));
    // The generation type can be chosen only for a new row, and activity can be toggled only for a
    // stored one.
    ui->grpGenType->setEnabled(m_new);
    ui->ckbPMActive->setEnabled(!m_new);

    // A kind-2 schedule's first target start is history once a work order refers to it; the add
    // forms never retarget a stored schedule.
    m_targetLocked = false;
    // hasWorkOrders is queried only for an interval kind-2 row opened in the edit form. Add forms
    // lock every stored row without asking the database.
    if (!m_new) {
        if (m_addForm)
            m_targetLocked = true;
        else if (m_form == Form::Interval && str("TypePMgen") == QLatin1String("2"))
            m_targetLocked = hasWorkOrders(dm->adocon, pmNo);
    }
    ui->dtpTargetStartDate->setReadOnly(m_form == Form::Special || m_targetLocked);
    // NextDate is editable only on the interval edit form, for a stored kind-2 row that already
    // has a next date. onNextDateChanged checks this same read-only state.
    ui->dtpNextDate->setReadOnly(!(m_form == Form::Interval && !m_addForm && !m_new &&
                                   str("TypePMgen") == QLatin1String("2") && !date("NextDate").isNull()));

    // m_loadedState is the baseline that btnSaveClick hands to SaveScheduleUnlessMoved, to detect
    // a schedule that changed after this load.
    m_extras = m_new ? QVector<ExtraTask>() : loadExtraTasks(dm->adocon, pmNo);
    m_loadedState = m_new ? MovedState() : movedState(dm->adocon, pmNo);
    // New slots take max(m_slotCounter, m_nextFreeSlot); the counter restarts at 2 on each load.
    m_nextFreeSlot = PmSchedules::nextFreeSlot(m_extras);
    m_slotCounter = 2;
    showExtras();
    clearExtraInputs();
    showAssetLocation();
    // Loading ends before the recomputation, so the day count and locks reflect the loaded row.
    // remember() comes last, so m_accepted holds the loaded values as the fallback for the first
    // rejected edit.
    m_loading = false;
    recomputeDays();
    applyLocks();
    remember();
}

// ------------------------------------------------------------------ helpers

QString TPMScheduleEditor::str(const char *field) const
{
    return adoSchedule->asString(QLatin1String(field));
}

int TPMScheduleEditor::num(const char *field) const
{
    // The integer value is narrowed to int.
    return int(adoSchedule->field(QLatin1String(field))->asInteger());
}

QDate TPMScheduleEditor::date(const char *field) const
{
    return adoSchedule->field(QLatin1String(field))->asDate();
}

// Opens the row for editing when needed. An equal value, or null over null, writes nothing. m_busy
// is saved and put back rather than cleared, so a set() inside another busy section stays silent.
// Because fieldChanged ignores busy writes, callers must run the follow-up recomputation
// themselves.
void TPMScheduleEditor::set(const char *field, const QVariant &value)
{
    if (!adoSchedule->isEditing())
        adoSchedule->edit();
    DatasetField *f = adoSchedule->field(QLatin1String(field));
    if (f->value() == value || (f->isNull() && value.isNull()))
        return;
    const bool wasBusy = m_busy;
    m_busy = true;
    // Dates are stored as a midnight QDateTime, and an invalid QDate is stored as null.
    if (value.metaType().id() == QMetaType::QDate)
        f->setValue(value.toDate().isValid() ? QVariant(QDateTime(value.toDate(), QTime(0, 0))) : QVariant());
    else
        f->setValue(value);
    m_busy = wasBusy;
}

int TPMScheduleEditor::days() const
{
    // Outside the interval layout this is 0. onPeriodChanged relies on that to skip its limit, and
    // recomputeStartDate never calls it there.
    return m_form == Form::Interval ? intervalDays(num("FreqUnits"), num("Frequency")) : 0;
}

void TPMScheduleEditor::hint(const char *key, QWidget *focus)
{
    // Without a message service nothing is shown, but focus still moves to the given widget.
    if (ShowMessage)
        ShowMessage->show(this, QLatin1String(key), QMessageBox::Critical);
    if (focus)
        focus->setFocus();
}

void TPMScheduleEditor::remember()
{
    // Snapshot of the watched fields, taken after load and after every handled change. It is also
    // what onSpecialChanged compares with to skip unchanged values.
    for (const char *f : WatchedFields)
        m_accepted.insert(QLatin1String(f), adoSchedule->value(QLatin1String(f)));
}

void TPMScheduleEditor::restore(const QString &field)
{
    // Writes directly under m_busy, so putting an old value back triggers no rule.
    const bool wasBusy = m_busy;
    m_busy = true;
    adoSchedule->field(field)->setValue(m_accepted.value(field));
    m_busy = wasBusy;
}

bool TPMScheduleEditor::CheckAgainstLastGeneration(const QDate &d, bool isNextDate)
{
    // The last generated-to date is read from the database on every call, never cached. The
    // message depends on whether a next date or a target start was checked.
    if (passesLastGeneration(d, lastGeneratedToDate(dm->adocon)))
        return true;
    hint(isNextDate ? "MESSAGE_NEXTDATEISBELOW" : "MESSAGE_TARGETSTARTDATEISBELOW");
    return false;
}

// ------------------------------------------------------------------ field rules

void TPMScheduleEditor::fieldChanged(DatasetField *f)
{
    // Ignores changes made while loading, changes written by the form itself, and changes when the
    // row is not being edited.
    if (m_loading || m_busy || !adoSchedule->isEditing())
        return;
    const QString &n = f->name();
    try {
        if (same(n, "TargetStartDate"))
            onTargetStartChanged();
        else if (same(n, "FreqUnits") || same(n, "Frequency"))
            onFrequencyChanged(f);
        else if (same(n, "PeriodDays"))
            onPeriodChanged();
        else if (same(n, "WeekofMonth") || same(n, "DayofWeek") || same(n, "YearNew") || same(n, "MonthNew"))
            onSpecialChanged(f);
        else if (same(n, "NextDate"))
            onNextDateChanged();
        else if (same(n, "PMActive"))
            applyLocks();
        else if (same(n, "PMMultiple"))
            applyLocks();
        else if (same(n, "AssetNo"))
            showAssetLocation();
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // Runs after rejections too, so a value put back by restore() becomes the accepted one again.
    // After a database error, the snapshot records whatever the rollback left.
    remember();
}

void TPMScheduleEditor::onTargetStartChanged()
{
    const QDate ts = date("TargetStartDate");
    // An empty target start skips the check but still recomputes, so the derived dates are cleared
    // along with it.
    if (ts.isValid() && !CheckAgainstLastGeneration(ts, false)) {
        restore(QStringLiteral("TargetStartDate"));
        ui->dtpTargetStartDate->setFocus();
        return;
    }
    recomputeCompletion();
    recomputeNextDate();
    recomputeStartDate();
}

void TPMScheduleEditor::onFrequencyChanged(DatasetField *f)
{
    // A frequency below 1 would never move the schedule on: every form takes 1 at least.
    if (same(f->name(), "Frequency") && !f->isNull() && f->asInteger() <= 0) {
        set("Frequency", 1);
        if (m_form != Form::Interval)
            ui->edtFrequency->setFocus();
    }
    recomputeDays();
    recomputeNextDate();
    recomputeStartDate();
}

bool TPMScheduleEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus loss on the two number boxes is handled here; every event still goes on to the
    // base filter.
    if (event->type() == QEvent::FocusOut && (watched == ui->edtFrequency || watched == ui->edtPeriodDays))
        boxLeft(static_cast<QLineEdit *>(watched));
    return TFrmFrmAncestor::eventFilter(watched, event);
}

void TPMScheduleEditor::boxLeft(QLineEdit *box)
{
    if (m_loading || !adoSchedule->isEditing())
        return;
    const bool frequency = box == ui->edtFrequency;
    // Only Frequency, and PeriodDays on ByMonth, are refilled. On other layouts an emptied
    // PeriodDays stays null until CheckRequiredFields catches it.
    if (!frequency && m_form != Form::ByMonth)
        return;
    const char *field = frequency ? "Frequency" : "PeriodDays";
    // Acts only on an emptied box. The handler is called directly because set() is silent, and
    // remember() records the refilled 1.
    if (!adoSchedule->field(QLatin1String(field))->isNull())
        return;
    set(field, 1);
    if (frequency)
        onFrequencyChanged(adoSchedule->field(QLatin1String(field)));
    else
        onPeriodChanged();
    remember();
}

void TPMScheduleEditor::onPeriodChanged()
{
    DatasetField *f = adoSchedule->field(QStringLiteral("PeriodDays"));
    // ByMonth caps the period at 30 days without a message: 31 becomes 1 and focus returns to the
    // box.
    if (m_form == Form::ByMonth && !f->isNull() && f->asInteger() > 30) {
        set("PeriodDays", 1);
        ui->edtPeriodDays->setFocus();
    } else if (m_form == Form::Interval && !f->isNull() && days() > 0 && f->asInteger() > days()) {
        hint("MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS", ui->edtPeriodDays);
        set("PeriodDays", 1);
    }
    recomputeCompletion();
}

void TPMScheduleEditor::onSpecialChanged(DatasetField *f)
{
    // Re-entering the value already accepted does nothing, so the target start is not cleared for
    // an edit that changed nothing.
    if (m_form != Form::Special || m_accepted.value(f->name()) == f->value())
        return;
    const QDate old = date("TargetStartDate");
    set("TargetStartDate", QDate());
    const bool complete = !adoSchedule->field(QStringLiteral("WeekofMonth"))->isNull() &&
                          !adoSchedule->field(QStringLiteral("DayofWeek"))->isNull() &&
                          !adoSchedule->field(QStringLiteral("YearNew"))->isNull() &&
                          !adoSchedule->field(QStringLiteral("MonthNew"))->isNull();
    if (complete) {
        // Built from year, month, weekday and week number. A date below the last generation puts
        // back both the changed part and the previous target start.
        const QDate ts =
            NthWeekdayOfMonth(num("YearNew"), num("MonthNew"), num("DayofWeek"), num("WeekofMonth"));
        if (!CheckAgainstLastGeneration(ts, false)) {
            restore(f->name());
            set("TargetStartDate", old);
            if (QWidget *w = DatasetBinder::widgetShowing(f))
                w->setFocus();
            return;
        }
        set("TargetStartDate", ts);
        set("StartDate", ts);
    }
    recomputeCompletion();
    recomputeNextDate();
}

void TPMScheduleEditor::onNextDateChanged()
{
    // Applies only while the box is editable, under the conditions set in LoadSchedule.
    if (m_form != Form::Interval || ui->dtpNextDate->isReadOnly())
        return;
    const QDate next = date("NextDate");
    // A cleared next date is refused with the same message as one below the last generation, then
    // the accepted value is put back.
    if (!next.isValid() || !CheckAgainstLastGeneration(next, true)) {
        if (!next.isValid())
            hint("MESSAGE_NEXTDATEISBELOW");
        restore(QStringLiteral("NextDate"));
        ui->dtpNextDate->setFocus();
    }
}

void TPMScheduleEditor::recomputeDays()
{
    if (m_form == Form::Interval)
        ui->edtDays->setText(QString::number(days()));
}

void TPMScheduleEditor::recomputeCompletion()
{
    const DatasetField *p = adoSchedule->field(QStringLiteral("PeriodDays"));
    // A null period counts as 0 days.
    const int period = p->isNull() ? 0 : int(p->asInteger());
    set("TargetCompDate", targetCompletion(str("TypePMgen"), date("TargetStartDate"), period));
}

void TPMScheduleEditor::recomputeNextDate()
{
    const QDate ts = date("TargetStartDate");
    switch (m_form) {
    case Form::Interval:
        // For the actual-based kind the next date is left as stored or typed; genTypeChosen clears
        // it when that kind is chosen.
        if (str("TypePMgen") != QLatin1String("2"))
            set("NextDate", nextDateInterval(ts, days()));
        break;
    case Form::Special:
        set("NextDate", adoSchedule->field(QStringLiteral("Frequency"))->isNull()
                            ? QDate()
                            : nextDateSpecial(ts, num("Frequency"), num("DayofWeek"), num("WeekofMonth")));
        break;
    case Form::ByMonth:
        set("NextDate", nextDateByMonth(ts, num("Frequency")));
        break;
    }
}

void TPMScheduleEditor::recomputeStartDate()
{
    const QDate ts = date("TargetStartDate");
    if (m_form == Form::Interval) {
        // Only a new interval row moves its start date back by the cycle: a target start on day 10
        // with days() 7 gives a start on day 3. A stored interval row keeps its start date.
        if (m_new)
            set("StartDate", ts.isValid() ? ts.addDays(-days()) : QDate());
    } else if (m_form == Form::ByMonth) {
        set("StartDate", ts);
    }
}

void TPMScheduleEditor::objectChosen(bool asset)
{
    if (m_loading)
        return;
    set("TypePM", asset ? QStringLiteral("1") : QStringLiteral("2"));
    set("AssetNo", QVariant());
    set("PhyLocationNo", QVariant());
    ui->rcmbAssetNo->showBoundField();
    ui->rcmbLocationNo->showBoundField();
    showAssetLocation();
    applyLocks();
}

void TPMScheduleEditor::genTypeChosen(bool actual)
{
    if (m_loading)
        return;
    set("TypePMgen", actual ? QStringLiteral("2") : QStringLiteral("1"));
    // Choosing actual clears the next date, so it must then be typed once the row is stored.
    if (actual)
        set("NextDate", QDate());
    else
        recomputeNextDate();
}

void TPMScheduleEditor::monthlyToggled(bool monthly)
{
    if (m_loading)
        return;
    set("TypePMgen", monthly ? QStringLiteral("5") : QStringLiteral("4"));
    applyLocks();
    recomputeCompletion();
    recomputeNextDate();
}

void TPMScheduleEditor::showAssetLocation()
{
    const QString asset = str("AssetNo");
    QString locNo, locDesc;
    // A linear, case-insensitive search of the asset list. If no asset is set or none matches,
    // both boxes are cleared.
    for (int i = 0; !asset.isEmpty() && i < ui->rcmbAssetNo->lineCount(); ++i)
        if (ui->rcmbAssetNo->columnText(i, 0).compare(asset, Qt::CaseInsensitive) == 0) {
            locNo = ui->rcmbAssetNo->columnText(i, 2);
            locDesc = ui->rcmbAssetNo->columnText(i, 3);
            break;
        }
    ui->edtAssetLocationNo->setText(locNo);
    ui->edtAssetLocationDesc->setText(locDesc);
}

// An inactive schedule is locked until it is made active again.
void TPMScheduleEditor::applyLocks()
{
    const bool active = num("PMActive") != 0;
    const bool asset = str("TypePM") != QLatin1String("2");
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->edtPMName, ui->cmbWorkTrade, ui->rbAsset, ui->rbLocation, ui->rcmbChecklistNo,
             ui->cmbFreqUnits, ui->edtFrequency, ui->ckbPMMultiple, ui->btnViewSchedule})
        w->setEnabled(active);
    // The picker for the kind not chosen is always disabled. The extra-task tab opens only for an
    // active row with PMMultiple set.
    ui->rcmbAssetNo->setEnabled(active && asset);
    ui->rcmbLocationNo->setEnabled(active && !asset);
    ui->edtPeriodDays->setEnabled(active);
    ui->edtPeriodDays->setReadOnly(m_form == Form::ByMonth && str("TypePMgen") == QLatin1String("5"));
    ui->PageControl1->setTabEnabled(ui->PageControl1->indexOf(ui->tsMultiple),
                                    active && num("PMMultiple") != 0);
}

// ------------------------------------------------------------------ extra tasks

void TPMScheduleEditor::showExtras()
{
    // The whole grid is rebuilt from m_extras each time, one row per task, in the column order set
    // up in setupForm.
    QTableWidget *g = ui->grdMultiple;
    g->setRowCount(m_extras.size());
    for (int r = 0; r < m_extras.size(); ++r) {
        const ExtraTask &t = m_extras.at(r);
        const QStringList cells{QString::number(t.slot),       t.taskNo,
                                QString::number(t.seq),        dayText(t.startDate),
                                QString::number(t.startCount), t.remarks};
        for (int c = 0; c < cells.size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

void TPMScheduleEditor::clearExtraInputs()
{
    // The index is reset and the edit text cleared, so pickedKey finds nothing until a task is
    // entered again.
    ui->rcmbTaskNo->setCurrentIndex(-1);
    ui->rcmbTaskNo->setEditText(QString());
    ui->edtTaskName->clear();
    ui->edtTaskSeq->clear();
    ui->edtMStartDate->clear();
    ui->edtMStartSeq->clear();
    ui->edtMDescription->clear();
}

bool TPMScheduleEditor::PlanExtraTask(bool show)
{
    PlanInput in;
    in.form = m_form;
    in.kind = str("TypePMgen");
    const QString seqText = ui->edtTaskSeq->text().trimmed();
    in.seq = seqText.isEmpty() ? 0 : seqText.toInt();
    // For a positive sequence on Special or ByMonth, all required fields must be filled before
    // planning; CheckRequiredFields reports what is missing.
    if (in.seq > 0 && m_form != Form::Interval && CheckRequiredFields(adoSchedule) != 0)
        return false;
    in.targetStart = date("TargetStartDate");
    in.nextDate = date("NextDate");
    in.days = days();
    in.frequency = num("Frequency");
    in.dayOfWeek = num("DayofWeek");
    in.weekOfMonth = num("WeekofMonth");
    // A null counter plans as 1. maxExistingSeq is the highest sequence among the tasks already
    // listed.
    in.pmCounter = adoSchedule->field(QStringLiteral("PMCounter"))->isNull() ? 1 : num("PMCounter");
    for (const ExtraTask &t : m_extras)
        in.maxExistingSeq = qMax(in.maxExistingSeq, t.seq);
    const Plan plan = PmSchedules::PlanExtraTask(in);
    // When shown from the sequence box, a valid start fills the two start boxes even if the plan
    // is then refused.
    if (show && plan.startDate.isValid()) {
        ui->edtMStartDate->setText(dayText(plan.startDate));
        ui->edtMStartSeq->setText(QString::number(plan.startCount));
    }
    if (!plan.ok()) {
        hint(plan.errorKey.toLatin1().constData(), ui->edtTaskSeq);
        return false;
    }
    // When saving, the start boxes are filled only if the start sequence is empty, so a start
    // typed by the user or picked in the forecast is kept.
    if (!show && ui->edtMStartSeq->text().trimmed().isEmpty()) {
        ui->edtMStartDate->setText(dayText(plan.startDate));
        ui->edtMStartSeq->setText(QString::number(plan.startCount));
    }
    return true;
}

void TPMScheduleEditor::btnSaveMultipleClick()
{
    const QString task = pickedKey(ui->rcmbTaskNo);
    if (task.isEmpty()) {
        hint("MESSAGE_PLEASEINPUTTASKNO", ui->rcmbTaskNo);
        return;
    }
    if (!PlanExtraTask(false))
        return;
    // Sequences 0 and 1 are refused here, although openForecast accepts 1.
    const int seq = ui->edtTaskSeq->text().trimmed().toInt();
    if (seq <= 1) {
        hint("MESSAGE_PLEASEINPUTTASKSEQ", ui->edtTaskSeq);
        return;
    }
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    ExtraTask t;
    t.taskNo = task;
    t.seq = seq;
    // Text that is not yyyy-MM-dd gives an invalid start date; an empty start sequence gives 0.
    t.startDate = QDate::fromString(ui->edtMStartDate->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    t.startCount = ui->edtMStartSeq->text().trimmed().toInt();
    t.remarks = ui->edtMDescription->text();
    // With m_slotCounter 3 and m_nextFreeSlot 2, the task gets slot 3 and the counter moves to 4.
    t.slot = qMax(m_slotCounter, m_nextFreeSlot);
    // A new schedule keeps the task in memory for SaveNewSchedule. A stored one inserts it now and
    // reloads the list, so the grid shows the stored rows. On a database error the inputs are left
    // as typed.
    if (m_new) {
        m_extras.append(t);
    } else {
        try {
            insertExtraTask(dm->adocon, str("PMNo"), t);
            m_extras = loadExtraTasks(dm->adocon, str("PMNo"));
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
    }
    ++m_slotCounter;
    showExtras();
    clearExtraInputs();
}

void TPMScheduleEditor::btnDeleteMultipleClick()
{
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_MULTIPLEPMWILLBEDELETED")))
        return;
    // A stored schedule loses its extra tasks in the database before the list is cleared. A new
    // one only drops the ones in memory, and slot numbering restarts at 2.
    if (!m_new) {
        try {
            deleteExtraTasks(dm->adocon, str("PMNo"));
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
    }
    m_extras.clear();
    m_nextFreeSlot = 2;
    m_slotCounter = 2;
    showExtras();
}

void TPMScheduleEditor::openForecast(int mode)
{
    // Required fields must be complete for both modes. Mode 2 also needs a task and a positive
    // sequence as the candidate to try.
    if (CheckRequiredFields(adoSchedule) != 0)
        return;
    const QString task = pickedKey(ui->rcmbTaskNo);
    const int seq = ui->edtTaskSeq->text().trimmed().toInt();
    if (mode == 2) {
        if (task.isEmpty()) {
            hint("MESSAGE_PLEASEINPUTTASKNO", ui->rcmbTaskNo);
            return;
        }
        if (seq <= 0) {
            hint("MESSAGE_PLEASEINPUTTASKSEQLARGERZERO", ui->edtTaskSeq);
            return;
        }
    }
    ForecastInput in;
    in.kind = str("TypePMgen");
    // The interval passed is days() on Interval and Frequency otherwise. The actual-based kind
    // starts from its next date when one is set.
    in.interval = m_form == Form::Interval ? days() : num("Frequency");
    in.mainTask = str("ChecklistNo");
    in.pmCounter = num("PMCounter") > 0 ? num("PMCounter") : 1;
    in.firstDate = date("TargetStartDate");
    if (in.kind == QLatin1String("2") && date("NextDate").isValid())
        in.firstDate = date("NextDate");
    in.weekOfMonth = num("WeekofMonth");
    in.dayOfWeek = num("DayofWeek");
    in.extras = m_extras;
    in.candidateTask = task;
    in.candidateSeq = seq;
    in.candidateStart = ui->edtMStartSeq->text().trimmed().toInt();
    in.nextFreeSlot = m_nextFreeSlot;
    auto *form = new TFrmPMForesCastList(this, in, mode, str("PMNo"), str("PMName"));
    // When the forecast closes, a positive picked count copies its date and count into the start
    // boxes. m_nextFreeSlot is taken from the forecast form every time, with or without a pick.
    FormOpener::run(this, form, [this](QDialog *d) {
        auto *f = static_cast<TFrmPMForesCastList *>(d);
        if (f->pickedCount() > 0) {
            ui->edtMStartDate->setText(dayText(f->pickedDate()));
            ui->edtMStartSeq->setText(QString::number(f->pickedCount()));
        }
        m_nextFreeSlot = f->nextFreeSlot();
    });
}

void TPMScheduleEditor::btnViewScheduleClick()
{
    openForecast(1);
}

void TPMScheduleEditor::btnViewChangeClick()
{
    openForecast(2);
}

// ------------------------------------------------------------------ saving

void TPMScheduleEditor::btnSaveClick()
{
    // Checks run in this order: the key for the chosen kind, the new target start against the last
    // generation, required fields, a duplicate PM number, then the interval period limit. The
    // first failure stops the save with the row still being edited.
    const bool asset = str("TypePM") != QLatin1String("2");
    if (asset && str("AssetNo").isEmpty()) {
        hint("MESSAGE_PLEASEINPUTASSETNO", ui->rcmbAssetNo);
        return;
    }
    if (!asset && str("PhyLocationNo").isEmpty()) {
        hint("MESSAGE_PLEASEINPUTLOCATIONNO", ui->rcmbLocationNo);
        return;
    }
    try {
        if (m_new && !date("TargetStartDate").isNull() &&
            !CheckAgainstLastGeneration(date("TargetStartDate"), false)) {
            (m_form == Form::Special ? static_cast<QWidget *>(ui->edtYearNew) : ui->dtpTargetStartDate)
                ->setFocus();
            return;
        }
        if (CheckRequiredFields(adoSchedule) != 0)
            return;
        const QString pmNo = str("PMNo");
        if (m_new && KeyExists(QStringLiteral("PM_PMSchedule"), QStringLiteral("PMNo"),
                               SqlStatement("PMNo = :no").bind(QStringLiteral(":no"), pmNo))) {
            ui->edtPMNo->setFocus();
            return;
        }
        // Unlike onPeriodChanged, this compares even when days() is 0, so any positive period
        // fails then.
        if (m_form == Form::Interval && num("PeriodDays") > days()) {
            hint("MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS", ui->edtPeriodDays);
            return;
        }
        if (!m_new) {
            // The save runs only if the stored schedule still matches m_loadedState. On success
            // the row is reloaded, which takes a new baseline. On MovedMeanwhile the edits stay
            // unsaved in the form. Any other outcome returns with nothing shown here.
            const SaveOutcome outcome = SaveScheduleUnlessMoved(
                dm->adocon, pmNo, m_loadedState, [this] { return SaveRecord(adoSchedule, false) == 0; });
            if (outcome == SaveOutcome::MovedMeanwhile) {
                hint("MESSAGE_PMSCHEDULE_MOVEDMEANWHILE");
                return;
            }
            if (outcome == SaveOutcome::Saved) {
                ShowSaved();
                m_savedNo = pmNo;
                LoadSchedule(pmNo);
            }
            return;
        }
        // The row and the in-memory extra tasks go to SaveNewSchedule together. When it returns
        // false, nothing further is shown here.
        if (!SaveNewSchedule(dm->adocon, pmNo, m_extras,
                             [this] { return SaveRecord(adoSchedule, false) == 0; }))
            return;
        m_savedNo = pmNo;
        ShowSaved();
        // An add form closes after saving. The editor reloads instead, so the same dialog goes on
        // with the stored row and m_new cleared.
        if (m_addForm) {
            accept();
            return;
        }
        LoadSchedule(pmNo);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TPMScheduleEditor::btnDeleteClick()
{
    // Only a stored row can be deleted, and only after confirmation. If the delete fails, the
    // dialog stays open.
    if (m_new || !ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    try {
        deleteSchedule(dm->adocon, str("PMNo"));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    accept();
}
