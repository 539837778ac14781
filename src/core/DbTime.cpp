/*
 * Converts between Qt date and time values and the 19-character 'yyyy-MM-dd HH:mm:ss' text kept in
 * stored columns. Dates are written as midnight in that same shape, and reading accepts native
 * QDateTime or QDate values as well as text.
 */
#include "DbTime.h"

#include <QFileInfo>

namespace DbTime {

static const char *const kFormat = "yyyy-MM-dd HH:mm:ss";

QString text(const QDateTime &value)
{
    return value.isValid() ? value.toString(QString::fromLatin1(kFormat)) : QString();
}

QString text(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                           : QString();
}

QVariant value(const QDateTime &v)
{
    return v.isValid() ? QVariant(text(v)) : nullText();
}

QVariant value(const QDate &v)
{
    return v.isValid() ? QVariant(text(v)) : nullText();
}

// The T in text such as 'yyyy-MM-ddTHH:mm:ss.zzz' becomes a space, and only the first 19
// characters are parsed. A bare 'yyyy-MM-dd' fails that format and falls back to the start of that
// day. Null, blank or unparseable input gives an invalid QDateTime.
QDateTime toDateTime(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.metaType().id() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    QString s = stored.toString().trimmed();
    if (s.isEmpty())
        return {};
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime dt = QDateTime::fromString(s.left(19), QString::fromLatin1(kFormat));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QDate toDate(const QVariant &stored)
{
    return toDateTime(stored).date();
}

QVariant dayAfter(const QDate &day)
{
    return day.isValid() ? value(day.addDays(1)) : nullText();
}

void readLocalZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}

} // namespace DbTime
