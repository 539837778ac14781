#pragma once

#include "inventory/rules/StockMovements.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <QVector>
#include <memory>

class QTableWidget;
namespace Ui
{
class TFrmReceivePartsInBulk;
}

// Receiving many parts at once: lines are gathered on the screen, then saved together through the
// stock service in one transaction, each line priced on the part's average at that line.
class TFrmReceivePartsInBulk : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmReceivePartsInBulk(QWidget *parent = nullptr);
    ~TFrmReceivePartsInBulk() override;

    void btnAddClick();
    void btnDeleteClick();
    void btnSaveClick();
    // The lines waiting to be saved, in list order.
    const QVector<StockMovements::Receipt> &pendingLines() const { return m_lines; }
    QTableWidget *list() const;

private:
    void searchParts();
    void showPart();
    void clearEntry();
    std::unique_ptr<Ui::TFrmReceivePartsInBulk> ui;
    QVector<StockMovements::Receipt> m_lines;
};
