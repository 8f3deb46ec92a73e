#include "namecount.h"

#include <limits>

NameCount NameCount::operator*(NameCount other) const
{
    Value product = 0;
    if (__builtin_mul_overflow(m_value, other.m_value, &product))
        return atLeastMaximum();
    return fromValue(product);
}

NameCount NameCount::operator+(NameCount other) const
{
    Value sum = 0;
    if (__builtin_add_overflow(m_value, other.m_value, &sum))
        return atLeastMaximum();
    return fromValue(sum);
}

qint64 NameCount::toInt64() const
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    return m_value > Value(most) ? most : qint64(m_value);
}

QString NameCount::toDigits() const
{
    if (m_value == 0)
        return QStringLiteral("0");
    QString digits;
    for (Value rest = m_value; rest != 0; rest /= 10)
        digits.prepend(QLatin1Char(char('0' + int(rest % 10))));
    return digits;
}
