/*
 * Keeps the delivery and invoice address list, dict_InvDelMaster, whose entries are keyed by
 * employee number. It can check whether an employee is on the list, add an entry, and remove one.
 * Removal is refused while a purchase order or a PO request uses that employee for delivery or
 * invoicing. Both writes run inside a TransactionGuard that commits only on their success path.
 */
#include "people/rules/DeliveryAddress.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

namespace DeliveryAddress
{

bool isRegistered(QSqlDatabase db, const QString &employeeNo)
{
    // An empty number is treated as not registered, and no query is run.
    if (employeeNo.isEmpty())
        return false;
    // Any matching row makes the employee registered; no row gives a null value and so false.
    return !firstValue(db, SqlStatement("SELECT EmpNO FROM dict_InvDelMaster WHERE EmpNO = :no")
                               .bind(QStringLiteral(":no"), employeeNo))
                .isNull();
}

void Register(QSqlDatabase db, const Contact &contact)
{
    // commit is reached only when the insert returns normally.
    TransactionGuard tx(db);
    execStatement(db,
                  SqlStatement("INSERT INTO dict_InvDelMaster (EmpNO, FirstName, WorkPhone, HandPhone, Fax, "
                               "Address) VALUES (:no, :name, :work, :phone, :fax, :address)")
                      .bind(QStringLiteral(":no"), contact.employeeNo)
                      .bind(QStringLiteral(":name"), textOrNull(contact.name))
                      .bind(QStringLiteral(":work"), textOrNull(contact.workPhone))
                      .bind(QStringLiteral(":phone"), textOrNull(contact.handPhone))
                      .bind(QStringLiteral(":fax"), textOrNull(contact.fax))
                      .bind(QStringLiteral(":address"), textOrNull(contact.address)));
    tx.commit();
}

bool Unregister(QSqlDatabase db, const QString &employeeNo)
{
    TransactionGuard tx(db);
    // Each placeholder has its own name and is bound once. UNION ALL means a single use in either
    // table is enough to refuse the removal.
    const QVariant used = firstValue(
        db, SqlStatement("SELECT PONo FROM wo_PurchaseOrder WHERE DelTo = :d1 OR InvTo = :i1 "
                         "UNION ALL SELECT POReqNo FROM po_PORequestMaster WHERE DelTo = :d2 OR InvTo = :i2")
                .bind(QStringLiteral(":d1"), employeeNo)
                .bind(QStringLiteral(":i1"), employeeNo)
                .bind(QStringLiteral(":d2"), employeeNo)
                .bind(QStringLiteral(":i2"), employeeNo));
    // When the entry is in use, this returns false without deleting and without reaching commit.
    if (!used.isNull())
        return false;
    execStatement(db, SqlStatement("DELETE FROM dict_InvDelMaster WHERE EmpNO = :no")
                          .bind(QStringLiteral(":no"), employeeNo));
    tx.commit();
    return true;
}

} // namespace DeliveryAddress
