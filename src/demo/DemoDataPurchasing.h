#pragma once

#include <QSqlDatabase>

// The demo plant's purchasing: two cost centres, the store and the workshop as delivery and invoice
// addresses, two people who may authorise orders, and purchase orders over last year and this one in
// every state: not authorised, authorised, completed (a service received in full) and cancelled before
// and after authorisation.
namespace DemoDataPurchasing
{
// Runs inside DemoData::fill's transaction, after the people, suppliers and parts. Throws DbError.
void fill(QSqlDatabase db);
} // namespace DemoDataPurchasing
