#include "loopbackudpsocket.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

bool isIpv6(const QString &address)
{
    return address.contains(QLatin1Char(':'));
}

// Binds a non-blocking UDP socket to address on a port the system picks; the descriptor (or -1), its port in *port.
int bindUdp(const QString &address, quint16 *port)
{
    socklen_t length = 0;
    sockaddr_storage storage = socketAddress(address, 0, &length);
    const int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port
                                                : reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
    return fd;
}

} // namespace

sockaddr_storage socketAddress(const QString &address, quint16 port, socklen_t *length)
{
    sockaddr_storage storage{};
    if (isIpv6(address)) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        inet_pton(AF_INET6, address.toLatin1().constData(), &in6->sin6_addr);
        *length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        inet_pton(AF_INET, address.toLatin1().constData(), &in4->sin_addr);
        *length = sizeof(sockaddr_in);
    }
    return storage;
}

quint16 freeUdpPort(const QString &address)
{
    quint16 port = 0;
    const int fd = bindUdp(address, &port);
    if (fd < 0)
        return 0;
    ::close(fd);
    return port;
}

QString serverText(const QString &address, quint16 port)
{
    return isIpv6(address) ? QStringLiteral("[%1]:%2").arg(address).arg(port)
                           : QStringLiteral("%1:%2").arg(address).arg(port);
}

QString closedServer(const QString &address)
{
    return serverText(address, freeUdpPort(address));
}

LoopbackUdpSocket::LoopbackUdpSocket(const QString &address, Receiver receiver)
    : m_address(address), m_receiver(std::move(receiver))
{
    m_fd = bindUdp(address, &m_port);
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { onReadable(); });
}

LoopbackUdpSocket::~LoopbackUdpSocket()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LoopbackUdpSocket::sendTo(const unsigned char *packet, std::size_t size, const UdpPeer &to) const
{
    ::sendto(m_fd, packet, size, 0, reinterpret_cast<const sockaddr *>(&to.address), to.length);
}

void LoopbackUdpSocket::onReadable()
{
    unsigned char packet[kCapacity];
    UdpPeer from;
    ssize_t size;
    while ((size = ::recvfrom(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&from.address),
                              &from.length)) >= 0) {
        m_receiver(packet, std::size_t(size), from);
        from = UdpPeer{};
    }
}

std::size_t dnsQuestionEnd(const unsigned char *packet, std::size_t size)
{
    std::size_t at = kDnsHeaderSize;
    while (at < size && packet[at] != 0) {
        if (packet[at] >= 64)
            return 0; // no compression in a question
        at += std::size_t(packet[at]) + 1;
    }
    at += 1 + 4; // the root label, type and class
    return at <= size ? at : 0;
}
