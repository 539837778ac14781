/*
 * Shows two lists of stock items that could be reordered, one for normal priority and one for high
 * priority, and adds a double-clicked item to a purchase order. For an order that already has a
 * number, the line is checked against the order's stored lines and written at once. For a new
 * order (empty number), lines collect in m_pending and m_chosen, so duplicates are still refused
 * before anything is saved.
 */
#include "purchasing/forms/unt_FrmPurchaseProposalList.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmPurchaseProposalList.h"
#include "widgets/grid/DataGrid.h"

using namespace PurchaseOrderRules;

TFrmPurchaseProposalList::TFrmPurchaseProposalList(QWidget *parent, const QString &poNo,
                                                   const QStringList &pendingParts)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPurchaseProposalList>()), m_poNo(poNo)
{
    ui->setupUi(this);
    // Parts already on the unsaved order become lines with only a part number, which is enough for
    // proposalRefusal to refuse them again.
    for (const QString &part : pendingParts) {
        Line l;
        l.partNo = part;
        m_pending << l;
    }
    const QString money = QStringLiteral("0.00");
    const std::pair<DataGrid *, Priority> grids[] = {{ui->DBGridNormal, Priority::Normal},
                                                     {ui->DBGridHigh, Priority::High}};
    for (const auto &g : grids) {
        DataGrid *grid = g.first;
        grid->addColumn(QStringLiteral("StockNo"), QStringLiteral("Stock No"));
        grid->addColumn(QStringLiteral("StockDescription"), QStringLiteral("Description"), {}, 220);
        grid->addColumn(QStringLiteral("Balance"), QStringLiteral("Balance"), money);
        grid->addColumn(QStringLiteral("UOM"), QStringLiteral("UOM"));
        // The normal list shows the re-order level and the high-priority list shows the minimum
        // level; field names are used exactly as the grids supply them.
        if (g.second == Priority::Normal)
            grid->addColumn(QStringLiteral("Minimun"), QStringLiteral("Re-Order Level"), money);
        else
            grid->addColumn(QStringLiteral("MinLevel"), QStringLiteral("Min Level"), money);
        grid->addColumn(QStringLiteral("MaxLevel"), QStringLiteral("Max Level"), money);
        grid->addColumn(QStringLiteral("Reorder"), QStringLiteral("Reorder"), money);
        grid->addColumn(QStringLiteral("Price"), QStringLiteral("Price"), money);
        try {
            grid->open(proposalStatement(g.second));
        } catch (const DbError &) {
            // The grid has said what went wrong.
        }
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] { addFrom(grid); });
    }
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPurchaseProposalList::~TFrmPurchaseProposalList() = default;

void TFrmPurchaseProposalList::addFrom(DataGrid *grid)
{
    // Nothing happens on a closed or empty grid, or when no record is current.
    if (!grid->isOpen() || grid->isEmpty() || grid->currentRecord() < 0)
        return;
    const Line line = proposalLine(grid->fieldText(QStringLiteral("StockNo")),
                                   grid->fieldText(QStringLiteral("StockDescription")),
                                   grid->fieldText(QStringLiteral("UOM")),
                                   Money::fromVariant(grid->fieldValue(QStringLiteral("Reorder"))),
                                   Money::fromVariant(grid->fieldValue(QStringLiteral("Price"))));
    try {
        // The existing lines come from memory for a new order and from the database for a saved
        // one.
        const QVector<Line> existing = m_poNo.isEmpty() ? m_pending : orderLines(dm->adocon, m_poNo);
        const QString key = proposalRefusal(line, existing);
        if (!key.isEmpty()) {
            ShowMessage->show(this, key, QMessageBox::Critical);
            return;
        }
        if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_AREYOUSURETOADDTHISSTOCK")))
            return;
        if (m_poNo.isEmpty()) {
            // The line is added to m_pending so a second double-click on the same stock is
            // refused; m_chosen keeps the same values as a plain map.
            m_pending << line;
            m_chosen << QVariantMap{{QStringLiteral("partNo"), line.partNo},
                                    {QStringLiteral("description"), line.description},
                                    {QStringLiteral("uom"), line.uom},
                                    {QStringLiteral("quantity"), line.quantity.toVariant()},
                                    {QStringLiteral("price"), line.unitPrice.toVariant()}};
        } else {
            // For a saved order the line is written straight away, with status texts read in the
            // user's language.
            AddLine(dm->adocon, m_poNo, line, StatusTexts::read(dm->adocon, ShowMessage->language()));
        }
    } catch (const DbError &e) {
        // Errors that carry a message key are shown as that message; the rest go through
        // ShowErrorAndRollback.
        if (!e.messageKey().isEmpty())
            ShowMessage->show(this, e.messageKey(), QMessageBox::Critical);
        else
            ShowErrorAndRollback(e);
    }
}

// Registered by name; "key" is the order number, empty for a new order, and "parts" lists the
// parts it already holds.
static const bool registeredProposals = FormRegistry::add(
    QStringLiteral("TFrmPurchaseProposalList"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmPurchaseProposalList(parent, args.value(QStringLiteral("key")).toString(),
                                            args.value(QStringLiteral("parts")).toStringList());
    });
