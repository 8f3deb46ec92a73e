#include "dnsresponder.h"

#include <cstring>

namespace {

constexpr int kHeaderSize = 12;

enum ResponseCode : unsigned char
{
    NoError = 0,
    FormErr = 1,
    ServFail = 2,
    NxDomain = 3,
    NotImp = 4,
    Refused = 5,
    Unassigned = 11,
};

} // namespace

DnsResponder::DnsResponder(const QString &address, Behaviour forIpv4, Behaviour forOthers)
    : m_forIpv4(forIpv4), m_forOthers(forOthers),
      m_socket(address,
               [this](unsigned char *packet, std::size_t size, const UdpPeer &from) { answer(packet, size, from); })
{
}

void DnsResponder::answer(unsigned char *packet, std::size_t size, const UdpPeer &from)
{
    if (size < kHeaderSize + 1)
        return;
    ++m_queries;
    // The question: the name's labels, then type and class.
    std::size_t end = kHeaderSize;
    while (end < size && packet[end] != 0)
        end += packet[end] + 1;
    if (end + 5 > size)
        return;
    const bool ipv4 = packet[end + 1] == 0 && packet[end + 2] == 1;
    size = end + 5;
    unsigned char code = NoError;
    bool truncated = false;
    int answers = 0;
    switch (ipv4 ? m_forIpv4 : m_forOthers) {
    case Behaviour::Silent:
        return;
    case Behaviour::Refused:
        code = Refused;
        break;
    case Behaviour::ServerFailure:
        code = ServFail;
        break;
    case Behaviour::NotImplemented:
        code = NotImp;
        break;
    case Behaviour::FormatError:
        code = FormErr;
        break;
    case Behaviour::UnknownCode:
        code = Unassigned;
        break;
    case Behaviour::Truncated:
        truncated = true;
        break;
    case Behaviour::ForeignId:
        code = NxDomain;
        packet[1] ^= 0x5a;
        break;
    case Behaviour::ForeignName:
        code = NxDomain;
        // The first letter of the first label, changed: a question that was never asked.
        packet[kHeaderSize + 1] = packet[kHeaderSize + 1] == 'q' ? 'z' : 'q';
        break;
    case Behaviour::NoSuchName:
        code = NxDomain;
        break;
    case Behaviour::NoData:
        break;
    case Behaviour::DanglingAlias: {
        code = NxDomain;
        answers = 1;
        // The name (a pointer to the question), CNAME, IN, TTL 60, then the alias target "gone.invalid.".
        static const unsigned char kAlias[] = {0xc0, kHeaderSize, 0,   5,   0, 1,   0,   0,   0,   60,  0,   14,  4,
                                               'g',  'o',         'n', 'e', 7, 'i', 'n', 'v', 'a', 'l', 'i', 'd', 0};
        std::memcpy(packet + size, kAlias, sizeof kAlias);
        size += sizeof kAlias;
        break;
    }
    }
    // The query turned into a response: QR set, RD kept, RA set, the response code; the question stays, the
    // rest (an EDNS record, say) goes; at most the one answer record above, no authority or additional ones.
    packet[2] = static_cast<unsigned char>(0x80 | (truncated ? 0x02 : 0) | (packet[2] & 0x01));
    packet[3] = static_cast<unsigned char>(0x80 | code);
    for (int i = 6; i < kHeaderSize; ++i)
        packet[i] = 0;
    packet[7] = static_cast<unsigned char>(answers);
    m_socket.sendTo(packet, size, from);
}
