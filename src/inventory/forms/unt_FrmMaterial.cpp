#include "inventory/forms/unt_FrmMaterial.h"

#include "inventory/forms/unt_FrmAttributeGroup.h"
#include "inventory/forms/unt_FrmPartLocationList.h"
#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "reports/MaterialPrint.h"
#include "ui_unt_FrmMaterial.h"

#include "data/YesNo.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "report/Report.h"
#include "widgets/report/unt_FrmReportPreview.h"

using StockCodeRules::Movement;
using StockCodeRules::Priority;

#include <QApplication>

namespace
{

QString money(const QVariant &v)
{
    return Money::fromVariant(v).toString(2);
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
        const bool high = p == ui->grdHighPriority;
        p->addColumn(QStringLiteral("StockNo"), QStringLiteral("Stock No"), QString(), 110);
        p->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Stock Description"), QString(), 220);
        p->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), m, 80);
        p->addColumn(high ? QStringLiteral("MinLevel") : QStringLiteral("Minimun"),
                     high ? QStringLiteral("Min Level") : QStringLiteral("Reorder Level"), m, 90);
        p->addColumn(QStringLiteral("MaxLevel"), QStringLiteral("Max Level"), m, 80);
        p->addColumn(QStringLiteral("Reorder"), QStringLiteral("Advised Reorder Level"), m, 140);
        p->addColumn(QStringLiteral("PendingPo"), QStringLiteral("PO Pending"), QString(), 80);
        connect(p, &QAbstractItemView::doubleClicked, this, [this, p] { openProposalPos(p); });
    }

    adoStockCode = new Dataset(QStringLiteral("adoStockCode"), this);
    adoStockCode->setTable(QStringLiteral("base_stockcode"));
    adoStockCode->setReadOnly(true);

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmMaterial::btnSearchClick);
    connect(ui->BitBtn13, &QPushButton::clicked, this, [this] { move(false); });
    connect(ui->BitBtn14, &QPushButton::clicked, this, [this] { move(true); });
    connect(ui->btnNewPart, &QPushButton::clicked, this,
            [this] { openForm<TFrmStockCodeMaintain_New>(this, this, StockCodeRules::newPartKey()); });
    connect(ui->BitBtn9, &QPushButton::clicked, this, [this] {
        const QString no = currentStockNo();
        if (no.isEmpty())
            return;
        openForm<TFrmStockCodeMaintain>(this, this, no);
        rereadCurrentPart();
    });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("TFrmNewSupplier"), this,
                           {{QStringLiteral("key"), QStringLiteral("-1")}});
    });
    connect(ui->btnAttributeGroup, &QPushButton::clicked, this,
            [this] { openForm<TFrmAttributeGroup>(this, this); });
    connect(ui->btnPartLocation, &QPushButton::clicked, this,
            [this] { openForm<TFrmPartLocationList>(this, this); });
    connect(ui->BitBtn4, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("TFrmReceivePartsInBulk"), this);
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
    return findChild<DataGrid *>(QLatin1String(name));
}

QString TFrmMaterial::currentStockNo() const
{
    if (!adoStockCode->isOpen() || adoStockCode->isEmpty())
        return {};
    return adoStockCode->asString(QStringLiteral("StockNo"));
}

void TFrmMaterial::btnSearchClick()
{
    WaitCursor wait;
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
    adoStockCode->refresh();
    LoadPart();
}

void TFrmMaterial::clearDetails()
{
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
    const auto text = [this](const char *field) { return adoStockCode->asString(QLatin1String(field)); };
    ui->edtStockNo->setText(text("StockNo"));
    ui->edtStockDescription->setText(text("StockDescription"));
    ui->edtUOM->setText(text("UOM"));
    ui->edtLocation->setText(text("Location"));
    ui->edtAttrGroup->setText(text("AttrGroup"));
    ui->edtStatus->setText(text("Status"));
    ui->edtLeadTime->setText(text("LeadTime"));
    ui->edtPrice2->setText(money(adoStockCode->value(QStringLiteral("Price2"))));
    ui->edtAvgPrice->setText(money(adoStockCode->value(QStringLiteral("AvgPrice"))));
    ui->edtMinLevel->setText(money(adoStockCode->value(QStringLiteral("MinLevel"))));
    ui->edtMinimun->setText(money(adoStockCode->value(QStringLiteral("Minimun"))));
    ui->edtMaxLevel->setText(money(adoStockCode->value(QStringLiteral("MaxLevel"))));
    ui->ckbAN->setChecked(isYes(adoStockCode->value(QStringLiteral("AN"))));
}

void TFrmMaterial::LoadPart()
{
    const QString no = currentStockNo();
    clearDetails();
    if (no.isEmpty())
        return;
    WaitCursor wait;
    showDetails();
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
    ui->grdHighPriority->open(StockCodeRules::proposal(Priority::High));
    ui->grdNormalPriority->open(StockCodeRules::proposal(Priority::Normal));
}

void TFrmMaterial::openPartSearch(const QString &className)
{
    QString picked;
    FormRegistry::open(className, this, {},
                       [&picked](QDialog *d) { picked = d->property("StockNo").toString(); });
    if (!picked.isEmpty())
        ShowPartOnly(picked);
}

void TFrmMaterial::openProposalPos(DataGrid *grid)
{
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
    if (!list->isOpen() || list->isEmpty())
        return;
    const auto report = MaterialPrint::proposalReport(priority);
    previewReport(*report, this);
}

void TFrmMaterial::printPartHistory()
{
    const QString no = currentStockNo();
    if (no.isEmpty())
        return;
    const auto report = MaterialPrint::partHistoryReport(no);
    previewReport(*report, this);
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaterial"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmMaterial(parent); });
