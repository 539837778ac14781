#pragma once

#include "inventory/rules/StockCodeRules.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <functional>
#include <memory>

class DataGrid;
class DbError;
class QLineEdit;
class TRColComboBox;
class BlankDateEdit;
namespace Ui
{
class TFrmMaterial;
}

// The hub of the inventory: a search over the parts with prior/next through the result, the
// current part's details, its movement totals, balance and quantity on order, the four movement tabs
// (an entry panel saved through the stock service above the part's earlier movements), the two
// reorder proposals, and the buttons to the other inventory screens.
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

    // The saves of the four movement tabs; each does nothing while no part is shown.
    void btnReceiveSaveClick();
    void btnIssueSaveClick();
    void Return_btnSaveClick();
    void Adjust_btnSaveClick();

    DataGrid *grid(const char *name) const;

private:
    void fillChoiceLists();
    void searchWorkOrders(TRColComboBox *combo);
    void resetEntries();
    void showAveragePrice(const Money &price);
    bool checkDate(BlankDateEdit *date);
    bool readQuantity(QLineEdit *edit, bool positive, Money *quantity);
    bool chosenTarget(TRColComboBox *workOrder, TRColComboBox *department, TRColComboBox *focus,
                      QString *workOrderNo, QString *departmentNo);
    bool saveMovement(const std::function<void()> &save, BlankDateEdit *date, QLineEdit *quantity,
                      QWidget *target = nullptr);
    void afterMovement(DataGrid *grid, StockCodeRules::Movement kind);
    void move(bool forward);
    void showDetails();
    void clearDetails();
    void rereadCurrentPart();
    void openPartSearch(const QString &className);
    void openProposalPos(DataGrid *grid);
    void printProposal(StockCodeRules::Priority priority);
    void printPartHistory();
    std::unique_ptr<Ui::TFrmMaterial> ui;
    // The part shown, read afresh at every load and after every movement (the search result may be
    // older).
    Dataset *adoPart = nullptr;
    StockCodeRules::StockTotals m_totals;
};
