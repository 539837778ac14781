#pragma once

#include "assets/forms/AssetTreeModel.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui
{
class TFrmAssetTree;
}

// "Assets Tree": locations with their assets and children to any depth. Mode 0 picks an asset for a
// work order or request ("Add To WO/WR"); mode 1 only shows the tree.
class TFrmAssetTree : public TFrmFrmAncestor
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedAssetNo READ selectedAssetNo)
    Q_PROPERTY(QString SelectedLocationNo READ selectedLocationNo)
public:
    explicit TFrmAssetTree(QWidget *parent = nullptr, int mode = 0);
    ~TFrmAssetTree() override;

    void SetTreeMode(int mode);
    int treeMode() const { return m_mode; }
    void BuildAssetTree();
    const AssetTree &tree() const { return m_model->tree(); }
    AssetTreeModel *model() const { return m_model; }

    QString selectedAssetNo() const { return m_selectedAsset; }
    QString selectedLocationNo() const { return m_selectedLocation; }

    // Shows the asset of a node below the top level; location nodes do nothing.
    void nodeClicked(const QModelIndex &index);
    // Fills the asset fields from the register; false when there is no such asset.
    bool showAsset(const QString &asset);
    void btnAddToWOClick();
    void btnAddAssetClick();
    void btnFindAssetClick();
    void btnAddLocationClick();
    void btnFindLocationClick();

private:
    void selectNode(const QString &asset);
    // Opens the asset form on the number ("-1": a new asset), then shows the tree with the asset saved.
    void openAssetForm(const QString &key);
    // The number typed in the field when it names a stored record; otherwise says so (the message
    // key), puts the cursor back in the field and gives an empty text.
    QString typedNumber(QLineEdit *field, const std::function<bool(const QString &)> &exists,
                        const QString &missingKey);
    std::unique_ptr<Ui::TFrmAssetTree> ui;
    AssetTreeModel *m_model = nullptr;
    int m_mode = 0;
    QString m_selectedAsset;
    QString m_selectedLocation;
};
