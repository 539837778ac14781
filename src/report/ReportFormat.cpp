/*
 * Turns report values into text under format patterns. formatValue is the entry point: with no
 * pattern it picks a fixed text per type; otherwise it decides once per pattern and thread whether
 * the pattern is a date (isDateFormat), translates date patterns to Qt date patterns
 * (qtDateFormat) and caches that reading, and hands any other pattern to formatNumber. Quoted text
 * inside a pattern is kept as literal text in both readings.
 */
#include "report/ReportFormat.h"

#include "data/DbTime.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace ReportFormat
{

namespace
{

// The characters of a number pattern's digit part; text before the first or after the last is kept
// as prefix or suffix.
bool isPatternChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Doubling inner quotes makes Qt print them literally, e.g. it's becomes 'it''s'; empty text adds
// nothing because '' in a Qt pattern prints one quote.
QString quoteForQt(const QString &literal)
{
    if (literal.isEmpty())
        return {};
    QString q = literal;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

QString qtDateFormat(const QString &format)
{
    // Decided over the whole pattern first because the hour comes before its marker; e.g. "h:nn
    // am/pm" maps h to Qt's 12-hour h, otherwise to H.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    QString literal;
    bool afterHour = false;
    auto flushLiteral = [&] {
        out += quoteForQt(literal);
        literal.clear();
    };
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text runs to the matching quote, or to the end when unclosed, and joins the
            // pending literal without its quotes.
            const int end = format.indexOf(c, i + 1);
            literal += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // run counts the repeated letter ignoring case, and the whole run is consumed at once;
        // e.g. "yyyy" gives 4.
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        // Checked before the letter switch so the m of am/pm is not read as a month.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            flushLiteral();
            out += QLatin1String("AP");
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            flushLiteral();
            out += QLatin1String("AP");
            i += 3;
            continue;
        }
        QString token;
        switch (lower.unicode()) {
        case 'y':
            token = run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            afterHour = false;
            break;
        case 'm':
            // e.g. "d/m/yy" has no hour, so m becomes the month: output d'/'M'/'yy; "h:mm" gives
            // H':'mm.
            if (afterHour && run <= 2)
                token = run == 2 ? QStringLiteral("mm") : QStringLiteral("m");
            else
                token = QString(qMin(run, 4), QLatin1Char('M'));
            afterHour = false;
            break;
        case 'd':
            token = QString(qMin(run, 4), QLatin1Char('d'));
            afterHour = false;
            break;
        case 'h':
            token = QString(qMin(run, 2), twelveHour ? QLatin1Char('h') : QLatin1Char('H'));
            afterHour = true;
            break;
        case 'n':
            // n always means minutes, whatever came before.
            token = run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            afterHour = false;
            break;
        case 's':
            token = run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            afterHour = false;
            break;
        case 'z':
            // Any run of z gives milliseconds as three digits.
            token = QStringLiteral("zzz");
            afterHour = false;
            break;
        default:
            break;
        }
        if (token.isEmpty()) {
            // Separators keep an hour's claim on a following "mm" (hh:mm).
            literal += format.mid(i, run);
        } else {
            flushLiteral();
            out += token;
        }
        i += run;
    }
    flushLiteral();
    return out;
}

// e.g. "0.00 days" is a number because 0 comes before any letter, while "dd mmm" is a date; quoted
// letters never count.
bool isDateFormat(const QString &format)
{
    bool quoted = false;
    QChar quote;
    bool hasDatePart = false;
    for (const QChar c : format) {
        if (quoted) {
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
        if (QStringLiteral("ymdhns").contains(c.toLower()))
            hasDatePart = true;
    }
    return hasDatePart;
}

QString formatNumber(double value, const QString &format)
{
    int first = 0;
    while (first < format.size() && !isPatternChar(format.at(first)))
        ++first;
    int last = format.size() - 1;
    // A pattern with no pattern character leaves all of it as prefix, followed by the rounded
    // whole number.
    while (last >= first && !isPatternChar(format.at(last)))
        --last;
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString pattern = format.mid(first, last - first + 1);

    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString decPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    // e.g. "#,##0.0#" gives grouping on, minInt 1, minDec 1 and maxDec 2.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    // Half away from zero; the nudge keeps 2.675 (stored as 2.67499…) rounding up as written.
    const double scale = std::pow(10.0, maxDec);
    const double scaled = value * scale;
    const double rounded = std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    const bool negative = rounded < 0;
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    // Zero padding guarantees at least one whole digit; e.g. 0.05 at two places is 5, padded to
    // 005, giving whole 0 and decimals 05.
    while (digits.size() < maxDec + 1)
        digits.prepend(QLatin1Char('0'));
    // e.g. 1234.5 under "#,##0.00": scaled 123450, whole 1234, decimals 50 kept by minDec 2,
    // grouped to 1,234.50.
    QString whole = digits.left(digits.size() - maxDec);
    QString decimals = digits.right(maxDec);
    while (decimals.size() > minDec && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // "#.##" prints 0.5 as ".5", as the pattern asks; "0.##" as "0.5".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Commas go every three digits from the right; where the pattern placed its own comma does
        // not matter.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString number = whole;
    if (!decimals.isEmpty())
        number += QLatin1Char('.') + decimals;
    // Whole and decimals are both empty when zero is formatted under a pattern like "#.##"; a lone
    // 0 is printed instead.
    if (number.isEmpty())
        number = QStringLiteral("0");
    // The sign comes from the rounded value, so -0.001 at two places prints 0, not -0.
    if (negative)
        number.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty()) {
        switch (value.metaType().id()) {
        case QMetaType::QDateTime:
            return DbTime::text(value.toDateTime());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen significant digits, so 0.1 prints as 0.1 instead of its longer binary
            // expansion.
            return QString::number(value.toDouble(), 'g', 15);
        default:
            return value.toString();
        }
    }
    // A report formats every row of a column with the same pattern: its reading is kept (empty: a
    // number pattern).
    thread_local QHash<QString, QString> dateFormats;
    // thread_local gives each thread its own cache, so no locking is needed.
    auto known = dateFormats.constFind(format);
    if (known == dateFormats.cend())
        known = dateFormats.insert(format, isDateFormat(format) ? qtDateFormat(format) : QString());
    if (!known->isEmpty()) {
        const QDateTime dt = DbTime::toDateTime(value);
        // A value that does not convert to a date time prints as plain text rather than blank.
        return dt.isValid() ? dt.toString(*known) : value.toString();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is not numeric under a number pattern also prints as plain text.
    if (!ok)
        return value.toString();
    return formatNumber(number, format);
}

} // namespace ReportFormat
