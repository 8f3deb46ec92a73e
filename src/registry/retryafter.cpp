#include "retryafter.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

QDateTime parseHttpDate(const QString &text)
{
    const QLocale c = QLocale::c();
    // IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT", asctime
    // "Sun Nov  6 08:49:37 1994" (its day padded with a space, hence the simplified text).
    static const char *const formats[] = {"ddd, dd MMM yyyy HH:mm:ss 'GMT'", "ddd MMM d HH:mm:ss yyyy"};
    for (const char *format : formats) {
        QDateTime when = c.toDateTime(text, QLatin1String(format));
        if (when.isValid()) {
            when.setTimeSpec(Qt::UTC);
            return when;
        }
    }
    // Qt reads a two-digit year as 19yy; a Retry-After date lies in the near future, so 19yy before 1970 is 20yy.
    QDateTime when = c.toDateTime(text, QStringLiteral("dddd, dd-MMM-yy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return {};
    when.setTimeSpec(Qt::UTC);
    return when.date().year() < 1970 ? when.addYears(100) : when;
}

} // namespace

qint64 retryAfterMs(const QByteArray &value, const QDateTime &nowUtc)
{
    const QByteArray trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return -1;
    if (std::all_of(trimmed.begin(), trimmed.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        bool ok = false;
        const qint64 seconds = trimmed.toLongLong(&ok);
        constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000;
        return ok && seconds <= kMaxSeconds ? seconds * 1000 : kMaxSeconds * 1000;
    }
    const QDateTime when = parseHttpDate(QString::fromLatin1(trimmed).simplified());
    if (!when.isValid())
        return -1;
    return std::max<qint64>(0, nowUtc.msecsTo(when));
}
