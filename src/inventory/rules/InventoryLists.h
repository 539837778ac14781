#pragma once

#include "assets/rules/AssetSearch.h"
#include "data/SqlStatement.h"

#include <QString>
#include <QStringList>

// The inventory's lists as statements: the transaction list, the on-order list, the order lines of one
// part, and the parts of one bin or attribute group. Balances come from StockCodeRules::balancesTable.
namespace InventoryLists
{

// The movement kinds as the transaction list codes them (TransType).
enum TransType { AllTypes = 0, Receipt = 1, Return = 2, Issue = 3, Adjustment = 4 };

struct TransactionFilter {
    int type = AllTypes;
    QString stockNo; // empty: every part
    QString assetNo; // empty: every asset; given: only issues and returns on that asset's work orders
    DayRange dates;  // the movement's date, whole days
};

// One row per movement, by date: StockNo, StockDescription, Quantity, TransDate, Price1 (the unit
// cost), TtlCost, TransType, TransTypeName (typeNames[TransType - 1]), AssetNo, AssetDescription,
// AttrGroup, AssetCategory. Each movement table is read with the conditions in its own branch.
SqlStatement transactions(const TransactionFilter &filter, const QStringList &typeNames);
// The sum of the quantities and of the costs of the same movements (nulls when there are none).
SqlStatement transactionTotals(const TransactionFilter &filter);
// How many movements the list holds, counted in the movement tables alone (the list's joins only
// describe its rows): what its grid counts with.
SqlStatement transactionCount(const TransactionFilter &filter);

// Every stock-part line still to be received on an order that was not cancelled: PartNo, PartDesc,
// Balance (the part's stock now), Qty (ordered), PONo, PODate (authorised on, or else ordered on),
// DStatus; the part and the order's date as filters (empty: any).
SqlStatement onOrder(const QString &stockNo, const DayRange &orderDates);

// The order lines of one part: PoNo, Qty, Balance (still to come), UnitPrice, TotalPrice; openOnly
// keeps the lines with something still to come.
SqlStatement pendingOrders(const QString &stockNo, bool openOnly);

enum class PartAttribute { Location, AttrGroup };
// attr: the distinct bins or groups the parts use, containing the text (all for empty text).
SqlStatement attributeValues(PartAttribute attribute, const QString &text);
// StockNo, StockDescription, Balance, AttrGroup, Location of the parts of that bin or group.
SqlStatement partsWith(PartAttribute attribute, const QString &value);

} // namespace InventoryLists
