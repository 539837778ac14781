#include "demo/DemoDataPurchasing.h"

#include "data/DbTime.h"
#include "data/Money.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"
#include "purchasing/rules/Receiving.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

QVariant none()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The status words as a Chinese seat writes them (the login's first language).
QString word(QSqlDatabase db, const char *key)
{
    return firstValue(db, SqlStatement("SELECT chnCaption FROM sys_multiMessage WHERE MsgNO = :k")
                              .bind(QStringLiteral(":k"), QLatin1String(key)))
        .toString();
}

struct Line {
    const char *part; // empty: a direct line
    const char *description;
    const char *uom;
    double qty, price;
    bool forWorkOrder = false; // a direct line bought for an open work order
};

// What happened to an authorised order after it went out. Receipts and cancellations go through the
// receiving service, as at the store's counter: stock, prices, hand quantities, work-order charges,
// GRNs and delivery statuses come out as the screens would leave them.
struct Delivery {
    enum Kind { ReceiveAll, Receive, Cancel } kind;
    int line; // index into the order's lines (Receive, Cancel)
    double qty;
    int daysAfterOrder;
    const char *invoiceNo, *doNo, *remarks;
};

enum class Fate { NotAuthorised, Authorised, Received, Cancelled, CancelledAfterAuthorisation };

struct Order {
    int yearsBack;
    int month, day; // of the order date; this year's orders never lie after today. Month 0: `day` days
                    // before today (stock received after the opening stock, whenever the demo is made)
    const char *supplier, *orderBy, *costCenter;
    Fate fate;
    const char *notes;
    QVector<Line> lines;
    QVector<Delivery> deliveries = {};
};

// A day of an order's life, never after today (the demo may be made early in a year).
QDate dayAfter(const QDate &orderDate, int days)
{
    return qMin(orderDate.addDays(days), QDate::currentDate());
}

// Last year's orders first, then this year's, then the orders received against, dated back from today
// (after the opening stock). This year's second order is the one still waiting for authorisation.
const Order kOrders[] = {
    {1,
     10,
     14,
     "S003",
     "T001",
     "CC-MNT",
     Fate::Received,
     "Annual compressor service, both units.",
     {{"", "Compressor annual service visit", "JOB", 1, 860}},
     {{Delivery::ReceiveAll, 0, 0, 7, "INV-3391", "", "Service report filed with the work order."}}},
    {1,
     11,
     20,
     "S004",
     "T003",
     "CC-MNT",
     Fate::Cancelled,
     "Ordered twice; the counter sale covered it.",
     {{"GSK-DN50", "Gasket DN50 PN16", "EA", 30, 1.2}}},
    {0,
     1,
     6,
     "S001",
     "T001",
     "CC-MNT",
     Fate::Authorised,
     "Deliver before the line 1 shutdown.",
     {{"BRG-6205", "Ball bearing 6205-2RS", "EA", 20, 6.8},
      {"BRG-6308", "Ball bearing 6308-2Z", "EA", 6, 18.5}}},
    {0,
     1,
     9,
     "S002",
     "T002",
     "CC-PRD",
     Fate::NotAuthorised,
     "",
     {{"CNT-9A", "Contactor 9 A 230 V coil", "EA", 4, 27.6},
      {"", "Rewind conveyor motor MTR-212", "JOB", 1, 420}}},
    {0,
     1,
     12,
     "S004",
     "T004",
     "CC-MNT",
     Fate::CancelledAfterAuthorisation,
     "Supplier could not deliver.",
     {{"GRS-EP2", "Grease EP2, 400 g cartridge", "EA", 24, 4.9}}},
    // Received in full with "Receive All", at prices a little above the average.
    {0,
     0,
     45,
     "S001",
     "T001",
     "CC-MNT",
     Fate::Received,
     "Stock-up for the boiler house and the compressors.",
     {{"BELT-B52", "V-belt B52", "EA", 6, 9.5},
      {"FUSE-32A", "Fuse gG 32 A", "EA", 20, 1.8},
      {"OIL-CMP46", "Compressor oil ISO 46, 20 l", "PAIL", 1, 119}},
     {{Delivery::ReceiveAll, 0, 0, 6, "INV-3520", "DO-88107", "One delivery, checked at the gate."}}},
    // Partly received: half the filters and one of the two sleeves have come.
    {0,
     0,
     25,
     "S003",
     "T001",
     "CC-MNT",
     Fate::Received,
     "Sleeves to drawing 2210-14; call before delivery.",
     {{"FLT-AIR55", "Air filter element SC-55", "EA", 4, 64},
      {"SEAL-32", "Mechanical seal 32 mm", "EA", 2, 142},
      {"", "Shaft sleeve machined to drawing 2210-14", "EA", 2, 85, true}},
     {{Delivery::Receive, 0, 2, 5, "INV-4102", "DO-4102", "Rest on back order."},
      {Delivery::Receive, 2, 1, 7, "INV-4117", "", "First sleeve fitted the same day."}}},
    // Partly cancelled: the gaskets came in full, the grease only in part and the rest was cancelled.
    {0,
     0,
     18,
     "S004",
     "T003",
     "CC-MNT",
     Fate::Received,
     "",
     {{"GSK-DN50", "Gasket DN50 PN16", "EA", 30, 1.25},
      {"GRS-EP2", "Grease EP2, 400 g cartridge", "EA", 12, 4.8}},
     {{Delivery::Receive, 0, 30, 4, "INV-7716", "DO-5530", ""},
      {Delivery::Receive, 1, 4, 4, "INV-7716", "DO-5530", "Only four in stock at the supplier."},
      {Delivery::Cancel, 1, 8, 10, "", "", "Supplier discontinued the cartridge; bought at the counter."}}},
};

// Each order with its number and order date: the numbers count per order-date year, in the order above.
struct Placed {
    const Order *order;
    QString no;
    QDate orderDate;
};
QVector<Placed> placed()
{
    const QDate today = QDate::currentDate();
    QHash<int, int> sequence; // by year
    QVector<Placed> out;
    for (const Order &o : kOrders) {
        QDate orderDate =
            o.month == 0 ? today.addDays(-o.day) : QDate(today.year() - o.yearsBack, o.month, o.day);
        if (orderDate > today)
            orderDate = QDate(today.year(), 1, 1);
        const int year = orderDate.year();
        out.append(
            {&o, Numbering::purchaseOrders().format(Numbering::purchaseOrderPrefix(year), ++sequence[year]),
             orderDate});
    }
    return out;
}

PurchaseOrderRules::LineKind kindOf(const Line &l)
{
    return *l.part ? PurchaseOrderRules::LineKind::Part : PurchaseOrderRules::LineKind::Direct;
}

// The line's POId: a part occurs once in an order, and so does a direct line's description.
qlonglong lineId(QSqlDatabase db, const QString &poNo, const Line &l)
{
    const SqlStatement st =
        *l.part ? SqlStatement("SELECT POId FROM po_POInv WHERE PONo = :no AND PartNo = :key")
                : SqlStatement("SELECT POId FROM po_PODirect WHERE POno = :no AND DirectDesc = :key");
    return firstValue(db, SqlStatement(st)
                              .bind(QStringLiteral(":no"), poNo)
                              .bind(QStringLiteral(":key"), QLatin1String(*l.part ? l.part : l.description)))
        .toLongLong();
}

} // namespace

namespace DemoDataPurchasing
{

void fill(QSqlDatabase db)
{
    auto exec = [&](const char *sql, const QVariantList &values) {
        execPositional(db, QLatin1String(sql), values);
    };
    exec("INSERT INTO dict_costcenter (CostCenterNo, CostCenterName) VALUES (?, ?), (?, ?)",
         {QStringLiteral("CC-MNT"), QStringLiteral("Maintenance"), QStringLiteral("CC-PRD"),
          QStringLiteral("Production")});
    exec("INSERT INTO dict_invdelmaster (EmpNO, FirstName, WorkPhone, Address) VALUES (?, ?, ?, ?), (?, ?, "
         "?, ?)",
         {QStringLiteral("R003"), QStringLiteral("Huang Fang"), QStringLiteral("555-0208"),
          QStringLiteral("Central store, gate 2\nMill Road 8\nNingbo 315000"), QStringLiteral("T001"),
          QStringLiteral("Wang Lei"), QStringLiteral("555-0201"),
          QStringLiteral("Maintenance workshop\nMill Road 8\nNingbo 315000")});
    // The supervisor authorises up to 5,000; the warehouse manager up to 1,000.
    exec("UPDATE base_employees SET POAuth = -1, POAmt = ? WHERE EmployeeNO = ?",
         {5000.0, QStringLiteral("T001")});
    exec("UPDATE base_employees SET POAuth = -1, POAmt = ? WHERE EmployeeNO = ?",
         {1000.0, QStringLiteral("R003")});
    // The administrator is the demo's only login, so it can authorise the orders a newcomer raises.
    exec("UPDATE base_employees SET POAmt = ? WHERE EmployeeNO = ?", {20000.0, QStringLiteral("admin")});

    const QString notAuthorised = word(db, "MESSAGE_NOTAUTHORISED");
    const QString noDelivery = word(db, "MESSAGE_NODELIVERY");
    const QString authorised = word(db, "MESSAGE_PURCHASE_AUTHORIZE");
    const QString active = word(db, "MESSAGE_PURCHASE_ACTIVE");
    const QString cancelled = word(db, "MESSAGE_PURCHASE_CANCELLED");

    // The work order the demo's direct purchases were bought for: an open one.
    const QString openWorkOrder =
        firstValue(
            db, SqlStatement("SELECT MIN(WorkorderNo) FROM base_workorders WHERE WorkStatus NOT IN (2, 3)"))
            .toString();

    for (const Placed &p : placed()) {
        const Order &o = *p.order;
        const QString &no = p.no;
        const QDate &orderDate = p.orderDate;
        Money total;
        for (const Line &l : o.lines)
            total += (Money::fromDouble(l.qty) * Money::fromDouble(l.price)).rounded(2);
        const bool wasAuthorised = o.fate == Fate::Authorised || o.fate == Fate::Received ||
                                   o.fate == Fate::CancelledAfterAuthorisation;
        const bool isCancelled = o.fate == Fate::Cancelled || o.fate == Fate::CancelledAfterAuthorisation;
        const QDate authorisedOn = dayAfter(orderDate, 1);
        QString orderStatus = wasAuthorised ? authorised : notAuthorised;
        QString dStatus = noDelivery;
        QString status = wasAuthorised ? active : QString();
        if (isCancelled)
            orderStatus = dStatus = status = cancelled;
        exec("INSERT INTO wo_PurchaseOrder (PONo, Status, Date, Time, Authby, OrderBy, ReqBy, Supplier, "
             "CostCenter, "
             "DCharges, TotalAmt, OrderDate, ExpDate, OrderStatus, DStatus, PayTerms, Notes, Authorise, "
             "DelTo, InvTo, "
             "POPD, CancelBy, CancelDate) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {no,
              status.isEmpty() ? none() : status,
              wasAuthorised ? DbTime::value(authorisedOn) : QVariant(QMetaType::fromType<QString>()),
              wasAuthorised ? DbTime::value(QDateTime(authorisedOn, QTime(10, 15))) : none(),
              wasAuthorised ? QVariant(QStringLiteral("T001")) : none(),
              QLatin1String(o.orderBy),
              QStringLiteral("R003"),
              QLatin1String(o.supplier),
              QLatin1String(o.costCenter),
              25.0,
              wasAuthorised ? total.toVariant() : QVariant(QMetaType::fromType<double>()),
              DbTime::value(orderDate),
              DbTime::value(orderDate.addDays(14)),
              orderStatus,
              dStatus,
              2,
              *o.notes ? QVariant(QLatin1String(o.notes)) : none(),
              wasAuthorised ? -1 : 0,
              QStringLiteral("R003"),
              QStringLiteral("T001"),
              -1,
              isCancelled ? QVariant(QLatin1String(o.orderBy)) : none(),
              isCancelled ? DbTime::value(dayAfter(orderDate, 2)) : none()});
        for (const Line &l : o.lines) {
            const Money lineTotal = (Money::fromDouble(l.qty) * Money::fromDouble(l.price)).rounded(2);
            if (*l.part) {
                exec("INSERT INTO po_POInv (PONo, PartNo, PartDesc, Qty, UnitPrice, Disc, tax, TotalPrice, "
                     "UOM) VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?)",
                     {no, QLatin1String(l.part), QLatin1String(l.description), l.qty, l.price,
                      lineTotal.toVariant(), QLatin1String(l.uom)});
            } else {
                exec("INSERT INTO po_PODirect (POno, DirectDesc, Qty, UnitPrice, Disc, tax, TotalPrice, UOM, "
                     "WONo) VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?)",
                     {no, QLatin1String(l.description), l.qty, l.price, lineTotal.toVariant(),
                      QLatin1String(l.uom), l.forWorkOrder ? QVariant(openWorkOrder) : none()});
            }
        }
    }
}

void receive(QSqlDatabase db)
{
    const Receiving::Words words = Receiving::Words::read(db, 1);
    for (const Placed &p : placed()) {
        const Order &o = *p.order;
        const QString &no = p.no;
        const QDate &orderDate = p.orderDate;
        for (const Delivery &d : o.deliveries) {
            const QDate day = dayAfter(orderDate, d.daysAfterOrder);
            const QString invoiceNo = QLatin1String(d.invoiceNo), doNo = QLatin1String(d.doNo);
            const QString remarks = QLatin1String(d.remarks);
            // The supplier's invoice is dated the day the goods came.
            const QDate invoiceDate = invoiceNo.isEmpty() ? QDate() : day;
            switch (d.kind) {
            case Delivery::ReceiveAll:
                Receiving::ReceiveAll(db, {no, day, doNo, invoiceNo, invoiceDate, remarks}, words);
                break;
            case Delivery::Receive: {
                const Line &l = o.lines.at(d.line);
                Receiving::Receipt r;
                r.poNo = no;
                r.lineId = lineId(db, no, l);
                r.kind = kindOf(l);
                r.quantity = Money::fromDouble(d.qty);
                r.price = Money::fromDouble(l.price);
                r.receivedDate = day;
                r.doNo = doNo;
                r.invoiceNo = invoiceNo;
                r.invoiceDate = invoiceDate;
                r.remarks = remarks;
                Receiving::ReceiveItem(db, r, words);
                break;
            }
            case Delivery::Cancel: {
                const Line &l = o.lines.at(d.line);
                Receiving::Cancellation c;
                c.poNo = no;
                c.lineId = lineId(db, no, l);
                c.kind = kindOf(l);
                c.quantity = Money::fromDouble(d.qty);
                c.date = day;
                c.reasons = remarks;
                Receiving::CancelItem(db, c, words);
                break;
            }
            }
        }
    }
}

} // namespace DemoDataPurchasing
