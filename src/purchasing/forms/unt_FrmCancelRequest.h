#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmCancelRequest;
}

// Cancelling an authorised order: the signed-in user confirms with their password.
class TFrmCancelRequest : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmCancelRequest(QWidget *parent = nullptr, const QString &poNo = QString());
    ~TFrmCancelRequest() override;

    void btnOKClick();

private:
    std::unique_ptr<Ui::TFrmCancelRequest> ui;
    QString m_poNo;
};
