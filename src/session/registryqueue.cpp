#include "registryqueue.h"

#include "confirmation.h"
#include "registryclient.h"

#include <algorithm>

RegistryQueue::RegistryQueue(RegistryClient *client, int batch, QObject *parent)
    : QObject(parent), m_client(client), m_batch(batch)
{
    connect(m_client, &RegistryClient::checked, this, &RegistryQueue::onChecked);
}

void RegistryQueue::pushBack(quint64 key, const Verdict &dns)
{
    m_keys.insert(key);
    m_back.push_back({key, dns});
    feed();
}

void RegistryQueue::pushFront(quint64 key, const Verdict &dns)
{
    m_keys.insert(key);
    m_front.push_front({key, dns});
    feed();
}

void RegistryQueue::promote(quint64 key)
{
    const auto it = std::find_if(m_back.begin(), m_back.end(), [key](const Item &item) { return item.key == key; });
    if (it == m_back.end())
        return;
    Item item = std::move(*it);
    m_back.erase(it);
    m_front.push_front(std::move(item));
}

void RegistryQueue::cancelAll()
{
    m_client->cancelAll();
    m_front.clear();
    m_back.clear();
    m_inClient.clear();
    m_keys.clear();
}

void RegistryQueue::feed()
{
    while (m_inClient.size() < m_batch && (!m_front.empty() || !m_back.empty())) {
        std::deque<Item> &from = m_front.empty() ? m_back : m_front;
        Item item = std::move(from.front());
        from.pop_front();
        const QString domain = registeredDomain(item.dns);
        m_inClient.insert(item.key, std::move(item.dns));
        m_client->check(item.key, domain);
    }
}

void RegistryQueue::onChecked(quint64 key, const RegistryAnswer &answer)
{
    const auto it = m_inClient.find(key);
    if (it == m_inClient.end())
        return;
    const Verdict dns = std::move(*it);
    m_inClient.erase(it);
    m_keys.remove(key);
    feed();
    emit answered(key, dns, answer);
    if (wantsMore())
        emit hungry();
}
