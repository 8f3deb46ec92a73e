#include "registrycheck.h"

#include "bootstraploader.h"
#include "confirmation.h"
#include "registryclient.h"

RegistryCheck::RegistryCheck(QObject *parent) : QObject(parent) {}

RegistryCheck::~RegistryCheck()
{
    if (m_client)
        m_client->cancelAll();
}

void RegistryCheck::ensureClient()
{
    if (m_client)
        return;
    m_client = std::make_unique<RegistryClient>();
    m_loader = std::make_unique<BootstrapLoader>(BootstrapLoader::programOptions());
    connect(m_loader.get(), &BootstrapLoader::whoisTableReady, m_client.get(), &RegistryClient::setWhoisTable);
    connect(m_loader.get(), &BootstrapLoader::ready, m_client.get(), &RegistryClient::setBootstrap);
    connect(m_client.get(), &RegistryClient::checked, this,
            [this](RegistryClient::CheckId id, const RegistryAnswer &answer) {
                const auto it = m_inFlight.constFind(id);
                if (it == m_inFlight.constEnd())
                    return;
                const Entry entry = *it;
                m_inFlight.erase(it);
                ++m_done;
                emit entryChecked(entry.list, entry.row, joinRegistryAnswer(entry.verdict, answer));
                emit progressChanged(m_done, m_total);
                if (m_done == m_total)
                    emit finished();
            });
    m_loader->start();
}

int RegistryCheck::check(const QList<Entry> &entries)
{
    int queued = 0;
    for (const Entry &entry : entries) {
        if (!needsConfirmation(entry.verdict) || m_asked.contains(key(entry.list, entry.row)))
            continue;
        ensureClient();
        m_asked.insert(key(entry.list, entry.row), true);
        const quint64 id = m_nextId++;
        m_inFlight.insert(id, entry);
        m_client->check(id, registeredDomain(entry.verdict));
        ++queued;
    }
    m_total += queued;
    if (queued > 0)
        emit progressChanged(m_done, m_total);
    return queued;
}

void RegistryCheck::reset()
{
    if (m_client)
        m_client->cancelAll();
    m_inFlight.clear();
    m_asked.clear();
    m_done = 0;
    m_total = 0;
}
