#include "ratelimitingdnsproxy.h"

#include <algorithm>

namespace {

constexpr unsigned char kServerFailure = 2;

} // namespace

RateLimitingDnsProxy::RateLimitingDnsProxy(const QString &address, quint16 upstreamPort, double questionsPerSecond,
                                           OverLimit overLimit)
    : m_rate(questionsPerSecond), m_overLimit(overLimit), m_tokens(std::max(1.0, questionsPerSecond)),
      m_clients(address,
                [this](unsigned char *packet, std::size_t size, const UdpPeer &from) { onQuery(packet, size, from); }),
      m_upstream(address, [this](unsigned char *packet, std::size_t size, const UdpPeer &) { onAnswer(packet, size); })
{
    m_server.address = socketAddress(address, upstreamPort, &m_server.length);
    m_clock.start();
}

bool RateLimitingDnsProxy::takeToken()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_tokens = std::min(std::max(1.0, m_rate), m_tokens + double(now - m_refilledAtNs) * m_rate / 1e9);
    m_refilledAtNs = now;
    if (m_tokens < 1)
        return false;
    m_tokens -= 1;
    return true;
}

void RateLimitingDnsProxy::onQuery(unsigned char *packet, std::size_t size, const UdpPeer &from)
{
    if (size < kDnsHeaderSize)
        return;
    if (takeToken()) {
        ++m_forwarded;
        m_askedBy.insert(quint16(packet[0] << 8 | packet[1]), from);
        m_upstream.sendTo(packet, size, m_server);
        return;
    }
    ++m_limited;
    const std::size_t end = dnsQuestionEnd(packet, size);
    if (m_overLimit == OverLimit::Drop || end == 0 || packet[4] != 0 || packet[5] != 1)
        return;
    // The query turned into its answer: QR and RA set, SERVFAIL, the question kept, nothing after it.
    packet[2] = static_cast<unsigned char>(0x80 | (packet[2] & 0x01));
    packet[3] = static_cast<unsigned char>(0x80 | kServerFailure);
    std::fill(packet + 6, packet + kDnsHeaderSize, 0);
    m_clients.sendTo(packet, end, from);
}

void RateLimitingDnsProxy::onAnswer(const unsigned char *packet, std::size_t size)
{
    if (size < kDnsHeaderSize)
        return;
    const auto client = m_askedBy.find(quint16(packet[0] << 8 | packet[1]));
    if (client == m_askedBy.end())
        return;
    const UdpPeer to = *client;
    m_askedBy.erase(client);
    m_clients.sendTo(packet, size, to);
}
