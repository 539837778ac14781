#pragma once

#include "reports/ReportCentre.h"

#include <QStringList>

// The report centre's purchasing family: orders placed in a range (89), of one delivery status (90)
// or order status (91), what each line of those orders received and cancelled (77), and the items
// received (92) or cancelled (93) in a range. Status words are stored in the language of the seat that
// wrote them: every report recognises both.
namespace PurchasingReports
{

SqlStatement orderRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement lineRows(QSqlDatabase db, const ReportParameters &p);
SqlStatement itemRows(QSqlDatabase db, const ReportParameters &p);

std::unique_ptr<Report> orderList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> receiveReport(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);
std::unique_ptr<Report> itemList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows);

// The status word as either language writes it (the word itself when it is none of the order words).
QStringList statusWords(QSqlDatabase db, const QString &status);
// The delivery (90) or order (91) statuses to choose from, in a language.
QStringList statusChoices(QSqlDatabase db, int reportNo, int language);

} // namespace PurchasingReports
