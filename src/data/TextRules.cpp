/*
 * Measures and wraps text by display columns, and checks dates and amounts typed by a user. Text
 * is first cut into glyphs, one per code point, with a surrogate pair kept together; a glyph is
 * two columns wide in the listed CJK ranges and one otherwise. DisplayWidth sums these widths.
 * WrapReportText lays lines over the same glyph list, using line-break positions from
 * QTextBoundaryFinder. The remaining functions are independent checks and conversions.
 */
#include "data/TextRules.h"

#include "data/Money.h"

#include <QDate>
#include <QLocale>
#include <QMetaType>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace
{

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

struct Glyph {
    QString text;
    int width;
};

QVector<Glyph> glyphs(const QString &text)
{
    QVector<Glyph> out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QString g(text.at(i));
        char32_t code = text.at(i).unicode();
        // A high surrogate with no low surrogate after it stays a glyph of its own, one column
        // wide.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            g += text.at(++i);
        }
        out.append({g, isWide(code) ? 2 : 1});
    }
    return out;
}

int widthOf(const QVector<Glyph> &g, int from)
{
    int w = 0;
    for (int i = from; i < g.size(); ++i)
        w += g.at(i).width;
    return w;
}

QString join(const QVector<Glyph> &g, int from, int to)
{
    QString s;
    for (int i = from; i < to; ++i)
        s += g.at(i).text;
    return s;
}

} // namespace

int DisplayWidth(const QString &text)
{
    return widthOf(glyphs(text), 0);
}

QString WrapReportText(const QString &text, int width, int maxLines)
{
    const QVector<Glyph> g = glyphs(text);
    const int n = g.size();
    // Where a line may end, by glyph: after spaces and hyphens in Latin text, between Chinese
    // characters, and at the line feeds of a memo (which must end a line).
    enum Break : char { NoBreak, MayBreak, MustBreak };
    // breakAfter[k] describes the boundary between glyph k-1 and glyph k. Index 0 is never set,
    // and index n is the end of the text.
    QVector<char> breakAfter(n + 1, NoBreak);
    {
        // Maps UTF-16 positions to glyph indexes. Positions inside a surrogate pair stay -1, so a
        // boundary reported there is ignored.
        QVector<int> glyphAt(text.size() + 1, -1);
        for (int i = 0, pos = 0; i < n; pos += int(g.at(i).text.size()), ++i)
            glyphAt[pos] = i;
        glyphAt[text.size()] = n;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary()) {
            const int at = glyphAt.value(int(pos), -1);
            if (at > 0)
                breakAfter[at] = finder.boundaryReasons().testFlag(QTextBoundaryFinder::MandatoryBreak)
                                     ? MustBreak
                                     : MayBreak;
        }
    }
    // breakAfter[n] is left out of this check, so a text whose only mandatory break is a line feed
    // at its very end can still be returned unchanged.
    const bool forced =
        std::any_of(breakAfter.cbegin(), breakAfter.cend() - 1, [](char b) { return b == MustBreak; });
    // A width of zero or less turns wrapping off. A text that fits and has no inner line feed
    // comes back untouched, trailing blanks included.
    if (width <= 0 || (!forced && widthOf(g, 0) <= width))
        return text;
    auto isBlank = [&g](int i) { return g.at(i).text.at(0).isSpace(); };
    QStringList lines;
    int start = 0;
    while (start < n && lines.size() < maxLines) {
        // The furthest place the line may end whose text, without its trailing blanks, still fits.
        int end = -1, visible = 0, column = 0;
        for (int i = start; i < n; ++i) {
            column += g.at(i).width;
            if (!isBlank(i))
                visible = column;
            if (visible > width)
                break;
            if (breakAfter.at(i + 1) == MustBreak) {
                end = i + 1;
                break;
            }
            if (breakAfter.at(i + 1) == MayBreak || i + 1 == n)
                end = i + 1;
        }
        if (end < 0) {
            // A word longer than the line: cut it after the last character that fits. A wide
            // character that would straddle the last column moves to the next line.
            column = 0;
            end = start;
            while (end < n && column + g.at(end).width <= width)
                column += g.at(end++).width;
            if (end == start) // a wide character in a one-column line: take it rather than loop forever
                end = start + 1;
        }
        // Trailing blanks are left out of the line but still consumed, so the next line never
        // starts with them.
        int last = end;
        while (last > start && isBlank(last - 1))
            --last;
        lines << join(g, start, last);
        start = end;
    }
    // With maxLines of 0 or less the loop never runs, so the result is empty unless the early
    // return above applied.
    return lines.join(QStringLiteral("\r\n"));
}

bool IsDateTimeText(const QString &text, QDateTime *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Locale formats are tried first, then ISO with milliseconds, then formats with a date only.
    // The first valid reading wins, so an ambiguous text is read the workstation's way.
    const QLocale locale = QLocale::system();
    QDateTime found;
    const QStringList dateTimeFormats = {locale.dateTimeFormat(QLocale::ShortFormat),
                                         locale.dateTimeFormat(QLocale::LongFormat),
                                         QStringLiteral("yyyy-M-d H:m:s"),
                                         QStringLiteral("yyyy-M-d H:m"),
                                         QStringLiteral("yyyy/M/d H:m:s"),
                                         QStringLiteral("yyyy/M/d H:m"),
                                         QStringLiteral("yyyy-M-d'T'H:m:s"),
                                         QStringLiteral("yyyy-M-d'T'H:m")};
    for (const QString &f : dateTimeFormats) {
        found = locale.toDateTime(t, f);
        if (found.isValid())
            break;
    }
    if (!found.isValid())
        found = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!found.isValid()) {
        const QStringList dateFormats = {locale.dateFormat(QLocale::ShortFormat),
                                         locale.dateFormat(QLocale::LongFormat), QStringLiteral("yyyy-M-d"),
                                         QStringLiteral("yyyy/M/d")};
        for (const QString &f : dateFormats) {
            const QDate d = locale.toDate(t, f);
            if (d.isValid()) {
                // A date alone becomes the start of that day in local time.
                found = d.startOfDay();
                break;
            }
        }
    }
    if (!found.isValid())
        return false;
    if (value)
        *value = found;
    return true;
}

bool IsCurrencyText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // When the locale cannot read the text, Money::fromText is tried. Either way, the value must
    // be finite and no larger in size than Money::maxAmount.
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = Money::fromText(t, &ok).toDouble();
    return ok && std::isfinite(v) && std::fabs(v) <= Money::maxAmount;
}

QString ExcelColumnName(int column)
{
    // Letters as digits 1..26 with no zero: 26 "Z", 27 "AA", 52 "AZ", 53 "BA".
    QString name;
    // Each step takes one letter from (n-1)%26 and moves on to (n-1)/26. For 28: (27%26) gives
    // 'B', then n=1 gives 'A', so the result is "AB". Zero or a negative column gives an empty
    // name.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return name;
}

bool IsNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
