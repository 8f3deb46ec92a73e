#include "lyingdnsproxy.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kHeaderSize = 12;
constexpr unsigned char kNoSuchName = 3;
constexpr quint16 kTypeA = 1;

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The end of the question section (one question), or 0 when the packet is malformed.
std::size_t QuestionEnd(const unsigned char *packet, std::size_t size)
{
    std::size_t at = kHeaderSize;
    while (at < size && packet[at] != 0) {
        if (packet[at] >= 64)
            return 0; // no compression in a question
        at += std::size_t(packet[at]) + 1;
    }
    at += 1 + 4; // the root label, type and class
    return at <= size ? at : 0;
}

} // namespace

LyingDnsProxy::LyingDnsProxy(quint16 upstreamPort, const QString &address, QObject *parent) : QObject(parent)
{
    inet_pton(AF_INET, address.toLatin1().constData(), &m_address);
    m_clientFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_upstreamFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Loopback(0);
    socklen_t length = sizeof local;
    const sockaddr_in upstream = Loopback(upstreamPort);
    if (m_clientFd < 0 || m_upstreamFd < 0 ||
        ::bind(m_clientFd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0 ||
        ::getsockname(m_clientFd, reinterpret_cast<sockaddr *>(&local), &length) != 0 ||
        ::connect(m_upstreamFd, reinterpret_cast<const sockaddr *>(&upstream), sizeof upstream) != 0) {
        if (m_clientFd >= 0)
            ::close(m_clientFd);
        if (m_upstreamFd >= 0)
            ::close(m_upstreamFd);
        m_clientFd = m_upstreamFd = -1;
        return;
    }
    m_port = ntohs(local.sin_port);
    m_queryNotifier = new QSocketNotifier(m_clientFd, QSocketNotifier::Read, this);
    connect(m_queryNotifier, &QSocketNotifier::activated, this, &LyingDnsProxy::onQuery);
    m_answerNotifier = new QSocketNotifier(m_upstreamFd, QSocketNotifier::Read, this);
    connect(m_answerNotifier, &QSocketNotifier::activated, this, &LyingDnsProxy::onAnswer);
}

LyingDnsProxy::~LyingDnsProxy()
{
    delete m_queryNotifier;
    delete m_answerNotifier;
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    if (m_upstreamFd >= 0)
        ::close(m_upstreamFd);
}

QString LyingDnsProxy::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void LyingDnsProxy::onQuery()
{
    unsigned char packet[4096];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t size =
        ::recvfrom(m_clientFd, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (size < kHeaderSize)
        return;
    m_clients.insert(quint16(packet[0] << 8 | packet[1]), from);
    ::send(m_upstreamFd, packet, std::size_t(size), 0);
}

void LyingDnsProxy::onAnswer()
{
    unsigned char packet[4096];
    const ssize_t size = ::recv(m_upstreamFd, packet, sizeof packet, MSG_DONTWAIT);
    if (size < kHeaderSize)
        return;
    const auto client = m_clients.find(quint16(packet[0] << 8 | packet[1]));
    if (client == m_clients.end())
        return;
    const sockaddr_in to = *client;
    m_clients.erase(client);

    std::size_t length = std::size_t(size);
    const std::size_t questionEnd = QuestionEnd(packet, length);
    if ((packet[3] & 0x0f) == kNoSuchName && questionEnd > 0 && packet[5] == 1 && packet[4] == 0) {
        ++m_invented;
        const quint16 type = quint16(packet[questionEnd - 4] << 8 | packet[questionEnd - 3]);
        const bool withAddress = type == kTypeA;
        // No error, one question, the invented answer (or none), no authority or additional records.
        packet[3] = static_cast<unsigned char>(packet[3] & 0xf0);
        packet[6] = 0;
        packet[7] = withAddress ? 1 : 0;
        std::memset(packet + 8, 0, 4);
        length = questionEnd;
        if (withAddress) {
            // The name as a pointer to the question, type A, class IN, TTL 60, four bytes of address.
            const unsigned char record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
            std::memcpy(packet + length, record, sizeof record);
            length += sizeof record;
            std::memcpy(packet + length, &m_address, 4);
            length += 4;
        }
    }
    ::sendto(m_clientFd, packet, length, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}
