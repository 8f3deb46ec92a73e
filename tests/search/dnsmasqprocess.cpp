#include "dnsmasqprocess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket address of address:port; its length in *length.
sockaddr_storage SocketAddress(const QString &address, quint16 port, socklen_t *length)
{
    sockaddr_storage storage{};
    if (address.contains(QLatin1Char(':'))) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        inet_pton(AF_INET6, address.toLatin1().constData(), &in6->sin6_addr);
        *length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        inet_pton(AF_INET, address.toLatin1().constData(), &in4->sin_addr);
        *length = sizeof(sockaddr_in);
    }
    return storage;
}

bool AcceptsTcp(const QString &address, quint16 port)
{
    socklen_t length = 0;
    const sockaddr_storage storage = SocketAddress(address, port, &length);
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) == 0;
    ::close(fd);
    return ok;
}

} // namespace

quint16 FreeUdpPort(const QString &address)
{
    socklen_t length = 0;
    sockaddr_storage storage = SocketAddress(address, 0, &length);
    const int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
        port = ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port
                                                   : reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
    ::close(fd);
    return port;
}

DnsmasqProcess::DnsmasqProcess(const QString &address) : m_address(address) {}

DnsmasqProcess::~DnsmasqProcess()
{
    stop();
}

QString DnsmasqProcess::program()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"), {"/usr/sbin", "/sbin"});
    return path;
}

bool DnsmasqProcess::start(const QStringList &options, QString *error)
{
    const QString dnsmasq = program();
    if (dnsmasq.isEmpty()) {
        *error = QStringLiteral("dnsmasq not installed");
        return false;
    }
    const bool firstStart = m_port == 0;
    // A port picked as free may be taken by another process before dnsmasq binds it: a first start tries a few.
    for (int attempt = 0; attempt < (firstStart ? 5 : 1); ++attempt) {
        if (firstStart)
            m_port = FreeUdpPort(m_address);
        QStringList args{"--keep-in-foreground",
                         "--conf-file=/dev/null",
                         "--no-resolv",
                         "--no-hosts",
                         "--no-poll",
                         "--pid-file=",
                         "--log-facility=-",
                         "--cache-size=0",
                         "--listen-address=" + m_address,
                         "--bind-interfaces",
                         QStringLiteral("--port=%1").arg(m_port)};
        if (::geteuid() == 0)
            args << "--user=root"
                 << "--group=root";
        args << options;
        m_process.setProgram(dnsmasq);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(3000))
            continue;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !AcceptsTcp(m_address, m_port))
            QThread::msleep(5);
        if (m_process.state() == QProcess::Running && AcceptsTcp(m_address, m_port))
            return true;
        m_process.kill();
        m_process.waitForFinished(3000);
        *error = QString::fromLocal8Bit(m_process.readAll());
    }
    if (firstStart)
        m_port = 0;
    return false;
}

void DnsmasqProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString DnsmasqProcess::server() const
{
    return m_address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(m_address).arg(m_port)
                                                : QStringLiteral("%1:%2").arg(m_address).arg(m_port);
}
