#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QComboBox;
class QTimer;
namespace Ui
{
class TFrmPrintWorkOrderList;
}

// "Print WO by batch": the range of work orders to print, one sheet each. Each end is a number typed and
// checked against the orders, with a short list of the orders from the typed number on to choose from;
// the list never holds more than a page of orders, however many the plant has.
class TFrmPrintWorkOrderList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPrintWorkOrderList(QWidget *parent = nullptr);
    ~TFrmPrintWorkOrderList() override;

    // The order an end names: the number chosen or typed when such an order exists (digits typed short
    // are read as the ten-digit number), else empty.
    QString chosenOrder(QComboBox *box) const;
    // Fills a list with the orders from the typed number on.
    void fillOrders(QComboBox *box);

    void btnPrintClick();
    void btnPdfClick();

    // Orders a list offers at a time.
    static constexpr int kListRows = 50;

private:
    // Both ends checked, in order; false after saying which is wrong.
    bool chosenRange(QString *from, QString *to);
    std::unique_ptr<Ui::TFrmPrintWorkOrderList> ui;
    QTimer *m_refill = nullptr;
    QComboBox *m_typedIn = nullptr;
};
