#pragma once

#include "framework/unt_FrmFrmAncestor.h"

class QLineEdit;
class QPlainTextEdit;

// The small PM masters with a number, a name and a description (job plans, safety instructions):
// "-1" gives an empty record with the number editable, any other number shows that record with its
// number fixed.
class TFrmPMCodeMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    bool isNew() const { return m_new; }
    // The record last stored here.
    const QString &savedNo() const { return m_savedNo; }

    Dataset *adoData = nullptr;

    void btnAddClick();
    void btnSaveClick();
    void btnDeleteClick();

protected:
    struct Design {
        QString datasetName;
        QString table;
        QString keyField;
        QString nameField;
        QString descField;
        QString keyLabel, nameLabel, descLabel;
        QLineEdit *edtNo = nullptr;
        QLineEdit *edtName = nullptr;
        QPlainTextEdit *memDesc = nullptr;
    };
    explicit TFrmPMCodeMaintain(QWidget *parent);
    // After setupUi: binds the record and the buttons every such form has (btnAdd, btnDelete, btnSave,
    // btnClose).
    void setup(const Design &design);
    void Load(const QString &no);

private:
    Design m_design;
    bool m_new = true;
    QString m_savedNo;
};
