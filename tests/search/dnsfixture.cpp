#include "dnsfixture.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds a socket of the given type to 127.0.0.1 on a port the system picks; returns the descriptor (or -1).
int BindLoopback(int type, quint16 *port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool AcceptsTcp(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

quint16 ClosedLoopbackPort()
{
    quint16 port = 0;
    const int fd = BindLoopback(SOCK_DGRAM, &port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

DnsmasqServer::~DnsmasqServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString DnsmasqServer::program()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"), {"/usr/sbin", "/sbin"});
    return path;
}

bool DnsmasqServer::start(const QStringList &records, const QStringList &localZones, QString *error)
{
    const QString dnsmasq = program();
    if (dnsmasq.isEmpty()) {
        *error = QStringLiteral("dnsmasq not installed");
        return false;
    }
    // The port is free when picked; another process may take it before dnsmasq does, so try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = ClosedLoopbackPort();
        QStringList args{"--keep-in-foreground",
                         "--conf-file=/dev/null",
                         "--no-resolv",
                         "--no-hosts",
                         "--no-poll",
                         "--pid-file=",
                         "--log-facility=-",
                         "--cache-size=0",
                         "--listen-address=127.0.0.1",
                         "--bind-interfaces",
                         QString("--port=%1").arg(m_port)};
        if (::geteuid() == 0)
            args << "--user=root"
                 << "--group=root";
        for (const QString &zone : localZones)
            args << QString("--local=/%1/").arg(zone);
        args << records;
        m_process.setProgram(dnsmasq);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(3000))
            continue;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !AcceptsTcp(m_port))
            QThread::msleep(10);
        if (m_process.state() == QProcess::Running && AcceptsTcp(m_port))
            return true;
        m_process.kill();
        m_process.waitForFinished(3000);
        *error = QString::fromLocal8Bit(m_process.readAll());
    }
    return false;
}

QString DnsmasqServer::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}
