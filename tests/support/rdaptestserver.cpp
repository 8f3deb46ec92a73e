#include "rdaptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

// A request head larger than this is not one a registry client sends.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;

// The name of a canary request ("/rdap/domain/nic.test": "nic.test"), or empty.
QString canaryOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QLatin1String("/domain/nic."));
    if (at < 0)
        return {};
    const QString name = path.mid(at + 8);
    return name.contains(QLatin1Char('/')) ? QString() : name;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QJsonObject domainObject(const QString &name, const QStringList &statuses)
{
    return QJsonObject{
        {"objectClassName", "domain"},
        {"ldhName", name},
        {"status", QJsonArray::fromStringList(statuses)},
        {"rdapConformance", QJsonArray{"rdap_level_0"}},
        {"entities",
         QJsonArray{QJsonObject{{"objectClassName", "entity"},
                                {"roles", QJsonArray{"registrant"}},
                                {"vcardArray", QJsonArray{"vcard", QJsonArray{QJsonArray{"fn", QJsonObject{}, "text",
                                                                                         "Erika Mustermann"}}}}}}},
    };
}

} // namespace

std::optional<TestTlsIdentity> TestTlsIdentity::make(const QStringList &addresses, QString *error)
{
    QTemporaryDir dir;
    QStringList names;
    for (const QString &address : addresses)
        names.append(QStringLiteral("IP:") + address);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=Domfalke test registry", "-addext", "subjectAltName=" + names.join(QLatin1Char(',')),
                   "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl: ") + openssl.errorString() + QLatin1Char(' ') +
                 QString::fromLocal8Bit(openssl.readAllStandardError());
        return std::nullopt;
    }
    QFile certificate(dir.filePath("cert.pem"));
    QFile key(dir.filePath("key.pem"));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl wrote no key pair");
        return std::nullopt;
    }
    TestTlsIdentity identity{QSslCertificate(certificate.readAll(), QSsl::Pem), QSslKey(key.readAll(), QSsl::Ec)};
    if (identity.certificate.isNull() || identity.key.isNull()) {
        *error = QStringLiteral("the key pair does not load");
        return std::nullopt;
    }
    return identity;
}

RdapTestServer::Answer RdapTestServer::Answer::domain(const QString &name, const QStringList &statuses)
{
    return {200,
            QJsonDocument(domainObject(name, statuses)).toJson(QJsonDocument::Compact),
            {{"Content-Type", "application/rdap+json"}}};
}

RdapTestServer::Answer RdapTestServer::Answer::notFound()
{
    return {404, {}, {}};
}

RdapTestServer::Answer RdapTestServer::Answer::tooMany(const QByteArray &retryAfter)
{
    Answer answer{429, {}, {}};
    if (!retryAfter.isEmpty())
        answer.headers.append({"Retry-After", retryAfter});
    return answer;
}

RdapTestServer::Answer RdapTestServer::Answer::redirect(const QString &location, int status)
{
    return {status, {}, {{"Location", location.toUtf8()}}};
}

RdapTestServer::Answer RdapTestServer::Answer::withStatus(int status, const QByteArray &body)
{
    return {status, body, {}};
}

RdapTestServer::Answer RdapTestServer::Answer::huge(qint64 bytes)
{
    QJsonObject object = domainObject(QStringLiteral("huge.test"), {QStringLiteral("active")});
    object.insert("remarks", QJsonArray{QJsonObject{{"description", QString(bytes, QLatin1Char('x'))}}});
    return {200, QJsonDocument(object).toJson(QJsonDocument::Compact), {{"Content-Type", "application/rdap+json"}}};
}

struct RdapTestServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a request is received and not yet answered
    bool closing = false;
};

RdapTestServer::RdapTestServer(const QHostAddress &address, const TestTlsIdentity *identity, quint16 port,
                               QObject *parent)
    : QObject(parent), m_tls(identity != nullptr)
{
    if (identity) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(identity->certificate);
        configuration.setPrivateKey(identity->key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        connect(server.get(), &QSslServer::errorOccurred, this,
                [this](QSslSocket *, QAbstractSocket::SocketError) { ++m_failedHandshakes; });
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Not newConnection: QSslServer adds a connection only once its handshake is done, after newConnection.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &RdapTestServer::onConnection);
    m_server->listen(address, port);
    m_clock.start();
}

RdapTestServer::~RdapTestServer()
{
    // The connections are children of the server and say "disconnected" as they go: not to this half-gone object.
    for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool RdapTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 RdapTestServer::port() const
{
    return m_server->serverPort();
}

QUrl RdapTestServer::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_server->serverAddress().toString());
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

QString RdapTestServer::writeBootstrap(const QString &folder, const QStringList &suffixes) const
{
    QFile file(QDir(folder).filePath(QStringLiteral("rdap-dns.json")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QJsonArray service{QJsonArray::fromStringList(suffixes), QJsonArray{baseUrl().toString()}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("services"), QJsonArray{service}}}).toJson());
    return file.fileName();
}

void RdapTestServer::script(const QString &path, const QList<Answer> &answers)
{
    m_scripts.insert(path, answers);
}

void RdapTestServer::setFallback(const Answer &answer)
{
    m_fallback = answer;
}

void RdapTestServer::setRateLimit(double perSecond, int retryAfterSeconds, int overStatus)
{
    m_ratePerSecond = perSecond;
    m_retryAfterSeconds = retryAfterSeconds;
    m_overStatus = overStatus;
    m_buckets.clear();
}

void RdapTestServer::resetCounts()
{
    m_requestsByPath.clear();
    m_arrivals.clear();
    m_requests = 0;
    m_maxInFlight = m_inFlight;
    m_tooMany = 0;
    m_canaryRequests = 0;
    m_failedHandshakes = 0;
}

void RdapTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadable(*connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            if (connection->busy) {
                connection->busy = false;
                --m_inFlight;
            }
            connection->socket->deleteLater();
        });
        onReadable(*connection);
    }
}

void RdapTestServer::onReadable(Connection &connection)
{
    if (!connection.socket)
        return;
    connection.buffer += connection.socket->readAll();
    // One request at a time per connection: a client that does not pipeline waits for the answer anyway.
    while (!connection.busy && !connection.closing) {
        const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (connection.buffer.size() > kMaxHeadBytes)
                connection.socket->abort();
            return;
        }
        const QByteArray head = connection.buffer.left(end);
        connection.buffer.remove(0, end + 4);
        handle(connection, head);
    }
}

void RdapTestServer::handle(Connection &connection, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    bool close = requestLine.value(2) != "HTTP/1.1";
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "connection")
            close = close || line.mid(colon + 1).trimmed().toLower() == "close";
    }

    ++m_requests;
    ++m_requestsByPath[path];
    if (!canaryOf(path).isEmpty())
        ++m_canaryRequests;
    m_lastHead.insert(path, head);
    m_arrivals.append(m_clock.elapsed());
    connection.busy = true;
    m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);

    const Answer answer = pick(path, connection.socket->peerAddress());
    if (answer.silent)
        return;
    if (answer.delayMs <= 0) {
        send(connection, answer, close);
        return;
    }
    QTimer::singleShot(answer.delayMs, connection.socket,
                       [this, &connection, answer, close] { send(connection, answer, close); });
}

RdapTestServer::Answer RdapTestServer::pick(const QString &path, const QHostAddress &peer)
{
    if (m_ratePerSecond > 0) {
        Bucket &bucket = m_buckets[peer.toString()];
        const qint64 now = m_clock.elapsed();
        const double capacity = std::max(1.0, m_ratePerSecond);
        bucket.tokens = bucket.started
                            ? std::min(capacity, bucket.tokens + (now - bucket.atMs) * m_ratePerSecond / 1000.0)
                            : capacity;
        bucket.started = true;
        bucket.atMs = now;
        if (bucket.tokens < 1.0) {
            ++m_tooMany;
            if (m_overStatus == 429)
                return Answer::tooMany(QByteArray::number(m_retryAfterSeconds));
            if (m_overStatus == 200)
                return Answer::withStatus(200, R"({"notices": [{"title": "Quota", "description": ["Number of )"
                                               R"(allowed queries exceeded"]}], "rdapConformance": ["rdap_level_0"]})");
            return Answer::withStatus(m_overStatus, R"({"errorCode": 403, "title": "Number of allowed queries )"
                                                    R"(exceeded"})");
        }
        bucket.tokens -= 1.0;
    }
    auto found = m_scripts.find(path);
    if (found == m_scripts.end() || found->isEmpty()) {
        const QString canary = canaryOf(path);
        if (m_knowsCanaries && !canary.isEmpty())
            return Answer::domain(canary, {QStringLiteral("active")});
        return m_fallback;
    }
    const int served = m_requestsByPath.value(path) - 1;
    return found->at(std::min<qsizetype>(served, found->size() - 1));
}

void RdapTestServer::send(Connection &connection, const Answer &answer, bool close)
{
    if (!connection.socket || !connection.busy)
        return;
    connection.busy = false;
    --m_inFlight;
    close = close || answer.withoutLength;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        response += name + ": " + value + "\r\n";
    if (!answer.withoutLength)
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (close)
        response += "Connection: close\r\n";
    response += "\r\n" + answer.body;
    connection.socket->write(response);
    if (close) {
        connection.closing = true;
        connection.socket->disconnectFromHost();
    } else if (!connection.buffer.isEmpty()) {
        onReadable(connection);
    }
}
