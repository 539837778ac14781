/*
 * Holds the database rules for assets: warranty checks, existence and hierarchy look-ups,
 * parent/child links, location transfers with audit rows, and work-order history. Each query runs
 * on m_db through execStatement, and the helpers any, column and firstValue read a flag, a column
 * or a single value. Links are kept in both dict_assetsibling and base_assets.Parent. addChild and
 * transfer run their check method first and throw DbError with the message key on refusal. Their
 * statements, like those of removeChild, run inside one TransactionGuard committed at the end. The
 * recursive kDescendants prefix is reused to list, exclude and move a whole subtree.
 */
#include "assets/rules/AssetRules.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SharedConnection.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>

namespace
{

// The descendants of :root to any depth. UNION (not UNION ALL) stops on a damaged loop of links.
const char *kDescendants = "WITH RECURSIVE descendants(AssetNumber) AS ("
                           "SELECT Sibling FROM dict_assetsibling WHERE AssetNo = :root "
                           "UNION SELECT s.Sibling FROM dict_assetsibling s "
                           "INNER JOIN descendants d ON s.AssetNo = d.AssetNumber) ";

// Non-numeric or empty kinds count as 0, which matches none of the kinds tested below.
int kindOf(const QVariant &kind)
{
    bool ok = false;
    const int k = kind.toInt(&ok);
    return ok ? k : 0;
}

} // namespace

// An invalid handle, such as a default-constructed QSqlDatabase, selects the shared connection.
AssetRules::AssetRules(QSqlDatabase db) : m_db(db.isValid() ? db : sharedConnection()) {}

namespace
{

bool any(QSqlDatabase db, const SqlStatement &st)
{
    // True when the statement yields at least one row. The row's values are never read.
    QSqlQuery q = execStatement(db, st);
    return q.next();
}

QStringList column(QSqlDatabase db, const SqlStatement &st)
{
    // Collects the first column of each row as text, in the statement's order.
    QStringList out;
    QSqlQuery q = execStatement(db, st);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// ---------------------------------------------------------------- warranty

QString AssetRules::warrantyStatus(const QVariant &kind, const QDate &expiry, const QDate &today)
{
    // Kinds 1 and 2 start as "Active" and all others as empty. A valid expiry before today
    // overrides either to "Expired". For example, kind 3 with yesterday's expiry gives "Expired",
    // while kind 1 with no expiry stays "Active".
    const int k = kindOf(kind);
    QString status = (k == 1 || k == 2) ? QStringLiteral("Active") : QString();
    if (expiry.isValid() && expiry < today)
        status = QStringLiteral("Expired");
    return status;
}

WarrantyCheck AssetRules::checkWarranty(const QVariant &kind, const QDate &expiry, const QDate &today)
{
    // Without a valid expiry date there is nothing to check.
    if (!expiry.isValid())
        return WarrantyCheck::Ok;
    const int k = kindOf(kind);
    // Kinds 1 and 2 need an expiry no earlier than today, and kind 3 one no later. An expiry of
    // today passes both tests.
    if ((k == 1 || k == 2) && expiry < today)
        return WarrantyCheck::ExpiryBeforeToday;
    if (k == 3 && expiry > today)
        return WarrantyCheck::ExpiryAfterToday;
    return WarrantyCheck::Ok;
}

QString AssetRules::messageKey(WarrantyCheck check)
{
    // Ok maps to an empty key, which means no message.
    switch (check) {
    case WarrantyCheck::ExpiryBeforeToday:
        return QStringLiteral("MESSAGE_DATESHOULDLARGER");
    case WarrantyCheck::ExpiryAfterToday:
        return QStringLiteral("MESSAGE_DATESHOULDSMALLER");
    case WarrantyCheck::Ok:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------- look-ups

bool AssetRules::assetExists(const QString &asset) const
{
    // An empty number is refused without running a query.
    return !asset.isEmpty() &&
           any(m_db,
               SqlStatement("SELECT AssetNumber FROM base_assets WHERE AssetNumber = :a").bind(":a", asset));
}

bool AssetRules::locationExists(const QString &location) const
{
    return !location.isEmpty() &&
           any(m_db, SqlStatement("SELECT LocationNo FROM dict_location WHERE LocationNo = :l")
                         .bind(":l", location));
}

QString AssetRules::locationOf(const QString &asset) const
{
    // Reads the first value as text. A NULL column reads as an empty string.
    return firstValue(
               m_db,
               SqlStatement("SELECT LocationNo FROM base_assets WHERE AssetNumber = :a").bind(":a", asset))
        .toString();
}

QString AssetRules::descriptionOf(const QString &asset) const
{
    return firstValue(m_db, SqlStatement("SELECT AssetDescription FROM base_assets WHERE AssetNumber = :a")
                                .bind(":a", asset))
        .toString();
}

QString AssetRules::parentOf(const QString &asset) const
{
    // Reads the parent from the link table, not from base_assets.Parent. addChild, removeChild and
    // moveAsset keep both in step.
    return firstValue(
               m_db,
               SqlStatement("SELECT AssetNo FROM dict_assetsibling WHERE Sibling = :a").bind(":a", asset))
        .toString();
}

bool AssetRules::hasChildren(const QString &asset) const
{
    return any(m_db,
               SqlStatement("SELECT Sibling FROM dict_assetsibling WHERE AssetNo = :a").bind(":a", asset));
}

QStringList AssetRules::children(const QString &asset) const
{
    // Returns direct children only, sorted by number.
    return column(m_db,
                  SqlStatement("SELECT Sibling FROM dict_assetsibling WHERE AssetNo = :a ORDER BY Sibling")
                      .bind(":a", asset));
}

QStringList AssetRules::descendants(const QString &asset) const
{
    // Example: with links A→B and B→C, descendants("A") gives B and C, while children("A") gives
    // only B.
    return column(m_db,
                  SqlStatement(QString::fromLatin1(kDescendants) +
                               QStringLiteral("SELECT AssetNumber FROM descendants ORDER BY AssetNumber"))
                      .bind(":root", asset));
}

QDate AssetRules::today() const
{
    // The date comes from the database's karv_now(), not the local clock.
    return DbTime::toDate(firstValue(m_db, SqlStatement("SELECT karv_now()")));
}

bool AssetRules::hasActiveSchedule(const QString &asset) const
{
    return any(m_db, SqlStatement("SELECT PMNo FROM pm_pmschedule WHERE PMActive = -1 AND AssetNo = :a")
                         .bind(":a", asset));
}

bool AssetRules::hasOpenWorkOrders(const QString &asset) const
{
    return any(m_db, SqlStatement("SELECT WorkorderNo FROM base_workorders "
                                  "WHERE AssetNo = :a AND (WorkStatus = 1 OR WorkStatus >= 4)")
                         .bind(":a", asset));
}

// ---------------------------------------------------------------- hierarchy

QString AssetRules::checkNewChild(const QString &parent, const QString &child, QString *detail) const
{
    // Checks run in this order and the first failure wins. First, an empty child or the parent
    // itself is refused. Then an unknown asset. Then a child already under a parent, with detail
    // set to that parent. Then a child with children of its own, with detail set to the child.
    // Finally, a link that already exists.
    if (child.isEmpty() || child.compare(parent, Qt::CaseInsensitive) == 0)
        return QStringLiteral("MESSAGE_CHOOSESIBINGASSETS");
    if (!assetExists(child))
        return QStringLiteral("MESSAGE_ASSETSNOTEXISTS");
    const QString present = parentOf(child);
    if (!present.isEmpty()) {
        if (detail)
            *detail = present;
        return QStringLiteral("MESSAGE_ISCHILDASSETS");
    }
    if (hasChildren(child)) {
        if (detail)
            *detail = child;
        return QStringLiteral("MESSAGE_ISPARENTASSETS");
    }
    if (any(m_db, SqlStatement("SELECT AssetNo FROM dict_assetsibling WHERE AssetNo = :p AND Sibling = :c")
                      .bind(":p", parent)
                      .bind(":c", child)))
        return QStringLiteral("MESSAGE_CHILDASSETSEXISTS");
    return QString();
}

void AssetRules::addChild(const QString &parent, const QString &child)
{
    // A refusal throws before any transaction opens, with the message key as the error's text.
    const QString refused = checkNewChild(parent, child);
    if (!refused.isEmpty())
        throw DbError(refused);
    // The link row and the Parent column change together. If either statement throws, the guard
    // goes out of scope without a commit.
    TransactionGuard tx(m_db);
    execStatement(m_db, SqlStatement("INSERT INTO dict_assetsibling (AssetNo, Sibling) VALUES (:p, :c)")
                            .bind(":p", parent)
                            .bind(":c", child));
    execStatement(m_db, SqlStatement("UPDATE base_assets SET Parent = :p WHERE AssetNumber = :c")
                            .bind(":p", parent)
                            .bind(":c", child));
    tx.commit();
}

void AssetRules::removeChild(const QString &parent, const QString &child)
{
    // No check is made here. Any matching link row is deleted and the child's Parent is cleared,
    // in one transaction.
    TransactionGuard tx(m_db);
    execStatement(m_db, SqlStatement("DELETE FROM dict_assetsibling WHERE AssetNo = :p AND Sibling = :c")
                            .bind(":p", parent)
                            .bind(":c", child));
    execStatement(
        m_db, SqlStatement("UPDATE base_assets SET Parent = NULL WHERE AssetNumber = :c").bind(":c", child));
    tx.commit();
}

// ---------------------------------------------------------------- transfer

SqlStatement AssetRules::parentChoices(const QString &asset, const QString &location)
{
    // Offers as new parents the assets in the target location, minus the asset itself and its
    // whole subtree, so a move can never make an asset its own ancestor. Example: moving A, with
    // child B, to location L offers every L asset except A and B.
    return SqlStatement(QString::fromLatin1(kDescendants) +
                        QStringLiteral("SELECT assets.AssetNumber, assets.AssetDescription, assets.Parent "
                                       "FROM base_assets assets WHERE assets.LocationNo = :location "
                                       "AND assets.AssetNumber <> :asset "
                                       "AND assets.AssetNumber NOT IN (SELECT AssetNumber FROM descendants) "
                                       "ORDER BY assets.AssetNumber"))
        .bind(":root", asset)
        .bind(":location", location)
        .bind(":asset", asset);
}

QString AssetRules::checkTransfer(const AssetTransfer &t) const
{
    // Checked in order: the asset exists, a target is given, the target exists, and any given new
    // parent is among parentChoices for that asset and target. The parent comparison ignores case.
    // An empty newParent skips the last check.
    if (!assetExists(t.asset))
        return QStringLiteral("MESSAGE_ASSETSNOTEXISTS");
    if (t.newLocation.isEmpty())
        return QStringLiteral("MESSAGE_SELECTNEWLOCATION");
    if (!locationExists(t.newLocation))
        return QStringLiteral("MESSAGE_LOCATIONNOTEXISTS");
    if (!t.newParent.isEmpty()) {
        SqlStatement st = parentChoices(t.asset, t.newLocation);
        QSqlQuery q = execStatement(m_db, st);
        bool found = false;
        while (!found && q.next())
            found = q.value(0).toString().compare(t.newParent, Qt::CaseInsensitive) == 0;
        if (!found)
            return QStringLiteral("MESSAGE_SELECTCORRECTASSETS");
    }
    return QString();
}

void AssetRules::transfer(const AssetTransfer &t)
{
    const QString refused = checkTransfer(t);
    if (!refused.isEmpty())
        throw DbError(refused);

    TransactionGuard tx(m_db);
    // moveAsset runs only inside this transaction, so its deletes, inserts and updates are
    // committed together.
    moveAsset(t);
    tx.commit();
}

void AssetRules::moveAsset(const AssetTransfer &t)
{
    // The date and the old place are read before anything changes, so the audit row records where
    // the asset was.
    const QVariant day = DbTime::value(today());
    const QString oldLocation = locationOf(t.asset);
    const QString oldParent = parentOf(t.asset);
    // The old link is removed first. With no old parent, both statements are skipped.
    if (!oldParent.isEmpty()) {
        execStatement(m_db, SqlStatement("DELETE FROM dict_assetsibling WHERE AssetNo = :p AND Sibling = :a")
                                .bind(":p", oldParent)
                                .bind(":a", t.asset));
        execStatement(
            m_db,
            SqlStatement("UPDATE base_assets SET Parent = NULL WHERE AssetNumber = :a").bind(":a", t.asset));
    }

    SqlStatement row(
        "INSERT INTO dict_assettransfer (TransDate, PAssetNo, PAssetDesc, PLoc, Remarks, CAssetNo) "
        "VALUES (:d, :pa, :pd, :pl, :r, :a)");
    // The parent's description is looked up only when there was an old parent. Each text value
    // goes through textOrNull.
    row.bind(":d", day)
        .bind(":pa", textOrNull(oldParent))
        .bind(":pd", oldParent.isEmpty() ? nullText() : textOrNull(descriptionOf(oldParent)))
        .bind(":pl", textOrNull(oldLocation))
        .bind(":r", textOrNull(t.remarks))
        .bind(":a", t.asset);
    execStatement(m_db, row);

    // Without a new parent only the location changes, because Parent was already cleared above if
    // there was one.
    if (t.newParent.isEmpty()) {
        execStatement(m_db, SqlStatement("UPDATE base_assets SET LocationNo = :l WHERE AssetNumber = :a")
                                .bind(":l", t.newLocation)
                                .bind(":a", t.asset));
    } else {
        execStatement(
            m_db, SqlStatement("UPDATE base_assets SET LocationNo = :l, Parent = :p WHERE AssetNumber = :a")
                      .bind(":l", t.newLocation)
                      .bind(":p", t.newParent)
                      .bind(":a", t.asset));
        // With a new parent, both the Parent column and a link row are written, the same pair
        // addChild writes.
        execStatement(m_db, SqlStatement("INSERT INTO dict_assetsibling (AssetNo, Sibling) VALUES (:p, :a)")
                                .bind(":p", t.newParent)
                                .bind(":a", t.asset));
    }

    // When childrenFollow is set, the whole subtree moves. Audit rows are written only when the
    // asset lands without a new parent. They cover only direct children whose location differs,
    // and a NULL location counts as different.
    if (t.childrenFollow) {
        if (t.newParent.isEmpty()) {
            // The first level of children that actually moves is recorded, each with its own old place.
            QSqlQuery moving = execStatement(
                m_db, SqlStatement("SELECT c.AssetNumber, c.LocationNo FROM dict_assetsibling s "
                                   "INNER JOIN base_assets c ON c.AssetNumber = s.Sibling "
                                   "WHERE s.AssetNo = :a AND (c.LocationNo IS NULL OR c.LocationNo <> :l) "
                                   "ORDER BY c.AssetNumber")
                          .bind(":a", t.asset)
                          .bind(":l", t.newLocation));
            // The rows are collected first, so the select has finished before the inserts run on
            // the same connection.
            QVector<std::pair<QString, QString>> rows;
            while (moving.next())
                rows.append({moving.value(0).toString(), moving.value(1).toString()});
            for (const auto &child : rows)
                execStatement(
                    m_db, SqlStatement("INSERT INTO dict_assettransfer (TransDate, PLoc, Remarks, CAssetNo) "
                                       "VALUES (:d, :pl, :r, :a)")
                              .bind(":d", day)
                              .bind(":pl", textOrNull(child.second))
                              .bind(":r", textOrNull(t.remarks))
                              .bind(":a", child.first));
        }
        // Every level below follows in one statement.
        execStatement(
            m_db, SqlStatement(QString::fromLatin1(kDescendants) +
                               QStringLiteral("UPDATE base_assets SET LocationNo = :l "
                                              "WHERE AssetNumber IN (SELECT AssetNumber FROM descendants)"))
                      .bind(":root", t.asset)
                      .bind(":l", t.newLocation));
    }
}

// ---------------------------------------------------------------- history

SqlStatement AssetRules::historyStatement(const QString &asset)
{
    // Gives one row per work order on the asset, with the status text joined in and man-hours
    // summed per order. An unmatched status shows as NULL, as does the sum for an order with no
    // labour rows.
    return SqlStatement(
               "SELECT Workorders.WorkorderNo, WorkStatus.WorkStatus, Workorders.ProblemDescription, "
               "Workorders.DateReceived, Workorders.ActDateStart, Workorders.ActDateEnd, "
               "Workorders.WOLaborCost AS LabourCost, Workorders.WODICost AS DirectIssueCost, "
               "Workorders.WOPartCost AS PartCost, "
               "(SELECT SUM(l.TotHour) FROM base_workorderlabor l "
               "WHERE l.WorkorderNo = Workorders.WorkorderNo) AS TotalManHours "
               "FROM base_workorders Workorders "
               "LEFT JOIN dict_workstatus WorkStatus ON Workorders.WorkStatus = WorkStatus.WorkStatusID "
               "WHERE Workorders.AssetNo = :asset ORDER BY Workorders.WorkorderNo")
        .bind(":asset", asset);
}

AssetHistoryTotals AssetRules::historyTotals(const QString &asset) const
{
    // Sums all the asset's work orders into one row. Man-hours come from a subquery because
    // joining labour rows directly would repeat each order's costs once per labour line.
    QSqlQuery q =
        execStatement(m_db, SqlStatement("SELECT SUM(WOPartCost), SUM(WODICost), SUM(WOLaborCost), "
                                         "(SELECT SUM(l.TotHour) FROM base_workorderlabor l "
                                         "INNER JOIN base_workorders w ON w.WorkorderNo = l.WorkorderNo "
                                         "WHERE w.AssetNo = :a2) "
                                         "FROM base_workorders WHERE AssetNo = :a")
                                .bind(":a2", asset)
                                .bind(":a", asset));
    AssetHistoryTotals t;
    if (q.next()) {
        t.partCost = Money::fromVariant(q.value(0));
        t.directIssueCost = Money::fromVariant(q.value(1));
        t.labourCost = Money::fromVariant(q.value(2));
        t.manHours = q.value(3).toDouble();
    }
    // Example: parts 100.00, direct issue 20.00 and labour 30.00 give a grand total of 150.00.
    // Man-hours are not part of the total.
    t.grandTotal = t.partCost + t.directIssueCost + t.labourCost;
    return t;
}
