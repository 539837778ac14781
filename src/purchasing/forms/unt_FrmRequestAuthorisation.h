#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmRequestAuthorisation;
}

// "PO Requisition Authorisation": a person with the purchase-order right and a limit large enough
// authorises the order with their own password. The signed-in user stays signed in.
class TFrmRequestAuthorisation : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmRequestAuthorisation(QWidget *parent = nullptr, const QString &poNo = QString());
    ~TFrmRequestAuthorisation() override;

    void btnOKClick();

private:
    std::unique_ptr<Ui::TFrmRequestAuthorisation> ui;
    QString m_poNo;
};
