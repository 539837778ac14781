#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The one canonical date-time text both engines receive: "YYYY-MM-DD HH:MM:SS".
// SQLite stores it as is; PostgreSQL casts it into TIMESTAMP.
namespace DbTime
{
QString text(const QDateTime &value);
QString text(const QDate &value); // the day at 00:00:00
// Values to bind: a null value (SQL NULL) for an invalid date.
QVariant value(const QDateTime &value);
QVariant value(const QDate &value);
// Reading back what either engine returns (text from SQLite, QDateTime from PostgreSQL).
QDateTime toDateTime(const QVariant &stored);
QDate toDate(const QVariant &stored);
// The first moment after the given day, for whole-day ranges: col >= :from AND col < :toNext.
QVariant dayAfter(const QDate &day);
// The text form of a date field (line edits, grids, asString): the stored form, or the day alone
// ("2024-03-15") when the time is midnight; empty for an invalid value.
QString fieldText(const QDateTime &value);
// Reads what a user typed into a date field: the stored form, without seconds, with an ISO 'T', or the
// day alone. Invalid for anything else (an impossible day, other text).
QDateTime fromFieldText(const QString &text);
// True for text in the stored form "yyyy-MM-dd HH:mm:ss" exactly (how SQLite hands back a date-time).
bool isStoredText(const QString &s);
// Called once at start-up, before any date is shown: with TZ unset the C library looks at
// /etc/localtime again at every local-time conversion (a file check per date of a list or report);
// naming that file in TZ makes it read once. A TZ the user set is left alone.
void readLocalZoneOnce();
} // namespace DbTime

// An empty text, an empty date and an empty choice are written as NULL.
inline QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}
inline QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}
