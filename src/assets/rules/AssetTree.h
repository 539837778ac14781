#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The asset tree: locations at the top, their top assets beneath, and each asset's children to any
// depth. Read with two set queries (locations; assets with their link rows) and assembled in memory.
// An asset is a child when a link row names it, so a link whose parent is missing hides the asset.
class AssetTree
{
public:
    struct Node {
        QString key;
        QString description;
        bool isLocation = false;
        int parent = -1;       // index of the parent node, -1 for a location
        int row = 0;           // position among its parent's children (or among the locations)
        QVector<int> children; // indexes, in order
        // "key[description]", the text a node shows.
        QString text() const { return key + QLatin1Char('[') + description + QLatin1Char(']'); }
    };

    struct LocationRow {
        QString number;
        QString description;
    };
    struct AssetRow {
        QString number;
        QString description;
        QString location;
        QString parent;      // the parent named by the asset's link row
        bool linked = false; // a link row names this asset as a child
    };

    // Runs the two queries (the shared connection when none is given). Throws DbError.
    void load(QSqlDatabase db = QSqlDatabase());
    // Builds the tree from rows: locations in the given order, assets in asset-number order under each.
    void assemble(const QVector<LocationRow> &locations, const QVector<AssetRow> &assets);

    const QVector<Node> &nodes() const { return m_nodes; }
    const QVector<int> &roots() const { return m_roots; }
    const Node &node(int index) const { return m_nodes.at(index); }
    int size() const { return m_nodes.size(); }
    // The first node of an asset (or location) by key, -1 when not shown.
    int find(const QString &key, bool location = false) const;
    // The key of a node's text: the text before the first "[".
    static QString keyOfText(const QString &text);

private:
    QVector<Node> m_nodes;
    QVector<int> m_roots;
};
