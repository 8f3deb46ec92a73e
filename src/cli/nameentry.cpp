#include "nameentry.h"

#include "idn.h"
#include "patternparser.h"
#include "publicsuffix.h"
#include "wording.h"

namespace {

const QLatin1String kWww("www.");

QString notADomainMessage(const QString &entry)
{
    return QStringLiteral("'%1' ist kein gültiger Domainname.").arg(entry);
}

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
        return notADomainMessage(entry);
    return {};
}

// A full domain cut to its registrable domain, or refused when it is a public suffix itself. pattern and domain as
// parseNameEntry split them, the domain checked already; a name that does not convert is left to the checks.
void narrowToRegistrable(NameEntry *entry, const QString &typed)
{
    const QString pattern = entry->request.pattern;
    const QString domain = normalizeDomain(entry->request.tlds.value(0));
    // A "?" only stands in the first label, which decides nothing here but its presence.
    const QString ace = toIdnHost(QString(pattern).replace(QLatin1Char('?'), QLatin1Char('a')) + domain).ace;
    if (ace.isEmpty())
        return;
    const QString registrable = registrableDomain(ace);
    if (registrable.isEmpty()) {
        entry->error = QStringLiteral("'%1' ist eine Endung, kein Domainname.").arg(typed);
        return;
    }
    if (registrable.size() == ace.size())
        return;
    const QString shown = toUnicodeHost(registrable);
    const qsizetype dot = shown.indexOf(QLatin1Char('.'));
    entry->request.pattern = shown.left(dot);
    entry->request.tlds = QStringList{shown.mid(dot)};
    entry->typed = typed;
    entry->checkedAs = shown;
}

} // namespace

QString checkedAsNote(const NameEntry &entry)
{
    return QStringLiteral("%1 wird als %2 geprüft").arg(entry.typed, entry.checkedAs);
}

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
        // The domain first: in "a.b?c" the "?" in the domain is what is wrong. A name of its own ("xy.de", "a.de") is
        // a real domain's label and may be short; a name with "?" is a pattern and needs its three characters.
        entry.error = domainProblem(full, domain);
        if (entry.ok() && name.isEmpty())
            entry.error = notADomainMessage(full);
        // A name below its registrable domain is that domain, and the checks below are its.
        if (entry.ok())
            narrowToRegistrable(&entry, full);
        if (entry.ok()) {
            const ValidationCode code = validateRequest(entry.request, NameForm::FullDomain);
            if (code != Valid)
                entry.error = refusalMessage(entry.request, code);
        }
        if (entry.ok())
            entry.request.tlds = QStringList{normalizeDomain(entry.request.tlds.constFirst())};
        return entry;
    }
    entry.request.pattern = name;
    const ValidationCode code = validateRequest(entry.request);
    if (code != Valid)
        entry.error = refusalMessage(entry.request, code);
    return entry;
}
