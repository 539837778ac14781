/*
 * Lists parts from StockCodeRules::partList in a four-column grid. The list loads unfiltered when
 * the form opens and is filtered by the number and description boxes on Search. Add, a
 * double-click on a row and a scanned number all go through openPart. openPart shows
 * TFrmStockCodeMaintain for that key and then refreshes the grid and its count. Import reloads the
 * list when records came in, and Print Labels builds a part label sheet for the selected rows.
 */
#include "inventory/forms/unt_FrmStockCodeList.h"

#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "inventory/rules/StockCodeRules.h"
#include "reports/LabelSheet.h"
#include "ui_unt_FrmStockCodeList.h"

#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/ScanToOpen.h"
#include "framework/unt_DataModule.h"
#include "widgets/import/unt_FrmImport.h"
#include "widgets/report/LabelPrint.h"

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
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        if (TFrmImport::importInto(this, QStringLiteral("parts")) > 0)
            btnSearchClick();
    });
    // Import takes Add's enabled state as it stands at this point, so when adding is off,
    // importing is off too.
    ui->btnImport->setEnabled(ui->btnAdd->isEnabled());
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] {
        // With no current record, a negative value, a double-click opens nothing.
        if (ui->DBGridEh1->currentRecord() >= 0)
            openPart(ui->DBGridEh1->fieldValue(QStringLiteral("PartNo")).toString());
    });

    connect(ui->btnPrintLabels, &QPushButton::clicked, this, &TFrmStockCodeList::btnPrintLabelsClick);
    // Labels are printed for the rows picked out with Ctrl and Shift.
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The table list lets a value found as StockNo in base_stockcode open that part. The second
    // callback ignores the text it gets and runs the ordinary search with the boxes as they stand.
    ScanToOpen::attach(ui->edtPartNo,
                       {{QStringLiteral("base_stockcode"), QStringLiteral("StockNo"),
                         [this](const QString &no) { openPart(no); }}},
                       [this](const QString &) { btnSearchClick(); });

    // Two empty filters are passed, so the whole list is loaded when the form opens.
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

void TFrmStockCodeList::btnPrintLabelsClick()
{
    try {
        // PartNo is the column whose values become the label numbers. The sheet is built from the
        // database for those numbers and the chosen layout. A database error is reported instead
        // of printing.
        printGridLabels(this, ui->DBGridEh1, QStringLiteral("PartNo"),
                        [](const QStringList &numbers, const LabelLayout &layout) {
                            return LabelSheet::buildFor(dm->adocon, LabelSheet::Kind::Parts, numbers, layout);
                        });
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
}

void TFrmStockCodeList::openPart(const QString &stockNo)
{
    openForm<TFrmStockCodeMaintain>(this, this, stockNo);
    // New parts and changed descriptions show at once.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

// The argument map is ignored, so every opening by name gives a fresh list.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmStockCodeList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmStockCodeList(parent); });
