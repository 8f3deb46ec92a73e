#include "watchchecker.h"

namespace {

// Far above the search's ids (sequence numbers and its probes) on a shared resolver or client.
constexpr quint64 kKeyBase = quint64(0x5741) << 48;

} // namespace

WatchChecker::WatchChecker(WatchStore *store, Resolver *resolver, RegistryClient *registry, QObject *parent)
    : QObject(parent), m_store(store), m_resolver(resolver), m_registry(registry), m_nextKey(kKeyBase)
{
    qRegisterMetaType<WatchResult>();
    connect(m_resolver, &Resolver::lookupFinished, this, &WatchChecker::onLookup);
    connect(m_registry, &RegistryClient::checked, this, &WatchChecker::onRegistry);
}

WatchChecker::~WatchChecker() = default;

void WatchChecker::check(const QStringList &aceNames)
{
    for (const QString &ace : aceNames) {
        if (m_byAce.contains(ace))
            continue;
        const quint64 key = m_nextKey++;
        m_names.insert(key, Name{ace});
        m_byAce.insert(ace, key);
        m_dnsWaiting.push_back(key);
        m_registry->check(key, ace);
    }
    askDns();
}

void WatchChecker::stop()
{
    const bool wasRunning = isRunning();
    m_names.clear();
    m_byAce.clear();
    m_dnsWaiting.clear();
    // Answers to questions still in flight find no name and are dropped; the count goes with them.
    m_dnsInFlight = 0;
    if (wasRunning)
        emit finished();
}

void WatchChecker::askDns()
{
    while (m_dnsInFlight < kMaxDnsInFlight && !m_dnsWaiting.empty()) {
        const quint64 key = m_dnsWaiting.front();
        m_dnsWaiting.pop_front();
        auto it = m_names.find(key);
        if (it == m_names.end())
            continue;
        ++it->dnsTries;
        ++m_dnsInFlight;
        m_resolver->resolveHost(key, it->ace, QueryType::A);
    }
}

void WatchChecker::onLookup(Resolver::LookupId id, const LookupResult &result)
{
    auto it = m_names.find(id);
    if (it == m_names.end())
        return;
    --m_dnsInFlight;
    if (result.failed() && it->dnsTries < m_resolver->tries()) {
        m_dnsWaiting.push_back(id);
    } else {
        it->dnsDone = true;
        it->dns = result.failed()                             ? DnsPresence::NoAnswer
                  : result.kind == LookupResult::NoSuchName ? DnsPresence::NoSuchName
                                                              : DnsPresence::Exists;
        settleIfDone(id);
    }
    askDns();
}

void WatchChecker::onRegistry(RegistryClient::CheckId id, const RegistryAnswer &answer)
{
    auto it = m_names.find(id);
    if (it == m_names.end())
        return;
    it->registryDone = true;
    it->registry = answer;
    settleIfDone(id);
}

void WatchChecker::settleIfDone(quint64 key)
{
    const auto it = m_names.constFind(key);
    if (it == m_names.constEnd() || !it->dnsDone || !it->registryDone)
        return;
    const Name name = *it;
    m_names.erase(it);
    m_byAce.remove(name.ace);
    const WatchResult result = decideWatchState(name.dns, name.registry);
    const WatchStore::Recorded recorded = m_store->record(name.ace, result);
    emit nameChecked(name.ace, result, recorded);
    if (m_names.isEmpty())
        emit finished();
}
