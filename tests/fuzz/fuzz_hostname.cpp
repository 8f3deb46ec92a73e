// The host-name check against a second, independent reading of the rules: both must agree on every input. And the
// conversion of internationalised names: whatever it accepts has an ASCII form that passes the check, and converting
// that again gives the same.
#include "fuzzinput.h"
#include "hostname.h"
#include "idn.h"

#include <QRegularExpression>

namespace {
bool referenceIsValid(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Anchored at both ends: a plain "$" would also match before a final line feed.
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?")));
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &l : labels) {
        if (!label.match(l).hasMatch())
            return false;
        if (l.size() >= 4 && l.mid(2, 2) == QLatin1String("--") && !l.startsWith(QLatin1String("xn--")))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half of the inputs as plain Latin-1 bytes, so that dots, hyphens and letters are common.
    QString host;
    if (size > 0 && (data[0] & 1))
        host = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    else
        host = FuzzInput(data, size).text();
    FUZZ_CHECK(isValidHostName(host) == referenceIsValid(host));
    const IdnHost idn = toIdnHost(host);
    if (!idn.ace.isEmpty()) {
        FUZZ_CHECK(referenceIsValid(idn.ace));
        FUZZ_CHECK(toIdnHost(idn.ace).ace == idn.ace);
        FUZZ_CHECK(toIdnHost(idn.unicode).ace == idn.ace);
    }
    return 0;
}
