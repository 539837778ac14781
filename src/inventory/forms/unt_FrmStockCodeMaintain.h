#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QSqlQueryModel;
namespace Ui
{
class TFrmStockCodeMaintain;
}

// One part: a new one ("-1", the number typed) or an existing one (number read-only). Saving a new
// part starts the next new one at once; saving an existing one shows it again.
class TFrmStockCodeMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmStockCodeMaintain(QWidget *parent = nullptr, const QString &stockNo = QStringLiteral("-1"));
    ~TFrmStockCodeMaintain() override;

    // Shows the part of the number, or an empty new one for "-1".
    void OpenPart(const QString &stockNo);
    bool isNew() const { return m_new; }
    // The last part saved here (empty when none was).
    const QString &savedStockNo() const { return m_savedNo; }

    Dataset *adoStockCode = nullptr;

protected:
    // allowNegative: the "Allow Negative Balance" tick of a new part.
    TFrmStockCodeMaintain(QWidget *parent, const QString &stockNo, bool allowNegative);

private:
    void btnSaveClick();
    void btnAttrGroupClick();
    void reloadChoices();
    std::unique_ptr<Ui::TFrmStockCodeMaintain> ui;
    QSqlQueryModel *m_groups = nullptr;
    QSqlQueryModel *m_statuses = nullptr;
    QSqlQueryModel *m_bins = nullptr;
    bool m_allowNegative = true;
    bool m_new = true;
    QString m_savedNo;
};

// The twin opened by the Material screen's "New Part": a new part does not allow a negative balance
// until the user ticks it.
class TFrmStockCodeMaintain_New : public TFrmStockCodeMaintain
{
    Q_OBJECT
public:
    explicit TFrmStockCodeMaintain_New(QWidget *parent = nullptr,
                                       const QString &stockNo = QStringLiteral("-1"));
};
