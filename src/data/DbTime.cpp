/*
 * Converts between dates and the one text form both engines receive, "yyyy-MM-dd HH:mm:ss", and
 * reads back the forms an engine or a user hands over. For writing, text and value turn an invalid
 * date into an empty text or a typed null. For reading, toDateTime and toDate first try a quick
 * digit-by-digit parse of the canonical form and fall back on Qt's parsing only when that fails.
 * fieldText and fromFieldText give the form a date field shows and the forms it accepts.
 * readLocalZoneOnce sets TZ in the process environment when it is unset.
 */
#include "data/DbTime.h"

#include <QFileInfo>

namespace DbTime
{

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

QString fieldText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    // Midnight shows as the day alone: 2024-03-15 00:00:00 gives "2024-03-15", while 2024-03-15
    // 08:30:00 keeps the full form.
    return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("yyyy-MM-dd")) : text(value);
}

QDateTime fromFieldText(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried from the most exact to the loosest; the first valid result wins, and an
    // invalid one comes back when none fits.
    QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(kFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QVariant value(const QDateTime &v)
{
    return v.isValid() ? QVariant(text(v)) : nullText();
}

QVariant value(const QDate &v)
{
    return v.isValid() ? QVariant(text(v)) : nullText();
}

namespace
{

// The stored form "yyyy-MM-dd HH:mm:ss" (or 'T' between, or the day alone) read digit by digit:
// lists and reports read thousands of dates, and the general parser costs far more.
bool digitsAt(const QString &s, int from, int count, int *value)
{
    int v = 0;
    // The callers check the string's length before this reads count characters from position from.
    for (int i = from; i < from + count; ++i) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = v;
    return true;
}

QDateTime canonicalDateTime(const QString &s)
{
    // Only the day alone (10 characters) or at least a full date-time (19 or more) is read here;
    // characters past the 19th, such as fractions of a second, are ignored.
    if (s.size() != 10 && s.size() < 19)
        return {};
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // The dashes are checked before the digits, so "2024/03/15" fails at once.
    if (s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || !digitsAt(s, 0, 4, &y) ||
        !digitsAt(s, 5, 2, &mo) || !digitsAt(s, 8, 2, &d))
        return {};
    if (s.size() >= 19) {
        const QChar sep = s.at(10);
        if ((sep != QLatin1Char(' ') && sep != QLatin1Char('T')) || s.at(13) != QLatin1Char(':') ||
            s.at(16) != QLatin1Char(':') || !digitsAt(s, 11, 2, &h) || !digitsAt(s, 14, 2, &mi) ||
            !digitsAt(s, 17, 2, &sec))
            return {};
    }
    // QDate and QTime check the numbers themselves, so "2024-02-30" or an hour of 25 gives an
    // invalid, empty result.
    const QDate day(y, mo, d);
    const QTime time(h, mi, sec);
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

} // namespace

bool isStoredText(const QString &s)
{
    // Only exactly 19 characters with a space at position 10 count, so the ISO form with 'T' is
    // not stored text.
    return s.size() == 19 && s.at(10) == QLatin1Char(' ') && canonicalDateTime(s).isValid();
}

QDateTime toDateTime(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    // Typed values are returned as they are; a QDate becomes the start of its day.
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.metaType().id() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    QString s = stored.toString().trimmed();
    if (s.isEmpty())
        return {};
    const QDateTime quick = canonicalDateTime(s);
    if (quick.isValid())
        return quick;
    // The slow path: a 'T' becomes a space and the first 19 characters are parsed; failing that,
    // the first ten are read as a day.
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
    // The stored text's day read straight: a local date-time would consult the time zone for nothing.
    if (stored.metaType().id() == QMetaType::QString) {
        const QString s = stored.toString();
        int y, mo, d;
        // Any text of ten or more characters whose day part is well formed and followed by the
        // end, a space or a 'T' gives its day; the time part is not checked.
        if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') &&
            (s.size() == 10 || s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) &&
            digitsAt(s, 0, 4, &y) && digitsAt(s, 5, 2, &mo) && digitsAt(s, 8, 2, &d)) {
            const QDate day(y, mo, d);
            if (day.isValid())
                return day;
        }
    }
    // Anything else goes through toDateTime: typed values, nulls, and text the quick check
    // refuses.
    return toDateTime(stored).date();
}

QVariant dayAfter(const QDate &day)
{
    // For 2024-03-15 this binds "2024-03-16 00:00:00"; an invalid day binds a typed null.
    return day.isValid() ? value(day.addDays(1)) : nullText();
}

void readLocalZoneOnce()
{
    // Does nothing when TZ is already set or /etc/localtime does not exist.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}

} // namespace DbTime
