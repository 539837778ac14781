#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "purchasing/rules/Receiving.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmReceivePO;
}

// "GRN  List": the authorised orders offered for receiving. At first those not yet completed; every
// order, the completed ones ready for invoicing, or a search by number, supplier, delivery status,
// GRN and authorisation date. Double-clicking an order opens its receiving screen.
class TFrmReceivePO : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmReceivePO(QWidget *parent = nullptr);
    ~TFrmReceivePO() override;

    DataGrid *grid() const;
    Receiving::ReceivingFilter search() const;

    void btnSearchClick();
    void btnResetClick();
    void btnViewAllClick();
    void btnReadyClick();
    void btnTransactionsClick();
    void DBGridEh1DblClick();

private:
    void run(const Receiving::ReceivingFilter &filter);
    // The list as it was last asked for, read again after a receiving screen closes.
    void reread();
    std::unique_ptr<Ui::TFrmReceivePO> ui;
    Receiving::Words m_words;
    Receiving::ReceivingFilter m_last;
};
