#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

// A port of 127.0.0.1 on which nothing listens (for UDP), so that queries to it are refused by the system.
quint16 ClosedLoopbackPort();
