#include "demo/DemoDataPurchasing.h"

#include "data/DbTime.h"
#include "data/Money.h"
#include "data/Numbering.h"
#include "data/SqlExec.h"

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
};

enum class Fate { NotAuthorised, Authorised, Completed, Cancelled, CancelledAfterAuthorisation };

struct Order {
    int yearsBack;
    int month, day; // of the order date; this year's orders never lie after today
    const char *supplier, *orderBy, *costCenter;
    Fate fate;
    const char *notes;
    QVector<Line> lines;
};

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

    const QString notAuthorised = word(db, "MESSAGE_NOTAUTHORISED");
    const QString noDelivery = word(db, "MESSAGE_NODELIVERY");
    const QString authorised = word(db, "MESSAGE_PURCHASE_AUTHORIZE");
    const QString active = word(db, "MESSAGE_PURCHASE_ACTIVE");
    const QString cancelled = word(db, "MESSAGE_PURCHASE_CANCELLED");
    const QString completed = word(db, "MESSAGE_PURCHASE_COMPLETED");
    const QString received = word(db, "MESSAGE_PURCHASE_RECEIVED");

    const Order orders[] = {
        {1,
         10,
         14,
         "S003",
         "T001",
         "CC-MNT",
         Fate::Completed,
         "Annual compressor service, both units.",
         {{"", "Compressor annual service visit", "JOB", 1, 860}}},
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
    };

    const QDate today = QDate::currentDate();
    QHash<int, int> sequence; // by year
    qlonglong grn = 0;
    for (const Order &o : orders) {
        QDate orderDate(today.year() - o.yearsBack, o.month, o.day);
        if (orderDate > today)
            orderDate = QDate(today.year(), 1, 1);
        const int year = orderDate.year();
        const QString no =
            Numbering::purchaseOrders().format(Numbering::purchaseOrderPrefix(year), ++sequence[year]);
        Money total;
        for (const Line &l : o.lines)
            total += (Money::fromDouble(l.qty) * Money::fromDouble(l.price)).rounded(2);
        const bool wasAuthorised = o.fate == Fate::Authorised || o.fate == Fate::Completed ||
                                   o.fate == Fate::CancelledAfterAuthorisation;
        const bool isCancelled = o.fate == Fate::Cancelled || o.fate == Fate::CancelledAfterAuthorisation;
        const QDate authorisedOn = orderDate.addDays(1);
        QString orderStatus = wasAuthorised ? authorised : notAuthorised;
        QString dStatus = o.fate == Fate::Completed ? completed : noDelivery;
        QString status = wasAuthorised ? active : QString();
        if (isCancelled)
            orderStatus = dStatus = status = cancelled;
        QString grnNo;
        if (o.fate == Fate::Completed)
            grnNo = QStringLiteral("%1").arg(++grn, 10, 10, QLatin1Char('0'));
        exec("INSERT INTO wo_PurchaseOrder (PONo, Status, Date, Time, Authby, OrderBy, ReqBy, Supplier, "
             "CostCenter, "
             "DCharges, TotalAmt, OrderDate, ExpDate, OrderStatus, DStatus, PayTerms, Notes, Authorise, "
             "DelTo, InvTo, "
             "POPD, CancelBy, CancelDate, GRNNo) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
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
              isCancelled ? DbTime::value(orderDate.addDays(2)) : none(),
              grnNo.isEmpty() ? none() : grnNo});
        for (const Line &l : o.lines) {
            const Money lineTotal = (Money::fromDouble(l.qty) * Money::fromDouble(l.price)).rounded(2);
            if (*l.part) {
                exec("INSERT INTO po_POInv (PONo, PartNo, PartDesc, Qty, UnitPrice, Disc, tax, TotalPrice, "
                     "UOM) "
                     "VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?)",
                     {no, QLatin1String(l.part), QLatin1String(l.description), l.qty, l.price,
                      lineTotal.toVariant(), QLatin1String(l.uom)});
                continue;
            }
            QSqlQuery q =
                execPositional(db,
                               QStringLiteral("INSERT INTO po_PODirect (POno, DirectDesc, Qty, UnitPrice, "
                                              "Disc, tax, TotalPrice, UOM) VALUES (?, ?, ?, ?, 0, 0, ?, ?)"),
                               {no, QLatin1String(l.description), l.qty, l.price, lineTotal.toVariant(),
                                QLatin1String(l.uom)});
            const QVariant id = q.lastInsertId();
            if (o.fate != Fate::Completed)
                continue;
            // The service was received in full a week after the order: its receipt row and hand quantity.
            exec("INSERT INTO dict_trans (PONO, Qty, POItemId, PartDesc, UnitPrice, DirectOrPart, RecDate, "
                 "Status, "
                 "InvoiceNo, InvoiceDate, PODR) VALUES (?, ?, ?, ?, ?, -1, ?, ?, ?, ?, 0)",
                 {no, l.qty, id, QLatin1String(l.description), l.price, DbTime::value(orderDate.addDays(7)),
                  received, QStringLiteral("INV-%1").arg(no), DbTime::value(orderDate.addDays(9))});
            exec("INSERT INTO po_HandQty (HandQty, PONo, POItemId, DirectOrPart) VALUES (?, ?, ?, -1)",
                 {l.qty, no, id});
        }
    }
}

} // namespace DemoDataPurchasing
