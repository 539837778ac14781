#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class Report;

// The printed goods receipt note "qrGoodsReceiptNote": the order's GRN, delivery status and number, then
// every receipt and cancellation row of the order with its line (a direct line's part number shows as
// the direct kind), description and remarks cut to four lines. Printed in `language` (1 Chinese,
// 2 English): captions of the form "FrmGoodsReceiptNote", the direct kind's text and the status words,
// whichever language the seat that wrote them used. Throws DbError; an order without rows prints its
// header and no rows.
namespace GoodsReceiptNote
{
std::unique_ptr<Report> build(QSqlDatabase db, const QString &poNo, int language,
                              const QDateTime &printTime = QDateTime());
}
