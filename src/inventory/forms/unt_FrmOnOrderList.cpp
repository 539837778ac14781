/*
 * Lists the stock parts on order, for one part or for all, within a date range. The constructor
 * lays out seven grid columns and wires the part box and the buttons. Search resolves the part box
 * to a part number, asks InventoryLists::onOrder for rows of that part and the two dates, and
 * loads them into the grid. Nothing is read until Search is pressed. The form registers itself
 * under its class name, so it can be opened by name.
 */
#include "inventory/forms/unt_FrmOnOrderList.h"

#include "inventory/forms/KeyChoice.h"
#include "inventory/rules/InventoryLists.h"
#include "ui_unt_FrmOnOrderList.h"

#include "data/DbError.h"
#include "data/Lookups.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

TFrmOnOrderList::TFrmOnOrderList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmOnOrderList>())
{
    ui->setupUi(this);
    // The number format used by the balance and quantity columns, so 3 shows as 3.00.
    const QString m = QStringLiteral("0.00");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"), QString(), 100);
    g->addColumn(QStringLiteral("PartDesc"), QStringLiteral("Part Desc"), QString(), 220);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Current Balance"), m, 100);
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Qty Ordered"), m, 90);
    g->addColumn(QStringLiteral("PONo"), QStringLiteral("PO No"), QString(), 100);
    g->addColumn(QStringLiteral("PODate"), QStringLiteral("PO Date"), QString(), 90);
    g->addColumn(QStringLiteral("DStatus"), QStringLiteral("PO Status"), QString(), 120);

    ui->rcmbPartNo->setAllowNotInList(true);
    KeyChoice::startOnAll(ui->rcmbPartNo);
    connect(ui->btnPartSearch, &QPushButton::clicked, this, [this] {
        KeyChoice::offer(ui->rcmbPartNo, Lookups::partsMatching(ui->rcmbPartNo->currentText(), 50), true);
    });
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmOnOrderList::btnSearchClick);
    connect(ui->btnExport, &QPushButton::clicked, this,
            [this] { ExportGridWithDialog(ui->DBGridEh1, this); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmOnOrderList::~TFrmOnOrderList() = default;

DataGrid *TFrmOnOrderList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmOnOrderList::btnSearchClick()
{
    QString part;
    try {
        // KeyChoice::chosen resolves the box into part, checking typed text against base_stockcode
        // with the statement built here. Only a None result stops the search.
        if (KeyChoice::chosen(
                ui->rcmbPartNo,
                [](const QString &no) {
                    return SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :no")
                        .bind(QStringLiteral(":no"), no);
                },
                true, &part) == KeyChoice::Chosen::None) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTCORRECTPART"), QMessageBox::Critical);
            ui->rcmbPartNo->setFocus();
            return;
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // The busy cursor starts only after the part check, so it covers just the list query and the
    // count. It lasts until the method returns.
    WaitCursor wait;
    try {
        // The date range is passed as a pair taken from the two pickers, from-date first.
        ui->DBGridEh1->open(
            InventoryLists::onOrder(part, {ui->dtpDateFrom->dateValue(), ui->dtpDateTo->dateValue()}));
    } catch (const DbError &) {
        return; // the grid has said what went wrong
    }
    // The count is shown only after a successful open, because a failed one returns before this
    // line.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

// Registration runs during static initialisation. The argument map is ignored, so every opening by
// name builds a fresh form.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmOnOrderList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmOnOrderList(parent); });
