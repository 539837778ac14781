/*
 * Edits one meter record, either a new meter or an existing one, together with its list of extra
 * tasks. The constructor sets up validators, pick lists and signal links, then calls loadMeter,
 * which fills the widgets from PmMeters::loadMeter or with defaults for a new meter. The chosen
 * type and PM kind are kept in m_meterType and m_pmKind, the accepted target start in
 * m_targetStart, and a new meter's extra tasks in m_extraTasks until the meter itself is added.
 * btnSaveClick builds a record from a copy of m_loaded with the widget values, checks the required
 * fields and PmMeters::checkMeterFields, then calls addMeter or updateMeter. Extra tasks of an
 * existing meter go straight to the database.
 */
#include "pm/forms/unt_FrmPMMetersMaintain.h"

#include "ui_unt_FrmPMMetersMaintain.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

namespace
{
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// Parses like the reading parser: blank or unparseable gives nullopt, and the locale is tried
// before the C locale.
std::optional<double> numberOf(const QLineEdit *e)
{
    const QString text = e->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// There is no locale step; blank text or text that is not an integer gives nullopt.
std::optional<int> intOf(const QLineEdit *e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// An absent value shows as an empty field, not "0".
QString text(const std::optional<double> &v)
{
    return v ? number(*v) : QString();
}

QString text(const std::optional<int> &v)
{
    return v ? QString::number(*v) : QString();
}

// The key of a pick list: the line chosen, or the text typed when it names a line.
QString keyOf(TRColComboBox *box)
{
    return box->currentText().trimmed();
}

// The compare is against column 0 of each line and ignores case, so "abc" matches a line "ABC"; an
// empty box matches no line unless one has an empty key.
bool inList(TRColComboBox *box)
{
    const QString key = keyOf(box);
    for (int i = 0; i < box->lineCount(); ++i)
        if (box->columnText(i, 0).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The result of the lookup is not used; writing the edit text afterwards makes the key show even
// when no line matches, and an empty key blanks the box.
void setKey(TRColComboBox *box, const QString &key)
{
    box->ColumnsIndexOf(0, key);
    box->setEditText(key);
}
} // namespace

// Opens an existing meter; only the _Add subclass passes true.
TFrmPMMetersMaintain::TFrmPMMetersMaintain(QWidget *parent, const QString &meterNo)
    : TFrmPMMetersMaintain(parent, meterNo, false)
{
}

TFrmPMMetersMaintain::TFrmPMMetersMaintain(QWidget *parent, const QString &meterNo, bool isNew)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMMetersMaintain>()), m_meterNo(meterNo),
      m_isNew(isNew)
{
    ui->setupUi(this);
    // All six pick lists accept typed text, which is why inList and the required-field check test
    // the text rather than the index.
    for (TRColComboBox *b : {ui->cboAssetNo, ui->cboPMWOTrade, ui->cboPMLowTaskNo, ui->cboPMUppTaskNo,
                             ui->cboPMIncTaskNo, ui->cboMTaskNo})
        b->setCanEdit(true);
    // The asset list has four columns, matching the query in fillPickers; column 2, LocationNo,
    // feeds edtLocation.
    ui->cboAssetNo->setColumnCount(4);
    for (TRColComboBox *b :
         {ui->cboPMWOTrade, ui->cboPMLowTaskNo, ui->cboPMUppTaskNo, ui->cboPMIncTaskNo, ui->cboMTaskNo})
        b->setColumnCount(2);
    for (QLineEdit *e : {ui->edtLowerlimit, ui->edtUpperLimit, ui->edtStartMeterReading, ui->edtIncFreq,
                         ui->edtLastPMreading, ui->edtIncPMDue}) {
        auto *v = new QDoubleValidator(e);
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
    }
    // The cap of 32767 keeps intervalDays in range: 32767 × 32767 = 1,073,676,289, below the int
    // limit.
    for (QLineEdit *e : {ui->edtFreqUnits, ui->edtFrequency, ui->edtPeriodDays, ui->edtMSeq})
        e->setValidator(new QIntValidator(0, 32767, e));
    ui->lblOpenOrder->setWordWrap(true);
    ui->lblOpenOrder->setVisible(false);
    // These three dates are only ever computed, by recomputeDates.
    for (BlankDateEdit *d : {ui->dtpTargetCompDate, ui->dtpNextDate, ui->dtpStartDate})
        d->setReadOnly(true);
    ui->grdMultiple->addColumn(QStringLiteral("MTaskNo"), QStringLiteral("Task No"));
    ui->grdMultiple->addColumn(QStringLiteral("MSeq"), QStringLiteral("Sequence"));
    ui->grdMultiple->addColumn(QStringLiteral("NextDate"), QStringLiteral("Next Date"));
    ui->grdMultiple->addColumn(QStringLiteral("MDescription"), QStringLiteral("Remarks"));
    ui->grdMultiple->addColumn(QStringLiteral("FreqDays"), QStringLiteral("Frequency Days"));

    fillPickers();

    // clicked fires only on user action, so the lambdas pass clear=true; setMeterType ignores such
    // calls for an existing meter.
    connect(ui->rbThreshold, &QRadioButton::clicked, this,
            [this] { setMeterType(PmMeters::Threshold, true); });
    connect(ui->rbIncremental, &QRadioButton::clicked, this,
            [this] { setMeterType(PmMeters::Incremental, true); });
    connect(ui->rbActualPM, &QRadioButton::clicked, this, [this] { setPMKind(PmMeters::ActualPM); });
    connect(ui->rbScheduledPM, &QRadioButton::clicked, this, [this] { setPMKind(PmMeters::ScheduledPM); });
    connect(ui->ckbTimeBased, &QCheckBox::clicked, this, &TFrmPMMetersMaintain::timeBasedChanged);
    // Any change to units, frequency, period or target start refreshes the derived dates and the
    // day count.
    for (QLineEdit *e : {ui->edtFreqUnits, ui->edtFrequency, ui->edtPeriodDays})
        connect(e, &QLineEdit::textChanged, this, &TFrmPMMetersMaintain::recomputeDates);
    connect(ui->dtpTargetStartDate, &QDateTimeEdit::dateChanged, this, &TFrmPMMetersMaintain::recomputeDates);
    connect(ui->dtpTargetStartDate, &QDateTimeEdit::editingFinished, this,
            &TFrmPMMetersMaintain::targetStartExit);
    for (QLineEdit *e : {ui->edtStartMeterReading, ui->edtIncFreq})
        connect(e, &QLineEdit::textChanged, this, &TFrmPMMetersMaintain::incrementalChanged);
    connect(ui->cboAssetNo, &QComboBox::currentTextChanged, this, [this] {
        // The location is column 2 of the line whose key matches the text; with no match the
        // location is blanked.
        const int line = ui->cboAssetNo->ColumnsIndexOf(0, keyOf(ui->cboAssetNo));
        ui->edtLocation->setText(line < 0 ? QString() : ui->cboAssetNo->columnText(line, 2));
    });
    connect(ui->edtMSeq, &QLineEdit::editingFinished, this, [this] { edtMSeqExit(); });
    connect(ui->btnSaveMultiple, &QPushButton::clicked, this, &TFrmPMMetersMaintain::btnSaveMultipleClick);
    connect(ui->btnDeleteMultiple, &QPushButton::clicked, this,
            &TFrmPMMetersMaintain::btnDeleteMultipleClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmPMMetersMaintain::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The links are made before loading, so the setText calls in loadMeter already fire
    // recomputeDates; for an existing meter incrementalChanged returns early.
    loadMeter();
}

TFrmPMMetersMaintain::~TFrmPMMetersMaintain() = default;

void TFrmPMMetersMaintain::fillPickers()
{
    FillPickLists({ui->cboAssetNo},
                  SqlStatement("SELECT AssetNumber, AssetDescription, a.LocationNo, b.LocationDescription "
                               "FROM base_Assets a LEFT JOIN dict_location b ON a.LocationNo = b.LocationNo "
                               "ORDER BY AssetNumber"),
                  false);
    FillPickLists({ui->cboPMWOTrade},
                  SqlStatement("SELECT WorkTradeID, WorkTrade FROM dict_worktrade ORDER BY WorkTradeID"),
                  false);
    // The four checklist boxes share one query and are filled together.
    FillPickLists({ui->cboPMLowTaskNo, ui->cboPMUppTaskNo, ui->cboPMIncTaskNo, ui->cboMTaskNo},
                  SqlStatement("SELECT ChecklistNo, CheckListName FROM pm_PMChecklist ORDER BY ChecklistNo"),
                  false);
}

void TFrmPMMetersMaintain::loadMeter()
{
    if (m_isNew) {
        // A new meter starts incremental, actual PM, active and not time-based; the active box is
        // disabled because a new meter cannot start inactive.
        m_loaded = PmMeters::MeterRecord();
        ui->edtMeterNo->setReadOnly(false);
        ui->rbIncremental->setChecked(true);
        ui->rbActualPM->setChecked(true);
        ui->ckbPMActive->setChecked(true);
        ui->ckbPMActive->setEnabled(false);
        ui->ckbTimeBased->setChecked(false);
        for (TRColComboBox *b : {ui->cboAssetNo, ui->cboPMWOTrade, ui->cboPMLowTaskNo, ui->cboPMUppTaskNo,
                                 ui->cboPMIncTaskNo, ui->cboMTaskNo})
            setKey(b, QString());
        // clear=false only sets the enabled states, so the fields stay empty instead of being
        // zeroed.
        setMeterType(PmMeters::Incremental, false);
        m_pmKind = PmMeters::ActualPM;
        timeBasedChanged(false);
        // A new meter's due reading is computed by incrementalChanged, never typed.
        ui->edtIncPMDue->setReadOnly(true);
        showExtraTasks();
        return;
    }
    std::optional<PmMeters::MeterRecord> m;
    try {
        m = PmMeters::loadMeter(dm->adocon, m_meterNo);
        // The open-order check runs only when a record was found; a database error leaves the form
        // unfilled.
        m_openOrder = m && PmMeters::hasOpenWorkOrder(dm->adocon, m->meterNo);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // A meter that is not found leaves the form empty and shows no message.
    if (!m)
        return;
    m_loaded = *m;
    // The stored spelling of the key replaces the one passed in, which all later queries then use.
    m_meterNo = m->meterNo;
    ui->edtMeterNo->setText(m->meterNo);
    ui->edtMeterNo->setReadOnly(true);
    ui->edtMeterDescription->setText(m->description);
    setKey(ui->cboAssetNo, m->assetNo);
    setKey(ui->cboPMWOTrade, m->trade.isNull() ? QString() : m->trade.toString());
    ui->edtUnits->setText(m->units);
    (m->meterType == PmMeters::Threshold ? ui->rbThreshold : ui->rbIncremental)->setChecked(true);
    (m->pmKind == PmMeters::ActualPM ? ui->rbActualPM : ui->rbScheduledPM)->setChecked(true);
    // clear=false keeps the stored limits and readings that setMeterType would otherwise overwrite
    // with "0".
    setMeterType(m->meterType, false);
    m_pmKind = m->pmKind;
    // Type and PM kind belong to the meter once it exists.
    for (QWidget *w : {static_cast<QWidget *>(ui->grpMeterType), static_cast<QWidget *>(ui->grpPMType)})
        w->setEnabled(false);
    ui->ckbPMActive->setChecked(m->active);
    ui->ckbPMActive->setEnabled(true);
    ui->edtLowerlimit->setText(text(m->lowerLimit));
    ui->edtUpperLimit->setText(text(m->upperLimit));
    setKey(ui->cboPMLowTaskNo, m->lowTask);
    setKey(ui->cboPMUppTaskNo, m->highTask);
    setKey(ui->cboPMIncTaskNo, m->incTask);
    ui->edtStartMeterReading->setText(text(m->startReading));
    ui->edtIncFreq->setText(text(m->increment));
    ui->edtLastPMreading->setText(text(m->lastPMReading));
    ui->edtIncPMDue->setText(text(m->dueReading));
    ui->ckbTimeBased->setChecked(m->timeBased);
    ui->pgcMeter->setTabEnabled(ui->pgcMeter->indexOf(ui->tsTimeBased), m->timeBased);
    ui->edtFreqUnits->setText(text(m->freqUnits));
    ui->edtFrequency->setText(text(m->frequency));
    ui->edtPeriodDays->setText(text(m->periodDays));
    ui->dtpTargetStartDate->setDateValue(m->targetStart);
    // The stored target start becomes the baseline, so targetStartExit accepts it unchanged even
    // when it lies in the past.
    m_targetStart = m->targetStart;
    ui->dtpTargetCompDate->setDateValue(m->targetComp);
    ui->dtpNextDate->setDateValue(m->nextDate);
    ui->dtpStartDate->setDateValue(m->startDate);
    // This replaces the completion and next dates just loaded with dates derived from the target
    // start and intervals; the start date is left alone because the form is not new.
    recomputeDates();
    const bool actualIncremental = m->meterType == PmMeters::Incremental && m->pmKind == PmMeters::ActualPM;
    ui->lblStartDate->setVisible(actualIncremental);
    ui->dtpStartDate->setVisible(actualIncremental);
    // While its order is open, the next due reading comes from that order's completion.
    ui->edtIncPMDue->setVisible(!(actualIncremental && m_openOrder));
    ui->lblIncPMDue->setVisible(!(actualIncremental && m_openOrder));
    ui->lblOpenOrder->setVisible(actualIncremental && m_openOrder);
    // The due reading is editable only for incremental meters.
    ui->edtIncPMDue->setReadOnly(m->meterType != PmMeters::Incremental);
    showExtraTasks();
}

void TFrmPMMetersMaintain::setMeterType(int type, bool clear)
{
    // User clicks on an existing meter's type are ignored; only loadMeter's clear=false calls get
    // through.
    if (!m_isNew && clear)
        return;
    m_meterType = type;
    const bool threshold = type == PmMeters::Threshold;
    if (clear) {
        // Switching type by hand zeroes every reading and limit and unsets the three task keys, so
        // values from the other type cannot be saved.
        for (QLineEdit *e : {ui->edtStartMeterReading, ui->edtIncFreq, ui->edtLastPMreading,
                             ui->edtLowerlimit, ui->edtUpperLimit})
            e->setText(QStringLiteral("0"));
        for (TRColComboBox *b : {ui->cboPMIncTaskNo, ui->cboPMLowTaskNo, ui->cboPMUppTaskNo})
            setKey(b, QString());
    }
    for (QWidget *w :
         {static_cast<QWidget *>(ui->edtLowerlimit), static_cast<QWidget *>(ui->edtUpperLimit),
          static_cast<QWidget *>(ui->cboPMLowTaskNo), static_cast<QWidget *>(ui->cboPMUppTaskNo)})
        w->setEnabled(threshold);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->edtStartMeterReading), static_cast<QWidget *>(ui->edtIncFreq),
          static_cast<QWidget *>(ui->cboPMIncTaskNo), static_cast<QWidget *>(ui->edtIncPMDue)})
        w->setEnabled(!threshold);
    ui->ckbTimeBased->setEnabled(!threshold);
    // A threshold meter cannot be time-based or scheduled; a scheduled choice is reported and
    // reset to actual PM.
    if (threshold) {
        ui->ckbTimeBased->setChecked(false);
        timeBasedChanged(false);
        if (ui->rbScheduledPM->isChecked()) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE"),
                              QMessageBox::Critical);
            ui->rbActualPM->setChecked(true);
        }
        m_pmKind = PmMeters::ActualPM;
    }
    // The time-based tab is hidden for threshold meters, as well as being disabled by
    // timeBasedChanged.
    ui->pgcMeter->setTabVisible(ui->pgcMeter->indexOf(ui->tsTimeBased), !threshold);
}

void TFrmPMMetersMaintain::setPMKind(int kind)
{
    if (!m_isNew)
        return;
    // Choosing scheduled PM for a threshold meter switches the meter to incremental, with its
    // fields cleared, and keeps the scheduled choice.
    if (kind == PmMeters::ScheduledPM && m_meterType == PmMeters::Threshold) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE"),
                          QMessageBox::Critical);
        ui->rbIncremental->setChecked(true);
        setMeterType(PmMeters::Incremental, true);
    }
    m_pmKind = kind;
}

void TFrmPMMetersMaintain::timeBasedChanged(bool on)
{
    ui->pgcMeter->setTabEnabled(ui->pgcMeter->indexOf(ui->tsTimeBased), on);
    if (on)
        return;
    // Turning time-based off blanks the intervals and all four dates, and resets m_targetStart so
    // any later start date counts as a change.
    for (QLineEdit *e : {ui->edtFreqUnits, ui->edtFrequency, ui->edtPeriodDays})
        e->clear();
    for (BlankDateEdit *d :
         {ui->dtpTargetStartDate, ui->dtpTargetCompDate, ui->dtpNextDate, ui->dtpStartDate})
        d->setBlank();
    m_targetStart = QDate();
}

int TFrmPMMetersMaintain::intervalDays() const
{
    const std::optional<int> units = intOf(ui->edtFreqUnits);
    const std::optional<int> frequency = intOf(ui->edtFrequency);
    // For example, 2 units × 7 gives 14 days; either field left empty gives 0, which suppresses
    // the next date.
    return units && frequency ? *units * *frequency : 0;
}

void TFrmPMMetersMaintain::recomputeDates()
{
    const int days = intervalDays();
    ui->edtDays->setText(QString::number(days));
    const QDate start = ui->dtpTargetStartDate->dateValue();
    const std::optional<int> period = intOf(ui->edtPeriodDays);
    // Completion counts the start as day one: a period of 5 ends on start + 4. A blank period or
    // start blanks it.
    ui->dtpTargetCompDate->setDateValue(start.isValid() && period ? start.addDays(*period - 1) : QDate());
    ui->dtpNextDate->setDateValue(start.isValid() && days > 0 ? start.addDays(days) : QDate());
    if (m_isNew)
        ui->dtpStartDate->setDateValue(start.isValid() ? start.addDays(-days) : QDate());
}

void TFrmPMMetersMaintain::targetStartExit()
{
    const QDate start = ui->dtpTargetStartDate->dateValue();
    // Leaving the field unchanged skips the past-date check.
    if (start == m_targetStart)
        return;
    // A date before the server date is refused and the last accepted date is put back; a blank
    // date is accepted.
    if (start.isValid() && start < dm->ServerDate()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_TARGETSTARTDATESHOULDBELARGERTHANCURRENT"),
                          QMessageBox::Critical);
        ui->dtpTargetStartDate->setDateValue(m_targetStart);
        return;
    }
    m_targetStart = start;
}

void TFrmPMMetersMaintain::incrementalChanged()
{
    if (!m_isNew || m_meterType != PmMeters::Incremental)
        return;
    // Only a new incremental meter derives its due reading from the start reading and increment,
    // which may be nullopt.
    ui->edtIncPMDue->setText(
        number(PmMeters::firstDueReading(numberOf(ui->edtStartMeterReading), numberOf(ui->edtIncFreq))));
}

void TFrmPMMetersMaintain::showExtraTasks()
{
    const QStringList fields{QStringLiteral("MTaskNo"), QStringLiteral("MSeq"), QStringLiteral("NextDate"),
                             QStringLiteral("MDescription"), QStringLiteral("FreqDays")};
    if (m_isNew) {
        QVector<QVector<QVariant>> rows;
        const QDate start = ui->dtpTargetStartDate->dateValue();
        const int days = intervalDays();
        for (const PmMeters::ExtraTask &t : m_extraTasks) {
            // Without time-based on and a valid start, every row has a blank date and 0 days.
            const bool byDate = ui->ckbTimeBased->isChecked() && start.isValid();
            // Sequence n falls (n-1) intervals after the start: with 14 days, sequence 3 gives
            // start + 28 and 28 frequency days.
            rows.append({t.taskNo, t.sequence,
                         byDate ? QVariant(start.addDays((t.sequence - 1) * days)) : QVariant(), t.remarks,
                         byDate ? (t.sequence - 1) * days : 0});
        }
        ui->grdMultiple->openRows(fields, rows);
        return;
    }
    // An existing meter's tasks are read from pm_MultiplePMMeter in sequence order.
    ui->grdMultiple->open(SqlStatement("SELECT MTaskNo, MSeq, NextDate, MDescription, FreqDays "
                                       "FROM pm_MultiplePMMeter WHERE MPMNo = :no ORDER BY MSeq")
                              .bind(QStringLiteral(":no"), m_meterNo));
}

bool TFrmPMMetersMaintain::edtMSeqExit()
{
    const std::optional<int> seq = intOf(ui->edtMSeq);
    // The preview date is cleared first, so it only shows after a sequence has passed every check.
    ui->edtMNextDate->clear();
    // A blank sequence returns false without a message; btnSaveMultipleClick reports that case
    // itself.
    if (ui->edtMSeq->text().trimmed().isEmpty())
        return false;
    // Sequences of 1 or less are refused.
    if (!seq || *seq <= 1) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTTASKSEQ"), QMessageBox::Critical);
        ui->edtMSeq->setFocus();
        return false;
    }
    // A sequence must be above every one already held: with a highest of 3, 4 passes and 3 is
    // refused. A new meter checks m_extraTasks, and an existing one asks the database.
    int highest = 0;
    if (m_isNew) {
        for (const PmMeters::ExtraTask &t : m_extraTasks)
            highest = std::max(highest, t.sequence);
    } else {
        try {
            highest = PmMeters::highestExtraSequence(dm->adocon, m_meterNo);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return false;
        }
    }
    if (*seq <= highest) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_INVALIDTASKSEQUENCT"), QMessageBox::Critical);
        ui->edtMSeq->setFocus();
        return false;
    }
    const QDate start = ui->dtpTargetStartDate->dateValue();
    if (start.isValid() && intervalDays() > 0)
        ui->edtMNextDate->setText(start.addDays(qlonglong(*seq - 1) * intervalDays()).toString(Qt::ISODate));
    return true;
}

void TFrmPMMetersMaintain::btnSaveMultipleClick()
{
    // The task number must name a line in the list; free text is refused.
    if (!inList(ui->cboMTaskNo)) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTTASKNO"), QMessageBox::Critical);
        ui->cboMTaskNo->setFocus();
        return;
    }
    if (ui->edtMSeq->text().trimmed().isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTTASKSEQ"), QMessageBox::Critical);
        ui->edtMSeq->setFocus();
        return;
    }
    // Dereferencing intOf below relies on this check, which only passes for a valid integer.
    if (!edtMSeqExit())
        return;
    const PmMeters::ExtraTask task{keyOf(ui->cboMTaskNo), ui->edtMDescription->text().trimmed(),
                                   *intOf(ui->edtMSeq)};
    // A new meter keeps the task in memory until addMeter saves it with the meter; an existing
    // meter writes it at once.
    if (m_isNew) {
        m_extraTasks.append(task);
    } else {
        try {
            PmMeters::addExtraTask(dm->adocon, m_meterNo, task);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
    }
    ui->edtMSeq->clear();
    ui->edtMDescription->clear();
    ui->edtMNextDate->clear();
    setKey(ui->cboMTaskNo, QString());
    showExtraTasks();
}

void TFrmPMMetersMaintain::btnDeleteMultipleClick()
{
    // This removes every extra task of the meter, not a chosen row.
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_ALLDATAWILLBEDELETEDMMETERS")))
        return;
    if (m_isNew) {
        m_extraTasks.clear();
    } else {
        try {
            PmMeters::deleteExtraTasks(dm->adocon, m_meterNo);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
    }
    showExtraTasks();
}

QWidget *TFrmPMMetersMaintain::widgetOf(const QString &field) const
{
    // Maps the field names used by the required check and by checkMeterFields to widgets; an
    // unknown name gives nullptr. The map is rebuilt on each call.
    const QHash<QString, QWidget *> widgets{{QStringLiteral("MeterNo"), ui->edtMeterNo},
                                            {QStringLiteral("MeterDescription"), ui->edtMeterDescription},
                                            {QStringLiteral("AssetNo"), ui->cboAssetNo},
                                            {QStringLiteral("PMWOTrade"), ui->cboPMWOTrade},
                                            {QStringLiteral("Units"), ui->edtUnits},
                                            {QStringLiteral("Lowerlimit"), ui->edtLowerlimit},
                                            {QStringLiteral("UpperLimit"), ui->edtUpperLimit},
                                            {QStringLiteral("PMLowTaskNo"), ui->cboPMLowTaskNo},
                                            {QStringLiteral("PMUppTaskNo"), ui->cboPMUppTaskNo},
                                            {QStringLiteral("PMIncTaskNo"), ui->cboPMIncTaskNo},
                                            {QStringLiteral("StartMeterReading"), ui->edtStartMeterReading},
                                            {QStringLiteral("IncFreq"), ui->edtIncFreq},
                                            {QStringLiteral("LastPMreading"), ui->edtLastPMreading},
                                            {QStringLiteral("FreqUnits"), ui->edtFreqUnits},
                                            {QStringLiteral("Frequency"), ui->edtFrequency},
                                            {QStringLiteral("PeriodDays"), ui->edtPeriodDays},
                                            {QStringLiteral("TargetStartDate"), ui->dtpTargetStartDate}};
    return widgets.value(field);
}

void TFrmPMMetersMaintain::refuseField(const QString &key, const QString &field)
{
    QWidget *w = widgetOf(field);
    // A missing-data message is prefixed with the text of the label named "lbl" plus the field,
    // such as lblUnits for Units; with no such label the prefix is empty.
    if (key == QLatin1String("MESSAGE_NEEDDATA")) {
        // The field's own label names it.
        QString label;
        if (w)
            for (QLabel *l : findChildren<QLabel *>())
                if (l->objectName() == QLatin1String("lbl") + field)
                    label = l->text();
        presenter().message(this, label + ShowMessage->MessageText(key), ShowMessage->MessageTitle(key),
                            QMessageBox::Critical);
    } else {
        ShowMessage->show(this, key, QMessageBox::Critical);
    }
    if (!w)
        return;
    // The loop walks up from the widget, so a field on the time-based or reading tab brings that
    // tab to the front before it takes focus.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p == ui->tsTimeBased || p == ui->tsReading)
            ui->pgcMeter->setCurrentWidget(p);
    w->setFocus();
}

PmMeters::MeterRecord TFrmPMMetersMaintain::record() const
{
    // Starting from m_loaded keeps any stored values this form does not edit.
    PmMeters::MeterRecord m = m_loaded;
    m.meterNo = m_isNew ? ui->edtMeterNo->text().trimmed() : m_meterNo;
    m.description = ui->edtMeterDescription->text().trimmed();
    m.assetNo = keyOf(ui->cboAssetNo);
    m.trade = keyOf(ui->cboPMWOTrade);
    m.units = ui->edtUnits->text().trimmed();
    m.meterType = m_meterType;
    m.pmKind = m_pmKind;
    m.active = ui->ckbPMActive->isChecked();
    // A threshold meter is never saved as time-based, whatever the box shows.
    m.timeBased = m_meterType == PmMeters::Incremental && ui->ckbTimeBased->isChecked();
    m.lowerLimit = numberOf(ui->edtLowerlimit);
    m.upperLimit = numberOf(ui->edtUpperLimit);
    m.lowTask = keyOf(ui->cboPMLowTaskNo);
    m.highTask = keyOf(ui->cboPMUppTaskNo);
    m.incTask = keyOf(ui->cboPMIncTaskNo);
    m.startReading = numberOf(ui->edtStartMeterReading);
    m.increment = numberOf(ui->edtIncFreq);
    m.lastPMReading = numberOf(ui->edtLastPMreading);
    // When the due field is hidden because an order is open, an existing meter's record carries no
    // due reading.
    m.dueReading = !ui->edtIncPMDue->isHidden() || m_isNew ? numberOf(ui->edtIncPMDue) : std::nullopt;
    m.freqUnits = intOf(ui->edtFreqUnits);
    m.frequency = intOf(ui->edtFrequency);
    m.periodDays = intOf(ui->edtPeriodDays);
    m.targetStart = ui->dtpTargetStartDate->dateValue();
    m.targetComp = ui->dtpTargetCompDate->dateValue();
    m.nextDate = ui->dtpNextDate->dateValue();
    m.startDate = ui->dtpStartDate->dateValue();
    return m;
}

void TFrmPMMetersMaintain::btnSaveClick()
{
    const PmMeters::MeterRecord m = record();
    const std::pair<QString, QString> required[] = {{QStringLiteral("MeterNo"), m.meterNo},
                                                    {QStringLiteral("MeterDescription"), m.description},
                                                    {QStringLiteral("AssetNo"), m.assetNo},
                                                    {QStringLiteral("PMWOTrade"), m.trade.toString()},
                                                    {QStringLiteral("Units"), m.units}};
    // The five required fields are checked in order, and only the first empty one is reported.
    for (const auto &[field, value] : required)
        if (value.isEmpty()) {
            refuseField(QStringLiteral("MESSAGE_NEEDDATA"), field);
            return;
        }
    const PmMeters::FieldRefusal refusal = PmMeters::checkMeterFields(m);
    if (!refusal.accepted()) {
        refuseField(refusal.key, refusal.field);
        return;
    }
    try {
        if (m_isNew) {
            // Exists means the meter number is taken; the form stays open with focus on that
            // number.
            if (PmMeters::addMeter(dm->adocon, m, m_extraTasks) == PmMeters::AddOutcome::Exists) {
                ShowMessage->show(this, QStringLiteral("MESSAGE_DATAHASEXISTS"), QMessageBox::Information);
                ui->edtMeterNo->setFocus();
                return;
            }
        } else {
            PmMeters::updateMeter(dm->adocon, m);
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    ShowSaved();
    if (m_isNew) {
        m_meterNo = m.meterNo;
        // A new meter closes the dialog as accepted, with m_meterNo holding the number just saved.
        accept();
        return;
    }
    // An existing meter is reloaded, so the form shows what was stored, including the recomputed
    // dates.
    loadMeter();
}

TFrmPMMetersMaintain_Add::TFrmPMMetersMaintain_Add(QWidget *parent)
    : TFrmPMMetersMaintain(parent, QStringLiteral("-1"), true)
{
    setObjectName(QStringLiteral("FrmPMMetersMaintain_Add"));
    setCaptionSibling(QStringLiteral("FrmPMMetersMaintain"));
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMMetersMaintain"), [](QWidget *parent, const QVariantMap &args) {
        // "key" is the number of the meter to open.
        return new TFrmPMMetersMaintain(parent, args.value(QStringLiteral("key")).toString());
    });
static const bool registeredAdd =
    FormRegistry::add(QStringLiteral("TFrmPMMetersMaintain_Add"), [](QWidget *parent, const QVariantMap &) {
        // The add form takes no arguments.
        return new TFrmPMMetersMaintain_Add(parent);
    });
