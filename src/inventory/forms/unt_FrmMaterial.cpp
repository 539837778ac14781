/*
 * Stock part screen. A search fills adoStockCode with the matching parts to page through, and
 * LoadPart re-reads the current one into adoPart to show its fields, average price, totals,
 * quantity on order and four movement history grids. The receive, issue, return and adjustment
 * tabs each validate their inputs and hand a StockMovements record to a single call inside
 * saveMovement. They then clear their entries and, through afterMovement, re-read the part so the
 * next movement starts from its new average price and balance. The proposal grids list high and
 * normal priority reorder advice on demand. Most other buttons open forms by name through
 * FormRegistry, and the part is re-read where those forms can change it.
 */
#include "inventory/forms/unt_FrmMaterial.h"

#include "inventory/forms/unt_FrmAttributeGroup.h"
#include "inventory/forms/unt_FrmPartLocationList.h"
#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "reports/MaterialPrint.h"
#include "ui_unt_FrmMaterial.h"

#include "data/DbError.h"
#include "data/Lookups.h"
#include "data/SqlExec.h"
#include "data/YesNo.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "inventory/rules/StockMovements.h"
#include "report/Report.h"
#include "widgets/report/unt_FrmReportPreview.h"

using StockCodeRules::Movement;
using StockCodeRules::Priority;

#include <QApplication>

namespace
{

QString money(const QVariant &v)
{
    // Shows the value as money with two decimals; used for the price and level fields.
    return Money::fromVariant(v).toString(2);
}

// The work orders offered when the user asks for a list: a short list, never every order.
constexpr int kWorkOrderChoices = 50;

// The key of the list line the combo shows: empty for an empty box, false for text no line holds.
bool listKey(TRColComboBox *combo, QString *key)
{
    // Matching ignores case against the first column, and the key taken is the line's own
    // spelling, so "po-12" with a line "PO-12" gives "PO-12". Returning true on an empty box
    // leaves each caller to decide whether no choice is allowed.
    const QString text = combo->currentText().trimmed();
    key->clear();
    if (text.isEmpty())
        return true;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->columnText(i, 0).compare(text, Qt::CaseInsensitive) == 0) {
            *key = combo->columnText(i, 0);
            return true;
        }
    return false;
}

void emptyChoice(TRColComboBox *combo)
{
    // Both the selected line and the typed text are cleared, since these boxes accept text that is
    // not in their list.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

// Quantity x price in the total box; 0 while either is not a number.
void showTotal(QLineEdit *quantity, QLineEdit *price, QLineEdit *total)
{
    bool qOk = false, pOk = false;
    // For example, quantity "3" and price "2.50" show "7.50", while "3" and "abc" show "0.00".
    const Money q = Money::fromText(quantity->text(), &qOk);
    const Money p = Money::fromText(price->text(), &pOk);
    total->setText((qOk && pOk ? q * p : Money()).toString(2));
}

void bindTotal(QLineEdit *quantity, QLineEdit *price, QLineEdit *total)
{
    // A change in either edit recomputes the total. The total box is the connection's context, so
    // the connections end when it does.
    for (QLineEdit *e : {quantity, price})
        QObject::connect(e, &QLineEdit::textChanged, total, [=] { showTotal(quantity, price, total); });
}
} // namespace

TFrmMaterial::TFrmMaterial(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaterial>())
{
    ui->setupUi(this);
    ui->tabMaterial->setCurrentIndex(0);

    const QString m = QStringLiteral("0.00");
    const QString day = QStringLiteral("yyyy-MM-dd");
    DataGrid *g = ui->grdReceive;
    // Each column takes a field name, a caption, a display format ("0.00", the date pattern, or
    // empty for plain text) and a width in pixels.
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), day, 90);
    g->addColumn(QStringLiteral("PONo"), QStringLiteral("PO No"), QString(), 90);
    g->addColumn(QStringLiteral("Vendor"), QStringLiteral("Vendor"), QString(), 80);
    g->addColumn(QStringLiteral("VendorName"), QStringLiteral("Vendor Name"), QString(), 160);
    g->addColumn(QStringLiteral("QtyRec"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), m, 80);
    g->addColumn(QStringLiteral("TtlReceive"), QStringLiteral("Total"), m, 90);
    g->addColumn(QStringLiteral("remarks"), QStringLiteral("Remarks"), QString(), 160);
    g = ui->grdIssue;
    g->addColumn(QStringLiteral("DateIssue"), QStringLiteral("Date"), day, 90);
    g->addColumn(QStringLiteral("WONo"), QStringLiteral("Work Order #"), QString(), 100);
    g->addColumn(QStringLiteral("Dept"), QStringLiteral("Department"), QString(), 80);
    g->addColumn(QStringLiteral("DeptName"), QStringLiteral("Department Name"), QString(), 140);
    g->addColumn(QStringLiteral("QtyIssue"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("Price3"), QStringLiteral("Avg U Price"), m, 80);
    g->addColumn(QStringLiteral("TtlIssue"), QStringLiteral("Total"), m, 90);
    g->addColumn(QStringLiteral("Remarks"), QStringLiteral("Remarks"), QString(), 160);
    g = ui->grdReturn;
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), day, 90);
    g->addColumn(QStringLiteral("WONo"), QStringLiteral("Work Order #"), QString(), 100);
    g->addColumn(QStringLiteral("DepartmentDescription"), QStringLiteral("Department"), QString(), 140);
    g->addColumn(QStringLiteral("Qty"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("Price"), QStringLiteral("Avg U Price"), m, 80);
    g->addColumn(QStringLiteral("TtlReturn"), QStringLiteral("Total"), m, 90);
    g->addColumn(QStringLiteral("Comment"), QStringLiteral("Comment"), QString(), 160);
    g = ui->grdAdjustment;
    g->addColumn(QStringLiteral("Date"), QStringLiteral("Date"), day, 90);
    g->addColumn(QStringLiteral("Person"), QStringLiteral("Authorised person"), QString(), 120);
    g->addColumn(QStringLiteral("QtyAdj"), QStringLiteral("Quantity"), m, 80);
    g->addColumn(QStringLiteral("Price"), QStringLiteral("Avg U Price"), m, 80);
    g->addColumn(QStringLiteral("TtlPrice"), QStringLiteral("Total"), m, 90);
    g->addColumn(QStringLiteral("Comment"), QStringLiteral("Comments"), QString(), 200);
    for (DataGrid *p : {ui->grdHighPriority, ui->grdNormalPriority}) {
        // The two proposal grids differ only in their level column: MinLevel for high priority,
        // and Minimun shown as the reorder level for normal priority.
        const bool high = p == ui->grdHighPriority;
        p->addColumn(QStringLiteral("StockNo"), QStringLiteral("Stock No"), QString(), 110);
        p->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Stock Description"), QString(), 220);
        p->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), m, 80);
        p->addColumn(high ? QStringLiteral("MinLevel") : QStringLiteral("Minimun"),
                     high ? QStringLiteral("Min Level") : QStringLiteral("Reorder Level"), m, 90);
        p->addColumn(QStringLiteral("MaxLevel"), QStringLiteral("Max Level"), m, 80);
        p->addColumn(QStringLiteral("Reorder"), QStringLiteral("Advised Reorder Level"), m, 140);
        p->addColumn(QStringLiteral("PendingPo"), QStringLiteral("PO Pending"), QString(), 80);
        // Double-clicking a proposal row opens the purchase orders for that part.
        connect(p, &QAbstractItemView::doubleClicked, this, [this, p] { openProposalPos(p); });
    }

    // Both datasets read base_stockcode. adoStockCode holds the search result that the arrow
    // buttons page through, and adoPart holds the single current part that LoadPart and
    // afterMovement re-read.
    adoStockCode = new Dataset(QStringLiteral("adoStockCode"), this);
    adoStockCode->setTable(QStringLiteral("base_stockcode"));
    adoStockCode->setReadOnly(true);
    adoPart = new Dataset(QStringLiteral("adoPart"), this);
    adoPart->setTable(QStringLiteral("base_stockcode"));
    adoPart->setReadOnly(true);

    bindTotal(ui->edtReceiveQty, ui->edtReceivePrice, ui->edtReceiveTotal);
    bindTotal(ui->edtIssueQty, ui->edtIssuePrice, ui->edtIssueTotal);
    bindTotal(ui->Return_edtQty, ui->Return_edtPrice, ui->Return_edtTotal);
    bindTotal(ui->Adjust_edtQty, ui->Adjust_edtPrice, ui->Adjust_edtTotal);
    // A work order is typed and checked at saving, or picked from a short search list; a department
    // typed that is no line of its list counts as no choice, which the save says.
    for (TRColComboBox *c : {ui->rcmbIssueWONo, ui->Return_rcmbWONo, ui->rcmbIssueDept, ui->Return_rcmbDept})
        c->setAllowNotInList(true);
    // The purchase order, vendor and department lists are loaded whole here; work orders are
    // loaded only on a search.
    fillChoiceLists();
    connect(ui->btnIssueWOSearch, &QPushButton::clicked, this,
            [this] { searchWorkOrders(ui->rcmbIssueWONo); });
    connect(ui->Return_btnWOSearch, &QPushButton::clicked, this,
            [this] { searchWorkOrders(ui->Return_rcmbWONo); });
    connect(ui->btnReceiveSave, &QPushButton::clicked, this, &TFrmMaterial::btnReceiveSaveClick);
    connect(ui->btnIssueSave, &QPushButton::clicked, this, &TFrmMaterial::btnIssueSaveClick);
    connect(ui->Return_btnSave, &QPushButton::clicked, this, &TFrmMaterial::Return_btnSaveClick);
    connect(ui->Adjust_btnSave, &QPushButton::clicked, this, &TFrmMaterial::Adjust_btnSaveClick);

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmMaterial::btnSearchClick);
    // BitBtn13 steps to the prior part of the search result and BitBtn14 to the next.
    connect(ui->BitBtn13, &QPushButton::clicked, this, [this] { move(false); });
    connect(ui->BitBtn14, &QPushButton::clicked, this, [this] { move(true); });
    connect(ui->btnNewPart, &QPushButton::clicked, this,
            [this] { openForm<TFrmStockCodeMaintain_New>(this, this, StockCodeRules::newPartKey()); });
    connect(ui->BitBtn9, &QPushButton::clicked, this, [this] {
        // Editing needs a current part, and the part is re-read after the form so its changes
        // show.
        const QString no = currentStockNo();
        if (no.isEmpty())
            return;
        openForm<TFrmStockCodeMaintain>(this, this, no);
        rereadCurrentPart();
    });
    const auto newSupplier = [this] {
        // The supplier form is opened with key "-1", and the choice lists are refilled afterwards
        // so the vendor list is read again.
        FormRegistry::open(QStringLiteral("TFrmNewSupplier"), this,
                           {{QStringLiteral("key"), QStringLiteral("-1")}});
        fillChoiceLists();
    };
    connect(ui->BitBtn1, &QPushButton::clicked, this, newSupplier);
    connect(ui->tabMaterial_btnPartAdd, &QPushButton::clicked, this, newSupplier);
    connect(ui->btnAttributeGroup, &QPushButton::clicked, this,
            [this] { openForm<TFrmAttributeGroup>(this, this); });
    connect(ui->btnPartLocation, &QPushButton::clicked, this,
            [this] { openForm<TFrmPartLocationList>(this, this); });
    connect(ui->BitBtn4, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("TFrmReceivePartsInBulk"), this);
        // The current part is re-read after the bulk receiving form, since that form may have
        // changed its stock.
        if (!currentStockNo().isEmpty())
            rereadCurrentPart();
    });
    connect(ui->BitBtn5, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("TFrmReceivePO"), this); });
    connect(ui->BitBtn6, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("TFrmMaterialTransactions"), this); });
    connect(ui->BitBtn11, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("TFrmOnOrderList"), this); });
    connect(ui->BitBtn7, &QPushButton::clicked, this,
            [this] { openPartSearch(QStringLiteral("TFrmMaterialSearchbyLocation")); });
    // Both search forms hand their picked part back through openPartSearch.
    connect(ui->BitBtn8, &QPushButton::clicked, this,
            [this] { openPartSearch(QStringLiteral("TFrmMaterialSearchByPart")); });
    connect(ui->BitBtn10, &QPushButton::clicked, this, &TFrmMaterial::printPartHistory);
    connect(ui->BitBtn12, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("TFrmReport"), this); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnGenerateProposal, &QPushButton::clicked, this, &TFrmMaterial::GenerateProposal);
    connect(ui->btnReportHigh, &QPushButton::clicked, this, [this] { printProposal(Priority::High); });
    connect(ui->btnReportNormal, &QPushButton::clicked, this, [this] { printProposal(Priority::Normal); });

    // Nothing is searched until the user asks.
    clearDetails();
}

TFrmMaterial::~TFrmMaterial() = default;

DataGrid *TFrmMaterial::grid(const char *name) const
{
    // Finds a child grid by object name; returns null when no child has that name.
    return findChild<DataGrid *>(QLatin1String(name));
}

QString TFrmMaterial::currentStockNo() const
{
    // Empty when no search has run or the search found nothing; every action on a part checks for
    // this.
    if (!adoStockCode->isOpen() || adoStockCode->isEmpty())
        return {};
    return adoStockCode->asString(QStringLiteral("StockNo"));
}

void TFrmMaterial::btnSearchClick()
{
    WaitCursor wait;
    // The dataset is closed before its statement changes and then reopened on the new one; first()
    // puts the first match in view for LoadPart.
    adoStockCode->close();
    adoStockCode->setSelect(StockCodeRules::partSearch(ui->edtPartNo->text(), ui->edtPartDesc->text()));
    adoStockCode->open();
    adoStockCode->first();
    ShowRecordCount(adoStockCode);
    LoadPart();
}

void TFrmMaterial::ShowPartOnly(const QString &stockNo)
{
    adoStockCode->close();
    // The result holds just this part, so the arrow buttons stay on it.
    adoStockCode->setSelect(SqlStatement("SELECT * FROM base_stockcode WHERE StockNo = :no")
                                .bind(QStringLiteral(":no"), stockNo));
    adoStockCode->open();
    ShowRecordCount(adoStockCode);
    LoadPart();
}

void TFrmMaterial::move(bool forward)
{
    if (!adoStockCode->isOpen() || adoStockCode->isEmpty())
        return;
    // At either end, next() or prior() leaves the record number unchanged, and then nothing is
    // reloaded.
    const int before = adoStockCode->recNo();
    if (forward)
        adoStockCode->next();
    else
        adoStockCode->prior();
    if (adoStockCode->recNo() != before)
        LoadPart();
}

void TFrmMaterial::rereadCurrentPart()
{
    if (!adoStockCode->isOpen())
        return;
    // refresh re-runs the search so the current row reflects any edits; LoadPart then rebuilds the
    // view from whichever row is current.
    adoStockCode->refresh();
    LoadPart();
}

void TFrmMaterial::clearDetails()
{
    // Wipes the entries, shown prices, part fields, totals and all six grids, leaving the form as
    // it was before any search.
    resetEntries();
    showAveragePrice(Money());
    for (QLineEdit *e : ui->grpPart->findChildren<QLineEdit *>())
        e->clear();
    ui->ckbAN->setChecked(false);
    m_totals = {};
    for (QLineEdit *e : ui->grpTotals->findChildren<QLineEdit *>())
        e->setText(Money().toString(2));
    for (DataGrid *g : {ui->grdReceive, ui->grdIssue, ui->grdReturn, ui->grdAdjustment, ui->grdHighPriority,
                        ui->grdNormalPriority})
        g->close();
}

void TFrmMaterial::showDetails()
{
    // Reads from adoPart, which must be open on a row.
    const auto text = [this](const char *field) { return adoPart->asString(QLatin1String(field)); };
    ui->edtStockNo->setText(text("StockNo"));
    ui->edtStockDescription->setText(text("StockDescription"));
    ui->edtUOM->setText(text("UOM"));
    ui->edtLocation->setText(text("Location"));
    ui->edtAttrGroup->setText(text("AttrGroup"));
    ui->edtStatus->setText(text("Status"));
    ui->edtLeadTime->setText(text("LeadTime"));
    ui->edtPrice2->setText(money(adoPart->value(QStringLiteral("Price2"))));
    ui->edtAvgPrice->setText(money(adoPart->value(QStringLiteral("AvgPrice"))));
    ui->edtMinLevel->setText(money(adoPart->value(QStringLiteral("MinLevel"))));
    ui->edtMinimun->setText(money(adoPart->value(QStringLiteral("Minimun"))));
    ui->edtMaxLevel->setText(money(adoPart->value(QStringLiteral("MaxLevel"))));
    ui->ckbAN->setChecked(isYes(adoPart->value(QStringLiteral("AN"))));
}

void TFrmMaterial::LoadPart()
{
    // The stock number is taken before clearDetails runs. A part that the search found but that is
    // no longer in the table leaves the form cleared.
    const QString no = currentStockNo();
    clearDetails();
    if (no.isEmpty())
        return;
    WaitCursor wait;
    adoPart->close();
    adoPart->setSelect(
        SqlStatement("SELECT * FROM base_stockcode WHERE StockNo = :no").bind(QStringLiteral(":no"), no));
    adoPart->open();
    if (adoPart->isEmpty())
        return;
    showDetails();
    // The average price seeds the issue, return and adjustment prices.
    showAveragePrice(Money::fromVariant(adoPart->value(QStringLiteral("AvgPrice"))));
    RefreshTotals();
    ui->edtQtyOnOrder->setText(StockCodeRules::quantityOnOrder(dm->adocon, no).toString(2));
    ui->grdReceive->open(StockCodeRules::movements(Movement::Receive, no));
    ui->grdIssue->open(StockCodeRules::movements(Movement::Issue, no));
    ui->grdReturn->open(StockCodeRules::movements(Movement::Return, no));
    ui->grdAdjustment->open(StockCodeRules::movements(Movement::Adjustment, no));
}

void TFrmMaterial::RefreshTotals()
{
    const QString no = currentStockNo();
    // With no part, the totals are zero; balance() is derived from the four sums.
    m_totals = no.isEmpty() ? StockCodeRules::StockTotals{} : StockCodeRules::totals(dm->adocon, no);
    ui->edtTotalReceive->setText(m_totals.received.toString(2));
    ui->edtTotalIssue->setText(m_totals.issued.toString(2));
    ui->edtTotalReturn->setText(m_totals.returned.toString(2));
    ui->edtTotalAdjustment->setText(m_totals.adjusted.toString(2));
    ui->edtTotalBalance->setText(m_totals.balance().toString(2));
}

void TFrmMaterial::GenerateProposal()
{
    WaitCursor wait;
    // Each grid reruns its own proposal statement; neither depends on the current part.
    ui->grdHighPriority->open(StockCodeRules::proposal(Priority::High));
    ui->grdNormalPriority->open(StockCodeRules::proposal(Priority::Normal));
}

void TFrmMaterial::openPartSearch(const QString &className)
{
    QString picked;
    // The search form reports its pick through a StockNo property, read from the dialog in the
    // callback. A missing or empty property leaves the current part in place.
    FormRegistry::open(className, this, {},
                       [&picked](QDialog *d) { picked = d->property("StockNo").toString(); });
    if (!picked.isEmpty())
        ShowPartOnly(picked);
}

void TFrmMaterial::openProposalPos(DataGrid *grid)
{
    // A grid with no current row opens nothing.
    if (grid->currentRecord() < 0)
        return;
    FormRegistry::open(
        QStringLiteral("TFrmMaterialListOfPos"), this,
        {{QStringLiteral("key"), grid->fieldValue(QStringLiteral("StockNo"))},
         {QStringLiteral("description"), grid->fieldValue(QStringLiteral("StockDescription"))}});
}

void TFrmMaterial::printProposal(Priority priority)
{
    DataGrid *list = priority == Priority::High ? ui->grdHighPriority : ui->grdNormalPriority;
    // Printing needs a generated, non-empty proposal grid of that priority.
    if (!list->isOpen() || list->isEmpty())
        return;
    const auto report = MaterialPrint::proposalReport(priority);
    previewReport(*report, this);
}

void TFrmMaterial::printPartHistory()
{
    const QString no = currentStockNo();
    // Needs a current part.
    if (no.isEmpty())
        return;
    const auto report = MaterialPrint::partHistoryReport(no);
    previewReport(*report, this);
}

// ---------------------------------------------------------------- the movement tabs

void TFrmMaterial::fillChoiceLists()
{
    try {
        FillPickLists({ui->rcmbPONo}, Lookups::purchaseOrders(), false);
        FillPickLists({ui->rcmbVendor}, Lookups::suppliers(), false);
        FillPickLists({ui->rcmbIssueDept, ui->Return_rcmbDept}, Lookups::departments(), false);
    } catch (const DbError &) {
        // The query has said what went wrong; the lists stay empty.
    }
    // Each box is then emptied, so no line counts as chosen until the user picks one.
    for (TRColComboBox *c : {ui->rcmbPONo, ui->rcmbVendor, ui->rcmbIssueDept, ui->Return_rcmbDept})
        emptyChoice(c);
}

void TFrmMaterial::searchWorkOrders(TRColComboBox *combo)
{
    // The typed text is the search pattern and is kept, since filling replaces the box's contents.
    // At most kWorkOrderChoices matches come back.
    const QString typed = combo->currentText();
    try {
        FillPickLists({combo}, Lookups::workOrdersMatching(typed, kWorkOrderChoices), false);
    } catch (const DbError &) {
        return;
    }
    // Widens the second column to 250 pixels, selects no line and restores the typed text so the
    // first match does not replace it. The list opens only when something matched.
    combo->setColumnWidth(1, 250);
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
    if (combo->count() > 0)
        combo->showPopup();
}

void TFrmMaterial::resetEntries()
{
    // Dates go to today; the choice boxes, remarks and person fields are cleared; the quantities
    // and the receive price become "0". The issue, return and adjustment prices are left to
    // showAveragePrice.
    for (BlankDateEdit *d : {ui->dtpReceiveDate, ui->dtpIssueDate, ui->Return_dtpDate, ui->Adjust_dtpDate})
        d->setDateValue(QDate::currentDate());
    for (TRColComboBox *c : {ui->rcmbPONo, ui->rcmbVendor, ui->rcmbIssueWONo, ui->rcmbIssueDept,
                             ui->Return_rcmbWONo, ui->Return_rcmbDept})
        emptyChoice(c);
    for (QLineEdit *e : {ui->edtReceiveRemarks, ui->edtIssueRemarks, ui->Return_edtComment,
                         ui->Adjust_edtPerson, ui->Adjust_edtComment})
        e->clear();
    for (QLineEdit *e :
         {ui->edtReceiveQty, ui->edtReceivePrice, ui->edtIssueQty, ui->Return_edtQty, ui->Adjust_edtQty})
        e->setText(QStringLiteral("0"));
}

void TFrmMaterial::showAveragePrice(const Money &price)
{
    // Issues, returns and adjustments are priced at the part's average; only a receipt has its
    // price typed.
    for (QLineEdit *e : {ui->edtIssuePrice, ui->Return_edtPrice, ui->Adjust_edtPrice})
        e->setText(price.toString(2));
}

bool TFrmMaterial::checkDate(BlankDateEdit *date)
{
    // A BlankDateEdit can hold no date, which is refused here with focus on that box.
    if (date->dateValue().isValid())
        return true;
    ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTDATE"), QMessageBox::Critical);
    date->setFocus();
    return false;
}

bool TFrmMaterial::readQuantity(QLineEdit *edit, bool positive, Money *quantity)
{
    bool ok = false;
    *quantity = Money::fromText(edit->text(), &ok);
    const char *refused = nullptr;
    // Text that does not parse, is not currency text, or is zero is refused; with positive set, a
    // negative value is refused too. For example, "-5" on an issue gives MESSAGE_QTYMUSTBEPOSITIVE
    // and "0" gives MESSAGE_PLEASEINPUTQUALITY, while receipts and adjustments accept "-5".
    if (!ok || !IsCurrencyText(edit->text()) || quantity->isZero())
        refused = "MESSAGE_PLEASEINPUTQUALITY";
    else if (positive && *quantity < Money())
        refused = "MESSAGE_QTYMUSTBEPOSITIVE";
    if (!refused)
        return true;
    ShowMessage->show(this, QLatin1String(refused), QMessageBox::Critical);
    edit->setFocus();
    return false;
}

bool TFrmMaterial::chosenTarget(TRColComboBox *workOrder, TRColComboBox *department, TRColComboBox *focus,
                                QString *workOrderNo, QString *departmentNo)
{
    // A box holding text that names nothing is refused rather than left out, so a mistyped work order
    // never books the movement to the department alone.
    TRColComboBox *wrong = nullptr;
    // A typed work order is checked against the database, not the box's list, which holds only the
    // last search. A database error goes to ShowErrorAndRollback and stops the save.
    const QString typed = workOrder->currentText().trimmed();
    workOrderNo->clear();
    if (!typed.isEmpty()) {
        try {
            *workOrderNo = firstValue(dm->adocon, Lookups::workOrder(typed)).toString();
        } catch (const DbError &e) {
            ShowErrorAndRollback(e);
            return false;
        }
        if (workOrderNo->isEmpty())
            wrong = workOrder;
    }
    // The department is matched against its loaded list, and the first box found wrong gets the
    // focus. An unknown work order with a valid department is refused with focus on the work order
    // box; both boxes empty gives the same message with focus on `focus`.
    if (!listKey(department, departmentNo) && !wrong)
        wrong = department;
    // At least one of the two boxes must name something.
    if (!wrong && (!workOrderNo->isEmpty() || !departmentNo->isEmpty()))
        return true;
    ShowMessage->show(this, QStringLiteral("MESSAGE_WONOORDEPTNOINPUT"), QMessageBox::Critical);
    (wrong ? wrong : focus)->setFocus();
    return false;
}

bool TFrmMaterial::saveMovement(const std::function<void()> &save, BlankDateEdit *date, QLineEdit *quantity,
                                QWidget *target)
{
    try {
        // The wait cursor lives only inside the try, so it is gone before any message box shows.
        WaitCursor wait;
        save();
        return true;
    } catch (const DbError &e) {
        const QString key = e.messageKey();
        // Errors without a message key, and the average-price division error, go to
        // ShowErrorAndRollback. Any other key is shown as a message.
        if (key.isEmpty() || key == QLatin1String("MESSAGE_AVERAGEPRICEDIVZERO")) {
            ShowErrorAndRollback(e);
            return false;
        }
        ShowMessage->show(this, key, QMessageBox::Critical);
        if (key == QLatin1String("MESSAGE_PLEASEINPUTDATE")) {
            date->setFocus();
        } else if (key == QLatin1String("MESSAGE_WONOORDEPTNOINPUT") && target) {
            target->setFocus();
        } else {
            // The balance or what is out refused the quantity: it goes back to 0.
            if (key != QLatin1String("MESSAGE_PLEASEINPUTQUALITY") &&
                key != QLatin1String("MESSAGE_QTYMUSTBEPOSITIVE"))
                quantity->setText(QStringLiteral("0"));
            quantity->setFocus();
        }
        return false;
    }
}

void TFrmMaterial::afterMovement(DataGrid *grid, Movement kind)
{
    // The price the next movement carries is the one the part holds now.
    const QString no = currentStockNo();
    try {
        // Re-reads the part row so its fields, average price and totals reflect the saved
        // movement; only the grid of this movement kind is reopened.
        adoPart->refresh();
        showDetails();
        showAveragePrice(Money::fromVariant(adoPart->value(QStringLiteral("AvgPrice"))));
        RefreshTotals();
        grid->open(StockCodeRules::movements(kind, no));
    } catch (const DbError &e) {
        // A failure while re-reading is shown through ShowErrorAndRollback.
        ShowErrorAndRollback(e);
    }
}

void TFrmMaterial::btnReceiveSaveClick()
{
    const QString no = currentStockNo();
    // The checks run in this order: a part, a date, a non-zero quantity (negatives accepted), a
    // non-zero price, then the purchase order and vendor. Each refusal focuses its own field.
    if (no.isEmpty() || !checkDate(ui->dtpReceiveDate))
        return;
    StockMovements::Receipt r;
    if (!readQuantity(ui->edtReceiveQty, false, &r.quantity))
        return;
    bool ok = false;
    r.price = Money::fromText(ui->edtReceivePrice->text(), &ok);
    if (!ok || !IsCurrencyText(ui->edtReceivePrice->text()) || r.price.isZero()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTPRICE"), QMessageBox::Critical);
        ui->edtReceivePrice->setFocus();
        return;
    }
    // An empty purchase order or vendor box passes with an empty key; only text that matches no
    // line is refused.
    if (!listKey(ui->rcmbPONo, &r.poNo)) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_CHOOSEPURCHASEORDER"), QMessageBox::Critical);
        ui->rcmbPONo->setFocus();
        return;
    }
    if (!listKey(ui->rcmbVendor, &r.vendor)) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASEINPUTVENDOR"), QMessageBox::Critical);
        ui->rcmbVendor->setFocus();
        return;
    }
    r.stockNo = no;
    r.date = ui->dtpReceiveDate->dateValue();
    r.remarks = ui->edtReceiveRemarks->text();
    // On failure every entry stays as typed, so the user can correct it and save again.
    if (!saveMovement([&] { StockMovements::receive(dm->adocon, r); }, ui->dtpReceiveDate, ui->edtReceiveQty))
        return;
    // After success the entries are cleared but the date is kept.
    emptyChoice(ui->rcmbPONo);
    emptyChoice(ui->rcmbVendor);
    ui->edtReceiveRemarks->clear();
    ui->edtReceiveQty->setText(QStringLiteral("0"));
    ui->edtReceivePrice->setText(QStringLiteral("0"));
    afterMovement(ui->grdReceive, Movement::Receive);
}

void TFrmMaterial::btnIssueSaveClick()
{
    const QString no = currentStockNo();
    if (no.isEmpty() || !checkDate(ui->dtpIssueDate))
        return;
    StockMovements::Issue is;
    // The work order or department check comes before the quantity check. With neither given,
    // focus goes to the work order box.
    if (!chosenTarget(ui->rcmbIssueWONo, ui->rcmbIssueDept, ui->rcmbIssueWONo, &is.workOrderNo,
                      &is.department) ||
        !readQuantity(ui->edtIssueQty, true, &is.quantity))
        return;
    is.stockNo = no;
    is.date = ui->dtpIssueDate->dateValue();
    is.remarks = ui->edtIssueRemarks->text();
    // A missing-target key from the save also focuses the work order box.
    if (!saveMovement([&] { StockMovements::issue(dm->adocon, is); }, ui->dtpIssueDate, ui->edtIssueQty,
                      ui->rcmbIssueWONo))
        return;
    emptyChoice(ui->rcmbIssueWONo);
    emptyChoice(ui->rcmbIssueDept);
    ui->edtIssueRemarks->clear();
    ui->edtIssueQty->setText(QStringLiteral("0"));
    afterMovement(ui->grdIssue, Movement::Issue);
}

void TFrmMaterial::Return_btnSaveClick()
{
    const QString no = currentStockNo();
    if (no.isEmpty() || !checkDate(ui->Return_dtpDate))
        return;
    StockMovements::Return ret;
    // Unlike an issue, a return with no target puts the focus on the department box.
    if (!chosenTarget(ui->Return_rcmbWONo, ui->Return_rcmbDept, ui->Return_rcmbDept, &ret.workOrderNo,
                      &ret.department) ||
        !readQuantity(ui->Return_edtQty, true, &ret.quantity))
        return;
    ret.stockNo = no;
    ret.date = ui->Return_dtpDate->dateValue();
    ret.comment = ui->Return_edtComment->text();
    if (!saveMovement([&] { StockMovements::returnToStock(dm->adocon, ret); }, ui->Return_dtpDate,
                      ui->Return_edtQty, ui->Return_rcmbDept))
        return;
    emptyChoice(ui->Return_rcmbWONo);
    emptyChoice(ui->Return_rcmbDept);
    ui->Return_edtComment->clear();
    ui->Return_edtQty->setText(QStringLiteral("0"));
    afterMovement(ui->grdReturn, Movement::Return);
}

void TFrmMaterial::Adjust_btnSaveClick()
{
    const QString no = currentStockNo();
    if (no.isEmpty())
        return;
    // Permission is checked before any input, so a user without it sees only this message;
    // adj.authorised passes the same flag on to the save.
    if (!CurrentUser.Adjustment) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_NOAHTHORISE"), QMessageBox::Critical);
        return;
    }
    if (!checkDate(ui->Adjust_dtpDate))
        return;
    StockMovements::Adjustment adj;
    if (!readQuantity(ui->Adjust_edtQty, false, &adj.quantity))
        return;
    adj.stockNo = no;
    adj.date = ui->Adjust_dtpDate->dateValue();
    adj.person = ui->Adjust_edtPerson->text();
    adj.comment = ui->Adjust_edtComment->text();
    adj.authorised = CurrentUser.Adjustment;
    if (!saveMovement([&] { StockMovements::adjust(dm->adocon, adj); }, ui->Adjust_dtpDate,
                      ui->Adjust_edtQty))
        return;
    ui->Adjust_edtPerson->clear();
    ui->Adjust_edtComment->clear();
    ui->Adjust_edtQty->setText(QStringLiteral("0"));
    afterMovement(ui->grdAdjustment, Movement::Adjustment);
}

// Registered under the class name so FormRegistry::open can build the form by that name; the
// option map is not used.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaterial"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmMaterial(parent); });
