// generate-plant: a new karv database holding a large plant (locations, an asset hierarchy, people,
// years of work orders with their status history, PM schedules with tasks, parts and their stock
// movements), for measuring the program on realistic volumes. Rows go in with multi-row INSERT
// statements, prepared once per table, in one transaction; the same seed gives the same plant.
#include "GeneratePlant.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Money.h"
#include "data/Settings.h"
#include "data/TableCatalogue.h"
#include "data/TransactionGuard.h"
#include "data/YesNo.h"
#include "data/schema/NewDatabase.h"
#include "data/schema/Schema.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

namespace
{

// Printed by generatePlant when --help or -h appears anywhere in the arguments. The bracketed
// defaults are those of PlantSize, and parse applies --scale to them before any explicit size.
const char *const kUsage =
    "Usage:\n"
    "  karv-admin generate-plant [SIZES] [--seed N] [--admin-password-file F] PATH\n"
    "  karv-admin generate-plant [SIZES] [--seed N] [--admin-password-file F]\n"
    "                            --postgres --host H --port P --database D --user U [--password-file F]\n"
    "                            [--force]\n"
    "\n"
    "Makes a new database (as create-db does) and fills it with a large generated plant for the\n"
    "benchmarks. SIZES (defaults in brackets):\n"
    "  --locations N [2000]  --assets N [100000]  --employees N [5000]  --workorders N [1000000]\n"
    "  --schedules N [20000]  --parts N [20000]  --movements N [2000000]\n"
    "  --purchaseorders N [100000]  --meters N [10000]\n"
    "  --scale F             multiplies every default (0.01 gives a plant a hundredth the size)\n"
    "Assets hang in hierarchies up to four levels under their locations; work orders span ten\n"
    "years up to today with their status history; schedules are of all five kinds, with tasks,\n"
    "task steps and extra tasks; purchase orders span the same years in every state, with lines of\n"
    "both kinds and their receipts; meters of both types on a tenth of the assets with a year of\n"
    "readings, about half of them with a pending reading for meter generation. The same --seed\n"
    "(default 1) gives the same plant.\n"
    "The administrator password is the first line of --admin-password-file or of standard input.\n"
    "The PostgreSQL database must be empty; its password comes from PGPASSWORD or --password-file.\n"
    "One whose making never finished (a generate-plant or create-db that was stopped) is refused;\n"
    "--force drops the tables karv made there and starts over. A finished karv database is never\n"
    "emptied.\n"
    "Exit status: 0 done, 1 database error, 2 usage, 3 refused.\n";

// Thrown for anything wrong with the command line or the administrator password. generatePlant
// prints its text and returns 2.
struct UsageError {
    QString text;
};

// Row counts per part of the plant, held as qint64 so large scaled or explicit counts fit. parse
// requires at least one location, employee and part, and caps work and purchase orders.
struct PlantSize {
    qint64 locations = 2000;
    qint64 assets = 100000;
    qint64 employees = 5000;
    qint64 workorders = 1000000;
    qint64 schedules = 20000;
    qint64 parts = 20000;
    qint64 movements = 2000000;
    qint64 purchaseOrders = 100000;
    qint64 meters = 10000;
};

// ------------------------------------------------------------------------------------------ writing

// Rows of one table written as multi-row INSERT statements: a full batch goes out through one
// statement prepared once; the rest at the end through a second one. A table whose rows refer to
// another's (a child) holds its rows until the parent rows they refer to are written.
class Bulk
{
public:
    // Rows per statement follow from the values a statement may bind. At 30,000 values a
    // five-column table would take 6,000 rows, which is clamped to 500. With the SQLite setting of
    // 1,000 values, a 24-column table takes 41 rows. The lower clamp keeps at least one row even
    // for a table wider than the limit.
    Bulk(QSqlDatabase db, QString table, QStringList columns)
        : m_db(db), m_table(std::move(table)), m_columns(std::move(columns))
    {
        m_batch = int(std::clamp<qsizetype>(valuesPerStatement() / m_columns.size(), 1, 500));
        m_values.reserve(m_batch * m_columns.size());
    }

    // Bound values per statement. Both engines accept 32,766; but binding through the SQLite driver
    // looks each placeholder up among all of them, so there a statement is best kept small.
    static int &valuesPerStatement()
    {
        // One value shared by every Bulk and read only in the constructor. generateSqlite and
        // generatePostgres therefore set it before any Bulk is made.
        static int values = 30000;
        return values;
    }
    // Not copyable: a parent keeps raw pointers to its children, and m_full holds a statement
    // prepared for this table.
    Bulk(const Bulk &) = delete;
    Bulk &operator=(const Bulk &) = delete;

    // Rows of this table go out only after the parent's rows added before them.
    void after(Bulk &parent)
    {
        // Once held, add never sends by itself. Full batches go out when the parent writes a
        // batch, and the remainder only from the parent's flush. Only the parent's flush needs
        // calling, and every use here keeps parent and child in one scope.
        m_held = true;
        parent.m_children << this;
    }

    void add(std::initializer_list<QVariant> values)
    {
        // Each row must give one value per column, in the constructor's column order. Values are
        // kept flat, row after row.
        Q_ASSERT(qsizetype(values.size()) == m_columns.size());
        for (const QVariant &v : values)
            m_values.append(v);
        ++m_pending;
        // A table that is not held writes as soon as a batch is full, so it never keeps a full
        // batch waiting.
        if (!m_held && m_pending >= m_batch)
            sendFullBatches();
    }

    // Writes every row still held (the parents' first).
    void flush()
    {
        // Full batches go first, through the prepared m_full. The remainder then goes through a
        // statement prepared for exactly that many rows, and each child flushes last. By the time
        // a child flushes, all of its parent's rows are written.
        if (m_pending >= m_batch)
            sendFullBatches();
        if (m_pending > 0) {
            QSqlQuery rest(m_db);
            send(rest, m_pending);
        }
        for (Bulk *child : std::as_const(m_children))
            child->flush();
    }

    qint64 written() const { return m_written; }

private:
    void sendFullBatches()
    {
        while (m_pending >= m_batch)
            send(m_full, m_batch);
    }

    // The statement text is built only the first time a query is used. m_full is prepared once for
    // m_batch rows and then reused, while the remainder's query is new each time. For columns a,
    // b, c and two rows the text is INSERT INTO t (a, b, c) VALUES (?, ?, ?), (?, ?, ?).
    void send(QSqlQuery &q, int rows)
    {
        if (q.lastQuery().isEmpty()) {
            QString one = QStringLiteral("(?");
            for (qsizetype i = 1; i < m_columns.size(); ++i)
                one += QStringLiteral(", ?");
            one += QLatin1Char(')');
            QStringList tuples;
            for (int r = 0; r < rows; ++r)
                tuples << one;
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(m_table, m_columns.join(QStringLiteral(", ")),
                                    tuples.join(QStringLiteral(", ")))))
                throw DbError(QStringLiteral("%1: %2").arg(m_table, DbError::errorText(q.lastError())),
                              q.lastError());
        }
        // Placeholders are bound by position from the front of m_values, which always begins with
        // the oldest unsent row. After the insert those values are dropped, so the next batch
        // starts again at index 0.
        const qsizetype n = qsizetype(rows) * m_columns.size();
        for (qsizetype i = 0; i < n; ++i)
            q.bindValue(int(i), m_values.at(i));
        if (!q.exec())
            throw DbError(QStringLiteral("%1: %2").arg(m_table, DbError::errorText(q.lastError())),
                          q.lastError());
        m_written += rows;
        m_pending -= rows;
        m_values.remove(0, n);
        // The children's rows up to here refer to rows now written.
        for (Bulk *child : std::as_const(m_children))
            child->sendFullBatches();
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch = 1;
    int m_pending = 0;
    bool m_held = false;
    qint64 m_written = 0;
    QVector<QVariant> m_values;
    QVector<Bulk *> m_children;
    // Built from m_db, which is declared earlier and so already initialised. Placing m_full above
    // m_db would hand it an empty connection.
    QSqlQuery m_full{m_db};
};

// ------------------------------------------------------------------------------------------ helpers

class Random
{
public:
    // A fixed mt19937_64 stream. The plant depends on the seed and on the exact number and order
    // of draws, so adding or moving a draw anywhere changes everything generated after it. The
    // engine's output is fixed by the C++ standard but the distributions' algorithms are not, so
    // the same seed reproduces a plant only with the same standard library.
    explicit Random(quint64 seed) : m_engine(seed) {}
    // 0 .. n-1 (0 when n <= 0).
    qint64 below(qint64 n)
    {
        // For n of 0 or 1 it returns 0 without drawing, so such calls consume nothing from the
        // stream.
        if (n <= 1)
            return 0;
        return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
    }
    // Both ends are included: between(1, 3) is 1 + below(3), which is one of 1, 2 and 3.
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    double real(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_engine);
    }
    // True with probability p, since real draws from [0, 1).
    bool chance(double p) { return real(0, 1) < p; }
    // Skewed towards the start: a few items are used far more often than the rest.
    qint64 popular(qint64 n) { return qint64(std::pow(real(0, 1), 2.2) * double(n)) % qMax<qint64>(n, 1); }
    template <typename T, size_t N> const T &pick(const T (&items)[N]) { return items[below(qint64(N))]; }
    // The vector must not be empty: below(0) gives 0, and at(0) then has no element.
    template <typename T> const T &pick(const QVector<T> &items) { return items.at(below(items.size())); }

private:
    std::mt19937_64 m_engine;
};

// The canonical date-time texts of the plant's days: the day part comes from DbTime once per day.
class Calendar
{
public:
    // Formats each day once instead of once per row. The day texts are the first eleven characters
    // of DbTime::text for the day, and 1,440 minute texts of the form HH:MM:00 complete them. The
    // 400 extra days let offsets past today, such as a required date up to two weeks ahead, still
    // get their own text.
    Calendar(const QDate &first, int days) : m_first(first)
    {
        m_days.reserve(days + 400);
        for (int d = 0; d < days + 400; ++d)
            m_days << DbTime::text(first.addDays(d)).left(11);
        for (int m = 0; m < 24 * 60; ++m)
            m_minutes << QStringLiteral("%1:%2:00")
                             .arg(m / 60, 2, 10, QLatin1Char('0'))
                             .arg(m % 60, 2, 10, QLatin1Char('0'));
    }
    // Day d of the plant (0 the first) at the given minute of the day.
    QVariant at(qint64 day, int minute = 0) const
    {
        // Days outside the table are clamped to its first or last entry, and minutes to 0..1439.
        // at(3652, 570) gives today's text with 09:30:00.
        day = std::clamp<qint64>(day, 0, m_days.size() - 1);
        return QVariant(m_days.at(day) + m_minutes.at(std::clamp(minute, 0, 24 * 60 - 1)));
    }
    // Unlike at, neither date nor dayOf is clamped.
    QDate date(qint64 day) const { return m_first.addDays(day); }
    qint64 dayOf(const QDate &date) const { return m_first.daysTo(date); }

private:
    QDate m_first;
    QStringList m_days;
    QStringList m_minutes;
};

// Passes the value through Money, so stored amounts carry Money's rounding.
QVariant money(double value)
{
    return Money::fromDouble(value).toDouble();
}

// numbered("L", 7, 4) gives L0007. A number longer than the width is not cut.
QString numbered(const char *prefix, qint64 n, int width)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// At least atLeast digits, more when the count needs them: widthFor(2000, 4) is 4 and
// widthFor(1000000, 6) is 7.
int widthFor(qint64 count, int atLeast)
{
    return qMax(atLeast, int(QString::number(qMax<qint64>(count, 1)).size()));
}

// The weekday (1 Monday … 7 Sunday) of a week of the month (0 first … 3 fourth, 4 last).
QDate nthWeekdayOfMonth(int year, int month, int weekday, int week)
{
    // Take March 2026, which starts on a Sunday. Weekday 2 in week 1 lies (2 − 7 + 7) % 7 = 2 days
    // after the 1st, plus one week: the 10th. The last Friday steps back (2 − 5 + 7) % 7 = 4 days
    // from Tuesday the 31st, to the 27th. Any week of 4 or more means the last.
    const QDate first(year, month, 1);
    if (week >= 4) {
        const QDate last(year, month, first.daysInMonth());
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * week);
}

// Built once and used for every text column left empty.
const QVariant kNoText = nullText();

// ------------------------------------------------------------------------------------------ the plant

const char *const kSurnames[] = {"Wang", "Li",  "Zhang", "Liu", "Chen", "Yang", "Huang",
                                 "Zhao", "Wu",  "Zhou",  "Xu",  "Sun",  "Ma",   "Zhu",
                                 "Hu",   "Guo", "He",    "Gao", "Lin",  "Luo"};
const char *const kGiven[] = {"Wei", "Fang", "Na",  "Min", "Jing", "Lei",  "Qiang", "Jun", "Yang", "Jie",
                              "Tao", "Ming", "Hui", "Yan", "Hong", "Ping", "Gang",  "Xin", "Bo",   "Li"};
const char *const kHanSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
const char *const kHanGiven[] = {"伟", "芳", "娜", "敏", "静", "磊", "强", "军", "洋", "杰", "涛", "明"};

struct Area {
    const char *name;
    const char *department;
};
// Each area's department code is one of kDepartments' codes, which dictionaries writes before
// locations refer to them.
const Area kAreas[] = {{"Boiler House", "UTL"},  {"Compressor House", "UTL"}, {"Water Treatment", "UTL"},
                       {"Packing Hall", "PRD"},  {"Mixing Hall", "PRD"},      {"Filling Room", "PRD"},
                       {"Extrusion Bay", "PRD"}, {"Press Shop", "PRD"},       {"Paint Shop", "PRD"},
                       {"Cold Store", "WHS"},    {"Warehouse", "WHS"},        {"Loading Dock", "WHS"},
                       {"Workshop", "MNT"},      {"Substation", "ELE"},       {"Control Room", "ELE"},
                       {"Laboratory", "QA"},     {"Office Block", "ADM"},     {"Canteen", "ADM"},
                       {"Yard", "ADM"},          {"Chiller Plant", "UTL"},    {"Cooling Tower Area", "UTL"},
                       {"Tank Farm", "UTL"},     {"Assembly Line", "PRD"},    {"Spray Dryer Hall", "PRD"}};

// Code and name pairs. dictionaries writes them as departments, and purchaseOrders writes them
// again as cost centres named CC- plus the code.
const char *const kDepartments[][2] = {{"MNT", "Maintenance"},
                                       {"PRD", "Production"},
                                       {"UTL", "Utilities"},
                                       {"WHS", "Warehouse"},
                                       {"QA", "Quality"},
                                       {"ADM", "Administration"},
                                       {"ELE", "Electrical"},
                                       {"ENG", "Engineering"},
                                       {"HSE", "Health and Safety"},
                                       {"PUR", "Purchasing"},
                                       {"IT", "Information Technology"},
                                       {"LOG", "Logistics"}};

struct Category {
    const char *code, *name, *prefix;
    int level; // the hierarchy level it usually sits at (1 plant unit … 4 component)
    // Four descriptions and three makers per category. assets draws a description for each row but
    // keeps only the first one for work-order problem texts.
    const char *descriptions[4];
    const char *makers[3];
};
// Every level from 1 to 4 has at least one category here. assets picks among the categories of the
// level it chose, and would have none to pick from otherwise.
const Category kCategories[] = {
    {"LINE",
     "Production lines",
     "LN",
     1,
     {"Packing line", "Filling line", "Bottling line", "Assembly line"},
     {"Packwell", "Linetec", "Automa"}},
    {"BOIL",
     "Boilers",
     "BLR",
     1,
     {"Steam boiler 2 t/h", "Hot water boiler", "Thermal oil heater", "Steam boiler 5 t/h"},
     {"Thermaflow", "Heatmax", "Vaporex"}},
    {"COMP",
     "Compressors",
     "CMP",
     1,
     {"Screw compressor 55 kW", "Screw compressor 90 kW", "Piston compressor", "Oil-free compressor"},
     {"Pneumax", "Airtec", "Kompra"}},
    {"CHIL",
     "Chillers",
     "CHL",
     1,
     {"Water chiller 400 kW", "Glycol chiller", "Air-cooled chiller", "Process chiller"},
     {"Frigon", "Coolway", "Chilltec"}},
    {"HVAC",
     "Air handling",
     "AHU",
     1,
     {"Air handling unit", "Rooftop unit", "Make-up air unit", "Dust collector"},
     {"Frigon", "Aerona", "Ventix"}},
    {"MIX",
     "Mixers",
     "MIX",
     1,
     {"Batch mixer 2000 l", "Ribbon blender", "High-shear mixer", "Paddle mixer"},
     {"Mixtec", "Blendo", "Stirwell"}},
    {"PUMP",
     "Pumps",
     "PMP",
     2,
     {"Centrifugal pump", "Boiler feed pump", "Dosing pump", "Circulation pump"},
     {"Aquadyne", "Flowmax", "Hydrix"}},
    {"CONV",
     "Conveyors",
     "CNV",
     2,
     {"Belt conveyor", "Roller conveyor", "Screw conveyor", "Bucket elevator"},
     {"Beltline", "Convex", "Rollo"}},
    {"FAN",
     "Fans",
     "FAN",
     2,
     {"Exhaust fan", "Supply fan", "Cooling fan", "Induced draught fan"},
     {"Ventix", "Aerona", "Blowtec"}},
    {"FILL",
     "Fillers",
     "FIL",
     2,
     {"Rotary filler", "Capper", "Labeller", "Case packer"},
     {"Packwell", "Linetec", "Automa"}},
    {"ELEC",
     "Electrical panels",
     "MCC",
     2,
     {"Motor control centre", "Distribution board", "Variable speed drive panel", "PLC cabinet"},
     {"Switchgear Co", "Elpan", "Voltek"}},
    {"MOTOR",
     "Electric motors",
     "MTR",
     3,
     {"Motor 2.2 kW", "Motor 7.5 kW", "Motor 22 kW", "Motor 55 kW"},
     {"Voltek", "Elmo", "Rotek"}},
    {"GEAR",
     "Gearboxes",
     "GBX",
     3,
     {"Helical gearbox", "Worm gearbox", "Bevel gearbox", "Planetary gearbox"},
     {"Gearon", "Torqo", "Drivex"}},
    {"VALVE",
     "Valves",
     "VLV",
     3,
     {"Control valve DN50", "Butterfly valve DN100", "Safety valve", "Solenoid valve"},
     {"Valvo", "Flowmax", "Hydrix"}},
    {"INST",
     "Instruments",
     "INS",
     4,
     {"Pressure transmitter", "Temperature sensor", "Flow meter", "Level switch"},
     {"Sensix", "Measura", "Instrotec"}},
    {"BRGH",
     "Bearing housings",
     "BRH",
     4,
     {"Plummer block", "Flange bearing unit", "Take-up unit", "Bearing housing"},
     {"Eastern Bearings", "Rollix", "Bearwell"}},
    {"COUP",
     "Couplings",
     "CPL",
     4,
     {"Jaw coupling", "Gear coupling", "Disc coupling", "Fluid coupling"},
     {"Drivex", "Torqo", "Couplex"}},
    {"VEH",
     "Vehicles",
     "VEH",
     1,
     {"Forklift truck 2.5 t", "Reach truck", "Pallet truck", "Sweeper"},
     {"Liftmaster", "Movex", "Carrio"}},
};

// Written as FC01, FC02 and onward in this order, so inserting or moving an entry renumbers every
// cause after it.
const char *const kFailureCauses[] = {
    "Bearing failure",  "Seal leak",         "Belt worn",         "Misalignment",
    "Lubrication lack", "Overload",          "Electrical short",  "Loose connection",
    "Sensor fault",     "Corrosion",         "Blocked filter",    "Wear",
    "Vibration",        "Overheating",       "Operator error",    "Foreign object",
    "Power failure",    "Software fault",    "Fatigue crack",     "Valve stuck",
    "Cavitation",       "Contamination",     "Fuse blown",        "Motor winding",
    "Coupling failure", "Air leak",          "Oil leak",          "Gasket failure",
    "Bolt loosened",    "Scale build-up",    "Calibration drift", "Cable damage",
    "Contactor worn",   "Relay fault",       "Pipe burst",        "Impeller worn",
    "Chain stretched",  "Gear tooth broken", "Freezing",          "Unknown"};

// Each entry is followed by the asset's category description and number, or by the location
// number, to form the problem text of an order not made from a schedule.
const char *const kProblems[] = {"Abnormal noise from",
                                 "Leak at",
                                 "Vibration high on",
                                 "Does not start:",
                                 "Trips on overload:",
                                 "Temperature alarm on",
                                 "Oil leak on",
                                 "Belt slipping on",
                                 "Pressure low at",
                                 "Guard damaged on",
                                 "Sensor reading wrong on",
                                 "Smoke seen at",
                                 "Slow running of",
                                 "Intermittent stop of",
                                 "Replace worn parts of",
                                 "Check and adjust"};

// The ActionTaken texts of closed orders.
const char *const kActions[] = {"Replaced the bearings and greased; tested at full load.",
                                "Renewed the seal and gasket; no leaks after test run.",
                                "Adjusted the belt tension and realigned the pulleys.",
                                "Tightened the connections and replaced the contactor.",
                                "Cleaned the filters and the strainer; pressure back to normal.",
                                "Recalibrated the sensor and checked the loop.",
                                "Replaced the fuse, found a damaged cable and renewed it.",
                                "Topped up the oil, fixed the leak at the drain plug."};

// Tasks number a random choice of these as "1. …", "2. …"; their step rows store the text after
// the number.
const char *const kSteps[] = {"Lock out and tag out the equipment",
                              "Check for abnormal noise and vibration",
                              "Inspect belts and adjust tension",
                              "Grease the bearings",
                              "Check oil level and top up",
                              "Clean the filters",
                              "Check electrical connections for heat",
                              "Measure motor current",
                              "Inspect seals for leaks",
                              "Check guards and safety devices",
                              "Record the running hours",
                              "Test the emergency stop",
                              "Clean the equipment",
                              "Check alignment of the coupling",
                              "Inspect hoses and fittings",
                              "Remove the lock-out and test run"};

const char *const kTaskNames[] = {
    "Weekly inspection", "Monthly service",  "Quarterly service", "Half-yearly overhaul", "Annual overhaul",
    "Lubrication round", "Electrical check", "Safety inspection", "Filter change",        "Calibration"};

struct PartFamily {
    const char *prefix, *description, *uom;
    double low, high; // unit price range
};
// Prices are drawn between low and high and rounded to cents. The description also becomes the
// part's AttrGroup.
const PartFamily kPartFamilies[] = {{"BRG", "Ball bearing", "EA", 4, 60},
                                    {"SEAL", "Mechanical seal", "EA", 60, 400},
                                    {"BELT", "V-belt", "EA", 5, 40},
                                    {"FLT", "Filter element", "EA", 10, 120},
                                    {"OIL", "Lubricating oil, 20 l", "PAIL", 60, 180},
                                    {"GRS", "Grease cartridge", "EA", 3, 12},
                                    {"FUSE", "Fuse", "EA", 1, 8},
                                    {"CNT", "Contactor", "EA", 15, 90},
                                    {"GSK", "Gasket", "EA", 1, 15},
                                    {"VLV", "Valve spare kit", "SET", 40, 300},
                                    {"SNS", "Proximity sensor", "EA", 20, 150},
                                    {"CPL", "Coupling insert", "EA", 5, 60},
                                    {"BOLT", "Hex bolt set", "SET", 2, 20},
                                    {"HOSE", "Hydraulic hose", "M", 8, 45},
                                    {"LAMP", "Lamp", "EA", 2, 30},
                                    {"RLY", "Relay", "EA", 6, 40}};

const char *const kAdjustComments[] = {"Stock count difference", "Found in workshop", "Damaged in store",
                                       "Expired", "Correction of a booking"};

// Meters: incremental ones count up (units a day, the choice of increments between PMs); threshold ones
// are read against a band.
struct CountingMeter {
    const char *what, *units;
    double perDayLow, perDayHigh;
    double increments[3];
};
// increments holds the three PM spacings a counting meter may be given. perDayLow and perDayHigh
// bound its growth per day.
const CountingMeter kCountingMeters[] = {{"Running hours", "h", 6, 24, {250, 500, 1000}},
                                         {"Operating hours", "h", 4, 16, {500, 1000, 2000}},
                                         {"Kilometres", "km", 40, 300, {5000, 10000, 15000}},
                                         {"Cycles", "cycles", 400, 5000, {50000, 100000, 200000}}};
struct BandMeter {
    const char *what, *units;
    double low, high;
};
// low and high bound the band within which a threshold meter's normal readings stay.
const BandMeter kBandMeters[] = {{"Discharge pressure", "bar", 2, 8},
                                 {"Bearing temperature",
                                  "\xc2\xb0"
                                  "C",
                                  20, 80},
                                 {"Vibration velocity", "mm/s", 0.5, 7.1},
                                 {"Oil pressure", "bar", 1.5, 4.5},
                                 {"Motor current", "A", 10, 60}};
// Time-based meters: days per unit and units between PMs.
const int kMeterIntervals[][2] = {{7, 2}, {7, 4}, {28, 1}, {28, 3}, {28, 6}, {1, 90}};

// Sequential statements of the load share one clock for the progress lines.
class Progress
{
public:
    // The total clock starts with the Plant that owns it, so seconds() counts from the Plant's
    // construction in load.
    Progress() { m_total.start(); }
    // begin prints the step's name without a line end, and end completes that line. Each begin
    // therefore needs its end before anything else is printed, apart from the progress dots that
    // work orders and movements print in between.
    void begin(const char *what)
    {
        m_step.start();
        std::printf("  %-28s", what);
        std::fflush(stdout);
    }
    void end(qint64 rows)
    {
        std::printf("%10lld rows %8.1f s\n", static_cast<long long>(rows), double(m_step.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    double seconds() const { return double(m_total.elapsed()) / 1000.0; }

private:
    QElapsedTimer m_total, m_step;
};

// Generates the plant table by table. Each step keeps the numbers and facts that later steps refer
// to in the index-aligned vectors at the end of the class, so a later row can point at an earlier
// one without reading the database back.
class Plant
{
public:
    // m_today and m_cal are initialised in declaration order, m_today first, and m_cal needs it.
    // All dates count back from the run's date, so the same seed on another day gives the same
    // rows shifted in time.
    Plant(QSqlDatabase db, const PlantSize &size, quint64 seed)
        : m_db(db), m_size(size), m_rnd(seed), m_meterRnd(seed * 7919 + 104729),
          m_today(QDate::currentDate()), m_cal(m_today.addDays(-kSpanDays), kSpanDays)
    {
    }

    // The order is fixed. Each step picks from the vectors filled by earlier ones: employees need
    // locations, assets need technicians and suppliers, schedules need tasks and assets, and work
    // orders need schedules. The order also fixes the sequence of random draws.
    void fill()
    {
        dictionaries();
        locations();
        employees();
        assets();
        parts();
        tasks();
        schedules();
        workOrders();
        movements();
        purchaseOrders();
        meters();
    }

private:
    // Day 0 is today minus 3,652 days, and today() is day 3,652.
    static constexpr int kSpanDays = 3652; // ten years of history up to today

    qint64 today() const { return kSpanDays; }

    // Three names in ten are built from a kHanSurnames entry and one or two kHanGiven entries with
    // no space. The rest are a surname, a space and a given name. The two kinds use different
    // numbers of draws.
    QString employeeName()
    {
        if (m_rnd.chance(0.3))
            return QString::fromUtf8(m_rnd.pick(kHanSurnames)) + QString::fromUtf8(m_rnd.pick(kHanGiven)) +
                   (m_rnd.chance(0.5) ? QString::fromUtf8(m_rnd.pick(kHanGiven)) : QString());
        return QString::fromLatin1(m_rnd.pick(kSurnames)) + QLatin1Char(' ') +
               QString::fromLatin1(m_rnd.pick(kGiven));
    }

    void dictionaries()
    {
        // Seven small tables, each written and flushed before the next, with their codes kept for
        // later steps.
        m_progress.begin("dictionaries");
        qint64 rows = 0;
        {
            Bulk b(m_db, "dict_department", {"DepartmentNo", "DepartmentDescription"});
            for (const auto &d : kDepartments) {
                b.add({d[0], d[1]});
                m_departments << QString::fromLatin1(d[0]);
            }
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(m_db, "dict_assetcategories", {"AssetCatCode", "AssetCategory"});
            for (const Category &c : kCategories)
                b.add({c.code, c.name});
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(m_db, "dict_failurecause", {"FailureCauseCode", "FailureCauseDescription"});
            int n = 0;
            for (const char *c : kFailureCauses) {
                // ++n starts the codes at FC01.
                const QString code = numbered("FC", ++n, 2);
                b.add({code, c});
                m_failureCauses << code;
            }
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(
                m_db, "dict_suppliers",
                {"SupplierNo", "SupplierName", "ContactName", "City", "Country", "PhoneNumber", "Services"});
            const char *cities[] = {"Shanghai", "Suzhou", "Ningbo", "Hangzhou", "Nanjing", "Wuxi", "Tianjin"};
            const char *kinds[] = {"Bearings",   "Motors",     "Industrial Supply", "Service",
                                   "Electrical", "Hydraulics", "Automation",        "Valves"};
            // Two hundred suppliers, S0001 to S0200. A name joins a surname, a supplier kind and
            // the supplier's number, and the phone ends in the same number padded to four digits.
            for (int i = 1; i <= 200; ++i) {
                const QString no = numbered("S", i, 4);
                b.add({no,
                       QStringLiteral("%1 %2 %3")
                           .arg(QString::fromLatin1(m_rnd.pick(kSurnames)),
                                QString::fromLatin1(m_rnd.pick(kinds)))
                           .arg(i),
                       employeeName(), m_rnd.pick(cities), QStringLiteral("China"),
                       QStringLiteral("021-555%1").arg(i, 4, 10, QLatin1Char('0')), m_rnd.pick(kinds)});
                m_suppliers << no;
            }
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(m_db, "dict_safetyins", {"Safety_Ins_No", "Safety_Ins", "Safety_Ins_Desc"});
            const char *what[] = {"Lock-out / tag-out", "Hot work permit",   "Confined space entry",
                                  "Work at height",     "Chemical handling", "Electrical isolation"};
            // Fifty safety instructions, SI001 to SI050. The description repeats the chosen kind
            // in lower case.
            for (int i = 1; i <= 50; ++i) {
                const QString no = numbered("SI", i, 3);
                const char *w = m_rnd.pick(what);
                b.add({no, QStringLiteral("%1 %2").arg(QString::fromLatin1(w)).arg(i),
                       QStringLiteral("Follow the %1 procedure; wear the protective equipment listed.")
                           .arg(QString::fromLatin1(w).toLower())});
                m_safety << no;
            }
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(m_db, "dict_jobplan", {"Job_Plan_No", "Job_Plan_Name", "Job_Plan_Desc"});
            // One hundred job plans, JP001 to JP100, each named after a task name and its number.
            for (int i = 1; i <= 100; ++i) {
                const QString name =
                    QStringLiteral("%1 %2").arg(QString::fromLatin1(m_rnd.pick(kTaskNames))).arg(i);
                b.add({numbered("JP", i, 3), name, QStringLiteral("Job plan: %1.").arg(name)});
            }
            b.flush();
            rows += b.written();
        }
        {
            Bulk b(m_db, "dict_partlocation", {"PartLocNo"});
            // 500 bins: aisles A to T with shelves 01 to 25. The third part cycles as 1 + shelf %
            // 4, so aisle 0, shelf 3 gives A-03-4.
            for (int aisle = 0; aisle < 20; ++aisle)
                for (int shelf = 1; shelf <= 25; ++shelf) {
                    const QString bin = QStringLiteral("%1-%2-%3")
                                            .arg(QChar(u'A' + aisle))
                                            .arg(shelf, 2, 10, QLatin1Char('0'))
                                            .arg(1 + shelf % 4);
                    b.add({bin});
                    m_bins << bin;
                }
            b.flush();
            rows += b.written();
        }
        m_progress.end(rows);
    }

    void locations()
    {
        m_progress.begin("locations");
        // Locations are numbered L0001 upward, with at least four digits. The description numbers
        // locations within their area, so the third Boiler House drawn is Boiler House 3.
        // m_locationDept keeps each location's department at the same index.
        const int width = widthFor(m_size.locations, 4);
        const char *criticality[] = {"Critical", "High", "Medium", "Low"};
        Bulk b(m_db, "dict_location",
               {"LocationNo", "LocationDescription", "deptno", "NotetoTech", "LocCriticality"});
        QHash<QString, int> perArea;
        for (qint64 i = 0; i < m_size.locations; ++i) {
            const Area &area = m_rnd.pick(kAreas);
            const QString no = numbered("L", i + 1, width);
            const int n = ++perArea[QString::fromLatin1(area.name)];
            b.add({no, QStringLiteral("%1 %2").arg(QString::fromLatin1(area.name)).arg(n), area.department,
                   m_rnd.chance(0.3) ? QVariant(QStringLiteral("Report to the area supervisor before work."))
                                     : kNoText,
                   m_rnd.pick(criticality)});
            m_locations << no;
            m_locationDept << QString::fromLatin1(area.department);
        }
        b.flush();
        m_progress.end(b.written());
    }

    void employees()
    {
        m_progress.begin("employees");
        const int width = widthFor(m_size.employees, 5);
        // About one in seven is a technician with labour rates; the rest request work.
        const qint64 technicians = qMax<qint64>(1, m_size.employees / 7);
        const char *trades[] = {"Mechanical fitter", "Electrician",        "Instrument technician", "Welder",
                                "HVAC technician",   "Maintenance planner"};
        const char *roles[] = {"Operator",    "Shift leader",      "Line supervisor",
                               "Storekeeper", "Quality inspector", "Engineer",
                               "Clerk"};
        Bulk b(m_db, "base_employees",
               {"EmployeeNO",     "FirstName",    "LastName",  "Positions",  "DepartmentNo", "OfficeLocation",
                "Category",       "WorkPhone",    "HandPhone", "Email",      "HourlySalary", "OverTime1",
                "OverTime2",      "OverTime3",    "Name",      "Adjustment", "POAuth",       "AWRO",
                "allow_wo_close", "allow_wo_gen", "POAmt"});
        for (qint64 i = 0; i < m_size.employees; ++i) {
            const QString no = numbered("E", i + 1, width);
            const bool tech = i < technicians;
            const QString name = employeeName();
            const qint64 loc = m_rnd.below(m_locations.size());
            // Rates run from 18.0 to 42.0 in tenths, and the three overtime columns are 1.5, 1.75
            // and 2 times the rate. Requesters get a rate of 0.
            const double rate = tech ? double(m_rnd.between(180, 420)) / 10.0 : 0;
            b.add({no,
                   name,
                   kNoText,
                   tech ? m_rnd.pick(trades) : m_rnd.pick(roles),
                   tech ? QStringLiteral("MNT") : m_locationDept.at(loc),
                   m_locations.at(loc),
                   tech ? QStringLiteral("1") : QStringLiteral("2"),
                   QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                   QStringLiteral("139%1").arg(10000000 + i, 8, 10, QLatin1Char('0')),
                   no.toLower() + QStringLiteral("@plant.example"),
                   money(rate),
                   money(rate * 1.5),
                   money(rate * 1.75),
                   money(rate * 2),
                   name,
                   yesNoValue(tech && i % 5 == 0),
                   yesNoValue(tech && i % 11 == 0),
                   yesNoValue(tech),
                   yesNoValue(tech),
                   yesNoValue(tech && i % 3 == 0),
                   tech && i % 11 == 0 ? money(i % 2 ? 50000 : 20000)
                                       : QVariant(QMetaType::fromType<double>())});
            (tech ? m_technicians : m_requesters) << no;
            // Approvers are technicians whose index is a multiple of 11. Index 0 is always among
            // them, so there is at least one. Their purchase limit is 20,000 for an even index and
            // 50,000 for an odd one.
            if (tech && i % 11 == 0)
                m_approvers << no;
        }
        // With a single employee, that employee is the only technician and no requester is left,
        // so technicians also raise requests.
        if (m_requesters.isEmpty())
            m_requesters = m_technicians;
        b.flush();
        m_progress.end(b.written());
    }

    void assets()
    {
        m_progress.begin("assets");
        const int width = widthFor(m_size.assets, 6);
        // Locations whose number ends the list hold no assets (offices, yards).
        const qint64 withAssets = qMax<qint64>(1, m_locations.size() - m_locations.size() / 20);
        // For each location, four tiers of asset indices, one per hierarchy level. A new asset's
        // parent is picked from the tier above its own at the same location.
        QVector<std::array<QVector<int>, 4>> levels(m_locations.size());
        QVector<std::pair<int, int>> links; // parent, child
        m_assetLocation.reserve(m_size.assets);
        Bulk b(m_db, "base_assets", {"AssetNumber",
                                     "AssetDescription",
                                     "LocationNo",
                                     "SerialNumber",
                                     "EmployeeNo",
                                     "AssetCatCode",
                                     "Status",
                                     "ModelNumber",
                                     "DateAcquired",
                                     "PurchasePrice",
                                     "SalvageValue",
                                     "CurrentValue",
                                     "Comments",
                                     "Warranty_Contract",
                                     "Warranty_ContractExpiry",
                                     "Contractor",
                                     "Vendor",
                                     "DepartmentNo",
                                     "Criticality",
                                     "DataDisposed",
                                     "Parent",
                                     "EstLife",
                                     "Manufacturer",
                                     "NotesToTech"});
        const char *criticality[] = {"Critical", "High", "Medium", "Medium", "Low"};
        for (qint64 i = 0; i < m_size.assets; ++i) {
            const int loc = int(m_rnd.below(withAssets));
            auto &tiers = levels[loc];
            // A plant unit first; then machines, drives and components under what is there.
            int level = 0;
            // The first asset at a location is always a plant unit. Later ones split 25, 35, 25
            // and 15 percent over the four levels. The level then drops until the tier above has
            // an asset, so every lower-level asset has a parent exactly one level up.
            if (!tiers[0].isEmpty()) {
                const double r = m_rnd.real(0, 1);
                level = r < 0.25 ? 0 : r < 0.60 ? 1 : r < 0.85 ? 2 : 3;
                while (level > 0 && tiers[level - 1].isEmpty())
                    --level;
            }
            int parent = level > 0 ? m_rnd.pick(tiers[level - 1]) : -1;
            // The asset joins the tiers of loc even when it is shown at another location, so its
            // own children are still picked at loc.
            tiers[level] << int(i);
            // Now and then a child stands at another location than its parent.
            const int shownAt = parent >= 0 && m_rnd.chance(0.01) ? int(m_rnd.below(withAssets)) : loc;

            // The categories whose level is one above the tier index. The table guarantees at
            // least one for every tier.
            QVector<const Category *> fitting;
            for (const Category &c : kCategories)
                if (c.level == level + 1)
                    fitting << &c;
            const Category &cat = *m_rnd.pick(fitting);
            // The number pairs the category prefix with the asset's overall index, as in
            // PMP-000042 for the 42nd asset, so numbers stay unique whatever the prefix.
            const QString no = QStringLiteral("%1-%2")
                                   .arg(QString::fromLatin1(cat.prefix))
                                   .arg(i + 1, width, 10, QLatin1Char('0'));
            const qint64 acquired = m_rnd.below(kSpanDays);
            const double price = level == 0 ? m_rnd.real(20000, 500000) : m_rnd.real(200, 40000);
            // Age is measured in years. CurrentValue falls linearly over 15 years to a floor of
            // one tenth: an asset bought for 10,000 is worth 6,000 after 6 years, and 1,000 after
            // 15 years or more.
            const double age = double(today() - acquired) / 365.0;
            // Nine assets in ten have status 1, the rest 2 to 5. Only status 5 gets a DataDisposed
            // date, drawn between acquisition and today.
            const int status = m_rnd.chance(0.9) ? 1 : int(m_rnd.between(2, 5));
            // Warranty 0 leaves both warranty columns empty. Otherwise the expiry lies one to five
            // years after acquisition, and an expiry beyond the calendar's end is clamped to its
            // last day.
            const int warranty = int(m_rnd.between(0, 3));
            b.add({no,
                   QStringLiteral("%1 %2").arg(QString::fromLatin1(m_rnd.pick(cat.descriptions))).arg(i + 1),
                   m_locations.at(shownAt),
                   QStringLiteral("SN%1").arg(m_rnd.between(100000, 999999)),
                   m_rnd.chance(0.7) ? QVariant(m_rnd.pick(m_technicians)) : kNoText,
                   cat.code,
                   status,
                   QStringLiteral("%1-%2").arg(QString::fromLatin1(cat.prefix)).arg(m_rnd.between(10, 990)),
                   m_cal.at(acquired),
                   money(price),
                   money(price * 0.1),
                   money(price * qMax(0.1, 1 - age / 15)),
                   m_rnd.chance(0.1) ? QVariant(QStringLiteral("Spare unit kept in the store.")) : kNoText,
                   warranty == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(warranty),
                   warranty == 0 ? kNoText : m_cal.at(acquired + m_rnd.between(365, 1825)),
                   m_rnd.chance(0.4) ? QVariant(m_rnd.pick(m_suppliers)) : kNoText,
                   m_rnd.pick(m_suppliers),
                   m_locationDept.at(shownAt),
                   m_rnd.pick(criticality),
                   status == 5 ? m_cal.at(m_rnd.between(qMax<qint64>(acquired, 0), today())) : kNoText,
                   parent >= 0 ? QVariant(m_assets.at(parent)) : kNoText,
                   int(m_rnd.between(8, 25)),
                   m_rnd.pick(cat.makers),
                   m_rnd.chance(0.05) ? QVariant(QStringLiteral("Isolate at the local panel first."))
                                      : kNoText});
            m_assets << no;
            m_assetLocation << shownAt;
            // Only the category's first description is kept, for work-order problem texts, not the
            // numbered description written to the row.
            m_assetDescription << QString::fromLatin1(cat.descriptions[0]);
            if (parent >= 0)
                links.append({parent, int(i)});
        }
        b.flush();
        // The parent-child links go to the sibling table only after every asset row is written,
        // since both of its columns hold asset numbers.
        Bulk s(m_db, "dict_assetsibling", {"AssetNo", "Sibling"});
        for (const auto &l : links)
            s.add({m_assets.at(l.first), m_assets.at(l.second)});
        s.flush();
        m_progress.end(b.written() + s.written());
    }

    void parts()
    {
        m_progress.begin("parts");
        // Parts join a family prefix and their overall index, as in BRG-00017. Families are drawn
        // at random, so parts with one prefix are not numbered consecutively.
        const int width = widthFor(m_size.parts, 5);
        Bulk b(m_db, "base_stockcode",
               {"StockNo", "StockDescription", "UOM", "Status", "Location", "MaxLevel", "Minimun", "MinLevel",
                "Price2", "LeadTime", "AvgPrice", "Manufacturer", "AttrGroup"});
        for (qint64 i = 0; i < m_size.parts; ++i) {
            const PartFamily &f = m_rnd.pick(kPartFamilies);
            const QString no = QStringLiteral("%1-%2")
                                   .arg(QString::fromLatin1(f.prefix))
                                   .arg(i + 1, width, 10, QLatin1Char('0'));
            // The price is rounded to cents. The minimum of 1 to 10 sets MaxLevel at four times it
            // and MinLevel at twice it, while Minimun gets the minimum itself.
            const double price = std::round(m_rnd.real(f.low, f.high) * 100) / 100;
            const int minimum = int(m_rnd.between(1, 10));
            // Manufacturer uses two draws: a random category first, then one of that category's
            // makers.
            b.add({no,
                   QStringLiteral("%1 %2")
                       .arg(QString::fromLatin1(f.description))
                       .arg(m_rnd.between(100, 9999)),
                   f.uom, m_rnd.chance(0.95) ? QStringLiteral("A") : QStringLiteral("I"), m_rnd.pick(m_bins),
                   minimum * 4, minimum, minimum * 2, money(price), int(m_rnd.between(3, 30)), money(price),
                   m_rnd.pick(kCategories[m_rnd.below(std::size(kCategories))].makers), f.description});
            // Price and minimum are kept by index for stock movements and purchase-order lines.
            m_parts << no;
            m_partPrice << price;
            m_partMinimum << minimum;
        }
        b.flush();
        m_progress.end(b.written());
    }

    // PM tasks (checklists) with their steps, assignees and parts.
    void tasks()
    {
        m_progress.begin("PM tasks");
        // One task per ten schedules, and at least one: 20,000 schedules give 2,000 tasks, T00001
        // to T02000.
        const qint64 count = qMax<qint64>(1, m_size.schedules / 10);
        const int width = widthFor(count, 5);
        Bulk b(m_db, "pm_PMChecklist",
               {"ChecklistNo", "CheckListName", "EstimatedLaborHours", "Tasks", "SafetyNo", "SafetyDesc"});
        Bulk steps(m_db, "pm_tasklist", {"CheckListNo", "SqNo", "PMActionElementID", "TaskDesc"});
        Bulk who(m_db, "pm_checklistassignto", {"ChecklistNo", "EmployeeNo"});
        Bulk needs(m_db, "po_checklistInv", {"ChecklistNo", "PartNo", "Qty"});
        // Steps, assignees and needed parts all refer to the task, so their rows wait for the task
        // rows. The single b.flush at the end writes them too.
        steps.after(b);
        who.after(b);
        needs.after(b);
        for (qint64 i = 0; i < count; ++i) {
            const QString no = numbered("T", i + 1, width);
            const QString name =
                QStringLiteral("%1 %2").arg(QString::fromLatin1(m_rnd.pick(kTaskNames))).arg(i + 1);
            QStringList lines;
            // Three to eight numbered lines make up the task text. The step rows repeat each line
            // without its "N. " prefix, numbered 1 to n in both SqNo and PMActionElementID.
            const int n = int(m_rnd.between(3, 8));
            for (int s = 1; s <= n; ++s)
                lines << QStringLiteral("%1. %2").arg(s).arg(QString::fromLatin1(m_rnd.pick(kSteps)));
            const bool safety = m_rnd.chance(0.5);
            // A task without safety keeps an empty string here, and textOrNull decides its
            // SafetyNo column. Work orders made from its schedules reuse the same value.
            const QString safetyNo = safety ? m_rnd.pick(m_safety) : QString();
            b.add({no, name, double(m_rnd.between(1, 16)) / 2, lines.join(QLatin1Char('\n')),
                   textOrNull(safetyNo),
                   safety ? QVariant(QStringLiteral("See safety instruction %1.").arg(safetyNo)) : kNoText});
            m_tasks << no;
            m_taskNames << name;
            m_taskSafety << safetyNo;
            for (int s = 1; s <= n; ++s)
                steps.add({no, s, s, lines.at(s - 1).mid(lines.at(s - 1).indexOf(QLatin1Char(' ')) + 1)});
            // One technician is always assigned. Four tasks in ten also get the next technician in
            // the list, wrapping at the end, who differs from the first whenever there are at
            // least two.
            const qint64 first = m_rnd.below(m_technicians.size());
            who.add({no, m_technicians.at(first)});
            if (m_technicians.size() > 1 && m_rnd.chance(0.4))
                who.add({no, m_technicians.at((first + 1) % m_technicians.size())});
            // Up to three parts, never more than exist, are taken seven apart from a random start,
            // with wrap-around. Quantities run from 1 to 4.
            const int partsNeeded = int(m_rnd.between(0, qMin<qint64>(3, m_parts.size())));
            const qint64 start = m_rnd.below(m_parts.size());
            for (int p = 0; p < partsNeeded; ++p)
                needs.add({no, m_parts.at((start + p * 7) % m_parts.size()), int(m_rnd.between(1, 4))});
        }
        b.flush();
        m_progress.end(b.written() + steps.written() + who.written() + needs.written());
    }

    void schedules()
    {
        m_progress.begin("PM schedules");
        const int width = widthFor(m_size.schedules, 6);
        // Unit lengths in days; the repeated entries weight the draw towards 7 and 28.
        const int units[] = {1, 7, 7, 28, 28, 28, 84, 84, 168, 336};
        Bulk b(m_db, "pm_PMSchedule", {"PMNo",           "PMName",     "AssetNo",         "PhyLocationNo",
                                       "ChecklistNo",    "PeriodDays", "WorkTypeID",      "FreqUnits",
                                       "Frequency",      "StartDate",  "TargetStartDate", "TargetCompDate",
                                       "ActualCompDate", "NextDate",   "TypePMgen",       "TypePM",
                                       "PMCounter",      "PMMultiple", "PMActive",        "PMWOTrade",
                                       "WeekofMonth",    "DayofWeek",  "YearNew",         "MonthNew"});
        Bulk extra(m_db, "pm_MultiplePM",
                   {"MPMNo", "MDescription", "MTaskNo", "MSeq", "MCount", "MStartDate", "MStartDateCount",
                    "MtaskSeq", "MScount", "MPMCounter", "WeekofMonth", "DayofWeek"});
        extra.after(b);
        const QVariant noInt(QMetaType::fromType<int>());
        for (qint64 i = 0; i < m_size.schedules; ++i) {
            const QString no = numbered("PM", i + 1, width);
            const double r = m_rnd.real(0, 1);
            // Kinds 1 to 5 come with 35, 15, 15, 20 and 15 percent. The kind decides how the
            // target, completion and next dates are worked out below, and which columns are
            // filled.
            const int kind = r < 0.35 ? 1 : r < 0.50 ? 2 : r < 0.65 ? 3 : r < 0.85 ? 4 : 5;
            const qint64 task = m_rnd.below(m_tasks.size());
            // 85 percent of schedules are on an asset and take its location; the others name only
            // a location.
            const bool onAsset = !m_assets.isEmpty() && m_rnd.chance(0.85);
            const qint64 asset = onAsset ? m_rnd.below(m_assets.size()) : -1;
            const int loc = onAsset ? m_assetLocation.at(asset) : int(m_rnd.below(m_locations.size()));
            const int unit = m_rnd.pick(units);
            const int frequency = int(m_rnd.between(1, 3));
            // The period runs from 1 to 7 days but is never longer than the unit, so a unit of 1
            // gives period 1.
            const int period = int(m_rnd.between(1, qMin(7, unit)));
            // StartDate may be any day up to 30 days before the end of the span, independent of
            // the target.
            const qint64 start = m_rnd.between(0, kSpanDays - 30);
            // The target starts 1 to 60 days ahead, and completion falls on target plus period
            // minus 1.
            QDate target = m_today.addDays(m_rnd.between(1, 60));
            QDate next, complete = target.addDays(period - 1), actual;
            int week = -1, weekday = -1;
            switch (kind) {
            case 1:
                // Kind 1: next is one interval after the target; unit 28 with frequency 2 gives 56
                // days.
                next = target.addDays(qint64(unit) * frequency);
                break;
            case 2:
                // Kind 2 counts from a completion 1 to 30 days ago. The target is one interval
                // after that completion, and next one interval more. A completion ten days ago
                // with a 7-day unit and frequency 1 puts the target three days in the past and
                // next four days ahead.
                actual = m_today.addDays(-m_rnd.between(1, 30));
                target = actual.addDays(qint64(unit) * frequency);
                complete = target.addDays(period - 1);
                next = target.addDays(qint64(unit) * frequency);
                break;
            case 3:
                // Kind 3 moves the target to the chosen weekday of the chosen week in its month.
                // That can lie before today when the weekday came earlier in the month. Next is
                // the same weekday and week, frequency months on, and YearNew and MonthNew record
                // the target's month.
                week = int(m_rnd.between(0, 4));
                weekday = int(m_rnd.between(1, 7));
                target = nthWeekdayOfMonth(target.year(), target.month(), weekday, week);
                complete = target.addDays(period - 1);
                {
                    const QDate later = target.addMonths(frequency);
                    next = nthWeekdayOfMonth(later.year(), later.month(), weekday, week);
                }
                break;
            case 4:
                // Kind 4 repeats on the same date, frequency months on.
                next = target.addMonths(frequency);
                break;
            default:
                // Kind 5 completes on the day before the same date a month on: a target of 15
                // March completes on 14 April.
                complete = target.addMonths(1).addDays(-1);
                next = target.addMonths(frequency);
                break;
            }
            const int counter = int(m_rnd.between(1, 120));
            // One schedule in five gets extra tasks, provided there are at least two tasks.
            const bool multiple = m_tasks.size() > 1 && m_rnd.chance(0.2);
            const QString name =
                m_taskNames.at(task) + (onAsset ? QStringLiteral(" - ") + m_assets.at(asset)
                                                : QStringLiteral(" - ") + m_locations.at(loc));
            // WorkTypeID 2 matches the work type that workOrders gives orders made from a
            // schedule. FreqUnits is written only for kinds 1 and 2. TypePM is "1" on an asset and
            // "2" on a location.
            b.add({no,
                   name,
                   onAsset ? QVariant(m_assets.at(asset)) : kNoText,
                   onAsset ? kNoText : QVariant(m_locations.at(loc)),
                   m_tasks.at(task),
                   period,
                   2,
                   kind <= 2 ? QVariant(unit) : noInt,
                   frequency,
                   m_cal.at(start),
                   DbTime::value(target),
                   DbTime::value(complete),
                   DbTime::value(actual),
                   DbTime::value(next),
                   QString::number(kind),
                   onAsset ? QStringLiteral("1") : QStringLiteral("2"),
                   counter,
                   yesNoValue(multiple),
                   yesNoValue(m_rnd.chance(0.9)),
                   int(m_rnd.between(1, 6)),
                   week >= 0 ? QVariant(week) : noInt,
                   weekday >= 0 ? QVariant(weekday) : noInt,
                   kind == 3 ? QVariant(target.year()) : noInt,
                   kind == 3 ? QVariant(target.month()) : noInt});
            m_schedules << no;
            // These run parallel to m_schedules: the asset index (−1 for a location schedule), the
            // location, the task and the period, all read back by workOrders.
            m_scheduleAsset << int(asset);
            m_scheduleLocation << loc;
            m_scheduleTask << int(task);
            m_schedulePeriod << period;
            if (multiple) {
                const int extras = int(m_rnd.between(1, 3));
                for (int e = 0; e < extras; ++e) {
                    const int seq = int(m_rnd.between(2, 6));
                    // Always a task other than the schedule's own: with ten tasks and task 9, (9 +
                    // 1 + 0..8) % 10 gives 0 to 8.
                    const qint64 other = (task + 1 + m_rnd.below(m_tasks.size() - 1)) % m_tasks.size();
                    // Each extra runs every seq-th time. Its start date lies seq − 1 intervals
                    // after the target, and its counters continue from counter: counter 40 and seq
                    // 3 give 42. MtaskSeq numbers the extras from 2.
                    extra.add({no, QStringLiteral("Every %1th occurrence").arg(seq), m_tasks.at(other), seq,
                               seq, DbTime::value(target.addDays(qint64(unit) * frequency * (seq - 1))),
                               counter + seq - 1, e + 2, counter + seq - 1, 1,
                               week >= 0 ? QVariant(week) : noInt, weekday >= 0 ? QVariant(weekday) : noInt});
                }
            }
        }
        b.flush();
        m_progress.end(b.written() + extra.written());
    }

    QString workOrderNo(qint64 index) const
    {
        // Ten digits: index 0 becomes 0000000001. parse keeps the count within ten digits.
        return QStringLiteral("%1").arg(index + 1, 10, 10, QLatin1Char('0'));
    }

    // The day an order was received: orders are numbered in the order they came in.
    qint64 receivedDay(qint64 index) const
    {
        // Spreads the orders evenly, and in number order, over the span. With five orders, index 2
        // falls on day 2 × 3652 / 4 = 1826; a single order falls on today.
        return m_size.workorders <= 1 ? today() : index * today() / (m_size.workorders - 1);
    }

    void workOrders()
    {
        m_progress.begin("work orders");
        Bulk b(m_db, "base_workorders",
               {"WorkorderNo",        "RequestorNo",  "EmployeeNo",   "AssetNo",      "LocationNo",
                "ProblemDescription", "DateReceived", "EstDateStart", "EstDateEnd",   "ActDateStart",
                "ActDateEnd",         "DateRequired", "EstDuration",  "ActionTaken",  "FailureCauseCode",
                "WorkType",           "WorkStatus",   "WorkPriority", "WOCost",       "PMTarStartDate",
                "PMTarCompDate",      "WOTrade",      "PMNo",         "TaskNo",       "WOLaborCost",
                "WODICost",           "WOPartCost",   "PMtype",       "CustFeedback", "WOcloseby",
                "DownTime",           "SafetyNo"});
        Bulk audit(m_db, "wo_WOStatusAudit", {"ID", "WONo", "WOStatus", "DT", "EmpNo"});
        Bulk cancel(m_db, "wo_WOCancel", {"CLWONo", "CLEmpNo", "CLDate"});
        Bulk assign(m_db, "wo_AssignTo", {"WONo", "EmpNo", "StartDate", "EndDate"});
        Bulk labour(m_db, "base_workorderlabor",
                    {"WorkorderNo", "EmployeeNo", "StartDate", "EndDate", "HourlySalary", "OverTime1",
                     "OverTime2", "OverTime3", "TotHour", "TotCost"});
        // The four child tables name the order, so their rows wait until the orders they refer to
        // are written.
        for (Bulk *child : {&audit, &cancel, &assign, &labour})
            child->after(b);
        const QVariant noNumber(QMetaType::fromType<double>());
        qint64 auditSequence = 0;
        // Writes one status-history row. Its ID is an eight-digit sequence followed by the
        // two-digit year, so the first row, dated in 2026, is 0000000126. Days past today are
        // clamped to today.
        auto history = [&](const QString &no, int status, qint64 day, const QString &who) {
            const QDate d = m_cal.date(qMin(day, today()));
            audit.add({QStringLiteral("%1%2")
                           .arg(++auditSequence, 8, 10, QLatin1Char('0'))
                           .arg(d.year() % 100, 2, 10, QLatin1Char('0')),
                       no, status, m_cal.at(qMin(day, today())), who});
        };
        // Repeats weight the draw: an open order gets status 1 four times in eleven and status 7
        // three times.
        const int openStatuses[] = {1, 1, 1, 1, 4, 4, 5, 6, 7, 7, 7};
        // Type 1 comes seven times in twenty and type 3 eight times. Type 2 is absent here and
        // given only to orders made from a schedule.
        const int types[] = {1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 5, 6};
        for (qint64 i = 0; i < m_size.workorders; ++i) {
            const QString no = workOrderNo(i);
            const qint64 day = receivedDay(i);
            const qint64 age = today() - day;
            const int minute = int(m_rnd.between(6 * 60, 22 * 60));
            // Recent orders are still open; a few old ones never were closed.
            const double open = age < 60 ? 0.6 : age < 365 ? 0.2 : 0.06;
            const double r = m_rnd.real(0, 1);
            const int status = r < open ? m_rnd.pick(openStatuses) : r < open + 0.03 ? 3 : 2;
            // Three orders in ten come from a schedule when any exist, and take its asset (or only
            // its location), task and period. The rest take a random asset 85 percent of the time,
            // otherwise a location.
            const bool preventive = !m_schedules.isEmpty() && m_rnd.chance(0.3);
            const qint64 schedule = preventive ? m_rnd.below(m_schedules.size()) : -1;
            int assetIndex = -1, loc = 0;
            if (preventive) {
                assetIndex = m_scheduleAsset.at(schedule);
                loc = m_scheduleLocation.at(schedule);
            } else if (!m_assets.isEmpty() && m_rnd.chance(0.85)) {
                assetIndex = int(m_rnd.below(m_assets.size()));
                loc = m_assetLocation.at(assetIndex);
            } else {
                loc = int(m_rnd.below(m_locations.size()));
            }
            const QString requester = preventive ? m_rnd.pick(m_technicians) : m_rnd.pick(m_requesters);
            const QString tech = m_rnd.pick(m_technicians);
            const int workType = preventive ? 2 : m_rnd.pick(types);
            const QString problem =
                preventive ? m_taskNames.at(m_scheduleTask.at(schedule))
                           : QStringLiteral("%1 %2").arg(QString::fromLatin1(m_rnd.pick(kProblems)),
                                                         assetIndex >= 0
                                                             ? m_assetDescription.at(assetIndex) +
                                                                   QLatin1Char(' ') + m_assets.at(assetIndex)
                                                             : m_locations.at(loc));
            const qint64 estStart = day + m_rnd.between(0, 2);
            const qint64 estEnd = estStart + m_rnd.between(0, 3);
            // Orders with status 2 or 7 have an actual start. Only status 2 has an actual end,
            // costs, action, closer and feedback.
            const bool started = status == 2 || status == 7;
            const bool closed = status == 2;
            // Actual dates are clamped to today, so a recent order never starts or ends in the
            // future.
            const qint64 actStart = qMin(day + m_rnd.between(0, 3), today());
            const qint64 actEnd = qMin(actStart + m_rnd.between(0, 2), today());
            // Estimated hours run from 0.5 to 8 in halves. Labour costs 20 to 40 an hour; parts
            // cost appears on half of the closed orders and direct cost on one in ten. WOCost is
            // their sum.
            const double hours = double(m_rnd.between(1, 16)) / 2;
            const double labourCost = closed ? hours * m_rnd.real(20, 40) : 0;
            const double partCost = closed && m_rnd.chance(0.5) ? m_rnd.real(5, 800) : 0;
            const double directCost = closed && m_rnd.chance(0.1) ? m_rnd.real(50, 2000) : 0;
            // Failure causes go only on closed orders of type 1 or 3. DownTime, 0 to 24 hours in
            // halves, goes only on closed type 1 orders.
            const bool failure = closed && (workType == 1 || workType == 3);
            b.add({no,
                   requester,
                   tech,
                   assetIndex >= 0 ? QVariant(m_assets.at(assetIndex)) : kNoText,
                   m_locations.at(loc),
                   problem,
                   m_cal.at(day, minute),
                   m_cal.at(estStart, 8 * 60),
                   m_cal.at(estEnd, 17 * 60),
                   started ? m_cal.at(actStart, 8 * 60 + 30) : kNoText,
                   closed ? m_cal.at(actEnd, 16 * 60 + 30) : kNoText,
                   m_cal.at(day + m_rnd.between(1, 14), 17 * 60),
                   hours,
                   closed ? QVariant(QString::fromLatin1(m_rnd.pick(kActions))) : kNoText,
                   failure ? QVariant(m_rnd.pick(m_failureCauses)) : kNoText,
                   workType,
                   status,
                   int(m_rnd.between(1, 4)),
                   closed ? money(labourCost + partCost + directCost) : noNumber,
                   preventive ? m_cal.at(day) : kNoText,
                   preventive ? m_cal.at(day + m_schedulePeriod.at(schedule) - 1) : kNoText,
                   int(m_rnd.between(1, 6)),
                   preventive ? QVariant(m_schedules.at(schedule)) : kNoText,
                   preventive ? QVariant(m_tasks.at(m_scheduleTask.at(schedule))) : kNoText,
                   closed ? money(labourCost) : noNumber,
                   closed ? money(directCost) : noNumber,
                   closed ? money(partCost) : noNumber,
                   preventive ? QVariant(QStringLiteral("1")) : kNoText,
                   closed && m_rnd.chance(0.3) ? QVariant(QString::number(m_rnd.between(2, 5))) : kNoText,
                   closed ? QVariant(m_rnd.pick(m_technicians)) : kNoText,
                   closed && workType == 1 ? QVariant(double(m_rnd.between(0, 48)) / 2) : noNumber,
                   preventive ? textOrNull(m_taskSafety.at(m_scheduleTask.at(schedule))) : kNoText});

            // Every order gets a status-1 history row on the day received, by the requester. Later
            // rows follow its status: start and close by the technician, and statuses 4 to 6 and 3
            // on the day after receipt.
            history(no, 1, day, requester);
            if (started)
                history(no, 7, actStart, tech);
            if (closed)
                history(no, 2, actEnd, tech);
            if (status == 4 || status == 5 || status == 6)
                history(no, status, day + 1, tech);
            if (status == 3) {
                history(no, 3, day + 1, tech);
                // A status-3 order also gets a cancel row at 09:00 on the day after receipt.
                cancel.add({no, tech, m_cal.at(qMin(day + 1, today()), 9 * 60)});
            }
            assign.add({no, tech, m_cal.at(estStart, 8 * 60), m_cal.at(estEnd, 17 * 60)});
            // Every fourth index, when closed, gets a labour row. Hours up to 8 count as normal
            // time and the rest as overtime, so 6.5 hours gives 6.5 and 0.
            if (closed && i % 4 == 0) {
                const double normal = qMin(hours, 8.0);
                const double over = hours - normal;
                labour.add({no, tech, m_cal.at(actStart, 8 * 60), m_cal.at(actEnd, 17 * 60), normal, over, 0,
                            0, hours, money(labourCost)});
            }
            // Prints one dot per 100,000 orders, between the step's begin and end.
            if (i % 100000 == 99999) {
                std::printf(".");
                std::fflush(stdout);
            }
        }
        b.flush();
        m_progress.end(b.written() + audit.written() + cancel.written() + assign.written() +
                       labour.written());
    }

    // Stock movements in the order of their days: receipts set the average price, the other
    // movements go at the average price of the day; nothing issues more than the store holds.
    void movements()
    {
        m_progress.begin("stock movements");
        if (m_parts.isEmpty()) {
            m_progress.end(0);
            return;
        }
        Bulk receive(m_db, "wo_receive", {"Stockcode", "Date", "Vendor", "QtyRec", "Price1", "remarks"});
        Bulk issue(m_db, "wo_issue",
                   {"StockNo", "DateIssue", "WONo", "QtyIssue", "Price3", "Dept", "Remarks"});
        Bulk back(m_db, "wo_return", {"StockNo", "Date", "Qty", "RetPrice", "Dept", "Comment", "WONo"});
        Bulk adjust(m_db, "wo_adjustment", {"StockNo", "Date", "Person", "Comment", "QtyAdj", "Price4"});
        // For each part, the balance starts at zero and the average at the list price, both
        // indexed like m_parts.
        QVector<double> balance(m_parts.size(), 0.0);
        QVector<double> average(m_partPrice);
        const qint64 total = m_size.movements;
        // An order received shortly before the day of the movement.
        auto orderNear = [&](qint64 day) -> QVariant {
            if (m_size.workorders == 0)
                return kNoText;
            // Takes the order index proportional to the day and subtracts up to 199. For day 1826
            // with 1,000,000 orders, at is 499,999, so the result lies between 0000499801 and
            // 0000500000. The bound of at + 1 keeps early days from going below the first order.
            const qint64 at = m_size.workorders <= 1 ? 0 : day * (m_size.workorders - 1) / today();
            return workOrderNo(qMax<qint64>(0, at - m_rnd.below(qMin<qint64>(200, at + 1))));
        };
        for (qint64 k = 0; k < total; ++k) {
            // Movements are spread evenly over the span like work orders, so they come in day
            // order, which the running balance and average depend on.
            const qint64 day = total <= 1 ? today() : k * today() / (total - 1);
            const int minute = int(m_rnd.between(7 * 60, 18 * 60));
            // Movements fall mostly on a few popular parts.
            const qint64 p = m_rnd.popular(m_parts.size());
            const QString &part = m_parts.at(p);
            const double r = m_rnd.real(0, 1);
            const double qty = double(m_rnd.between(1, 4));
            // One draw decides the kind. Below 0.66 it is an issue, if the stock covers the
            // quantity; up to 0.70 a return of one; up to 0.74 an adjustment; otherwise a receipt.
            // A movement whose stock falls short becomes a receipt instead, so early in the span,
            // with every balance at zero, nearly all movements are receipts.
            if (r < 0.66 && balance.at(p) >= qty) {
                issue.add({part, m_cal.at(day, minute), m_rnd.chance(0.9) ? orderNear(day) : kNoText, qty,
                           money(average.at(p)), m_rnd.pick(m_departments), kNoText});
                balance[p] -= qty;
            } else if (r < 0.70 && balance.at(p) > 0) {
                back.add({part, m_cal.at(day, minute), 1, money(average.at(p)), m_rnd.pick(m_departments),
                          QStringLiteral("Not used"), m_rnd.chance(0.7) ? orderNear(day) : kNoText});
                balance[p] += 1;
            } else if (r < 0.74 && balance.at(p) > 0) {
                // The change is −1, or +1 to +3. Balances are whole numbers and above zero here,
                // so the −1 never takes stock below zero.
                const double change = m_rnd.chance(0.5) ? -1 : double(m_rnd.between(1, 3));
                adjust.add({part, m_cal.at(day, minute), m_rnd.pick(m_technicians),
                            m_rnd.pick(kAdjustComments), change, money(average.at(p))});
                balance[p] += change;
            } else {
                // A receipt brings two to six times the part's minimum, at 85 to 120 percent of
                // the list price.
                const double received = double(m_partMinimum.at(p) * m_rnd.between(2, 6));
                const double price = std::round(m_partPrice.at(p) * m_rnd.real(0.85, 1.2) * 100) / 100;
                receive.add({part, m_cal.at(day, minute), m_rnd.pick(m_suppliers), received, money(price),
                             QStringLiteral("Stock delivery")});
                const double b = balance.at(p);
                // The new average weights the stock held against the receipt, to cents: 10 held at
                // 5.00 plus 20 received at 6.50 gives (50 + 130) / 30 = 6.00.
                average[p] = std::round((b * average.at(p) + received * price) / (b + received) * 100) / 100;
                balance[p] = b + received;
            }
            if (k % 200000 == 199999) {
                std::printf(".");
                std::fflush(stdout);
            }
        }
        // The four movement tables do not refer to each other, so each is flushed by itself.
        receive.flush();
        issue.flush();
        back.flush();
        adjust.flush();
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("UPDATE base_stockcode SET AvgPrice = ? WHERE StockNo = ?")))
            throw DbError(q.lastError());
        // Only parts whose average moved off the list price are updated, all through one statement
        // prepared once.
        for (qsizetype p = 0; p < m_parts.size(); ++p) {
            if (average.at(p) == m_partPrice.at(p))
                continue;
            q.bindValue(0, money(average.at(p)));
            q.bindValue(1, m_parts.at(p));
            if (!q.exec())
                throw DbError(q.lastError());
        }
        m_progress.end(receive.written() + issue.written() + back.written() + adjust.written());
    }

    // The status word of a message key in a language (1 Chinese, 2 English), as a seat writes it.
    QString statusWord(const char *key, int language)
    {
        QSqlQuery q(m_db);
        q.prepare(language == 1 ? QStringLiteral("SELECT chnCaption FROM sys_multiMessage WHERE MsgNO = ?")
                                : QStringLiteral("SELECT engCaption FROM sys_multiMessage WHERE MsgNO = ?"));
        q.addBindValue(QString::fromLatin1(key));
        if (!q.exec())
            throw DbError(q.lastError());
        // When no message row exists, the key itself becomes the word, so orders still get a text.
        return q.next() ? q.value(0).toString() : QString::fromLatin1(key);
    }

    // Purchase orders over the plant's years, numbered by the year of their order date, with lines of
    // both kinds. Recent orders wait for authorisation or delivery; older ones are mostly completed,
    // their receipts in full; a few were cancelled before or after authorisation, and a few were left
    // partly received. Receipts here are the order's own rows: the stock movements stand on their own.
    void purchaseOrders()
    {
        m_progress.begin("purchase orders");
        const qint64 count = m_size.purchaseOrders;
        if (count == 0 || m_suppliers.isEmpty()) {
            m_progress.end(0);
            return;
        }
        struct Words {
            QString notAuthorised, noDelivery, authorised, active, cancelled, completed, received, partial;
        };
        // words[0] holds the language-1 texts and words[1] the language-2 texts. Each order below
        // uses the first set three times in ten.
        Words words[2];
        for (int l = 0; l < 2; ++l) {
            words[l] = {statusWord("MESSAGE_NOTAUTHORISED", l + 1),
                        statusWord("MESSAGE_NODELIVERY", l + 1),
                        statusWord("MESSAGE_PURCHASE_AUTHORIZE", l + 1),
                        statusWord("MESSAGE_PURCHASE_ACTIVE", l + 1),
                        statusWord("MESSAGE_PURCHASE_CANCELLED", l + 1),
                        statusWord("MESSAGE_PURCHASE_COMPLETED", l + 1),
                        statusWord("MESSAGE_PURCHASE_RECEIVED", l + 1),
                        statusWord("MESSAGE_PARTIALDELIVERY", l + 1)};
        }
        qint64 rows = 0;
        {
            Bulk cc(m_db, "dict_costcenter", {"CostCenterNo", "CostCenterName"});
            // One cost centre per department, such as CC-MNT, with the department's name.
            for (const auto &d : kDepartments) {
                const QString no = QStringLiteral("CC-") + QString::fromLatin1(d[0]);
                cc.add({no, d[1]});
                m_costCenters << no;
            }
            cc.flush();
            Bulk addresses(m_db, "dict_invdelmaster", {"EmpNO", "FirstName", "WorkPhone", "Address"});
            const char *places[] = {"Central store, gate 2", "Maintenance workshop", "Finance office",
                                    "Utilities store", "Goods-in, dock 3"};
            int n = 0;
            // Up to five delivery addresses, each under the next technician in turn. The loop
            // stops once a technician would get a second address, so with two technicians there
            // are two addresses.
            for (const char *place : places) {
                const QString who = m_technicians.at(n % m_technicians.size());
                if (m_addressees.contains(who))
                    break;
                addresses.add(
                    {who, QString::fromLatin1(place), QStringLiteral("555-02%1").arg(10 + n),
                     QStringLiteral("%1\nMill Road 8\nNingbo 315000").arg(QString::fromLatin1(place))});
                m_addressees << who;
                ++n;
            }
            addresses.flush();
            rows += cc.written() + addresses.written();
        }
        if (m_approvers.isEmpty())
            m_approvers << m_technicians.first();

        Bulk orders(m_db, "wo_PurchaseOrder",
                    {"PONo",    "Status",      "Date",       "Time",     "Authby",     "OrderBy",
                     "ReqBy",   "Supplier",    "CostCenter", "DCharges", "TotalAmt",   "OrderDate",
                     "ExpDate", "OrderStatus", "DStatus",    "PayTerms", "Notes",      "Authorise",
                     "DelTo",   "InvTo",       "POPD",       "CancelBy", "CancelDate", "GRNNo"});
        Bulk parts(m_db, "po_POInv",
                   {"POId", "PONo", "PartNo", "PartDesc", "Qty", "UnitPrice", "Disc", "TotalPrice", "tax",
                    "WONo", "UOM"});
        Bulk direct(
            m_db, "po_PODirect",
            {"POId", "POno", "DirectDesc", "Qty", "UnitPrice", "Disc", "TotalPrice", "tax", "WONo", "UOM"});
        Bulk receipts(m_db, "dict_trans",
                      {"PONO", "Qty", "POItemId", "PartNo", "PartDesc", "UnitPrice", "DirectOrPart",
                       "RecDate", "Status", "InvoiceNo", "InvoiceDate", "DoNo", "PODR"});
        Bulk hand(m_db, "po_HandQty", {"HandQty", "PONo", "POItemId", "DirectOrPart"});
        for (Bulk *child : {&parts, &direct, &receipts, &hand})
            child->after(orders);
        const char *services[] = {"Service visit",     "Rewind motor",         "Calibration of instruments",
                                  "Crane hire",        "Scaffolding",          "Machining of shaft",
                                  "Repair of gearbox", "Inspection of vessel", "Balancing of fan",
                                  "Cleaning of tanks", "Electrical testing",   "Insulation repair"};
        const int discounts[] = {0, 0, 0, 5, 10};
        const int taxes[] = {0, 13, 13, 6};
        const QVariant noText = kNoText;
        const QVariant noNumber(QMetaType::fromType<double>());
        // Purchase-order numbering restarts each year: the third order dated in 2026 is P26-00003.
        QHash<int, int> sequence; // by year
        qint64 grn = 0, partId = 0, directId = 0;
        struct Item {
            bool direct;
            qint64 id;
            QString partNo, description, uom;
            double qty, price;
            Money total;
        };
        QVector<Item> items;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 day = count <= 1 ? today() : i * today() / (count - 1);
            const qint64 age = today() - day;
            const QDate orderDate = m_cal.date(day);
            const int year = orderDate.year();
            const QString no = QStringLiteral("P%1-%2")
                                   .arg(year % 100, 2, 10, QLatin1Char('0'))
                                   .arg(++sequence[year], 5, 10, QLatin1Char('0'));
            const Words &w = words[m_rnd.chance(0.3) ? 0 : 1];
            // What became of it, by its age.
            enum { NotAuthorised, Authorised, Partial, Completed, CancelledNew, CancelledAuthorised } fate;
            const double r = m_rnd.real(0, 1);
            // Fate by age. Under 30 days: 35 percent unauthorised, 45 authorised and open, 15
            // partly received, 4 cancelled (half before and half after authorisation), and the
            // remaining 1 completed. Under a year, completed takes 71 percent; older orders, 92.
            const double waiting = age < 30 ? 0.35 : age < 365 ? 0.05 : 0.01;
            const double open = age < 30 ? 0.45 : age < 365 ? 0.10 : 0.01;
            const double partial = age < 30 ? 0.15 : age < 365 ? 0.10 : 0.02;
            const double cancelled = 0.04;
            fate = r < waiting                                    ? NotAuthorised
                   : r < waiting + open                           ? Authorised
                   : r < waiting + open + partial                 ? Partial
                   : r < waiting + open + partial + cancelled / 2 ? CancelledNew
                   : r < waiting + open + partial + cancelled     ? CancelledAuthorised
                                                                  : Completed;
            const bool authorised = fate != NotAuthorised && fate != CancelledNew;
            const bool isCancelled = fate == CancelledNew || fate == CancelledAuthorised;
            const bool hasReceipts = fate == Partial || fate == Completed;

            items.clear();
            const int lineCount = int(m_rnd.between(1, 5));
            // Part lines start at a popular part and step through the list with wrap-around. The
            // step runs from 1 to parts/5 − 1, so with 20,000 parts it is 1 to 3,999.
            const qint64 firstPart = m_rnd.popular(m_parts.size());
            const qint64 step = 1 + m_rnd.below(qMax<qint64>(1, m_parts.size() / 5 - 1));
            int partLines = 0, directLines = 0;
            Money total;
            // Three orders in ten name a work order, the one proportional to the order's day,
            // shared by all its lines.
            const QVariant forOrder = m_size.workorders > 0 && m_rnd.chance(0.3)
                                          ? QVariant(workOrderNo(qMax<qint64>(
                                                0, day * (m_size.workorders - 1) / qMax<qint64>(1, today()))))
                                          : noText;
            for (int k = 0; k < lineCount; ++k) {
                Item it;
                it.direct = m_rnd.chance(0.3);
                const int disc = m_rnd.pick(discounts);
                const int tax = m_rnd.pick(taxes);
                if (!it.direct) {
                    const qint64 p = (firstPart + qint64(partLines) * step) % m_parts.size();
                    // The first part line is always kept and a direct line is never skipped, so
                    // every order has at least one line even when later lines are dropped.
                    if (partLines > 0 && p == firstPart % m_parts.size())
                        continue; // a plant with few parts: no part twice on an order
                    ++partLines;
                    // Line IDs are assigned here, counting across all orders and separately for
                    // part and direct lines. afterExplicitIds at the end moves the engines' own
                    // counters past them.
                    it.id = ++partId;
                    it.partNo = m_parts.at(p);
                    it.description = QStringLiteral("Stock part %1").arg(it.partNo);
                    it.uom = QStringLiteral("EA");
                    it.qty = double(m_partMinimum.at(p) * m_rnd.between(2, 6));
                    it.price = std::round(m_partPrice.at(p) * m_rnd.real(0.9, 1.15) * 100) / 100;
                } else {
                    it.id = ++directId;
                    // Direct lines cycle through the services by order index and line, and are
                    // numbered within each order.
                    const char *service = services[(i + directLines) % std::size(services)];
                    ++directLines;
                    it.description =
                        QStringLiteral("%1 %2").arg(QString::fromLatin1(service)).arg(directLines);
                    it.uom = QStringLiteral("JOB");
                    it.qty = 1;
                    it.price = std::round(m_rnd.real(150, 6000));
                }
                // Line totals come from PurchaseOrderRules::lineCost on quantity, price, discount
                // and tax. The order total adds them up in Money.
                it.total = PurchaseOrderRules::lineCost(Money::fromDouble(it.qty),
                                                        Money::fromDouble(it.price), disc, tax);
                total += it.total;
                if (it.direct)
                    direct.add({it.id, no, it.description, it.qty, it.price, disc, it.total.toVariant(), tax,
                                forOrder, it.uom});
                else
                    parts.add({it.id, no, it.partNo, it.description, it.qty, it.price, disc,
                               it.total.toVariant(), tax, forOrder, it.uom});
                items << it;
            }

            const qint64 authorisedDay = qMin(day + m_rnd.between(0, 3), today());
            const QString approver = m_rnd.pick(m_approvers);
            const QString orderBy = m_rnd.pick(m_technicians);
            QString grnNo;
            // Orders with receipts get the next ten-digit goods-received number and an invoice
            // INV- plus the order number. Each received line is dated from the day after
            // authorisation up to 40 days later, never after today.
            if (hasReceipts) {
                grnNo = QStringLiteral("%1").arg(++grn, 10, 10, QLatin1Char('0'));
                const qint64 lastDay = qMin(authorisedDay + m_rnd.between(3, 40), today());
                const QString invoice = QStringLiteral("INV-%1").arg(no);
                int received = 0;
                for (const Item &it : std::as_const(items)) {
                    // A partly received order leaves its first line open (a part of it, or all).
                    double qty = it.qty;
                    // In a partly received order the first line gets half its quantity, rounded
                    // down, or nothing: 12 ordered gives 6 received or none, and a line of 1
                    // always gets none.
                    if (fate == Partial && received == 0)
                        qty = it.qty > 1 && m_rnd.chance(0.5) ? std::floor(it.qty / 2) : 0;
                    ++received;
                    if (qty <= 0)
                        continue;
                    const qint64 recDay = qMin(
                        authorisedDay + m_rnd.between(1, qMax<qint64>(1, lastDay - authorisedDay)), today());
                    receipts.add({no, qty, it.id, it.direct ? noText : QVariant(it.partNo), it.description,
                                  it.price, yesNoValue(it.direct), m_cal.at(recDay, 10 * 60), w.received,
                                  invoice, m_cal.at(recDay), QStringLiteral("DN-%1").arg(grnNo),
                                  yesNoValue(false)});
                    // Each receipt also gets an on-hand row holding the received quantity.
                    hand.add({qty, no, it.id, yesNoValue(it.direct)});
                }
            }
            // The words come from the set chosen for this order. A cancelled order carries the
            // cancelled word in all three status columns.
            QString orderStatus = authorised ? w.authorised : w.notAuthorised;
            QString dStatus = fate == Completed ? w.completed : fate == Partial ? w.partial : w.noDelivery;
            QVariant status = authorised ? QVariant(w.active) : noText;
            if (isCancelled) {
                orderStatus = dStatus = w.cancelled;
                status = w.cancelled;
            }
            // Drawn for every order, cancelled or not; only cancelled orders use it.
            const qint64 cancelDay = qMin(authorisedDay + m_rnd.between(1, 10), today());
            // TotalAmt is filled only when authorised. DCharges is five times a newly drawn tax
            // rate, so 0, 30 or 65. Delivery and invoice addressees are picked separately.
            orders.add(
                {no,
                 status,
                 authorised ? m_cal.at(authorisedDay) : noText,
                 authorised ? m_cal.at(authorisedDay, int(m_rnd.between(8 * 60, 17 * 60))) : noText,
                 authorised ? QVariant(approver) : noText,
                 orderBy,
                 m_rnd.pick(m_requesters),
                 m_rnd.pick(m_suppliers),
                 m_rnd.pick(m_costCenters),
                 money(double(m_rnd.pick(taxes) * 5)),
                 authorised ? total.toVariant() : noNumber,
                 m_cal.at(day),
                 m_cal.at(day + m_rnd.between(7, 30)),
                 orderStatus,
                 dStatus,
                 int(m_rnd.between(1, 4)),
                 m_rnd.chance(0.2) ? QVariant(QStringLiteral("Deliver to the store before noon.")) : noText,
                 yesNoValue(authorised),
                 m_rnd.pick(m_addressees),
                 m_rnd.pick(m_addressees),
                 yesNoValue(true),
                 isCancelled ? QVariant(orderBy) : noText,
                 isCancelled ? m_cal.at(cancelDay) : noText,
                 grnNo.isEmpty() ? noText : QVariant(grnNo)});
        }
        // Flushing the orders also writes the lines, receipts and on-hand rows held behind them.
        orders.flush();
        // The lines were given their keys here: the engine's own counters go on after them.
        const auto dialect = Dialect::forDatabase(m_db);
        dialect->afterExplicitIds(m_db, QStringLiteral("po_POInv"), QStringLiteral("POId"));
        dialect->afterExplicitIds(m_db, QStringLiteral("po_PODirect"), QStringLiteral("POId"));
        rows += orders.written() + parts.written() + direct.written() + receipts.written() + hand.written();
        m_progress.end(rows);
    }

    // Meters on about a tenth of the assets: threshold meters read against a band and incremental ones
    // counting up, actual and scheduled PM, a third of the incremental ones also time based, a few
    // inactive. Each has its PM task (a threshold meter one below and one above the band), readings
    // every one to four weeks over the last months (the PMs they called for done) and, on about half of
    // the active meters, a pending reading that meter generation turns into an order. Some time-based
    // meters are due by date (a few with no reading yet: the generation's catch-up adds it), a few
    // threshold meters hold two pending readings (above the band, then below it), and some incremental
    // meters have extra tasks. Actual-PM meters had their last order completed.
    void meters()
    {
        m_progress.begin("meters");
        const qint64 count = m_size.meters;
        if (count == 0 || m_assets.isEmpty() || m_tasks.isEmpty()) {
            m_progress.end(0);
            return;
        }
        // Every meter draw below comes from m_meterRnd.
        Random &rnd = m_meterRnd;
        const int width = widthFor(count, 5);
        Bulk meters(m_db, "pm_PMMeters",
                    {"MeterNo",           "MeterDescription", "AssetNo",          "LocationNo",
                     "MeterType",         "Lowerlimit",       "UpperLimit",       "LastPMreading",
                     "PMLowTaskNo",       "PMUppTaskNo",      "PMIncTaskNo",      "Units",
                     "StartMeterReading", "IncFreq",          "IncPMDue",         "PeriodDays",
                     "FreqUnits",         "Frequency",        "StartDate",        "TargetStartDate",
                     "TargetCompDate",    "NextDate",         "PMCounter",        "PMActive",
                     "PMWOTrade",         "TimeBased",        "ActCompPMReading", "PMType"});
        Bulk readings(m_db, "pm_Readings",
                      {"MeterNo", "MeterDescription", "Reading", "LastReading", "LastPMDue", "PMActive",
                       "Date", "Enterdate", "GenStatus", "GenDate"});
        Bulk extras(
            m_db, "pm_MultiplePMMeter",
            {"MPMNo", "MTaskNo", "MSeq", "MCount", "MPMCounter", "MDescription", "FreqDays", "NextDate"});
        readings.after(meters);
        extras.after(meters);
        const QVariant noNumber(QMetaType::fromType<double>());
        const QVariant noInt(QMetaType::fromType<int>());
        const QString yes = QStringLiteral("YES"), no = QStringLiteral("NO"), done = QStringLiteral("DONE");
        auto rounded = [](double v, double step) { return std::round(v / step) * step; };
        auto otherTask = [&](qint64 task) {
            return m_tasks.size() > 1 ? (task + 1 + rnd.below(m_tasks.size() - 1)) % m_tasks.size() : task;
        };
        for (qint64 i = 0; i < count; ++i) {
            const QString meterNo = numbered("MT-", i + 1, width);
            const qint64 asset = rnd.below(m_assets.size());
            const bool threshold = rnd.chance(0.3);
            const bool active = rnd.chance(0.95);
            const bool pending = active && rnd.chance(0.5);
            const qint64 task = rnd.below(m_tasks.size());
            const double r = rnd.real(0, 1);
            // Readings come every 7, 14 or 30 days (60, 25 and 15 percent) and cover 90 to 540
            // days, with at least two readings; an interval of 7 gives 12 to 77 readings.
            const int every = r < 0.6 ? 7 : r < 0.85 ? 14 : 30;
            const int n = int(qMax<qint64>(2, rnd.between(90, 540) / every));
            // The newest reading falls on yesterday, or up to every − 1 days before it.
            const qint64 lastDay = today() - 1 - rnd.below(every); // read up to yesterday
            // PMActive is stored as −1 when active and 0 otherwise.
            const QVariant activeFlag = active ? -1 : 0;
            QString description, units;
            // Reading k lies (n − 1 − k) intervals before lastDay, so k = n − 1 is the newest.
            // Only DONE readings get a GenDate, zero to two days later.
            auto reading = [&](int k, double value, double lastReading, double due, const QString &status) {
                const qint64 day = lastDay - qint64(n - 1 - k) * every;
                readings.add({meterNo,
                              description + QStringLiteral(".(Last Reading :") +
                                  QString::number(value, 'g', 15) + QLatin1Char(' ') + units,
                              value, lastReading, due, activeFlag,
                              m_cal.at(day, int(rnd.between(7 * 60, 17 * 60))), m_cal.at(day), status,
                              status == done ? m_cal.at(qMin(day + rnd.between(0, 2), today())) : kNoText});
            };
            int counter = 0;
            if (threshold) {
                const BandMeter &kind = rnd.pick(kBandMeters);
                description =
                    QStringLiteral("%1, %2").arg(QString::fromLatin1(kind.what), m_assets.at(asset));
                units = QString::fromUtf8(kind.units);
                const double band = kind.high - kind.low;
                // Values round to hundredths in a band under 10 wide, and to tenths otherwise. For
                // a band of 2 to 8: inside gives 2.6 to 7.4, above gives 8.3 to 9.8, and below
                // gives 0.6 to 1.8.
                const double step = band < 10 ? 0.01 : 0.1;
                auto inside = [&] { return rounded(kind.low + band * rnd.real(0.1, 0.9), step); };
                auto above = [&] { return rounded(kind.high + band * rnd.real(0.05, 0.3), step); };
                auto below = [&] { return rounded(kind.low * rnd.real(0.3, 0.9), step); };
                // Two pending readings: a high one, then a lower one outside the band too.
                const bool twoPending = pending && rnd.chance(0.1);
                double last = inside();
                for (int k = 0; k < n; ++k) {
                    const bool latest = k == n - 1, beforeLatest = k == n - 2;
                    double value;
                    QString status = no;
                    // A pending latest reading lies below the band when twoPending holds or 40
                    // percent of the time, otherwise above; with two pending, the reading before
                    // is above. Other readings of an active meter leave the band 4 percent of the
                    // time and count as a PM done; the rest stay inside.
                    if (latest && pending) {
                        value = twoPending || rnd.chance(0.4) ? below() : above();
                        status = yes;
                    } else if (beforeLatest && twoPending) {
                        value = above();
                        status = yes;
                    } else if (!latest && active && rnd.chance(0.04)) {
                        value = rnd.chance(0.5) ? below() : above();
                        status = done;
                        ++counter;
                    } else {
                        value = inside();
                    }
                    // Threshold readings carry 0 as their due value, and LastReading chains each
                    // reading to the one before.
                    reading(k, value, last, 0, status);
                    last = value;
                }
                const qint64 other = otherTask(task);
                // The threshold row has type "1", the band, the last reading, and the tasks for
                // low and high readings. Its counting columns are 0 and its time-based columns
                // empty.
                meters.add({meterNo,
                            description,
                            m_assets.at(asset),
                            m_locations.at(m_assetLocation.at(asset)),
                            QStringLiteral("1"),
                            kind.low,
                            kind.high,
                            last,
                            m_tasks.at(task),
                            m_tasks.at(other),
                            kNoText,
                            units,
                            0.0,
                            0.0,
                            0.0,
                            noInt,
                            noInt,
                            noInt,
                            kNoText,
                            kNoText,
                            kNoText,
                            kNoText,
                            counter,
                            activeFlag,
                            int(rnd.between(1, 6)),
                            0,
                            QStringLiteral("Yes"),
                            1});
                continue;
            }

            const CountingMeter &kind = rnd.pick(kCountingMeters);
            description = QStringLiteral("%1, %2").arg(QString::fromLatin1(kind.what), m_assets.at(asset));
            units = QString::fromLatin1(kind.units);
            const double increment = kind.increments[rnd.below(3)];
            const double perDay = rnd.real(kind.perDayLow, kind.perDayHigh);
            const bool scheduled = rnd.chance(0.4);
            const bool timeBased = rnd.chance(0.3);
            // A time-based meter pending by date (half of the pending ones) or due with no reading yet.
            const bool byDate = timeBased && pending && rnd.chance(0.5);
            // A few active time-based meters with no pending reading are already due by date;
            // their target lies in the past, like that of by-date meters.
            const bool caughtUpLater = timeBased && active && !pending && rnd.chance(0.06);
            // The start reading is a whole number of 0.1 to 5 increments, and the first PM falls
            // due one increment later.
            const double start = rounded(increment * rnd.real(0.1, 5), 1);
            double lastPM = start, due = start + increment, value = start;
            for (int k = 0; k < n; ++k) {
                const bool latest = k == n - 1;
                const double previous = value;
                // Each reading adds 70 to 130 percent of the growth expected over the interval,
                // rounded to tenths.
                value = rounded(value + perDay * every * rnd.real(0.7, 1.3), 0.1);
                QString status = no;
                if (latest && pending) {
                    // A pending latest reading is raised to at least the due value, unless the
                    // meter is pending by date. A latest reading that is not pending and reached
                    // the due value is pulled back halfway between the previous reading and that
                    // value, so it stays short.
                    if (!byDate && value < due)
                        value = rounded(due + perDay * rnd.real(0, every), 0.1);
                    status = yes;
                } else if (latest) {
                    if (value >= due) // stays short of its next PM
                        value = rounded(previous + (due - previous) / 2, 0.1);
                } else if (active && value >= due) {
                    status = done;
                }
                reading(k, value, lastPM, due, status);
                // An earlier reading of an active meter that reaches the due value is DONE. With
                // start 500 and increment 250 the first due is 750; a reading of 780 is done and
                // moves the next due to 1,030. Inactive meters never get a done reading.
                if (status == done) {
                    lastPM = value;
                    due = value + increment;
                    ++counter;
                }
            }
            const auto &interval = kMeterIntervals[rnd.below(qint64(std::size(kMeterIntervals)))];
            const int days = interval[0] * interval[1];
            const int period = int(rnd.between(1, qMin(7, days)));
            // By-date and caught-up meters have their target 0 to 14 days ago, others 1 to `days`
            // days ahead. StartDate lies one interval before the target and NextDate one interval
            // after.
            const qint64 targetStart =
                byDate || caughtUpLater ? today() - rnd.between(0, 14) : today() + rnd.between(1, days);
            // The counting row has type "2" and limits of 0. Scheduled PM writes ActCompPMReading
            // "No" and PMType 2, otherwise "Yes" and 1. TimeBased is −1 or 0.
            meters.add({meterNo,
                        description,
                        m_assets.at(asset),
                        m_locations.at(m_assetLocation.at(asset)),
                        QStringLiteral("2"),
                        0.0,
                        0.0,
                        lastPM,
                        kNoText,
                        kNoText,
                        m_tasks.at(task),
                        units,
                        start,
                        increment,
                        due,
                        timeBased ? QVariant(period) : noInt,
                        timeBased ? QVariant(interval[0]) : noInt,
                        timeBased ? QVariant(interval[1]) : noInt,
                        timeBased ? m_cal.at(targetStart - days) : kNoText,
                        timeBased ? m_cal.at(targetStart) : kNoText,
                        timeBased ? m_cal.at(targetStart + period - 1) : kNoText,
                        timeBased ? m_cal.at(targetStart + days) : kNoText,
                        counter,
                        activeFlag,
                        int(rnd.between(1, 6)),
                        timeBased ? -1 : 0,
                        scheduled ? QStringLiteral("No") : QStringLiteral("Yes"),
                        scheduled ? 2 : 1});
            // Extra tasks: every MSeq-th PM uses another task, next at the meter's PM number MCount.
            if (m_tasks.size() > 1 && rnd.chance(0.1)) {
                // seq starts at 1 and grows by 1 to 3 per extra, so the first extra runs every
                // second to fourth PM; next lies 1 to seq PMs after counter. On a time-based
                // meter, FreqDays is seq − 1 intervals and NextDate lies next − counter − 1
                // intervals after the target: counter 5, next 7 and 28-day intervals give the
                // target plus 28 days.
                int seq = 1;
                for (int e = 0, extrasOfMeter = int(rnd.between(1, 2)); e < extrasOfMeter; ++e) {
                    seq += int(rnd.between(1, 3));
                    const qint64 extraTask = otherTask(task);
                    const int next = counter + int(rnd.between(1, seq));
                    extras.add(
                        {meterNo, m_tasks.at(extraTask), seq, next, next,
                         QStringLiteral("Every %1th PM: %2").arg(seq).arg(m_taskNames.at(extraTask)),
                         timeBased ? (seq - 1) * days : 0,
                         timeBased ? m_cal.at(targetStart + qint64(next - counter - 1) * days) : kNoText});
                }
            }
        }
        meters.flush();
        m_progress.end(meters.written() + readings.written() + extras.written());
    }

    QSqlDatabase m_db;
    PlantSize m_size;
    Random m_rnd;
    Random m_meterRnd; // the meters draw on their own, so the rest of the plant is as it was without them
    QDate m_today;
    Calendar m_cal;
    Progress m_progress;

    // Each vector is filled by one step and read by later ones. Aligned by index: m_locations with
    // m_locationDept; m_assets with m_assetDescription and m_assetLocation; m_parts with
    // m_partPrice and m_partMinimum; the three task vectors; and m_schedules with the schedule
    // vectors below.
    QVector<QString> m_departments, m_failureCauses, m_suppliers, m_safety, m_bins;
    QVector<QString> m_locations, m_locationDept;
    QVector<QString> m_technicians, m_requesters, m_approvers;
    QVector<QString> m_costCenters, m_addressees;
    QVector<QString> m_assets, m_assetDescription;
    QVector<int> m_assetLocation;
    QVector<QString> m_parts;
    QVector<double> m_partPrice;
    QVector<int> m_partMinimum;
    QVector<QString> m_tasks, m_taskNames, m_taskSafety;
    QVector<QString> m_schedules;
    QVector<int> m_scheduleAsset, m_scheduleLocation, m_scheduleTask, m_schedulePeriod;

public:
    double seconds() const { return m_progress.seconds(); }
};

// ------------------------------------------------------------------------------------------ command

struct Options {
    PlantSize size;
    quint64 seed = 1;
    bool postgres = false;
    bool force = false; // empty a server database whose making never finished
    ConnectionOptions connection;
    QString adminPasswordFile;
};

// Cuts at the first line feed and drops one carriage return before it, so "pw\r\nrest" gives "pw".
// Data without a line feed is taken whole.
QString firstLineOf(QByteArray data)
{
    const int nl = int(data.indexOf('\n'));
    if (nl >= 0)
        data.truncate(nl);
    if (data.endsWith('\r'))
        data.chop(1);
    return QString::fromUtf8(data);
}

// A file that cannot be read is a usage error, named by `what`.
QString readFirstLine(const QString &path, const char *what)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UsageError{
            QStringLiteral("cannot read the %1 file %2: %3").arg(QLatin1String(what), path, f.errorString())};
    return firstLineOf(f.readAll());
}

// Accepts whole non-negative numbers only: "0" passes, while "-1", "1e3" and "ten" are refused.
// Minimum sizes are checked later, in parse.
qint64 count(const QString &option, const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < 0)
        throw UsageError{QStringLiteral("%1 needs a count, not \"%2\"").arg(option, text)};
    return n;
}

Options parse(const QStringList &args)
{
    Options o;
    QMap<QString, QString> values;
    QStringList positional;
    static const QStringList sizes{
        QStringLiteral("--locations"),  QStringLiteral("--assets"),         QStringLiteral("--employees"),
        QStringLiteral("--workorders"), QStringLiteral("--schedules"),      QStringLiteral("--parts"),
        QStringLiteral("--movements"),  QStringLiteral("--purchaseorders"), QStringLiteral("--meters")};
    static const QStringList others{
        QStringLiteral("--scale"),         QStringLiteral("--seed"),
        QStringLiteral("--host"),          QStringLiteral("--port"),
        QStringLiteral("--database"),      QStringLiteral("--user"),
        QStringLiteral("--password-file"), QStringLiteral("--admin-password-file")};
    // Options are read from index 2, after the program and the command. A value option takes the
    // next argument whatever it is, and a repeated one keeps its last value.
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--postgres")) {
            o.postgres = true;
        } else if (a == QLatin1String("--force")) {
            o.force = true;
        } else if (sizes.contains(a) || others.contains(a)) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
            values.insert(a, args.at(++i));
        } else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            throw UsageError{
                QStringLiteral("passwords are never taken from the command line; use --password-file "
                               "or PGPASSWORD")};
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError{
                QStringLiteral("unknown option %1 (see karv-admin generate-plant --help)").arg(a)};
        } else {
            positional << a;
        }
    }
    // --scale multiplies every default before explicit sizes are applied, whatever their order on
    // the command line, and each scaled size is at least 1. --scale 0.01 gives 20 locations, 1,000
    // assets and 10,000 work orders; 0.00001 still gives one of each.
    if (values.contains(QStringLiteral("--scale"))) {
        bool ok = false;
        const double scale = values.value(QStringLiteral("--scale")).toDouble(&ok);
        if (!ok || scale <= 0)
            throw UsageError{QStringLiteral("--scale needs a positive number")};
        for (qint64 *n :
             {&o.size.locations, &o.size.assets, &o.size.employees, &o.size.workorders, &o.size.schedules,
              &o.size.parts, &o.size.movements, &o.size.purchaseOrders, &o.size.meters})
            *n = qMax<qint64>(1, qint64(std::llround(double(*n) * scale)));
    }
    // Listed in the same order as `sizes`, which the loop below pairs with these by index.
    qint64 *targets[] = {&o.size.locations,  &o.size.assets,         &o.size.employees,
                         &o.size.workorders, &o.size.schedules,      &o.size.parts,
                         &o.size.movements,  &o.size.purchaseOrders, &o.size.meters};
    for (int s = 0; s < sizes.size(); ++s)
        if (values.contains(sizes.at(s)))
            *targets[s] = count(sizes.at(s), values.value(sizes.at(s)));
    // Assets, work orders and the other sizes may be zero, but locations, employees and parts may
    // not, since later steps pick from them.
    if (o.size.locations < 1 || o.size.employees < 1 || o.size.parts < 1)
        throw UsageError{QStringLiteral("a plant needs at least one location, one employee and one part")};
    // Work-order numbers have ten digits, so the count may not exceed 9,999,999,999.
    if (o.size.workorders > 9999999999LL)
        throw UsageError{QStringLiteral("--workorders: work-order numbers have ten digits")};
    // Ten years of orders, numbered from 00001 each year.
    if (o.size.purchaseOrders > 900000)
        throw UsageError{QStringLiteral("--purchaseorders: a year holds at most 99,999 orders")};
    // A negative or non-numeric seed is refused, as for the sizes.
    if (values.contains(QStringLiteral("--seed")))
        o.seed = quint64(count(QStringLiteral("--seed"), values.value(QStringLiteral("--seed"))));
    o.adminPasswordFile = values.value(QStringLiteral("--admin-password-file"));

    // Refuses --force unless --postgres is given.
    if (o.force && !o.postgres)
        throw UsageError{
            QStringLiteral("--force is for a PostgreSQL database; a half-made file is removed by "
                           "the next run by itself")};
    // Server options are checked as connectionOf checks them. A file path is taken as given;
    // generateSqlite checks what lies there.
    if (o.postgres) {
        if (!positional.isEmpty())
            throw UsageError{QStringLiteral("--postgres takes no database file")};
        o.connection.driver = QStringLiteral("postgres");
        o.connection.host = values.value(QStringLiteral("--host"));
        o.connection.database = values.value(QStringLiteral("--database"));
        o.connection.user = values.value(QStringLiteral("--user"));
        bool ok = false;
        o.connection.port = values.value(QStringLiteral("--port"), QStringLiteral("5432")).toInt(&ok);
        if (!ok || o.connection.port <= 0 || o.connection.port > 65535)
            throw UsageError{QStringLiteral("--port must be a port number")};
        if (o.connection.database.isEmpty())
            throw UsageError{QStringLiteral("--postgres needs --database")};
        o.connection.password =
            values.contains(QStringLiteral("--password-file"))
                ? readFirstLine(values.value(QStringLiteral("--password-file")), "server password")
                : qEnvironmentVariable("PGPASSWORD");
    } else {
        if (positional.size() != 1)
            throw UsageError{QStringLiteral("generate-plant needs one database file (or --postgres)")};
        o.connection.driver = QStringLiteral("sqlite");
        o.connection.database = positional.first();
    }
    return o;
}

// The administrator password is the first line of the file, or one line read from standard input.
// getline drops the line feed and firstLineOf a trailing carriage return. An empty password is
// refused either way, as is input that has ended.
QString adminPassword(const Options &o)
{
    QString password;
    if (!o.adminPasswordFile.isEmpty()) {
        password = readFirstLine(o.adminPasswordFile, "administrator password");
    } else {
        std::string line;
        std::getline(std::cin, line);
        password = firstLineOf(QByteArray::fromStdString(line));
    }
    if (password.isEmpty())
        throw UsageError{QStringLiteral("the administrator password must not be empty")};
    return password;
}

void execOrThrow(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

// Indexes (and on a server the references) that the load sets aside and builds again at the end:
// building an index once over all rows is far cheaper than keeping it in order row by row, and a
// reference is checked by one join instead of a lookup per row. Keys and unique constraints stay.
struct SetAside {
    QStringList drop;    // before the load
    QStringList rebuild; // after it, in order
    // Statistics of one table (%1) for the planner, after the commit.
    QString statistics = QStringLiteral("ANALYZE %1");
};

// Reads every row of the query as text, forward only, since each row is read once.
QVector<QStringList> rowsOf(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError());
    QVector<QStringList> rows;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        rows << r;
    }
    return rows;
}

// On SQLite, each named index is dropped and later rebuilt from the CREATE INDEX text it was
// stored with. Indexes behind keys have no such text and stay, and references are left in place.
SetAside sqliteSetAside(QSqlDatabase db)
{
    SetAside s;
    // Indexes behind keys have no SQL of their own.
    for (const QStringList &r :
         rowsOf(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                   "AND sql IS NOT NULL ORDER BY name"))) {
        s.drop << QStringLiteral("DROP INDEX %1").arg(r.at(0));
        s.rebuild << r.at(1);
    }
    return s;
}

// On PostgreSQL, the set covers the foreign keys of the current schema and every index of it that
// no constraint uses. The drop list removes references before indexes; the rebuild creates the
// indexes, then adds the references back with their original definitions.
SetAside postgresSetAside(QSqlDatabase db)
{
    SetAside s;
    const QVector<QStringList> references =
        rowsOf(db, QStringLiteral("SELECT c.conrelid::regclass::text, c.conname, pg_get_constraintdef(c.oid) "
                                  "FROM pg_constraint c WHERE c.contype = 'f' "
                                  "AND c.connamespace = current_schema()::regnamespace ORDER BY 1, 2"));
    const QVector<QStringList> indexes = rowsOf(
        db, QStringLiteral("SELECT i.relname, pg_get_indexdef(x.indexrelid) FROM pg_index x "
                           "JOIN pg_class i ON i.oid = x.indexrelid "
                           "WHERE i.relnamespace = current_schema()::regnamespace "
                           "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) "
                           "ORDER BY 1"));
    for (const QStringList &r : references)
        s.drop << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(r.at(0), r.at(1));
    for (const QStringList &r : indexes) {
        s.drop << QStringLiteral("DROP INDEX %1").arg(r.at(0));
        s.rebuild << r.at(1);
    }
    for (const QStringList &r : references)
        s.rebuild << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(r.at(0), r.at(1), r.at(2));
    // VACUUM also marks the new rows visible to all, so covering indexes are read without the rows.
    s.statistics = QStringLiteral("VACUUM ANALYZE %1");
    return s;
}

// Loads the plant in one transaction, then gathers statistics for the query planner.
double load(QSqlDatabase db, const Options &o, const SetAside &setAside)
{
    // The Plant, and with it the progress clock, starts before the transaction.
    Plant plant(db, o.size, o.seed);
    {
        // The drops, the fill and the rebuild all run inside this one transaction, which is
        // committed only after the rebuild.
        TransactionGuard tx(db);
        for (const QString &sql : setAside.drop)
            execOrThrow(db, sql);
        plant.fill();
        std::printf("  %-28s", "indexes and references");
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        for (const QString &sql : setAside.rebuild)
            execOrThrow(db, sql);
        std::printf("%10lld      %8.1f s\n", static_cast<long long>(setAside.rebuild.size()),
                    double(t.elapsed()) / 1000.0);
        std::printf("  %-28s", "commit");
        std::fflush(stdout);
        tx.commit();
        std::printf("%24.1f s\n", plant.seconds());
    }
    // Statistics are gathered after the commit, since PostgreSQL refuses VACUUM inside a
    // transaction block.
    std::printf("  %-28s", "planner statistics");
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    // Table by table: on a server a bare ANALYZE would visit every schema of the database.
    for (const QString &table : TableCatalogue::tableNames())
        execOrThrow(db, setAside.statistics.arg(table));
    std::printf("%24.1f s\n", double(t.elapsed()) / 1000.0);
    return plant.seconds();
}

// Removes the database file together with its journal and write-ahead log files.
void removeSqliteFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Closes and forgets a connection on every way out.
class Scoped
{
public:
    // Like AdminConnection, it releases its own handle before removing the connection by name. The
    // caller's copies must be gone first, which the end of their block ensures.
    explicit Scoped(QSqlDatabase db) : m_db(db), m_name(db.connectionName()) {}
    ~Scoped()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_name;
};

QString connectionName()
{
    // Returns a fresh name per call, so the connection never clashes with another in Qt's
    // registry.
    return QStringLiteral("plant_") + QUuid::createUuid().toString(QUuid::Id128);
}

void generateSqlite(const Options &o, const QString &password)
{
    const QFileInfo target(o.connection.database);
    // An existing empty file is accepted and later replaced; anything else at the path is refused.
    if (target.exists() && (!target.isFile() || target.size() > 0))
        throw NewDatabase::Refused(
            QStringLiteral("%1 already exists; a new plant needs a new file.").arg(target.filePath()));
    // The plant is built beside its final name and moved there only when complete.
    const QString building = target.absoluteFilePath() + QStringLiteral(".plant");
    Bulk::valuesPerStatement() = 1000; // measured best with the SQLite driver's placeholder look-up
    // Leftover files from a stopped run are removed before starting.
    removeSqliteFiles(building);
    try {
        NewDatabase::createSqlite(building, password);
        ConnectionOptions c = o.connection;
        c.database = building;
        {
            // The Scoped block closes and forgets the connection before the rename, so the file is
            // no longer open when it is moved.
            Scoped s(openConnection(c, connectionName()));
            QSqlDatabase db = s.db();
            // A file nobody else uses yet: no journal, no flushes; a failure removes it anyway.
            execOrThrow(db, QStringLiteral("PRAGMA journal_mode = OFF"));
            execOrThrow(db, QStringLiteral("PRAGMA synchronous = OFF"));
            // Foreign keys are checked as each row goes in, which is why Bulk holds child rows
            // until their parent rows are written.
            execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = ON"));
            execOrThrow(db, QStringLiteral("PRAGMA cache_size = -131072")); // 128 MB of pages
            load(db, o, sqliteSetAside(db));
        }
    } catch (...) {
        // On any failure the partial files are removed, and the exception goes on to the caller.
        removeSqliteFiles(building);
        throw;
    }
    // On failure the file is moved by rename, never copied, and the built file is removed, with a
    // DbError naming the target.
    if (std::rename(QFile::encodeName(building).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        removeSqliteFiles(building);
        throw DbError(QStringLiteral("The plant could not be moved to %1.").arg(target.filePath()));
    }
}

void generatePostgres(const Options &o, const QString &password)
{
    Bulk::valuesPerStatement() = 30000; // a round trip per statement: big batches
    // The plant is the new database's fill: until it is in, the database counts as unfinished.
    NewDatabase::createOnServer(
        o.connection, password,
        [&o](QSqlDatabase db) {
            // One transaction, generated again on failure: its commit need not wait for the disk.
            execOrThrow(db, QStringLiteral("SET synchronous_commit = off"));
            execOrThrow(db, QStringLiteral("SET maintenance_work_mem = '256MB'")); // for building the indexes
            load(db, o, postgresSetAside(db));
        },
        o.force);
}

} // namespace

int generatePlant(const QStringList &args)
{
    // --help or -h anywhere wins over every other argument.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Options o = parse(args);
        // The password is read before anything is printed.
        const QString password = adminPassword(o);
        const PlantSize &n = o.size;
        std::printf(
            "Generating a plant in %s: %lld locations, %lld assets, %lld employees, %lld work orders, "
            "%lld schedules, %lld parts, %lld stock movements, %lld purchase orders, %lld meters "
            "(seed %llu).\n",
            qUtf8Printable(o.connection.describe()), static_cast<long long>(n.locations),
            static_cast<long long>(n.assets), static_cast<long long>(n.employees),
            static_cast<long long>(n.workorders), static_cast<long long>(n.schedules),
            static_cast<long long>(n.parts), static_cast<long long>(n.movements),
            static_cast<long long>(n.purchaseOrders), static_cast<long long>(n.meters),
            static_cast<unsigned long long>(o.seed));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        if (o.postgres)
            generatePostgres(o, password);
        else
            generateSqlite(o, password);
        std::printf("Done in %.1f s.\n", double(t.elapsed()) / 1000.0);
        return 0;
    } catch (const UsageError &e) {
        std::fprintf(stderr, "karv-admin: %s\n", qUtf8Printable(e.text));
        return 2;
    }
}
