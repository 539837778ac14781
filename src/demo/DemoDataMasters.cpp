/*
 * Seeds the demo plant's master records, each statement a positional execPositional call: job
 * plans, safety instructions, PM tasks with their steps, assignees and materials, bills of
 * materials tied to assets, task numbers on preventive orders, the company record and failure
 * causes. fill inserts most of its rows, but its UPDATE statements only change asset, order and
 * company rows that already exist, so those must be present before it runs. closedRepairCauses is
 * a separate pass that writes cause codes onto fixed work order numbers.
 */
#include "demo/DemoDataMasters.h"

#include "data/SqlExec.h"

#include <QStringList>
#include <QVariantList>

namespace
{

// One PM task and everything filed under its number: `safety` is matched against the first column
// of fill's safety table, `steps` become numbered task lines, `people` are employee numbers and
// `parts` pair a part number with a quantity.
struct Task {
    const char *number, *name;
    double hours;
    const char *safety;
    QStringList steps;
    QStringList people;
    QVector<std::pair<const char *, int>> parts;
};

} // namespace

namespace DemoDataMasters
{

// The safety table must be filled before the task loop, which copies instruction text from it.
void fill(QSqlDatabase db)
{
    // Each row is number, name and description, bound in that order to the three columns of the
    // insert.
    const char *plans[][3] = {
        {"JP-LUB", "Lubrication round",
         "Grease every point on the route card; note any hot or noisy bearing."},
        {"JP-MTR", "Motor insulation test",
         "Isolate, test insulation resistance at 500 V, record the reading."},
        {"JP-CMP", "Compressor service", "Change oil and filters, check belts and the safety valve."},
    };
    for (const auto &p : plans)
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO dict_jobplan (Job_Plan_No, Job_Plan_Name, Job_Plan_Desc) VALUES (?, ?, ?)"),
            {p[0], p[1], p[2]});

    // The safety table stays in scope after its insert because the task loop below looks up each
    // task's instruction text in it.
    const char *safety[][3] = {
        {"SI-LOTO", "Lock-out / tag-out",
         "Stop the machine, isolate every energy source, lock and tag it, and prove it dead before work."},
        {"SI-HOT", "Hot surfaces and steam",
         "Let the boiler cool, vent the pressure, wear heat-resistant gloves."},
        {"SI-PRES", "Stored pressure", "Vent the receiver and lines to zero before opening any connection."},
    };
    for (const auto &s : safety)
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO dict_safetyins (Safety_Ins_No, Safety_Ins, Safety_Ins_Desc) VALUES (?, ?, ?)"),
            {s[0], s[1], s[2]});

    const QVector<Task> tasks = {
        {"PM-PUMP-M",
         "Monthly feed pump inspection",
         1.5,
         "SI-LOTO",
         {"Check the mechanical seal for leaks", "Measure bearing vibration and temperature",
          "Grease the motor bearings", "Check coupling alignment and guard"},
         {"T003", "T004"},
         {{"GRS-EP2", 1}}},
        {"PM-CMP-Q",
         "Quarterly compressor service",
         4,
         "SI-PRES",
         {"Drain and refill the compressor oil", "Replace the air filter element", "Check belt tension",
          "Test the safety valve"},
         {"T003"},
         {{"OIL-CMP46", 1}, {"FLT-AIR55", 1}, {"BELT-B52", 2}}},
        {"PM-BLR-M",
         "Monthly boiler inspection",
         2,
         "SI-HOT",
         {"Check water level gauges and blow down", "Inspect burner flame and clean the sight glass",
          "Check the feed water treatment log"},
         {"T005"},
         {{"GSK-DN50", 2}}},
        {"PM-MTR-Y",
         "Annual motor insulation test",
         1,
         "SI-LOTO",
         {"Isolate the motor", "Test insulation resistance", "Clean the cooling fins"},
         {"T002"},
         {}},
    };
    for (const Task &t : tasks) {
        // The task carries a copy of its instruction's text, as the task screen offers to make.
        QString desc;
        // Linear search on the code; if no row matches `t.safety`, `desc` stays an empty QString.
        for (const auto &s : safety)
            if (qstrcmp(s[0], t.safety) == 0)
                desc = QString::fromUtf8(s[2]);
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_PMChecklist (ChecklistNo, CheckListName, EstimatedLaborHours, SafetyNo, "
                "SafetyDesc) VALUES (?, ?, ?, ?, ?)"),
            {t.number, t.name, t.hours, t.safety, desc});
        // `seq` starts at 0 and is pre-incremented, so steps get SqNo 1, 2, 3 in list order;
        // PM-PUMP-M's four steps become 1 to 4.
        int seq = 0;
        for (const QString &step : t.steps)
            execPositional(
                db, QStringLiteral("INSERT INTO pm_tasklist (CheckListNo, SqNo, TaskDesc) VALUES (?, ?, ?)"),
                {t.number, ++seq, step});
        for (const QString &person : t.people)
            execPositional(
                db,
                QStringLiteral("INSERT INTO pm_checklistassignto (ChecklistNo, EmployeeNo) VALUES (?, ?)"),
                {t.number, person});
        // A task with an empty parts list, such as PM-MTR-Y, writes no po_checklistInv rows.
        for (const auto &part : t.parts)
            execPositional(
                db, QStringLiteral("INSERT INTO po_checklistInv (ChecklistNo, PartNo, Qty) VALUES (?, ?, ?)"),
                {t.number, part.first, part.second});
    }

    // The parts list headers go in before their detail lines, which name them in BOMNo.
    const char *boms[][2] = {{"BOM-PUMP", "Feed pump spares"}, {"BOM-CMP", "Compressor service kit"}};
    for (const auto &b : boms)
        execPositional(
            db,
            QStringLiteral("INSERT INTO dict_partslist (PartsListNo, PartsListDescription) VALUES (?, ?)"),
            {b[0], b[1]});
    const struct {
        const char *bom, *part, *description;
        int qty;
    } lines[] = {
        {"BOM-PUMP", "BRG-6205", "Ball bearing 6205-2RS", 2},
        {"BOM-PUMP", "SEAL-32", "Mechanical seal 32 mm", 1},
        {"BOM-PUMP", "GSK-DN50", "Gasket DN50 PN16", 4},
        {"BOM-CMP", "OIL-CMP46", "Compressor oil ISO 46, 20 l", 1},
        {"BOM-CMP", "FLT-AIR55", "Air filter element SC-55", 1},
        {"BOM-CMP", "BELT-B52", "V-belt B52", 2},
    };
    for (const auto &l : lines)
        execPositional(
            db,
            QStringLiteral("INSERT INTO dict_partslistdetails (BOMNo, PartsNo, PartsDescription, PartsQty) "
                           "VALUES (?, ?, ?, ?)"),
            {l.bom, l.part, l.description, l.qty});
    // An asset number missing from base_assets matches no row here, so nothing is linked and no
    // error is raised.
    execPositional(
        db,
        QStringLiteral("UPDATE base_assets SET PartsListNo = ? WHERE AssetNumber IN ('PMP-101', 'PMP-102')"),
        {"BOM-PUMP"});
    execPositional(db, QStringLiteral("UPDATE base_assets SET PartsListNo = ? WHERE AssetNumber = 'CMP-01'"),
                   {"BOM-CMP"});
    // Preventive orders of the demo carry the task of their asset, so the material needs show.
    execPositional(
        db,
        QStringLiteral("UPDATE base_workorders SET TaskNo = ? WHERE WorkType = 2 AND TaskNo IS NULL "
                       "AND AssetNo IN ('PMP-101', 'PMP-102')"),
        {"PM-PUMP-M"});
    // The `TaskNo IS NULL` condition leaves orders that already carry a task unchanged; only
    // WorkType 2 orders of the named asset get this task.
    execPositional(
        db,
        QStringLiteral("UPDATE base_workorders SET TaskNo = ? WHERE WorkType = 2 AND TaskNo IS NULL "
                       "AND AssetNo = 'CMP-01'"),
        {"PM-CMP-Q"});
    execPositional(
        db,
        QStringLiteral("UPDATE base_workorders SET TaskNo = ? WHERE WorkType = 2 AND TaskNo IS NULL "
                       "AND AssetNo = 'BLR-01'"),
        {"PM-BLR-M"});

    // No WHERE clause, so every row of base_companyinformation receives these values.
    execPositional(
        db,
        QStringLiteral("UPDATE base_companyinformation SET CompName = ?, CompAddr = ?, CompCity = ?, "
                       "CompZip = ?, CompCountry = ?, CompPhone = ?"),
        {"Riverside Paper Mill", "Mill Road 8", "Ningbo", "315000", "China", "0574-5550100"});
    // Failure causes; closedRepairCauses gives the closed repairs theirs.
    const char *causes[][2] = {
        {"BRG", "Bearing wear"},        {"SEAL", "Seal or gasket failure"},  {"MISAL", "Misalignment"},
        {"OVL", "Electrical overload"}, {"IGN", "Ignition / flame failure"}, {"WEAR", "Normal wear and tear"},
        {"OPER", "Operating error"},
    };
    // The cause codes inserted here are the ones closedRepairCauses writes onto orders.
    for (const auto &c : causes)
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO dict_failurecause (FailureCauseCode, FailureCauseDescription) VALUES (?, ?)"),
            {c[0], c[1]});
}

// Writes a failure cause code onto each listed work order, but only where the order also has
// WorkStatus 2 and WorkType 1 or 3.
void closedRepairCauses(QSqlDatabase db)
{
    // Each pair is a work order number, compared as a ten-digit zero-padded string, and a cause
    // code from fill's causes table.
    const char *found[][2] = {
        {"0000000001", "SEAL"}, {"0000000002", "BRG"},  {"0000000012", "IGN"},  {"0000000013", "MISAL"},
        {"0000000014", "OVL"},  {"0000000016", "WEAR"}, {"0000000017", "SEAL"}, {"0000000023", "BRG"},
    };
    // An order number that is absent or fails the status and type conditions matches no row and is
    // left as it is, without error.
    for (const auto &f : found)
        execPositional(db,
                       QStringLiteral("UPDATE base_workorders SET FailureCauseCode = ? WHERE WorkorderNo = ? "
                                      "AND WorkStatus = 2 AND WorkType IN (1, 3)"),
                       {f[1], f[0]});
}

} // namespace DemoDataMasters
