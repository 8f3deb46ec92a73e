#include "whoistestserver.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A query longer than this is no query; the server closes on it.
constexpr qsizetype kMaxQueryBytes = 1024;

} // namespace

WhoisTestServer::Answer WhoisTestServer::Answer::huge(qint64 bytes, const QByteArray &text)
{
    QByteArray body;
    body.reserve(bytes + text.size());
    while (body.size() < bytes)
        body += "% padding padding padding padding padding padding padding padding padding padding\r\n";
    return {Text, body + text};
}

WhoisTestServer::WhoisTestServer(const QHostAddress &address, QObject *parent)
    : QObject(parent), m_server(std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::newConnection, this, &WhoisTestServer::onConnection);
    m_server->listen(address, 0);
    m_clock.start();
}

WhoisTestServer::~WhoisTestServer() = default;

bool WhoisTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 WhoisTestServer::port() const
{
    return m_server->serverPort();
}

QString WhoisTestServer::server() const
{
    return m_server->serverAddress().toString() + QLatin1Char(':') + QString::number(port());
}

void WhoisTestServer::script(const QString &name, const Answer &answer)
{
    m_scripts.insert(name, answer);
}

void WhoisTestServer::resetCounts()
{
    m_queriesByName.clear();
    m_received.clear();
    m_arrivals.clear();
    m_maxOpen = m_open;
}

void WhoisTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        ++m_open;
        m_maxOpen = std::max(m_maxOpen, m_open);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
    }
}

void WhoisTestServer::onReadable(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxQueryBytes)
            socket->disconnectFromHost();
        return;
    }
    const QByteArray line = socket->readLine(kMaxQueryBytes);
    socket->setProperty("answered", true);
    m_received.append(line);
    m_arrivals.append(m_clock.elapsed());
    const QString name = QString::fromLatin1(line).trimmed();
    ++m_queriesByName[name];
    const Answer answer = m_scripts.value(name, m_fallback);
    switch (answer.kind) {
    case Answer::Text:
        socket->write(answer.text);
        socket->disconnectFromHost(); // after the text is written
        break;
    case Answer::Close:
        socket->disconnect(this);
        socket->abort();
        --m_open;
        socket->deleteLater();
        break;
    case Answer::Silent:
        break;
    }
}
