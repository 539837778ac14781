#pragma once

#include <QSqlDatabase>

// The demo plant's purchasing: two cost centres, the store and the workshop as delivery and invoice
// addresses, two people who may authorise orders, and purchase orders over last year and this one in
// every state: not authorised, authorised, cancelled before and after authorisation, received in full
// (a service; stock parts with "Receive All"), partly received (stock parts, and a direct line charged
// to an open work order) and partly cancelled. Receipts go through the receiving service, so stock,
// average prices, hand quantities, work-order costs, GRNs and delivery statuses agree with its rules.
namespace DemoDataPurchasing
{
// Runs inside DemoData::fill's transaction, after the people, suppliers, parts and work orders. Throws
// DbError.
void fill(QSqlDatabase db);
// The goods received and the lines cancelled against the orders of fill, in order, after fill's
// transaction was committed: each is an operation of the receiving service in a transaction of its own.
// Throws DbError (a refusal too: the demo no longer fits the rules).
void receive(QSqlDatabase db);
} // namespace DemoDataPurchasing
