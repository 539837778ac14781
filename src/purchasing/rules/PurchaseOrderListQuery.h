#pragma once

#include "data/SqlStatement.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statements of the purchase-order list. An order made from a purchase request shows the request's
// ordering employee, supplier, statuses, dates and payment terms.
namespace PurchaseOrderListQuery
{

enum class ListMode {
    Open,   // first load: the orders not completed
    Search, // the search panel's conditions
    All,    // "View All"
};

// Texts match anywhere ("%text%"); date ranges are whole days, either end may be left open.
struct OrderSearch {
    QString poNo;
    QString orderBy;  // first name
    QString supplier; // name
    QString orderStatus;
    QDate orderFrom, orderTo;
    QDate expFrom, expTo;
};

// `completedTexts`: the completed word in each language (an order keeps the word of the seat that
// wrote it, so a list in one language still knows an order completed in the other).
SqlStatement orderListStatement(ListMode mode, const QStringList &completedTexts,
                                const OrderSearch &search = {});

} // namespace PurchaseOrderListQuery
