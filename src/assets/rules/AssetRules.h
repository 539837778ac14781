#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the warranty date check says about a kind and its expiry.
enum class WarrantyCheck {
    Ok,
    ExpiryBeforeToday, // active cover (kinds 1, 2) that has already run out: MESSAGE_DATESHOULDLARGER
    ExpiryAfterToday,  // expired cover (kind 3) dated in the future: MESSAGE_DATESHOULDSMALLER
};

// The work-order totals of an asset's history; empty costs count as zero.
struct AssetHistoryTotals {
    Money partCost;
    Money directIssueCost;
    Money labourCost;
    Money grandTotal;
    double manHours = 0;
};

// One move of an asset to another location, with an optional new parent there.
struct AssetTransfer {
    QString asset;
    QString newLocation;
    QString newParent; // empty: the asset becomes a top asset at the new location
    QString remarks;
    bool childrenFollow = true;
};

// Rules of the asset register: warranty, hierarchy, transfers and history. Statements run on the
// given connection; database failures throw DbError (multi-table changes roll back first).
class AssetRules
{
public:
    // The shared connection when none is given.
    explicit AssetRules(QSqlDatabase db = QSqlDatabase());

    // ---- warranty (kinds 1 and 2 are active cover, 3 is cover that has run out)
    // "Active" for kinds 1 and 2, then "Expired" whenever the expiry is before today.
    static QString warrantyStatus(const QVariant &kind, const QDate &expiry, const QDate &today);
    // A blank expiry is never refused.
    static WarrantyCheck checkWarranty(const QVariant &kind, const QDate &expiry, const QDate &today);
    static QString messageKey(WarrantyCheck check);

    // ---- look-ups
    bool assetExists(const QString &asset) const;
    bool locationExists(const QString &location) const;
    QString locationOf(const QString &asset) const;
    QString descriptionOf(const QString &asset) const;
    // The parent named by the asset's link row; empty for a top asset.
    QString parentOf(const QString &asset) const;
    bool hasChildren(const QString &asset) const;
    QStringList children(const QString &asset) const;
    // Children, grandchildren … to any depth, in one recursive query.
    QStringList descendants(const QString &asset) const;
    // The database's date (karv_now).
    QDate today() const;

    // ---- status changes of an existing asset to a code of 2 or above
    bool hasActiveSchedule(const QString &asset) const;
    // Orders with status 1 or 4 and above.
    bool hasOpenWorkOrders(const QString &asset) const;

    // ---- hierarchy
    // The refusal of a new child after the location question, in order: no child chosen, the child
    // already has a parent, the child is itself a parent, the link exists. Empty key: the child may be
    // added; *detail holds the other asset's number for the first two refusals.
    QString checkNewChild(const QString &parent, const QString &child, QString *detail = nullptr) const;
    // One transaction: the link row and the child's Parent. Refused children throw DbError.
    void addChild(const QString &parent, const QString &child);
    // One transaction: the link row goes and the child's Parent is emptied.
    void removeChild(const QString &parent, const QString &child);

    // ---- transfer
    // The statement of the new-parent choices: assets of the location other than the asset and its own
    // descendants (a descendant as parent would close a loop).
    static SqlStatement parentChoices(const QString &asset, const QString &location);
    // Message key of a refused transfer, empty when it may run.
    QString checkTransfer(const AssetTransfer &t) const;
    // One transaction: the asset leaves its present parent, moves (with its new parent), its transfer
    // row is written and, when children follow, every descendant takes the new location; after a move
    // without a new parent each direct child that moves gets a transfer row too.
    void transfer(const AssetTransfer &t);

    // ---- work-order history
    static SqlStatement historyStatement(const QString &asset);
    AssetHistoryTotals historyTotals(const QString &asset) const;

private:
    // The writes of a transfer, inside its transaction.
    void moveAsset(const AssetTransfer &t);
    QSqlDatabase m_db;
};
