#include "inventory/forms/unt_FrmStockCodeList.h"

#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "inventory/rules/StockCodeRules.h"
#include "ui_unt_FrmStockCodeList.h"

#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"

TFrmStockCodeList::TFrmStockCodeList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmStockCodeList>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PartNo"), QStringLiteral("Part No"), QString(), 140);
    g->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Part Desc"), QString(), 280);
    g->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), QStringLiteral("0.00"), 90);
    g->addColumn(QStringLiteral("AttrGroup"), QStringLiteral("Group"), QString(), 120);

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmStockCodeList::btnSearchClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, [this] { openPart(StockCodeRules::newPartKey()); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] {
        if (ui->DBGridEh1->currentRecord() >= 0)
            openPart(ui->DBGridEh1->fieldValue(QStringLiteral("PartNo")).toString());
    });

    g->open(StockCodeRules::partList(QString(), QString()));
    ShowRecordCount(g->recordCount());
}

TFrmStockCodeList::~TFrmStockCodeList() = default;

DataGrid *TFrmStockCodeList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmStockCodeList::btnSearchClick()
{
    ui->DBGridEh1->open(StockCodeRules::partList(ui->edtPartNo->text(), ui->edtPartDesc->text()));
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmStockCodeList::openPart(const QString &stockNo)
{
    openForm<TFrmStockCodeMaintain>(this, this, stockNo);
    // New parts and changed descriptions show at once.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmStockCodeList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmStockCodeList(parent); });
