/*
 * Edits one purchase order: header pick lists, a line grid with an editor beneath it, and buttons
 * for proposals, authorising, cancelling and printing. OpenOrder loads the header and lines (or
 * sets up a blank order), then applyState enables controls from controlsFor(m_state, m_pending).
 * In normal mode each line change is written to the database at once and the lines are read back.
 * In pending mode (the _Add form) lines stay in m_lines until Save creates the order, which then
 * opens in a fresh form. m_loading stops change handlers from reacting while code itself fills the
 * widgets.
 */
#include "purchasing/forms/unt_FrmPurchaseOrderMaintain.h"
#include "purchasing/forms/SeatWords.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/YesNo.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "reports/PurchaseOrderReport.h"
#include "ui_unt_FrmPurchaseOrderMaintain.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QHeaderView>
#include <QSqlQuery>

using namespace PurchaseOrderRules;

namespace
{

// Name used for caption lookups and for the printed report, shared by the normal and _Add forms.
const QString kSharedForm = QStringLiteral("FrmPurchaseOrderMaintain");
// Fields the user cannot type into: light blue.
const QColor kReadOnlyColour(0xA6, 0xCA, 0xF0);

// Returns an empty string when ControlLanguage is null; showLines then shows the bare total.
QString caption(const char *field)
{
    return ControlLanguage ? ControlLanguage->caption(kSharedForm, QLatin1String(field)) : QString();
}

// Always two decimals, also for quantities.
QString money(Money m)
{
    return m.toString(2);
}

} // namespace

// Plain mode: every line change goes straight to the database.
TFrmPurchaseOrderMaintain::TFrmPurchaseOrderMaintain(QWidget *parent, const QString &key)
    : TFrmPurchaseOrderMaintain(parent, key, false)
{
}

TFrmPurchaseOrderMaintain::TFrmPurchaseOrderMaintain(QWidget *parent, const QString &key, bool pendingLines)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPurchaseOrderMaintain>()), m_pending(pendingLines)
{
    ui->setupUi(this);
    // The _Add form gets its own object name and points its captions at the shared form name.
    if (pendingLines) {
        setObjectName(QStringLiteral("FrmPurchaseOrderMaintain_Add"));
        setCaptionSibling(kSharedForm);
    }
    init(key);
}

TFrmPurchaseOrderMaintain::~TFrmPurchaseOrderMaintain() = default;

// Starts from newOrderKey(), so OpenOrder sets up a blank order whose lines stay in memory until
// saved.
TFrmPurchaseOrderMaintain_Add::TFrmPurchaseOrderMaintain_Add(QWidget *parent)
    : TFrmPurchaseOrderMaintain(parent, newOrderKey(), true)
{
}

void TFrmPurchaseOrderMaintain::init(const QString &key)
{
    // m_texts holds the status and kind words; the fixed value 2 is used when ShowMessage is null.
    // On failure the error is shown and init goes on with whatever m_texts already held.
    try {
        m_texts = StatusTexts::read(dm->adocon, ShowMessage ? ShowMessage->language() : 2);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    for (BlankDateEdit *d : {ui->dtpOrderDate, ui->dtpExpDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // Index 0 is the part kind and index 1 the direct kind; sourceChanged and readEditor treat any
    // index <= 0 as part.
    ui->cmbSource->addItems({m_texts.partKind, m_texts.directKind});
    // These boxes are tinted as read-only; the line cost is only ever written by recomputeCost.
    for (QLineEdit *e : {ui->edtDescription, ui->edtUOM, ui->edtLineCost}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, kReadOnlyColour);
        e->setPalette(p);
    }

    QTableWidget *g = ui->DBGridLines;
    const QStringList titles = {QStringLiteral("Kind"),        QStringLiteral("Part No"),
                                QStringLiteral("Description"), QStringLiteral("Qty"),
                                QStringLiteral("Unit Price"),  QStringLiteral("Disc"),
                                QStringLiteral("Tax"),         QStringLiteral("Total Price"),
                                QStringLiteral("WO No"),       QStringLiteral("UOM")};
    g->setColumnCount(titles.size());
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One width per title; adding a column means extending both this array and titles, or the loop
    // reads past its end.
    const int widths[] = {90, 100, 210, 70, 80, 50, 50, 90, 90, 50};
    for (int c = 0; c < titles.size(); ++c)
        g->setColumnWidth(c, widths[c]);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);

    // Lists are filled before OpenOrder so that choose() can find the order's stored keys.
    fillLists();

    using F = TFrmPurchaseOrderMaintain;
    const std::pair<QPushButton *, void (F::*)()> buttons[] = {
        {ui->btnSave, &F::btnSaveClick},           {ui->btnAdd, &F::btnAddClick},
        {ui->btnDelete, &F::btnDeleteClick},       {ui->btnProposal, &F::btnProposalClick},
        {ui->btnAuthorize, &F::btnAuthorizeClick}, {ui->btnCancelPO, &F::btnCancelPOClick},
        {ui->btnPrint, &F::btnPrintClick},
    };
    // Button-to-slot table; each button calls its member with no arguments.
    for (const auto &b : buttons)
        connect(b.first, &QPushButton::clicked, this, b.second);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QTableWidget::cellDoubleClicked, this, &F::DBGridLinesDblClick);
    // Ignored while m_loading is set, so OpenOrder and DBGridLinesDblClick can set the kind
    // without clearing the editor.
    connect(ui->cmbSource, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_loading)
            sourceChanged();
    });
    connect(ui->edtPartNo, &QLineEdit::editingFinished, this, &F::partEntered);
    // Any edit of the four number boxes recalculates the line cost shown.
    for (QLineEdit *e : {ui->edtQty, ui->edtUnitPrice, ui->edtDisc, ui->edtTax}) {
        connect(e, &QLineEdit::textChanged, this, &F::recomputeCost);
        // An emptied box counts as 0.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
        });
    }
    connect(ui->dtpOrderDate, &BlankDateEdit::valueEdited, this, [this] { dateEdited(true); });
    connect(ui->dtpExpDate, &BlankDateEdit::valueEdited, this, [this] { dateEdited(false); });

    // Each entry pairs a button with the form it opens and the combo (and statement) to refill
    // afterwards; the statements match those in fillLists.
    const struct {
        QPushButton *button;
        const char *form;
        QComboBox *combo;
        SqlStatement list;
    } adders[] = {
        {ui->btnAddSupplier, "TFrmNewSupplier", ui->cmbSupplier,
         SqlStatement("SELECT SupplierNo, SupplierName FROM dict_suppliers ORDER BY SupplierName")},
        {ui->btnAddOrderBy, "TFrmAddEmployee", ui->cmbOrderBy,
         SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName")},
        {ui->btnAddReqBy, "TFrmAddEmployee", ui->cmbReqBy,
         SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName")},
        {ui->btnAddCostCenter, "TFrmCostCenterMaintain", ui->cmbCostCenter,
         SqlStatement("SELECT CostCenterNo, CostCenterNo || ' ' || COALESCE(CostCenterName, '') "
                      "FROM dict_costcenter ORDER BY CostCenterNo")},
        {ui->btnAddPayTerms, "TFrmPaymentMaintain", ui->cmbPayTerms,
         SqlStatement("SELECT PayID, PaymentDescription FROM dict_payterms ORDER BY PayID")},
    };
    for (const auto &a : adders) {
        const QString form = QLatin1String(a.form);
        QComboBox *combo = a.combo;
        // Copied into locals so the lambda holds its own values; the adders array lives only until
        // init returns.
        const SqlStatement list = a.list;
        connect(a.button, &QPushButton::clicked, this, [=] { openAndRefill(form, combo, list); });
    }
    // The address list, in pick mode: the address picked fills the box beside the button; both boxes
    // are read again, as an address may have been added or changed there.
    for (QComboBox *combo : {ui->cmbDelTo, ui->cmbInvTo}) {
        // Each address combo is paired with the button beside it.
        QPushButton *button = combo == ui->cmbDelTo ? ui->btnDelTo : ui->btnInvTo;
        connect(button, &QPushButton::clicked, this, [this, combo] {
            QString picked;
            // The picked key is read from the dialog's EmpNO property; it is used only when the
            // dialog returns Accepted.
            if (FormRegistry::open(
                    QStringLiteral("TFrmInvDelListFormList"), this, {{QStringLiteral("pick"), true}},
                    [&picked](QDialog *d) { picked = d->property("EmpNO").toString(); }) != QDialog::Accepted)
                picked.clear();
            const SqlStatement addresses("SELECT EmpNO, FirstName FROM dict_invdelmaster ORDER BY FirstName");
            // Both boxes are refilled first, keeping their selections, and only then is the pick
            // applied, so the refill cannot overwrite it.
            fillList(ui->cmbDelTo, addresses);
            fillList(ui->cmbInvTo, addresses);
            if (!picked.isEmpty())
                choose(combo, picked);
        });
    }
    // Opens a new stock-code record; nothing is refreshed afterwards, as part numbers are typed
    // rather than picked.
    connect(ui->btnFindPart, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("TFrmStockCodeMaintain_New"), this,
                           {{QStringLiteral("key"), QStringLiteral("-1")}});
    });

    // Loads the order only after the lists exist and every handler is connected.
    OpenOrder(key);
}

// ---------------------------------------------------------------- pick lists

void TFrmPurchaseOrderMaintain::fillList(QComboBox *combo, const SqlStatement &statement)
{
    // Keeps the current key so a refill reselects it. For example, with supplier "S01" chosen,
    // after a refill "S01" is chosen again if it is still listed, or else the blank item.
    const QVariant current = combo->currentData();
    combo->clear();
    // The blank first item carries null data and stands for "none chosen".
    combo->addItem(QString(), QVariant());
    try {
        QSqlQuery q = execStatement(dm->adocon, statement);
        while (q.next())
            combo->addItem(q.value(1).toString(), q.value(0));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    choose(combo, current);
}

void TFrmPurchaseOrderMaintain::choose(QComboBox *combo, const QVariant &key)
{
    // Linear search from index 1, skipping the blank item, comparing keys as strings without case:
    // key "s01" matches item data "S01". A null key or no match selects index 0, the blank item.
    int found = 0;
    for (int i = 1; i < combo->count() && !key.isNull(); ++i)
        if (combo->itemData(i).toString().compare(key.toString(), Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    combo->setCurrentIndex(found);
}

void TFrmPurchaseOrderMaintain::fillLists()
{
    // One statement serves both employee combos.
    const SqlStatement employees("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName");
    fillList(ui->cmbOrderBy, employees);
    fillList(ui->cmbReqBy, employees);
    fillList(ui->cmbSupplier,
             SqlStatement("SELECT SupplierNo, SupplierName FROM dict_suppliers ORDER BY SupplierName"));
    fillList(ui->cmbCostCenter,
             SqlStatement("SELECT CostCenterNo, CostCenterNo || ' ' || COALESCE(CostCenterName, '') "
                          "FROM dict_costcenter ORDER BY CostCenterNo"));
    const SqlStatement addresses("SELECT EmpNO, FirstName FROM dict_invdelmaster ORDER BY FirstName");
    fillList(ui->cmbDelTo, addresses);
    fillList(ui->cmbInvTo, addresses);
    fillList(ui->cmbPayTerms,
             SqlStatement("SELECT PayID, PaymentDescription FROM dict_payterms ORDER BY PayID"));
}

void TFrmPurchaseOrderMaintain::openAndRefill(const QString &form, QComboBox *combo, const SqlStatement &list)
{
    // Opens the form with key "-1" for a new record; the combo is refilled whatever the dialog
    // returned.
    FormRegistry::open(form, this, {{QStringLiteral("key"), QStringLiteral("-1")}});
    fillList(combo, list);
}

// ---------------------------------------------------------------- opening

void TFrmPurchaseOrderMaintain::OpenOrder(const QString &key)
{
    // Set for the whole load so change handlers do nothing; every early return clears it first.
    m_loading = true;
    // An empty key or newOrderKey() both mean a blank new order.
    const bool isNew = key.isEmpty() || key == newOrderKey();
    m_poNo = isNew ? QString() : key;
    // Remains New unless a stored order is read below.
    m_state = State::New;
    Header h;
    QString orderStatus, dStatus;
    if (isNew) {
        m_lines.clear();
        // A new order defaults to the current user as orderer and the server's date; m_poNo stays
        // empty, which Save takes as "create".
        h.orderBy = CurrentUser.EmployeeNO;
        h.orderDate = dm->ServerDate();
        ui->edtPONo->setText(newOrderPlaceholder());
    } else {
        try {
            QSqlQuery q = execStatement(
                dm->adocon,
                SqlStatement(
                    "SELECT PONo, OrderBy, ReqBy, Supplier, CostCenter, DelTo, InvTo, PayTerms, DCharges, "
                    "OrderDate, ExpDate, Notes, OrderStatus, DStatus, Authorise, CancelBy "
                    "FROM wo_PurchaseOrder WHERE PONo = :no")
                    .bind(QStringLiteral(":no"), key));
            // An unknown number falls back to a blank new order.
            if (!q.next()) {
                m_loading = false;
                OpenOrder(newOrderKey());
                return;
            }
            m_poNo = q.value(0).toString();
            h.orderBy = q.value(1).toString();
            h.reqBy = q.value(2).toString();
            h.supplier = q.value(3).toString();
            h.costCenter = q.value(4).toString();
            h.delTo = q.value(5).toString();
            h.invTo = q.value(6).toString();
            // A null PayTerms reads as 0, which shows as the blank item below.
            h.payTerms = q.value(7).toInt();
            // A null charge leaves deliveryCharge unset, so the box shows empty rather than 0.00.
            if (!q.value(8).isNull())
                h.deliveryCharge = Money::fromVariant(q.value(8));
            h.orderDate = DbTime::toDate(q.value(9));
            h.expDate = DbTime::toDate(q.value(10));
            h.notes = q.value(11).toString();
            orderStatus = q.value(12).toString();
            dStatus = q.value(13).toString();
            // The state comes from the Authorise flag, the order status and the CancelBy value,
            // read with m_texts.
            m_state = stateOf(isYes(q.value(14)), orderStatus, q.value(15).toString(), m_texts);
            // Releases this result before orderLines runs its own query on the same connection.
            q.finish();
            m_lines = orderLines(dm->adocon, m_poNo);
        } catch (const DbError &e) {
            // On failure the widgets are left as they were; m_poNo and m_state were already reset
            // above.
            m_loading = false;
            ShowErrorAndRollback(e);
            return;
        }
        ui->edtPONo->setText(m_poNo);
    }
    choose(ui->cmbOrderBy, h.orderBy);
    choose(ui->cmbReqBy, h.reqBy);
    choose(ui->cmbSupplier, h.supplier);
    choose(ui->cmbCostCenter, h.costCenter);
    choose(ui->cmbDelTo, h.delTo);
    choose(ui->cmbInvTo, h.invTo);
    // A payTerms of 0 or less maps to a null key, selecting the blank item.
    choose(ui->cmbPayTerms, h.payTerms > 0 ? QVariant(h.payTerms) : QVariant());
    ui->edtDCharges->setText(h.deliveryCharge ? money(*h.deliveryCharge) : QString());
    ui->dtpOrderDate->setDateValue(h.orderDate);
    ui->dtpExpDate->setDateValue(h.expDate);
    // Last accepted dates, which dateEdited restores when an edit is refused.
    m_orderDate = h.orderDate;
    m_expDate = h.expDate;
    ui->memNotes->setPlainText(h.notes);
    // Status codes are shown as words; a code missing from the table is shown as it is.
    const QHash<QString, QString> words = seatStatusWords();
    ui->edtOrderStatus->setText(words.value(orderStatus, orderStatus));
    ui->edtDStatus->setText(words.value(dStatus, dStatus));
    // Leaves any line edit, clears the editor, redraws the grid, then enables controls for the new
    // state.
    m_editing = -1;
    resetEditor();
    showLines();
    applyState();
    m_loading = false;
}

void TFrmPurchaseOrderMaintain::applyState()
{
    // Header widgets and Save follow headerEditable; the line editor follows linesEditable.
    const Controls c = controlsFor(m_state, m_pending);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->cmbOrderBy, ui->cmbReqBy, ui->cmbSupplier, ui->cmbCostCenter, ui->cmbDelTo, ui->cmbInvTo,
             ui->cmbPayTerms, ui->edtDCharges, ui->dtpOrderDate, ui->dtpExpDate, ui->btnAddSupplier,
             ui->btnAddOrderBy, ui->btnAddReqBy, ui->btnAddCostCenter, ui->btnAddPayTerms, ui->btnDelTo,
             ui->btnInvTo})
        w->setEnabled(c.headerEditable);
    ui->memNotes->setReadOnly(!c.headerEditable);
    ui->btnSave->setEnabled(c.headerEditable);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->btnAdd, ui->btnDelete, ui->cmbSource, ui->edtPartNo, ui->btnFindPart, ui->edtDescription,
             ui->edtUOM, ui->edtQty, ui->edtUnitPrice, ui->edtDisc, ui->edtTax, ui->edtWONo})
        w->setEnabled(c.linesEditable);
    // Visible only for New and NotAuthorised orders, and enabled only when proposals are allowed.
    ui->btnProposal->setVisible(m_state == State::New || m_state == State::NotAuthorised);
    ui->btnProposal->setEnabled(c.proposals);
    ui->btnAuthorize->setVisible(c.authorise);
    ui->btnCancelPO->setVisible(c.cancel);
    ui->btnPrint->setVisible(c.print);
    // The loop above enabled the part number box and find button for both kinds; sourceChanged
    // disables them again for direct lines.
    if (c.linesEditable)
        sourceChanged();
}

void TFrmPurchaseOrderMaintain::showLines()
{
    QTableWidget *g = ui->DBGridLines;
    // Rebuilds every row from m_lines; columns 3 to 7 (Qty to Total Price) are right-aligned.
    g->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        const Line &l = m_lines[r];
        const QStringList cells = {l.kind == LineKind::Part ? m_texts.partKind : m_texts.directKind,
                                   l.partNo,
                                   l.description,
                                   money(l.quantity),
                                   money(l.unitPrice),
                                   QString::number(l.discount),
                                   QString::number(l.tax),
                                   money(l.total()),
                                   l.workOrderNo,
                                   l.uom};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c >= 3 && c <= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    }
    // Order total is the sum of l.total() over all lines, shown in status panel 1 after the
    // lblOrderTotal caption when one exists.
    Money total;
    for (const Line &l : m_lines)
        total += l.total();
    setStatusText(1, caption("lblOrderTotal").isEmpty()
                         ? money(total)
                         : caption("lblOrderTotal") + QLatin1Char(' ') + money(total));
}

// ---------------------------------------------------------------- the line editor

void TFrmPurchaseOrderMaintain::resetEditor()
{
    // Saves and restores m_loading so it works both during and outside a load; the four number
    // boxes are set to "0" without each change triggering recomputeCost.
    const bool was = m_loading;
    m_loading = true;
    ui->edtPartNo->clear();
    ui->edtDescription->clear();
    ui->edtUOM->clear();
    ui->edtWONo->clear();
    for (QLineEdit *e : {ui->edtQty, ui->edtUnitPrice, ui->edtDisc, ui->edtTax})
        e->setText(QStringLiteral("0"));
    m_loading = was;
    // One final recompute; it does nothing if the caller was loading.
    recomputeCost();
}

void TFrmPurchaseOrderMaintain::sourceChanged()
{
    // Index 0, or -1 on an empty combo, means a part line.
    const bool part = ui->cmbSource->currentIndex() <= 0;
    const bool editable = controlsFor(m_state, m_pending).linesEditable;
    // Part lines take a typed part number and show description and UOM read-only; direct lines
    // disable the part number and let description and UOM be typed, with the form's own palette.
    ui->edtPartNo->setEnabled(part && editable);
    ui->btnFindPart->setEnabled(part && editable);
    ui->edtDescription->setReadOnly(part);
    ui->edtUOM->setReadOnly(part);
    for (QLineEdit *e : {ui->edtDescription, ui->edtUOM}) {
        QPalette p = palette();
        if (part)
            p.setColor(QPalette::Base, kReadOnlyColour);
        e->setPalette(p);
    }
    // Switching kind clears the editor only when no stored line is being edited and nothing is
    // loading.
    if (!m_loading && m_editing < 0)
        resetEditor();
}

void TFrmPurchaseOrderMaintain::partEntered()
{
    // Ignored for an empty number or a direct line.
    const QString no = ui->edtPartNo->text().trimmed();
    if (no.isEmpty() || ui->cmbSource->currentIndex() > 0)
        return;
    try {
        QSqlQuery q = execStatement(
            dm->adocon, SqlStatement("SELECT StockNo, StockDescription, AvgPrice, UOM FROM base_stockcode "
                                     "WHERE StockNo = :no")
                            .bind(QStringLiteral(":no"), no));
        // An unknown part clears description and UOM but keeps the typed number.
        if (!q.next()) {
            ui->edtDescription->clear();
            ui->edtUOM->clear();
            return;
        }
        // Replaces the typed number with the stored spelling.
        ui->edtPartNo->setText(q.value(0).toString());
        ui->edtDescription->setText(q.value(1).toString());
        ui->edtUOM->setText(q.value(3).toString());
        ui->edtQty->setText(QStringLiteral("0"));
        const Money avg = Money::fromVariant(q.value(2));
        // A zero average price leaves whatever unit price was already typed.
        if (!avg.isZero())
            ui->edtUnitPrice->setText(money(avg));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

bool TFrmPurchaseOrderMaintain::readEditor(Line *line)
{
    // Direct lines never carry a part number.
    line->kind = ui->cmbSource->currentIndex() <= 0 ? LineKind::Part : LineKind::Direct;
    line->partNo = line->kind == LineKind::Part ? ui->edtPartNo->text().trimmed() : QString();
    line->description = ui->edtDescription->text().trimmed();
    line->uom = ui->edtUOM->text().trimmed();
    line->workOrderNo = ui->edtWONo->text().trimmed();
    bool ok = true;
    line->quantity = Money::fromText(ui->edtQty->text().trimmed(), &ok);
    // A bad quantity or price is refused, its box reset to "0", and the line not returned.
    if (!ok) {
        refuse(QStringLiteral("MESSAGE_PLEASEINPUTQUALITY"));
        ui->edtQty->setText(QStringLiteral("0"));
        return false;
    }
    line->unitPrice = Money::fromText(ui->edtUnitPrice->text().trimmed(), &ok);
    if (!ok) {
        refuse(QStringLiteral("MESSAGE_PLEASEINPUTPRICE"));
        ui->edtUnitPrice->setText(QStringLiteral("0"));
        return false;
    }
    // Text that is no whole number is out of range.
    line->discount = ui->edtDisc->text().trimmed().isEmpty() ? 0 : ui->edtDisc->text().trimmed().toInt(&ok);
    // When the box is empty toInt is not called, so ok keeps the true left by the price check.
    if (!ok)
        line->discount = -1;
    line->tax = ui->edtTax->text().trimmed().isEmpty() ? 0 : ui->edtTax->text().trimmed().toInt(&ok);
    if (!ok)
        line->tax = -1;
    return true;
}

void TFrmPurchaseOrderMaintain::recomputeCost()
{
    if (m_loading)
        return;
    // okD and okT start true because empty discount or tax boxes skip toInt. Any unreadable box
    // shows the cost as 0.00.
    bool okQ = false, okP = false, okD = true, okT = true;
    const Money q = Money::fromText(ui->edtQty->text().trimmed(), &okQ);
    const Money p = Money::fromText(ui->edtUnitPrice->text().trimmed(), &okP);
    const int d = ui->edtDisc->text().trimmed().isEmpty() ? 0 : ui->edtDisc->text().trimmed().toInt(&okD);
    const int t = ui->edtTax->text().trimmed().isEmpty() ? 0 : ui->edtTax->text().trimmed().toInt(&okT);
    ui->edtLineCost->setText(okQ && okP && okD && okT ? money(lineCost(q, p, d, t)) : money(Money()));
}

void TFrmPurchaseOrderMaintain::refuse(const QString &key)
{
    // Shows the keyed message as a critical box; ShowMessage is assumed set here.
    ShowMessage->show(this, key, QMessageBox::Critical);
}

void TFrmPurchaseOrderMaintain::btnAddClick()
{
    // The same button adds a new line, or replaces the one loaded by a double-click when m_editing
    // >= 0.
    if (!controlsFor(m_state, m_pending).linesEditable)
        return;
    Line line;
    if (!readEditor(&line))
        return;
    // others excludes the edited line, so checks against the remaining lines never compare it with
    // itself; the edited line's id is carried over.
    QVector<Line> others = m_lines;
    if (m_editing >= 0 && m_editing < m_lines.size()) {
        line.id = m_lines[m_editing].id;
        others.remove(m_editing);
    }
    try {
        // Pending lines are checked by lineRefusal and kept in memory; otherwise ReplaceLine or
        // AddLine writes to the database and the lines are read back.
        if (m_pending) {
            if (m_editing >= 0) {
                // A pending line keeps its kind.
                line.kind = m_lines[m_editing].kind;
                if (line.kind == LineKind::Direct)
                    line.partNo.clear();
            }
            const QString key = lineRefusal(dm->adocon, line, others);
            if (!key.isEmpty()) {
                refuse(key);
                return;
            }
            if (m_editing >= 0) {
                m_lines[m_editing] = line;
            } else {
                m_lines << line;
            }
        } else if (m_editing >= 0) {
            ReplaceLine(dm->adocon, m_poNo, m_lines[m_editing].kind, line, m_texts);
            m_lines = orderLines(dm->adocon, m_poNo);
        } else {
            AddLine(dm->adocon, m_poNo, line, m_texts);
            m_lines = orderLines(dm->adocon, m_poNo);
        }
    } catch (const DbError &e) {
        // A keyed error shows that message; MESSAGE_PO_NOTEDITABLE also reloads the order so the
        // screen matches its stored state. The editor keeps its contents so the user can correct
        // them.
        if (!e.messageKey().isEmpty()) {
            refuse(e.messageKey());
            if (e.messageKey() == QLatin1String("MESSAGE_PO_NOTEDITABLE"))
                OpenOrder(m_poNo);
        } else {
            ShowErrorAndRollback(e);
        }
        return;
    }
    // Only on success: leave edit mode, redraw, clear the editor.
    m_editing = -1;
    showLines();
    resetEditor();
}

void TFrmPurchaseOrderMaintain::btnDeleteClick()
{
    const int row = ui->DBGridLines->currentRow();
    // Uses the grid's current row and asks for confirmation first.
    if (!controlsFor(m_state, m_pending).linesEditable || row < 0 || row >= m_lines.size())
        return;
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    try {
        // Pending lines are simply dropped; a stored line is deleted by kind and id and the lines
        // are read back.
        if (m_pending) {
            m_lines.remove(row);
        } else {
            DeleteLine(dm->adocon, m_poNo, m_lines[row].kind, m_lines[row].id, m_texts);
            m_lines = orderLines(dm->adocon, m_poNo);
        }
    } catch (const DbError &e) {
        if (!e.messageKey().isEmpty())
            refuse(e.messageKey());
        else
            ShowErrorAndRollback(e);
        // After any failure the whole order is reloaded from the database.
        OpenOrder(m_poNo);
        return;
    }
    m_editing = -1;
    showLines();
    resetEditor();
}

void TFrmPurchaseOrderMaintain::DBGridLinesDblClick()
{
    const int row = ui->DBGridLines->currentRow();
    if (!controlsFor(m_state, m_pending).linesEditable || row < 0 || row >= m_lines.size())
        return;
    const Line &l = m_lines[row];
    // The kind is set under m_loading so its signal handler does nothing; sourceChanged then runs
    // with m_editing already set, so it adjusts the widgets without clearing them.
    m_loading = true;
    m_editing = row;
    ui->cmbSource->setCurrentIndex(l.kind == LineKind::Part ? 0 : 1);
    m_loading = false;
    sourceChanged();
    // The boxes are filled under m_loading so the cost is computed once, at the end.
    m_loading = true;
    ui->edtPartNo->setText(l.partNo);
    ui->edtDescription->setText(l.description);
    ui->edtUOM->setText(l.uom);
    ui->edtQty->setText(money(l.quantity));
    ui->edtUnitPrice->setText(money(l.unitPrice));
    ui->edtDisc->setText(QString::number(l.discount));
    ui->edtTax->setText(QString::number(l.tax));
    ui->edtWONo->setText(l.workOrderNo);
    m_loading = false;
    recomputeCost();
}

// ---------------------------------------------------------------- header and saving

Header TFrmPurchaseOrderMaintain::header() const
{
    Header h;
    // Keys come from each combo's item data; the blank item gives an empty string, or 0 for
    // payTerms.
    h.orderBy = ui->cmbOrderBy->currentData().toString();
    h.reqBy = ui->cmbReqBy->currentData().toString();
    h.supplier = ui->cmbSupplier->currentData().toString();
    h.costCenter = ui->cmbCostCenter->currentData().toString();
    h.delTo = ui->cmbDelTo->currentData().toString();
    h.invTo = ui->cmbInvTo->currentData().toString();
    h.payTerms = ui->cmbPayTerms->currentData().toInt();
    bool ok = false;
    // The charge is set only when the text is non-empty and reads as money; otherwise it stays
    // unset.
    const Money charge = Money::fromText(ui->edtDCharges->text().trimmed(), &ok);
    if (ok && !ui->edtDCharges->text().trimmed().isEmpty())
        h.deliveryCharge = charge;
    h.orderDate = ui->dtpOrderDate->dateValue();
    h.expDate = ui->dtpExpDate->dateValue();
    h.notes = ui->memNotes->toPlainText();
    return h;
}

void TFrmPurchaseOrderMaintain::dateEdited(bool orderDate)
{
    const QDate order = ui->dtpOrderDate->dateValue();
    const QDate expected = ui->dtpExpDate->dateValue();
    // A refused pair puts back the last accepted value of the date just edited and shows an error;
    // an accepted pair becomes the new baseline.
    if (expectedDateRefused(order, expected)) {
        if (orderDate)
            ui->dtpOrderDate->setDateValue(m_orderDate);
        else
            ui->dtpExpDate->setDateValue(m_expDate);
        refuse(QStringLiteral("MESSAGE_ERROR_EXPDATESHOULDLARGERORDERD"));
        return;
    }
    m_orderDate = order;
    m_expDate = expected;
}

void TFrmPurchaseOrderMaintain::btnSaveClick()
{
    if (!controlsFor(m_state, m_pending).headerEditable)
        return;
    // Checked here because header() quietly drops unreadable charge text instead of refusing it.
    bool chargeOk = true;
    const QString chargeText = ui->edtDCharges->text().trimmed();
    if (!chargeText.isEmpty())
        Money::fromText(chargeText, &chargeOk);
    if (!chargeOk) {
        refuse(QStringLiteral("MESSAGE_PO_DCHARGESINVALID"));
        ui->edtDCharges->setFocus();
        return;
    }
    const Header h = header();
    // missingField names the first missing field; the table gives its label, whose text (without
    // the '&' mnemonic) prefixes the MESSAGE_NEEDDATA text, and the widget to focus.
    const QString missing = missingField(h);
    if (!missing.isEmpty()) {
        const QHash<QString, QPair<const char *, QWidget *>> labels = {
            {QStringLiteral("Supplier"), {"lblSupplier", ui->cmbSupplier}},
            {QStringLiteral("OrderDate"), {"lblOrderDate", ui->dtpOrderDate}},
            {QStringLiteral("ExpDate"), {"lblExpDate", ui->dtpExpDate}},
            {QStringLiteral("PayTerms"), {"lblPayTerms", ui->cmbPayTerms}},
            {QStringLiteral("DelTo"), {"lblDelTo", ui->cmbDelTo}},
            {QStringLiteral("InvTo"), {"lblInvTo", ui->cmbInvTo}},
        };
        const auto target = labels.value(missing);
        QString label = findChild<QLabel *>(QLatin1String(target.first))->text().trimmed();
        label.remove(QLatin1Char('&'));
        presenter().message(
            this, label + QLatin1Char(' ') + ShowMessage->MessageText(QStringLiteral("MESSAGE_NEEDDATA")),
            ShowMessage->MessageTitle(QStringLiteral("MESSAGE_NEEDDATA")), QMessageBox::Critical);
        if (target.second)
            target.second->setFocus();
        return;
    }
    // A pending order cannot be saved without at least one line.
    if (m_pending && m_lines.isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTDETAILPURCHASE"),
                          QMessageBox::Information);
        return;
    }
    QString saved;
    try {
        // An empty m_poNo creates the order, passing the pending lines (none in normal mode); a
        // stored order saves only its header.
        if (m_poNo.isEmpty())
            saved = CreateOrder(dm->adocon, h, m_pending ? m_lines : QVector<Line>(), m_texts, !m_pending);
        else {
            SaveHeader(dm->adocon, m_poNo, h, m_texts);
            saved = m_poNo;
        }
    } catch (const DbError &e) {
        // The pending lines stay on screen.
        if (!e.messageKey().isEmpty())
            refuse(e.messageKey());
        else
            ShowErrorAndRollback(e);
        return;
    }
    // Said once the order is committed.
    ShowSaved();
    // A pending order reopens in the normal form under its new number, and this form closes as
    // accepted.
    if (m_pending) {
        FormRegistry::open(QStringLiteral("TFrmPurchaseOrderMaintain"), this,
                           {{QStringLiteral("key"), saved}});
        accept();
        return;
    }
    // Reloads so the screen shows the stored number and state.
    OpenOrder(saved);
}

// ---------------------------------------------------------------- proposals, authorising, cancelling,
// printing

void TFrmPurchaseOrderMaintain::btnProposalClick()
{
    if (!controlsFor(m_state, m_pending).proposals)
        return;
    // Part numbers already on the order go to the proposal list as "parts"; a pending order passes
    // an empty key.
    QVariantList chosen;
    QStringList parts;
    for (const Line &l : m_lines)
        if (l.kind == LineKind::Part)
            parts << l.partNo;
    FormRegistry::open(
        QStringLiteral("TFrmPurchaseProposalList"), this,
        {{QStringLiteral("key"), m_pending ? QString() : m_poNo}, {QStringLiteral("parts"), parts}},
        [&chosen](QDialog *d) { chosen = d->property("ChosenLines").toList(); });
    // In pending mode each chosen map becomes an in-memory line; in normal mode the order is
    // reloaded from the database.
    if (m_pending) {
        for (const QVariant &v : chosen) {
            const QVariantMap m = v.toMap();
            m_lines << proposalLine(m.value(QStringLiteral("partNo")).toString(),
                                    m.value(QStringLiteral("description")).toString(),
                                    m.value(QStringLiteral("uom")).toString(),
                                    Money::fromVariant(m.value(QStringLiteral("quantity"))),
                                    Money::fromVariant(m.value(QStringLiteral("price"))));
        }
        showLines();
        return;
    }
    OpenOrder(m_poNo);
}

void TFrmPurchaseOrderMaintain::btnAuthorizeClick()
{
    // Only a stored order can be authorised; it is reloaded after the dialog whatever its result.
    if (m_poNo.isEmpty() || !controlsFor(m_state, m_pending).authorise)
        return;
    FormRegistry::open(QStringLiteral("TFrmRequestAuthorisation"), this, {{QStringLiteral("key"), m_poNo}});
    OpenOrder(m_poNo);
}

void TFrmPurchaseOrderMaintain::btnCancelPOClick()
{
    if (m_poNo.isEmpty() || !controlsFor(m_state, m_pending).cancel)
        return;
    // An authorised order with receipts is refused; otherwise it goes through the cancel-request
    // dialog instead of being cancelled here.
    if (m_state == State::Authorised) {
        try {
            if (hasReceipts(dm->adocon, m_poNo)) {
                refuse(QStringLiteral("MESSAGE_DATAISEXISTSINRECEIVEFORM"));
                return;
            }
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return;
        }
        FormRegistry::open(QStringLiteral("TFrmCancelRequest"), this, {{QStringLiteral("key"), m_poNo}});
        OpenOrder(m_poNo);
        return;
    }
    // Other states are cancelled directly after confirmation, under the current user; the order is
    // reloaded even when Cancel fails.
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOCANCELREQUEST")))
        return;
    try {
        Cancel(dm->adocon, m_poNo, CurrentUser.EmployeeNO, QString(), m_texts);
    } catch (const DbError &e) {
        if (!e.messageKey().isEmpty())
            refuse(e.messageKey());
        else
            ShowErrorAndRollback(e);
    }
    OpenOrder(m_poNo);
}

void TFrmPurchaseOrderMaintain::btnPrintClick()
{
    if (m_poNo.isEmpty() || !controlsFor(m_state, m_pending).print)
        return;
    try {
        // The report is built for this order with kSharedForm as its form name, and freed once the
        // preview returns.
        std::unique_ptr<Report> report = PurchaseOrderReport::build(dm->adocon, m_poNo, kSharedForm);
        previewReport(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

static const bool registeredOrder = FormRegistry::add(
    QStringLiteral("TFrmPurchaseOrderMaintain"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing "key" opens a blank new order in normal mode.
        return new TFrmPurchaseOrderMaintain(
            parent, args.value(QStringLiteral("key"), PurchaseOrderRules::newOrderKey()).toString());
    });
// The _Add form ignores its arguments and always starts a blank pending order.
static const bool registeredOrderAdd = FormRegistry::add(
    QStringLiteral("TFrmPurchaseOrderMaintain_Add"), [](QWidget *parent, const QVariantMap &) -> QDialog * {
        return new TFrmPurchaseOrderMaintain_Add(parent);
    });
