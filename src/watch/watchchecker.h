#pragma once

#include "registryclient.h"
#include "resolver.h"
#include "watchstore.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <deque>

// Checks watched names and records the outcomes in the store: for each name one DNS question (does the bare domain
// exist: its A record, asked again after no usable answer up to the resolver's tries) and one registry check
// (RegistryClient, with its budget per registry and its canary rules); the two answers decide the state
// (decideWatchState), which the store records. No widget: a session, the window and domfalke-cli drive it alike.
//
// The resolver, the registry client and the store are not owned and must outlive the checker. The checker asks the
// registry client for its own names only; it cancels only its own DNS questions, but cancelAll on the registry client
// is the owner's business, so stop() leaves the client to the owner.
class WatchChecker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchChecker)

public:
    // DNS questions in flight at most: a watch list is small, and the registry is the slow part.
    static constexpr int kMaxDnsInFlight = 32;

    WatchChecker(WatchStore *store, Resolver *resolver, RegistryClient *registry, QObject *parent = nullptr);
    ~WatchChecker() override;

    // Queues names (ASCII form) to check; a name already queued or being checked is not queued again.
    void check(const QStringList &aceNames);
    // Drops every name not yet settled: no further nameChecked, finished follows at once if anything was pending.
    void stop();

    bool isRunning() const { return !m_names.isEmpty(); }
    int pending() const { return int(m_names.size()); }

signals:
    // A name is settled and recorded: its result (Unknown when nothing usable came back) and what the store did.
    void nameChecked(const QString &ace, const WatchResult &result, const WatchStore::Recorded &recorded);
    // Every queued name is settled (or stop() was called).
    void finished();

private:
    struct Name
    {
        QString ace;
        int dnsTries = 0;
        bool dnsDone = false;
        DnsPresence dns = DnsPresence::NoAnswer;
        bool registryDone = false;
        RegistryAnswer registry;
    };

    void askDns();
    void onLookup(Resolver::LookupId id, const LookupResult &result);
    void onRegistry(RegistryClient::CheckId id, const RegistryAnswer &answer);
    void settleIfDone(quint64 key);

    WatchStore *m_store;
    Resolver *m_resolver;
    RegistryClient *m_registry;
    QHash<quint64, Name> m_names;      // by key; the same key is the lookup id and the registry check id
    QHash<QString, quint64> m_byAce;
    std::deque<quint64> m_dnsWaiting;
    int m_dnsInFlight = 0;
    // Ids start high, so that they never meet those of another user of a shared resolver or registry client.
    quint64 m_nextKey;
};
