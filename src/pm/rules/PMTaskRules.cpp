/*
 * Reads and writes the database rows behind a PM task: its numbered steps in pm_tasklist, its
 * assignees in pm_checklistassignto and its materials in po_checklistInv, plus a few
 * bill-of-materials lookups and a delete. The load functions return lines in a fixed order (steps
 * by sequence, assignees by employee, materials by part), and the indexOf helpers and putStep then
 * search and edit those lists before anything is stored. For a stored task, single lines are
 * written one statement at a time. A new task goes through saveNewTask, which writes the header
 * and every kept line under one transaction guard that commits only after the last statement.
 */
#include "pm/rules/PMTaskRules.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>

namespace PmTasks
{

QVector<Step> loadSteps(QSqlDatabase db, const QString &task)
{
    // Steps come back in SqNo order, which putStep relies on to slot a new sequence into place.
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT ID, SqNo, TaskDesc FROM pm_tasklist WHERE CheckListNo = :t "
                                       "ORDER BY SqNo")
                              .bind(QStringLiteral(":t"), task));
    QVector<Step> steps;
    while (q.next())
        steps.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString()});
    return steps;
}

QVector<Assignee> loadAssignees(QSqlDatabase db, const QString &task)
{
    // The LEFT JOIN keeps an assignment whose employee number has no base_employees row; its name
    // then reads as an empty string.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT A.ChecklistNo, A.EmployeeNo, B.FirstName FROM pm_checklistassignto A "
                         "LEFT JOIN base_employees B ON A.EmployeeNo = B.EmployeeNO "
                         "WHERE A.ChecklistNo = :t ORDER BY A.EmployeeNo")
                .bind(QStringLiteral(":t"), task));
    QVector<Assignee> rows;
    while (q.next())
        rows.append({q.value(1).toString(), q.value(2).toString()});
    return rows;
}

QVector<Material> loadMaterials(QSqlDatabase db, const QString &task)
{
    // Because of the LEFT JOIN, a part missing from base_stockcode still comes back, with an empty
    // description.
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT A.PartNo, A.Qty, A.ChecklistNo, B.StockDescription "
                         "FROM po_checklistInv A LEFT JOIN base_stockcode B ON A.PartNo = B.StockNo "
                         "WHERE A.ChecklistNo = :t ORDER BY A.PartNo")
                .bind(QStringLiteral(":t"), task));
    QVector<Material> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(3).toString()});
    return rows;
}

// A linear scan that returns the first match, so with duplicate sequence numbers only the earliest
// is found.
int indexOfStep(const QVector<Step> &steps, int seq)
{
    for (int i = 0; i < steps.size(); ++i)
        if (steps.at(i).seq == seq)
            return i;
    return -1;
}

// Employee numbers match regardless of case, so "e01" finds "E01"; the first match wins.
int indexOfAssignee(const QVector<Assignee> &assignees, const QString &employeeNo)
{
    for (int i = 0; i < assignees.size(); ++i)
        if (assignees.at(i).employeeNo.compare(employeeNo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Uses the same case-insensitive, first-match search as indexOfAssignee, on part numbers.
int indexOfMaterial(const QVector<Material> &materials, const QString &partNo)
{
    for (int i = 0; i < materials.size(); ++i)
        if (materials.at(i).partNo.compare(partNo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Example: with steps at sequences 10, 20 and 30, putting 25 walks pos past 10 and 20 and inserts
// at index 2, giving 10, 20, 25, 30. Putting 20 again returns false unless picked, and then only
// its text changes while its id is kept.
bool putStep(QVector<Step> &steps, int seq, const QString &desc, bool picked)
{
    const int at = indexOfStep(steps, seq);
    if (at >= 0) {
        if (!picked)
            return false;
        steps[at].desc = desc;
        return true;
    }
    // The scan stops at the first larger sequence, so the list stays ordered only if it was
    // ordered already, as loadSteps returns it.
    int pos = 0;
    while (pos < steps.size() && steps.at(pos).seq < seq)
        ++pos;
    steps.insert(pos, Step{0, seq, desc});
    return true;
}

void replaceStep(QSqlDatabase db, const QString &task, int seq, const QString &desc)
{
    // Deleting every row at that sequence and then inserting replaces the step whether or not one
    // existed, and collapses duplicates at that sequence into one row. Both statements run under
    // one guard, which commits only after the insert.
    TransactionGuard tx(db);
    execStatement(db, SqlStatement("DELETE FROM pm_tasklist WHERE CheckListNo = :t AND SqNo = :s")
                          .bind(QStringLiteral(":t"), task)
                          .bind(QStringLiteral(":s"), seq));
    execStatement(db,
                  SqlStatement("INSERT INTO pm_tasklist (CheckListNo, SqNo, TaskDesc) VALUES (:t, :s, :d)")
                      .bind(QStringLiteral(":t"), task)
                      .bind(QStringLiteral(":s"), seq)
                      .bind(QStringLiteral(":d"), textOrNull(desc)));
    tx.commit();
}

// Deletes by the row ID that loadSteps read, not by task and sequence.
void deleteStep(QSqlDatabase db, qlonglong id)
{
    execStatement(db, SqlStatement("DELETE FROM pm_tasklist WHERE ID = :id").bind(QStringLiteral(":id"), id));
}

void addAssignee(QSqlDatabase db, const QString &task, const QString &employeeNo)
{
    execStatement(db,
                  SqlStatement("INSERT INTO pm_checklistassignto (ChecklistNo, EmployeeNo) VALUES (:t, :e)")
                      .bind(QStringLiteral(":t"), task)
                      .bind(QStringLiteral(":e"), employeeNo));
}

// Removes every assignment row that matches both the task and the employee.
void deleteAssignee(QSqlDatabase db, const QString &task, const QString &employeeNo)
{
    execStatement(db,
                  SqlStatement("DELETE FROM pm_checklistassignto WHERE ChecklistNo = :t AND EmployeeNo = :e")
                      .bind(QStringLiteral(":t"), task)
                      .bind(QStringLiteral(":e"), employeeNo));
}

void addMaterial(QSqlDatabase db, const QString &task, const QString &partNo, int qty)
{
    execStatement(db,
                  SqlStatement("INSERT INTO po_checklistInv (PartNo, Qty, ChecklistNo) VALUES (:p, :q, :t)")
                      .bind(QStringLiteral(":p"), partNo)
                      .bind(QStringLiteral(":q"), qty)
                      .bind(QStringLiteral(":t"), task));
}

// Deletes every row of that part on the task, whatever its quantity.
void deleteMaterial(QSqlDatabase db, const QString &task, const QString &partNo)
{
    execStatement(db, SqlStatement("DELETE FROM po_checklistInv WHERE ChecklistNo = :t AND PartNo = :p")
                          .bind(QStringLiteral(":t"), task)
                          .bind(QStringLiteral(":p"), partNo));
}

// The header row goes in first, then steps, assignees and materials, all keyed by
// task.checklistNo; commit is reached only if no insert threw.
void saveNewTask(QSqlDatabase db, const TaskHeader &task, const TaskLines &lines)
{
    TransactionGuard tx(db);
    execStatement(
        db,
        SqlStatement("INSERT INTO pm_PMChecklist (ChecklistNo, CheckListName, EstimatedLaborHours, Tasks, "
                     "SafetyNo, SafetyDesc) VALUES (:no, :name, :hours, :tasks, :safety, :safetyDesc)")
            .bind(QStringLiteral(":no"), task.checklistNo)
            .bind(QStringLiteral(":name"), textOrNull(task.name))
            .bind(QStringLiteral(":hours"), task.estimatedLaborHours)
            .bind(QStringLiteral(":tasks"), textOrNull(task.tasks))
            .bind(QStringLiteral(":safety"), textOrNull(task.safetyNo))
            .bind(QStringLiteral(":safetyDesc"), textOrNull(task.safetyDesc)));
    // Step ids in the list are ignored; only the sequence and the text are written.
    for (const Step &s : lines.steps)
        execStatement(
            db, SqlStatement("INSERT INTO pm_tasklist (CheckListNo, SqNo, TaskDesc) VALUES (:t, :s, :d)")
                    .bind(QStringLiteral(":t"), task.checklistNo)
                    .bind(QStringLiteral(":s"), s.seq)
                    .bind(QStringLiteral(":d"), textOrNull(s.desc)));
    // addAssignee and addMaterial each run a single insert on the same connection, so they fall
    // inside the transaction opened above.
    for (const Assignee &a : lines.assignees)
        addAssignee(db, task.checklistNo, a.employeeNo);
    for (const Material &m : lines.materials)
        addMaterial(db, task.checklistNo, m.partNo, m.qty);
    tx.commit();
}

// Builds the statement without running it. Example: two open type-2 work orders whose tasks need 3
// and 4 of a part with balance 5 give SumOfQty 7 and tVariance -2. QtyQrdered is 0 when
// PartNoOrderedQty has no row for the part, and the INNER JOIN drops parts absent from
// StockbalanceQuery.
SqlStatement materialRequirementStatement()
{
    return SqlStatement(
        "SELECT checklistInv.PartNo, StockbalanceQuery.StockDescription AS StockDesc, "
        "SUM(checklistInv.Qty) AS SumOfQty, StockbalanceQuery.Balance, "
        "StockbalanceQuery.Balance - SUM(checklistInv.Qty) AS tVariance, "
        "COALESCE(PartNoOrderedQty.SumOfBalance, 0) AS QtyQrdered "
        "FROM ((base_workorders workorders "
        "INNER JOIN po_checklistInv checklistInv ON workorders.TaskNo = checklistInv.ChecklistNo) "
        "INNER JOIN StockbalanceQuery ON checklistInv.PartNo = StockbalanceQuery.StockNo) "
        "LEFT JOIN PartNoOrderedQty ON StockbalanceQuery.StockNo = PartNoOrderedQty.PartNo "
        "WHERE workorders.WorkStatus NOT IN (2, 3) AND workorders.WorkType = 2 "
        "GROUP BY checklistInv.PartNo, StockbalanceQuery.StockDescription, StockbalanceQuery.Balance, "
        "COALESCE(PartNoOrderedQty.SumOfBalance, 0) "
        "ORDER BY checklistInv.PartNo");
}

} // namespace PmTasks

namespace PmBom
{

// An empty part number answers false without a query; otherwise the result is true when any
// base_stockcode row has that number.
bool partExists(QSqlDatabase db, const QString &partNo)
{
    if (partNo.isEmpty())
        return false;
    QSqlQuery q = execStatement(db, SqlStatement("SELECT StockNo FROM base_stockcode WHERE StockNo = :p")
                                        .bind(QStringLiteral(":p"), partNo));
    return q.next();
}

// Returns an empty string both for an unknown part and for a null description, so the result alone
// cannot tell the two apart.
QString partDescription(QSqlDatabase db, const QString &partNo)
{
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT StockDescription FROM base_stockcode WHERE StockNo = :p")
                              .bind(QStringLiteral(":p"), partNo));
    return q.next() ? q.value(0).toString() : QString();
}

// The detail lines are deleted before the header row, and both deletes are committed together.
void deleteBom(QSqlDatabase db, const QString &bomNo)
{
    TransactionGuard tx(db);
    execStatement(
        db,
        SqlStatement("DELETE FROM dict_partslistdetails WHERE BOMNo = :b").bind(QStringLiteral(":b"), bomNo));
    execStatement(
        db,
        SqlStatement("DELETE FROM dict_partslist WHERE PartsListNo = :b").bind(QStringLiteral(":b"), bomNo));
    tx.commit();
}

} // namespace PmBom
