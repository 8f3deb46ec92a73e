#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

#include <sys/socket.h>

class QSocketNotifier;

// The socket address of address:port (dotted IPv4 or IPv6 text); its length in *length.
sockaddr_storage socketAddress(const QString &address, quint16 port, socklen_t *length);
// A UDP port on the loopback address that was free a moment ago (0 when none could be had).
quint16 freeUdpPort(const QString &address);
// As --server and DOMFALKE_DNS_SERVER take it: "ADDRESS:PORT" or "[::1]:PORT".
QString serverText(const QString &address, quint16 port);
// A server on address with a UDP port on which nothing listens: the system refuses queries to it, as long as no
// other socket on address takes the port.
QString closedServer(const QString &address);

// The size of a DNS message's header.
inline constexpr int kDnsHeaderSize = 12;
// The end of a DNS message's question section (one question, no compression), or 0 when the packet is malformed.
std::size_t dnsQuestionEnd(const unsigned char *packet, std::size_t size);

// Who sent a datagram, and where an answer to it goes.
struct UdpPeer
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
};

// A UDP socket of a test's own on a loopback address and a port the system picks, read on the event loop of the
// thread that made it: every datagram goes to the receiver, which may change it in place (up to kCapacity bytes) and
// send it on. The plumbing under the tests' DNS responders and proxy.
class LoopbackUdpSocket final
{
    Q_DISABLE_COPY_MOVE(LoopbackUdpSocket)

public:
    static constexpr std::size_t kCapacity = 4096;
    using Receiver = std::function<void(unsigned char *packet, std::size_t size, const UdpPeer &from)>;

    LoopbackUdpSocket(const QString &address, Receiver receiver);
    ~LoopbackUdpSocket();

    bool isOpen() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }
    QString server() const { return serverText(m_address, m_port); }

    void sendTo(const unsigned char *packet, std::size_t size, const UdpPeer &to) const;

private:
    void onReadable();

    QString m_address;
    Receiver m_receiver;
    int m_fd = -1;
    quint16 m_port = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
