#include "rdapnetworkmanager.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QUrl>

RdapNetworkManager::RdapNetworkManager(const QList<QSslCertificate> &extraCaCertificates, QObject *parent)
    : QNetworkAccessManager(parent), m_ssl(QSslConfiguration::defaultConfiguration())
{
    // Setting any certificate list turns off the loading of the system's roots on demand, so they are listed here
    // explicitly; without extra certificates the default stays as it is.
    if (!extraCaCertificates.isEmpty())
        m_ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCaCertificates);
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

bool RdapNetworkManager::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QNetworkReply *RdapNetworkManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    QNetworkRequest own(request);
    own.setSslConfiguration(m_ssl);
    own.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    own.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    own.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    own.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return QNetworkAccessManager::createRequest(op, own, outgoingData);
}
