#pragma once

#include "data/SqlStatement.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Whole days from `from` to `to`, both included; either end may be open (invalid date).
struct DayRange {
    QDate from;
    QDate to;
    bool isEmpty() const { return !from.isValid() && !to.isValid(); }
};

// The search conditions of the asset list. Texts match anywhere (bound "%text%" patterns); the key
// lists are the ticked entries of the multi-choice filters.
struct AssetListFilter {
    QString assetNo;
    QString assetDescription;
    QString locationNo;
    QString locationDescription;
    QString departmentNo;
    QString departmentDescription;
    QStringList categories;
    QString employee; // the authorised employee's first name
    QString serialNo;
    QString modelNo;
    QString manufacturer;
    QString contractor; // the contractor's name
    QStringList statuses;
    DayRange warrantyExpiry;
    DayRange commissioned;
    DayRange disposed;
};

struct LocationListFilter {
    QString locationNo;
    QString locationDescription;
    QString departmentNo;
    QString departmentDescription;
};

// Statements of the asset and location lists and of the location form's tabs.
namespace AssetSearch
{

// " AND key IN (lookup LIKE :p)": a text of a looked-up row matched anywhere, e.g. lookup
// "SELECT LocationNo FROM dict_location WHERE LocationDescription"; the key's own index then finds the
// rows. Nothing when the text is empty.
SqlStatement keyLike(const QString &key, const QString &lookup, const QString &text);
// Day-wise range on a date-time column: col >= first day, col < the day after the last.
SqlStatement dayRangeCondition(const QString &column, const DayRange &range);

// Every asset with its location, status, category, department, authorised employee and contractor;
// the filter's conditions in the list's order.
SqlStatement assetList(const AssetListFilter &filter = AssetListFilter());
SqlStatement locationList(const LocationListFilter &filter = LocationListFilter(), bool search = false);

// The location form's tabs.
SqlStatement locationWorkOrders(const QString &location);
SqlStatement locationAssets(const QString &location);
SqlStatement locationEmployees(const QString &location);

// The day a maintenance history's range is counted on.
enum class HistoryDay { ActualEnd, Received };

// Closed work orders of one asset (or every asset for an empty number) whose actual end (or day
// received) falls in the range, ordered by asset: the rows of the maintenance history reports, with the
// labour, direct, part and material (direct + part) costs and their total.
SqlStatement maintenanceHistory(const QString &asset, const DayRange &range,
                                HistoryDay on = HistoryDay::ActualEnd);

} // namespace AssetSearch
