/*
 * Adds the asset side of the demo plant to a database that already holds its assets, people,
 * suppliers and first work orders: register details, past transfers, document files and closed
 * work orders with costs. fill runs four steps in a fixed order, and each issues plain SQL through
 * the local exec wrapper, which adds the statement text to any DbError. documents writes small
 * files into the folder that documentsFolder derives from the connection, then records their paths
 * on the assets. closedOrders carries on from the highest existing work order number and status
 * history sequence, so it needs those rows in place. Every date counts back from the current day.
 */
#include "demo/DemoDataAssets.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/Settings.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

// A failure names the statement too.
void exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    try {
        execPositional(db, sql, values);
    } catch (const DbError &e) {
        // Keeps the original sqlError and appends a newline and the first 200 characters of the
        // statement to the message.
        throw DbError(e.text() + QStringLiteral("\n") + sql.left(200), e.sqlError());
    }
}

QVariant first(QSqlDatabase db, const QString &sql)
{
    return firstValue(db, SqlStatement(sql));
}

QVariant daysAgo(int days, int hour = 8)
{
    // Gives the day that many days before today, on the hour given (08:00 by default). For
    // example, daysAgo(700, 0) is midnight 700 days back.
    return DbTime::value(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)));
}

QVariant moneyOrNull(double value)
{
    // A negative value marks a cost that was never entered and becomes a typed null double, so the
    // column stays NULL. Any other value goes through Money first: -1 gives NULL, 45 gives 45.
    return value < 0 ? QVariant(QMetaType::fromType<double>())
                     : QVariant(Money::fromDouble(value).toDouble());
}

QVariant text(const char *value)
{
    // An empty C string becomes a typed null QString rather than an empty string, so optional
    // columns such as Contractor or PAssetNo are left NULL.
    return *value ? QVariant(QString::fromUtf8(value)) : QVariant(QMetaType::fromType<QString>());
}

// ---------------------------------------------------------------- register details

void spareAndCover(QSqlDatabase db)
{
    // The spare motor must exist before transfers records a move for MTR-900.
    exec(db,
         "INSERT INTO base_assets (AssetNumber, AssetDescription, LocationNo, AssetCatCode, DepartmentNo, "
         "ModelNumber, SerialNumber, Manufacturer, Status, Criticality, DateAcquired, PurchasePrice, Vendor) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"MTR-900", "Spare motor 7.5 kW (feed pumps)", "L-WS", "MOTOR", "MNT", "IE3 132M", "M-88390",
          "Voltek", 4, "Medium", daysAgo(700, 0), 900.0, "S002"});
    // Kinds: 1 warranty and 2 service contract (active cover), 3 cover that has run out.
    struct Cover {
        const char *asset;
        int kind;
        // Counted from today, so a negative value lies in the past. FLT-01's -30 gives an expiry a
        // month ago, which matches its kind 3.
        int expiresInDays;
        const char *contractor, *notes;
    };
    const Cover covers[] = {
        {"BLR-01", 2, 210, "S003", "Annual inspection and burner service included."},
        {"CMP-01", 2, 95, "S003", "Service every 4,000 running hours; oil and filters included."},
        {"MTR-201", 1, 60, "S002", "Manufacturer's warranty after the rewind."},
        {"FLT-01", 3, -30, "", "Dealer warranty ended; repairs now charged."},
    };
    // One UPDATE per cover row. FLT-01's empty contractor goes through text() and is stored as
    // NULL.
    for (const Cover &c : covers)
        exec(db,
             "UPDATE base_assets SET Warranty_Contract = ?, Warranty_ContractExpiry = ?, Contractor = ?, "
             "Warranty_ContractNotes = ? WHERE AssetNumber = ?",
             {c.kind, DbTime::value(QDate::currentDate().addDays(c.expiresInDays)), text(c.contractor),
              c.notes, c.asset});
    // Runs after the spare motor's insert, so it covers every asset in the MOTOR category, the
    // spare included.
    exec(db, "UPDATE base_assets SET Vendor = 'S002' WHERE AssetCatCode = 'MOTOR'");
    exec(db, "UPDATE base_assets SET NotesToTech = ? WHERE AssetNumber = ?",
         {"Isolate at the boiler panel and let the casing cool below 50 C.", "BLR-01"});
    // Each row holds the asset number and then its two nameplate lines, written to NameplateInfo1
    // and NameplateInfo2 in that order.
    const char *plate[][3] = {{"BLR-01", "Rated output: 2 t/h steam", "Design pressure: 10 bar"},
                              {"PMP-101", "Flow: 6 m3/h at 95 m head", "Seal: mechanical 32 mm"},
                              {"CMP-01", "Free air delivery: 9.2 m3/min", "Working pressure: 8 bar"}};
    for (const auto &p : plate)
        exec(db, "UPDATE base_assets SET NameplateInfo1 = ?, NameplateInfo2 = ? WHERE AssetNumber = ?",
             {p[1], p[2], p[0]});
}

void transfers(QSqlDatabase db)
{
    struct Move {
        int daysAgo;
        // An empty parent and its description become NULL through text(); the previous location
        // and remarks are bound as they stand.
        const char *parent, *parentDescription, *previousLocation, *remarks, *asset;
    };
    const Move moves[] = {
        {700, "", "", "L-BH", "Moved to the compressor house with the new air system.", "DRY-01"},
        {400, "", "", "L-WS", "Back in the warehouse after its overhaul in the workshop.", "FLT-01"},
        {200, "PMP-101", "Boiler feed pump A", "L-BH",
         "Motor swapped over to pump B after the bearing failure.", "MTR-102"},
        {35, "", "", "L-BH", "Taken off pump B and sent to the workshop as the spare.", "MTR-900"},
    };
    for (const Move &m : moves)
        exec(db,
             "INSERT INTO dict_assettransfer (TransDate, PAssetNo, PAssetDesc, PLoc, Remarks, CAssetNo) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {DbTime::value(QDate::currentDate().addDays(-m.daysAgo)), text(m.parent),
              text(m.parentDescription), m.previousLocation, m.remarks, m.asset});
}

// ---------------------------------------------------------------- documents

struct Document {
    const char *asset;
    // Chosen as the number in the column pair Extfile<slot>/ExtDesc<slot>, so it must match a
    // numbered pair in base_assets.
    int slot;
    const char *description, *file, *content;
};

const Document kDocuments[] = {
    {"BLR-01", 1, "Operating manual", "BLR-01 operating manual.html",
     "<html><head><meta charset=\"utf-8\"><title>Steam boiler 2 t/h - operating manual</title></head><body>"
     "<h1>Steam boiler 2 t/h</h1><h2>Start-up</h2><ol><li>Check the water level in the gauge glass.</li>"
     "<li>Open the feed water valves and start feed pump A or B.</li><li>Start the burner on low fire.</li>"
     "</ol><h2>Shut-down</h2><p>Burner off, keep the feed pump running until the pressure is below 2 bar.</p>"
     "</body></html>\n"},
    {"BLR-01", 2, "Inspection certificate", "BLR-01 inspection certificate.txt",
     "Pressure vessel inspection\nAsset: BLR-01 Steam boiler 2 t/h\nResult: fit for service at 10 bar\n"
     "Next inspection due in twelve months.\n"},
    {"PMP-101", 1, "Pump data sheet", "PMP-101 data sheet.txt",
     "MultiStage 32-4\nFlow 6 m3/h, head 95 m, 7.5 kW, 2900 rpm\nMechanical seal 32 mm (part SEAL-32)\n"},
    {"CMP-01", 1, "Service schedule", "CMP-01 service schedule.csv",
     "Interval (h),Task\n2000,Check oil level and belt tension\n4000,Change oil and air filter element\n"
     "8000,Replace separator element and check the valves\n"},
    {"LN-1", 1, "Line layout and lock-out points", "LN-1 lock-out points.txt",
     "Packing line 1 lock-out points\nMCC-1 feeder 3: infeed conveyor CNV-110\nMCC-1 feeder 5: filler "
     "FIL-120\n"},
};

void documents(QSqlDatabase db)
{
    const QString folder = DemoDataAssets::documentsFolder(db);
    // If the folder cannot be made, no file is written and no asset gets a document path.
    if (!QDir().mkpath(folder))
        return; // the plant works without them
    for (const Document &d : kDocuments) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(d.file));
        QFile f(path);
        // Truncate overwrites a file of the same name already in the folder. A file that cannot be
        // opened is skipped together with its asset update.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        f.write(d.content);
        f.close();
        // The stored path uses the platform's native separators.
        exec(db,
             QStringLiteral("UPDATE base_assets SET Extfile%1 = ?, ExtDesc%1 = ? WHERE AssetNumber = ?")
                 .arg(d.slot),
             {QDir::toNativeSeparators(path), d.description, d.asset});
    }
}

// ---------------------------------------------------------------- closed work orders

struct ClosedOrder {
    const char *asset, *location, *requester, *technician, *problem, *action;
    int workType; // 1 breakdown, 2 preventive, 3 corrective, 4 inspection
    // The day the work finished. The request is dated two days earlier and the work starts one day
    // earlier.
    int endDaysAgo;
    // Materials bought for the job are direct-issue costs (stock parts would need their issue rows);
    // a negative cost was never entered.
    double hours, labour, parts, direct;
};

const ClosedOrder kClosed[] = {
    {"BLR-01", "L-BH", "T005", "T005",
     "Annual boiler inspection with the insurer's inspector; tube cleaning.",
     "Fire tubes brushed, inspection passed, certificate filed with the asset.", 4, 300, 20, 470, 0, 1130},
    {"CMP-01", "L-CH", "T001", "T004", "Compressor annual overhaul by the service contractor.",
     "Separator and valves replaced by Pneumax; test run at 8 bar.", 2, 200, 4, 96, 0, 2610},
    {"BLR-01", "L-BH", "T005", "T002", "Burner flame failure on start-up.",
     "Replaced the ignition electrode and cleaned the flame sensor.", 1, 150, 3.5, 91, -1, 45},
    {"PMP-102", "L-BH", "T005", "T003", "Pump B vibration high at full load.",
     "Replaced the coupling insert and realigned pump and motor.", 3, 120, 6, 150, -1, 60},
    {"MTR-102", "L-BH", "T005", "T002", "Motor B tripping on overload.",
     "Insulation test passed; cleaned and re-tightened the terminal box.", 1, 90, 2, 52, -1, -1},
    {"LN-1", "L-P1", "R001", "T003",
     "Line 1 quarterly preventive maintenance: lubrication of all bearings, belt tension, photo-eye and "
     "guard switch checks, replacement of worn guide rails on the infeed and outfeed, and a test run at "
     "full speed with the shift leader before handing the line back.",
     "All points done; guide rails replaced on the outfeed only.", 2, 75, 16, 384, 0, 220},
    {"CNV-110", "L-P1", "R001", "T004", "Infeed conveyor belt torn at the splice.",
     "Belt replaced and vulcanised by the contractor; tracking set.", 1, 60, 3, 72, 0, 1450},
    {"FIL-120", "L-P1", "R001", "T003", "Filler valve 7 leaking product.", "Replaced the valve seals.", 3, 45,
     5, 125, -1, 88.5},
    {"MIX-01", "L-MX", "R002", "T004", "Mixer gearbox oil change and seal check.",
     "Oil changed, no leaks at the output seal.", 2, 20, 2, 48, 0, 65},
};

void closedOrders(QSqlDatabase db)
{
    // Parses the highest existing work order number as an integer; an empty table gives 0. Each
    // order then takes the next number.
    qlonglong number = first(db, "SELECT MAX(WorkorderNo) FROM base_workorders").toString().toLongLong();
    // Status history identifiers: an eight-digit sequence and the two-digit year.
    qlonglong audit = 0;
    {
        QSqlQuery q(db);
        // Reads every ID and keeps the largest numeric value of its first eight characters,
        // leaving out the two-digit year suffix.
        if (!q.exec(QStringLiteral("SELECT ID FROM wo_WOStatusAudit")))
            throw DbError(q.lastError());
        while (q.next())
            audit = qMax(audit, q.value(0).toString().left(8).toLongLong());
    }
    // Each call advances audit by one and builds the ID as the sequence padded to eight digits
    // plus the day's year modulo 100 padded to two. Sequence 41 gives 00000041 followed by those
    // two year digits.
    auto history = [&](const QString &order, int status, int daysBack, const char *employee) {
        const QDate day = QDate::currentDate().addDays(-daysBack);
        exec(db, "INSERT INTO wo_WOStatusAudit (ID, WONo, WOStatus, DT, EmpNo) VALUES (?, ?, ?, ?, ?)",
             {QStringLiteral("%1%2")
                  .arg(++audit, 8, 10, QLatin1Char('0'))
                  .arg(day.year() % 100, 2, 10, QLatin1Char('0')),
              order, status, DbTime::value(day), employee});
    };
    for (const ClosedOrder &o : kClosed) {
        // Zero-padded to ten digits, so 13 becomes 0000000013.
        const QString no = QStringLiteral("%1").arg(++number, 10, 10, QLatin1Char('0'));
        // For endDaysAgo 300, the order is received 302 days back at 07:00, starts 301 days back
        // at 08:00 and ends 300 days back at 16:00. The estimated and actual dates are the same.
        const int received = o.endDaysAgo + 2;
        // Costs that were never entered count as zero in the total but stay NULL in their own
        // columns. For MTR-102 that is 52 + 0 + 0 = 52.
        const double total = qMax(0.0, o.labour) + qMax(0.0, o.parts) + qMax(0.0, o.direct);
        exec(db,
             "INSERT INTO base_workorders (WorkorderNo, RequestorNo, EmployeeNo, AssetNo, LocationNo, "
             "ProblemDescription, ActionTaken, DateReceived, EstDateStart, EstDateEnd, ActDateStart, "
             "ActDateEnd, "
             "WorkType, WorkStatus, WorkPriority, WOLaborCost, WOPartCost, WODICost, WOCost, WOcloseby, "
             "WOTrade) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {no,
              o.requester,
              o.technician,
              o.asset,
              o.location,
              o.problem,
              o.action,
              daysAgo(received, 7),
              daysAgo(o.endDaysAgo + 1),
              daysAgo(o.endDaysAgo, 16),
              daysAgo(o.endDaysAgo + 1),
              daysAgo(o.endDaysAgo, 16),
              o.workType,
              2,
              1,
              moneyOrNull(o.labour),
              moneyOrNull(o.parts),
              moneyOrNull(o.direct),
              Money::fromDouble(total).toDouble(),
              "T001",
              1});
        // One labour row per order, spanning the order's start and end. Its cost is the labour
        // cost, with a missing value taken as zero.
        exec(db,
             "INSERT INTO base_workorderlabor (WorkorderNo, EmployeeNo, StartDate, EndDate, HourlySalary, "
             "OverTime1, "
             "OverTime2, OverTime3, TotHour, TotCost) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?)",
             {no, o.technician, daysAgo(o.endDaysAgo + 1), daysAgo(o.endDaysAgo, 16), o.hours, o.hours,
              Money::fromDouble(qMax(0.0, o.labour)).toDouble()});
        // Three history rows in time order, each taking the next audit number: status 1 on receipt
        // by the requester, 7 on the day before the end, and 2 on the end day.
        history(no, 1, received, o.requester);
        history(no, 7, o.endDaysAgo + 1, "T001");
        history(no, 2, o.endDaysAgo, "T001");
    }
}

} // namespace

namespace DemoDataAssets
{

QString documentsFolder(const QSqlDatabase &db)
{
    QString base;
    // Only a file-backed SQLite database supplies a base folder. In-memory and "file:" URI names,
    // other drivers and empty names fall back to the settings folder.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        const QString file = db.databaseName();
        if (!file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:")))
            base = QFileInfo(file).absolutePath();
    }
    if (base.isEmpty())
        base = Settings::folder();
    // A database file plant.db in folder X gives X/documents.
    return QDir(base).filePath(QStringLiteral("documents"));
}

void fill(QSqlDatabase db)
{
    // spareAndCover inserts MTR-900 before transfers records its move. closedOrders runs last and
    // reads the work order and status history rows that exist by then.
    spareAndCover(db);
    transfers(db);
    documents(db);
    closedOrders(db);
}

} // namespace DemoDataAssets
