#pragma once

#include "assets/rules/AssetRules.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <QVariant>
#include <memory>

class TRColComboBox;
namespace Ui
{
class TFrmAssetsMaintain;
}

// The asset form ("Current Asset"): identity, commercial and warranty data, bill of materials, the
// parent and children, nameplate lines, documents, work-order history and transfers. Opened with an
// asset number, or "-1" for a new asset.
class TFrmAssetsMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
    // The stored asset the form shows (or the last one it saved); empty while it holds only an unsaved one.
    Q_PROPERTY(QString SavedAssetNo READ savedAssetNo)
public:
    explicit TFrmAssetsMaintain(QWidget *parent = nullptr, const QString &key = QStringLiteral("-1"));
    ~TFrmAssetsMaintain() override;

    void OpenAsset(const QString &key);
    Dataset *dataset() const { return adoAssets; }
    bool isMaintainTwin() const { return m_maintainTwin; }
    QString savedAssetNo() const;

    void btnAddClick();
    void btnPrintLabelsClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnSaveChildClick();
    void btnDeleteChildClick();
    void btnTransferClick();
    void btnViewChildHistoryClick();
    void btnExportHistoryClick();
    void historyDoubleClick();
    void selectDocument(int number);
    void openDocument(int number);
    void btnAddEmployeeClick();
    void btnAddSupplierClick();

protected:
    TFrmAssetsMaintain(QWidget *parent, const QString &key, bool maintainTwin);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init(const QString &key);
    void fillPickLists();
    void fillSuppliers();
    void fillEmployees();
    void reshow(TRColComboBox *combo, const QString &field);
    QString assetNo() const;
    void onFieldChanged(DatasetField *field);
    void statusChanged(DatasetField *field);
    // Recomputes the read-only status text; with check set, refuses a date that does not fit the kind
    // (empties it and says so). Returns false when refused.
    bool warrantyChanged(bool check);
    void loadBillOfMaterials();
    void loadRelationship();
    void fillChildChooser();
    void clearChildInputs();
    void loadHistory();
    void loadTransfers();
    void fillParentChoices();
    void clearTransferInputs();
    // Shows a refusal whose text is followed by another asset's number.
    void showRefusal(const QString &key, const QString &detail = QString());

    std::unique_ptr<Ui::TFrmAssetsMaintain> ui;
    Dataset *adoAssets = nullptr;
    AssetRules m_rules;
    bool m_maintainTwin = false;
    bool m_isNew = true;
    bool m_loading = false;
    bool m_inFieldChange = false;
    bool m_childChooserFilled = false;
    QVariant m_statusAtReach;
    QVariant m_lastStatus;
    QString m_lastSaved;
};

// The same form opened from the lists: no "&Add" for an existing asset, a saved new asset stays open,
// transfers ask whether the children follow, and the history opens the maintenance twin of the order.
class TFrmAssetsMaintain_Maintain : public TFrmAssetsMaintain
{
    Q_OBJECT
public:
    explicit TFrmAssetsMaintain_Maintain(QWidget *parent = nullptr,
                                         const QString &key = QStringLiteral("-1"));
};
