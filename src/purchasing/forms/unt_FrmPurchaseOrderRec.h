#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "purchasing/rules/Receiving.h"

#include <memory>

namespace Ui
{
class TFrmPurchaseOrderRec;
}

// "Purchase Receipt": one authorised order, read-only, with its lines and what has arrived of them.
// A line is received in part ("Receive Item") or cancelled in part ("Cancel Item"); "Receive All"
// takes the open balance of every line. Each is one operation of the receiving rules; questions are
// asked before it starts.
class TFrmPurchaseOrderRec : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPurchaseOrderRec(QWidget *parent = nullptr, const QString &poNo = QString(),
                                  const QString &masterPRNo = QString(), const QString &grnNo = QString());
    ~TFrmPurchaseOrderRec() override;

    QString poNo() const { return m_poNo; }
    const QVector<Receiving::LineBalance> &lines() const { return m_lines; }
    // The line shown in "Item Summary", -1 when none.
    int currentLine() const;
    void selectLine(int row);

    void btnReceivItemClick();
    void btnReceivAllClick();
    void btnCancelClick();
    void btnPrintClick();
    void btnViewAllClick();

private:
    void OpenOrder();
    void readLines(int keepRow);
    void showLines();
    void showOrderSummary();
    void lineSelected(int row);
    void applyActions();
    // Whether to charge the closed work order of a direct line (the question of the receipt).
    bool chargeClosedOrder(const Receiving::ClosedWorkOrder &order);
    void refuse(const QString &key);
    void failed(const DbError &error);
    void done(const char *key);

    std::unique_ptr<Ui::TFrmPurchaseOrderRec> ui;
    Receiving::Words m_words;
    int m_language = 2;
    QString m_poNo, m_masterPRNo, m_grnNo, m_dStatus;
    QDate m_orderDate;
    bool m_found = false;
    QVector<Receiving::LineBalance> m_lines;
    Receiving::OrderSummary m_summary;
};
