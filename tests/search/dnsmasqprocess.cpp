#include "dnsmasqprocess.h"

#include "loopbackudpsocket.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool acceptsTcp(const QString &address, quint16 port)
{
    socklen_t length = 0;
    const sockaddr_storage storage = socketAddress(address, port, &length);
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) == 0;
    ::close(fd);
    return ok;
}

} // namespace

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
            m_port = freeUdpPort(m_address);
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
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !acceptsTcp(m_address, m_port))
            QThread::msleep(5);
        if (m_process.state() == QProcess::Running && acceptsTcp(m_address, m_port))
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
    return serverText(m_address, m_port);
}
