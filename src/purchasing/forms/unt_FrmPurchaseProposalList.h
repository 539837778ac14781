#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <QVariantList>
#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPurchaseProposalList;
}

// "Purchase Proposal List": the parts to reorder, at normal and high priority; a double-click adds the
// part as a line: to a stored order at once, or (no order number) to the new order's pending lines,
// handed back as ChosenLines.
class TFrmPurchaseProposalList : public TFrmFrmAncestor
{
    Q_OBJECT
    // Each chosen line as a map: partNo, description, uom, quantity, price.
    Q_PROPERTY(QVariantList ChosenLines READ chosenLines)
public:
    TFrmPurchaseProposalList(QWidget *parent, const QString &poNo, const QStringList &pendingParts);
    ~TFrmPurchaseProposalList() override;

    QVariantList chosenLines() const { return m_chosen; }
    void addFrom(DataGrid *grid);

private:
    std::unique_ptr<Ui::TFrmPurchaseProposalList> ui;
    QString m_poNo;
    QVector<PurchaseOrderRules::Line> m_pending; // the new order's stock-part lines
    QVariantList m_chosen;
};
