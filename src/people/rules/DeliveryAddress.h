#pragma once

#include <QSqlDatabase>
#include <QString>

// An employee registered for delivery and invoicing: a row of dict_invdelmaster that purchase orders and
// purchase requests deliver or invoice to, copied from the employee's record when the employee screen's
// "register" box is ticked. Operations open their own transaction; database failures throw DbError.
namespace DeliveryAddress
{

struct Contact {
    QString employeeNo;
    QString name;
    QString workPhone;
    QString handPhone;
    QString fax;
    QString address;
};

bool isRegistered(QSqlDatabase db, const QString &employeeNo);

// Operation. Adds the employee's address row.
void Register(QSqlDatabase db, const Contact &contact);

// Operation. Removes the employee's row, unless a purchase order or purchase request delivers or
// invoices to it: false then, and the row stays.
bool Unregister(QSqlDatabase db, const QString &employeeNo);

} // namespace DeliveryAddress
