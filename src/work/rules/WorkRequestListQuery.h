#pragma once

#include "data/SqlStatement.h"

#include <QStringList>

// The statements of the work-request list.
namespace WorkRequestListQuery
{

enum class ListMode {
    Open,    // first load: new or converted requests whose order is unfinished, and every uncancelled
             // request without an order
    NewOnly, // first load from the main form's banner: new requests without an order
    Search,  // the search panel's conditions
    All,     // "View All"
};

// The search panel: texts match anywhere ("%text%"); ticked keys of the check lists.
struct RequestSearch {
    QString requestNo;
    QString requester; // first name
    QString problem;
    QString workOrderNo;
    QStringList workOrderStatuses;
    QStringList priorities;
    QStringList requestStatuses;
    QStringList workTypes;
};

SqlStatement requestListStatement(ListMode mode, const RequestSearch &search = {});

} // namespace WorkRequestListQuery
