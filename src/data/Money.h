#pragma once

#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <optional>

// Fixed-point money and quantities with four decimals, so both engines and every sum agree.
class Money
{
public:
    constexpr Money() = default;
    // The largest amount held (whole units): four decimals in 64 bits. Larger amounts are refused at
    // input (DatasetWriter::checkStorable, IsCurrencyText), never wrapped.
    static constexpr double maxAmount = 922337203685477.0;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static Money fromDouble(double value) { return Money(std::llround(value * 10000.0)); }
    static Money fromVariant(const QVariant &v) { return v.isNull() ? Money() : fromDouble(v.toDouble()); }
    // Parses "12.5", "-3", "1,234.50"; ok = false for anything else.
    static Money fromText(const QString &text, bool *ok = nullptr);

    std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    QVariant toVariant() const { return QVariant(toDouble()); }
    QString toString(int decimals = 2) const;

    Money operator+(Money o) const { return Money(m_units + o.m_units); }
    Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Product rounded half away from zero to four decimals.
    Money operator*(Money o) const;
    Money operator*(double factor) const { return fromDouble(toDouble() * factor); }
    // Quotient rounded half away from zero to four decimals; none when the divisor is zero, so a
    // division that cannot be done is never mistaken for a quotient of 0.
    std::optional<Money> divided(Money divisor) const;
    // Rounded half away from zero to `decimals` places (0 to 4): 6.1250 gives 6.13 at two.
    Money rounded(int decimals) const;
    bool operator==(Money o) const { return m_units == o.m_units; }
    bool operator!=(Money o) const { return m_units != o.m_units; }
    bool operator<(Money o) const { return m_units < o.m_units; }
    bool operator<=(Money o) const { return m_units <= o.m_units; }
    bool operator>(Money o) const { return m_units > o.m_units; }
    bool operator>=(Money o) const { return m_units >= o.m_units; }
    bool isZero() const { return m_units == 0; }

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};
