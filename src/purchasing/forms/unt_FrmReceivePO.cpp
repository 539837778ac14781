/*
 * Lists purchase orders for receiving in a grid, reading it either with a ReceivingFilter built
 * from the search boxes or with one of the fixed views. Every read goes through run, which keeps
 * the filter in m_last. After a receiving screen opened by double-click returns, reread repeats
 * that filter and moves the cursor back to the order that was current. The status words are read
 * once in the constructor and passed with each filter to Receiving::receivingList.
 */
#include "purchasing/forms/unt_FrmReceivePO.h"
#include "purchasing/forms/SeatWords.h"

#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmReceivePO.h"
#include "widgets/grid/DataGrid.h"

using Receiving::ReceivingFilter;

TFrmReceivePO::TFrmReceivePO(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmReceivePO>())
{
    ui->setupUi(this);
    try {
        // If the words cannot be read, the error is shown and the form still opens; every later
        // list read then gets default-constructed words.
        m_words = Receiving::Words::read(dm->adocon, ShowMessage ? ShowMessage->language() : 2);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    for (BlankDateEdit *d : {ui->dtpDate1, ui->dtpDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setBlank();
    }
    // Orders are found by their own number; the request number is not searched from here.
    ui->lblMasterPRNo->setVisible(false);
    ui->edtMasterPRNo->setVisible(false);

    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PONo"), QStringLiteral("PO No"));
    g->addColumn(QStringLiteral("GRNNo"), QStringLiteral("GRN No"));
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("SupplierName"), QStringLiteral("Supplier Name"), {}, 200);
    g->addColumn(QStringLiteral("TotalAmount"), QStringLiteral("Total Amount"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("DStatus"), QStringLiteral("Deliver Status"), {}, 140);
    g->setShownTexts(QStringLiteral("DStatus"), seatStatusWords());

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmReceivePO::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmReceivePO::btnResetClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmReceivePO::btnViewAllClick);
    connect(ui->btnReady, &QPushButton::clicked, this, &TFrmReceivePO::btnReadyClick);
    connect(ui->btnTransactions, &QPushButton::clicked, this, &TFrmReceivePO::btnTransactionsClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmReceivePO::DBGridEh1DblClick);

    // The first list uses a default filter, so none of the search boxes takes part in it.
    run(ReceivingFilter());
}

TFrmReceivePO::~TFrmReceivePO() = default;

DataGrid *TFrmReceivePO::grid() const
{
    return ui->DBGridEh1;
}

ReceivingFilter TFrmReceivePO::search() const
{
    ReceivingFilter f;
    f.view = ReceivingFilter::View::All;
    f.poNo = ui->edtPONo->text().trimmed();
    f.supplierName = ui->edtSupplier->text().trimmed();
    f.deliveryStatus = ui->edtDStatus->text().trimmed();
    f.grnNo = ui->edtGRNNo->text().trimmed();
    f.authorisedFrom = ui->dtpDate1->dateValue();
    f.authorisedTo = ui->dtpDate2->dateValue();
    return f;
}

void TFrmReceivePO::run(const ReceivingFilter &filter)
{
    // The filter is kept before the read, so reread repeats it even when this read failed.
    m_last = filter;
    try {
        ui->DBGridEh1->open(Receiving::receivingList(filter, m_words));
    } catch (const DbError &) {
        // The grid has said what went wrong and stays as it was.
    }
    // This also runs after a failure, and then shows the count of whatever the grid still holds.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmReceivePO::reread()
{
    // The order number is taken before run, because opening the grid replaces its rows and its
    // current record.
    const QString current =
        ui->DBGridEh1->isOpen() ? ui->DBGridEh1->fieldText(QStringLiteral("PONo")) : QString();
    run(m_last);
    // The first row with the same number becomes current. When that order is gone, or nothing was
    // current, the grid keeps the record it chose itself.
    for (int row = 0; !current.isEmpty() && row < ui->DBGridEh1->recordCount(); ++row)
        if (ui->DBGridEh1->fieldValue(row, QStringLiteral("PONo")).toString() == current) {
            ui->DBGridEh1->setCurrentRecord(row);
            break;
        }
}

void TFrmReceivePO::btnSearchClick()
{
    run(search());
}

void TFrmReceivePO::btnResetClick()
{
    // Only the inputs are cleared; the list stays as it is until the next search.
    ClearInputs();
}

void TFrmReceivePO::btnViewAllClick()
{
    // This is a fresh filter, so whatever is typed in the search boxes is ignored.
    ReceivingFilter f;
    f.view = ReceivingFilter::View::All;
    run(f);
}

void TFrmReceivePO::btnReadyClick()
{
    ReceivingFilter f;
    f.view = ReceivingFilter::View::ReadyForInvoicing;
    run(f);
}

void TFrmReceivePO::btnTransactionsClick()
{
    FormRegistry::open(QStringLiteral("TFrmTransaction"), this);
}

void TFrmReceivePO::DBGridEh1DblClick()
{
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->isEmpty() || ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString no = ui->DBGridEh1->fieldText(QStringLiteral("PONo"));
    if (no.isEmpty())
        return;
    // Hands the receiving screen the order number as "key", along with the row's MasterPRNo and
    // GRNNo. The list is then reread so that changes made there appear.
    FormRegistry::open(
        QStringLiteral("TFrmPurchaseOrderRec"), this,
        {{QStringLiteral("key"), no},
         {QStringLiteral("MasterPRNo"), ui->DBGridEh1->fieldText(QStringLiteral("MasterPRNo"))},
         {QStringLiteral("GRNNo"), ui->DBGridEh1->fieldText(QStringLiteral("GRNNo"))}});
    reread();
}

// The lambda ignores its arguments; the registration runs while static objects are initialised.
static const bool registeredReceivingList =
    FormRegistry::add(QStringLiteral("TFrmReceivePO"), [](QWidget *parent, const QVariantMap &) -> QDialog * {
        return new TFrmReceivePO(parent);
    });
