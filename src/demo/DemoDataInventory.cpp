#include "demo/DemoDataInventory.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/YesNo.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>
#include <cmath>

namespace
{

// Dates are counted back from the day the database is made, so the lists look current.
QVariant daysAgo(int days, int hour)
{
    return DbTime::value(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)));
}

struct Family {
    const char *group, *pattern, *maker;
};

const Family kFamilies[] = {
    {"Bearings", "BRG-%", "SKF-type, metric series"},   {"Seals", "SEAL-%", "Eastern Bearings"},
    {"Belts", "BELT-%", "Classic wrapped V-belts"},     {"Lubricants", "OIL-%", "Pneumax"},
    {"Lubricants", "GRS-%", "Lithium EP grease"},       {"Filters", "FLT-%", "Pneumax"},
    {"Electrical", "FUSE-%", "Low-voltage switchgear"}, {"Electrical", "CNT-%", "Low-voltage switchgear"},
    {"Gaskets", "GSK-%", "Non-asbestos fibre"},
};

struct NewPart {
    const char *number, *description, *uom, *group, *bin;
    double minLevel, reorder, maxLevel, standardPrice;
    bool allowNegative;
    const char *supplier;
    double received, price; // one delivery 90 days ago
    double issued;          // to Production over the last weeks
    double returned, adjusted;
};

// Balances after the movements: BRG-6206 1 (at its minimum: high priority), BELT-B60 5 and
// CBL-NYM3 30 (at or under the reorder level: normal), FLT-OIL20 5 (well stocked), LUB-SPRAY 0
// (allowed to go negative, no levels: never proposed).
const NewPart kNewParts[] = {
    {"BRG-6206", "Ball bearing 6206-2RS", "EA", "Bearings", "A-01-1", 2, 4, 12, 8.30, false, "S001", 6, 8.10,
     5, 0, 0},
    {"BELT-B60", "V-belt B60", "EA", "Belts", "A-03-1", 2, 5, 12, 10.20, false, "S001", 8, 10.00, 4, 1, 0},
    {"CBL-NYM3", "Cable 3 x 2.5 mm2", "M", "Electrical", "C-02-1", 20, 50, 200, 2.10, false, "S004", 100,
     1.95, 70, 0, 0},
    {"FLT-OIL20", "Oil filter element OF-20", "EA", "Filters", "B-02-1", 1, 3, 6, 22.00, false, "S003", 6,
     21.50, 0, 0, -1},
    {"LUB-SPRAY", "Penetrating oil spray 400 ml", "CAN", "Lubricants", "B-03-1", 0, 0, 0, 3.60, true, "S004",
     6, 3.40, 6, 0, 0},
};

} // namespace

namespace DemoDataInventory
{

void fill(QSqlDatabase db)
{
    for (const char *group : {"Bearings", "Seals", "Belts", "Lubricants", "Filters", "Electrical", "Gaskets"})
        execPositional(db, QStringLiteral("INSERT INTO dict_attrgroup (Attr) VALUES (?)"),
                       {QString::fromLatin1(group)});
    execPositional(db, QStringLiteral("INSERT INTO dict_partlocation (PartLocNo) VALUES (?)"),
                   {QStringLiteral("C-02-1")});

    // The basic parts carry their critical minimum and reorder point the wrong way round (minimum
    // above the reorder point, so no part could ever be of normal priority); put them in order.
    execPositional(db, QStringLiteral("UPDATE base_stockcode SET MinLevel = Minimun, Minimun = MinLevel "
                                      "WHERE MinLevel > Minimun"));
    for (const Family &f : kFamilies)
        execPositional(
            db,
            QStringLiteral("UPDATE base_stockcode SET AttrGroup = ?, Manufacturer = ? WHERE StockNo LIKE ?"),
            {QString::fromLatin1(f.group), QString::fromLatin1(f.maker), QString::fromLatin1(f.pattern)});
    execPositional(db, QStringLiteral("UPDATE base_stockcode SET AN = ? WHERE AN IS NULL"),
                   {yesNoValue(false)});
    execPositional(db, QStringLiteral("UPDATE base_stockcode SET Specification = ? WHERE StockNo = ?"),
                   {QStringLiteral("Deep groove, 25 x 52 x 15 mm, two rubber seals, C3 clearance."),
                    QStringLiteral("BRG-6205")});

    for (const NewPart &p : kNewParts) {
        const QString no = QString::fromLatin1(p.number);
        execPositional(
            db,
            QStringLiteral("INSERT INTO base_stockcode (StockNo, StockDescription, UOM, AttrGroup, Location, "
                           "Status, MinLevel, Minimun, MaxLevel, Price2, AvgPrice, AN, LeadTime) "
                           "VALUES (?, ?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, 7)"),
            {no, QString::fromLatin1(p.description), QString::fromLatin1(p.uom), QString::fromLatin1(p.group),
             QString::fromLatin1(p.bin), p.minLevel, p.reorder, p.maxLevel, p.standardPrice, p.price,
             yesNoValue(p.allowNegative)});
        execPositional(
            db,
            QStringLiteral("INSERT INTO wo_receive (Stockcode, Date, Vendor, QtyRec, Price1, remarks) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {no, daysAgo(90, 10), QString::fromLatin1(p.supplier), p.received, p.price,
             QStringLiteral("Stock delivery")});
        // Issues a few at a time, as the line used them, spread over the last 60 days (never after
        // today, however many lots there are).
        const int lots = qMax(1, int(std::ceil(p.issued / 2)));
        double left = p.issued;
        for (int lot = 0; left > 0; ++lot) {
            const int days = 60 - lot * 59 / lots;
            const double qty = left > 2 ? 2 : left;
            execPositional(
                db,
                QStringLiteral("INSERT INTO wo_issue (StockNo, DateIssue, Dept, QtyIssue, Price3, Remarks) "
                               "VALUES (?, ?, 'PRD', ?, ?, ?)"),
                {no, daysAgo(days, 9), qty, p.price, QStringLiteral("Line use")});
            left -= qty;
        }
        if (p.returned != 0)
            execPositional(
                db,
                QStringLiteral("INSERT INTO wo_return (StockNo, Date, Qty, RetPrice, Dept, Comment) "
                               "VALUES (?, ?, ?, ?, 'PRD', ?)"),
                {no, daysAgo(20, 15), p.returned, p.price, QStringLiteral("Not used")});
        if (p.adjusted != 0)
            execPositional(
                db,
                QStringLiteral("INSERT INTO wo_adjustment (StockNo, Date, Person, Comment, QtyAdj, Price4) "
                               "VALUES (?, ?, 'T001', ?, ?, ?)"),
                {no, daysAgo(10, 16), QStringLiteral("Stock count: one damaged"), p.adjusted, p.price});
    }
}

} // namespace DemoDataInventory
