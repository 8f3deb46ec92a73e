#include "hostname.h"

namespace {

constexpr qsizetype kMaxLabel = 63;
constexpr qsizetype kMaxName = 253;

bool isLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isValidLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > kMaxLabel)
        return false;
    for (const QChar ch : label) {
        if (!isLetterOrDigit(ch.unicode()) && ch != QLatin1Char('-'))
            return false;
    }
    if (!isLetterOrDigit(label.front().unicode()) || !isLetterOrDigit(label.back().unicode()))
        return false;
    // "--" in the third and fourth position is reserved for encodings; only "xn--" (punycode) is in use.
    if (label.size() >= 4 && label.mid(2, 2) == u"--" && !label.startsWith(u"xn--"))
        return false;
    return true;
}

} // namespace

QString hostNameFor(const QString &candidate, const QString &tld)
{
    return QStringLiteral("www.") + candidate + tld;
}

bool isValidHostName(QStringView host)
{
    if (host.isEmpty() || host.size() > kMaxName)
        return false;
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'), start);
        const QStringView label = host.mid(start, dot < 0 ? host.size() - start : dot - start);
        if (!isValidLabel(label))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}
