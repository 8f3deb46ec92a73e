#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// A DNS server of its own on a free UDP port of kOwnLoopback (no TCP) that answers every query for an IPv4 address in
// one fixed way and every other query in one fixed way, often a wrong one. Runs on the event loop of the thread that
// made it.
class DnsResponder final : public QObject
{
    Q_OBJECT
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

    explicit DnsResponder(Behaviour behaviour, QObject *parent = nullptr) : DnsResponder(behaviour, behaviour, parent)
    {
    }
    DnsResponder(Behaviour forIpv4, Behaviour forOthers, QObject *parent = nullptr);
    ~DnsResponder() override;

    bool isListening() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }
    // "ADDRESS:PORT"
    QString server() const;
    int queries() const { return m_queries; }

private:
    void onReadable();

    Behaviour m_forIpv4;
    Behaviour m_forOthers;
    int m_fd = -1;
    quint16 m_port = 0;
    int m_queries = 0;
    QSocketNotifier *m_notifier = nullptr;
};
