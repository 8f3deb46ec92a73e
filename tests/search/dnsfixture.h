#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// dnsmasq on a free port of 127.0.0.1 with records of its own and nothing else: no upstream servers, no hosts
// file, no cache; names under the local zones that it does not know are NXDOMAIN. Stopped when destroyed.
class DnsmasqServer final
{
    Q_DISABLE_COPY_MOVE(DnsmasqServer)

public:
    DnsmasqServer() = default;
    ~DnsmasqServer();

    // Empty when dnsmasq is not installed.
    static QString program();

    // records: dnsmasq options such as "--host-record=www.a.test,192.0.2.1"; localZones: "test" makes unknown
    // names under ".test" NXDOMAIN. False and a message when dnsmasq does not come up.
    bool start(const QStringList &records, const QStringList &localZones, QString *error);

    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", as --server and DOMFALKE_DNS_SERVER take it.
    QString server() const;

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A DNS server on a free port of 127.0.0.1 that answers every query with a fixed response code (no records), or
// never answers at all. Runs on the event loop of the thread that made it.
class FakeDnsServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeDnsServer)

public:
    enum class Mode
    {
        Refused,
        ServerFailure,
        Silent
    };

    explicit FakeDnsServer(Mode mode, QObject *parent = nullptr);
    ~FakeDnsServer() override;

    bool isListening() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }
    QString server() const;
    int queries() const { return m_queries; }

private:
    void onReadable();

    Mode m_mode;
    int m_fd = -1;
    quint16 m_port = 0;
    int m_queries = 0;
    QSocketNotifier *m_notifier = nullptr;
};

// A port of 127.0.0.1 on which nothing listens (for UDP), so that queries to it are refused by the system.
quint16 ClosedLoopbackPort();
