#include "registryconfirmer.h"

#include "confirmation.h"

#include <QTimer>

RegistryConfirmer::RegistryConfirmer(RegistryClient *client, QObject *parent) : QObject(parent), m_client(client)
{
    connect(m_client, &RegistryClient::checked, this, &RegistryConfirmer::onChecked);
}

void RegistryConfirmer::add(const Verdict &verdict)
{
    const quint64 id = m_firstId + m_queue.size();
    const bool check = needsConfirmation(verdict);
    m_queue.push_back({verdict, !check});
    if (check)
        m_client->check(id, registeredDomain(verdict));
    else if (!m_handOnScheduled) {
        m_handOnScheduled = true;
        QTimer::singleShot(0, this, &RegistryConfirmer::handOn);
    }
}

void RegistryConfirmer::cancelAll()
{
    m_client->cancelAll();
    m_firstId += m_queue.size();
    m_queue.clear();
}

void RegistryConfirmer::onChecked(RegistryClient::CheckId id, const RegistryAnswer &answer)
{
    if (id < m_firstId || id - m_firstId >= m_queue.size())
        return;
    Entry &entry = m_queue[std::size_t(id - m_firstId)];
    entry.verdict = joinRegistryAnswer(entry.verdict, answer);
    entry.ready = true;
    handOn();
}

void RegistryConfirmer::handOn()
{
    m_handOnScheduled = false;
    bool handedOn = false;
    while (!m_queue.empty() && m_queue.front().ready) {
        const Verdict verdict = std::move(m_queue.front().verdict);
        m_queue.pop_front();
        ++m_firstId;
        handedOn = true;
        emit verdictReady(verdict);
    }
    if (handedOn && m_queue.empty())
        emit drained();
}
