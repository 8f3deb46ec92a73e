#include "idn.h"

#include "hostname.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr QLatin1String kAcePrefix("xn--");

bool startsWithAcePrefix(QStringView label)
{
    return label.startsWith(kAcePrefix, Qt::CaseInsensitive);
}

bool hasAceLabel(QStringView host)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'), start);
        if (startsWithAcePrefix(host.mid(start, dot < 0 ? host.size() - start : dot - start)))
            return true;
        if (dot < 0)
            return false;
        start = dot + 1;
    }
}

// The decoded form of one "xn--" label, or an empty string when it is no valid A-label: Qt hands back its input
// when the punycode is broken or decodes to a label IDNA refuses; encoding the result again must give the same
// octets (no ASCII-only or otherwise non-canonical punycode).
QString decodeAceLabel(const QString &label)
{
    const QString decoded = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (decoded.isEmpty() || startsWithAcePrefix(decoded))
        return {};
    if (QString::fromLatin1(QUrl::toAce(decoded)) != label)
        return {};
    return decoded;
}

bool isAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// The ASCII letters upper to lower, nothing else. Shares the text when there is nothing to change: most names the
// search builds are lower-case ASCII already.
QString asciiLower(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return isAsciiUpper(ch.unicode()); }))
        return text;
    QString lower = text;
    for (QChar &ch : lower) {
        if (isAsciiUpper(ch.unicode()))
            ch = QChar(char16_t(ch.unicode() + (u'a' - u'A')));
    }
    return lower;
}

bool isAscii(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

// One non-ASCII character as UTS #46 maps it; the character itself when it has no valid mapping of its own (a
// combining mark, say, that only composes with what stands before it).
QString mapCharacter(const QString &character)
{
    const QByteArray ace = QUrl::toAce(character);
    if (ace.isEmpty())
        return character;
    const QString mapped = QUrl::fromAce(ace, QUrl::IgnoreIDNWhitelist);
    if (mapped.isEmpty() || startsWithAcePrefix(mapped))
        return character;
    return mapped;
}

} // namespace

IdnHost toIdnHost(const QString &host)
{
    if (isAscii(host)) {
        const QString lower = asciiLower(host);
        if (!hasAceLabel(lower))
            return {isValidHostName(lower) ? lower : QString(), lower};
    }

    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (ace.isEmpty() || !isValidHostName(ace))
        return {QString(), foldName(host)};
    QStringList labels = ace.split(QLatin1Char('.'));
    for (QString &label : labels) {
        if (!startsWithAcePrefix(label))
            continue;
        label = decodeAceLabel(label);
        if (label.isEmpty())
            return {QString(), foldName(host)};
    }
    return {ace, labels.join(QLatin1Char('.'))};
}

bool isInternationalised(QStringView aceHost)
{
    return hasAceLabel(aceHost);
}

QString toUnicodeHost(const QString &aceHost)
{
    if (!hasAceLabel(aceHost))
        return aceHost;
    QStringList labels = aceHost.split(QLatin1Char('.'));
    for (QString &label : labels) {
        if (!startsWithAcePrefix(label))
            continue;
        const QString decoded = decodeAceLabel(label.toLower());
        if (!decoded.isEmpty())
            label = decoded;
    }
    return labels.join(QLatin1Char('.'));
}

QString foldName(const QString &typed)
{
    if (isAscii(typed))
        return asciiLower(typed);
    QStringList parts = typed.split(QLatin1Char('?'));
    for (QString &part : parts) {
        QString mapped;
        mapped.reserve(part.size());
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar ch = part.at(i);
            if (ch.unicode() < 0x80) {
                mapped += asciiLower(QString(ch));
                continue;
            }
            const qsizetype length =
                ch.isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate() ? 2 : 1;
            mapped += mapCharacter(part.mid(i, length));
            i += length - 1;
        }
        part = mapped.normalized(QString::NormalizationForm_C);
    }
    return parts.join(QLatin1Char('?'));
}
