#include "nameentry.h"

#include "idn.h"
#include "patternparser.h"
#include "wording.h"

namespace {

const QLatin1String kWww("www.");

// Why the domain part of a full domain cannot be used; empty when it can.
QString domainProblem(const QString &entry, const QString &domain)
{
    // A "?", a set or words stand for characters in a name, never in its domain.
    const QString bare = QString(domain).remove(QLatin1Char('.'));
    QString character = firstForbiddenCharacter(bare);
    for (qsizetype i = 0; character.isEmpty() && i < bare.size(); ++i) {
        if (QStringView(u"?[]^{},").contains(bare.at(i)))
            character = bare.at(i);
    }
    if (!character.isEmpty())
        return forbiddenCharacterMessage(character);
    if (normalizeDomain(domain).isEmpty())
        return QStringLiteral("'%1' ist kein gültiger Domainname.").arg(entry);
    return {};
}

} // namespace

QString normalizeDomain(const QString &text)
{
    QString domain = foldName(text.trimmed());
    if (!domain.startsWith(QLatin1Char('.')))
        domain.prepend(QLatin1Char('.'));
    // Every label must be one a host name may hold: "www.a" + domain then converts.
    if (domain.size() < 2 || domain.contains(QLatin1Char('?')) ||
        toIdnHost(QStringLiteral("www.a") + domain).ace.isEmpty())
        return {};
    return domain;
}

qint64 NameEntry::hostCount() const
{
    if (!ok())
        return 0;
    return (parsePattern(request).count * NameCount(quint64(request.tlds.size()))).toInt64();
}

NameEntry parseNameEntry(const QString &text, const SearchRequest &defaults)
{
    NameEntry entry;
    entry.request = defaults;
    QString name = normalizePattern(text.trimmed());
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // A full domain, as people copy it from a browser's address bar or from DNS ("kqab.de.").
        const QString full = name;
        if (name.endsWith(QLatin1Char('.')) && name.indexOf(QLatin1Char('.')) < name.size() - 1)
            name.chop(1);
        if (name.startsWith(kWww) && name.indexOf(QLatin1Char('.'), kWww.size()) > 0)
            name.remove(0, kWww.size());
        const qsizetype nameEnd = name.indexOf(QLatin1Char('.'));
        const QString domain = name.mid(nameEnd);
        name.truncate(nameEnd);
        entry.request.pattern = name;
        entry.request.tlds = QStringList{domain};
        // The name's own checks first: "ab.de" is too short, as "ab" is.
        const ValidationCode code = validateRequest(entry.request);
        if (code != Valid)
            entry.error = refusalMessage(entry.request, code);
        else
            entry.error = domainProblem(full, domain);
        if (entry.ok())
            entry.request.tlds = QStringList{normalizeDomain(domain)};
        return entry;
    }
    entry.request.pattern = name;
    const ValidationCode code = validateRequest(entry.request);
    if (code != Valid)
        entry.error = refusalMessage(entry.request, code);
    return entry;
}
