#include "idn.h"

#include "hostname.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr QLatin1String kAcePrefix("xn--");

bool StartsWithAcePrefix(QStringView label)
{
    return label.startsWith(kAcePrefix, Qt::CaseInsensitive);
}

bool HasAceLabel(QStringView host)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'), start);
        if (StartsWithAcePrefix(host.mid(start, dot < 0 ? host.size() - start : dot - start)))
            return true;
        if (dot < 0)
            return false;
        start = dot + 1;
    }
}

// The decoded form of one "xn--" label, or an empty string when it is no valid A-label: Qt hands back its input
// when the punycode is broken or decodes to a label IDNA refuses; encoding the result again must give the same
// octets (no ASCII-only or otherwise non-canonical punycode).
QString DecodeAceLabel(const QString &label)
{
    const QString decoded = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (decoded.isEmpty() || StartsWithAcePrefix(decoded))
        return {};
    if (QString::fromLatin1(QUrl::toAce(decoded)) != label)
        return {};
    return decoded;
}

bool IsAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// The ASCII letters upper to lower, nothing else. Shares the text when there is nothing to change: most names the
// search builds are lower-case ASCII already.
QString AsciiLower(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return IsAsciiUpper(ch.unicode()); }))
        return text;
    QString lower = text;
    for (QChar &ch : lower) {
        if (IsAsciiUpper(ch.unicode()))
            ch = QChar(char16_t(ch.unicode() + (u'a' - u'A')));
    }
    return lower;
}

bool IsAscii(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

// One non-ASCII character as UTS #46 maps it; the character itself when it has no valid mapping of its own (a
// combining mark, say, that only composes with what stands before it).
QString MapCharacter(const QString &character)
{
    const QByteArray ace = QUrl::toAce(character);
    if (ace.isEmpty())
        return character;
    const QString mapped = QUrl::fromAce(ace, QUrl::IgnoreIDNWhitelist);
    if (mapped.isEmpty() || StartsWithAcePrefix(mapped))
        return character;
    return mapped;
}

} // namespace

IdnHost ToIdnHost(const QString &host)
{
    if (IsAscii(host)) {
        const QString lower = AsciiLower(host);
        if (!HasAceLabel(lower))
            return {IsValidHostName(lower) ? lower : QString(), lower};
    }

    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (ace.isEmpty() || !IsValidHostName(ace))
        return {QString(), FoldName(host)};
    QStringList labels = ace.split(QLatin1Char('.'));
    for (QString &label : labels) {
        if (!StartsWithAcePrefix(label))
            continue;
        label = DecodeAceLabel(label);
        if (label.isEmpty())
            return {QString(), FoldName(host)};
    }
    return {ace, labels.join(QLatin1Char('.'))};
}

bool IsInternationalised(QStringView aceHost)
{
    return HasAceLabel(aceHost);
}

QString ToUnicodeHost(const QString &aceHost)
{
    if (!HasAceLabel(aceHost))
        return aceHost;
    QStringList labels = aceHost.split(QLatin1Char('.'));
    for (QString &label : labels) {
        if (!StartsWithAcePrefix(label))
            continue;
        const QString decoded = DecodeAceLabel(label.toLower());
        if (!decoded.isEmpty())
            label = decoded;
    }
    return labels.join(QLatin1Char('.'));
}

QString FoldName(const QString &typed)
{
    if (IsAscii(typed))
        return AsciiLower(typed);
    QStringList parts = typed.split(QLatin1Char('?'));
    for (QString &part : parts) {
        QString mapped;
        mapped.reserve(part.size());
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar ch = part.at(i);
            if (ch.unicode() < 0x80) {
                mapped += AsciiLower(QString(ch));
                continue;
            }
            const qsizetype length =
                ch.isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate() ? 2 : 1;
            mapped += MapCharacter(part.mid(i, length));
            i += length - 1;
        }
        part = mapped.normalized(QString::NormalizationForm_C);
    }
    return parts.join(QLatin1Char('?'));
}
