/*
 * Searches stock movements by part, asset, movement type and date range, shows them in a grid with
 * totals of quantity and cost, and can export the grid. The part and asset boxes accept typed text
 * and can be filled from a search offering up to kChoices matches. On Search, each entry is
 * checked through KeyChoice, and an entry that matches nothing stops the search with a message.
 * The filter then feeds three InventoryLists statements: the rows, their count, and the totals
 * shown under the grid.
 */
#include "inventory/forms/unt_FrmMaterialTransactions.h"

#include "inventory/forms/KeyChoice.h"
#include "ui_unt_FrmMaterialTransactions.h"

#include "data/DbError.h"
#include "data/Lookups.h"
#include "data/Money.h"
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
// The largest number of matches the part and asset search buttons offer.
constexpr int kChoices = 50;

// Their order fixes each type's index in the type box, and that index is what the filter sends.
// All sits at 0, so receive is 1, return 2, issue 3 and adjustment 4.
const char *const kTypeKeys[] = {"MESSAGE_PURCHAR_RECEIVE", "MESSAGE_PURCHAR_RETURN", "MESSAGE_PURCHAR_ISSUE",
                                 "MESSAGE_PURCHAR_ADJUSTMENT"};

QStringList typeNames()
{
    // The names are rebuilt on every call from the message texts, so the box and the transactions
    // query get the same names.
    QStringList names;
    for (const char *key : kTypeKeys)
        names << ShowMessage->MessageText(QLatin1String(key));
    return names;
}
} // namespace

TFrmMaterialTransactions::TFrmMaterialTransactions(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaterialTransactions>())
{
    ui->setupUi(this);
    const QString m = QStringLiteral("0.00");
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("StockNo"), QStringLiteral("Part No"), QString(), 100);
    g->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Part Description"), QString(), 200);
    g->addColumn(QStringLiteral("Quantity"), QStringLiteral("Quantity"), m, 70);
    g->addColumn(QStringLiteral("TransDate"), QStringLiteral("Transaction Date"), QString(), 150);
    g->addColumn(QStringLiteral("Price1"), QStringLiteral("Unit Cost"), m, 70);
    g->addColumn(QStringLiteral("TtlCost"), QStringLiteral("Total Cost"), m, 80);
    g->addColumn(QStringLiteral("TransTypeName"), QStringLiteral("Transaction Type"), QString(), 90);
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"), QString(), 90);
    g->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Asset Description"), QString(), 180);
    g->addColumn(QStringLiteral("AttrGroup"), QStringLiteral("Attr group"), QString(), 90);
    g->addColumn(QStringLiteral("AssetCategory"), QStringLiteral("Asset Category"), QString(), 110);

    // "All" is added first so that the four types start at index 1, matching kTypeKeys order plus
    // one.
    ui->cmbTransType->addItem(ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")));
    ui->cmbTransType->addItems(typeNames());
    // Parts and assets are typed and checked, or picked from a short search list.
    for (TRColComboBox *c : {ui->rcmbPartNo, ui->rcmbAssetNo}) {
        // Free text is allowed so that a typed number not in the short list can still be checked
        // on Search.
        c->setAllowNotInList(true);
        KeyChoice::startOnAll(c);
    }
    // Both totals start as a default Money value shown with two decimals, until the first search
    // replaces them.
    ui->edtTotalQty->setText(Money().toString(2));
    ui->edtTotalCost->setText(Money().toString(2));

    connect(ui->btnPartSearch, &QPushButton::clicked, this, [this] {
        // The box's current text narrows the offer to at most kChoices matching parts.
        KeyChoice::offer(ui->rcmbPartNo, Lookups::partsMatching(ui->rcmbPartNo->currentText(), kChoices),
                         true);
    });
    connect(ui->btnAssetSearch, &QPushButton::clicked, this, [this] {
        KeyChoice::offer(ui->rcmbAssetNo, Lookups::assetsMatching(ui->rcmbAssetNo->currentText(), kChoices),
                         true);
    });
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmMaterialTransactions::btnSearchClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmMaterialTransactions::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmMaterialTransactions::~TFrmMaterialTransactions() = default;

DataGrid *TFrmMaterialTransactions::grid() const
{
    return ui->DBGridEh1;
}

void TFrmMaterialTransactions::btnSearchClick()
{
    InventoryLists::TransactionFilter filter;
    try {
        // A typed part number is checked against base_stockcode by exact StockNo. When KeyChoice
        // reports Chosen::None, the search stops with focus on the part box; otherwise the result
        // goes into filter.stockNo.
        if (KeyChoice::chosen(
                ui->rcmbPartNo,
                [](const QString &no) {
                    return SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :no")
                        .bind(QStringLiteral(":no"), no);
                },
                true, &filter.stockNo) == KeyChoice::Chosen::None) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTCORRECTPART"), QMessageBox::Critical);
            ui->rcmbPartNo->setFocus();
            return;
        }
        // Assets are checked in the same way through Lookups::asset, and the result goes into
        // filter.assetNo.
        if (KeyChoice::chosen(ui->rcmbAssetNo, &Lookups::asset, true, &filter.assetNo) ==
            KeyChoice::Chosen::None) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTCORRECTASSETS"), QMessageBox::Critical);
            ui->rcmbAssetNo->setFocus();
            return;
        }
    } catch (const DbError &e) {
        // A database error during either check goes to ShowErrorAndRollback, and no grid is
        // opened.
        ShowErrorAndRollback(e);
        return;
    }
    // Index 0 is All and maps to 0, and an empty box gives -1, which also maps to 0, so only
    // indexes 1 to 4 filter by type.
    filter.type = ui->cmbTransType->currentIndex() > 0 ? ui->cmbTransType->currentIndex() : 0;
    filter.dates = {ui->dtpDateFrom->dateValue(), ui->dtpDateTo->dateValue()};

    WaitCursor wait;
    try {
        // The rows and their count are built from the same filter, so they cover the same
        // movements; the names are passed so that type numbers can be shown as text.
        ui->DBGridEh1->open(InventoryLists::transactions(filter, typeNames()),
                            InventoryLists::transactionCount(filter));
    } catch (const DbError &) {
        return; // the grid has said what went wrong
    }
    try {
        // The totals are queried separately after the rows, so a failure here is reported while
        // the rows stay and the record count is still shown.
        QSqlQuery q = execStatement(dm->adocon, InventoryLists::transactionTotals(filter));
        // With no result row, an empty QVariant is converted, so both totals are rewritten rather
        // than left over from an earlier search.
        const bool any = q.next();
        ui->edtTotalQty->setText(Money::fromVariant(any ? q.value(0) : QVariant()).toString(2));
        ui->edtTotalCost->setText(Money::fromVariant(any ? q.value(1) : QVariant()).toString(2));
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmMaterialTransactions::btnExportClick()
{
    ExportGridWithDialog(ui->DBGridEh1, this);
}

// The registry passes an argument map, which this form ignores.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaterialTransactions"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmMaterialTransactions(parent);
    });
