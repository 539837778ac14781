#include "data/Money.h"

#include <QLocale>

Money Money::fromText(const QString &text, bool *ok)
{
    QString t = text.trimmed();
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
    const long double p = (long double)m_units * (long double)o.m_units / 10000.0L;
    return Money(std::int64_t(std::llround((double)p)));
}

Money Money::operator/(Money o) const
{
    if (o.m_units == 0)
        return Money();
    const long double q = (long double)m_units * 10000.0L / (long double)o.m_units;
    return Money(std::int64_t(std::llround((double)q)));
}
