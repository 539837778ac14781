/*
 * Lists purchase orders in a grid, each read built by orderListStatement in one of three modes:
 * open orders at first, the search boxes and date ranges, or every order. For the Open and Search
 * statements, the completed delivery-status words are read afresh through completedWords. run
 * stores each statement in m_last. After the new-order or order screen returns, reread runs that
 * statement again and keeps the same order current.
 */
#include "purchasing/forms/unt_FrmReceivedPOList.h"
#include "purchasing/forms/SeatWords.h"

#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "ui_unt_FrmReceivedPOList.h"
#include "widgets/grid/DataGrid.h"

using PurchaseOrderListQuery::ListMode;
using PurchaseOrderListQuery::orderListStatement;

namespace
{
QStringList completedWords()
{
    QStringList words;
    try {
        // Collects the completed word for both language numbers, so the Open list leaves out an
        // order whose DStatus equals either word. If the second read throws, the word from the
        // first is kept.
        for (int language : {1, 2})
            words << PurchaseOrderRules::StatusTexts::read(dm->adocon, language).completed;
    } catch (const DbError &) {
        // The list then shows every order.
    }
    return words;
}
} // namespace

TFrmReceivedPOList::TFrmReceivedPOList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmReceivedPOList>())
{
    ui->setupUi(this);
    // All four dates start blank, leaving both the order-date and expected-date ranges unbounded.
    for (BlankDateEdit *d : {ui->dtpOrderDate1, ui->dtpOrderDate2, ui->dtpExpDate1, ui->dtpExpDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setBlank();
    }
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PONo"), QStringLiteral("PO No"));
    g->addColumn(QStringLiteral("POPD"), QStringLiteral("Direct Issue"));
    g->addColumn(QStringLiteral("OrderByName"), QStringLiteral("Order By"));
    g->addColumn(QStringLiteral("SupplierName"), QStringLiteral("Supplier"), {}, 180);
    g->addColumn(QStringLiteral("OrderStatus"), QStringLiteral("Order Status"));
    g->addColumn(QStringLiteral("DStatus"), QStringLiteral("Deliver Status"));
    g->addColumn(QStringLiteral("OrderDate"), QStringLiteral("Order Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("ExpDate"), QStringLiteral("Expected Delivery Date"),
                 QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("PaymentDescription"), QStringLiteral("Payment Terms"));
    // Order status and delivery status share one map of shown words.
    const QHash<QString, QString> words = seatStatusWords();
    g->setShownTexts(QStringLiteral("OrderStatus"), words);
    g->setShownTexts(QStringLiteral("DStatus"), words);

    connect(ui->btnNewPO, &QPushButton::clicked, this, &TFrmReceivedPOList::btnNewPOClick);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmReceivedPOList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmReceivedPOList::btnResetClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmReceivedPOList::btnViewAllClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmReceivedPOList::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmReceivedPOList::DBGridEh1DblClick);

    // The form opens with the orders whose delivery status is none of the completed words.
    run(orderListStatement(ListMode::Open, completedWords()));
}

TFrmReceivedPOList::~TFrmReceivedPOList() = default;

DataGrid *TFrmReceivedPOList::grid() const
{
    return ui->DBGridEh1;
}

PurchaseOrderListQuery::OrderSearch TFrmReceivedPOList::search() const
{
    PurchaseOrderListQuery::OrderSearch s;
    s.poNo = ui->edtPONo->text().trimmed();
    s.orderBy = ui->edtOrderBy->text().trimmed();
    s.supplier = ui->edtSupplier->text().trimmed();
    s.orderStatus = ui->edtOrderStatus->text().trimmed();
    s.orderFrom = ui->dtpOrderDate1->dateValue();
    s.orderTo = ui->dtpOrderDate2->dateValue();
    s.expFrom = ui->dtpExpDate1->dateValue();
    s.expTo = ui->dtpExpDate2->dateValue();
    return s;
}

void TFrmReceivedPOList::run(const SqlStatement &statement)
{
    // The statement is stored first, so reread repeats it even when this read failed.
    m_last = statement;
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // The grid has said what went wrong and stays as it was.
    }
    // This also runs after a failure, counting what the grid still holds.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmReceivedPOList::reread()
{
    // The order number is taken before run replaces the rows.
    const QString current =
        ui->DBGridEh1->isOpen() ? ui->DBGridEh1->fieldText(QStringLiteral("PONo")) : QString();
    run(m_last);
    // Restores the first row with the same order number; otherwise the grid's own choice stands.
    for (int row = 0; !current.isEmpty() && row < ui->DBGridEh1->recordCount(); ++row)
        if (ui->DBGridEh1->fieldValue(row, QStringLiteral("PONo")).toString() == current) {
            ui->DBGridEh1->setCurrentRecord(row);
            break;
        }
}

void TFrmReceivedPOList::btnNewPOClick()
{
    // Passing "-1" as the key asks the add form for a new order. The reread afterwards shows that
    // order if it meets the last statement.
    FormRegistry::open(QStringLiteral("TFrmPurchaseOrderMaintain_Add"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    reread();
}

void TFrmReceivedPOList::btnSearchClick()
{
    run(orderListStatement(ListMode::Search, completedWords(), search()));
}

void TFrmReceivedPOList::btnResetClick()
{
    // The list is not reread.
    ClearInputs();
}

void TFrmReceivedPOList::btnViewAllClick()
{
    // Unlike reset, this also clears the inputs, so the boxes match the unfiltered list.
    ClearInputs();
    run(orderListStatement(ListMode::All, completedWords()));
}

void TFrmReceivedPOList::btnExportClick()
{
    if (ui->DBGridEh1->isOpen() && !ui->DBGridEh1->isEmpty())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

void TFrmReceivedPOList::DBGridEh1DblClick()
{
    // Nothing happens for a closed or empty grid, when no record is current, or when the order
    // number is empty.
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->isEmpty() || ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString no = ui->DBGridEh1->fieldText(QStringLiteral("PONo"));
    if (no.isEmpty())
        return;
    // The order screen gets only the order number, under "key".
    FormRegistry::open(QStringLiteral("TFrmPurchaseOrderMaintain"), this, {{QStringLiteral("key"), no}});
    reread();
}

static const bool registeredOrderList = FormRegistry::add(
    QStringLiteral("TFrmReceivedPOList"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmReceivedPOList(parent); });
