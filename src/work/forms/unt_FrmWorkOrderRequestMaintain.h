#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmWorkOrderRequestMaintain;
}

// "Current Request Order Form": one work request, raised, edited, cancelled with a reason, printed,
// or turned into a work order. Opened with a request number, or "-1" for a new request.
class TFrmWorkOrderRequestMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
    // The number of the request saved last on this form (a new request is followed by a blank one).
    Q_PROPERTY(QString LastSavedRequestNo READ lastSavedRequestNo)
public:
    explicit TFrmWorkOrderRequestMaintain(QWidget *parent = nullptr,
                                          const QString &key = QStringLiteral("-1"));
    ~TFrmWorkOrderRequestMaintain() override;

    // The one entry: "-1" starts a new request, any other text loads that request.
    void OpenRequest(const QString &key);

    Dataset *dataset() const { return adoWORequest; }
    bool isNewRequest() const { return m_isNew; }
    QString requestNo() const;
    QString lastSavedRequestNo() const { return m_lastSaved; }
    // The work-order screen "&View Workorder" opens.
    virtual QString workOrderFormName() const;

    void btnSaveClick();
    void btnCancelRequestClick();
    void btnGenerateWOClick();
    void btnAssetTreeClick();
    void btnViewWorkorderClick();
    void btnPrintWRClick();

protected:
    TFrmWorkOrderRequestMaintain(QWidget *parent, const QString &key, const QString &formName);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init(const QString &key);
    void bindFields();
    void setDefaults(Dataset *d);
    void setFieldsEditable(bool editable);
    void onFieldChanged(DatasetField *field);
    void assetChanged();
    void locationChanged();
    void fillAssets(const QString &location);
    QString text(const char *field) const;
    void focusField(const QString &field);
    // Puts the record back as a new request when a save failed after the row was written.
    void restoreNew(const QVector<std::pair<QString, QVariant>> &values);

    std::unique_ptr<Ui::TFrmWorkOrderRequestMaintain> ui;
    Dataset *adoWORequest = nullptr;
    bool m_isNew = true;
    bool m_loading = false;
    bool m_following = false;  // a location or asset change is setting the other
    bool m_cancelling = false; // "&Cancel Request" pressed, waiting for "Save"
    bool m_allAssets = false;  // the asset list is to hold every asset (no location chosen)
    QString m_lastSaved;
};

// The same form opened by "&New WO Request": its "&View Workorder" shows the order in the
// work-order screen for new orders.
class TFrmWorkOrderRequestMaintain_New : public TFrmWorkOrderRequestMaintain
{
    Q_OBJECT
public:
    explicit TFrmWorkOrderRequestMaintain_New(QWidget *parent = nullptr,
                                              const QString &key = QStringLiteral("-1"));
    QString workOrderFormName() const override;
};
