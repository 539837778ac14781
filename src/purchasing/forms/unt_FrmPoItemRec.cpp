/*
 * Shows the transaction rows of one purchase order in a read-only grid. The constructor declares
 * the columns, shows Status codes as the words from seatStatusWords, and fills the grid from
 * Receiving::orderTransactions for the given order number. The record count is shown whether or
 * not that query succeeded. Excel export runs only when the grid is open and holds rows. The
 * registry entry takes the order number from the "key" argument.
 */
#include "purchasing/forms/unt_FrmPoItemRec.h"
#include "purchasing/forms/SeatWords.h"

#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/Receiving.h"
#include "ui_unt_FrmPoItemRec.h"
#include "widgets/grid/DataGrid.h"

TFrmPoItemRec::TFrmPoItemRec(QWidget *parent, const QString &poNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPoItemRec>())
{
    ui->setupUi(this);
    ui->edtPONo->setText(poNo);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"));
    g->addColumn(QStringLiteral("Description"), QStringLiteral("Description"), {}, 200);
    g->addColumn(QStringLiteral("Status"), QStringLiteral("Status"));
    // Status codes with no entry in the word table are left to the grid's own handling.
    g->setShownTexts(QStringLiteral("Status"), seatStatusWords());
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Qty"));
    g->addColumn(QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("RecDate"), QStringLiteral("Date Received"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("DoNo"), QStringLiteral("DO No"));
    g->addColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Invoice No"));
    g->addColumn(QStringLiteral("InvoiceDate"), QStringLiteral("Invoice Date"), QStringLiteral("yyyy-MM-dd"));
    g->addColumn(QStringLiteral("Remark"), QStringLiteral("Remark"), {}, 200);
    connect(ui->btnExcel, &QPushButton::clicked, this, &TFrmPoItemRec::btnExcelClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    try {
        // The second argument is the MESSAGE_MATERIALDIRECTISSUE text, or an empty string when
        // ShowMessage is null.
        g->open(Receiving::orderTransactions(
            poNo, ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_MATERIALDIRECTISSUE"))
                              : QString()));
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    // Also reached after a failed query, so the count then reflects whatever the grid holds.
    ShowRecordCount(g->recordCount());
}

TFrmPoItemRec::~TFrmPoItemRec() = default;

DataGrid *TFrmPoItemRec::grid() const
{
    return ui->DBGridEh1;
}

void TFrmPoItemRec::btnExcelClick()
{
    // Exporting a closed or empty grid is skipped silently, with no message.
    if (ui->DBGridEh1->isOpen() && !ui->DBGridEh1->isEmpty())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

static const bool registeredOrderRows = FormRegistry::add(
    QStringLiteral("TFrmPoItemRec"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing "key" yields an empty order number.
        return new TFrmPoItemRec(parent, args.value(QStringLiteral("key")).toString());
    });
