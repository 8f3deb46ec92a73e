#pragma once

#include "loopbackudpsocket.h"

#include <QString>

// A DNS server of a test's own on a free UDP port of a loopback address (no TCP) that answers every query for an IPv4
// address in one fixed way and every other query in one fixed way, often a wrong one. Runs on the event loop of the
// thread that made it.
class DnsResponder final
{
    Q_DISABLE_COPY_MOVE(DnsResponder)

public:
    enum class Behaviour
    {
        Refused,        // response code REFUSED, no records
        ServerFailure,  // SERVFAIL
        NotImplemented, // NOTIMP
        FormatError,    // FORMERR
        UnknownCode,    // a response code no resolver knows (11), no records
        Silent,         // reads every query and drops it
        Truncated,      // NOERROR with the truncation bit, no records: the answer is only to be had over TCP
        ForeignId,      // "no such name", but under another query id
        ForeignName,    // "no such name" for a question other than the one asked
        NoSuchName,     // NXDOMAIN, no records
        NoData,         // NOERROR, no records: the name exists without a record of the type asked
        DanglingAlias,  // NXDOMAIN with the name as an alias of a name that does not exist
    };

    DnsResponder(const QString &address, Behaviour behaviour) : DnsResponder(address, behaviour, behaviour) {}
    DnsResponder(const QString &address, Behaviour forIpv4, Behaviour forOthers);

    bool isListening() const { return m_socket.isOpen(); }
    quint16 port() const { return m_socket.port(); }
    // "ADDRESS:PORT"
    QString server() const { return m_socket.server(); }
    int queries() const { return m_queries; }

private:
    void answer(unsigned char *packet, std::size_t size, const UdpPeer &from);

    Behaviour m_forIpv4;
    Behaviour m_forOthers;
    int m_queries = 0;
    LoopbackUdpSocket m_socket; // last: it calls answer() on the members above
};
