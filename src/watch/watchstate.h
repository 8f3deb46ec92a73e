#pragma once

#include "registryanswer.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// What a watched name's registry and DNS say about it.
enum class WatchState
{
    Unknown,    // no usable answer (or none yet): a check with this outcome changes nothing
    Registered, // the registry knows it
    Expiring,   // the registry knows it, with the status pending delete, redemption period or pending restore
    Free,       // the registry does not know it and DNS has no such name (or DNS alone where no registry is asked)
};

// The word of a state for domfalke-cli's rows and the store: "unknown", "registered", "expiring", "free".
QString watchStateWord(WatchState state);
std::optional<WatchState> watchStateFromWord(const QString &word);
// The German text of a state for the window: "unbekannt", "registriert", "läuft aus", "frei".
QString watchStateText(WatchState state);

// Whether the bare domain exists in DNS, after the tries the resolver allows.
enum class DnsPresence
{
    Exists,     // an address or a name without address
    NoSuchName, // NXDOMAIN
    NoAnswer,   // no usable answer
};

// The outcome of one check of a watched name.
struct WatchResult
{
    WatchState state = WatchState::Unknown;
    // The registry's status values and expiration date, where it showed them.
    QStringList statuses;
    QDateTime expiresAt;
    // No registry is asked for the domain: the state comes from DNS alone.
    bool dnsOnly = false;
    QDateTime checkedAt;

    // Whether two outcomes describe the same state of the name (the time of the check aside).
    bool sameStateAs(const WatchResult &other) const;
};

// Whether a status value is one of those of a name on its way out: pending delete, redemption period, pending
// restore (as RDAP writes them, RFC 8056, or as EPP does: "pendingDelete").
bool isExpiringStatus(const QString &status);

// The state from DNS and the registry:
// - the registry knows the name: registered, or expiring by its status values;
// - the registry does not know it (404): free when DNS has no such name; when DNS still has it, unknown (the two
//   disagree, most likely for a name just deleted: the next check settles it);
// - no registry service for the domain: DNS alone (free or registered), marked dnsOnly;
// - any other registry outcome (busy, unreachable, contradictory) or no DNS answer where it decides: unknown.
WatchResult decideWatchState(DnsPresence dns, const RegistryAnswer &registry);

// A name to watch: as written and in its ASCII form, without "www." and a trailing dot; std::nullopt for text that is
// no domain name under a top-level domain.
struct WatchName
{
    QString written;
    QString ace;
};
std::optional<WatchName> watchNameFor(const QString &typed);

Q_DECLARE_METATYPE(WatchResult)
