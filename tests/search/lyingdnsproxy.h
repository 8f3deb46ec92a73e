#pragma once

#include "loopbackudpsocket.h"

#include <QHash>
#include <QString>

#include <netinet/in.h>

// A UDP DNS proxy on a free port of a loopback address in front of another server on the same address, which does what
// some providers' resolvers do: every "no such name" answer becomes an answer with an address of its own (for A
// queries; other queries get an empty answer instead). Everything else passes unchanged. Runs on the event loop of the
// thread that made it.
class LyingDnsProxy final
{
    Q_DISABLE_COPY_MOVE(LyingDnsProxy)

public:
    // address: where the proxy and the real server listen; upstreamPort: the real server's port; invented: dotted
    // IPv4 text of the invented answer.
    LyingDnsProxy(const QString &address, quint16 upstreamPort, const QString &invented);

    bool isListening() const { return m_clients.isOpen() && m_upstream.isOpen(); }
    // "ADDRESS:PORT", as --server and DOMFALKE_DNS_SERVER take it.
    QString server() const { return m_clients.server(); }
    int invented() const { return m_invented; }

private:
    void onQuery(const unsigned char *packet, std::size_t size, const UdpPeer &from);
    void onAnswer(unsigned char *packet, std::size_t size);

    UdpPeer m_server;
    in_addr m_address{};
    // Query id to the client that asked.
    QHash<quint16, UdpPeer> m_askedBy;
    int m_invented = 0;
    // Last: they call the handlers above.
    LoopbackUdpSocket m_clients;
    LoopbackUdpSocket m_upstream;
};
