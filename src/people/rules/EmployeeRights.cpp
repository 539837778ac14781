/*
 * Replaces one of an employee's two UserRight sets inside a single transaction. The Rights
 * factories tag which set is meant. SaveRights deletes that set's rows, inserts the new ones, runs
 * the optional employee-row writer and only then commits. The other set is never touched, because
 * each delete is limited by whether formid is null.
 */
#include "people/rules/EmployeeRights.h"

#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

namespace EmployeeRights
{

// The tag picks the replaceMainFormFunctions branch in SaveRights, and `forms` stays empty.
Rights Rights::mainFormFunctions(QVector<std::pair<int, bool>> functions)
{
    Rights r;
    r.set = Set::MainFormFunctions;
    r.functions = std::move(functions);
    return r;
}

// The tag sends SaveRights to replaceFormList, and `functions` stays empty.
Rights Rights::formList(QStringList forms)
{
    Rights r;
    r.set = Set::FormList;
    r.forms = std::move(forms);
    return r;
}

namespace
{

void replaceMainFormFunctions(QSqlDatabase db, const QString &employeeNo, const Rights &rights)
{
    // Only rows carrying a formid go, so the form-list rows survive.
    execStatement(db, SqlStatement("DELETE FROM UserRight WHERE userno = :no AND formid IS NOT NULL")
                          .bind(QStringLiteral(":no"), employeeNo));
    // Every function gets its own row. For example, {(12,true),(15,false)} stores formid 12 with
    // '1' and formid 15 with '2'.
    for (const auto &[formId, granted] : rights.functions)
        execStatement(
            db,
            SqlStatement("INSERT INTO UserRight (userno, formid, userright) VALUES (:no, :formid, :right)")
                .bind(QStringLiteral(":no"), employeeNo)
                .bind(QStringLiteral(":formid"), formId)
                .bind(QStringLiteral(":right"), granted ? QStringLiteral("1") : QStringLiteral("2")));
}

void replaceFormList(QSqlDatabase db, const QString &employeeNo, const Rights &rights)
{
    execStatement(db, SqlStatement("DELETE FROM UserRight WHERE userno = :no AND formid IS NULL")
                          .bind(QStringLiteral(":no"), employeeNo));
    for (const QString &form : rights.forms)
        execStatement(
            db, SqlStatement("INSERT INTO UserRight (userno, formname, userright) VALUES (:no, :form, '1')")
                    .bind(QStringLiteral(":no"), employeeNo)
                    .bind(QStringLiteral(":form"), form));
    // After the ticked forms, every formlist entry with show '1' is also granted, whatever was
    // ticked.
    execStatement(db, SqlStatement("INSERT INTO UserRight (userno, formname, userright) "
                                   "SELECT :no, formname, '1' FROM formlist WHERE show = '1'")
                          .bind(QStringLiteral(":no"), employeeNo));
}

} // namespace

bool SaveRights(QSqlDatabase db, const QString &employeeNo, const Rights &rights,
                const std::function<bool()> &writeEmployee)
{
    // If any statement throws, commit is never reached.
    TransactionGuard tx(db);
    if (rights.set == Rights::Set::MainFormFunctions)
        replaceMainFormFunctions(db, employeeNo, rights);
    else
        replaceFormList(db, employeeNo, rights);
    // The writer runs after the rights so that both land in one commit. When it returns false, the
    // function returns before commit. An empty function skips this step.
    if (writeEmployee && !writeEmployee())
        return false;
    tx.commit();
    return true;
}

} // namespace EmployeeRights
