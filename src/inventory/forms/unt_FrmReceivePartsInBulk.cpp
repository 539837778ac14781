/*
 * Collects receipt lines for many parts and saves them together. Add checks the vendor, an active
 * part, the date, a non-zero quantity and price, and an optional purchase order. It then appends a
 * StockMovements::Receipt to m_lines and a matching row to the table. Row i of the table always
 * stands for line i of m_lines, and Delete relies on that. Save passes the whole vector to
 * StockMovements::receiveBulk and empties both only on success. The entry area shows the typed
 * part's description and prices and keeps a running total of quantity times price.
 */
#include "inventory/forms/unt_FrmReceivePartsInBulk.h"

#include "inventory/forms/KeyChoice.h"
#include "ui_unt_FrmReceivePartsInBulk.h"

#include "data/DbError.h"
#include "data/Lookups.h"
#include "data/SqlExec.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QSqlQuery>

namespace
{

// The most matching parts the search button offers.
constexpr int kPartChoices = 50;

// Table column order. Columns is the column count, and every column from Quantity on is
// right-aligned.
enum Column { VendorNo, VendorName, StockNo, Date, PONo, Quantity, UnitPrice, Total, AvgPrice, Columns };

// The key of the list line the box shows: empty for an empty box, false for text no line holds.
bool listKey(TRColComboBox *combo, QString *key, QString *description = nullptr)
{
    // Matching is case-insensitive on column 0, and the key is copied from the list line. So 'v01'
    // typed for a line 'V01' yields 'V01', and the first matching line wins.
    const QString text = combo->currentText().trimmed();
    key->clear();
    if (text.isEmpty())
        return true;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->columnText(i, 0).compare(text, Qt::CaseInsensitive) == 0) {
            *key = combo->columnText(i, 0);
            if (description)
                *description = combo->columnText(i, 1);
            return true;
        }
    return false;
}

void emptyChoice(TRColComboBox *combo)
{
    // Both steps are needed for an editable box: index -1 drops the chosen line, and the cleared
    // edit text removes leftover typing.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

// The active part of that number, as stored: StockNo, StockDescription, Price2, AvgPrice.
SqlStatement activePart(const QString &stockNo)
{
    // Only rows with Status 'A' are returned, so an inactive part reads as no row at all.
    return SqlStatement("SELECT StockNo, StockDescription, Price2, AvgPrice FROM base_stockcode "
                        "WHERE StockNo = :no AND Status = 'A'")
        .bind(QStringLiteral(":no"), stockNo);
}

// A number typed into a box, refused when empty, not a number or 0.
bool nonZero(QLineEdit *edit, Money *value)
{
    bool ok = false;
    *value = Money::fromText(edit->text(), &ok);
    // Both Money::fromText and IsCurrencyText must accept the text. '0' or '0.00' parses but
    // isZero, so it is refused.
    return ok && IsCurrencyText(edit->text()) && !value->isZero();
}

} // namespace

TFrmReceivePartsInBulk::TFrmReceivePartsInBulk(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmReceivePartsInBulk>())
{
    ui->setupUi(this);
    QTableWidget *t = ui->lvParts;
    t->setColumnCount(Columns);
    t->setHorizontalHeaderLabels({QStringLiteral("Vendor No"), QStringLiteral("Vendor"),
                                  QStringLiteral("Stock No"), QStringLiteral("Date"), QStringLiteral("PO No"),
                                  QStringLiteral("Quantity"), QStringLiteral("Unit Price"),
                                  QStringLiteral("Total"), QStringLiteral("Avg Price")});
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);

    try {
        FillPickLists({ui->rcmbVendor}, Lookups::suppliers(), false);
        FillPickLists({ui->rcmbPONo}, Lookups::purchaseOrders(), false);
    } catch (const DbError &) {
        // The query has said what went wrong; the lists stay empty.
    }
    // Parts are typed and checked, or picked from a short search list.
    ui->rcmbStockNo->setAllowNotInList(true);
    // The three boxes start with no line chosen, so no vendor, order or part is taken by default.
    for (TRColComboBox *c : {ui->rcmbVendor, ui->rcmbPONo, ui->rcmbStockNo})
        emptyChoice(c);
    ui->dtpReceivedDate->setDateValue(QDate::currentDate());
    ui->edtQty->setText(QStringLiteral("0"));
    ui->edtPrice->setText(QStringLiteral("0"));
    ui->edtTotal->setText(Money().toString(2));

    // Recomputes the total on every change to quantity or price. '3' and '2.5' give 7.50. If
    // either text fails to parse, the total shows a default Money.
    const auto total = [this] {
        bool qOk = false, pOk = false;
        const Money q = Money::fromText(ui->edtQty->text(), &qOk);
        const Money p = Money::fromText(ui->edtPrice->text(), &pOk);
        ui->edtTotal->setText((qOk && pOk ? q * p : Money()).toString(2));
    };
    connect(ui->edtQty, &QLineEdit::textChanged, this, total);
    connect(ui->edtPrice, &QLineEdit::textChanged, this, total);
    connect(ui->btnStockSearch, &QPushButton::clicked, this, &TFrmReceivePartsInBulk::searchParts);
    // Picking a line and finishing typing both refresh the part details, so a typed number is
    // looked up the same way as a chosen one.
    connect(ui->rcmbStockNo, &QComboBox::activated, this, &TFrmReceivePartsInBulk::showPart);
    connect(ui->rcmbStockNo->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmReceivePartsInBulk::showPart);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TFrmReceivePartsInBulk::btnAddClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TFrmReceivePartsInBulk::btnDeleteClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmReceivePartsInBulk::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmReceivePartsInBulk::~TFrmReceivePartsInBulk() = default;

QTableWidget *TFrmReceivePartsInBulk::list() const
{
    return ui->lvParts;
}

void TFrmReceivePartsInBulk::searchParts()
{
    KeyChoice::offer(ui->rcmbStockNo,
                     Lookups::partsMatching(ui->rcmbStockNo->currentText(), kPartChoices, true), false);
}

void TFrmReceivePartsInBulk::showPart()
{
    // The details are cleared first, so an empty, unknown or inactive number leaves them blank
    // instead of showing the previous part.
    for (QLineEdit *e : {ui->edtStockDescription, ui->edtPrice2, ui->edtAvgPrice})
        e->clear();
    const QString typed = ui->rcmbStockNo->currentText().trimmed();
    if (typed.isEmpty())
        return;
    try {
        // Columns 1 to 3 of the active-part row fill the description, standard price and average
        // price boxes.
        QSqlQuery q = execStatement(dm->adocon, activePart(typed));
        if (!q.next())
            return;
        ui->edtStockDescription->setText(q.value(1).toString());
        ui->edtPrice2->setText(Money::fromVariant(q.value(2)).toString(2));
        ui->edtAvgPrice->setText(Money::fromVariant(q.value(3)).toString(2));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

// Resets the entry area after a line is added, leaving the received date unchanged. The vendor is
// kept when Same Vendor is ticked, so several parts from one vendor can be entered in a row.
void TFrmReceivePartsInBulk::clearEntry()
{
    emptyChoice(ui->rcmbStockNo);
    emptyChoice(ui->rcmbPONo);
    for (QLineEdit *e : {ui->edtStockDescription, ui->edtPrice2, ui->edtAvgPrice})
        e->clear();
    ui->edtQty->setText(QStringLiteral("0"));
    ui->edtPrice->setText(QStringLiteral("0"));
    if (!ui->ckbSameVendor->isChecked())
        emptyChoice(ui->rcmbVendor);
}

void TFrmReceivePartsInBulk::btnAddClick()
{
    // Shows the message key as a critical message and moves focus to the field at fault. Every
    // check returns through it, so only the first failing check is reported.
    const auto refuse = [this](const char *key, QWidget *focus) {
        ShowMessage->show(this, QLatin1String(key), QMessageBox::Critical);
        focus->setFocus();
    };
    StockMovements::Receipt line;
    QString vendorName;
    // The vendor must be a list line and not empty. vendorName receives the line's second column
    // for the table.
    if (!listKey(ui->rcmbVendor, &line.vendor, &vendorName) || line.vendor.isEmpty())
        return refuse("MESSAGE_PLEASEINPUTVENDOR", ui->rcmbVendor);
    Money average;
    try {
        // The part is read again here, not taken from the boxes showPart filled. The stored
        // StockNo and the current AvgPrice therefore come from the database at the moment of
        // adding. An unknown or inactive number leaves stockNo empty.
        QSqlQuery q = execStatement(dm->adocon, activePart(ui->rcmbStockNo->currentText().trimmed()));
        if (q.next()) {
            line.stockNo = q.value(0).toString();
            average = Money::fromVariant(q.value(3));
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    if (line.stockNo.isEmpty())
        return refuse("MESSAGE_CHOOSESTOCK", ui->rcmbStockNo);
    line.date = ui->dtpReceivedDate->dateValue();
    if (!line.date.isValid())
        return refuse("MESSAGE_PLEASEINPUTDATE", ui->dtpReceivedDate);
    if (!nonZero(ui->edtQty, &line.quantity))
        return refuse("MESSAGE_PLEASEINPUTQUALITY", ui->edtQty);
    if (!nonZero(ui->edtPrice, &line.price))
        return refuse("MESSAGE_PLEASEINPUTPRICE", ui->edtPrice);
    // An empty purchase order passes, but typed text that matches no list line is refused.
    if (!listKey(ui->rcmbPONo, &line.poNo))
        return refuse("MESSAGE_CHOOSEPURCHASEORDER", ui->rcmbPONo);

    // The line and its table row are added together, which keeps m_lines and the table rows
    // index-aligned.
    m_lines << line;
    QTableWidget *t = ui->lvParts;
    const int row = t->rowCount();
    t->insertRow(row);
    // Total is quantity times price, so 4 at 2.50 gives 10.00. The average is the part's AvgPrice
    // read above; it is shown in the row but not put into the line here.
    const QStringList cells{line.vendor,
                            vendorName,
                            line.stockNo,
                            line.date.toString(QStringLiteral("yyyy-MM-dd")),
                            line.poNo,
                            line.quantity.toString(2),
                            line.price.toString(2),
                            (line.quantity * line.price).toString(2),
                            average.toString(2)};
    for (int c = 0; c < Columns; ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        if (c >= Quantity)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(row, c, item);
    }
    clearEntry();
}

void TFrmReceivePartsInBulk::btnDeleteClick()
{
    QList<int> rows;
    // selectedRows gives one index for each fully selected row.
    for (const QModelIndex &i : ui->lvParts->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() || !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    // Rows are removed from the highest index down, so each removal leaves the lower indices still
    // to be removed unchanged. For example, rows 1 and 3 are removed as 3 then 1, in both the
    // table and m_lines.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        ui->lvParts->removeRow(row);
        m_lines.removeAt(row);
    }
}

void TFrmReceivePartsInBulk::btnSaveClick()
{
    // An empty list or a No answer saves nothing.
    if (m_lines.isEmpty() || !ShowMessage->ask(this, QStringLiteral("MESSAGE_SURETOSAVERECORD")))
        return;
    try {
        // The wait cursor is scoped to the try block, so it ends before any error message appears.
        WaitCursor wait;
        StockMovements::receiveBulk(dm->adocon, m_lines);
    } catch (const DbError &e) {
        // Nothing of the list was kept; the lines stay for another try.
        ShowErrorAndRollback(e);
        return;
    }
    // Saved: the list goes, so a second Save cannot receive the same parts twice.
    m_lines.clear();
    ui->lvParts->setRowCount(0);
    ShowSaved();
}

// The argument map is ignored, so every opening by name starts with an empty list.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmReceivePartsInBulk"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmReceivePartsInBulk(parent);
    });
