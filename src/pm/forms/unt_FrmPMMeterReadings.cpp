/*
 * Lets the user pick an active meter, shows its data, its latest PM work order and its reading
 * history, and saves a new reading. The form keeps the meter on show in m_meter. cboMeterNoExit
 * keeps m_meter in step with the combo box, and btnSaveClick repeats that sync first so a reading
 * always goes to the meter typed last. A reading is judged by PmMeters::checkReading and written
 * by PmMeters::saveReading. The meter is then reread, so the fields and grid show what is on file.
 * Opened from a work order, the form lists only that asset's meters and leaves the saved reading
 * in a property for the caller.
 */
#include "pm/forms/unt_FrmPMMeterReadings.h"

#include "ui_unt_FrmPMMeterReadings.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>

namespace
{
QString number(double v)
{
    // Fifteen significant digits with 'g' drop trailing zeros and binary noise, so 0.1 shows as
    // "0.1" and 1234.50 as "1234.5".
    return QString::number(v, 'g', 15);
}

// Blank or unparseable text gives nullopt, which checkReading receives as "no reading"; the locale
// is tried first and the C locale second, so both "1,5" in a comma locale and "1.5" parse.
std::optional<double> readingOf(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
} // namespace

TFrmPMMeterReadings::TFrmPMMeterReadings(QWidget *parent, const QString &assetNo, bool fromWorkOrder)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMMeterReadings>()), m_assetNo(assetNo),
      m_fromWorkOrder(fromWorkOrder)
{
    ui->setupUi(this);
    ui->cboMeterNo->setColumnCount(2);
    ui->cboMeterNo->setCanEdit(true);
    ui->dtpReadingDate->setWithTime(true);
    ui->dtpReadingDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    // Standard notation makes the validator refuse exponent forms; the validator is parented to
    // the edit, which owns it.
    auto *v = new QDoubleValidator(ui->edtReading);
    v->setNotation(QDoubleValidator::StandardNotation);
    ui->edtReading->setValidator(v);
    DataGrid *g = ui->grdReadings;
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Reading Date"), QStringLiteral("yyyy/MM/dd hh:mm"));
    g->addColumn(QStringLiteral("MeterNo"), QStringLiteral("Meter No"));
    g->addColumn(QStringLiteral("Reading"), QStringLiteral("Reading"));
    g->addColumn(QStringLiteral("LastReading"), QStringLiteral("Last Reading"));
    g->addColumn(QStringLiteral("GenStatus"), QStringLiteral("Generate"));
    g->addColumn(QStringLiteral("Description"), QStringLiteral("PM Active"));
    g->addColumn(QStringLiteral("GenDate"), QStringLiteral("Generated Date"));

    // Both leaving the text and picking a line run cboMeterNoExit; its early return for an
    // unchanged meter keeps the pair from querying twice.
    connect(ui->cboMeterNo->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmPMMeterReadings::cboMeterNoExit);
    connect(ui->cboMeterNo, qOverload<int>(&QComboBox::activated), this,
            &TFrmPMMeterReadings::cboMeterNoExit);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmPMMeterReadings::btnSaveClick);
    connect(ui->btnViewPM, &QPushButton::clicked, this, &TFrmPMMeterReadings::btnViewPMClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmPMMeterReadings::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    // The list is filled and then both the index and the text are blanked, so the form opens with
    // no meter shown.
    fillMeterList();
    ui->cboMeterNo->setCurrentIndex(-1);
    ui->cboMeterNo->setEditText(QString());
    // From a work order whose asset has one meter, that meter is the one to read.
    if (m_fromWorkOrder && ui->cboMeterNo->lineCount() == 1) {
        ui->cboMeterNo->setCurrentIndex(0);
        cboMeterNoExit();
    }
}

TFrmPMMeterReadings::~TFrmPMMeterReadings() = default;

DataGrid *TFrmPMMeterReadings::grid() const
{
    return ui->grdReadings;
}

void TFrmPMMeterReadings::fillMeterList()
{
    // Only meters whose PMActive is -1 are offered, the same rows activeMeter will accept.
    SqlStatement st("SELECT MeterNo, MeterDescription FROM pm_PMMeters WHERE PMActive = -1");
    if (m_fromWorkOrder)
        st += QStringLiteral(" AND AssetNo = :asset");
    st += QStringLiteral(" ORDER BY MeterNo");
    // The placeholder is bound only when it was appended, after the full text is built.
    if (m_fromWorkOrder)
        st.bind(QStringLiteral(":asset"), m_assetNo);
    FillPickLists({ui->cboMeterNo}, st, false);
}

void TFrmPMMeterReadings::clearMeter()
{
    m_meter.reset();
    // Only read-only edits are cleared, which are the display fields; the reading and date the
    // user typed keep their values.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->isReadOnly())
            e->clear();
    ui->grdReadings->close();
}

void TFrmPMMeterReadings::cboMeterNoExit()
{
    const QString typed = ui->cboMeterNo->currentText().trimmed();
    // Leaving the box on the meter already shown changes nothing.
    if (m_meter && typed.compare(m_meter->meterNo, Qt::CaseInsensitive) == 0)
        return;
    if (typed.isEmpty()) {
        clearMeter();
        return;
    }
    try {
        // On a database error m_meter keeps the meter it had before.
        m_meter = PmMeters::activeMeter(dm->adocon, typed);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // An unknown meter clears the display, reports it, rebuilds the list and blanks the text so
    // the bad entry is not kept.
    if (!m_meter) {
        clearMeter();
        ShowMessage->show(this, QStringLiteral("MESSAGE_METERNOISNOTEXISTS"), QMessageBox::Critical);
        fillMeterList();
        ui->cboMeterNo->setEditText(QString());
        return;
    }
    showMeter();
}

void TFrmPMMeterReadings::showMeter()
{
    const PmMeters::Meter &m = *m_meter;
    // A threshold meter shows its limits and blank start and increment fields, with a due reading
    // of "0"; an incremental meter shows the reverse.
    const bool threshold = m.meterType == PmMeters::Threshold;
    ui->cboMeterNo->setEditText(m.meterNo);
    ui->edtMeterDescription->setText(m.description);
    ui->edtAssetNo->setText(m.assetNo);
    ui->edtAssetDescription->setText(m.assetDescription);
    ui->edtMeterType->setText(ShowMessage->MessageText(threshold ? QStringLiteral("METERTYPEDESC1")
                                                                 : QStringLiteral("METERTYPEDESC2")));
    ui->edtPMType->setText(ShowMessage->MessageText(
        m.pmKind == PmMeters::ActualPM ? QStringLiteral("FPMTYPEDESC1") : QStringLiteral("FPMTYPEDESC2")));
    ui->edtLowerlimit->setText(threshold ? number(m.lowerLimit) : QString());
    ui->edtUpperLimit->setText(threshold ? number(m.upperLimit) : QString());
    ui->edtStartMeterReading->setText(threshold ? QString() : number(m.startReading));
    ui->edtIncFreq->setText(threshold ? QString() : number(m.increment));
    ui->edtIncPMDue->setText(threshold ? QStringLiteral("0") : number(m.dueReading));
    ui->edtLastPMreading->setText(number(m.lastPMReading));
    ui->edtTargetStartDate->setText(
        m.timeBased && m.targetStart.isValid() ? m.targetStart.toString(Qt::ISODate) : QString());
    ui->edtUnits->setText(m.units);
    ui->edtLastWO->clear();
    ui->edtLastWOStatus->clear();
    try {
        // Only the first row is read, the newest work order for this meter with PMtype '2', with
        // WorkorderNo breaking ties on the same DateReceived; a failure here still lets the grid
        // below open.
        QSqlQuery q = execStatement(
            dm->adocon, SqlStatement("SELECT w.WorkorderNo, s.WorkStatus FROM base_workorders w "
                                     "INNER JOIN dict_workstatus s ON w.WorkStatus = s.WorkStatusID "
                                     "WHERE w.PMNo = :no AND w.PMtype = '2' "
                                     "ORDER BY w.DateReceived DESC, w.WorkorderNo DESC")
                            .bind(QStringLiteral(":no"), m.meterNo));
        if (q.next()) {
            ui->edtLastWO->setText(q.value(0).toString());
            ui->edtLastWOStatus->setText(q.value(1).toString());
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // The LEFT JOIN keeps readings whose PMActive has no dict_yesno match, with a blank "PM
    // Active" cell; the newest date comes first.
    ui->grdReadings->open(SqlStatement("SELECT r.Date, r.MeterNo, r.Reading, r.LastReading, r.GenStatus, "
                                       "y.Description, r.GenDate FROM pm_Readings r "
                                       "LEFT JOIN dict_yesno y ON r.PMActive = y.Num WHERE r.MeterNo = :no "
                                       "ORDER BY r.Date DESC, r.Reading DESC")
                              .bind(QStringLiteral(":no"), m.meterNo));
    ShowRecordCount(ui->grdReadings->recordCount());
}

void TFrmPMMeterReadings::btnSaveClick()
{
    // The meter typed last counts, also when the box was not left; one not on file was said already.
    const QString typed = ui->cboMeterNo->currentText().trimmed();
    // An empty box leaves m_meter empty, so checkReading gets nullptr and does the refusing.
    if (typed.isEmpty())
        clearMeter();
    else if (!m_meter || typed.compare(m_meter->meterNo, Qt::CaseInsensitive) != 0) {
        // cboMeterNoExit has already reported a failed lookup, so an empty m_meter just stops
        // here.
        cboMeterNoExit();
        if (!m_meter)
            return;
    }
    const QDateTime date = ui->dtpReadingDate->dateTimeValue();
    const std::optional<double> reading = readingOf(ui->edtReading->text());
    PmMeters::ReadingRefusal refusal;
    try {
        // The server clock, not the local one, is what the reading date is checked against.
        refusal =
            PmMeters::checkReading(dm->adocon, m_meter ? &*m_meter : nullptr, date, reading, dm->ServerNow());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (!refusal.accepted()) {
        // A refusal with detail gets its text composed here, so the detail is appended to the
        // message text under the key's own title.
        if (refusal.detail.isEmpty())
            ShowMessage->show(this, refusal.key, QMessageBox::Critical);
        else
            presenter().message(this, ShowMessage->MessageText(refusal.key) + refusal.detail,
                                ShowMessage->MessageTitle(refusal.key), QMessageBox::Critical);
        // A reading date later than now is blanked so it cannot be saved again unchanged.
        if (refusal.key == QLatin1String("MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE"))
            ui->dtpReadingDate->setBlank();
        if (refusal.key == QLatin1String("MESSAGE_INPUTREADINGDATE") ||
            refusal.key == QLatin1String("MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE"))
            ui->dtpReadingDate->setFocus();
        else if (refusal.key != QLatin1String("MESSAGE_METERNOISNOTEXISTS"))
            ui->edtReading->setFocus();
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    try {
        // The meter is reread after saving so the display shows the values now on file; if it is
        // no longer an active meter the form is cleared.
        PmMeters::saveReading(dm->adocon, m_meter->meterNo, date, *reading, dm->ServerDate());
        m_meter = PmMeters::activeMeter(dm->adocon, m_meter->meterNo);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The work order this window was opened from takes the reading as an edit of its own.
    if (m_fromWorkOrder)
        setProperty("PMMetReading", *reading);
    // Clearing both inputs makes a second click refuse rather than store the same reading twice.
    ui->edtReading->clear();
    ui->dtpReadingDate->setBlank();
    if (m_meter)
        showMeter();
    else
        clearMeter();
}

void TFrmPMMeterReadings::btnViewPMClick()
{
    // After FormRegistry::open returns, the meter shown is reread so any change made there appears
    // here.
    FormRegistry::open(QStringLiteral("TFrmPMMeterGeneration"), this);
    if (m_meter) {
        try {
            m_meter = PmMeters::activeMeter(dm->adocon, m_meter->meterNo);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
        if (m_meter)
            showMeter();
        else
            clearMeter();
    }
}

void TFrmPMMeterReadings::btnExportClick()
{
    // Export needs an open, non-empty grid; with no meter chosen nothing happens.
    if (!ui->grdReadings->isOpen() || ui->grdReadings->isEmpty())
        return;
    ExportGridWithDialog(ui->grdReadings, this);
}

// "key" carries the asset number, and "mode" 1 means the form was opened from a work order.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMMeterReadings"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmPMMeterReadings(parent, args.value(QStringLiteral("key")).toString(),
                                       args.value(QStringLiteral("mode")).toInt() == 1);
    });
