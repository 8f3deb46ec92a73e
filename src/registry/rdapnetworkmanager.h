#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

// The network access of the registry library. Every request made through one manager carries the same TLS
// configuration, the one the manager was made with: a manager reuses its connections across requests, so trust that
// differed from request to request would hold for whichever request opened the connection. Cookies are neither sent
// nor kept.
class RdapNetworkManager final : public QNetworkAccessManager
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RdapNetworkManager)

public:
    // extraCaCertificates are trusted besides the system's certificate authorities (tests and benchmarks trust their
    // own self-signed servers this way); certificates are always verified.
    explicit RdapNetworkManager(const QList<QSslCertificate> &extraCaCertificates = {}, QObject *parent = nullptr);
    ~RdapNetworkManager() override = default;

    // Whether the library may send a request to url at all: https to any host, plain http only to a loopback address
    // given as an address (127.0.0.0/8, ::1), never to a name, which could resolve anywhere.
    static bool isAllowedUrl(const QUrl &url);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    QSslConfiguration m_ssl;
};
