/*
 * Edits one work request, new or stored, through the dataset adoWORequest, whose select joins the
 * request to its work order and two status texts. OpenRequest reopens the dataset for a key,
 * appends a blank record for a new request, and enables fields and buttons by whether a stored
 * request may still be cancelled or converted; m_loading keeps onFieldChanged quiet meanwhile.
 * Asset and location follow each other through onFieldChanged, with m_following guarding the
 * nested setValue. Saving a new request or a cancellation runs inside CreateRequest or
 * CancelRequest, conversion inside ConvertRequest, and each ends by reopening the form. The _New
 * variant differs only in its form name and the work-order form it opens.
 */
#include "work/forms/unt_FrmWorkOrderRequestMaintain.h"
#include "data/Lookups.h"

#include "reports/WorkRequestReport.h"
#include "work/rules/WorkRequestRules.h"

#include "data/DbTime.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "ui_unt_FrmWorkOrderRequestMaintain.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QEvent>
#include <QSqlQueryModel>

using namespace WorkRequestRules;

namespace
{

// The left joins keep a request without a work order, whose WorkOrderStatus and order WorkStatus
// are then null; two aliases of dict_workstatus give the order's and the request's status texts.
const char *const kSelect =
    "SELECT WORequest.RequestNo, WORequest.ReceivedDate, WORequest.ProblemDesc, WORequest.RequireDateTime, "
    "WORequest.WorkType, WORequest.WorkPriority, WORequest.RequesterNo, WORequest.AssetNo, "
    "WORequest.LocationNo, WORequest.CancelReason, WORequest.WorkOrderNo, WORequest.SiteCode, "
    "workstatus_1.WorkStatus AS WorkOrderStatus, WORequest.RequestStatus, workorders.WorkStatus, "
    "workstatus.WorkStatus AS ReqStatus, WORequest.CancelledBy, WORequest.CancelledDate, WORequest.WorkTrade "
    "FROM ((wo_WORequest WORequest "
    "LEFT JOIN base_workorders workorders ON WORequest.WorkOrderNo = workorders.WorkorderNo) "
    "LEFT JOIN dict_workstatus workstatus_1 ON workorders.WorkStatus = workstatus_1.WorkStatusID) "
    "LEFT JOIN dict_workstatus workstatus ON WORequest.RequestStatus = workstatus.WorkStatusID "
    "WHERE WORequest.RequestNo = :no";

// Given to every BlankDateEdit in init.
const QString kDateTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm");
// The object name of the shared form; a constructor given any other formName treats the form as a
// variant of this one.
const QString kSharedForm = QStringLiteral("FrmWorkOrderRequestMaintain");

} // namespace

// ---------------------------------------------------------------- construction

TFrmWorkOrderRequestMaintain::TFrmWorkOrderRequestMaintain(QWidget *parent, const QString &key)
    : TFrmWorkOrderRequestMaintain(parent, key, kSharedForm)
{
}

TFrmWorkOrderRequestMaintain::TFrmWorkOrderRequestMaintain(QWidget *parent, const QString &key,
                                                           const QString &formName)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmWorkOrderRequestMaintain>())
{
    ui->setupUi(this);
    // A variant keeps its own object name and names the shared form through setCaptionSibling.
    if (formName != kSharedForm) {
        setObjectName(formName);
        setCaptionSibling(kSharedForm);
    }
    init(key);
}

TFrmWorkOrderRequestMaintain::~TFrmWorkOrderRequestMaintain() = default;

TFrmWorkOrderRequestMaintain_New::TFrmWorkOrderRequestMaintain_New(QWidget *parent, const QString &key)
    : TFrmWorkOrderRequestMaintain(parent, key, QStringLiteral("FrmWorkOrderRequestMaintain_New"))
{
}

// The shared form shows a linked order in the maintain variant of the work-order form; the _New
// variant opens the base form.
QString TFrmWorkOrderRequestMaintain::workOrderFormName() const
{
    return QStringLiteral("TFrmWorkOrderMaintain_Maintain");
}

QString TFrmWorkOrderRequestMaintain_New::workOrderFormName() const
{
    return QStringLiteral("TFrmWorkOrderMaintain");
}

void TFrmWorkOrderRequestMaintain::init(const QString &key)
{
    // Every BlankDateEdit on the form gets a time part, this format and a popup calendar.
    for (BlankDateEdit *d : findChildren<BlankDateEdit *>()) {
        d->setWithTime(true);
        d->setDisplayFormat(kDateTimeFormat);
        d->setCalendarPopup(true);
    }
    // The received and cancelled dates are only set by the code (setDefaults, btnSaveClick,
    // btnCancelRequestClick), never typed.
    ui->dtpReceivedDate->setEnabled(false);
    ui->dtpCancelledDate->setEnabled(false);
    ui->rcmbRequesterNo->setFocusControl(ui->edtRequesterName);
    ui->rcmbLocationNo->setFocusControl(ui->edtLocationDesc);
    ui->rcmbAssetNo->setFocusControl(ui->edtAssetDesc);
    ui->rcmbAssetNo->setMaxLength(30);
    // Watched so that eventFilter reads every asset only when the user enters the field.
    ui->rcmbAssetNo->installEventFilter(this);
    ui->btnNew->setEnabled(false);

    try {
        // A failing employee lookup skips the location lookup too, leaving that list unfilled.
        FillPickLists({ui->rcmbRequesterNo}, Lookups::employees(), false);
        FillPickLists({ui->rcmbLocationNo}, Lookups::locations(), false);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    // The dataset is made after the two lists are filled and before OpenRequest reopens it for the
    // key.
    bindFields();

    using F = TFrmWorkOrderRequestMaintain;
    const std::pair<QPushButton *, void (F::*)()> buttons[] = {
        {ui->btnSave, &F::btnSaveClick},
        {ui->btnCancelRequest, &F::btnCancelRequestClick},
        {ui->btnGenerateWO, &F::btnGenerateWOClick},
        {ui->btnAssetTree, &F::btnAssetTreeClick},
        {ui->btnViewWorkorder, &F::btnViewWorkorderClick},
        {ui->btnPrintWR, &F::btnPrintWRClick},
    };
    for (const auto &b : buttons)
        connect(b.first, &QPushButton::clicked, this, b.second);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    OpenRequest(key);
}

void TFrmWorkOrderRequestMaintain::bindFields()
{
    adoWORequest = new Dataset(QStringLiteral("adoWORequest"), this);
    adoWORequest->setTable(QStringLiteral("wo_WORequest"));
    // The first open uses the new-request key; OpenRequest reopens the dataset for the real key.
    adoWORequest->setSelect(SqlStatement(kSelect).bind(QStringLiteral(":no"), newRequestKey()));
    adoWORequest->open();
    adoWORequest->setFieldTag(10);
    adoWORequest->setRequired({QStringLiteral("ProblemDesc"), QStringLiteral("RequireDateTime")});
    // The request's status text follows the code as soon as it changes (a cancellation not yet saved).
    adoWORequest->addLookupField(QStringLiteral("RequestStatusText"), QStringLiteral("RequestStatus"),
                                 dm->dictionary(QStringLiteral("ado_dict_workstatus")), 0, 1);
    attachPostError(adoWORequest);
    // setDefaults fills each record the dataset appends; onFieldChanged sees every field edit.
    connect(adoWORequest, &Dataset::newRecord, this, &TFrmWorkOrderRequestMaintain::setDefaults);
    connect(adoWORequest, &Dataset::fieldChanged, this, &TFrmWorkOrderRequestMaintain::onFieldChanged);

    Dataset *d = adoWORequest;
    DatasetBinder::of(d).bind(ui->edtRequestNo, QStringLiteral("RequestNo"));
    DatasetBinder::of(d).bind(ui->edtReqStatus, QStringLiteral("RequestStatusText"));
    DatasetBinder::of(d).bind(ui->dtpReceivedDate, QStringLiteral("ReceivedDate"));
    DatasetBinder::of(d).bind(ui->dtpRequireDateTime, QStringLiteral("RequireDateTime"));
    DatasetBinder::of(d).bind(ui->memProblemDesc, QStringLiteral("ProblemDesc"));
    DatasetBinder::of(d).bind(ui->cmbWorkType, QStringLiteral("WorkType"),
                              dm->dictionary(QStringLiteral("ado_dict_worktype")), 0, 1);
    DatasetBinder::of(d).bind(ui->cmbWorkPriority, QStringLiteral("WorkPriority"),
                              dm->dictionary(QStringLiteral("ado_dict_workpriority")), 0, 1);
    DatasetBinder::of(d).bind(ui->cmbWorkTrade, QStringLiteral("WorkTrade"),
                              dm->dictionary(QStringLiteral("ado_dict_worktrade")), 0, 1);
    // The three picker combos take the dataset as their own data source instead of going through
    // DatasetBinder.
    ui->rcmbRequesterNo->setDataSource(d, QStringLiteral("RequesterNo"));
    ui->rcmbLocationNo->setDataSource(d, QStringLiteral("LocationNo"));
    ui->rcmbAssetNo->setDataSource(d, QStringLiteral("AssetNo"));
    DatasetBinder::of(d).bind(ui->edtWorkOrderNo, QStringLiteral("WorkOrderNo"));
    DatasetBinder::of(d).bind(ui->edtWorkOrderStatus, QStringLiteral("WorkOrderStatus"));
    DatasetBinder::of(d).bind(ui->memCancelReason, QStringLiteral("CancelReason"));
    DatasetBinder::of(d).bind(ui->edtCancelledBy, QStringLiteral("CancelledBy"));
    DatasetBinder::of(d).bind(ui->dtpCancelledDate, QStringLiteral("CancelledDate"));
}

void TFrmWorkOrderRequestMaintain::setDefaults(Dataset *d)
{
    // The placeholder number stands until CreateRequest supplies the real one during the save, and
    // the received date set here is replaced by the server time again at save.
    d->setValue(QStringLiteral("RequestNo"), newRequestPlaceholder());
    d->setValue(QStringLiteral("RequestStatus"), int(StatusNew));
    d->setValue(QStringLiteral("ReceivedDate"), dm->ServerNow());
    d->setValue(QStringLiteral("WorkType"), 3);
    d->setValue(QStringLiteral("WorkPriority"), 1);
    d->setValue(QStringLiteral("RequesterNo"), textOrNull(CurrentUser.EmployeeNO));
}

// ---------------------------------------------------------------- helpers

QString TFrmWorkOrderRequestMaintain::text(const char *field) const
{
    // Empty when the dataset is missing, closed or without a row; otherwise trimmed, so a blank
    // field and no record look the same to callers.
    if (!adoWORequest || !adoWORequest->isOpen() || adoWORequest->isEmpty())
        return {};
    return adoWORequest->asString(QLatin1String(field)).trimmed();
}

QString TFrmWorkOrderRequestMaintain::requestNo() const
{
    // An unsaved request has no number, whatever placeholder its RequestNo holds.
    return m_isNew ? QString() : text("RequestNo");
}

void TFrmWorkOrderRequestMaintain::focusField(const QString &field)
{
    DatasetField *f = adoWORequest->findField(field);
    // Nothing gets focus when no widget shows the field.
    if (QWidget *w = DatasetBinder::widgetShowing(f))
        w->setFocus();
}

void TFrmWorkOrderRequestMaintain::setFieldsEditable(bool editable)
{
    // The cancel reason is left out: OpenRequest and btnCancelRequestClick set it apart from the
    // other fields.
    ui->memProblemDesc->setReadOnly(!editable);
    for (QWidget *w : {static_cast<QWidget *>(ui->dtpRequireDateTime),
                       static_cast<QWidget *>(ui->cmbWorkType), static_cast<QWidget *>(ui->cmbWorkPriority),
                       static_cast<QWidget *>(ui->cmbWorkTrade), static_cast<QWidget *>(ui->rcmbLocationNo),
                       static_cast<QWidget *>(ui->rcmbAssetNo), static_cast<QWidget *>(ui->rcmbRequesterNo)})
        w->setEnabled(editable);
}

// ---------------------------------------------------------------- opening

void TFrmWorkOrderRequestMaintain::OpenRequest(const QString &key)
{
    // m_loading stays set through the reopen and the appended record, so the field changes these
    // make don't run assetChanged or locationChanged.
    m_loading = true;
    // Any cancellation still pending from the last record is forgotten.
    m_cancelling = false;
    // An empty key, or the new-request key, opens a new request.
    m_isNew = key.isEmpty() || key == newRequestKey();
    ui->btnGenerateWO->setVisible(CurrentUser.allow_wo_gen);
    try {
        adoWORequest->close();
        adoWORequest->setSelect(
            SqlStatement(kSelect).bind(QStringLiteral(":no"), m_isNew ? newRequestKey() : key));
        adoWORequest->open();
        // Every asset is offered until a location is chosen.
        fillAssets(QString());
    } catch (const DbError &e) {
        // m_loading is cleared before the error shows; the form keeps whatever the dataset holds.
        m_loading = false;
        ShowErrorAndRollback(e);
        return;
    }
    // The recursive call ends: the new-request key sets m_isNew, so that call never reaches this
    // branch.
    if (!m_isNew && adoWORequest->isEmpty()) {
        // The request is gone (another seat may have removed it): a new one instead.
        m_loading = false;
        OpenRequest(newRequestKey());
        return;
    }

    setFieldsEditable(true);
    ui->memCancelReason->setReadOnly(true);
    // Every action starts disabled and is then enabled case by case; printing needs a stored
    // request.
    for (QPushButton *b :
         {ui->btnCancelRequest, ui->btnGenerateWO, ui->btnAssetTree, ui->btnViewWorkorder, ui->btnNew})
        b->setEnabled(false);
    ui->btnPrintWR->setEnabled(!m_isNew);

    if (m_isNew) {
        ui->btnAssetTree->setEnabled(true);
        // AppendRecord adds the blank record that setDefaults fills.
        AppendRecord(adoWORequest);
    } else {
        const bool hasOrder = !text("WorkOrderNo").isEmpty();
        const int status = adoWORequest->value(QStringLiteral("RequestStatus")).toInt();
        // One answer from mayCancelOrConvert, taken from the request status and its order number,
        // enables cancelling, converting and editing together.
        const bool open = mayCancelOrConvert(status, text("WorkOrderNo"));
        ui->btnViewWorkorder->setEnabled(hasOrder);
        ui->btnCancelRequest->setEnabled(open);
        ui->btnGenerateWO->setEnabled(open);
        // A converted, closed or cancelled request is kept as it was.
        setFieldsEditable(open);
    }
    // The tree button follows the asset field, so it is off whenever editing is.
    ui->btnAssetTree->setEnabled(ui->rcmbAssetNo->isEnabled());
    m_loading = false;
}

// ---------------------------------------------------------------- location and asset

bool TFrmWorkOrderRequestMaintain::eventFilter(QObject *watched, QEvent *event)
{
    // Every asset of the plant is read only when the user enters the field without a location.
    if (watched == ui->rcmbAssetNo && event->type() == QEvent::FocusIn && m_allAssets &&
        ui->rcmbAssetNo->lineCount() == 0) {
        // The full list is read only into an empty one, so this happens once after each fillAssets
        // with no location.
        try {
            FillPickLists({ui->rcmbAssetNo}, Lookups::assets(), false);
        } catch (const DbError &) {
            // The query has said what went wrong.
        }
    }
    // The event is never consumed.
    return TFrmFrmAncestor::eventFilter(watched, event);
}

void TFrmWorkOrderRequestMaintain::fillAssets(const QString &location)
{
    // m_allAssets marks the list as the no-location kind that eventFilter may fill on focus.
    m_allAssets = location.isEmpty();
    if (m_allAssets) {
        // Example: a request with asset A and no location gets a list holding only A until the
        // field gets focus.
        ui->rcmbAssetNo->clearLines();
        const QString asset = text("AssetNo");
        if (!asset.isEmpty())
            FillPickLists({ui->rcmbAssetNo}, Lookups::asset(asset), false);
        return;
    }
    FillPickLists({ui->rcmbAssetNo}, Lookups::assetsOfLocation(location), false);
}

void TFrmWorkOrderRequestMaintain::onFieldChanged(DatasetField *field)
{
    // Changes made while loading, or while one handler sets the other field, are ignored, so
    // assetChanged and locationChanged don't set off each other.
    if (m_loading || m_following || !field)
        return;
    try {
        if (field->name().compare(QLatin1String("AssetNo"), Qt::CaseInsensitive) == 0)
            assetChanged();
        else if (field->name().compare(QLatin1String("LocationNo"), Qt::CaseInsensitive) == 0)
            locationChanged();
    } catch (const DbError &e) {
        // Cleared here because the throw can come between the setting and the clearing of
        // m_following.
        m_following = false;
        ShowErrorAndRollback(e);
    }
}

// Choosing an asset puts the request at the asset's location.
void TFrmWorkOrderRequestMaintain::assetChanged()
{
    const QString asset = text("AssetNo");
    if (asset.isEmpty())
        return;
    const QString location =
        dm->scalar(SqlStatement("SELECT LocationNo FROM base_assets WHERE AssetNumber = :no")
                       .bind(QStringLiteral(":no"), asset))
            .toString();
    // An asset with no stored location, or one already at the request's location, changes nothing.
    if (location.isEmpty() || location.compare(text("LocationNo"), Qt::CaseInsensitive) == 0)
        return;
    // Keeps onFieldChanged from running locationChanged for this change; the asset list is
    // refilled for the new location right below.
    m_following = true;
    adoWORequest->setValue(QStringLiteral("LocationNo"), location);
    fillAssets(location);
    // Re-shows the bound asset on the combo after its lines were replaced.
    ui->rcmbAssetNo->showBoundField();
    m_following = false;
}

// Choosing a location offers its assets only and drops an asset that stands elsewhere.
void TFrmWorkOrderRequestMaintain::locationChanged()
{
    const QString location = text("LocationNo");
    const QString asset = text("AssetNo");
    // Example: location L1 chosen while asset A stands at L2, or has no stored location, clears A;
    // with A at L1, or with either field blank, the asset stays.
    if (!location.isEmpty() && !asset.isEmpty()) {
        const QString assetLocation =
            dm->scalar(SqlStatement("SELECT LocationNo FROM base_assets WHERE AssetNumber = :no")
                           .bind(QStringLiteral(":no"), asset))
                .toString();
        if (assetLocation.compare(location, Qt::CaseInsensitive) != 0) {
            m_following = true;
            adoWORequest->setValue(QStringLiteral("AssetNo"), QVariant());
            m_following = false;
        }
    }
    // A blank location falls back to the no-location list.
    fillAssets(location);
    ui->rcmbAssetNo->showBoundField();
}

void TFrmWorkOrderRequestMaintain::btnAssetTreeClick()
{
    QString asset;
    // The callback reads SelectedAssetNo from the tree dialog; an empty result changes nothing.
    FormRegistry::open(QStringLiteral("TFrmAssetTree"), this, {{QStringLiteral("mode"), 0}},
                       [&asset](QDialog *d) { asset = d->property("SelectedAssetNo").toString(); });
    if (asset.isEmpty())
        return;
    try {
        if (!adoWORequest->isEditing())
            adoWORequest->edit();
        // This runs assetChanged, which may move the request to the asset's location.
        adoWORequest->setValue(QStringLiteral("AssetNo"), asset);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

// ---------------------------------------------------------------- saving

void TFrmWorkOrderRequestMaintain::restoreNew(const QVector<std::pair<QString, QVariant>> &values)
{
    try {
        // After a failed new save, a record no longer in edit is rebuilt: reopened on the
        // new-request key, appended, and given the saved values back under m_loading so no
        // follow-up handlers run.
        if (!adoWORequest->isEditing()) {
            m_loading = true;
            adoWORequest->close();
            adoWORequest->setSelect(SqlStatement(kSelect).bind(QStringLiteral(":no"), newRequestKey()));
            adoWORequest->open();
            // append runs setDefaults; the saved values then overwrite its defaults.
            adoWORequest->append();
            for (const auto &v : values)
                adoWORequest->setValue(v.first, v.second);
            m_loading = false;
        }
        // Either way the number goes back to the placeholder, undoing the one the failed
        // transaction set.
        adoWORequest->setValue(QStringLiteral("RequestNo"), newRequestPlaceholder());
    } catch (const DbError &) {
        m_loading = false;
        // The record stays as the dataset holds it.
    }
}

void TFrmWorkOrderRequestMaintain::btnSaveClick()
{
    // Nothing to save unless a record is being edited.
    if (!adoWORequest->isOpen() || !adoWORequest->isEditing())
        return;
    const bool wasNew = m_isNew;
    // A new request's received time is the server time at saving, not at opening.
    if (wasNew)
        adoWORequest->setValue(QStringLiteral("ReceivedDate"), dm->ServerNow());
    // The record stays in edit on refusal, with focus on the required date.
    if (requiredDateRefused(adoWORequest->field(QStringLiteral("ReceivedDate"))->asDateTime(),
                            adoWORequest->field(QStringLiteral("RequireDateTime"))->asDateTime())) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_WO_REQUEST_REQUIREDDATEMUSTLARGERTHENRECEIVED"),
                          QMessageBox::Information);
        ui->dtpRequireDateTime->setFocus();
        return;
    }
    if (CheckRequiredFields(adoWORequest) != 0)
        return;

    // A plain edit of a stored request saves directly and is reopened only when SaveRecord returns
    // 0.
    if (!wasNew && !m_cancelling) {
        if (SaveRecord(adoWORequest) == 0)
            OpenRequest(text("RequestNo"));
        return;
    }

    // A new request is numbered, and a cancellation claimed against the stored request, in one
    // transaction with the write.
    QVector<std::pair<QString, QVariant>> before;
    // The writable fields are copied first so restoreNew can put them back if the transaction
    // fails.
    for (const auto &f : adoWORequest->fields())
        if (f->isWritable())
            before.append({f->name(), f->value()});
    QString saved;
    bool posting = false;
    bool taken = false;
    // posting is true only while post() runs, so the catch can tell a failed write of the record
    // from another failure.
    auto post = [&] {
        posting = true;
        adoWORequest->post();
        posting = false;
    };
    try {
        if (wasNew) {
            // CreateRequest hands the callback a number, which is written and posted inside the
            // transaction; its return is kept as the saved number.
            saved = CreateRequest(dm->adocon, [&](const QString &no) {
                adoWORequest->setValue(QStringLiteral("RequestNo"), no);
                post();
            });
        } else {
            saved = text("RequestNo");
            Cancellation cancellation;
            cancellation.requestNo = saved;
            cancellation.cancelledBy = text("CancelledBy");
            cancellation.cancelledOn = adoWORequest->field(QStringLiteral("CancelledDate"))->asDate();
            cancellation.reason = adoWORequest->asString(QStringLiteral("CancelReason"));
            // A false return from CancelRequest marks the request as already handled, which the
            // message below reports.
            taken = !CancelRequest(dm->adocon, cancellation, post);
        }
    } catch (const DbError &e) {
        // Only a new request is restored; a failed cancellation is left as the dataset holds it.
        if (wasNew)
            restoreNew(before);
        if (posting) {
            Dataset::PostAction action = Dataset::PostAction::Abort;
            // A failure inside post goes through the post-error handling with Abort as the action;
            // any other shows its text.
            HandlePostError(*adoWORequest, e, action);
        } else {
            presenter().message(this, e.text(), ShowMessage->MessageTitle(QStringLiteral("MESSAGE_HINT")),
                                QMessageBox::Critical);
        }
        return;
    }
    if (taken) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_WO_REQUEST_ALREADYHANDLED"),
                          QMessageBox::Information);
        // The pending edit is dropped and the request reloaded as stored.
        adoWORequest->cancel();
        OpenRequest(saved);
        return;
    }
    m_lastSaved = saved;
    // The blank request that follows would hide the number the new one was given: the box says it.
    if (wasNew)
        presenter().message(this,
                            ShowMessage->MessageText(QStringLiteral("MESSAGE_WO_REQUEST_SAVEDNO")).arg(saved),
                            ShowMessage->MessageTitle(QStringLiteral("MESSAGE_WO_REQUEST_SAVEDNO")),
                            QMessageBox::Information);
    else
        ShowSaved();
    // A new request leads to another blank one; a cancelled one is reloaded to show its stored
    // state.
    OpenRequest(wasNew ? newRequestKey() : saved);
}

// ---------------------------------------------------------------- cancelling and converting

void TFrmWorkOrderRequestMaintain::btnCancelRequestClick()
{
    // Refused for a new request or one that mayCancelOrConvert rules out.
    if (m_isNew || !mayCancelOrConvert(adoWORequest->value(QStringLiteral("RequestStatus")).toInt(),
                                       text("WorkOrderNo")))
        return;
    try {
        if (!adoWORequest->isEditing())
            adoWORequest->edit();
        // Only the record changes here; the next save sees m_cancelling and writes the
        // cancellation through CancelRequest.
        adoWORequest->setValue(QStringLiteral("RequestStatus"), int(StatusCancelled));
        adoWORequest->setValue(QStringLiteral("CancelledBy"), textOrNull(CurrentUser.EmployeeNO));
        // The cancellation date is the start of the server's day, with no time.
        adoWORequest->setValue(QStringLiteral("CancelledDate"), dm->ServerDate().startOfDay());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    m_cancelling = true;
    // The reason can be typed only once a cancellation is pending.
    ui->memCancelReason->setReadOnly(false);
    ui->btnCancelRequest->setEnabled(false);
    // A request waiting to be cancelled is not converted.
    ui->btnGenerateWO->setEnabled(false);
    ui->memCancelReason->setFocus();
}

void TFrmWorkOrderRequestMaintain::btnGenerateWOClick()
{
    // A new request, a pending cancellation or an empty dataset blocks conversion.
    if (m_isNew || m_cancelling || !adoWORequest->isOpen() || adoWORequest->isEmpty())
        return;
    // The right is checked again even though OpenRequest hides the button without it.
    if (!CurrentUser.allow_wo_gen) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_NOAHTHORISE"), QMessageBox::Critical);
        return;
    }
    const QString no = text("RequestNo");
    // Edits not saved yet go into the order too: they must pass the same tests as a save.
    if (adoWORequest->isEditing()) {
        if (requiredDateRefused(adoWORequest->field(QStringLiteral("ReceivedDate"))->asDateTime(),
                                adoWORequest->field(QStringLiteral("RequireDateTime"))->asDateTime())) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_WO_REQUEST_REQUIREDDATEMUSTLARGERTHENRECEIVED"),
                              QMessageBox::Information);
            ui->dtpRequireDateTime->setFocus();
            return;
        }
        if (CheckRequiredFields(adoWORequest) != 0)
            return;
    }
    Conversion done;
    try {
        // ConvertRequest runs the callback inside its transaction, so unsaved edits are posted
        // together with the conversion.
        done = ConvertRequest(dm->adocon, no, CurrentUser.EmployeeNO, dm->ServerNow(), [this] {
            if (adoWORequest->isEditing())
                adoWORequest->post();
        });
    } catch (const DbError &e) {
        // On failure the edit is dropped, the error shown and the request reloaded as stored.
        if (adoWORequest->isEditing())
            adoWORequest->cancel();
        ShowErrorAndRollback(e);
        OpenRequest(no);
        return;
    }
    // A false done means the request was handled already; the form reloads either way.
    if (!done.done)
        ShowMessage->show(this, QStringLiteral("MESSAGE_WO_REQUEST_ALREADYHANDLED"),
                          QMessageBox::Information);
    OpenRequest(no);
}

// ---------------------------------------------------------------- viewing and printing

void TFrmWorkOrderRequestMaintain::btnViewWorkorderClick()
{
    const QString order = text("WorkOrderNo");
    if (order.isEmpty())
        return;
    // The order opens view-only in the form that this class or its _New variant names.
    FormRegistry::open(workOrderFormName(), this,
                       {{QStringLiteral("key"), order}, {QStringLiteral("view"), true}});
}

void TFrmWorkOrderRequestMaintain::btnPrintWRClick()
{
    // Empty for an unsaved request, so only a stored one prints.
    const QString no = requestNo();
    if (no.isEmpty())
        return;
    try {
        // The report is built under the shared form name, so both variants print the same.
        std::unique_ptr<Report> report = WorkRequestReport::build(no, kSharedForm);
        previewReport(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

// Both variants are registered; a missing key opens a new request.
static const bool registeredRequestMaintain = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderRequestMaintain"),
    [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmWorkOrderRequestMaintain(
            parent, args.value(QStringLiteral("key"), WorkRequestRules::newRequestKey()).toString());
    });
static const bool registeredRequestMaintainNew = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderRequestMaintain_New"),
    [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmWorkOrderRequestMaintain_New(
            parent, args.value(QStringLiteral("key"), WorkRequestRules::newRequestKey()).toString());
    });
