#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmNewSupplier;
}

// The supplier/contractor screen: a new supplier ("-1", number typed) or an existing one (number
// read-only). Saving re-opens the saved supplier.
class TFrmNewSupplier : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmNewSupplier(QWidget *parent = nullptr, const QString &supplierNo = QStringLiteral("-1"));
    ~TFrmNewSupplier() override;

    // Shows the supplier of the number, or an empty new one for "-1".
    void OpenSupplier(const QString &supplierNo);
    bool isNew() const { return m_new; }
    // The last supplier saved here (empty when none was).
    const QString &savedSupplierNo() const { return m_savedNo; }

    Dataset *adoSuppliers = nullptr;

private:
    void btnSaveClick();
    std::unique_ptr<Ui::TFrmNewSupplier> ui;
    bool m_new = true;
    QString m_savedNo;
};
