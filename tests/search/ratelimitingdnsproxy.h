#pragma once

#include "loopbackudpsocket.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// A UDP DNS proxy on a free port of a loopback address in front of another server on the same address that serves at
// most a given number of questions per second, as busy resolvers do: a token bucket holding one second's worth of
// questions, refilled at that rate. A question that finds the bucket empty is answered SERVFAIL at once, or dropped.
// Everything else passes unchanged. Runs on the event loop of the thread that made it.
class RateLimitingDnsProxy final
{
    Q_DISABLE_COPY_MOVE(RateLimitingDnsProxy)

public:
    enum class OverLimit
    {
        ServerFailure,
        Drop,
    };

    // address: where the proxy and the real server listen; upstreamPort: the real server's port.
    RateLimitingDnsProxy(const QString &address, quint16 upstreamPort, double questionsPerSecond, OverLimit overLimit);

    bool isListening() const { return m_clients.isOpen() && m_upstream.isOpen(); }
    // "ADDRESS:PORT", as --server and DOMFALKE_DNS_SERVER take it.
    QString server() const { return m_clients.server(); }
    // Questions passed on to the real server, and those turned away.
    int forwarded() const { return m_forwarded; }
    int limited() const { return m_limited; }

private:
    bool takeToken();
    void onQuery(unsigned char *packet, std::size_t size, const UdpPeer &from);
    void onAnswer(const unsigned char *packet, std::size_t size);

    UdpPeer m_server;
    double m_rate;
    OverLimit m_overLimit;
    double m_tokens;
    qint64 m_refilledAtNs = 0;
    QElapsedTimer m_clock;
    // Query id to the client that asked.
    QHash<quint16, UdpPeer> m_askedBy;
    int m_forwarded = 0;
    int m_limited = 0;
    // Last: they call the handlers above.
    LoopbackUdpSocket m_clients;
    LoopbackUdpSocket m_upstream;
};
