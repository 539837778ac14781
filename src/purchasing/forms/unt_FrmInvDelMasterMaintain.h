#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmInvDelMasterMaintain;
}

// One deliver-to / invoice-to address: a new one ("-1", number typed) or an existing one (number
// read-only, light blue). "Save" posts the row; a failure shows the engine's words and keeps what was
// typed. An address a purchase order or request delivers or invoices to is not deleted.
class TFrmInvDelMasterMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmInvDelMasterMaintain(QWidget *parent = nullptr, const QString &empNo = QStringLiteral("-1"));
    ~TFrmInvDelMasterMaintain() override;

    // Shows the address of the number, or an empty new one for "-1".
    void OpenAddress(const QString &empNo);
    bool isNew() const { return m_new; }
    // The last address saved here (empty when none was).
    const QString &savedEmpNo() const { return m_savedNo; }

    Dataset *adoInvDel = nullptr;

private:
    void btnSaveClick();
    void btnDeleteClick();
    std::unique_ptr<Ui::TFrmInvDelMasterMaintain> ui;
    bool m_new = true;
    QString m_savedNo;
};
