/*
 * Implements the parsing, formatting, multiplication, division and rounding of Money, whose value
 * is a count of ten-thousandths held in 64 bits. Division and rounding share one integer helper
 * that rounds half away from zero, so both round the same way.
 */
#include "data/Money.h"

#include <QLocale>

Money Money::fromText(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // Every comma is removed before parsing, not only those between digit groups, so "1,234.50"
    // parses as 1234.5 and "1,2" as 12.
    t.remove(QLatin1Char(','));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return (good && std::isfinite(v)) ? fromDouble(v) : Money();
}

QString Money::toString(int decimals) const
{
    return QString::number(toDouble(), 'f', decimals);
}

Money Money::operator*(Money o) const
{
    // Each operand carries four decimals, so the raw product carries eight, and dividing by 10000
    // brings it back to four: 1.5 × 2 is 15000 × 20000 / 10000 = 30000 units; llround rounds
    // halves away from zero.
    const long double p = (long double)m_units * (long double)o.m_units / 10000.0L;
    return Money(std::int64_t(std::llround((double)p)));
}

namespace
{
// n / d rounded half away from zero.
std::int64_t roundedQuotient(__int128 n, __int128 d)
{
    const bool negative = (n < 0) != (d < 0);
    const __int128 a = n < 0 ? -n : n;
    const __int128 b = d < 0 ? -d : d;
    // (2a + b) / 2b is a / b plus one half, truncated: 25 / 10 gives 60 / 20 = 3, while 24 / 10
    // gives 58 / 20 = 2.
    const __int128 q = (2 * a + b) / (2 * b);
    return std::int64_t(negative ? -q : q);
}
} // namespace

std::optional<Money> Money::divided(Money divisor) const
{
    if (divisor.m_units == 0)
        return std::nullopt;
    // The dividend is scaled by 10000 in 128 bits so the quotient keeps four decimals: 1.0000 / 3
    // is 10000 × 10000 / 30000 = 3333 units.
    return Money(roundedQuotient(__int128(m_units) * 10000, divisor.m_units));
}

Money Money::rounded(int decimals) const
{
    std::int64_t step = 1;
    // step is 10 to the power (4 − decimals), or 1 from four decimals up: at two decimals it is
    // 100, so 61250 units give roundedQuotient 613 and then 61300 (6.13).
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(roundedQuotient(m_units, step) * step);
}
