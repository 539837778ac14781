/*
 * Shows one purchase order read-only, with a grid of its lines and their balances, and lets the
 * user receive one line, cancel part of one line, or receive every open line at once. The
 * constructor builds the grid and connects the buttons, then calls OpenOrder, which reads the
 * header and calls readLines. readLines rebuilds m_lines and m_summary and selects a row, and
 * lineSelected fills the item fields and calls applyActions, which enables the action tabs. Each
 * button handler first checks the rules' refusal, then asks any work-order questions, runs one
 * receiving operation, and on success calls done, which rereads everything from the database and
 * keeps the selected row.
 */
#include "purchasing/forms/unt_FrmPurchaseOrderRec.h"
#include "purchasing/forms/SeatWords.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "reports/GoodsReceiptNote.h"
#include "ui_unt_FrmPurchaseOrderRec.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QHeaderView>
#include <QSqlQuery>

using namespace Receiving;
using PurchaseOrderRules::LineKind;

namespace
{

// Fields the user cannot type into: light blue.
const QColor kReadOnlyColour(0xA6, 0xCA, 0xF0);

// Quantities as typed: no trailing zeros ("10", "0.3").
QString quantity(Money m)
{
    // Trailing zeros are removed only while a '.' remains, so whole-number digits are kept:
    // "100.0000" becomes "100." and then "100", and "0.3000" becomes "0.3".
    QString t = m.toString(4);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t;
}

// Prices with two decimals, or up to four when a discount leaves them.
QString price(Money m)
{
    QString t = m.toString(4);
    // Zeros are chopped only while more than two decimals remain: "12.5000" becomes "12.50", and
    // "12.3450" becomes "12.345", which stops at the 5.
    while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 3)
        t.chop(1);
    return t;
}

QString day(const QDate &d)
{
    // An invalid or null date shows as an empty box instead of text.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// An empty or unreadable box counts as 0, which the rules refuse with the box's own message.
Money number(const QLineEdit *edit)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 5 " reads as 5.
    const Money m = Money::fromText(edit->text().trimmed(), &ok);
    return ok ? m : Money();
}

} // namespace

TFrmPurchaseOrderRec::TFrmPurchaseOrderRec(QWidget *parent, const QString &poNo, const QString &masterPRNo,
                                           const QString &grnNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPurchaseOrderRec>()), m_poNo(poNo),
      m_masterPRNo(masterPRNo), m_grnNo(grnNo)
{
    ui->setupUi(this);
    // Language 2 is used when there is no ShowMessage object, and it is passed on to the word
    // table, the work-order questions and the report.
    m_language = ShowMessage ? ShowMessage->language() : 2;
    try {
        m_words = Words::read(dm->adocon, m_language);
    } catch (const DbError &e) {
        // On failure the error is shown and the form still opens with default-constructed words.
        ShowErrorAndRollback(e);
    }
    // The order's own fields and the summaries are shown, not typed.
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    // Runs after setupUi, so the read-only flags set in the form design decide which boxes are
    // coloured.
    for (QLineEdit *e : edits)
        if (e->isReadOnly()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, kReadOnlyColour);
            e->setPalette(p);
        }
    for (BlankDateEdit *d :
         {ui->dtpRecDate, ui->dtpInvDate, ui->dtpAllRecDate, ui->dtpAllInvDate, ui->dtpCancelDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // Every date starts blank, so a date the user has not picked is passed to the rules as a
        // null value.
        d->setBlank();
    }

    QTableWidget *g = ui->DBGridLines;
    const QStringList titles = {
        QStringLiteral("Kind"),       QStringLiteral("Part No"), QStringLiteral("Description"),
        QStringLiteral("UOM"),        QStringLiteral("WO No"),   QStringLiteral("Qty"),
        QStringLiteral("Unit Price"), QStringLiteral("Disc"),    QStringLiteral("Received"),
        QStringLiteral("Cancelled"),  QStringLiteral("Balance")};
    g->setColumnCount(titles.size());
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // There must be one width per title: the loop indexes this array by the column count of
    // titles.
    const int widths[] = {90, 100, 210, 50, 90, 70, 80, 50, 70, 70, 70};
    for (int c = 0; c < titles.size(); ++c)
        g->setColumnWidth(c, widths[c]);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    // Only the new current row is used, so keyboard moves and clicks both refresh the item
    // summary.
    connect(g, &QTableWidget::currentCellChanged, this, [this](int row) { lineSelected(row); });

    using F = TFrmPurchaseOrderRec;
    const std::pair<QPushButton *, void (F::*)()> buttons[] = {
        {ui->btnReceivItem, &F::btnReceivItemClick}, {ui->btnReceivAll, &F::btnReceivAllClick},
        {ui->btnCancel, &F::btnCancelClick},         {ui->btnPrint, &F::btnPrintClick},
        {ui->btnViewAll, &F::btnViewAllClick},
    };
    for (const auto &b : buttons)
        connect(b.first, &QPushButton::clicked, this, b.second);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Called last, after the signal connections, so the first lineSelected call reaches widgets
    // that are fully set up.
    OpenOrder();
}

TFrmPurchaseOrderRec::~TFrmPurchaseOrderRec() = default;

// ---------------------------------------------------------------- reading

void TFrmPurchaseOrderRec::OpenOrder()
{
    // Reset first, so a failed or empty query leaves the form treating the order as not found and
    // every action disabled.
    m_found = false;
    try {
        // The LEFT JOINs keep the order row even when a lookup such as the supplier or cost centre
        // has no match; those boxes are then left empty.
        QSqlQuery q = execStatement(
            dm->adocon,
            SqlStatement(
                "SELECT po.PONo, po.GRNNo, po.MasterPRNo, orderer.FirstName, po.TotalAmt, s.SupplierName, "
                "po.CostCenter, cc.CostCenterName, delto.FirstName, invto.FirstName, pt.PaymentDescription, "
                "po.DCharges, po.OrderDate, po.ExpDate, po.OrderStatus, po.DStatus, po.Notes "
                "FROM wo_PurchaseOrder po "
                "LEFT JOIN base_employees orderer ON orderer.EmployeeNO = po.OrderBy "
                "LEFT JOIN dict_suppliers s ON s.SupplierNo = po.Supplier "
                "LEFT JOIN dict_costcenter cc ON cc.CostCenterNo = po.CostCenter "
                "LEFT JOIN dict_invdelmaster delto ON delto.EmpNO = po.DelTo "
                "LEFT JOIN dict_invdelmaster invto ON invto.EmpNO = po.InvTo "
                "LEFT JOIN dict_payterms pt ON pt.PayID = po.PayTerms "
                "WHERE po.PONo = :no")
                .bind(QStringLiteral(":no"), m_poNo));
        // The values are read by position, so their indexes must follow the order of the SELECT
        // list.
        if (q.next()) {
            m_found = true;
            m_grnNo = q.value(1).toString();
            m_masterPRNo = q.value(2).toString();
            ui->edtPONo->setText(q.value(0).toString());
            ui->edtGRNNo->setText(m_grnNo);
            ui->edtMasterPRNo->setText(m_masterPRNo);
            ui->edtOrderBy->setText(q.value(3).toString());
            ui->edtTotalAmt->setText(q.value(4).isNull() ? QString()
                                                         : Money::fromVariant(q.value(4)).toString(2));
            ui->edtSupplier->setText(q.value(5).toString());
            ui->edtCostCenter->setText(
                QStringList{q.value(6).toString(), q.value(7).toString()}.join(QLatin1Char(' ')).trimmed());
            ui->edtDelTo->setText(q.value(8).toString());
            ui->edtInvTo->setText(q.value(9).toString());
            ui->edtPayTerms->setText(q.value(10).toString());
            ui->edtDCharges->setText(q.value(11).isNull() ? QString()
                                                          : Money::fromVariant(q.value(11)).toString(2));
            m_orderDate = DbTime::toDate(q.value(12));
            ui->edtOrderDate->setText(day(m_orderDate));
            ui->edtExpDate->setText(day(DbTime::toDate(q.value(13))));
            const QHash<QString, QString> words = seatStatusWords();
            // A status with no entry in the word table is shown as its raw code.
            ui->edtOrderStatus->setText(words.value(q.value(14).toString(), q.value(14).toString()));
            // The raw delivery status is kept because btnReceivAllClick tests it for completion.
            m_dStatus = q.value(15).toString();
            ui->edtDStatus->setText(words.value(m_dStatus, m_dStatus));
            ui->memNotes->setPlainText(q.value(16).toString());
        } else {
            // When no order is found, the numbers the form was opened with are still shown.
            ui->edtPONo->setText(m_poNo);
            ui->edtGRNNo->setText(m_grnNo);
            ui->edtMasterPRNo->setText(m_masterPRNo);
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // The request number is only shown for orders that came from a purchase request.
    const bool fromRequest = !m_masterPRNo.isEmpty();
    ui->lblMasterPRNo->setVisible(fromRequest);
    ui->edtMasterPRNo->setVisible(fromRequest);
    // Keeps the current row when there is one, so rereading does not jump back to the top of the
    // grid.
    readLines(currentLine() >= 0 ? currentLine() : 0);
}

void TFrmPurchaseOrderRec::readLines(int keepRow)
{
    m_lines.clear();
    // No query is run when the order was not found, so the grid and summaries come out empty.
    if (m_found) {
        try {
            m_lines = lineBalances(dm->adocon, m_poNo);
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
        }
    }
    m_summary = orderSummary(m_lines);
    showLines();
    showOrderSummary();
    // The kept row is clamped to the new line count: with 3 lines, row 5 becomes row 2.
    selectLine(m_lines.isEmpty() ? -1 : qBound(0, keepRow, int(m_lines.size()) - 1));
    // Called directly because the grid's signal may not fire, for example when the current cell
    // does not move or the grid is blocked. This keeps the item fields and tabs in step with the
    // new lines.
    lineSelected(currentLine());
}

void TFrmPurchaseOrderRec::showLines()
{
    QTableWidget *g = ui->DBGridLines;
    // Blocks currentCellChanged while rows are rebuilt, so lineSelected is not called on a
    // half-filled grid.
    const QSignalBlocker quiet(g);
    g->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        const LineBalance &l = m_lines[r];
        // The order of these cells must match the titles set in the constructor.
        const QStringList cells = {l.kind == LineKind::Part ? m_words.current.partKind
                                                            : m_words.current.directKind,
                                   l.partNo,
                                   l.description,
                                   l.uom,
                                   l.workOrderNo,
                                   quantity(l.ordered),
                                   price(l.unitPrice),
                                   QString::number(l.discount),
                                   quantity(l.received),
                                   quantity(l.cancelled),
                                   quantity(l.balance())};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Columns from "Qty" onward hold numbers and are right-aligned.
            if (c >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    }
}

void TFrmPurchaseOrderRec::showOrderSummary()
{
    ui->edtLastRecDate->setText(day(m_summary.lastReceived));
    ui->edtTotalOrdered->setText(quantity(m_summary.ordered));
    ui->edtTotalReceived->setText(quantity(m_summary.received));
    ui->edtTotalCancelled->setText(quantity(m_summary.cancelled));
    ui->edtBalance->setText(quantity(m_summary.balance()));
}

int TFrmPurchaseOrderRec::currentLine() const
{
    const int row = ui->DBGridLines->currentRow();
    // Guards against a grid row that has no matching entry in m_lines.
    return row >= 0 && row < m_lines.size() ? row : -1;
}

void TFrmPurchaseOrderRec::selectLine(int row)
{
    if (row < 0 || row >= m_lines.size()) {
        // A row of -1 clears the current cell, so nothing appears selected.
        ui->DBGridLines->setCurrentCell(-1, -1);
        return;
    }
    ui->DBGridLines->setCurrentCell(row, 0);
    ui->DBGridLines->selectRow(row);
}

void TFrmPurchaseOrderRec::lineSelected(int row)
{
    if (row < 0 || row >= m_lines.size()) {
        // With no line selected the item fields are emptied, and applyActions then disables the
        // action tabs.
        for (QLineEdit *e :
             {ui->edtItemLastDate, ui->edtItemOrdered, ui->edtItemReceived, ui->edtItemCancelled,
              ui->edtItemBalance, ui->edtItemStatus, ui->edtPrice, ui->edtAllPrice})
            e->clear();
        applyActions();
        return;
    }
    const LineBalance &l = m_lines[row];
    ui->edtItemLastDate->setText(day(l.lastReceived));
    ui->edtItemOrdered->setText(quantity(l.ordered));
    ui->edtItemReceived->setText(quantity(l.received));
    ui->edtItemCancelled->setText(quantity(l.cancelled));
    ui->edtItemBalance->setText(quantity(l.balance()));
    // The line's status is shown as message text looked up by key, so it follows the user's
    // language.
    ui->edtItemStatus->setText(ShowMessage->MessageText(QLatin1String(lineStatusKey(lineStatus(l)))));
    // Both receipts record the price less the discount.
    const QString net = price(netUnitPrice(l.unitPrice, l.discount));
    ui->edtPrice->setText(net);
    ui->edtAllPrice->setText(net);
    applyActions();
}

// The receive, receive-all and cancel tabs are enabled only when the order was found, a line is
// selected, that line still has a balance, and the whole order still has a balance. The button
// handlers check these tabs, so this also decides which actions can run.
void TFrmPurchaseOrderRec::applyActions()
{
    const int row = currentLine();
    const bool open =
        m_found && row >= 0 && !m_lines[row].balance().isZero() && !m_summary.balance().isZero();
    for (int i = 0; i < ui->PageControl2->count(); ++i)
        ui->PageControl2->setTabEnabled(i, open);
}

// ---------------------------------------------------------------- what the user is told

void TFrmPurchaseOrderRec::refuse(const QString &key)
{
    ShowMessage->show(this, key, QMessageBox::Critical);
}

void TFrmPurchaseOrderRec::failed(const DbError &error)
{
    // An error that carries a message key is shown as that message; any other error is shown as
    // its text under the hint caption.
    if (!error.messageKey().isEmpty()) {
        refuse(error.messageKey());
        return;
    }
    // The operation has rolled itself back; nothing was kept.
    presenter().message(this, userText(error), ShowMessage->MessageText(QStringLiteral("MESSAGE_HINT")),
                        QMessageBox::Critical);
}

void TFrmPurchaseOrderRec::done(const char *key)
{
    // The row is taken before OpenOrder rereads the lines, then selected again so the user stays
    // on the line just changed.
    const int row = currentLine();
    OpenOrder();
    selectLine(row);
    lineSelected(currentLine());
    // Switches to the receipt summary so the updated totals are visible after each operation.
    ui->PageControl1->setCurrentWidget(ui->tsRecvSummary);
    ShowMessage->show(this, QLatin1String(key), QMessageBox::Information);
}

bool TFrmPurchaseOrderRec::chargeClosedOrder(const ClosedWorkOrder &order)
{
    const QString text = ShowMessage->MessageText(QStringLiteral("MESSAGE_POREC_WONO")) + order.workOrderNo +
                         QLatin1Char(' ') +
                         ShowMessage->MessageText(QStringLiteral("MESSAGE_POREC_FORTHISSTATUS")) +
                         order.statusName + QStringLiteral(". ") +
                         ShowMessage->MessageText(QStringLiteral("MESSAGE_POREC_SELECTYESNO"));
    // No is the default button, so pressing Enter declines to charge the closed work order.
    return presenter().message(this, text, ShowMessage->MessageText(QStringLiteral("MESSAGE_HINT")),
                               QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

// ---------------------------------------------------------------- receiving and cancelling

void TFrmPurchaseOrderRec::btnReceivItemClick()
{
    const int row = currentLine();
    // The tab check stops a receipt when applyActions has disabled it, for example when the line's
    // balance is zero.
    if (row < 0 || !ui->tsReceiveItem->isEnabled())
        return;
    const LineBalance &line = m_lines[row];
    Receipt r;
    r.poNo = m_poNo;
    r.lineId = line.id;
    r.kind = line.kind;
    r.quantity = number(ui->edtRecQty);
    r.price = number(ui->edtPrice);
    r.receivedDate = ui->dtpRecDate->dateValue();
    r.doNo = ui->edtDONo->text().trimmed();
    r.invoiceNo = ui->edtInvNo->text().trimmed();
    r.invoiceDate = ui->dtpInvDate->dateValue();
    r.remarks = ui->edtRemarks->text().trimmed();
    // The rules check the typed values against the order date and the line's open balance; a
    // non-empty result is a message key.
    const QString refusal = receiptRefusal(r, m_orderDate, line.balance());
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    try {
        // Asked before the receipt starts: no question waits inside its transaction.
        bool charge = true;
        // Only direct lines tied to a work order can meet a closed work order.
        if (line.kind == LineKind::Direct && !line.workOrderNo.isEmpty())
            for (const ClosedWorkOrder &c : closedWorkOrders(dm->adocon, m_poNo, m_language, {line.id}))
                charge = chargeClosedOrder(c) && charge;
        ReceiveItem(dm->adocon, r, m_words, charge);
    } catch (const DbError &e) {
        failed(e);
        return;
    }
    // The quantity is cleared only on success; after a failure it stays in the box so the user can
    // correct it and retry.
    ui->edtRecQty->clear();
    done("MESSAGE_POREC_ITEMHASBEENUPDATED");
}

void TFrmPurchaseOrderRec::btnReceivAllClick()
{
    if (!m_found || !ui->tsReceiveAll->isEnabled())
        return;
    // An order whose delivery status counts as completed is refused before any other check.
    if (m_words.isCompleted(m_dStatus)) {
        refuse(QStringLiteral("MESSAGE_POREC_ALL_COMPLETED"));
        return;
    }
    ReceiveAllEntry entry;
    entry.poNo = m_poNo;
    entry.receivedDate = ui->dtpAllRecDate->dateValue();
    entry.doNo = ui->edtAllDONo->text().trimmed();
    entry.invoiceNo = ui->edtAllInvNo->text().trimmed();
    entry.invoiceDate = ui->dtpAllInvDate->dateValue();
    entry.remarks = ui->edtAllRemarks->text().trimmed();
    QString refusal = receiveAllRefusal(entry, m_orderDate);
    // A blank price is only reported when the rules found nothing else wrong, so their message
    // comes first.
    if (refusal.isEmpty() && ui->edtAllPrice->text().trimmed().isEmpty())
        refusal = QStringLiteral("MESSAGE_POREC_ENTERPRICE");
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_POREC_ALL_SURETOREC")))
        return;
    try {
        QVector<qlonglong> direct;
        // Only direct lines with a work order and an open balance above zero are checked for
        // closed work orders.
        for (const LineBalance &l : m_lines)
            if (l.kind == LineKind::Direct && !l.workOrderNo.isEmpty() && l.balance() > Money())
                direct << l.id;
        QSet<qlonglong> skip;
        if (!direct.isEmpty())
            for (const ClosedWorkOrder &c : closedWorkOrders(dm->adocon, m_poNo, m_language, direct))
                if (!chargeClosedOrder(c))
                    skip.insert(c.lineId);
        ReceiveAll(dm->adocon, entry, m_words, skip);
    } catch (const DbError &e) {
        failed(e);
        return;
    }
    // On success, done rereads the order from the database and shows the confirmation message.
    done("MESSAGE_POREC_ALL_HASBEENOK");
}

void TFrmPurchaseOrderRec::btnCancelClick()
{
    const int row = currentLine();
    // The same gating as receiving: a disabled Cancel Item tab means there is no open balance to
    // cancel.
    if (row < 0 || !ui->tsCancelItem->isEnabled())
        return;
    const LineBalance &line = m_lines[row];
    Cancellation c;
    c.poNo = m_poNo;
    c.lineId = line.id;
    c.kind = line.kind;
    c.quantity = number(ui->edtCancelQty);
    c.date = ui->dtpCancelDate->dateValue();
    c.reasons = ui->edtReasons->text().trimmed();
    // The cancelled quantity is checked against the line's open balance and the order date before
    // anything is written.
    const QString refusal = cancellationRefusal(c, m_orderDate, line.balance());
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    try {
        CancelItem(dm->adocon, c, m_words);
    } catch (const DbError &e) {
        failed(e);
        return;
    }
    ui->edtCancelQty->clear();
    done("MESSAGE_POCAN_HASBEENUPDATE");
}

// ---------------------------------------------------------------- printing and the order's rows

void TFrmPurchaseOrderRec::btnPrintClick()
{
    if (!m_found)
        return;
    try {
        // The report is built from the database each time, so it includes receipts just recorded;
        // the unique_ptr owns it for the length of the preview.
        std::unique_ptr<Report> report = GoodsReceiptNote::build(dm->adocon, m_poNo, m_language);
        previewReport(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmPurchaseOrderRec::btnViewAllClick()
{
    // The form is opened by its registered name, with the order number passed as "key".
    FormRegistry::open(QStringLiteral("TFrmPoItemRec"), this, {{QStringLiteral("key"), m_poNo}});
}

// Registers the form by name when the program starts. Missing arguments become empty strings, and
// with an empty order number OpenOrder finds no row.
static const bool registeredReceipt = FormRegistry::add(
    QStringLiteral("TFrmPurchaseOrderRec"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmPurchaseOrderRec(parent, args.value(QStringLiteral("key")).toString(),
                                        args.value(QStringLiteral("MasterPRNo")).toString(),
                                        args.value(QStringLiteral("GRNNo")).toString());
    });
