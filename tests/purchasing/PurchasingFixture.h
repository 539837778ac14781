/*
 * Seeds purchasing test data and builds orders for the purchasing tests. fill writes suppliers,
 * addresses, parts, work orders and users into a database that TestDb has already created. header,
 * part and service build order pieces with fixed defaults. authorisedOrder stores an order through
 * PurchaseOrderRules and then writes the authorised state straight into the table. The helpers
 * share no state, but fill must run first, because orders refer to ACME, STORE, ACCTS and CLERK.
 */
#pragma once

#include "data/DbTime.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "support/TestDb.h"

// A small purchasing plant: a supplier, two addresses, two parts (one at its reorder level), an open
// and a closed work order, and three people: BOSS may authorise up to 100.00, ANN holds the right but
// no limit, CLERK no right. Every password is "pw".
namespace PurchasingFixture
{

// Shorthand so that test amounts can be written as plain numbers.
inline Money m(double v)
{
    return Money::fromDouble(v);
}

inline void fill(QSqlDatabase db)
{
    TestDb::insert(db, "dict_suppliers",
                   {{"SupplierNo", "ACME"},
                    {"SupplierName", "Acme Seals"},
                    {"ContactName", "Ms Reed"},
                    {"PhoneNumber", "555-0101"},
                    {"FaxNumber", "555-0102"}});
    TestDb::insert(db, "dict_invdelmaster",
                   {{"EmpNO", "STORE"}, {"FirstName", "Main Store"}, {"Address", "Gate 2, Mill Road"}});
    TestDb::insert(db, "dict_invdelmaster",
                   {{"EmpNO", "ACCTS"}, {"FirstName", "Accounts"}, {"Address", "Office Block, Floor 3"}});
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", "BRG-6205"},
                    {"StockDescription", "Bearing 6205"},
                    {"UOM", "pcs"},
                    {"AvgPrice", 12.5},
                    {"Minimun", 4},
                    {"MinLevel", 1},
                    {"MaxLevel", 10}});
    TestDb::insert(
        db, "base_stockcode",
        {{"StockNo", "SEAL-40"}, {"StockDescription", "Shaft seal 40 mm"}, {"UOM", "pcs"}, {"AvgPrice", 3}});
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000001"}, {"WorkStatus", 1}, {"ProblemDescription", "x"}});
    TestDb::insert(db, "base_workorders",
                   {{"WorkorderNo", "0000000002"}, {"WorkStatus", 2}, {"ProblemDescription", "y"}});
    TestDb::addUser(db, "BOSS", "Bea Boss", "pw");
    TestDb::addUser(db, "ANN", "Ann Buyer", "pw");
    TestDb::addUser(db, "CLERK", "Carl Clerk", "pw");
    // -1 marks the right for both BOSS and ANN, and only BOSS also gets POAmt, which is how ANN
    // ends up holding the right with no limit.
    TestDb::scalar(db, "UPDATE base_employees SET POAuth = -1, POAmt = 100 WHERE EmployeeNO = 'BOSS'");
    TestDb::scalar(db, "UPDATE base_employees SET POAuth = -1 WHERE EmployeeNO = 'ANN'");
}

// The defaults are ordered by CLERK from ACME, delivered to STORE and invoiced to ACCTS, with a
// 7.50 delivery charge; the expected date always falls fourteen days after whatever order date is
// passed.
inline PurchaseOrderRules::Header header(const QDate &orderDate = QDate(2026, 3, 10))
{
    PurchaseOrderRules::Header h;
    h.orderBy = "CLERK";
    h.supplier = "ACME";
    h.delTo = "STORE";
    h.invTo = "ACCTS";
    h.payTerms = 2;
    h.orderDate = orderDate;
    h.expDate = orderDate.addDays(14);
    h.deliveryCharge = m(7.5);
    return h;
}

inline PurchaseOrderRules::Line part(const QString &no, double qty, double price, int disc = 0, int tax = 0)
{
    PurchaseOrderRules::Line l;
    l.kind = PurchaseOrderRules::LineKind::Part;
    l.partNo = no;
    l.description = "Part " + no;
    l.uom = "pcs";
    l.quantity = m(qty);
    l.unitPrice = m(price);
    l.discount = disc;
    l.tax = tax;
    return l;
}

// A Direct line carries no part number and leaves discount and tax at the Line defaults.
inline PurchaseOrderRules::Line service(const QString &text, double qty, double price)
{
    PurchaseOrderRules::Line l;
    l.kind = PurchaseOrderRules::LineKind::Direct;
    l.description = text;
    l.uom = "job";
    l.quantity = m(qty);
    l.unitPrice = m(price);
    return l;
}

// An order stored with these lines and authorised on its order date (as the authorisation screen
// leaves it), ready to receive against; its number.
inline QString authorisedOrder(QSqlDatabase db, const QVector<PurchaseOrderRules::Line> &lines,
                               const QDate &orderDate = QDate(2026, 3, 10))
{
    // The same texts go to CreateOrder and into the UPDATE, so the stored status words match those
    // the rules compare with.
    const PurchaseOrderRules::StatusTexts texts = PurchaseOrderRules::StatusTexts::read(db, 2);
    const QString no = PurchaseOrderRules::CreateOrder(db, header(orderDate), lines, texts);
    // This writes the authorised state without calling Authorise, so no password or limit is
    // checked; an order above BOSS's 100.00 still comes out authorised. TotalAmt is read through
    // orderTotal after CreateOrder, once the lines are stored.
    TestDb::scalar(
        db,
        "UPDATE wo_PurchaseOrder SET Authorise = -1, Authby = 'BOSS', Date = :day, Status = :active, "
        "OrderStatus = :authorised, TotalAmt = :total WHERE PONo = :no",
        {{":day", DbTime::text(orderDate)},
         {":active", texts.active},
         {":authorised", texts.authorised},
         {":total", PurchaseOrderRules::orderTotal(db, no).toDouble()},
         {":no", no}});
    return no;
}

} // namespace PurchasingFixture
