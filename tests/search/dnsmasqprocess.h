#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// dnsmasq on a loopback address with the records a test gives it and nothing else: no upstream servers, no hosts file,
// no cache. It can be stopped in the middle of a search and started again on the same port. Stopped when destroyed.
class DnsmasqProcess final
{
    Q_DISABLE_COPY_MOVE(DnsmasqProcess)

public:
    // address: an IPv4 loopback address or ::1.
    explicit DnsmasqProcess(const QString &address);
    ~DnsmasqProcess();

    // Empty when dnsmasq is not installed.
    static QString program();

    // options: dnsmasq options such as "--host-record=www.a.test,192.0.2.1" or "--local=/test/" (unknown names under
    // ".test" are NXDOMAIN). The first start picks a free port; later starts use the same one. Returns once dnsmasq
    // answers on TCP; false and a message when it does not come up.
    bool start(const QStringList &options, QString *error);
    // Ends dnsmasq and waits until it is gone: its port is closed from then on.
    void stop();

    quint16 port() const { return m_port; }
    // As --server and DOMFALKE_DNS_SERVER take it: "ADDRESS:PORT" or "[::1]:PORT".
    QString server() const;

private:
    QString m_address;
    QProcess m_process;
    quint16 m_port = 0;
};
