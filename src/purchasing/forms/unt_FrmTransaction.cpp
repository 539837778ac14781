/*
 * Lists received and cancelled order lines from Receiving::transactions, filtered by part,
 * order-date range and status. The part combo lists stock parts but also accepts typed text. So
 * btnSearchClick first looks the number up and stops with a message when it is not a stock part.
 * The status combo is filled but hidden, the constructor runs a search straight away, and export
 * writes the grid through ExportGridWithDialog.
 */
#include "purchasing/forms/unt_FrmTransaction.h"
#include "purchasing/forms/SeatWords.h"

#include "data/SqlExec.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/Receiving.h"
#include "ui_unt_FrmTransaction.h"
#include "widgets/grid/DataGrid.h"

#include <QSqlQuery>

TFrmTransaction::TFrmTransaction(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmTransaction>())
{
    ui->setupUi(this);
    for (BlankDateEdit *d : {ui->dtpDateFrom, ui->dtpDateTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setBlank();
    }
    // Parts by number, with their description beside; a typed number is checked on "&Search".
    ui->rcmbPartNo->setColumnCount(2);
    ui->rcmbPartNo->setCanEdit(true);
    ui->rcmbPartNo->setAllowNotInList(true);
    try {
        // The pick list gets number and description for each stock part. If that read fails, the
        // form still opens with an empty list.
        FillPickLists({ui->rcmbPartNo},
                      SqlStatement("SELECT StockNo, StockDescription AS StockDescription FROM base_stockcode "
                                   "ORDER BY StockNo"),
                      false);
    } catch (const DbError &) {
        // The list has said what went wrong; parts can still be typed.
    }
    // Clears the combo's selection and text, so the first search has no part filter.
    ui->rcmbPartNo->setCurrentIndex(-1);
    ui->rcmbPartNo->setEditText(QString());

    // Receipts, cancellations or both; the choice is kept out of sight.
    Receiving::Words words;
    try {
        words = Receiving::Words::read(dm->adocon, ShowMessage ? ShowMessage->language() : 2);
    } catch (const DbError &e) {
        // The form still opens, so the two status items may have default, empty words.
        ShowErrorAndRollback(e);
    }
    // The first item carries an empty string as data. The other two carry their word as both text
    // and data.
    ui->cmbType->addItem(ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString(),
                         QString());
    ui->cmbType->addItem(words.current.received, words.current.received);
    ui->cmbType->addItem(words.current.cancelled, words.current.cancelled);
    // The combo is hidden, so the first item, current since it was added first, stays chosen.
    ui->lblType->setVisible(false);
    ui->cmbType->setVisible(false);

    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PONO"), QStringLiteral("PO NO"));
    g->addColumn(QStringLiteral("OrderDate"), QStringLiteral("Order Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"));
    g->addColumn(QStringLiteral("PartDesc"), QStringLiteral("Part Description"), {}, 200);
    g->addColumn(QStringLiteral("Status"), QStringLiteral("Status"));
    g->setShownTexts(QStringLiteral("Status"), seatStatusWords());
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Qty"));
    g->addColumn(QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("RecDate"), QStringLiteral("Receive Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("DoNo"), QStringLiteral("Do No"));
    g->addColumn(QStringLiteral("GRNNo"), QStringLiteral("GRN No"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmTransaction::btnSearchClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmTransaction::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The form opens with results already shown.
    btnSearchClick();
}

TFrmTransaction::~TFrmTransaction() = default;

DataGrid *TFrmTransaction::grid() const
{
    return ui->DBGridEh1;
}

void TFrmTransaction::btnSearchClick()
{
    Receiving::TransactionFilter f;
    f.partNo = ui->rcmbPartNo->currentText().trimmed();
    f.orderFrom = ui->dtpDateFrom->dateValue();
    f.orderTo = ui->dtpDateTo->dateValue();
    f.status = ui->cmbType->currentData().toString();
    try {
        // A typed number must exist in the stock table before any search runs.
        if (!f.partNo.isEmpty()) {
            QSqlQuery q = execStatement(dm->adocon,
                                        SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :no")
                                            .bind(QStringLiteral(":no"), f.partNo));
            if (!q.next()) {
                ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTCORRECTPART"),
                                  QMessageBox::Critical);
                ui->rcmbPartNo->setFocus();
                return;
            }
            // The number as stored replaces the typed text in the filter.
            f.partNo = q.value(0).toString();
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The object lives until the method returns, so it spans the read.
    WaitCursor wait;
    try {
        ui->DBGridEh1->open(Receiving::transactions(f));
    } catch (const DbError &) {
        // This returns before ShowRecordCount, so the count shown stays that of the previous read.
        return; // the grid has said what went wrong
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmTransaction::btnExportClick()
{
    // Export is offered only when rows exist.
    if (ui->DBGridEh1->isOpen() && !ui->DBGridEh1->isEmpty())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

static const bool registeredTransactions = FormRegistry::add(
    QStringLiteral("TFrmTransaction"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmTransaction(parent); });
