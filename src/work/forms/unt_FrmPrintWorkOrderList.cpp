/*
 * Lets the user pick a range of work orders by number and prints one sheet per order, either
 * through the TFrmPrintWoList form or straight to a PDF file. Each end is an editable combo box
 * whose list is refilled from the database once typing pauses, with at most kListRows orders from
 * the typed number on. On Print or PDF, chosenRange resolves each end to an existing order through
 * chosenOrder and reports the first end that names none. It then writes the ordered range back
 * into both boxes before the report is made.
 */
#include "work/forms/unt_FrmPrintWorkOrderList.h"
#include "ui_unt_FrmPrintWorkOrderList.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "framework/FormRegistry.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "reports/WorkOrderSheet.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

namespace
{

// Work-order numbers are ten digits; "12" typed means 0000000012.
QString padded(const QString &typed)
{
    // Only one to nine digits are padded. "12" becomes "0000000012", while a full ten-digit
    // number, an empty text or anything holding a non-digit such as "WO12" comes back exactly as
    // typed.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    return digits.match(typed).hasMatch() ? typed.rightJustified(10, QLatin1Char('0')) : typed;
}

bool orderExists(const QString &no)
{
    // An empty number is refused without a query. Otherwise the order exists when the lookup
    // returns a valid value. chosenOrder wraps its calls to this in a DbError handler.
    return !no.isEmpty() &&
           firstValue(dm->adocon,
                      SqlStatement("SELECT WorkorderNo FROM base_workorders WHERE WorkorderNo = :no")
                          .bind(QStringLiteral(":no"), no))
               .isValid();
}

} // namespace

TFrmPrintWorkOrderList::TFrmPrintWorkOrderList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPrintWorkOrderList>())
{
    ui->setupUi(this);
    // Each keystroke restarts this single-shot timer, so a list is read once typing pauses for 250
    // ms rather than once per character. m_typedIn records which of the two boxes the timer should
    // refill.
    m_refill = new QTimer(this);
    m_refill->setSingleShot(true);
    m_refill->setInterval(250);
    connect(m_refill, &QTimer::timeout, this, [this] {
        if (m_typedIn)
            fillOrders(m_typedIn);
    });
    for (QComboBox *box : {ui->cmbFromWO, ui->cmbToWO}) {
        box->setMaxVisibleItems(15);
        // textEdited fires only for the user's own typing, so the refill's own setEditText does
        // not start the timer again.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] {
            m_typedIn = box;
            m_refill->start();
        });
        // A chosen line puts its number in the box.
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [box](int index) {
            // An item's data is the bare number, while its text also carries the work type and the
            // problem. Index -1 means no item was chosen.
            if (index >= 0)
                box->setEditText(box->itemData(index).toString());
        });
        // Each box is filled once before any typing, then its text is cleared so both ends start
        // empty.
        fillOrders(box);
        box->setEditText(QString());
    }
    connect(ui->btnPrint, &QPushButton::clicked, this, &TFrmPrintWorkOrderList::btnPrintClick);
    connect(ui->btnPdf, &QPushButton::clicked, this, &TFrmPrintWorkOrderList::btnPdfClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPrintWorkOrderList::~TFrmPrintWorkOrderList() = default;

void TFrmPrintWorkOrderList::fillOrders(QComboBox *box)
{
    // Text and cursor are read before the query because clearing the box further down would lose
    // both.
    const QString typed = box->currentText().trimmed();
    const int cursor = box->lineEdit()->cursorPosition();
    QVector<std::pair<QString, QString>> lines;
    try {
        // Example: typing "12" asks for orders from 0000000012 on, in number order, at most
        // kListRows of them. The inner join leaves out orders whose work type has no dictionary
        // row.
        QSqlQuery q = execStatement(
            dm->adocon,
            SqlStatement(QStringLiteral(
                             "SELECT Workorders.WorkorderNo, WorkType.WorkTypeDescription, "
                             "Workorders.ProblemDescription FROM base_workorders Workorders "
                             "INNER JOIN dict_WorkType WorkType ON Workorders.WorkType = WorkType.WorkTypeID "
                             "WHERE Workorders.WorkorderNo >= :from ORDER BY Workorders.WorkorderNo LIMIT %1")
                             .arg(kListRows))
                .bind(QStringLiteral(":from"), padded(typed)));
        while (q.next()) {
            QString problem = q.value(2).toString().simplified();
            // Problems longer than 60 characters are cut to 59 plus an ellipsis, so each line
            // shows at most 60 characters of problem text.
            if (problem.size() > 60)
                problem = problem.left(59) + QChar(0x2026);
            lines.append({q.value(0).toString(), q.value(0).toString() + QStringLiteral("   ") +
                                                     q.value(1).toString() + QStringLiteral("   ") +
                                                     problem});
        }
    } catch (const DbError &e) {
        // On a database error the box keeps its previous list and text.
        ShowErrorAndRollback(e);
        return;
    }
    // The box emits no signals while its items are replaced. No item is selected afterwards, and
    // the typed text and cursor are put back so typing goes on where it was.
    const QSignalBlocker block(box);
    box->clear();
    for (const auto &l : lines)
        box->addItem(l.second, l.first);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    box->lineEdit()->setCursorPosition(cursor);
}

QString TFrmPrintWorkOrderList::chosenOrder(QComboBox *box) const
{
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return {};
    // A line of the list is matched by its number without regard to case, and the list's own
    // spelling of the number is returned.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString().compare(typed, Qt::CaseInsensitive) == 0)
            return box->itemData(i).toString();
    try {
        // When the text is not in the list, it is looked up as typed first and then in its
        // ten-digit form, so "12" tries "12" and then "0000000012". The padded lookup is skipped
        // when padding changed nothing.
        if (orderExists(typed))
            return typed;
        const QString ten = padded(typed);
        if (ten != typed && orderExists(ten))
            return ten;
    } catch (const DbError &) {
        // The statement has said what went wrong.
    }
    return {};
}

bool TFrmPrintWorkOrderList::chosenRange(QString *from, QString *to)
{
    *from = chosenOrder(ui->cmbFromWO);
    // The start is checked first. When it names no order, the end is not checked at all and focus
    // goes to the start box.
    if (from->isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_BEGINWORKORDERISNOTEXIST"), QMessageBox::Information);
        ui->cmbFromWO->setFocus();
        return false;
    }
    *to = chosenOrder(ui->cmbToWO);
    if (to->isEmpty()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_ENDWORKORDERISNOTEXIST"), QMessageBox::Information);
        ui->cmbToWO->setFocus();
        return false;
    }
    // Both outputs are replaced by the range as Range::ordered returns it, so the caller and the
    // boxes see the same pair.
    const WorkOrderSheet::Range r = WorkOrderSheet::Range{*from, *to}.ordered();
    *from = r.from;
    *to = r.to;
    // The boxes show the range as it prints.
    ui->cmbFromWO->setEditText(r.from);
    ui->cmbToWO->setEditText(r.to);
    return true;
}

void TFrmPrintWorkOrderList::btnPrintClick()
{
    QString from, to;
    if (!chosenRange(&from, &to))
        return;
    // The print form receives the range under the argument names fromWorkOrder and toWorkOrder.
    FormRegistry::open(QStringLiteral("TFrmPrintWoList"), this,
                       {{QStringLiteral("fromWorkOrder"), from}, {QStringLiteral("toWorkOrder"), to}});
}

void TFrmPrintWorkOrderList::btnPdfClick()
{
    QString from, to;
    if (!chosenRange(&from, &to))
        return;
    try {
        // The PDF path builds the batch sheets here rather than through the print form. If
        // building throws a DbError, the error is shown and saveReportAsPdf is not reached.
        std::unique_ptr<Report> report = WorkOrderSheet::build(dm->adocon, WorkOrderSheet::Layout::Batch,
                                                               {from, to}, QStringLiteral("FrmPrintWoList"));
        saveReportAsPdf(*report, this);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

// Registered under TFrmPrintWorkOrderList, the key that the work-order list's batch-print button
// opens. The arguments are ignored.
static const bool registeredPrintWorkOrderList = FormRegistry::add(
    QStringLiteral("TFrmPrintWorkOrderList"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmPrintWorkOrderList(parent); });
