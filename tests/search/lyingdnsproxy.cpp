#include "lyingdnsproxy.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

constexpr unsigned char kNoSuchName = 3;
constexpr quint16 kTypeA = 1;

} // namespace

LyingDnsProxy::LyingDnsProxy(const QString &address, quint16 upstreamPort, const QString &invented)
    : m_clients(address,
                [this](unsigned char *packet, std::size_t size, const UdpPeer &from) { onQuery(packet, size, from); }),
      m_upstream(address, [this](unsigned char *packet, std::size_t size, const UdpPeer &) { onAnswer(packet, size); })
{
    m_server.address = socketAddress(address, upstreamPort, &m_server.length);
    inet_pton(AF_INET, invented.toLatin1().constData(), &m_address);
}

void LyingDnsProxy::onQuery(const unsigned char *packet, std::size_t size, const UdpPeer &from)
{
    if (size < kDnsHeaderSize)
        return;
    m_askedBy.insert(quint16(packet[0] << 8 | packet[1]), from);
    m_upstream.sendTo(packet, size, m_server);
}

void LyingDnsProxy::onAnswer(unsigned char *packet, std::size_t size)
{
    if (size < kDnsHeaderSize)
        return;
    const auto client = m_askedBy.find(quint16(packet[0] << 8 | packet[1]));
    if (client == m_askedBy.end())
        return;
    const UdpPeer to = *client;
    m_askedBy.erase(client);

    std::size_t length = size;
    const std::size_t end = dnsQuestionEnd(packet, length);
    if ((packet[3] & 0x0f) == kNoSuchName && end > 0 && packet[5] == 1 && packet[4] == 0) {
        ++m_invented;
        const quint16 type = quint16(packet[end - 4] << 8 | packet[end - 3]);
        const bool withAddress = type == kTypeA;
        // No error, one question, the invented answer (or none), no authority or additional records.
        packet[3] = static_cast<unsigned char>(packet[3] & 0xf0);
        packet[6] = 0;
        packet[7] = withAddress ? 1 : 0;
        std::memset(packet + 8, 0, 4);
        length = end;
        if (withAddress) {
            // The name as a pointer to the question, type A, class IN, TTL 60, four bytes of address.
            const unsigned char record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
            std::memcpy(packet + length, record, sizeof record);
            length += sizeof record;
            std::memcpy(packet + length, &m_address, 4);
            length += 4;
        }
    }
    m_clients.sendTo(packet, length, to);
}
