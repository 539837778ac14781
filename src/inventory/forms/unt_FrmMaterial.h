#pragma once

#include "inventory/rules/StockCodeRules.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmMaterial;
}

// The hub of the inventory: a search over the parts with prior/next through the result, the
// current part's details, its movement totals, balance and quantity on order, its earlier movements
// on the tabs, the two reorder proposals, and the buttons to the other inventory screens.
class TFrmMaterial : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmMaterial(QWidget *parent = nullptr);
    ~TFrmMaterial() override;

    // The part search result; its current row is the part shown.
    Dataset *adoStockCode = nullptr;
    // The part shown, empty when none is.
    QString currentStockNo() const;
    // The totals shown (the balance is computed on the screen from the four totals).
    const StockCodeRules::StockTotals &totals() const { return m_totals; }
    Money totalBalance() const { return m_totals.balance(); }

    void btnSearchClick();
    void LoadPart();
    void RefreshTotals();
    void GenerateProposal();
    // Shows the part alone, as when a search screen hands one back.
    void ShowPartOnly(const QString &stockNo);

    DataGrid *grid(const char *name) const;

private:
    void move(bool forward);
    void showDetails();
    void clearDetails();
    void rereadCurrentPart();
    void openPartSearch(const QString &className);
    void openProposalPos(DataGrid *grid);
    void printProposal(StockCodeRules::Priority priority);
    void printPartHistory();
    std::unique_ptr<Ui::TFrmMaterial> ui;
    StockCodeRules::StockTotals m_totals;
};
