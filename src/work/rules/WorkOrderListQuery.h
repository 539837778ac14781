#pragma once

#include "assets/rules/AssetSearch.h"
#include "data/SqlStatement.h"

#include <QString>
#include <QStringList>

// The search conditions of the work-order list, in the order the list applies them. Texts match
// anywhere (bound "%text%" patterns); the key lists are the ticked entries of the multi-choice
// filters; the date ranges are whole days, either end open.
struct WorkOrderSearch {
    QStringList workTypes;
    QStringList workStatuses;
    QStringList workTrades;
    QString workOrderNo;
    QString requester; // first name of the requester
    QString assetNo;
    QStringList priorities;
    QStringList failureCodes;
    QString problemDescription;
    QString assetDescription;
    QString locationDescription;
    QString pmNo;
    QString pmTaskNo;
    DayRange received;       // DateReceived
    DayRange estimatedStart; // EstDateStart
    DayRange actualEnd;      // ActDateEnd
    DayRange pmTargetStart;  // PMTarStartDate
};

// Statements of the work-order lists, the assignment lists and the status history.
namespace WorkOrderListQuery
{

// How the main list is filtered: the unfinished orders (its first view), every order, or a search.
enum class ListMode { Unfinished, All, Search };

// The main list: every order with its requester, type, status, trade, location, priority, failure
// cause and asset; ordered by number so the first page comes from the key's index.
SqlStatement workOrderListStatement(const WorkOrderSearch &search, ListMode mode = ListMode::Search);

// The unfinished orders assigned to one employee, newest number first.
SqlStatement employeeWorkOrders(const QString &employeeNo);
// The status history of one order, oldest first.
SqlStatement statusHistory(const QString &workOrderNo);
// Every assignment row with its order (one employee's, or everyone's for an empty number).
SqlStatement assignedWorkOrders(const QString &employeeNo);

} // namespace WorkOrderListQuery

// The main list's statement (the benchmark measures this one).
inline SqlStatement workOrderListStatement(const WorkOrderSearch &search)
{
    return WorkOrderListQuery::workOrderListStatement(search, WorkOrderListQuery::ListMode::Search);
}
