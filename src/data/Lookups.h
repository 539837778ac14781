#pragma once

#include "data/SqlStatement.h"

#include <QString>

// The pick lists that many screens share, named once: key first, then the words shown beside it.
// Screens fill their multi-column pick lists from these (FillPickLists), imports and reports read
// the same rows.
namespace Lookups
{
// EmployeeNO, FirstName.
SqlStatement employees();
// FirstName, EmployeeNO: a list searched by name.
SqlStatement employeesByName();
// LocationNo, LocationDescription.
SqlStatement locations();
// AssetNumber, AssetDescription, LocationNo: every asset, or one, or those of one location.
SqlStatement assets();
SqlStatement asset(const QString &assetNo);
SqlStatement assetsOfLocation(const QString &locationNo);
// AssetNumber, AssetDescription, LocationNo, LocationDescription, by location then description.
SqlStatement assetsByLocation();
// SupplierNo, SupplierName.
SqlStatement suppliers();
// StockNo, StockDescription.
SqlStatement parts();
// StockNo, StockDescription of the first `limit` parts (by number) whose number or description
// contains the text; activeOnly: the parts of status "A" only. A short list, never every part.
SqlStatement partsMatching(const QString &text, int limit, bool activeOnly = false);
// AssetNumber, AssetDescription of the first `limit` assets whose number or description contains the
// text.
SqlStatement assetsMatching(const QString &text, int limit);
// PONo of every purchase order.
SqlStatement purchaseOrders();
// DepartmentNo, DepartmentDescription.
SqlStatement departments();
// WorkorderNo, ProblemDescription of the order of that number (no row when there is none).
SqlStatement workOrder(const QString &workOrderNo);
// WorkorderNo, ProblemDescription of the newest `limit` orders whose number or problem contains the
// text (the newest of all for empty text): a short list to choose from, never every order.
SqlStatement workOrdersMatching(const QString &text, int limit);
// ChecklistNo, CheckListName: the PM tasks.
SqlStatement pmTasks();
// Criticality.
SqlStatement criticalities();
} // namespace Lookups
