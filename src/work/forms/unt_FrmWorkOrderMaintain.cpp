/*
 * Edits one work order held in the single-row dataset adoWorkOrders, whose fields are bound to the
 * form's widgets and pick lists. OpenWorkOrder loads an order by number, or appends a new record
 * for the placeholder key, while m_loading keeps onFieldChanged from reacting. It then derives
 * locks and button visibility from WorkOrderRules::workOrderScreen. Save, close and re-open hand
 * the work to rules functions that run the database transaction and call back into the form to
 * post the dataset; a failure puts the user's values back. The booking tabs (labour, direct issue,
 * material, cost, checklist, purchase orders) are read the first time each is shown for an opened
 * order, and every booking returns the order's new cost totals. TFrmWorkOrderMaintain_Maintain is
 * the same form with m_maintainTwin set, which changes its object name, print buttons, print form,
 * DateReceived stamping and whether LastSavedWorkOrderNo is written.
 */
#include "work/forms/unt_FrmWorkOrderMaintain.h"
#include "data/Lookups.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "inventory/rules/StockCodeRules.h"
#include "ui_unt_FrmWorkOrderMaintain.h"
#include "widgets/grid/DataGrid.h"
#include "work/rules/WorkOrderClosing.h"
#include "work/rules/WorkOrderSave.h"
#include "work/rules/WorkOrderScreen.h"
#include "work/rules/WorkRequestRules.h"

#include <QEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableWidget>

// The number of the last order saved by the non-twin form. The work-order list reads it to put its
// cursor on a newly created order. Nothing here clears it.
QString LastSavedWorkOrderNo;

using namespace WorkOrderRules;

namespace
{

QString msgText(const QString &key)
{
    // Without a message service both helpers return empty text instead of failing.
    return ShowMessage ? ShowMessage->MessageText(key) : QString();
}

QString msgTitle(const QString &key)
{
    return ShowMessage ? ShowMessage->MessageTitle(key) : QString();
}

// The description of a code in one of the data module's dictionaries (key column 0, text column 1).
QString dictionaryText(const QString &dictionary, const QVariant &key)
{
    // A null key returns empty before any scan, so an order with no status shows no status text.
    // Otherwise the dictionary's rows are scanned in order and the first key equal to this one,
    // ignoring case, wins.
    if (key.isNull() || !dm)
        return {};
    QSqlQueryModel *model = dm->dictionary(dictionary);
    if (!model)
        return {};
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString().compare(key.toString(), Qt::CaseInsensitive) == 0)
            return model->index(r, 1).data().toString();
    return {};
}

QString employeeName(const QString &employeeNo)
{
    // An empty employee number returns empty without a query.
    if (employeeNo.isEmpty())
        return {};
    return dm
        ->scalar(SqlStatement("SELECT FirstName FROM base_employees WHERE EmployeeNO = :no")
                     .bind(QStringLiteral(":no"), employeeNo))
        .toString();
}

// Every date picker on the form uses this format, except the two booking dates that init switches
// to date only.
const QString kDateTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm");

// The money, day and minute formats are used by the booking grids' columns.
const QString kMoneyFormat = QStringLiteral("0.00");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
const QString kMinuteFormat = QStringLiteral("yyyy-MM-dd hh:mm");

// A number typed in a box: empty counts as 0; false for anything that is not a number.
bool readAmount(const QLineEdit *edit, Money *value)
{
    // Three outcomes: empty text stores 0 and succeeds; text that Money parses and IsCurrencyText
    // accepts succeeds; anything else fails. Examples: "" gives 0, "12.5" gives 12.5, and "abc"
    // gives false. On failure *value holds whatever Money::fromText produced.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        *value = Money();
        return true;
    }
    bool ok = false;
    *value = Money::fromText(text, &ok);
    return ok && IsCurrencyText(text);
}

QString chosenKey(const TRColComboBox *list)
{
    // The key is column 0 of the chosen line. Text typed without choosing a line gives an empty
    // key even when it is visible in the box.
    const int line = list->currentIndex();
    return line >= 0 ? list->columnText(line, 0) : QString();
}

} // namespace

// ---------------------------------------------------------------- construction

TFrmWorkOrderMaintain::TFrmWorkOrderMaintain(QWidget *parent, const QString &key, bool viewOnly)
    : TFrmWorkOrderMaintain(parent, key, false, viewOnly)
{
}

// Both public constructors end here. setupUi runs first so every ui member exists before init uses
// it.
TFrmWorkOrderMaintain::TFrmWorkOrderMaintain(QWidget *parent, const QString &key, bool maintainTwin,
                                             bool viewOnly)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmWorkOrderMaintain>()), m_maintainTwin(maintainTwin)
{
    ui->setupUi(this);
    if (m_maintainTwin)
        setObjectName(QStringLiteral("FrmWorkOrderMaintain_Maintain"));
    init(key, viewOnly);
}

TFrmWorkOrderMaintain::~TFrmWorkOrderMaintain() = default;

TFrmWorkOrderMaintain_Maintain::TFrmWorkOrderMaintain_Maintain(QWidget *parent, const QString &key,
                                                               bool viewOnly)
    : TFrmWorkOrderMaintain(parent, key, true, viewOnly)
{
}

// The order of steps matters. bindFields creates adoWorkOrders, and the m_lockable list is built,
// before OpenWorkOrder runs, because opening reads the dataset and applyScreenState's SetEditLock
// walks m_lockable.
void TFrmWorkOrderMaintain::init(const QString &key, bool viewOnly)
{
    // Every date picker first gets date and time; the two booking dates below are then set back to
    // date only.
    for (BlankDateEdit *d : findChildren<BlankDateEdit *>()) {
        d->setWithTime(true);
        d->setDisplayFormat(kDateTimeFormat);
        d->setCalendarPopup(true);
    }
    // DateReceived is never edited by hand: setDefaults stamps it, and the non-twin stamps it
    // again when a new order is saved.
    ui->dtpDateReceived->setEnabled(false);
    for (BlankDateEdit *d : {ui->dtpDirectDate, ui->dtpIssueDate}) {
        d->setWithTime(false);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }

    // The pick lists show a name and keep a number.
    ui->rcmbRequestorNo->setFocusControl(ui->edtRequesterName);
    ui->rcmbLocationNo->setFocusControl(ui->edtLocationDesc);
    ui->rcmbAssetNo->setFocusControl(ui->edtAssetDesc);
    ui->rcmbJobPlanNo->setFocusControl(ui->edtJobPlanName);
    ui->rcmbSafetyNo->setFocusControl(ui->edtSafetyName);
    for (TRColComboBox *c : {ui->rcmbPMName, ui->rcmbTaskName, ui->rcmbTechnician}) {
        c->setColumnCount(2);
        c->setTargetColumn(1);
    }

    setupBookingTabs();

    // The four columns match the cell order that showAssignments writes.
    ui->tblAssignTo->setColumnCount(4);
    ui->tblAssignTo->setHorizontalHeaderLabels({QStringLiteral("Employee No"), QStringLiteral("Employee"),
                                                QStringLiteral("Start"), QStringLiteral("End")});
    ui->tblAssignTo->horizontalHeader()->setStretchLastSection(true);
    ui->tblAssignTo->verticalHeader()->setVisible(false);

    // The coming-PM indicator is not part of this screen's layout.
    for (QWidget *w : {static_cast<QWidget *>(ui->lblNextPMStart), static_cast<QWidget *>(ui->edtNextPMStart),
                       static_cast<QWidget *>(ui->btnNextPMDetails)})
        w->setVisible(false);
    // The job-plan and safety print buttons belong to the editing twin.
    for (QWidget *w :
         {ui->btnPrintJobSafety, ui->btnPrintJobPlan, ui->btnPrintJobSafety2, ui->btnPrintSafety})
        w->setVisible(m_maintainTwin);

    // The job-plan and safety lists are read in full here; the longer lists are read later by
    // eventFilter.
    fillPickLists();
    bindFields();
    connectButtons();

    // What the lock of a closed order reaches: every editing control of every tab, except what the
    // design keeps read-only.
    for (QWidget *w : ui->PageControl1->findChildren<QWidget *>()) {
        // Line edits inside spin boxes and combo boxes are skipped because their enclosing control
        // is what gets locked. DateReceived stays out so unlocking never enables it.
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->isReadOnly())
            m_lockable << w;
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w); m && !m->isReadOnly())
            m_lockable << w;
        else if (qobject_cast<QComboBox *>(w) ||
                 (qobject_cast<BlankDateEdit *>(w) && w != ui->dtpDateReceived))
            m_lockable << w;
    }
    // These buttons are added by hand; SetEditLock disables them while the order is locked.
    m_lockable << ui->btnAssetTree << ui->btnAddLocation << ui->btnAddAsset << ui->btnAddEmployee
               << ui->btnEditAssetNotes << ui->btnEditLocationNotes << ui->btnCalcActual
               << ui->btnCalcDownTime << ui->btnAssignSave << ui->btnAssignDelete << ui->btnAssignSupplier
               << ui->btnClearSupplier << ui->btnCopyJobPlan << ui->btnLabourAddEmployee << ui->btnCalcNormal
               << ui->btnCalcOT1 << ui->btnCalcOT2 << ui->btnCalcOT3 << ui->btnLabourSave
               << ui->btnLabourDelete << ui->btnDirectSave << ui->btnDirectDelete << ui->btnIssueSave
               << ui->btnIssueDelete << ui->btnStockCodeList << ui->btnTaskSave;

    // Opening the order sets enabled states, so a view-only form is disabled afterwards to have
    // the last word.
    OpenWorkOrder(key);
    if (viewOnly)
        disableForView();
}

void TFrmWorkOrderMaintain::bindFields()
{
    adoWorkOrders = new Dataset(QStringLiteral("adoWorkOrders"), this);
    adoWorkOrders->setTable(QStringLiteral("base_workorders"));
    // The empty select opens the dataset with its fields and no row, so widgets can be bound
    // before any order is loaded. OpenWorkOrder replaces this select.
    adoWorkOrders->setSelect(SqlStatement("SELECT * FROM base_workorders WHERE 1 = 0"));
    adoWorkOrders->open();
    adoWorkOrders->setFieldTag(10);
    // Marks three fields as required; the dataset is what CheckRequiredFields receives before a
    // save or a close.
    adoWorkOrders->setRequired(
        {QStringLiteral("ProblemDescription"), QStringLiteral("WorkStatus"), QStringLiteral("WOTrade")});
    attachPostError(adoWorkOrders);
    // setDefaults fills every record the dataset appends. onFieldChanged reacts to each field the
    // user changes.
    connect(adoWorkOrders, &Dataset::newRecord, this, &TFrmWorkOrderMaintain::setDefaults);
    connect(adoWorkOrders, &Dataset::fieldChanged, this, &TFrmWorkOrderMaintain::onFieldChanged);

    Dataset *d = adoWorkOrders;
    DatasetBinder::of(d).bind(ui->edtWorkorderNo, QStringLiteral("WorkorderNo"));
    DatasetBinder::of(d).bind(ui->edtRequestNo, QStringLiteral("RequestNo"));
    DatasetBinder::of(d).bind(ui->dtpDateReceived, QStringLiteral("DateReceived"));
    DatasetBinder::of(d).bind(ui->dtpDateRequired, QStringLiteral("DateRequired"));
    DatasetBinder::of(d).bind(ui->memProblemDescription, QStringLiteral("ProblemDescription"));
    DatasetBinder::of(d).bind(ui->edtPMNo, QStringLiteral("PMNo"));
    DatasetBinder::of(d).bind(ui->edtTaskNo, QStringLiteral("TaskNo"));
    // Dictionary-backed boxes store column 0 (the key) in the field and show column 1 (the text).
    DatasetBinder::of(d).bind(ui->cmbWorkType, QStringLiteral("WorkType"),
                              dm->dictionary(QStringLiteral("ado_dict_worktype")), 0, 1);
    DatasetBinder::of(d).bind(ui->cmbWorkPriority, QStringLiteral("WorkPriority"),
                              dm->dictionary(QStringLiteral("ado_dict_workpriority")), 0, 1);
    DatasetBinder::of(d).bind(ui->cmbWOTrade, QStringLiteral("WOTrade"),
                              dm->dictionary(QStringLiteral("ado_dict_worktrade")), 0, 1);
    // A request's "converted to work order" is no status an order can take.
    auto *orderStatuses = new QSortFilterProxyModel(this);
    orderStatuses->setSourceModel(dm->dictionary(QStringLiteral("ado_dict_workstatus")));
    orderStatuses->setFilterKeyColumn(0);
    // The expression "^(?!X$)" rejects only a key that equals StatusConverted exactly. A longer
    // key that merely starts with the same characters still passes, because the "$" sits inside
    // the lookahead.
    orderStatuses->setFilterRegularExpression(
        QRegularExpression(QStringLiteral("^(?!%1$)").arg(WorkRequestRules::StatusConverted)));
    DatasetBinder::of(d).bind(ui->cmbWorkStatus, QStringLiteral("WorkStatus"), orderStatuses, 0, 1);
    DatasetBinder::of(d).bind(ui->cmbFailureCause, QStringLiteral("FailureCauseCode"),
                              dm->dictionary(QStringLiteral("ado_dict_FailureCause")), 0, 1);
    DatasetBinder::of(d).bind(ui->cmbCustFeedback, QStringLiteral("CustFeedback"),
                              dm->dictionary(QStringLiteral("ado_Wo_Rating")), 0, 1);
    // These pick lists are given the dataset and field themselves rather than going through
    // DatasetBinder.
    ui->rcmbRequestorNo->setDataSource(d, QStringLiteral("RequestorNo"));
    ui->rcmbLocationNo->setDataSource(d, QStringLiteral("LocationNo"));
    ui->rcmbAssetNo->setDataSource(d, QStringLiteral("AssetNo"));
    ui->rcmbPMName->setDataSource(d, QStringLiteral("PMNo"));
    ui->rcmbTaskName->setDataSource(d, QStringLiteral("TaskNo"));
    ui->rcmbJobPlanNo->setDataSource(d, QStringLiteral("JobPlanNo"));
    ui->rcmbSafetyNo->setDataSource(d, QStringLiteral("SafetyNo"));
    DatasetBinder::of(d).bind(ui->dtpAsstartDate, QStringLiteral("AsstartDate"));
    DatasetBinder::of(d).bind(ui->dtpAssEndDate, QStringLiteral("AssEndDate"));
    DatasetBinder::of(d).bind(ui->dtpEstDateStart, QStringLiteral("EstDateStart"));
    DatasetBinder::of(d).bind(ui->dtpEstDateEnd, QStringLiteral("EstDateEnd"));
    DatasetBinder::of(d).bind(ui->dtpActDateStart, QStringLiteral("ActDateStart"));
    DatasetBinder::of(d).bind(ui->dtpActDateEnd, QStringLiteral("ActDateEnd"));
    DatasetBinder::of(d).bind(ui->dtpPMTarStartDate, QStringLiteral("PMTarStartDate"));
    DatasetBinder::of(d).bind(ui->dtpPMTarCompDate, QStringLiteral("PMTarCompDate"));
    DatasetBinder::of(d).bind(ui->dtpDateHandover, QStringLiteral("DateHandover"));
    DatasetBinder::of(d).bind(ui->edtEstDuration, QStringLiteral("EstDuration"));
    DatasetBinder::of(d).bind(ui->edtAcceptedBy, QStringLiteral("AcceptedBy"));
    DatasetBinder::of(d).bind(ui->memCauseDescription, QStringLiteral("CauseDescription"));
    DatasetBinder::of(d).bind(ui->memActionTaken, QStringLiteral("ActionTaken"));
    DatasetBinder::of(d).bind(ui->memPreventionTaken, QStringLiteral("PreventionTaken"));
    DatasetBinder::of(d).bind(ui->edtDownTime, QStringLiteral("DownTime"));
    DatasetBinder::of(d).bind(ui->edtPMMetReading, QStringLiteral("PMMetReading"));
    // The supplier number lives in EmployeeID2, which showNames and the two supplier buttons also
    // use.
    DatasetBinder::of(d).bind(ui->edtSupplierNo, QStringLiteral("EmployeeID2"));
    DatasetBinder::of(d).bind(ui->memJobPlanDesc, QStringLiteral("JobPlanDesc"));
    DatasetBinder::of(d).bind(ui->memSafetyDesc, QStringLiteral("SafetyDesc"));
    DatasetBinder::of(d).bind(ui->memJobActual, QStringLiteral("JobActual"));
}

void TFrmWorkOrderMaintain::connectButtons()
{
    using F = TFrmWorkOrderMaintain;
    // Each pair links a button to the member it runs when clicked.
    const std::pair<QPushButton *, void (F::*)()> buttons[] = {
        {ui->btnAddWO, &F::btnAddWOClick},
        {ui->btnSave, &F::btnSaveClick},
        {ui->btnCloseWO, &F::btnCloseWOClick},
        {ui->btnReOpen, &F::btnReOpenClick},
        {ui->btnMeterReading, &F::btnMeterReadingClick},
        {ui->btnAssetTree, &F::btnAssetTreeClick},
        {ui->btnAddLocation, &F::btnAddLocationClick},
        {ui->btnAddAsset, &F::btnAddAssetClick},
        {ui->btnAddEmployee, &F::btnAddEmployeeClick},
        {ui->btnEditAssetNotes, &F::btnEditAssetNotesClick},
        {ui->btnEditLocationNotes, &F::btnEditLocationNotesClick},
        {ui->btnPrintWO1, &F::btnPrintWO1Click},
        {ui->btnPrintWO2, &F::btnPrintWO2Click},
        {ui->btnStatusHistory, &F::btnStatusHistoryClick},
        {ui->btnCalcActual, &F::btnCalcActualClick},
        {ui->btnCalcDownTime, &F::btnCalcDownTimeClick},
        {ui->btnCopyJobPlan, &F::btnCopyJobPlanClick},
        {ui->btnAssignSave, &F::btnAssignSaveClick},
        {ui->btnAssignDelete, &F::btnAssignDeleteClick},
        {ui->btnViewWorkorders, &F::btnViewWorkordersClick},
        {ui->btnAssignSupplier, &F::btnAssignSupplierClick},
        {ui->btnClearSupplier, &F::btnClearSupplierClick},
    };
    for (const auto &b : buttons)
        connect(b.first, &QPushButton::clicked, this, b.second);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<QPushButton *, void (F::*)()> bookingButtons[] = {
        {ui->btnLabourSave, &F::btnLabourSaveClick},
        {ui->btnLabourDelete, &F::btnLabourDeleteClick},
        {ui->btnLabourAddEmployee, &F::btnLabourAddEmployeeClick},
        {ui->btnDirectSave, &F::btnDirectSaveClick},
        {ui->btnDirectDelete, &F::btnDirectDeleteClick},
        {ui->btnIssueSave, &F::btnIssueSaveClick},
        {ui->btnIssueDelete, &F::btnIssueDeleteClick},
        {ui->btnStockCodeList, &F::btnStockCodeListClick},
        {ui->btnTaskSave, &F::btnTaskSaveClick},
    };
    for (const auto &b : bookingButtons)
        connect(b.first, &QPushButton::clicked, this, b.second);
    // Each hours band has a button that fills it from the labour start and end. Editing a band
    // recomputes the hours and cost shown.
    const std::pair<QPushButton *, QLineEdit *> calculate[] = {{ui->btnCalcNormal, ui->edtNormal},
                                                               {ui->btnCalcOT1, ui->edtOT1},
                                                               {ui->btnCalcOT2, ui->edtOT2},
                                                               {ui->btnCalcOT3, ui->edtOT3}};
    for (const auto &c : calculate) {
        QLineEdit *band = c.second;
        connect(c.first, &QPushButton::clicked, this, [this, band] { btnLabourCalcClick(band); });
        connect(band, &QLineEdit::textChanged, this, &F::labourBandsChanged);
        // A band left empty holds 0.
        connect(band, &QLineEdit::editingFinished, this, [band] {
            if (band->text().trimmed().isEmpty())
                band->setText(QStringLiteral("0"));
        });
    }
    // A different technician means different rates, so the cost is recomputed.
    connect(ui->rcmbLabourEmployee, &QComboBox::currentIndexChanged, this, &F::labourBandsChanged);
    // Choosing a part reads its current price and balance.
    connect(ui->rcmbIssuePart, &QComboBox::currentIndexChanged, this, &F::issuePartChosen);
    // Example: quantity 3 and price 12.50 show 37.50. If either box holds text that is not a
    // number, the total shows 0.00.
    const auto showProduct = [](QLineEdit *quantity, QLineEdit *price, QLineEdit *total) {
        Money q, p;
        const bool numbers = readAmount(quantity, &q) && readAmount(price, &p);
        total->setText((numbers ? q * p : Money()).toString(2));
    };
    for (QLineEdit *e : {ui->edtDirectQty, ui->edtDirectPrice})
        connect(e, &QLineEdit::textChanged, this, [this, showProduct] {
            showProduct(ui->edtDirectQty, ui->edtDirectPrice, ui->edtDirectTotal);
        });
    for (QLineEdit *e : {ui->edtIssueQty, ui->edtIssuePrice})
        connect(e, &QLineEdit::textChanged, this,
                [this, showProduct] { showProduct(ui->edtIssueQty, ui->edtIssuePrice, ui->edtIssueTotal); });
    // Showing a booking tab reads it the first time, through loadTab. The Assign To tab reads the
    // technician list once.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        loadTab(ui->PageControl1->widget(index));
        if (ui->PageControl1->widget(index) == ui->tsAssignTo && !m_techniciansFilled) {
            try {
                fillTechnicians();
            } catch (const DbError &) {
                // The query has said what went wrong.
            }
        }
    });
    // Both job-and-safety buttons print the same combined sheet.
    connect(ui->btnPrintJobSafety, &QPushButton::clicked, this,
            [this] { printJobSafety(QStringLiteral("qrJobSafe")); });
    connect(ui->btnPrintJobSafety2, &QPushButton::clicked, this,
            [this] { printJobSafety(QStringLiteral("qrJobSafe")); });
    connect(ui->btnPrintJobPlan, &QPushButton::clicked, this,
            [this] { printJobSafety(QStringLiteral("qrJob")); });
    connect(ui->btnPrintSafety, &QPushButton::clicked, this,
            [this] { printJobSafety(QStringLiteral("qrSafety")); });
}

bool TFrmWorkOrderMaintain::eventFilter(QObject *watched, QEvent *event)
{
    // Long lists are read when the user first enters them, not when the form opens.
    if (event->type() == QEvent::FocusIn) {
        try {
            // Each branch reads its list once. Locations and requesters read once their full list
            // is not yet loaded. Technicians read once their list is not yet filled. Assets read
            // when the list is meant for every asset and is still empty. PM and task lists read
            // while they hold at most the order's own line and are enabled. After a fill,
            // ColumnsIndexOf looks up the order's value in column 0.
            if (watched == ui->rcmbLocationNo && !m_allLocations)
                fillLocations(true);
            else if (watched == ui->rcmbRequestorNo && !m_allRequesters)
                fillRequesters(true);
            else if (watched == ui->rcmbTechnician && !m_techniciansFilled)
                fillTechnicians();
            else if (watched == ui->rcmbAssetNo && m_assetsForAll && ui->rcmbAssetNo->lineCount() == 0) {
                FillPickLists({ui->rcmbAssetNo}, Lookups::assets(), false);
                ui->rcmbAssetNo->ColumnsIndexOf(0, text("AssetNo"));
            } else if (watched == ui->rcmbPMName && ui->rcmbPMName->lineCount() <= 1 &&
                       ui->rcmbPMName->isEnabled()) {
                FillPickLists({ui->rcmbPMName},
                              SqlStatement("SELECT PMNo, PMName FROM pm_PMSchedule ORDER BY PMNo"), false);
                ui->rcmbPMName->ColumnsIndexOf(0, text("PMNo"));
            } else if (watched == ui->rcmbTaskName && ui->rcmbTaskName->lineCount() <= 1 &&
                       ui->rcmbTaskName->isEnabled()) {
                FillPickLists({ui->rcmbTaskName}, Lookups::pmTasks(), false);
                ui->rcmbTaskName->ColumnsIndexOf(0, text("TaskNo"));
            }
        } catch (const DbError &) {
            // The query has said what went wrong.
        }
    }
    // The event always goes on to the base filter, whether or not a list was read.
    return TFrmFrmAncestor::eventFilter(watched, event);
}

// ---------------------------------------------------------------- lists

void TFrmWorkOrderMaintain::fillPickLists()
{
    try {
        // A failure leaves the job-plan and safety lists empty; the form still opens.
        FillPickLists(
            {ui->rcmbJobPlanNo},
            SqlStatement("SELECT Job_Plan_No, Job_Plan_Name FROM dict_jobplan ORDER BY Job_Plan_No"), false);
        FillPickLists(
            {ui->rcmbSafetyNo},
            SqlStatement("SELECT Safety_Ins_No, Safety_Ins FROM dict_safetyins ORDER BY Safety_Ins_No"),
            false);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
}

// A pick list that holds only the line of the current value until the user enters it: opening an
// order reads one row, not every location or employee of the plant.
void TFrmWorkOrderMaintain::fillLookup(TRColComboBox *list, const char *field, const QString &allSql,
                                       const QString &oneSql, bool all, bool *isAll)
{
    // The value is read before filling, because it is what the single-row query looks up and what
    // is shown when no line matches.
    const QString value = text(field);
    // With all set, the full list replaces the current lines and *isAll records it. Without it, a
    // list already full is left alone.
    if (all) {
        FillPickLists({list}, SqlStatement(allSql), false);
        *isAll = true;
    } else if (!*isAll) {
        FillPickLists({list}, SqlStatement(oneSql).bind(QStringLiteral(":no"), value), false);
    }
    // A value that matches no line is shown as plain text. For example, a location code deleted
    // from the dictionary still appears on the order.
    if (list->ColumnsIndexOf(0, value) < 0 && !value.isEmpty())
        list->setEditText(value);
}

void TFrmWorkOrderMaintain::fillLocations(bool all)
{
    fillLookup(
        ui->rcmbLocationNo, "LocationNo",
        QStringLiteral("SELECT LocationNo, LocationDescription FROM dict_location ORDER BY LocationNo"),
        QStringLiteral("SELECT LocationNo, LocationDescription FROM dict_location WHERE LocationNo = :no"),
        all, &m_allLocations);
}

void TFrmWorkOrderMaintain::fillRequesters(bool all)
{
    fillLookup(ui->rcmbRequestorNo, "RequestorNo",
               QStringLiteral("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName"),
               QStringLiteral("SELECT EmployeeNO, FirstName FROM base_employees WHERE EmployeeNO = :no"), all,
               &m_allRequesters);
}

void TFrmWorkOrderMaintain::fillTechnicians()
{
    // The query reads seven columns: number, name, three overtime rates, hourly salary and
    // category.
    FillPickLists(
        {ui->rcmbTechnician},
        SqlStatement("SELECT Employees.EmployeeNO, Employees.FirstName, Employees.HourlySalary, "
                     "Employees.OverTime1, Employees.OverTime2, Employees.OverTime3, Employees.Category "
                     "FROM base_employees Employees WHERE Employees.Category = '1' "
                     "ORDER BY Employees.FirstName"),
        false);
    // The selection is cleared so no technician is preset for a new assignment.
    ui->rcmbTechnician->setTargetColumn(1);
    ui->rcmbTechnician->setCurrentIndex(-1);
    m_techniciansFilled = true;
}

void TFrmWorkOrderMaintain::fillAssets(const QString &location)
{
    // The location is remembered so FilterAssetsByLocation refills only when it changes. An empty
    // location switches the list to every asset, which eventFilter reads when the field is
    // entered.
    m_assetsLocation = location;
    m_assetsForAll = location.isEmpty();
    if (m_assetsForAll) {
        // Every asset: read when the field is entered.
        ui->rcmbAssetNo->clearLines();
    } else {
        // The location is upper-cased, as FilterAssetsByLocation does for its own asset check.
        FillPickLists({ui->rcmbAssetNo}, Lookups::assetsOfLocation(location.toUpper()), false);
    }
    const QString asset = text("AssetNo");
    // An asset not in the refilled list is still shown as text.
    if (ui->rcmbAssetNo->ColumnsIndexOf(0, asset) < 0 && !asset.isEmpty())
        ui->rcmbAssetNo->setEditText(asset);
}

// ---------------------------------------------------------------- helpers

QString TFrmWorkOrderMaintain::workOrderNo() const
{
    // Empty while no record is loaded; a new order holds the placeholder until it is saved.
    return text("WorkorderNo");
}

QString TFrmWorkOrderMaintain::savedWorkOrderNo() const
{
    // A new order has no stored number, so callers get empty instead of the placeholder.
    return m_isNew ? QString() : workOrderNo();
}

QString TFrmWorkOrderMaintain::text(const char *field) const
{
    // A closed or empty dataset gives empty text rather than reading a missing row; values are
    // trimmed.
    if (!adoWorkOrders || !adoWorkOrders->isOpen() || adoWorkOrders->isEmpty())
        return {};
    return adoWorkOrders->asString(QLatin1String(field)).trimmed();
}

int TFrmWorkOrderMaintain::number(const char *field) const
{
    const QString t = text(field);
    // Empty text counts as 0, and so does text that QString::toInt cannot read.
    return t.isEmpty() ? 0 : t.toInt();
}

void TFrmWorkOrderMaintain::setDefaults(Dataset *d)
{
    // The time comes from the server rather than the workstation.
    d->setValue(QStringLiteral("DateReceived"), dm->ServerNow());
    d->setValue(QStringLiteral("WorkType"), int(TypeCorrective));
    d->setValue(QStringLiteral("WorkPriority"), 1);
    d->setValue(QStringLiteral("DownTime"), 0);
    d->setValue(QStringLiteral("EmployeeNo"), CurrentUser.EmployeeNO);
    // The placeholder number marks the record as unsaved; btnSaveClick's CreateWorkOrder callback
    // writes the real number.
    d->setValue(QStringLiteral("WorkorderNo"), newOrderPlaceholder());
    d->setValue(QStringLiteral("WorkStatus"), int(StatusNew));
}

void TFrmWorkOrderMaintain::setTabShown(QWidget *page, bool shown)
{
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(page), shown);
}

void TFrmWorkOrderMaintain::focusField(const QString &field)
{
    // The widget bound to the field is found, its tab is brought to the front, and then it takes
    // the focus. A field shown by no widget does nothing.
    DatasetField *f = adoWorkOrders->findField(field);
    QWidget *w = DatasetBinder::widgetShowing(f);
    if (!w)
        return;
    for (int i = 0; i < ui->PageControl1->count(); ++i)
        if (ui->PageControl1->widget(i)->isAncestorOf(w))
            ui->PageControl1->setCurrentIndex(i);
    w->setFocus();
}

void TFrmWorkOrderMaintain::refuse(const Refusal &r)
{
    // The message is shown before the focus moves to the field the refusal names.
    ShowMessage->show(this, r.key, QMessageBox::Information);
    focusField(r.field);
}

void TFrmWorkOrderMaintain::setEnabledIfUnlocked(QWidget *w, bool enabled)
{
    // The lock wins: a control is enabled only when asked to be and the order is not locked.
    w->setEnabled(enabled && !m_locked);
}

void TFrmWorkOrderMaintain::setReadingsVisible(bool atGeneration, bool afterWork)
{
    ui->lblReadingAtGen->setVisible(atGeneration);
    ui->edtReadingAtGen->setVisible(atGeneration);
    ui->lblPMMetReading->setVisible(afterWork);
    ui->edtPMMetReading->setVisible(afterWork);
}

void TFrmWorkOrderMaintain::setActualDatesEditable(bool editable)
{
    setEnabledIfUnlocked(ui->dtpActDateStart, editable);
    setEnabledIfUnlocked(ui->dtpActDateEnd, editable);
}

void TFrmWorkOrderMaintain::setPmTargetsEditable(bool editable)
{
    setEnabledIfUnlocked(ui->dtpPMTarStartDate, editable);
    setEnabledIfUnlocked(ui->dtpPMTarCompDate, editable);
}

// ---------------------------------------------------------------- opening

void TFrmWorkOrderMaintain::OpenWorkOrder(const QString &key)
{
    // m_loading stays true while the dataset is reopened and the lists are filled, so
    // onFieldChanged ignores those changes. Pending assignments from an earlier new order are
    // dropped here.
    m_loading = true;
    m_pending.clear();
    m_shown.clear();
    // The print buttons stay hidden until loading succeeds; PrintWO1 is shown again further down
    // and PrintWO2 by the screen state.
    ui->btnPrintWO1->setVisible(false);
    ui->btnPrintWO2->setVisible(false);
    // An empty key and the placeholder both mean a new order.
    m_isNew = key.isEmpty() || key == newOrderPlaceholder();
    try {
        adoWorkOrders->close();
        if (m_isNew)
            adoWorkOrders->setSelect(SqlStatement("SELECT * FROM base_workorders WHERE 1 = 0"));
        else
            adoWorkOrders->setSelect(SqlStatement("SELECT * FROM base_workorders WHERE WorkorderNo = :no")
                                         .bind(QStringLiteral(":no"), key));
        adoWorkOrders->open();
    } catch (const DbError &e) {
        // If the dataset cannot be opened, the form is left as it was and loading ends.
        m_loading = false;
        ShowErrorAndRollback(e);
        return;
    }
    if (!m_isNew && adoWorkOrders->isEmpty()) {
        // The order is gone (another seat may have removed it): a new one instead.
        m_loading = false;
        // The placeholder path opens a new order and never finds it missing, so this recursion
        // happens at most once.
        OpenWorkOrder(newOrderPlaceholder());
        return;
    }

    // Header displays.
    ui->PageControl1->setCurrentIndex(0);
    for (QLineEdit *e : {ui->edtWorkPhone, ui->edtFax, ui->edtHandPhone, ui->edtEmail, ui->edtAssetStatus,
                         ui->edtWarranty, ui->edtWarrantyExpiry, ui->edtCancelledBy, ui->edtReadingAtGen})
        e->clear();
    ui->memAssetNotes->clear();
    ui->memLocationNotes->clear();
    clearAssignInputs();
    try {
        fillLocations(false);
        fillRequesters(false);
        fillAssets(text("LocationNo"));
        // The PM and task lists hold the order's own entries; the whole lists are read when edited.
        FillPickLists({ui->rcmbPMName},
                      SqlStatement("SELECT PMNo, PMName FROM pm_PMSchedule WHERE PMNo = :no")
                          .bind(QStringLiteral(":no"), text("PMNo")),
                      false);
        FillPickLists(
            {ui->rcmbTaskName},
            SqlStatement("SELECT ChecklistNo, CheckListName FROM pm_PMChecklist WHERE ChecklistNo = :no")
                .bind(QStringLiteral(":no"), text("TaskNo")),
            false);
        ui->rcmbPMName->ColumnsIndexOf(0, text("PMNo"));
        ui->rcmbTaskName->ColumnsIndexOf(0, text("TaskNo"));
        showCancelledBy();
    } catch (const DbError &) {
        // The query has said what went wrong.
    }

    // What went into the work is booked on an order that exists; its lists are read as each tab is
    // first shown.
    resetBookingTabs();
    // A new order has none of these tabs until it is saved.
    for (QWidget *t : {ui->tsLabour, ui->tsDirectIssue, ui->tsMaterial, ui->tsWOCost, ui->tsPMCheckList,
                       ui->tsPurchaseOrder})
        setTabShown(t, !m_isNew);

    ui->btnPrintWO1->setVisible(true);
    if (!m_isNew) {
        // A stored order takes its locks and buttons from its own status and type and loads its
        // stored assignments.
        ApplyWorkOrderState();
        loadAssignments();
    } else {
        // A new order gets the screen for empty facts. AppendRecord adds its record, which
        // setDefaults fills while m_loading still hides the changes. The status baselines start at
        // new and corrective.
        applyScreenState(workOrderScreen(ScreenFacts{}));
        AppendRecord(adoWorkOrders);
        m_loadedStatus = StatusNew;
        m_loadedType = TypeCorrective;
        m_lastStatus = StatusNew;
        showAssignments();
    }
    // Loading ends before these displays so they read the final record. assetChanged(true) only
    // fills the asset information and leaves the location and meter controls alone.
    m_loading = false;
    assetChanged(true);
    showRequesterContacts();
    showNames();
}

void TFrmWorkOrderMaintain::showCancelledBy()
{
    ui->edtCancelledBy->clear();
    if (m_isNew)
        return;
    // Cancellations are read newest first, and only the first row is shown as name and date. A
    // query error reaches OpenWorkOrder's handler.
    dm->OpenQuery(
        dm->adoTemp,
        SqlStatement("SELECT employees.FirstName, WOCancel.CLDate FROM wo_WOCancel WOCancel "
                     "LEFT JOIN base_employees employees ON WOCancel.CLEmpNo = employees.EmployeeNO "
                     "WHERE WOCancel.CLWONo = :no ORDER BY WOCancel.CLDate DESC")
            .bind(QStringLiteral(":no"), workOrderNo()));
    if (dm->adoTemp.next())
        ui->edtCancelledBy->setText(
            dm->adoTemp.value(0).toString() + QStringLiteral(" at ") +
            DbTime::toDate(dm->adoTemp.value(1)).toString(QStringLiteral("yyyy-MM-dd")));
    // adoTemp is a shared query of the data module; finish releases it for the next user.
    dm->adoTemp.finish();
}

void TFrmWorkOrderMaintain::ApplyWorkOrderState()
{
    // The loaded status and type are the baselines: statusChanged compares against m_lastStatus,
    // and btnSaveClick sends m_loadedStatus with the change.
    m_loadedStatus = number("WorkStatus");
    m_loadedType = number("WorkType");
    m_lastStatus = m_loadedStatus;
    ScreenFacts facts;
    facts.stored = true;
    facts.status = m_loadedStatus;
    facts.type = m_loadedType;
    facts.editingTwin = m_maintainTwin;
    facts.mayReopen = CurrentUser.AWRO;
    const QString pmNo = text("PMNo");
    try {
        facts.meterReadings = meterShowsReadings(dm->adocon, text("PMtype"), pmNo);
        if (facts.meterReadings) {
            const auto reading = readingAtGeneration(dm->adocon, pmNo);
            // The reading shows up to 15 significant digits, for example 1234.5 as "1234.5". When
            // there is no reading it shows "0".
            ui->edtReadingAtGen->setText(reading ? QString::number(*reading, 'g', 15) : QStringLiteral("0"));
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    applyScreenState(workOrderScreen(facts));
}

void TFrmWorkOrderMaintain::applyScreenState(const ScreenState &s)
{
    // The lock first: the states below are final, the lock is only their starting point.
    m_locked = s.locked;
    SetEditLock(s.locked);
    // The problem text becomes read-only rather than disabled, so it can still be read and copied.
    ui->memProblemDescription->setReadOnly(!s.headerEditable);
    // setEnabled is called directly, not through setEnabledIfUnlocked, so these states can enable
    // a control the lock has just disabled.
    for (QWidget *w : {static_cast<QWidget *>(ui->cmbWorkType), static_cast<QWidget *>(ui->rcmbLocationNo),
                       static_cast<QWidget *>(ui->rcmbAssetNo), static_cast<QWidget *>(ui->cmbWOTrade),
                       static_cast<QWidget *>(ui->btnAddLocation), static_cast<QWidget *>(ui->btnAddAsset),
                       static_cast<QWidget *>(ui->btnAssetTree)})
        w->setEnabled(s.headerEditable);
    ui->cmbWorkStatus->setEnabled(s.statusEditable);
    ui->dtpActDateStart->setEnabled(s.actualDatesEditable);
    ui->dtpActDateEnd->setEnabled(s.actualDatesEditable);
    ui->btnCalcActual->setEnabled(s.calcActualEnabled);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->rcmbPMName), static_cast<QWidget *>(ui->rcmbTaskName),
          static_cast<QWidget *>(ui->dtpPMTarStartDate), static_cast<QWidget *>(ui->dtpPMTarCompDate)})
        w->setEnabled(s.pmFieldsEditable);

    // Save may be visible but disabled. Close, re-open, add, second print and meter buttons follow
    // the state's flags.
    ui->btnSave->setVisible(s.saveVisible);
    ui->btnSave->setEnabled(s.saveEnabled);
    ui->btnCloseWO->setVisible(s.closeVisible);
    ui->btnReOpen->setVisible(s.reopenVisible);
    ui->btnAddWO->setVisible(s.addOrderVisible);
    ui->btnPrintWO2->setVisible(s.printWO2Visible);
    ui->btnMeterReading->setVisible(s.meterReadingVisible);
    setReadingsVisible(s.readingAtGenerationVisible, s.readingAfterWorkVisible);
    // The closing tab is hidden or shown as a whole.
    setTabShown(ui->tsWOClosing, s.closingTabShown);
}

void TFrmWorkOrderMaintain::SetEditLock(bool locked)
{
    // Text editors become read-only, so their contents stay selectable; every other lockable
    // control is disabled.
    for (QWidget *w : std::as_const(m_lockable)) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(locked);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setReadOnly(locked);
        else
            w->setEnabled(!locked);
    }
    // A locked order's task remarks cannot be edited in the table; unlocked, a double-click, the
    // edit key or any key starts editing.
    ui->tblTaskLines->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked |
                                                   QAbstractItemView::EditKeyPressed |
                                                   QAbstractItemView::AnyKeyPressed);
}

void TFrmWorkOrderMaintain::disableForView()
{
    // Only Close and the first print button stay usable.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b != ui->btnClose && b != ui->btnPrintWO1)
            b->setEnabled(false);
    // Spin boxes (the date pickers among them) and combo boxes are disabled; text editors become
    // read-only.
    for (QWidget *w : ui->PageControl1->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
            w->setEnabled(false);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(true);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setReadOnly(true);
    }
    // The task table takes no edits at all.
    ui->tblTaskLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------- field changes

void TFrmWorkOrderMaintain::onFieldChanged(DatasetField *field)
{
    // Changes made while loading or restoring are ignored. So are changes with no field.
    if (m_loading || !field)
        return;
    const QString name = field->name();
    // Field names match without regard to case.
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    try {
        if (is("LocationNo")) {
            // The one-line location list is reread so the new location's name shows, unless the
            // full list is already loaded.
            if (!m_allLocations)
                fillLocations(false);
            // A new location may leave the asset behind.
            FilterAssetsByLocation();
        } else if (is("AssetNo"))
            assetChanged(false);
        else if (is("RequestorNo"))
            showRequesterContacts();
        else if (is("JobPlanNo"))
            copyPlanText("JobPlanNo", "JobPlanDesc",
                         "SELECT Job_Plan_Desc FROM dict_jobplan WHERE Job_Plan_No = :no");
        else if (is("SafetyNo"))
            copyPlanText("SafetyNo", "SafetyDesc",
                         "SELECT Safety_Ins_Desc FROM dict_safetyins WHERE Safety_Ins_No = :no");
        else if (is("WorkStatus"))
            statusChanged();
        else if (is("EmployeeID2") || is("WOcloseby") || is("EmployeeNo"))
            showNames();
    } catch (const DbError &e) {
        // A database error in any follow-up is shown, and the field keeps its new value.
        ShowErrorAndRollback(e);
    }
}

void TFrmWorkOrderMaintain::copyPlanText(const char *keyField, const char *textField, const char *sql)
{
    // An empty key clears the text field without a query; a key with no description row also
    // clears it.
    const QString key = text(keyField);
    const QVariant value =
        key.isEmpty() ? QVariant()
                      : dm->scalar(SqlStatement(QString::fromLatin1(sql)).bind(QStringLiteral(":no"), key));
    // Choosing another plan replaces whatever description the user had edited for the old one.
    adoWorkOrders->setValue(QLatin1String(textField),
                            value.isNull() ? QVariant() : QVariant(value.toString()));
}

void TFrmWorkOrderMaintain::FilterAssetsByLocation()
{
    const QString location = text("LocationNo");
    // Clearing the location clears the asset too and lets the asset list offer every asset.
    if (location.isEmpty()) {
        if (!text("AssetNo").isEmpty())
            adoWorkOrders->setValue(QStringLiteral("AssetNo"), QVariant());
        fillAssets(QString());
        return;
    }
    const QString asset = text("AssetNo");
    if (!asset.isEmpty()) {
        // The asset is kept only if it belongs to the new location. For example, moving from
        // location A to B clears an asset of A.
        const QVariant here = dm->scalar(SqlStatement("SELECT AssetNumber FROM base_assets "
                                                      "WHERE LocationNo = :loc AND AssetNumber = :asset")
                                             .bind(QStringLiteral(":loc"), location.toUpper())
                                             .bind(QStringLiteral(":asset"), asset));
        if (here.isNull())
            adoWorkOrders->setValue(QStringLiteral("AssetNo"), QVariant());
    }
    // The asset list is reread only for a different location, ignoring case, or when it was
    // offering every asset.
    if (location.compare(m_assetsLocation, Qt::CaseInsensitive) != 0 || m_assetsForAll)
        fillAssets(location);
}

void TFrmWorkOrderMaintain::showAssetInformation(const QString &asset, QString *assetLocation)
{
    // The previous asset's details are cleared first, so a failed or empty lookup shows nothing
    // stale.
    for (QLineEdit *e : {ui->edtAssetStatus, ui->edtWarranty, ui->edtWarrantyExpiry})
        e->clear();
    ui->memAssetNotes->clear();
    ui->memLocationNotes->clear();
    // With no asset, only the location's notes are shown.
    if (asset.isEmpty()) {
        const QString location = text("LocationNo");
        if (!location.isEmpty())
            ui->memLocationNotes->setPlainText(
                dm->scalar(SqlStatement("SELECT NotetoTech FROM dict_location WHERE LocationNo = :no")
                               .bind(QStringLiteral(":no"), location))
                    .toString());
        return;
    }
    // One query gathers the asset's status, warranty, expiry, notes, location and the location's
    // notes. The left joins keep the asset even when a dictionary row is missing.
    dm->OpenQuery(
        dm->adoTemp,
        SqlStatement("SELECT Assets.AssetNumber, AssetStatus.AssetStatusDesc, "
                     "WarrantyContract.Warranty_contract AS wWarranty_contract, "
                     "Assets.Warranty_ContractExpiry, Assets.NotesToTech AS aNotesToTech, Assets.LocationNo, "
                     "Location.NotetoTech AS lNotesToTech "
                     "FROM base_assets Assets "
                     "LEFT JOIN dict_assetstatus AssetStatus ON Assets.Status = AssetStatus.AssetStatusID "
                     "LEFT JOIN dict_location Location ON Assets.LocationNo = Location.LocationNo "
                     "LEFT JOIN dict_warrantycontract WarrantyContract "
                     "ON Assets.Warranty_Contract = WarrantyContract.Warranty_contractID "
                     "WHERE Assets.AssetNumber = :no")
            .bind(QStringLiteral(":no"), asset));
    if (dm->adoTemp.next()) {
        const QDate expiry = DbTime::toDate(dm->adoTemp.value(3));
        ui->edtAssetStatus->setText(dm->adoTemp.value(1).toString());
        ui->edtWarranty->setText(dm->adoTemp.value(2).toString());
        ui->edtWarrantyExpiry->setText(expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd"))
                                                        : QString());
        ui->memAssetNotes->setPlainText(dm->adoTemp.value(4).toString());
        ui->memLocationNotes->setPlainText(dm->adoTemp.value(6).toString());
        // The asset's own location is handed back so assetChanged can move the order to it.
        if (assetLocation)
            *assetLocation = dm->adoTemp.value(5).toString();
        dm->adoTemp.finish();
        // An expiry date before the server's date replaces the warranty text with the expired
        // message.
        if (expiry.isValid() && expiry < dm->ServerDate())
            ui->edtWarranty->setText(msgText(QStringLiteral("MESSAGE_WO_WARRANTYEXPIRED")));
        return;
    }
    dm->adoTemp.finish();
}

void TFrmWorkOrderMaintain::assetChanged(bool loading)
{
    const QString asset = text("AssetNo");
    QString assetLocation;
    try {
        showAssetInformation(asset, &assetLocation);
        // When the user picks an asset kept at another location, the order's location is set to
        // the asset's location, compared in upper case. That change runs FilterAssetsByLocation,
        // which keeps the asset because it belongs there.
        if (!loading && !asset.isEmpty() && !assetLocation.isEmpty() &&
            assetLocation.toUpper() != text("LocationNo").toUpper())
            adoWorkOrders->setValue(QStringLiteral("LocationNo"), assetLocation);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // The meter controls follow the user's asset choice only, not the loading of an order.
    if (!loading)
        UpdateMeterControls();
}

void TFrmWorkOrderMaintain::showRequesterContacts()
{
    // The previous requester's contacts are cleared even when the new requester is empty or not
    // found.
    for (QLineEdit *e : {ui->edtWorkPhone, ui->edtFax, ui->edtHandPhone, ui->edtEmail})
        e->clear();
    const QString requester = text("RequestorNo");
    if (requester.isEmpty())
        return;
    try {
        dm->OpenQuery(dm->adoTemp, SqlStatement("SELECT WorkPhone, Fax, HandPhone, Email FROM base_employees "
                                                "WHERE EmployeeNO = :no")
                                       .bind(QStringLiteral(":no"), requester));
        if (dm->adoTemp.next()) {
            ui->edtWorkPhone->setText(dm->adoTemp.value(0).toString());
            ui->edtFax->setText(dm->adoTemp.value(1).toString());
            ui->edtHandPhone->setText(dm->adoTemp.value(2).toString());
            ui->edtEmail->setText(dm->adoTemp.value(3).toString());
        }
        dm->adoTemp.finish();
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
}

void TFrmWorkOrderMaintain::showNames()
{
    // The status text comes from the status dictionary, so a status changed on screen shows its
    // text at once.
    ui->edtWorkStatusText->setText(dictionaryText(QStringLiteral("ado_dict_workstatus"),
                                                  adoWorkOrders->value(QStringLiteral("WorkStatus"))));
    try {
        ui->edtCreatedBy->setText(employeeName(text("EmployeeNo")));
        ui->edtCloseBy->setText(employeeName(text("WOcloseby")));
        // An empty supplier field shows no name without a query.
        const QString supplier = text("EmployeeID2");
        ui->edtSupplierName->setText(
            supplier.isEmpty()
                ? QString()
                : dm->scalar(SqlStatement("SELECT SupplierName FROM dict_suppliers WHERE SupplierNo = :no")
                                 .bind(QStringLiteral(":no"), supplier))
                      .toString());
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
}

void TFrmWorkOrderMaintain::statusChanged()
{
    // statusChanged writes WorkStatus itself, which fires onFieldChanged again; the flag makes
    // that inner call return.
    if (m_inStatusChange)
        return;
    m_inStatusChange = true;
    const QVariant value = adoWorkOrders->value(QStringLiteral("WorkStatus"));
    // A cleared status reads as 0.
    int next = value.isNull() ? 0 : value.toInt();
    const int type = number("WorkType");
    try {
        // An order whose next PM is planned from its actual completion cannot be cancelled.
        if (type == TypePreventive && next == StatusCancelled &&
            cancellationBlockedByActualSchedule(dm->adocon, text("PMtype"), text("PMNo"))) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_WORKSTATUSHASACUTALSCHEDULE"),
                              QMessageBox::Information);
            // The status goes back to the previous one, or to null when there was none.
            adoWorkOrders->setValue(QStringLiteral("WorkStatus"),
                                    m_lastStatus ? QVariant(m_lastStatus) : QVariant());
            showNames();
            m_inStatusChange = false;
            return;
        }
    } catch (const DbError &e) {
        // If the check itself fails, the error is shown and the status change goes on.
        ShowErrorAndRollback(e);
    }
    // A cleared status falls back to the status the order was loaded with.
    if (next == 0) {
        next = m_loadedStatus;
        adoWorkOrders->setValue(QStringLiteral("WorkStatus"), next ? QVariant(next) : QVariant());
    }
    // The effect depends on the previous and the next status and on the type. It decides whether
    // Close replaces Save, whether the actual dates and the PM targets are editable, and whether
    // the closer and the actual dates are set or cleared.
    const StatusEffect effect = statusChangeEffect(m_lastStatus, next, type);
    ui->btnCloseWO->setVisible(effect.closeButton);
    ui->btnSave->setVisible(!effect.closeButton);
    setActualDatesEditable(effect.actualDatesEditable);
    setEnabledIfUnlocked(ui->btnCalcActual, effect.calcActualEnabled);
    setPmTargetsEditable(effect.pmTargetsEditable);
    if (effect.setCloser)
        adoWorkOrders->setValue(QStringLiteral("WOcloseby"), CurrentUser.EmployeeNO);
    if (effect.clearActualDates) {
        adoWorkOrders->setValue(QStringLiteral("ActDateStart"), QVariant());
        adoWorkOrders->setValue(QStringLiteral("ActDateEnd"), QVariant());
    }
    if (effect.clearCloser)
        adoWorkOrders->setValue(QStringLiteral("WOcloseby"), QVariant());
    // The next change is compared against this status.
    m_lastStatus = next;
    showNames();
    UpdateMeterControls();
    m_inStatusChange = false;
}

void TFrmWorkOrderMaintain::UpdateMeterControls()
{
    const int status = number("WorkStatus");
    // A preventive order whose PM type text is "2" gets the PM meter controls.
    const bool meterOrder = number("WorkType") == TypePreventive && text("PMtype") == QLatin1String("2");
    if (meterOrder) {
        // For these orders the reading button shows while the order is open, and the reading field
        // once it is closed.
        ui->btnMeterReading->setVisible(status != StatusClosed);
        ui->lblPMMetReading->setVisible(status == StatusClosed);
        ui->edtPMMetReading->setVisible(status == StatusClosed);
        return;
    }
    // Every other order hides the three. Once closed with an asset, it shows the reading button
    // when the asset has meters.
    ui->btnMeterReading->setVisible(false);
    ui->lblPMMetReading->setVisible(false);
    ui->edtPMMetReading->setVisible(false);
    const QString asset = text("AssetNo");
    if (status == StatusClosed && !asset.isEmpty()) {
        try {
            ui->btnMeterReading->setVisible(assetHasMeters(dm->adocon, asset));
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
        }
    }
}

// ---------------------------------------------------------------- save, close, re-open

QVector<std::pair<QString, QVariant>> TFrmWorkOrderMaintain::snapshot() const
{
    // Only writable fields are copied, so restoreUnsaved writes back nothing the dataset would
    // refuse.
    QVector<std::pair<QString, QVariant>> values;
    for (const auto &f : adoWorkOrders->fields())
        if (f->isWritable())
            values.append({f->name(), f->value()});
    return values;
}

void TFrmWorkOrderMaintain::restoreUnsaved(const QVector<std::pair<QString, QVariant>> &values, bool wasNew)
{
    // Nothing of the failed transaction is stored: put the record back as the user left it.
    m_loading = true;
    try {
        // A dataset still in edit keeps the user's values as they are. One that left edit during
        // the failed transaction is reopened: appended again for a new order, refreshed and edited
        // for a stored one. Then the values are written back.
        if (!adoWorkOrders->isEditing()) {
            if (wasNew) {
                adoWorkOrders->close();
                adoWorkOrders->setSelect(SqlStatement("SELECT * FROM base_workorders WHERE 1 = 0"));
                adoWorkOrders->open();
                adoWorkOrders->append();
            } else {
                adoWorkOrders->refresh();
                adoWorkOrders->edit();
            }
            for (const auto &v : values)
                adoWorkOrders->setValue(v.first, v.second);
        }
        // A new order gets the placeholder back, so the next save creates it again rather than
        // reusing a number from the failed transaction.
        if (wasNew)
            adoWorkOrders->setValue(QStringLiteral("WorkorderNo"), newOrderPlaceholder());
    } catch (const DbError &) {
        // The record stays as the dataset holds it.
    }
    m_loading = false;
}

void TFrmWorkOrderMaintain::saveFailed(const DbError &e, bool posting,
                                       const QVector<std::pair<QString, QVariant>> &before, bool wasNew)
{
    // The record is restored first, so the message appears over the values the user left.
    restoreUnsaved(before, wasNew);
    // An error raised by the dataset's own post goes to HandlePostError with Abort. Any other
    // error from the transaction is shown as plain text.
    if (posting) {
        Dataset::PostAction action = Dataset::PostAction::Abort;
        HandlePostError(*adoWorkOrders, e, action);
    } else {
        presenter().message(this, e.text(), msgTitle(QStringLiteral("MESSAGE_HINT")), QMessageBox::Critical);
    }
}

void TFrmWorkOrderMaintain::btnSaveClick()
{
    // Nothing is saved without a loaded record, nor while a required field is empty.
    if (!adoWorkOrders->isOpen() || adoWorkOrders->isEmpty())
        return;
    if (CheckRequiredFields(adoWorkOrders) != 0)
        return;
    const bool wasNew = m_isNew;
    // Only a stored order has its actual dates checked and is asked to confirm; a new order goes
    // straight to creation.
    if (!wasNew) {
        const Refusal dates =
            saveDateRefusal(adoWorkOrders->field(QStringLiteral("ActDateStart"))->asDateTime(),
                            adoWorkOrders->field(QStringLiteral("ActDateEnd"))->asDateTime());
        if (!dates.accepted()) {
            refuse(dates);
            return;
        }
        // Asked before the transaction begins: no box waits while the database is held.
        if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
            return;
    }
    const auto before = snapshot();
    QString saved;
    bool posting = false;
    try {
        if (wasNew) {
            // CreateWorkOrder stores the pending assignments and passes the new number to this
            // callback. The callback writes the number into the record and posts it; the non-twin
            // also re-stamps DateReceived with the server time. The posting flag tells saveFailed
            // whether a throw came from the post.
            saved = CreateWorkOrder(dm->adocon, m_pending, [&](const QString &no) {
                if (!adoWorkOrders->isEditing())
                    adoWorkOrders->edit();
                adoWorkOrders->setValue(QStringLiteral("WorkorderNo"), no);
                if (!m_maintainTwin)
                    adoWorkOrders->setValue(QStringLiteral("DateReceived"), dm->ServerNow());
                posting = true;
                adoWorkOrders->post();
                posting = false;
            });
        } else {
            OrderChange change;
            change.workOrderNo = workOrderNo();
            change.loadedStatus = m_loadedStatus;
            change.status = number("WorkStatus");
            change.employeeNo = CurrentUser.EmployeeNO;
            change.today = dm->ServerDate();
            // The changed status is sent against the loaded one; the callback only posts the
            // record.
            SaveWorkOrderChanges(dm->adocon, change, [&](const QString &) {
                posting = true;
                adoWorkOrders->post();
                posting = false;
            });
            saved = change.workOrderNo;
        }
    } catch (const DbError &e) {
        saveFailed(e, posting, before, wasNew);
        return;
    }
    // Only the non-twin reports its number to the work-order list.
    if (!m_maintainTwin)
        LastSavedWorkOrderNo = saved;
    m_isNew = false;
    m_pending.clear();
    ShowSaved();
    // A successful save closes the dialog.
    accept();
}

void TFrmWorkOrderMaintain::btnCloseWOClick()
{
    // Only a stored, loaded order can be closed.
    if (m_isNew || !adoWorkOrders->isOpen() || adoWorkOrders->isEmpty())
        return;
    if (!CurrentUser.allow_wo_close) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_NOAHTHORISE"), QMessageBox::Critical);
        return;
    }
    const int status = number("WorkStatus");
    if (status == 0) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_INPUTWORKSTATUS"), QMessageBox::Information);
        focusField(QStringLiteral("WorkStatus"));
        return;
    }
    // Any status other than closed returns without a message.
    if (status != StatusClosed)
        return;
    const QString pmNo = text("PMNo");
    try {
        // The meter check runs only for a PM order whose reading field is shown. A missing reading
        // at generation counts as 0, and a missing reading after the work is passed as none.
        if (!pmNo.isEmpty() && !ui->edtPMMetReading->isHidden()) {
            const QString kind = meterType(dm->adocon, pmNo);
            const double atGeneration = readingAtGeneration(dm->adocon, pmNo).value_or(0.0);
            DatasetField *after = adoWorkOrders->field(QStringLiteral("PMMetReading"));
            const std::optional<double> afterWork =
                after->isNull() ? std::nullopt : std::optional<double>(after->asFloat());
            if (meterReadingRefused(kind, atGeneration, afterWork)) {
                refuse({QStringLiteral("MESSAGE_METERREADINGMUSTBEHIGHER"), QStringLiteral("PMMetReading")});
                return;
            }
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (CheckRequiredFields(adoWorkOrders) != 0)
        return;
    const QDateTime start = adoWorkOrders->field(QStringLiteral("ActDateStart"))->asDateTime();
    const QDateTime end = adoWorkOrders->field(QStringLiteral("ActDateEnd"))->asDateTime();
    const Refusal dates = closeDateRefusal(start, end);
    if (!dates.accepted()) {
        refuse(dates);
        return;
    }
    // Asked before the transaction begins; No leaves the form as it was.
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOCLOSEWORKORDER")))
        return;
    const auto before = snapshot();
    const QString no = workOrderNo();
    OrderClosing closing;
    closing.workOrderNo = no;
    closing.type = number("WorkType");
    closing.actualStart = start;
    closing.actualEnd = end;
    closing.pmType = text("PMtype");
    closing.pmNo = pmNo;
    DatasetField *reading = adoWorkOrders->field(QStringLiteral("PMMetReading"));
    if (!reading->isNull())
        closing.meterReading = reading->asFloat();
    // The twin and the non-twin write differently capitalised texts.
    closing.actCompPMReadingText = m_maintainTwin ? QStringLiteral("YES") : QStringLiteral("Yes");
    closing.employeeNo = CurrentUser.EmployeeNO;
    bool posting = false;
    try {
        // The server date is read inside the handler because reading it can raise the same
        // database error.
        closing.today = dm->ServerDate();
        CloseWorkOrder(dm->adocon, closing, [&] {
            if (!adoWorkOrders->isEditing())
                adoWorkOrders->edit();
            posting = true;
            adoWorkOrders->post();
            posting = false;
        });
    } catch (const DbError &e) {
        saveFailed(e, posting, before, false);
        return;
    }
    if (!m_maintainTwin)
        ShowSaved();
    // The order is reloaded after closing so the screen takes its closed state and lock.
    OpenWorkOrder(no);
}

void TFrmWorkOrderMaintain::btnReOpenClick()
{
    if (m_isNew)
        return;
    if (!CurrentUser.allow_wo_gen) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_NOAHTHORISE"), QMessageBox::Critical);
        return;
    }
    // Re-opening needs the generation right and a confirmation.
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_REPOPENWORKORDER")))
        return;
    const QString no = workOrderNo();
    try {
        ReopenWorkOrder(dm->adocon, no, CurrentUser.EmployeeNO, dm->ServerDate());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // Reloading discards any unsaved edits on the screen, since they were never posted.
    OpenWorkOrder(no);
}

void TFrmWorkOrderMaintain::btnAddWOClick()
{
    // The current record is replaced by a new one without asking, and unsaved edits are dropped.
    OpenWorkOrder(newOrderPlaceholder());
}

// ---------------------------------------------------------------- closing-tab calculations

void TFrmWorkOrderMaintain::btnCalcDownTimeClick()
{
    const QDateTime start = adoWorkOrders->field(QStringLiteral("ActDateStart"))->asDateTime();
    const QDateTime end = adoWorkOrders->field(QStringLiteral("ActDateEnd"))->asDateTime();
    // Both actual dates must be set.
    if (!start.isValid() || !end.isValid())
        return;
    // The down time text from the two dates is written as a number to the field and its box.
    DatasetBinder::of(adoWorkOrders)
        .writeFromWidget(ui->edtDownTime, QStringLiteral("DownTime"), downTimeText(start, end).toDouble());
}

void TFrmWorkOrderMaintain::btnCalcActualClick()
{
    // A new order has no labour bookings to take dates from.
    if (m_isNew)
        return;
    try {
        const auto dates = actualDatesFromLabour(dm->adocon, workOrderNo());
        // Each end is written only when the labour bookings give a valid date for it.
        if (dates.first.isValid())
            DatasetBinder::of(adoWorkOrders)
                .writeFromWidget(ui->dtpActDateStart, QStringLiteral("ActDateStart"), dates.first);
        if (dates.second.isValid())
            DatasetBinder::of(adoWorkOrders)
                .writeFromWidget(ui->dtpActDateEnd, QStringLiteral("ActDateEnd"), dates.second);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmWorkOrderMaintain::btnCopyJobPlanClick()
{
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURECOPYJOBPLAN")))
        return;
    // The job plan's description replaces the actual job text.
    DatasetBinder::of(adoWorkOrders)
        .writeFromWidget(ui->memJobActual, QStringLiteral("JobActual"),
                         adoWorkOrders->value(QStringLiteral("JobPlanDesc")));
}

// ---------------------------------------------------------------- Assign To

void TFrmWorkOrderMaintain::clearAssignInputs()
{
    ui->rcmbTechnician->setCurrentIndex(-1);
    ui->rcmbTechnician->setEditText(QString());
    ui->dtpAssignStart->setBlank();
    ui->dtpAssignEnd->setBlank();
}

void TFrmWorkOrderMaintain::loadAssignments()
{
    // The list is cleared first, so a failed read leaves the table empty rather than showing
    // another order's rows.
    m_shown.clear();
    try {
        m_shown = assignments(dm->adocon, workOrderNo());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    showAssignments();
}

void TFrmWorkOrderMaintain::showAssignments()
{
    // A new order shows the pending assignments, which are not yet stored; a stored order shows
    // the rows read from the database.
    const QVector<Assignment> &rows = m_isNew ? m_pending : m_shown;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    ui->tblAssignTo->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const Assignment &a = rows.at(r);
        const QString cells[] = {a.employeeNo, a.employeeName, a.start.toString(format),
                                 a.end.toString(format)};
        for (int c = 0; c < 4; ++c)
            ui->tblAssignTo->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TFrmWorkOrderMaintain::btnAssignSaveClick()
{
    const int line = ui->rcmbTechnician->currentIndex();
    Assignment a;
    // Column 0 of the chosen line is the employee number and column 1 the name; with no line both
    // are empty, and assignmentRefusal turns that down.
    a.employeeNo = line >= 0 ? ui->rcmbTechnician->columnText(line, 0) : QString();
    a.employeeName = line >= 0 ? ui->rcmbTechnician->columnText(line, 1) : QString();
    a.start = ui->dtpAssignStart->dateTimeValue();
    a.end = ui->dtpAssignEnd->dateTimeValue();
    const Refusal r = assignmentRefusal(a.employeeNo, a.start, a.end);
    if (!r.accepted()) {
        ShowMessage->show(this, r.key, QMessageBox::Information);
        // The refusal's field picks the widget to focus: EmpNo focuses the technician, StartDate
        // the start, anything else the end.
        QWidget *focus = r.field == QLatin1String("EmpNo")       ? static_cast<QWidget *>(ui->rcmbTechnician)
                         : r.field == QLatin1String("StartDate") ? static_cast<QWidget *>(ui->dtpAssignStart)
                                                                 : static_cast<QWidget *>(ui->dtpAssignEnd);
        focus->setFocus();
        return;
    }
    if (m_isNew) {
        // Written with the order when it is saved.
        m_pending.append(a);
        showAssignments();
    } else {
        try {
            // A stored order writes the assignment at once and rereads the whole list.
            insertAssignment(dm->adocon, workOrderNo(), a);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
        loadAssignments();
    }
    // The inputs are cleared only after a successful add.
    clearAssignInputs();
}

void TFrmWorkOrderMaintain::btnAssignDeleteClick()
{
    const int row = ui->tblAssignTo->currentRow();
    // The table's row indexes into the same list showAssignments drew, so the row's assignment is
    // the one removed.
    const QVector<Assignment> &rows = m_isNew ? m_pending : m_shown;
    if (row < 0 || row >= rows.size()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTRECORD"), QMessageBox::Information);
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    if (m_isNew) {
        // A pending assignment is removed without touching the database.
        m_pending.remove(row);
        showAssignments();
        return;
    }
    try {
        // A stored assignment is deleted by its id, then the list is reread.
        deleteAssignment(dm->adocon, rows.at(row).id);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    loadAssignments();
}

void TFrmWorkOrderMaintain::btnViewWorkordersClick()
{
    const int line = ui->rcmbTechnician->currentIndex();
    // The technician's number comes from column 0 of the chosen line.
    const QString employee = line >= 0 ? ui->rcmbTechnician->columnText(line, 0) : QString();
    if (employee.isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTEMPLOYEETOVIEW"), QMessageBox::Information);
        ui->rcmbTechnician->setFocus();
        return;
    }
    FormRegistry::open(QStringLiteral("TFrmEmployeeWorkOrderList"), this,
                       {{QStringLiteral("key"), employee}});
}

void TFrmWorkOrderMaintain::btnAssignSupplierClick()
{
    QString supplier;
    // The supplier list is opened for picking, and the chosen number is read from its SupplierNo
    // property. An empty pick leaves the field as it was.
    FormRegistry::open(QStringLiteral("TFrmSupplierList"), this, {{QStringLiteral("pick"), true}},
                       [&supplier](QDialog *d) { supplier = d->property("SupplierNo").toString(); });
    if (!supplier.isEmpty())
        DatasetBinder::of(adoWorkOrders)
            .writeFromWidget(ui->edtSupplierNo, QStringLiteral("EmployeeID2"), supplier);
}

void TFrmWorkOrderMaintain::btnClearSupplierClick()
{
    // The field is written only when a supplier is set.
    if (!text("EmployeeID2").isEmpty())
        DatasetBinder::of(adoWorkOrders)
            .writeFromWidget(ui->edtSupplierNo, QStringLiteral("EmployeeID2"), QVariant());
}

// ---------------------------------------------------------------- booking tabs

void TFrmWorkOrderMaintain::setupBookingTabs()
{
    TRColComboBox *technician = ui->rcmbLabourEmployee;
    // The labour technician list has six columns; labourBandsChanged reads columns 2 to 5 as the
    // four rates.
    technician->setColumnCount(6);
    technician->setTargetColumn(0);
    technician->setFocusControl(ui->edtLabourEmployeeName);
    ui->rcmbDirectPONo->setColumnCount(2);
    ui->rcmbDirectPONo->setTargetColumn(0);
    ui->rcmbIssuePart->setColumnCount(3);
    ui->rcmbIssuePart->setTargetColumn(0);
    ui->rcmbIssuePart->setFocusControl(ui->edtIssuePartDesc);
    ui->cmbDirectDesc->setInsertPolicy(QComboBox::NoInsert);
    // Direct-issue descriptions are free text of up to 250 characters, and typing one does not add
    // it to the list.
    ui->cmbDirectDesc->lineEdit()->setMaxLength(250);

    const QString m = kMoneyFormat;
    DataGrid *g = ui->grdLabour;
    g->addColumn(QStringLiteral("Employee"), QStringLiteral("Employee"), QString(), 120);
    g->addColumn(QStringLiteral("StartDate"), QStringLiteral("Start"), kMinuteFormat, 120);
    g->addColumn(QStringLiteral("EndDate"), QStringLiteral("End"), kMinuteFormat, 120);
    // The four hours bands each get a money-formatted column.
    for (const char *band : {"Normal", "OT1", "OT2", "OT3"})
        g->addColumn(QLatin1String(band), QLatin1String(band), m, 60);
    g->addColumn(QStringLiteral("TotalHours"), QStringLiteral("Total Hours"), m, 80);
    g->addColumn(QStringLiteral("TotalCosts"), QStringLiteral("Total Cost"), m, 90);
    g->addColumn(QStringLiteral("Comment"), QStringLiteral("Comment"), QString(), 200);
    // Footers sum the total hours and the total cost.
    g->setFooter(QStringLiteral("TotalHours"), FooterKind::Sum);
    g->setFooter(QStringLiteral("TotalCosts"), FooterKind::Sum);
    g = ui->grdDirect;
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), kDayFormat, 90);
    g->addColumn(QStringLiteral("StockDesc"), QStringLiteral("Service/Part"), QString(), 260);
    g->addColumn(QStringLiteral("PRNo"), QStringLiteral("PO No"), QString(), 100);
    g->addColumn(QStringLiteral("Quantity"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), m, 90);
    g->addColumn(QStringLiteral("TotalPrice"), QStringLiteral("Total Price"), m, 100);
    g->setFooter(QStringLiteral("TotalPrice"), FooterKind::Sum);
    for (DataGrid *parts : {ui->grdIssued, ui->grdReturned}) {
        const bool issued = parts == ui->grdIssued;
        parts->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), kDayFormat, 90);
        parts->addColumn(QStringLiteral("StockNo"), QStringLiteral("Part No"), QString(), 110);
        parts->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Description"), QString(), 240);
        parts->addColumn(QStringLiteral("Quantity"), QStringLiteral("Quantity"), m, 80);
        // Issued parts show their average unit price and returned parts their return price.
        parts->addColumn(issued ? QStringLiteral("AvgUPrice") : QStringLiteral("ReturnPrice"),
                         issued ? QStringLiteral("Avg Unit Price") : QStringLiteral("Return Price"), m, 100);
        parts->addColumn(QStringLiteral("Total"), QStringLiteral("Total"), m, 100);
        parts->setFooter(QStringLiteral("Total"), FooterKind::Sum);
    }
    g = ui->grdRequiredMaterials;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"), QString(), 110);
    g->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Description"), QString(), 240);
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), m, 80);
    g->addColumn(QStringLiteral("QtyOrdered"), QStringLiteral("Qty on Order"), m, 90);
    g = ui->grdPurchaseOrders;
    g->addColumn(QStringLiteral("PONo"), QStringLiteral("PO No"), QString(), 100);
    g->addColumn(QStringLiteral("DStatus"), QStringLiteral("Delivery Status"), QString(), 100);
    g->addColumn(QStringLiteral("Status"), QStringLiteral("Status"), QString(), 90);
    g->addColumn(QStringLiteral("OrderBy"), QStringLiteral("Order By"), QString(), 100);
    g->addColumn(QStringLiteral("Supplier"), QStringLiteral("Supplier"), QString(), 160);
    g->addColumn(QStringLiteral("OrderStatus"), QStringLiteral("Order Status"), QString(), 90);
    g->addColumn(QStringLiteral("OrderDate"), QStringLiteral("Order Date"), kDayFormat, 90);
    g->addColumn(QStringLiteral("ExpectedDeliveryDate"), QStringLiteral("Expected Delivery"), kDayFormat,
                 110);
    g->addColumn(QStringLiteral("PaymentTerms"), QStringLiteral("Payment Terms"), QString(), 120);

    // The sequence cell carries the line's id in UserRole, which btnTaskSaveClick sends with each
    // remark.
    QTableWidget *t = ui->tblTaskLines;
    t->setColumnCount(3);
    t->setHorizontalHeaderLabels({QStringLiteral("Seq"), QStringLiteral("Task"), QStringLiteral("Remarks")});
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    t->verticalHeader()->setVisible(false);
}

void TFrmWorkOrderMaintain::resetBookingTabs()
{
    // Forgetting the loaded tabs makes each booking tab read again for the order now open.
    m_loadedTabs.clear();
    for (DataGrid *g : {ui->grdLabour, ui->grdDirect, ui->grdIssued, ui->grdReturned,
                        ui->grdRequiredMaterials, ui->grdPurchaseOrders})
        g->close();
    ui->tblTaskLines->setRowCount(0);
    for (QLineEdit *e :
         {ui->edtCostLabour, ui->edtCostDirect, ui->edtCostParts, ui->edtCostOverall, ui->edtPartGrandTotal})
        e->clear();
    resetLabourPanel();
    resetDirectPanel();
    resetIssuePanel();
}

void TFrmWorkOrderMaintain::loadTab(QWidget *page)
{
    const QWidget *bookingTabs[] = {ui->tsLabour, ui->tsDirectIssue, ui->tsMaterial,
                                    ui->tsWOCost, ui->tsPMCheckList, ui->tsPurchaseOrder};
    // Only booking tabs of a stored order are read, and each only once per opened order.
    if (m_isNew || m_loadedTabs.contains(page) ||
        std::find(std::begin(bookingTabs), std::end(bookingTabs), page) == std::end(bookingTabs))
        return;
    m_loadedTabs.insert(page);
    const QString no = workOrderNo();
    try {
        if (page == ui->tsLabour) {
            FillPickLists({ui->rcmbLabourEmployee}, technicians(), false);
            ui->rcmbLabourEmployee->setCurrentIndex(-1);
            ui->grdLabour->open(labourRows(no));
        } else if (page == ui->tsDirectIssue) {
            fillDirectLists();
            ui->grdDirect->open(directRows(no));
        } else if (page == ui->tsMaterial) {
            // The parts without their balances: the chosen part's balance is read when it is chosen.
            {
                // Signals are blocked while the part list is filled and cleared, so
                // issuePartChosen does not query the database for each change.
                const QSignalBlocker quiet(ui->rcmbIssuePart);
                FillPickLists({ui->rcmbIssuePart}, activeParts(), false);
                ui->rcmbIssuePart->setCurrentIndex(-1);
            }
            resetIssuePanel();
            ui->grdIssued->open(issuedParts(no));
            ui->grdReturned->open(returnedParts(no));
            CalcWorkOrderCost();
        } else if (page == ui->tsWOCost) {
            CalcWorkOrderCost();
        } else if (page == ui->tsPMCheckList) {
            fillTaskLines();
            // The checklist tab shows the task lines and the materials the order requires.
            ui->grdRequiredMaterials->open(requiredMaterials(no));
        } else if (page == ui->tsPurchaseOrder) {
            ui->grdPurchaseOrders->open(purchaseOrders(no));
        }
    } catch (const DbError &) {
        // The grid or the query has said what went wrong; the tab is read again next time.
        m_loadedTabs.remove(page);
    }
}

void TFrmWorkOrderMaintain::CalcWorkOrderCost()
{
    if (m_isNew)
        return;
    try {
        showCosts(costTotals(dm->adocon, workOrderNo()));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmWorkOrderMaintain::showCosts(const CostTotals &t)
{
    // The parts cost appears twice, on the cost tab and as the material tab's grand total; the
    // overall figure is CostTotals::overall.
    ui->edtCostLabour->setText(t.labour.toString(2));
    ui->edtCostDirect->setText(t.direct.toString(2));
    ui->edtCostParts->setText(t.parts.toString(2));
    ui->edtCostOverall->setText(t.overall().toString(2));
    ui->edtPartGrandTotal->setText(t.parts.toString(2));
}

void TFrmWorkOrderMaintain::reopenGrid(DataGrid *grid)
{
    try {
        // If the refresh fails, the grid keeps its previous rows.
        grid->refresh();
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
}

void TFrmWorkOrderMaintain::refuseOn(const QString &key, QWidget *focus)
{
    ShowMessage->show(this, key, QMessageBox::Information);
    if (focus)
        focus->setFocus();
}

void TFrmWorkOrderMaintain::bookingRefused(const DbError &e, QWidget *focus)
{
    // An error without a message key goes to the general error handler.
    if (e.messageKey().isEmpty()) {
        ShowErrorAndRollback(e);
        return;
    }
    // Closed meanwhile: the tabs show nothing new, the message says why.
    refuseOn(e.messageKey(), e.messageKey() == QLatin1String("MESSAGE_WO_ORDERLOCKED") ? nullptr : focus);
}

// ---- Labour

void TFrmWorkOrderMaintain::resetLabourPanel()
{
    // The bands are reset to 0 and the totals recomputed, so a cleared panel shows 0.00.
    ui->rcmbLabourEmployee->setCurrentIndex(-1);
    ui->rcmbLabourEmployee->setEditText(QString());
    ui->edtLabourEmployeeName->clear();
    ui->dtpLabourStart->setBlank();
    ui->dtpLabourEnd->setBlank();
    ui->edtLabourComment->clear();
    for (QLineEdit *e : {ui->edtNormal, ui->edtOT1, ui->edtOT2, ui->edtOT3})
        e->setText(QStringLiteral("0"));
    labourBandsChanged();
}

bool TFrmWorkOrderMaintain::readLabourBands(LabourHours *hours)
{
    // Reading stops at the first band that is not a number; bands before it have already been
    // written into *hours.
    const std::pair<QLineEdit *, Money *> bands[] = {{ui->edtNormal, &hours->normal},
                                                     {ui->edtOT1, &hours->ot1},
                                                     {ui->edtOT2, &hours->ot2},
                                                     {ui->edtOT3, &hours->ot3}};
    for (const auto &band : bands)
        if (!readAmount(band.first, band.second))
            return false;
    return true;
}

void TFrmWorkOrderMaintain::labourBandsChanged()
{
    // The totals as they will be stored: hours of the bands at the chosen technician's rates.
    LabourHours hours;
    // One bad band shows 0.00 for both hours and cost.
    if (!readLabourBands(&hours)) {
        ui->edtLabourHours->setText(Money().toString(2));
        ui->edtLabourCost->setText(Money().toString(2));
        return;
    }
    Rates rates;
    const int line = ui->rcmbLabourEmployee->currentIndex();
    // Rates come from columns 2 to 5 of the chosen technician's line. With no technician chosen,
    // default Rates are used.
    if (line >= 0) {
        const auto rate = [&](int column) {
            return Money::fromText(ui->rcmbLabourEmployee->columnText(line, column));
        };
        rates = {rate(2), rate(3), rate(4), rate(5)};
    }
    // Example: normal 8 and OT1 2 show 10.00 hours.
    ui->edtLabourHours->setText(hours.total().toString(2));
    ui->edtLabourCost->setText(hours.cost(rates).toString(2));
}

void TFrmWorkOrderMaintain::btnLabourCalcClick(QLineEdit *band)
{
    const QDateTime start = ui->dtpLabourStart->dateTimeValue();
    const QDateTime end = ui->dtpLabourEnd->dateTimeValue();
    // A missing date focuses the missing one, the start when both are missing.
    if (!start.isValid() || !end.isValid()) {
        refuseOn(QStringLiteral("MESSAGE_PLEASEINPUTDATETIMSTARTEEND"),
                 start.isValid() ? ui->dtpLabourEnd : ui->dtpLabourStart);
        return;
    }
    // Equal start and end pass and give 0.00 hours.
    if (start > end) {
        refuseOn(QStringLiteral("MESSAGE_DATETIMEERROR"), ui->dtpLabourStart);
        return;
    }
    band->setText(hoursBetween(start, end).toString(2));
}

void TFrmWorkOrderMaintain::btnLabourSaveClick()
{
    // Bookings need a stored order.
    if (m_isNew)
        return;
    LabourEntry entry;
    entry.workOrderNo = workOrderNo();
    entry.employeeNo = chosenKey(ui->rcmbLabourEmployee);
    entry.start = ui->dtpLabourStart->dateTimeValue();
    entry.end = ui->dtpLabourEnd->dateTimeValue();
    entry.comment = ui->edtLabourComment->text().trimmed();
    // Each band is checked first so the focus goes to the bad one.
    for (QLineEdit *band : {ui->edtNormal, ui->edtOT1, ui->edtOT2, ui->edtOT3}) {
        Money ignored;
        if (!readAmount(band, &ignored)) {
            refuseOn(QStringLiteral("MESSAGE_TOTALHOURSINPUTERROR"), band);
            return;
        }
    }
    readLabourBands(&entry.hours);
    // The refusal's field name picks the widget to focus; an unknown name gives none.
    const QHash<QString, QWidget *> focus{{QStringLiteral("StartDate"), ui->dtpLabourStart},
                                          {QStringLiteral("EndDate"), ui->dtpLabourEnd},
                                          {QStringLiteral("HourlySalary"), ui->edtNormal},
                                          {QStringLiteral("OverTime1"), ui->edtOT1},
                                          {QStringLiteral("OverTime2"), ui->edtOT2},
                                          {QStringLiteral("OverTime3"), ui->edtOT3},
                                          {QStringLiteral("EmployeeNo"), ui->rcmbLabourEmployee}};
    const Refusal r = labourRefusal(entry);
    if (!r.accepted()) {
        refuseOn(r.key, focus.value(r.field));
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    try {
        // The booking returns the order's new costs. The grid is reread and the panel cleared only
        // after success.
        showCosts(bookLabour(dm->adocon, entry));
    } catch (const DbError &e) {
        bookingRefused(e, ui->rcmbLabourEmployee);
        return;
    }
    reopenGrid(ui->grdLabour);
    resetLabourPanel();
}

// Deletes the booking under the grid's cursor with `remove` after asking, shows the order's new
// costs and reads the grid again. False when nothing was deleted (none chosen, not confirmed, refused).
bool TFrmWorkOrderMaintain::deleteBooking(DataGrid *grid, const QString &idField, DeleteBooking remove)
{
    // The id comes from the grid's current row; no row gives a null id and a refusal.
    const QVariant id = grid->fieldValue(idField);
    if (m_isNew || id.isNull()) {
        refuseOn(QStringLiteral("MESSAGE_SELECTRECORD"), grid);
        return false;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETODELETERECORD")))
        return false;
    try {
        // remove deletes the booking by id and returns the order's new costs.
        showCosts(remove(dm->adocon, workOrderNo(), id.toLongLong()));
    } catch (const DbError &e) {
        bookingRefused(e, grid);
        return false;
    }
    reopenGrid(grid);
    return true;
}

void TFrmWorkOrderMaintain::btnLabourDeleteClick()
{
    deleteBooking(ui->grdLabour, QStringLiteral("WorkorderLaborID"), &deleteLabour);
}

void TFrmWorkOrderMaintain::btnLabourAddEmployeeClick()
{
    // A new employee may be a technician, so both technician lists are refilled afterwards.
    FormRegistry::open(QStringLiteral("TFrmAddEmployee"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    try {
        FillPickLists({ui->rcmbLabourEmployee}, technicians(), false);
        ui->rcmbLabourEmployee->setCurrentIndex(-1);
        fillTechnicians();
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
}

// ---- Direct Issue

void TFrmWorkOrderMaintain::resetDirectPanel()
{
    // The default date is the workstation's date, not the server's.
    ui->dtpDirectDate->setDateValue(QDate::currentDate());
    ui->cmbDirectDesc->setCurrentIndex(-1);
    ui->cmbDirectDesc->setEditText(QString());
    ui->rcmbDirectPONo->setCurrentIndex(-1);
    ui->rcmbDirectPONo->setEditText(QString());
    ui->edtDirectQty->setText(QStringLiteral("0"));
    ui->edtDirectPrice->setText(QStringLiteral("0"));
}

// The description suggestions and the order's purchase-order lines are reread. The panel is
// cleared afterwards, which also drops any typed input.
void TFrmWorkOrderMaintain::fillDirectLists()
{
    ui->cmbDirectDesc->clear();
    QSqlQuery q = execStatement(dm->adocon, directDescriptions());
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    ui->cmbDirectDesc->addItems(texts);
    FillPickLists({ui->rcmbDirectPONo}, orderPurchaseOrderLines(workOrderNo()), false);
    resetDirectPanel();
}

void TFrmWorkOrderMaintain::btnDirectSaveClick()
{
    if (m_isNew)
        return;
    DirectCharge charge;
    charge.workOrderNo = workOrderNo();
    charge.date = ui->dtpDirectDate->dateValue();
    charge.description = ui->cmbDirectDesc->currentText().trimmed();
    charge.poNo = chosenKey(ui->rcmbDirectPONo);
    // A text that is not a number counts as none: the check asks for a quantity or price again.
    if (!readAmount(ui->edtDirectQty, &charge.quantity))
        charge.quantity = Money();
    if (!readAmount(ui->edtDirectPrice, &charge.price))
        charge.price = Money();
    // The refusal's field name picks the widget to focus.
    const QHash<QString, QWidget *> focus{{QStringLiteral("Date"), ui->dtpDirectDate},
                                          {QStringLiteral("StockDesc"), ui->cmbDirectDesc},
                                          {QStringLiteral("Qty"), ui->edtDirectQty},
                                          {QStringLiteral("Price"), ui->edtDirectPrice}};
    const Refusal r = directChargeRefusal(charge);
    if (!r.accepted()) {
        refuseOn(r.key, focus.value(r.field));
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    try {
        // On success the grid and both lists are reread.
        showCosts(chargeDirect(dm->adocon, charge));
    } catch (const DbError &e) {
        bookingRefused(e, ui->cmbDirectDesc);
        return;
    }
    reopenGrid(ui->grdDirect);
    try {
        fillDirectLists();
    } catch (const DbError &) {
        // The lists keep what they held.
    }
}

void TFrmWorkOrderMaintain::btnDirectDeleteClick()
{
    // The lists are reread only after a deletion.
    if (!deleteBooking(ui->grdDirect, QStringLiteral("DirectID"), &deleteDirectCharge))
        return;
    try {
        fillDirectLists();
    } catch (const DbError &) {
        // The lists keep what they held.
    }
}

// ---- Material

void TFrmWorkOrderMaintain::resetIssuePanel()
{
    // The quantity starts at 0; price, balance and total are cleared.
    ui->dtpIssueDate->setDateValue(QDate::currentDate());
    ui->rcmbIssuePart->setCurrentIndex(-1);
    ui->rcmbIssuePart->setEditText(QString());
    for (QLineEdit *e : {ui->edtIssuePartDesc, ui->edtIssuePrice, ui->edtIssueBalance, ui->edtIssueTotal})
        e->clear();
    ui->edtIssueQty->setText(QStringLiteral("0"));
}

void TFrmWorkOrderMaintain::issuePartChosen()
{
    // The figures are cleared and the quantity reset even when no part is chosen.
    const QString part = chosenKey(ui->rcmbIssuePart);
    for (QLineEdit *e : {ui->edtIssuePrice, ui->edtIssueBalance, ui->edtIssueTotal})
        e->clear();
    ui->edtIssueQty->setText(QStringLiteral("0"));
    if (part.isEmpty())
        return;
    // The part's figures as they stand now, not as the list was read.
    try {
        const Money average = Money::fromVariant(
            dm->scalar(SqlStatement("SELECT AvgPrice FROM base_stockcode WHERE StockNo = :no")
                           .bind(QStringLiteral(":no"), part)));
        ui->edtIssuePrice->setText(average.toString(2));
        ui->edtIssueBalance->setText(StockCodeRules::totals(dm->adocon, part).balance().toString(2));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

// Checks run in this order: date, part, a non-zero number for the quantity, a positive quantity,
// then the stock balance. Example: a balance of 5 with a quantity of 6 is refused.
void TFrmWorkOrderMaintain::btnIssueSaveClick()
{
    if (m_isNew)
        return;
    PartIssue issue;
    issue.workOrderNo = workOrderNo();
    issue.stockNo = chosenKey(ui->rcmbIssuePart);
    issue.date = ui->dtpIssueDate->dateValue();
    if (!issue.date.isValid()) {
        refuseOn(QStringLiteral("MESSAGE_PLEASEINPUTDATE"), ui->dtpIssueDate);
        return;
    }
    if (issue.stockNo.isEmpty()) {
        refuseOn(QStringLiteral("MESSAGE_PLEASEINPUTPART"), ui->rcmbIssuePart);
        return;
    }
    if (!readAmount(ui->edtIssueQty, &issue.quantity) || issue.quantity.isZero()) {
        refuseOn(QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"), ui->edtIssueQty);
        return;
    }
    if (issue.quantity < Money()) {
        refuseOn(QStringLiteral("MESSAGE_QTYMUSTBEPOSITIVE"), ui->edtIssueQty);
        return;
    }
    try {
        // Asked on the balance of now; the issue checks it again under the part's lock.
        if (StockCodeRules::totals(dm->adocon, issue.stockNo).balance() < issue.quantity) {
            refuseOn(QStringLiteral("MESSAGE_BANLCEERROR"), ui->edtIssueQty);
            return;
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    try {
        showCosts(issuePart(dm->adocon, issue));
    } catch (const DbError &e) {
        bookingRefused(e, ui->edtIssueQty);
        // After a refused issue, the part's figures are read again and the quantity is reset.
        issuePartChosen();
        return;
    }
    // On success the issued grid is reread and the panel cleared.
    reopenGrid(ui->grdIssued);
    resetIssuePanel();
}

void TFrmWorkOrderMaintain::btnIssueDeleteClick()
{
    if (!deleteBooking(ui->grdIssued, QStringLiteral("IssueID"), &deleteIssue))
        return;
    // A deleted issue changes the part's balance, so its figures are read again.
    issuePartChosen();
}

void TFrmWorkOrderMaintain::btnStockCodeListClick()
{
    FormRegistry::open(QStringLiteral("TFrmStockCodeList"), this);
    // The part list is reread only when the material tab has already been loaded.
    if (!m_loadedTabs.contains(ui->tsMaterial))
        return;
    const QString part = chosenKey(ui->rcmbIssuePart);
    try {
        // Signals are blocked so the chosen part is put back quietly; issuePartChosen then reads
        // its figures once.
        const QSignalBlocker quiet(ui->rcmbIssuePart);
        FillPickLists({ui->rcmbIssuePart}, activeParts(), false);
        ui->rcmbIssuePart->ColumnsIndexOf(0, part);
    } catch (const DbError &) {
        // The list keeps what it held.
    }
    issuePartChosen();
}

// ---- PMCheckList

void TFrmWorkOrderMaintain::fillTaskLines()
{
    // Column 3 of each line is its id, kept on the sequence cell.
    QSqlQuery q = execStatement(dm->adocon, taskLines(workOrderNo()));
    QTableWidget *t = ui->tblTaskLines;
    t->setRowCount(0);
    while (q.next()) {
        const int r = t->rowCount();
        t->insertRow(r);
        auto *sq = new QTableWidgetItem(q.value(0).toString());
        sq->setData(Qt::UserRole, q.value(3));
        auto *task = new QTableWidgetItem(q.value(1).toString());
        auto *remarks = new QTableWidgetItem(q.value(2).toString());
        // No line is added here and only the remarks change.
        sq->setFlags(sq->flags() & ~Qt::ItemIsEditable);
        task->setFlags(task->flags() & ~Qt::ItemIsEditable);
        t->setItem(r, 0, sq);
        t->setItem(r, 1, task);
        t->setItem(r, 2, remarks);
    }
}

void TFrmWorkOrderMaintain::btnTaskSaveClick()
{
    QTableWidget *t = ui->tblTaskLines;
    if (m_isNew || t->rowCount() == 0)
        return;
    QVector<TaskRemark> remarks;
    for (int r = 0; r < t->rowCount(); ++r)
        remarks.append({t->item(r, 0)->data(Qt::UserRole).toLongLong(), t->item(r, 2)->text().trimmed()});
    try {
        saveTaskRemarks(dm->adocon, workOrderNo(), remarks);
        // The lines are reread after saving, so the table shows the stored remarks.
        fillTaskLines();
    } catch (const DbError &e) {
        bookingRefused(e, t);
        return;
    }
    ShowSaved();
}

// ---------------------------------------------------------------- other forms

void TFrmWorkOrderMaintain::btnAssetTreeClick()
{
    QString asset;
    FormRegistry::open(QStringLiteral("TFrmAssetTree"), this, {{QStringLiteral("mode"), 0}},
                       [&asset](QDialog *d) { asset = d->property("SelectedAssetNo").toString(); });
    if (asset.isEmpty())
        return;
    if (!adoWorkOrders->isEditing())
        adoWorkOrders->edit();
    // Setting the asset runs onFieldChanged, which updates the asset details and may move the
    // location.
    adoWorkOrders->setValue(QStringLiteral("AssetNo"), asset);
}

void TFrmWorkOrderMaintain::btnAddLocationClick()
{
    FormRegistry::open(QStringLiteral("TFrmNewLocation"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    try {
        // The full location list is reread so a new location can be picked.
        fillLocations(true);
    } catch (const DbError &) {
    }
}

void TFrmWorkOrderMaintain::btnAddAssetClick()
{
    FormRegistry::open(QStringLiteral("TFrmAssetsMaintain"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    try {
        // The asset list is refilled for the current location, or emptied for every asset.
        fillAssets(text("LocationNo"));
    } catch (const DbError &) {
    }
}

void TFrmWorkOrderMaintain::btnAddEmployeeClick()
{
    FormRegistry::open(QStringLiteral("TFrmAddEmployee"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    try {
        // A new employee may be a requester or a technician, so both lists are refilled.
        fillRequesters(true);
        fillTechnicians();
    } catch (const DbError &) {
    }
}

void TFrmWorkOrderMaintain::btnEditAssetNotesClick()
{
    const QString asset = text("AssetNo");
    if (asset.isEmpty())
        return;
    QVariant notes;
    FormRegistry::open(QStringLiteral("TFrmAssetDescUpdate"), this, {{QStringLiteral("key"), asset}},
                       [&notes](QDialog *d) { notes = d->property("NotesToTech"); });
    // The notes are shown only when the dialog set them.
    if (notes.isValid())
        ui->memAssetNotes->setPlainText(notes.toString());
}

void TFrmWorkOrderMaintain::btnEditLocationNotesClick()
{
    const QString location = text("LocationNo");
    if (location.isEmpty())
        return;
    QVariant notes;
    FormRegistry::open(QStringLiteral("TFrmLocationDescUpdate"), this, {{QStringLiteral("key"), location}},
                       [&notes](QDialog *d) { notes = d->property("NotetoTech"); });
    if (notes.isValid())
        ui->memLocationNotes->setPlainText(notes.toString());
}

void TFrmWorkOrderMaintain::btnStatusHistoryClick()
{
    if (!m_isNew)
        FormRegistry::open(QStringLiteral("TFrmWorkStatusAudit"), this,
                           {{QStringLiteral("key"), workOrderNo()}});
}

void TFrmWorkOrderMaintain::btnMeterReadingClick()
{
    QVariant reading;
    // The meter readings form is opened on the order's asset with mode 1.
    FormRegistry::open(QStringLiteral("TFrmPMMeterReadings"), this,
                       {{QStringLiteral("key"), text("AssetNo")}, {QStringLiteral("mode"), 1}},
                       [&reading](QDialog *d) { reading = d->property("PMMetReading"); });
    // The reading becomes an edit of this order, saved with it and its checks.
    if (!reading.isValid())
        return;
    // The reading is written to the record, which is put into edit first if needed.
    if (!adoWorkOrders->isEditing())
        adoWorkOrders->edit();
    adoWorkOrders->setValue(QStringLiteral("PMMetReading"), reading.toDouble());
}

void TFrmWorkOrderMaintain::btnPrintWO1Click()
{
    // The PM print list is opened on this order with mode 1.
    FormRegistry::open(QStringLiteral("TFrmPrintPMList"), this,
                       {{QStringLiteral("key"), workOrderNo()}, {QStringLiteral("mode"), 1}});
}

void TFrmWorkOrderMaintain::btnPrintWO2Click()
{
    FormRegistry::open(QStringLiteral("TFrmWorkOrdersPrint2"), this,
                       {{QStringLiteral("key"), workOrderNo()}});
}

void TFrmWorkOrderMaintain::printJobSafety(const QString &report)
{
    // The sheets print the order as the screen shows it, unsaved edits of the plan texts included.
    const QVariantMap record = {{QStringLiteral("WorkorderNo"), workOrderNo()},
                                {QStringLiteral("WorkStatus"), ui->cmbWorkStatus->currentText()},
                                {QStringLiteral("WorkTrade"), ui->cmbWOTrade->currentText()},
                                {QStringLiteral("WorkTypeDescription"), ui->cmbWorkType->currentText()},
                                {QStringLiteral("WorkPriority"), ui->cmbWorkPriority->currentText()},
                                {QStringLiteral("JobPlanNo"), text("JobPlanNo")},
                                {QStringLiteral("Job_Plan_Name"), ui->edtJobPlanName->text()},
                                {QStringLiteral("JobPlanDesc"), ui->memJobPlanDesc->toPlainText()},
                                {QStringLiteral("SafetyNo"), text("SafetyNo")},
                                {QStringLiteral("Safety_Ins"), ui->edtSafetyName->text()},
                                {QStringLiteral("SafetyDesc"), ui->memSafetyDesc->toPlainText()}};
    // The twin opens the twin print form.
    FormRegistry::open(m_maintainTwin ? QStringLiteral("TFrmWorkOrderJobSafeyPrint_maintain")
                                      : QStringLiteral("TFrmWorkOrderJobSafeyPrint"),
                       this, {{QStringLiteral("record"), record}, {QStringLiteral("report"), report}});
}

// ---------------------------------------------------------------- registration
// Arguments: "key", the order's number ("0000000000" for a new one); "view", true to only look at it.

static const bool registeredWorkOrderMaintain = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderMaintain"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing key opens a new order, and a missing view flag opens the form for editing.
        return new TFrmWorkOrderMaintain(parent,
                                         args.value(QStringLiteral("key"), newOrderPlaceholder()).toString(),
                                         args.value(QStringLiteral("view")).toBool());
    });
static const bool registeredWorkOrderMaintainTwin =
    FormRegistry::add(QStringLiteral("TFrmWorkOrderMaintain_Maintain"),
                      [](QWidget *parent, const QVariantMap &args) -> QDialog * {
                          // Same arguments as the plain form. The work-order list opens this key
                          // for existing orders and for scanned numbers.
                          return new TFrmWorkOrderMaintain_Maintain(
                              parent, args.value(QStringLiteral("key"), newOrderPlaceholder()).toString(),
                              args.value(QStringLiteral("view")).toBool());
                      });
