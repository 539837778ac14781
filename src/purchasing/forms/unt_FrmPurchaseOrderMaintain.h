#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <memory>

class QComboBox;
namespace Ui
{
class TFrmPurchaseOrderMaintain;
}

// "Purchase Order": one order, its header, its lines of both kinds with their cost, and the buttons of
// its state (authorise, cancel, print, proposals). Opened with an order number, or "-1" for a new order
// that gets its number when first saved.
class TFrmPurchaseOrderMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPurchaseOrderMaintain(QWidget *parent = nullptr, const QString &key = QStringLiteral("-1"));
    ~TFrmPurchaseOrderMaintain() override;

    // "-1" starts a new order, any other text loads that order.
    void OpenOrder(const QString &key);

    QString poNo() const { return m_poNo; }
    PurchaseOrderRules::State state() const { return m_state; }
    const QVector<PurchaseOrderRules::Line> &lines() const { return m_lines; }

    void btnSaveClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnProposalClick();
    void btnAuthorizeClick();
    void btnCancelPOClick();
    void btnPrintClick();
    void DBGridLinesDblClick();

protected:
    // The new-order screen: its lines wait in a list until the order is saved.
    TFrmPurchaseOrderMaintain(QWidget *parent, const QString &key, bool pendingLines);
    bool pendingLines() const { return m_pending; }

private:
    void init(const QString &key);
    void fillLists();
    void fillList(QComboBox *combo, const SqlStatement &statement);
    void choose(QComboBox *combo, const QVariant &key);
    PurchaseOrderRules::Header header() const;
    void applyState();
    void showLines();
    void resetEditor();
    void sourceChanged();
    void partEntered();
    void recomputeCost();
    bool readEditor(PurchaseOrderRules::Line *line);
    void dateEdited(bool orderDate);
    void openAndRefill(const QString &form, QComboBox *combo, const SqlStatement &list);
    void refuse(const QString &key);

    std::unique_ptr<Ui::TFrmPurchaseOrderMaintain> ui;
    PurchaseOrderRules::StatusTexts m_texts;
    PurchaseOrderRules::State m_state = PurchaseOrderRules::State::New;
    QVector<PurchaseOrderRules::Line> m_lines;
    QString m_poNo; // empty while new
    bool m_pending = false;
    bool m_loading = false;
    int m_editing = -1; // the line loaded into the editor, -1 none
    QDate m_orderDate, m_expDate;
};

// The same screen opened by "&New PO": the lines are collected first and written with the order.
class TFrmPurchaseOrderMaintain_Add : public TFrmPurchaseOrderMaintain
{
    Q_OBJECT
public:
    explicit TFrmPurchaseOrderMaintain_Add(QWidget *parent = nullptr);
};
