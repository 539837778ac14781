#pragma once

#include "data/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// PM tasks (checklists) with their steps, assignees and materials, and the bills of materials:
// the writes the task and BOM screens make, with no window in sight. Every function throws DbError.
namespace PmTasks
{

struct Step {
    qlonglong id = 0; // 0 for a step not yet stored
    int seq = 0;
    QString desc;
};

struct Assignee {
    QString employeeNo;
    QString name;
};

struct Material {
    QString partNo;
    int qty = 0;
    QString description;
};

// The lines of a task as a screen keeps them before the task is stored.
struct TaskLines {
    QVector<Step> steps;
    QVector<Assignee> assignees;
    QVector<Material> materials;
};

struct TaskHeader {
    QString checklistNo;
    QString name;
    double estimatedLaborHours = 0;
    QString tasks;
    QString safetyNo;
    QString safetyDesc;
};

QVector<Step> loadSteps(QSqlDatabase db, const QString &task);
QVector<Assignee> loadAssignees(QSqlDatabase db, const QString &task);
QVector<Material> loadMaterials(QSqlDatabase db, const QString &task);

// Position of the step with the sequence number, -1 when there is none.
int indexOfStep(const QVector<Step> &steps, int seq);
int indexOfAssignee(const QVector<Assignee> &assignees, const QString &employeeNo);
int indexOfMaterial(const QVector<Material> &materials, const QString &partNo);

// Kept-on-screen steps: a sequence already present is refused (false) unless it is the step picked
// for editing, whose text is then replaced. New sequences keep the list in sequence order.
bool putStep(QVector<Step> &steps, int seq, const QString &desc, bool picked);

// A stored task's step, written as a replacement of whatever step had that sequence number.
void replaceStep(QSqlDatabase db, const QString &task, int seq, const QString &desc);
void deleteStep(QSqlDatabase db, qlonglong id);
void addAssignee(QSqlDatabase db, const QString &task, const QString &employeeNo);
void deleteAssignee(QSqlDatabase db, const QString &task, const QString &employeeNo);
void addMaterial(QSqlDatabase db, const QString &task, const QString &partNo, int qty);
void deleteMaterial(QSqlDatabase db, const QString &task, const QString &partNo);

// A new task with every line kept on screen, in one transaction: all of it or nothing.
void saveNewTask(QSqlDatabase db, const TaskHeader &task, const TaskLines &lines);

// Per part, what the open preventive work orders (type 2, status neither 2 nor 3) need by their
// tasks, beside the stock balance, the variance (balance - need) and the quantity on order.
SqlStatement materialRequirementStatement();

} // namespace PmTasks

namespace PmBom
{

bool partExists(QSqlDatabase db, const QString &partNo);
QString partDescription(QSqlDatabase db, const QString &partNo);
// Removes a bill of materials with its lines in one transaction.
void deleteBom(QSqlDatabase db, const QString &bomNo);

} // namespace PmBom
