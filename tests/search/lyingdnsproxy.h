#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <netinet/in.h>

class QSocketNotifier;

// A UDP DNS proxy on a free port of 127.0.0.1 in front of another server on loopback, which does what some
// providers' resolvers do: every "no such name" answer becomes an answer with an address of its own (for A
// queries; other queries get an empty answer instead). Everything else passes unchanged. Runs on the event loop of
// the thread that made it.
class LyingDnsProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LyingDnsProxy)

public:
    // upstreamPort: the real server on 127.0.0.1; address: dotted IPv4 text of the invented answer.
    LyingDnsProxy(quint16 upstreamPort, const QString &address, QObject *parent = nullptr);
    ~LyingDnsProxy() override;

    bool isListening() const { return m_clientFd >= 0 && m_upstreamFd >= 0; }
    // "127.0.0.1:PORT", as --server and DOMFALKE_DNS_SERVER take it.
    QString server() const;
    int invented() const { return m_invented; }

private:
    void onQuery();
    void onAnswer();

    int m_clientFd = -1;
    int m_upstreamFd = -1;
    quint16 m_port = 0;
    in_addr m_address{};
    // Query id to the client that asked.
    QHash<quint16, sockaddr_in> m_clients;
    int m_invented = 0;
    QSocketNotifier *m_queryNotifier = nullptr;
    QSocketNotifier *m_answerNotifier = nullptr;
};
