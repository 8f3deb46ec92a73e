#pragma once

#include <QByteArray>
#include <QDateTime>

// The wait a Retry-After header asks for (RFC 9110, 10.2.3), in milliseconds from now: a number of seconds, or an
// HTTP date (the IMF-fixdate form, or one of the two obsolete forms a recipient must accept). A date in the past gives
// 0; an absent or unreadable value gives -1. Any cap is the caller's.
qint64 retryAfterMs(const QByteArray &value, const QDateTime &nowUtc);
