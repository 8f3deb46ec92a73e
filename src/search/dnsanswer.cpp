#include "dnsanswer.h"

#include <ares.h>
#include <arpa/nameser.h>

namespace {

constexpr int kHeaderSize = 12;
constexpr int kNoError = 0;
constexpr int kNxDomain = 3;

} // namespace

LookupResult readDnsAnswer(QueryType type, const unsigned char *reply, int length)
{
    if (!reply || length < kHeaderSize)
        return {};
    const int code = reply[3] & 0x0f;
    const int answers = reply[6] << 8 | reply[7];
    if (code == kNxDomain)
        return {answers > 0 ? LookupResult::NoAddress : LookupResult::NoSuchName, {}};
    if (code != kNoError)
        return {};
    hostent *host = nullptr;
    int status;
    QString address;
    if (type == QueryType::A) {
        ares_addrttl first{};
        int count = 1;
        status = ares_parse_a_reply(reply, length, &host, &first, &count);
        if (status == ARES_SUCCESS && count > 0)
            address = AddressToText(QByteArrayView(reinterpret_cast<const char *>(&first.ipaddr), 4));
    } else {
        ares_addr6ttl first{};
        int count = 1;
        status = ares_parse_aaaa_reply(reply, length, &host, &first, &count);
        if (status == ARES_SUCCESS && count > 0)
            address = AddressToText(QByteArrayView(reinterpret_cast<const char *>(&first.ip6addr), 16));
    }
    if (host)
        ares_free_hostent(host);
    if (!address.isEmpty())
        return {LookupResult::Address, address};
    return {status == ARES_SUCCESS || status == ARES_ENODATA ? LookupResult::NoAddress : LookupResult::NoAnswer, {}};
}
