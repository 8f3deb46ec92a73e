#pragma once

#include "registryanswer.h"
#include "verdict.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <deque>

class RegistryClient;

// The order in which names go to their registry, and how many at once: names wait here and reach the client in
// batches of at most batch names, so that a check of millions of names keeps only a batch in the client. Names put in
// front (those a person is looking at) go before those at the back. Each name carries its DNS verdict; its answer
// comes back with it, once, unless cancelAll() came first. The client is not owned; the queue uses it alone.
class RegistryQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistryQueue)

public:
    RegistryQueue(RegistryClient *client, int batch, QObject *parent = nullptr);

    // Queues a check; the key names it in answered() and must not be queued twice before its answer.
    void pushBack(quint64 key, const Verdict &dns);
    void pushFront(quint64 key, const Verdict &dns);
    // A queued check goes to the front (one already in the client stays there).
    void promote(quint64 key);
    // Ends every check at once: nothing queued or in the client is answered afterwards.
    void cancelAll();

    // Checks queued or in the client, not yet answered.
    qsizetype pending() const { return qsizetype(m_front.size() + m_back.size()) + m_inClient.size(); }
    bool contains(quint64 key) const { return m_keys.contains(key); }
    // Whether the client has room for more (a face with names of its own to feed, such as a whole list, adds them).
    bool wantsMore() const { return m_front.empty() && m_back.empty() && m_inClient.size() < m_batch; }

signals:
    // The name's DNS verdict and its registry's answer.
    void answered(quint64 key, const Verdict &dns, const RegistryAnswer &answer);
    // Room for more names, after an answer: the front and back are empty.
    void hungry();

private:
    struct Item
    {
        quint64 key = 0;
        Verdict dns;
    };

    void feed();
    void onChecked(quint64 key, const RegistryAnswer &answer);

    RegistryClient *m_client;
    int m_batch;
    std::deque<Item> m_front;
    std::deque<Item> m_back;
    QHash<quint64, Verdict> m_inClient;
    QSet<quint64> m_keys; // queued or in the client
};
