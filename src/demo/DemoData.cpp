/*
 * Fills a newly made database with a demo plant: departments, locations, asset categories, a
 * three-level asset tree, people, suppliers, stock parts with their movements, and nine work
 * orders with labour, issues, assignments and status history, after which the other demo modules
 * add their data. Writer inserts rows through one cached prepared statement per table and column
 * list. Store keeps each part's balance and moving average price in memory, so later issues,
 * returns and adjustments are priced at the average of that moment. Works writes orders through
 * both, so the stock must be received before any order is written. plant runs all of this in one
 * transaction; DemoData::fill then runs the purchasing receipts after that commit.
 */
#include "demo/DemoData.h"
#include "demo/DemoDataAssets.h"
#include "demo/DemoDataInventory.h"
#include "demo/DemoDataMasters.h"
#include "demo/DemoDataPM.h"
#include "demo/DemoDataPurchasing.h"
#include "demo/DemoDataRequests.h"
#include "demo/DemoDataWork.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QVariantList>
#include <memory>

namespace
{

// Inserts rows with one prepared statement per table and column list.
class Writer
{
public:
    explicit Writer(QSqlDatabase db) : m_db(db) {}

    // Every call with the same table and column list reuses one prepared INSERT, rebinding :p0 to
    // :pN-1 and executing again. The same columns in a different order make a second statement,
    // because the cache key keeps their order. On failure the thrown error's text starts with the
    // table name.
    void row(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // The two lists must pair up one to one; this is only checked in debug builds.
        Q_ASSERT(columns.size() == values.size());
        // For example, "dict_department|DepartmentNo,DepartmentDescription".
        const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
        // operator[] inserts an empty pointer on first use of a key, so !q marks a statement not
        // yet prepared, and assigning through the reference stores the new one in the hash.
        auto &q = m_statements[key];
        if (!q) {
            QStringList params;
            for (int i = 0; i < columns.size(); ++i)
                params << QStringLiteral(":p%1").arg(i);
            // The statement lives in the hash for as long as the Writer does.
            q = std::make_shared<QSqlQuery>(m_db);
            if (!q->prepare(
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))))
                throw DbError(q->lastError());
        }
        // Each execution binds every placeholder again, so no value is carried over from the
        // previous row.
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(QStringLiteral(":p%1").arg(i), values.at(i));
        if (!q->exec())
            throw DbError(QStringLiteral("%1: %2").arg(table, DbError::errorText(q->lastError())),
                          q->lastError());
    }

    // Unlike row, this prepares a new statement on every call and binds by position, for SQL
    // written with ? placeholders, such as the average-price update in Store::receive.
    void exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw DbError(q.lastError());
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw DbError(q.lastError());
    }

    // Returns the first column of the first row, or an invalid QVariant when the query returns no
    // rows.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw DbError(q.lastError());
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QSqlDatabase m_db;
    // Key: table name, '|' and the comma-joined column list; value: the statement prepared for
    // that key.
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
};

// Dates of the demo are counted back from the day the database is made, so lists look current.
QVariant daysAgo(int days, int hour = 8, int minute = 0)
{
    // daysAgo(3) is three days before today at 08:00. A negative count gives a future day, so
    // daysAgo(-3) is three days from now; Works uses this for dates required and planned dates.
    return DbTime::value(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute)));
}

QVariant money(double value)
{
    // Amounts go through Money and back, so each stored amount is what Money::fromDouble makes of
    // the plain double.
    return Money::fromDouble(value).toDouble();
}

void departments(Writer &w)
{
    const QStringList cols{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentDescription")};
    // These codes are what the locations, assets and people below give as their department.
    const char *rows[][2] = {{"MNT", "Maintenance"}, {"PRD", "Production"},       {"UTL", "Utilities"},
                             {"WHS", "Warehouse"},   {"QA", "Quality Assurance"}, {"ADM", "Administration"}};
    for (const auto &r : rows)
        w.row(QStringLiteral("dict_department"), cols, {r[0], r[1]});
}

void locations(Writer &w)
{
    const QStringList cols{QStringLiteral("LocationNo"), QStringLiteral("LocationDescription"),
                           QStringLiteral("deptno"), QStringLiteral("NotetoTech"),
                           QStringLiteral("LocCriticality")};
    // The note column is empty for several rows; those go in as null, not as an empty string.
    const char *rows[][5] = {
        {"L-BH", "Boiler House", "UTL", "Hot surfaces: wear gloves and face shield.", "High"},
        {"L-CH", "Compressor House", "UTL", "Hearing protection required.", "High"},
        {"L-WT", "Water Treatment", "UTL", "Chemicals stored on site; check the safety sheet.", "Medium"},
        {"L-P1", "Packing Line 1", "PRD", "Lock out the line at panel MCC-1 before work.", "High"},
        {"L-P2", "Packing Line 2", "PRD", "Lock out the line at panel MCC-2 before work.", "High"},
        {"L-MX", "Mixing Hall", "PRD", "", "High"},
        {"L-CS", "Cold Store", "WHS", "Temperature -18 C: work in pairs.", "Medium"},
        {"L-WH", "Main Warehouse", "WHS", "", "Low"},
        {"L-WS", "Maintenance Workshop", "MNT", "", "Low"},
        {"L-LAB", "Quality Laboratory", "QA", "Ask the lab supervisor before entering.", "Medium"},
        {"L-OF", "Office Block", "ADM", "", "Low"},
        {"L-YD", "Yard and Gatehouse", "ADM", "", "Low"},
    };
    for (const auto &r : rows)
        w.row(QStringLiteral("dict_location"), cols,
              {r[0], r[1], r[2], *r[3] ? QVariant(QString::fromUtf8(r[3])) : nullText(), r[4]});
}

void assetCategories(Writer &w)
{
    const QStringList cols{QStringLiteral("AssetCatCode"), QStringLiteral("AssetCategory")};
    const char *rows[][2] = {{"PUMP", "Pumps"},
                             {"MOTOR", "Electric motors"},
                             {"COMP", "Compressors"},
                             {"CONV", "Conveyors"},
                             {"BOIL", "Boilers"},
                             {"HVAC", "Air handling"},
                             {"ELEC", "Electrical panels"},
                             {"GEAR", "Gearboxes"},
                             {"LINE", "Production lines"},
                             {"VEH", "Vehicles"}};
    for (const auto &r : rows)
        w.row(QStringLiteral("dict_assetcategories"), cols, {r[0], r[1]});
}

// An empty parent marks a top-level asset. acquiredDaysAgo sets both the acquisition date and the
// depreciation below.
struct Asset {
    const char *number, *description, *location, *category, *department, *parent, *model, *serial, *maker;
    int acquiredDaysAgo;
    double price;
};

// Three levels: a plant unit, its machines, and their drives.
const Asset kAssets[] = {
    {"BLR-01", "Steam boiler 2 t/h", "L-BH", "BOIL", "UTL", "", "SB-2000", "B19-0412", "Thermaflow", 2900,
     86000},
    {"PMP-101", "Boiler feed pump A", "L-BH", "PUMP", "UTL", "BLR-01", "MultiStage 32-4", "P-55102",
     "Aquadyne", 2900, 4200},
    {"MTR-101", "Feed pump A motor 7.5 kW", "L-BH", "MOTOR", "UTL", "PMP-101", "IE3 132M", "M-88211",
     "Voltek", 2900, 900},
    {"PMP-102", "Boiler feed pump B", "L-BH", "PUMP", "UTL", "BLR-01", "MultiStage 32-4", "P-55103",
     "Aquadyne", 2900, 4200},
    {"MTR-102", "Feed pump B motor 7.5 kW", "L-BH", "MOTOR", "UTL", "PMP-102", "IE3 132M", "M-88212",
     "Voltek", 2900, 900},
    {"CMP-01", "Air compressor 55 kW", "L-CH", "COMP", "UTL", "", "SC-55", "C-7781", "Pneumax", 2100, 38000},
    {"MTR-201", "Compressor motor 55 kW", "L-CH", "MOTOR", "UTL", "CMP-01", "IE3 250M", "M-90155", "Voltek",
     2100, 5200},
    {"DRY-01", "Refrigerated air dryer", "L-CH", "HVAC", "UTL", "CMP-01", "RD-60", "D-3320", "Pneumax", 2100,
     6100},
    {"LN-1", "Packing line 1", "L-P1", "LINE", "PRD", "", "PL-400", "L1-2017", "Packwell", 2500, 410000},
    {"CNV-110", "Infeed conveyor line 1", "L-P1", "CONV", "PRD", "LN-1", "BC-600", "CV-1101", "Beltline",
     2500, 18000},
    {"GBX-111", "Infeed conveyor gearbox", "L-P1", "GEAR", "PRD", "CNV-110", "HG-40", "G-40711", "Gearon",
     2500, 2300},
    {"MTR-112", "Infeed conveyor motor 2.2 kW", "L-P1", "MOTOR", "PRD", "CNV-110", "IE3 100L", "M-71220",
     "Voltek", 2500, 450},
    {"FIL-120", "Filler line 1", "L-P1", "LINE", "PRD", "LN-1", "RF-24", "F-2412", "Packwell", 2500, 125000},
    {"LN-2", "Packing line 2", "L-P2", "LINE", "PRD", "", "PL-400", "L2-2020", "Packwell", 1400, 455000},
    {"CNV-210", "Infeed conveyor line 2", "L-P2", "CONV", "PRD", "LN-2", "BC-600", "CV-2101", "Beltline",
     1400, 19500},
    {"MTR-212", "Infeed conveyor motor 2.2 kW", "L-P2", "MOTOR", "PRD", "CNV-210", "IE3 100L", "M-71390",
     "Voltek", 1400, 470},
    {"MIX-01", "Batch mixer 2000 l", "L-MX", "LINE", "PRD", "", "BM-2000", "X-1180", "Mixtec", 3300, 96000},
    {"AHU-01", "Cold store air handler", "L-CS", "HVAC", "WHS", "", "AH-12", "H-5521", "Frigon", 1800, 27000},
    {"MCC-1", "Motor control centre 1", "L-P1", "ELEC", "MNT", "", "MCC-800", "E-0091", "Switchgear Co", 2500,
     31000},
    {"FLT-01", "Forklift truck 2.5 t", "L-WH", "VEH", "WHS", "", "FT-25E", "V-66310", "Liftmaster", 900,
     24000},
};

// Each parent in kAssets appears before its children.
void assets(Writer &w)
{
    const QStringList cols{
        QStringLiteral("AssetNumber"),  QStringLiteral("AssetDescription"), QStringLiteral("LocationNo"),
        QStringLiteral("AssetCatCode"), QStringLiteral("DepartmentNo"),     QStringLiteral("Parent"),
        QStringLiteral("ModelNumber"),  QStringLiteral("SerialNumber"),     QStringLiteral("Manufacturer"),
        QStringLiteral("DateAcquired"), QStringLiteral("PurchasePrice"),    QStringLiteral("CurrentValue"),
        QStringLiteral("Status"),       QStringLiteral("EstLife"),          QStringLiteral("Criticality")};
    // Criticality follows the category alone: boilers, compressors and lines are Critical,
    // everything else Medium, whatever the criticality of the location.
    const QStringList critical{QStringLiteral("BOIL"), QStringLiteral("COMP"), QStringLiteral("LINE")};
    for (const Asset &a : kAssets) {
        // Straight-line value over fifteen years, never below 10% of the price. BLR-01 was bought
        // 2900 days ago, which is 7.95 years, so it keeps 1 - 7.95/15 = 0.47 of 86000, about
        // 40447. An asset older than 13.5 years would stay at 10%.
        const double years = a.acquiredDaysAgo / 365.0;
        const double value = a.price * qMax(0.1, 1.0 - years / 15.0);
        w.row(QStringLiteral("base_assets"), cols,
              {a.number, a.description, a.location, a.category, a.department,
               *a.parent ? QVariant(QString::fromLatin1(a.parent)) : nullText(), a.model, a.serial, a.maker,
               daysAgo(a.acquiredDaysAgo, 0), money(a.price), money(value), 1 /* in service */, 15,
               critical.contains(QLatin1String(a.category)) ? QStringLiteral("Critical")
                                                            : QStringLiteral("Medium")});
    }
    // The links beside the Parent column: one row per parent and child.
    for (const Asset &a : kAssets)
        if (*a.parent)
            w.row(QStringLiteral("dict_assetsibling"), {QStringLiteral("AssetNo"), QStringLiteral("Sibling")},
                  {a.parent, a.number});
}

// rate is the normal hourly rate; ot1 to ot3 are the three overtime rates, about 1.5, 1.75 and 2
// times the normal rate for most people.
struct Person {
    const char *number, *name, *position, *department, *location, *category;
    double rate, ot1, ot2, ot3;
};

// Category "1" technicians (with labour rates), "2" requesters.
const Person kPeople[] = {
    {"T001", "Wang Lei", "Maintenance supervisor", "MNT", "L-WS", "1", 32, 48, 56, 64},
    {"T002", "Li Na", "Electrician", "MNT", "L-WS", "1", 26, 39, 45.5, 52},
    {"T003", "Zhang Wei", "Mechanical fitter", "MNT", "L-WS", "1", 25, 37.5, 43.75, 50},
    {"T004", "Chen Jie", "Mechanical fitter", "MNT", "L-WS", "1", 24, 36, 42, 48},
    {"T005", "Liu Yang", "Boiler operator", "UTL", "L-BH", "1", 23.5, 35.25, 41.13, 47},
    {"R001", "Zhao Min", "Line 1 shift leader", "PRD", "L-P1", "2", 0, 0, 0, 0},
    {"R002", "Sun Hui", "Line 2 shift leader", "PRD", "L-P2", "2", 0, 0, 0, 0},
    {"R003", "Huang Fang", "Warehouse manager", "WHS", "L-WH", "2", 0, 0, 0, 0},
    {"R004", "Zhou Qiang", "Quality manager", "QA", "L-LAB", "2", 0, 0, 0, 0},
};

void employees(Writer &w)
{
    // No passwords: only the administrator signs in until he gives the others one.
    const QStringList cols{QStringLiteral("EmployeeNO"),     QStringLiteral("FirstName"),
                           QStringLiteral("Positions"),      QStringLiteral("DepartmentNo"),
                           QStringLiteral("OfficeLocation"), QStringLiteral("Category"),
                           QStringLiteral("WorkPhone"),      QStringLiteral("Email"),
                           QStringLiteral("HourlySalary"),   QStringLiteral("OverTime1"),
                           QStringLiteral("OverTime2"),      QStringLiteral("OverTime3"),
                           QStringLiteral("UserID"),         QStringLiteral("Name")};
    // Extensions count up from 201 in list order, so the first person gets 555-01201, the second
    // 555-01202, and so on.
    int ext = 201;
    for (const Person &p : kPeople) {
        const QString number = QString::fromLatin1(p.number);
        w.row(QStringLiteral("base_employees"), cols,
              {number, p.name, p.position, p.department, p.location, p.category,
               QStringLiteral("555-01%1").arg(ext++), number.toLower() + QStringLiteral("@plant.example"),
               money(p.rate), money(p.ot1), money(p.ot2), money(p.ot3), number, p.name});
    }
}

void suppliers(Writer &w)
{
    const QStringList cols{
        QStringLiteral("SupplierNo"),   QStringLiteral("SupplierName"), QStringLiteral("ContactName"),
        QStringLiteral("ContactTitle"), QStringLiteral("Address"),      QStringLiteral("City"),
        QStringLiteral("PostalCode"),   QStringLiteral("Country"),      QStringLiteral("PhoneNumber"),
        QStringLiteral("FaxNumber"),    QStringLiteral("Services"),     QStringLiteral("Email")};
    const char *rows[][12] = {
        {"S001", "Eastern Bearings Ltd", "Ma Jun", "Sales engineer", "18 Harbour Road", "Ningbo", "315000",
         "China", "0574-5550101", "0574-5550102", "Bearings, seals, power transmission", "sales@eb.example"},
        {"S002", "Voltek Motors", "Anna Berg", "Account manager", "4 Industrial Park", "Suzhou", "215000",
         "China", "0512-5550201", "", "Electric motors, rewinding", "orders@voltek.example"},
        {"S003", "Pneumax Service", "Guo Tao", "Service manager", "77 East Avenue", "Shanghai", "200000",
         "China", "021-5550301", "021-5550302", "Compressor service kits and oils",
         "service@pneumax.example"},
        {"S004", "City Industrial Supply", "Xu Li", "Counter sales", "9 Market Street", "Hangzhou", "310000",
         "China", "0571-5550401", "", "Fasteners, tools, consumables", "counter@cis.example"},
    };
    for (const auto &r : rows) {
        QVariantList values;
        // Every empty field, such as a missing fax number, is stored as null.
        for (const char *v : r)
            values << (*v ? QVariant(QString::fromUtf8(v)) : nullText());
        w.row(QStringLiteral("dict_suppliers"), cols, values);
    }
}

// minimum, reorder and maximum go to the Minimun, MinLevel and MaxLevel columns, and standardPrice
// goes to Price2. The bin is also the part's location code.
struct Part {
    const char *number, *description, *uom, *bin;
    double minimum, reorder, maximum, standardPrice;
    int leadDays;
};

const Part kParts[] = {
    {"BRG-6205", "Ball bearing 6205-2RS", "EA", "A-01-1", 4, 6, 20, 6.80, 7},
    {"BRG-6308", "Ball bearing 6308-2Z", "EA", "A-01-2", 2, 4, 10, 18.50, 7},
    {"SEAL-32", "Mechanical seal 32 mm", "EA", "A-02-1", 1, 2, 4, 145.00, 21},
    {"BELT-B52", "V-belt B52", "EA", "A-03-1", 4, 6, 12, 9.40, 5},
    {"OIL-CMP46", "Compressor oil ISO 46, 20 l", "PAIL", "B-01-1", 1, 2, 6, 118.00, 10},
    {"FLT-AIR55", "Air filter element SC-55", "EA", "B-02-1", 1, 2, 4, 64.00, 14},
    {"GRS-EP2", "Grease EP2, 400 g cartridge", "EA", "B-03-1", 6, 10, 40, 4.90, 3},
    {"FUSE-32A", "Fuse gG 32 A", "EA", "C-01-1", 10, 15, 50, 1.75, 3},
    {"CNT-9A", "Contactor 9 A 230 V coil", "EA", "C-01-2", 2, 3, 8, 27.60, 10},
    {"GSK-DN50", "Gasket DN50 PN16", "EA", "A-04-1", 10, 15, 60, 1.20, 5},
};

struct Movement {
    const char *part;
    double qty;
};

// The plant's stock: receipts first (they set the average price), then the other movements at
// the average price of the day.
class Store
{
public:
    // Holds a reference to the Writer, so the Writer must outlive the Store.
    explicit Store(Writer &w) : m_w(w) {}

    void parts()
    {
        // Each bin in kParts is different, so every part gets its own location row, written before
        // the parts that name it.
        for (const Part &p : kParts)
            m_w.row(QStringLiteral("dict_partlocation"), {QStringLiteral("PartLocNo")}, {p.bin});
        const QStringList cols{QStringLiteral("StockNo"),  QStringLiteral("StockDescription"),
                               QStringLiteral("UOM"),      QStringLiteral("Status"),
                               QStringLiteral("Location"), QStringLiteral("Minimun"),
                               QStringLiteral("MinLevel"), QStringLiteral("MaxLevel"),
                               QStringLiteral("Price2"),   QStringLiteral("LeadTime")};
        for (const Part &p : kParts)
            m_w.row(QStringLiteral("base_stockcode"), cols,
                    {p.number, p.description, p.uom, QStringLiteral("A"), p.bin, p.minimum, p.reorder,
                     p.maximum, money(p.standardPrice), p.leadDays});
    }

    // Writes the receipt row, then updates the running average. Example: BRG-6205 first receives
    // 20 at 6.50; the balance is 0, so the average becomes 130/20 = 6.50. A later 10 at 7.10 gives
    // (20 x 6.50 + 10 x 7.10) / 30 = 6.70.
    void receive(const char *part, int daysBack, const char *supplier, double qty, double price)
    {
        const QString key = QString::fromLatin1(part);
        const double balance = m_balance.value(key);
        const double average = m_average.value(key);
        m_w.row(QStringLiteral("wo_receive"),
                {QStringLiteral("Stockcode"), QStringLiteral("Date"), QStringLiteral("Vendor"),
                 QStringLiteral("QtyRec"), QStringLiteral("Price1"), QStringLiteral("remarks")},
                {part, daysAgo(daysBack, 10), supplier, qty, money(price), QStringLiteral("Stock delivery")});
        // The average price is kept to two decimals, as receipts write it.
        const double next = balance + qty == 0 ? price : (balance * average + qty * price) / (balance + qty);
        // Rounds to cents: 6.7033 becomes 6.70.
        m_average[key] = qRound(next * 100) / 100.0;
        m_balance[key] = balance + qty;
        // After each receipt base_stockcode.AvgPrice holds the average that receipt produced, so
        // the last receipt of a part decides the stored value.
        m_w.exec(QStringLiteral("UPDATE base_stockcode SET AvgPrice = ? WHERE StockNo = ?"),
                 {m_average[key], key});
    }

    // Returns 0 for a part that has never been received, because QHash::value gives a default
    // double.
    double averagePrice(const char *part) const { return m_average.value(QString::fromLatin1(part)); }

    // Parts issued to a work order; returns their cost.
    double issue(const char *part, int daysBack, const QString &workOrder, const char *dept, double qty)
    {
        const QString key = QString::fromLatin1(part);
        // An issue is priced at the current average and leaves the average unchanged, so parts
        // issued between two receipts cost the same.
        const double price = m_average.value(key);
        m_w.row(QStringLiteral("wo_issue"),
                {QStringLiteral("StockNo"), QStringLiteral("DateIssue"), QStringLiteral("WONo"),
                 QStringLiteral("Dept"), QStringLiteral("QtyIssue"), QStringLiteral("Price3"),
                 QStringLiteral("Remarks")},
                {part, daysAgo(daysBack, 9), textOrNull(workOrder), dept, qty, money(price), nullText()});
        m_balance[key] -= qty;
        // The cost returned is the quantity times the average price; Works adds up its part cost
        // itself from averagePrice, which gives the same figure.
        return qty * price;
    }

    double returnToStock(const char *part, int daysBack, const QString &workOrder, const char *dept,
                         double qty)
    {
        const QString key = QString::fromLatin1(part);
        // Returns are also credited at the current average, not at the price they were issued at,
        // and the balance grows by the quantity returned.
        const double price = m_average.value(key);
        m_w.row(
            QStringLiteral("wo_return"),
            {QStringLiteral("StockNo"), QStringLiteral("Date"), QStringLiteral("Qty"),
             QStringLiteral("RetPrice"), QStringLiteral("Dept"), QStringLiteral("Comment"),
             QStringLiteral("WONo")},
            {part, daysAgo(daysBack, 15), qty, money(price), dept, QStringLiteral("Not used"), workOrder});
        m_balance[key] += qty;
        return qty * price;
    }

    // qty is signed: a negative count lowers the balance and a positive one raises it. The
    // adjustment is priced at the current average, and the average itself stays the same.
    void adjust(const char *part, int daysBack, const char *person, double qty, const char *comment)
    {
        const QString key = QString::fromLatin1(part);
        m_w.row(QStringLiteral("wo_adjustment"),
                {QStringLiteral("StockNo"), QStringLiteral("Date"), QStringLiteral("Person"),
                 QStringLiteral("Comment"), QStringLiteral("QtyAdj"), QStringLiteral("Price4")},
                {part, daysAgo(daysBack, 16), person, comment, qty, money(m_average.value(key))});
        m_balance[key] += qty;
    }

    void openingStock()
    {
        // All first receipts are dated 200 days back, so they come before every later movement,
        // and each part has an average before anything is issued.
        receive("BRG-6205", 200, "S001", 20, 6.50);
        receive("BRG-6308", 200, "S001", 8, 18.00);
        receive("SEAL-32", 200, "S001", 3, 140.00);
        receive("BELT-B52", 200, "S001", 12, 9.20);
        receive("OIL-CMP46", 200, "S003", 4, 115.00);
        receive("FLT-AIR55", 200, "S003", 3, 62.00);
        receive("GRS-EP2", 200, "S004", 40, 4.70);
        receive("FUSE-32A", 200, "S004", 50, 1.70);
        receive("CNT-9A", 200, "S002", 6, 27.00);
        receive("GSK-DN50", 200, "S004", 60, 1.15);
        // Later deliveries at new prices move the average.
        receive("BRG-6205", 60, "S001", 10, 7.10);
        // SEAL-32 moves from 140.00 to (3 x 140 + 2 x 150) / 5 = 144.00.
        receive("SEAL-32", 60, "S001", 2, 150.00);
        receive("OIL-CMP46", 45, "S003", 2, 121.00);
        receive("CNT-9A", 30, "S002", 2, 28.40);
        adjust("GSK-DN50", 20, "T001", -2, "Stock count: two damaged");
        adjust("GRS-EP2", 20, "T001", 3, "Stock count: found in workshop");
        // The department's own use, without a work order.
        issue("FUSE-32A", 15, QString(), "PRD", 6); // no work order
    }

private:
    Writer &m_w;
    // Quantity on hand per part number, changed by every movement.
    QHash<QString, double> m_balance;
    // Moving average price per part number, rounded to cents and changed only by receive.
    QHash<QString, double> m_average;
};

// Hours worked at the normal rate and at the first overtime rate.
struct Labour {
    const char *employee;
    double normal, ot1;
};

struct WorkOrder {
    const char *asset, *location, *requester, *employee, *problem;
    int status;   // 1 open, 2 closed, 3 cancelled, 4 waiting for parts, 7 in progress
    int workType; // 1 breakdown, 2 preventive, 3 corrective, 4 inspection
    int trade;    // 1 mechanical, 2 electrical, 5 HVAC, 6 general
    int priority; // 1 normal, 2 high, 3 urgent
    int receivedDaysAgo, startDaysAgo, endDaysAgo; // -1: not yet
    const char *action;
    QVector<Labour> labour;
    QVector<Movement> issues;
};

class Works
{
public:
    Works(Writer &w, Store &store) : m_w(w), m_store(store) {}

    void orders()
    {
        // The position in this list gives each order its number, and the return after the loop
        // names order 0000000002, the compressor motor bearing job. Moving that entry would attach
        // the return to another order.
        const QVector<WorkOrder> orders = {
            {"PMP-101",
             "L-BH",
             "T005",
             "T003",
             "Feed pump A leaking at the mechanical seal",
             2,
             1,
             1,
             2,
             40,
             39,
             38,
             "Replaced the mechanical seal and the casing gasket; tested at full load.",
             {{"T003", 6, 2}, {"T005", 2, 0}},
             {{"SEAL-32", 1}, {"GSK-DN50", 2}}},
            {"MTR-201",
             "L-CH",
             "T005",
             "T002",
             "Compressor motor bearing noise on the drive end",
             2,
             3,
             1,
             1,
             33,
             32,
             32,
             "Replaced both motor bearings, greased, checked alignment.",
             {{"T002", 4, 0}, {"T003", 4, 0}},
             {{"BRG-6308", 3}, {"GRS-EP2", 2}}},
            {"CMP-01",
             "L-CH",
             "T001",
             "T004",
             "Quarterly compressor service: oil and air filter",
             2,
             2,
             1,
             1,
             25,
             24,
             24,
             "Changed oil and air filter element; no leaks.",
             {{"T004", 3, 0}},
             {{"FLT-AIR55", 1}, {"OIL-CMP46", 1}}},
            {"CNV-210",
             "L-P2",
             "R002",
             "",
             "Infeed belt running off to the left",
             3,
             3,
             1,
             1,
             18,
             -1,
             -1,
             "",
             {},
             {}},
            {"GBX-111",
             "L-P1",
             "R001",
             "T003",
             "Oil leak at the gearbox output shaft",
             7,
             3,
             1,
             2,
             6,
             3,
             -1,
             "",
             {},
             {{"GRS-EP2", 2}}},
            {"AHU-01",
             "L-CS",
             "R003",
             "T002",
             "Cold store temperature alarm at night",
             1,
             1,
             5,
             3,
             2,
             -1,
             -1,
             "",
             {},
             {}},
            {"MCC-1",
             "L-P1",
             "R001",
             "T002",
             "Contactor chatter on the conveyor starter",
             4,
             3,
             2,
             2,
             4,
             -1,
             -1,
             "",
             {},
             {}},
            {"FLT-01", "L-WH", "R003", "", "Forklift horn does not work", 1, 3, 6, 4, 1, -1, -1, "", {}, {}},
            {"BLR-01",
             "L-BH",
             "T005",
             "T005",
             "Monthly boiler inspection",
             1,
             4,
             1,
             1,
             0,
             -1,
             -1,
             "",
             {},
             {}},
        };
        // Numbers are ten digits with leading zeros: the first order is 0000000001.
        int number = 0;
        for (const WorkOrder &o : orders)
            write(QStringLiteral("%1").arg(++number, 10, 10, QLatin1Char('0')), o);
        // One part came back unused from the bearing job.
        m_store.returnToStock("BRG-6308", 31, QStringLiteral("0000000002"), "MNT", 1);
    }

private:
    // Works out the labour and part costs, writes the order row, then writes its labour, issues,
    // assignments and status history, all of which name the order number.
    void write(const QString &no, const WorkOrder &o)
    {
        const bool started = o.startDaysAgo >= 0;
        const bool finished = o.endDaysAgo >= 0;
        // Costs first: the order row comes before the rows that refer to it.
        double labourCost = 0;
        for (const Labour &l : o.labour) {
            const auto rates = rateOf(l.employee);
            // First order: the fitter works 6 normal hours at 25 and 2 overtime hours at 37.50
            // (225), and the boiler operator 2 hours at 23.50 (47), so the labour cost is 272.
            labourCost += l.normal * rates.first + l.ot1 * rates.second;
        }
        double partCost = 0;
        for (const Movement &m : o.issues)
            partCost += m.qty * m_store.averagePrice(m.part);
        // Unassigned orders, empty actions and closed-by for orders not yet closed are written as
        // a null string. Dates not yet reached are written as DbTime::value of an invalid
        // QDateTime.
        const QVariant none = QVariant(QMetaType::fromType<QString>());
        const QVariant noDate = DbTime::value(QDateTime());
        m_w.row(QStringLiteral("base_workorders"),
                {QStringLiteral("WorkorderNo"),  QStringLiteral("RequestorNo"),
                 QStringLiteral("EmployeeNo"),   QStringLiteral("AssetNo"),
                 QStringLiteral("LocationNo"),   QStringLiteral("ProblemDescription"),
                 QStringLiteral("DateReceived"), QStringLiteral("DateRequired"),
                 QStringLiteral("EstDateStart"), QStringLiteral("EstDateEnd"),
                 QStringLiteral("ActDateStart"), QStringLiteral("ActDateEnd"),
                 QStringLiteral("ActionTaken"),  QStringLiteral("WorkType"),
                 QStringLiteral("WorkStatus"),   QStringLiteral("WorkPriority"),
                 QStringLiteral("WOLaborCost"),  QStringLiteral("WOPartCost"),
                 QStringLiteral("WODICost"),     QStringLiteral("WOCost"),
                 QStringLiteral("WOcloseby"),    QStringLiteral("EstDuration"),
                 QStringLiteral("WOTrade")},
                {no,
                 o.requester,
                 *o.employee ? QVariant(QString::fromLatin1(o.employee)) : none,
                 o.asset,
                 o.location,
                 o.problem,
                 daysAgo(o.receivedDaysAgo, 7, 30),
                 daysAgo(o.receivedDaysAgo - 3, 17),
                 daysAgo(o.receivedDaysAgo - 1, 8),
                 daysAgo(o.receivedDaysAgo - 1, 16),
                 started ? daysAgo(o.startDaysAgo, 8) : noDate,
                 finished ? daysAgo(o.endDaysAgo, 17) : noDate,
                 *o.action ? QVariant(QString::fromLatin1(o.action)) : none,
                 o.workType,
                 o.status,
                 o.priority,
                 money(labourCost),
                 money(partCost),
                 money(0),
                 money(labourCost + partCost),
                 o.status == 2 ? QVariant(QStringLiteral("T001")) : none,
                 8,
                 o.trade});
        // In the list above only the three closed orders carry labour, and they have both a start
        // and an end day.
        for (const Labour &l : o.labour) {
            const auto rates = rateOf(l.employee);
            m_w.row(QStringLiteral("base_workorderlabor"),
                    {QStringLiteral("WorkorderNo"), QStringLiteral("EmployeeNo"), QStringLiteral("StartDate"),
                     QStringLiteral("EndDate"), QStringLiteral("Comment"), QStringLiteral("HourlySalary"),
                     QStringLiteral("OverTime1"), QStringLiteral("OverTime2"), QStringLiteral("OverTime3"),
                     QStringLiteral("TotHour"), QStringLiteral("TotCost")},
                    {no, l.employee, daysAgo(o.startDaysAgo, 8), daysAgo(o.endDaysAgo, 17), nullText(),
                     l.normal, l.ot1, 0, 0, l.normal + l.ot1,
                     money(l.normal * rates.first + l.ot1 * rates.second)});
        }
        for (const Movement &m : o.issues)
            m_store.issue(m.part, qMax(o.startDaysAgo, 0), no, "MNT", m.qty);
        for (const Labour &l : o.labour)
            m_w.row(QStringLiteral("wo_assignto"),
                    {QStringLiteral("WONo"), QStringLiteral("EmpNo"), QStringLiteral("StartDate"),
                     QStringLiteral("EndDate")},
                    {no, l.employee, daysAgo(o.startDaysAgo, 8), daysAgo(o.endDaysAgo, 17)});
        // An order with an assignee but no labour gets a single assignment with no end date, and a
        // start date only once it has started. Orders with no assignee get no assignment row.
        if (o.labour.isEmpty() && *o.employee)
            m_w.row(QStringLiteral("wo_assignto"),
                    {QStringLiteral("WONo"), QStringLiteral("EmpNo"), QStringLiteral("StartDate"),
                     QStringLiteral("EndDate")},
                    {no, o.employee, started ? daysAgo(o.startDaysAgo, 8) : noDate, noDate});
        // Status history: raised as 1, then the way the order went.
        history(no, 1, o.receivedDaysAgo, o.requester);
        if (o.status == 7 || o.status == 2)
            history(no, 7, o.startDaysAgo, "T001");
        if (o.status == 4)
            history(no, 4, o.receivedDaysAgo - 1, "T002");
        if (o.status == 2)
            history(no, 2, o.endDaysAgo, "T001");
        if (o.status == 3) {
            // The cancellation is dated the day after receipt, at midnight.
            history(no, 3, o.receivedDaysAgo - 1, "T001");
            m_w.row(QStringLiteral("wo_wocancel"),
                    {QStringLiteral("CLWONo"), QStringLiteral("CLEmpNo"), QStringLiteral("CLDate")},
                    {no, QStringLiteral("T001"), daysAgo(o.receivedDaysAgo - 1, 0)});
        }
    }

    // Identifier: an eight-digit sequence and the two-digit year; DT holds the date only.
    void history(const QString &no, int status, int daysBack, const char *employee)
    {
        // The year digits come from the day of the entry, so an entry dated last year gets last
        // year's two digits.
        const QDate day = QDate::currentDate().addDays(-daysBack);
        // The twelfth entry on a day whose year ends in 07 gets 0000001207. The sequence counts
        // every entry this Works object writes, across all orders.
        const QString id = QStringLiteral("%1%2")
                               .arg(++m_auditSequence, 8, 10, QLatin1Char('0'))
                               .arg(day.year() % 100, 2, 10, QLatin1Char('0'));
        m_w.row(QStringLiteral("wo_wostatusaudit"),
                {QStringLiteral("ID"), QStringLiteral("WONo"), QStringLiteral("WOStatus"),
                 QStringLiteral("DT"), QStringLiteral("EmpNo")},
                {id, no, status, DbTime::value(day), employee});
    }

    // Looks the person up in kPeople and returns the normal and first overtime rates. An unknown
    // number gives zeros, so that labour costs nothing.
    std::pair<double, double> rateOf(const char *employee) const
    {
        for (const Person &p : kPeople)
            if (qstrcmp(p.number, employee) == 0)
                return {p.rate, p.ot1};
        return {0, 0};
    }

    Writer &m_w;
    Store &m_store;
    // Advanced by history before each status entry is written, so the first entry is number 1.
    int m_auditSequence = 0;
};

// Everything but the goods received, in one transaction.
void plant(QSqlDatabase db)
{
    // Nothing is committed until the last line; if any step throws, commit is never reached.
    TransactionGuard tx(db);
    Writer w(db);
    departments(w);
    locations(w);
    assetCategories(w);
    assets(w);
    employees(w);
    suppliers(w);
    // The store is filled before Works runs, because order costs and issues read the part averages
    // it builds up.
    Store store(w);
    store.parts();
    store.openingStock();
    Works works(w, store);
    works.orders();
    DemoDataMasters::fill(db);
    DemoDataAssets::fill(db);
    DemoDataWork::fill(db);
    DemoDataInventory::fill(db);
    DemoDataPM::fill(db);
    DemoDataRequests::fill(db);
    DemoDataPurchasing::fill(db);
    DemoDataMasters::closedRepairCauses(db);
    tx.commit();
}

} // namespace

namespace DemoData
{

void fill(QSqlDatabase db)
{
    // The receipts run only after plant has committed its transaction, because each receiving
    // operation opens its own.
    plant(db);
    // Receipts go through the receiving service, whose operations each open their own transaction.
    DemoDataPurchasing::receive(db);
}

} // namespace DemoData
