#include "hostname.h"

namespace {

constexpr qsizetype kMaxLabel = 63;
constexpr qsizetype kMaxName = 253;

bool IsLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool IsValidLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > kMaxLabel)
        return false;
    for (const QChar ch : label) {
        if (!IsLetterOrDigit(ch.unicode()) && ch != QLatin1Char('-'))
            return false;
    }
    if (!IsLetterOrDigit(label.front().unicode()) || !IsLetterOrDigit(label.back().unicode()))
        return false;
    // "--" in the third and fourth position is reserved for encodings; only "xn--" (punycode) is in use.
    if (label.size() >= 4 && label.mid(2, 2) == u"--" && !label.startsWith(u"xn--"))
        return false;
    return true;
}

} // namespace

QString HostNameFor(const QString &candidate, const QString &tld)
{
    return QStringLiteral("www.") + candidate + tld;
}

bool IsValidHostName(QStringView host)
{
    if (host.isEmpty() || host.size() > kMaxName)
        return false;
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'), start);
        const QStringView label = host.mid(start, dot < 0 ? host.size() - start : dot - start);
        if (!IsValidLabel(label))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}
