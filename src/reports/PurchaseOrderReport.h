#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class Report;

// The printed purchase order "qrPurchaseOrder": the company's name and address, the order's numbers,
// status, dates, people, cost code, supplier and payment terms, the deliver-to and invoice-to blocks,
// every line of both kinds, the notes, the line total, the delivery charges and the total. Labels are
// captioned under `formName` in the user's language. Throws DbError; an unknown order prints no lines.
namespace PurchaseOrderReport
{
std::unique_ptr<Report> build(QSqlDatabase db, const QString &poNo, const QString &formName,
                              const QDateTime &printTime = QDateTime());
}
