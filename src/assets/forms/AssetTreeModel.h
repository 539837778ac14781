#pragma once

#include "assets/rules/AssetTree.h"

#include <QAbstractItemModel>

// The asset tree for a tree view: every node is in memory, items are made only as the view shows them,
// so a plant of a hundred thousand assets opens at once.
class AssetTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit AssetTreeModel(QObject *parent = nullptr);

    // Shows a newly built tree.
    void setTree(AssetTree tree);
    const AssetTree &tree() const { return m_tree; }
    // The node of an index (-1 for the invisible root) and the index of a node.
    int nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(int node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    AssetTree m_tree;
    QString m_title = QStringLiteral("Locations and Assets");
};
