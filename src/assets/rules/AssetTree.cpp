/*
 * Turns the location and asset rows into an in-memory tree held as a flat vector of nodes linked
 * by index. load reads the rows through two forward-only queries and hands them to assemble.
 * assemble groups the assets by parent or location and walks each location's top assets
 * depth-first. find and keyOfText let callers map a shown text or key back to a node index.
 */
#include "assets/rules/AssetTree.h"

#include "data/DbError.h"
#include "data/SharedConnection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace
{

// Keys compare without regard to case, as the database does.
QString fold(const QString &key)
{
    // Folding is used for every hash key, so parent, location and asset numbers that differ only
    // in case still meet.
    return key.toCaseFolded();
}

QSqlQuery read(QSqlDatabase db, const QString &sql)
{
    // The query is forward-only because the rows are read once in order. Any failure throws
    // DbError with the driver's error.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError());
    return q;
}

} // namespace

void AssetTree::load(QSqlDatabase db)
{
    // An invalid (default-constructed) connection means the shared connection is used.
    if (!db.isValid())
        db = sharedConnection();
    QVector<LocationRow> locations;
    {
        QSqlQuery q = read(db, QStringLiteral("SELECT LocationNo, LocationDescription FROM dict_location "
                                              "ORDER BY LocationNo"));
        while (q.next())
            locations.append({q.value(0).toString(), q.value(1).toString()});
    }
    QVector<AssetRow> assets;
    {
        // One row per asset; a child carries the parent its link row names.
        QSqlQuery q =
            read(db, QStringLiteral("SELECT a.AssetNumber, a.AssetDescription, a.LocationNo, s.AssetNo, "
                                    "CASE WHEN s.Sibling IS NULL THEN 0 ELSE 1 END "
                                    "FROM base_assets a LEFT JOIN dict_assetsibling s "
                                    "ON s.Sibling = a.AssetNumber ORDER BY a.AssetNumber"));
        while (q.next())
            assets.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toInt() != 0});
    }
    assemble(locations, assets);
}

void AssetTree::assemble(const QVector<LocationRow> &locations, const QVector<AssetRow> &assets)
{
    // The tree is rebuilt from scratch, so a second call replaces the first. The reserve covers at
    // most one node per location and one per asset.
    m_nodes.clear();
    m_roots.clear();
    m_nodes.reserve(locations.size() + assets.size());

    // Top assets by location and children by parent, each list in the assets' (number) order.
    QHash<QString, QVector<int>> topByLocation, childrenByParent;
    topByLocation.reserve(locations.size());
    childrenByParent.reserve(assets.size() / 2);
    QVector<QString> keys(assets.size());
    for (int i = 0; i < assets.size(); ++i) {
        const AssetRow &a = assets.at(i);
        keys[i] = fold(a.number);
        // A linked asset goes only under its parent's key, never under a location. If that parent
        // is never shown, the asset is never reached.
        if (a.linked)
            childrenByParent[fold(a.parent)].append(i);
        else
            topByLocation[fold(a.location)].append(i);
    }

    // Asset numbers are unique, so an asset appears once; the mark also stops a damaged loop of links.
    std::vector<char> shown(assets.size(), 0);
    QVector<std::pair<int, int>> stack;
    auto addAsset = [&](int assetIndex, int parentNode) {
        // Depth-first with an explicit stack, so a deep chain cannot exhaust the call stack.
        stack.append({assetIndex, parentNode});
        while (!stack.isEmpty()) {
            const auto [ai, pn] = stack.takeLast();
            if (shown[ai])
                continue;
            shown[ai] = 1;
            const AssetRow &a = assets.at(ai);
            Node n;
            n.key = a.number;
            n.description = a.description;
            n.parent = pn;
            // The row is the parent's child count before this node is added. For example, the
            // third child gets row 2.
            n.row = m_nodes[pn].children.size();
            m_nodes.append(std::move(n));
            const int self = m_nodes.size() - 1;
            m_nodes[pn].children.append(self);
            // Children are pushed in reverse, so they come off the stack in asset-number order.
            // Kids A, B and C are pushed as C, B, A, and A is placed first with row 0.
            const auto kids = childrenByParent.constFind(keys.at(ai));
            if (kids != childrenByParent.constEnd())
                for (int k = kids->size() - 1; k >= 0; --k)
                    stack.append({kids->at(k), self});
        }
    };

    // Locations become roots in the given order. A location whose key appears in no asset row
    // still gets a node with no children.
    for (const LocationRow &l : locations) {
        Node n;
        n.key = l.number;
        n.description = l.description;
        n.isLocation = true;
        n.row = m_roots.size();
        m_nodes.append(std::move(n));
        const int self = m_nodes.size() - 1;
        m_roots.append(self);
        const auto top = topByLocation.constFind(fold(l.number));
        if (top != topByLocation.constEnd())
            for (int ai : *top)
                addAsset(ai, self);
    }
}

int AssetTree::find(const QString &key, bool location) const
{
    // The search is linear and returns the first node whose kind matches the flag and whose key
    // matches regardless of case.
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes.at(i).isLocation == location && m_nodes.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString AssetTree::keyOfText(const QString &text)
{
    // For "A1[Pump]" the result is "A1". A text without "[" is returned whole.
    const int open = text.indexOf(QLatin1Char('['));
    return open < 0 ? text : text.left(open);
}
