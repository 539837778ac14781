/*
 * Presents an AssetTree to Qt views as a single column. Each index carries its node number as the
 * internal id, so index, parent, rowCount and data look nodes up in m_tree and keep no item
 * objects. Top-level rows are the tree's roots, and below them a node's children list gives the
 * rows. setTree swaps the whole tree inside a model reset, which invalidates every index handed
 * out before it.
 */
#include "assets/forms/AssetTreeModel.h"

AssetTreeModel::AssetTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void AssetTreeModel::setTree(AssetTree tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

int AssetTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex AssetTreeModel::indexOf(int node) const
{
    if (node < 0 || node >= m_tree.size())
        return QModelIndex();
    // The node's own row field is used as its row, so it must equal the node's position in its
    // parent's children, or in the roots for a top node.
    return createIndex(m_tree.node(node).row, 0, quintptr(node));
}

QModelIndex AssetTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const int p = nodeOf(parent);
    const QVector<int> &children = p < 0 ? m_tree.roots() : m_tree.node(p).children;
    return row < children.size() ? createIndex(row, 0, quintptr(children.at(row))) : QModelIndex();
}

QModelIndex AssetTreeModel::parent(const QModelIndex &child) const
{
    const int n = nodeOf(child);
    return n < 0 ? QModelIndex() : indexOf(m_tree.node(n).parent);
}

int AssetTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt's tree views expect.
    if (parent.column() > 0)
        return 0;
    const int p = nodeOf(parent);
    return p < 0 ? m_tree.roots().size() : m_tree.node(p).children.size();
}

int AssetTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant AssetTreeModel::data(const QModelIndex &index, int role) const
{
    const int n = nodeOf(index);
    if (n < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_tree.node(n).text();
    // UserRole gives the node number itself, for callers that need to reach the tree.
    if (role == Qt::UserRole)
        return n;
    return QVariant();
}

QVariant AssetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_title;
    return QVariant();
}

bool AssetTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section != 0 || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_title = value.toString();
    emit headerDataChanged(orientation, 0, 0);
    return true;
}
