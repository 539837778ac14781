#pragma once

#include <QString>
#include <QVariant>

// Display formats of printed fields. Reports are written with the formats users know from the screens
// ("0.00", "#,##0.00", "yyyy/mm/dd hh:nn:ss"); these turn them into text.
namespace ReportFormat
{

// Qt date-time pattern of a classic one: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz am/pm;
// "mm" right after an hour means minutes. Quoted text stays literal.
QString qtDateFormat(const QString &format);

// True when the format formats dates (it names y, m, d, h, n or s and no digit placeholder).
bool isDateFormat(const QString &format);

// A number by a digit pattern: "0" digits always shown, "#" shown when needed, "," groups thousands,
// text before and after the pattern kept. Rounds half away from zero.
QString formatNumber(double value, const QString &format);

// Any stored value: null prints empty; a date format reads dates from either engine's form; a number
// format reads numbers from text too (exact decimals); anything else prints as text.
QString formatValue(const QVariant &value, const QString &format);

} // namespace ReportFormat
