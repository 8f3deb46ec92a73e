#pragma once

#include <QString>
#include <QtGlobal>

// How many names a pattern stands for. Patterns easily stand for more than 64 bits hold ("a" and 19 "?" under four
// domains: about 3 × 10^27), so the count is kept in 128 bits and sticks at their largest value, which then means
// "at least that many".
class NameCount final
{
public:
    __extension__ typedef unsigned __int128 Value;

    constexpr NameCount() = default;
    constexpr explicit NameCount(quint64 value) : m_value(value) {}

    static constexpr NameCount atLeastMaximum() { return fromValue(~Value(0)); }

    // True when the true count is at least this (the arithmetic saturated).
    constexpr bool isSaturated() const { return m_value == ~Value(0); }
    constexpr bool isZero() const { return m_value == 0; }
    constexpr Value value() const { return m_value; }

    NameCount operator*(NameCount other) const;
    NameCount operator+(NameCount other) const;
    NameCount &operator*=(NameCount other) { return *this = *this * other; }
    NameCount &operator+=(NameCount other) { return *this = *this + other; }
    constexpr bool operator==(const NameCount &) const = default;
    constexpr auto operator<=>(const NameCount &other) const { return m_value <=> other.m_value; }

    // The count as a qint64, the largest one when it does not fit.
    qint64 toInt64() const;
    double toDouble() const { return double(m_value); }
    // Decimal digits without grouping ("3065023510985476544102711296").
    QString toDigits() const;

private:
    static constexpr NameCount fromValue(Value value)
    {
        NameCount count;
        count.m_value = value;
        return count;
    }

    Value m_value = 0;
};
