#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A self-signed key pair for a TLS server of a test's own, made with the openssl tool at run time, for the given
// loopback addresses (as subject alternative names).
struct TestTlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;

    // std::nullopt and the reason in *error when the openssl tool is missing or fails.
    static std::optional<TestTlsIdentity> make(const QStringList &addresses, QString *error);
};

// A scripted RDAP server: HTTP/1.1 (keep-alive) or HTTPS on a free port of a loopback address, on the event loop of
// the thread that made it. Each path answers from its script in turn (the last answer repeats); paths without one
// answer the fallback (404 unless set), except the canaries the registry client asks ("/domain/nic.TLD", under any
// base path), which are registered unless setKnowsCanaries(false). It counts requests, canaries among them, the
// requests in flight at once (received, not yet answered) and the answers over the limit it gave, and can limit
// each peer address to N requests per second with "429" (or another status) above that.
class RdapTestServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RdapTestServer)

public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int delayMs = 0;            // waits this long before answering
        bool silent = false;        // never answers
        bool withoutLength = false; // no Content-Length: the body ends when the server closes the connection

        // 200 with a domain object of the given status values (and a registrant the client must not keep).
        static Answer domain(const QString &name, const QStringList &statuses);
        static Answer notFound();
        static Answer tooMany(const QByteArray &retryAfter = {});
        static Answer redirect(const QString &location, int status = 301);
        static Answer withStatus(int status, const QByteArray &body = {});
        // 200 with a body of about the given size: a domain object padded by a long remark.
        static Answer huge(qint64 bytes);
    };

    // A plain HTTP server when identity is nullptr; port 0 takes any free port.
    explicit RdapTestServer(const QHostAddress &address, const TestTlsIdentity *identity = nullptr, quint16 port = 0,
                            QObject *parent = nullptr);
    ~RdapTestServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http(s)://ADDRESS:PORT/"
    QUrl baseUrl() const;
    // Writes an RDAP bootstrap file into folder that names this server for the suffixes, and nothing else, so that
    // a test never reaches the Internet (for DOMFALKE_RDAP_BOOTSTRAP); its path, or empty when it cannot be written.
    QString writeBootstrap(const QString &folder, const QStringList &suffixes = {QStringLiteral("test")}) const;

    // The answers for one path ("/domain/kqab.test"), as sent: percent-encoded.
    void script(const QString &path, const QList<Answer> &answers);
    void setFallback(const Answer &answer);
    // At most perSecond requests per second from one peer address (a bucket that holds perSecond and refills at that
    // rate); above it "429" with Retry-After: retryAfterSeconds, or overStatus without Retry-After (403, 422, 503;
    // 200: a quota notice in place of the domain object). 0: no limit.
    void setRateLimit(double perSecond, int retryAfterSeconds = 1, int overStatus = 429);
    // Whether "/domain/nic.TLD" without a script of its own is registered (default) or answers the fallback.
    void setKnowsCanaries(bool knows) { m_knowsCanaries = knows; }

    int requests() const { return m_requests; }
    int requests(const QString &path) const { return m_requestsByPath.value(path); }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    // Answers over the rate limit ("429" or the status given to setRateLimit).
    int tooManyAnswers() const { return m_tooMany; }
    // Requests for "/domain/nic.TLD" (under any base path).
    int canaryRequests() const { return m_canaryRequests; }
    // When each request arrived, in ms since the server started.
    const QList<qint64> &arrivals() const { return m_arrivals; }
    // The request head (request line and headers) of the last request for a path.
    QByteArray lastHead(const QString &path) const { return m_lastHead.value(path); }
    // TLS handshakes that failed (the client refused the certificate).
    int failedHandshakes() const { return m_failedHandshakes; }

    void resetCounts();

private:
    struct Connection;
    void onConnection();
    void onReadable(Connection &connection);
    void handle(Connection &connection, const QByteArray &head);
    void send(Connection &connection, const Answer &answer, bool close);
    Answer pick(const QString &path, const QHostAddress &peer);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, QList<Answer>> m_scripts;
    QHash<QString, int> m_requestsByPath;
    QHash<QString, QByteArray> m_lastHead;
    Answer m_fallback = Answer::notFound();
    double m_ratePerSecond = 0;
    int m_retryAfterSeconds = 1;
    int m_overStatus = 429;
    bool m_knowsCanaries = true;
    int m_canaryRequests = 0;
    struct Bucket
    {
        bool started = false;
        double tokens = 0;
        qint64 atMs = 0;
    };
    QHash<QString, Bucket> m_buckets;
    QElapsedTimer m_clock;
    QList<qint64> m_arrivals;
    int m_requests = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    int m_tooMany = 0;
    int m_failedHandshakes = 0;
};
