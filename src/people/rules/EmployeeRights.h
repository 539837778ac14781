#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

// What an employee may open: the UserRight rows. No windows here: the administrator's employee screen
// and the user-rights form call SaveRights, tests call it directly. Database failures throw DbError.
//
// Transactions: an operation a form calls opens its own TransactionGuard, commits it, and returns a
// result (or throws DbError after the guard has rolled back); a step that other operations call inside
// their transaction takes the caller's TransactionGuard & and never commits.
namespace EmployeeRights
{

// An employee's rows form two sets that never touch each other:
//  - the main-form functions (formid rows): one row for every governed function, "1" granted, "2" not;
//    the administrator's employee screen keeps them;
//  - the forms of the form list (formname rows, no formid): a "1" row for every form ticked, and for
//    every form the list grants to all (show '1'); the user-rights form keeps them.
struct Rights {
    enum class Set { MainFormFunctions, FormList };
    Set set = Set::MainFormFunctions;
    QVector<std::pair<int, bool>> functions; // formid, granted
    QStringList forms;                       // formname of each ticked form

    static Rights mainFormFunctions(QVector<std::pair<int, bool>> functions);
    static Rights formList(QStringList forms);
};

// Operation. Replaces the employee's rows of the one set, all or nothing: a half-written set would lock
// the employee out of forms. With `writeEmployee` (the employee screen saving both at once), it writes
// the employee's own row after the rights in the same transaction; false when it declined, and then
// nothing is stored.
bool SaveRights(QSqlDatabase db, const QString &employeeNo, const Rights &rights,
                const std::function<bool()> &writeEmployee = {});

} // namespace EmployeeRights
