#include "watchstate.h"

#include "idn.h"
#include "publicsuffix.h"

QString watchStateWord(WatchState state)
{
    switch (state) {
    case WatchState::Unknown:
        return QStringLiteral("unknown");
    case WatchState::Registered:
        return QStringLiteral("registered");
    case WatchState::Expiring:
        return QStringLiteral("expiring");
    case WatchState::Free:
        return QStringLiteral("free");
    }
    return {};
}

std::optional<WatchState> watchStateFromWord(const QString &word)
{
    for (WatchState state : {WatchState::Unknown, WatchState::Registered, WatchState::Expiring, WatchState::Free})
        if (watchStateWord(state) == word)
            return state;
    return std::nullopt;
}

QString watchStateText(WatchState state)
{
    switch (state) {
    case WatchState::Unknown:
        return QStringLiteral("unbekannt");
    case WatchState::Registered:
        return QStringLiteral("registriert");
    case WatchState::Expiring:
        return QStringLiteral("läuft aus");
    case WatchState::Free:
        return QStringLiteral("frei");
    }
    return {};
}

bool WatchResult::sameStateAs(const WatchResult &other) const
{
    return state == other.state && statuses == other.statuses && expiresAt == other.expiresAt &&
           dnsOnly == other.dnsOnly;
}

bool isExpiringStatus(const QString &status)
{
    QString folded = status.toLower();
    folded.remove(QLatin1Char(' '));
    return folded == QLatin1String("pendingdelete") || folded == QLatin1String("redemptionperiod") ||
           folded == QLatin1String("pendingrestore");
}

WatchResult decideWatchState(DnsPresence dns, const RegistryAnswer &registry)
{
    WatchResult result;
    result.checkedAt = registry.checkedAt.isValid() ? registry.checkedAt : QDateTime::currentDateTimeUtc();
    switch (registry.kind) {
    case RegistryAnswer::Registered:
        result.statuses = registry.statuses;
        result.expiresAt = registry.expiresAt;
        result.state = std::any_of(registry.statuses.begin(), registry.statuses.end(), isExpiringStatus)
                           ? WatchState::Expiring
                           : WatchState::Registered;
        break;
    case RegistryAnswer::NotRegistered:
        result.state = dns == DnsPresence::NoSuchName ? WatchState::Free : WatchState::Unknown;
        break;
    case RegistryAnswer::NotConfirmable:
        if (registry.reason == RegistryAnswer::NoService && dns != DnsPresence::NoAnswer) {
            result.state = dns == DnsPresence::NoSuchName ? WatchState::Free : WatchState::Registered;
            result.dnsOnly = true;
        }
        break;
    }
    return result;
}

std::optional<WatchName> watchNameFor(const QString &typed)
{
    QString written = typed.trimmed();
    if (written.endsWith(QLatin1Char('.')))
        written.chop(1);
    if (written.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        written = written.mid(4);
    if (written.isEmpty() || !written.contains(QLatin1Char('.')))
        return std::nullopt;
    const IdnHost idn = toIdnHost(written);
    if (idn.ace.isEmpty())
        return std::nullopt;
    // Only a registrable domain can drop and be registered again: "shop.kqab.de" is watched as "kqab.de"; a public
    // suffix alone ("co.uk") is nothing to watch.
    const QString registrable = registrableDomain(idn.ace);
    if (registrable.isEmpty())
        return std::nullopt;
    if (registrable != idn.ace)
        return WatchName{toUnicodeHost(registrable), registrable};
    return WatchName{written, idn.ace};
}
