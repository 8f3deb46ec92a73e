#include "rdapbootstrap.h"

#include "rdapnetworkmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString normalizedSuffix(const QString &suffix)
{
    QString result = suffix.trimmed().toLower();
    while (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

// The base URL a service is asked at: the first https URL of its list, else the first plain http one that the
// library may use (a loopback address); RFC 9224 lets a client choose and asks it to prefer https.
QUrl chooseBaseUrl(const QJsonArray &urls)
{
    QUrl fallback;
    for (const QJsonValue &value : urls) {
        QUrl url(value.toString(), QUrl::StrictMode);
        if (!RdapNetworkManager::isAllowedUrl(url))
            continue;
        if (!url.path().endsWith(QLatin1Char('/')))
            url.setPath(url.path() + QLatin1Char('/'));
        if (url.scheme() == QLatin1String("https"))
            return url;
        if (fallback.isEmpty())
            fallback = url;
    }
    return fallback;
}

} // namespace

std::optional<RdapBootstrap> RdapBootstrap::fromJson(const QByteArray &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<RdapBootstrap> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("not a JSON object"));
    const QJsonValue services = document.object().value(QLatin1String("services"));
    if (!services.isArray())
        return fail(QStringLiteral("no \"services\" list"));

    RdapBootstrap bootstrap;
    bootstrap.m_publication =
        QDateTime::fromString(document.object().value(QLatin1String("publication")).toString(), Qt::ISODate).toUTC();
    for (const QJsonValue &service : services.toArray()) {
        const QJsonArray pair = service.toArray();
        if (pair.size() < 2 || !pair.at(0).isArray() || !pair.at(1).isArray())
            continue;
        const QUrl base = chooseBaseUrl(pair.at(1).toArray());
        if (base.isEmpty())
            continue;
        for (const QJsonValue &entry : pair.at(0).toArray()) {
            const QString suffix = normalizedSuffix(entry.toString());
            if (!suffix.isEmpty())
                bootstrap.insert(suffix, base);
        }
    }
    if (bootstrap.m_services.isEmpty())
        return fail(QStringLiteral("no usable service"));
    return bootstrap;
}

void RdapBootstrap::addIfMissing(const QString &suffix, const QUrl &baseUrl)
{
    const QString key = normalizedSuffix(suffix);
    if (key.isEmpty() || m_services.contains(key))
        return;
    QJsonArray urls{baseUrl.toString()};
    const QUrl base = chooseBaseUrl(urls);
    if (!base.isEmpty())
        insert(key, base);
}

void RdapBootstrap::insert(const QString &suffix, const QUrl &base)
{
    m_services.insert(suffix, base);
    const QString key = base.toString();
    if (!m_firstSuffix.contains(key))
        m_firstSuffix.insert(key, suffix);
}

QUrl RdapBootstrap::baseUrl(const QString &aceDomain) const
{
    QString suffix = normalizedSuffix(aceDomain);
    while (!suffix.isEmpty()) {
        const auto found = m_services.constFind(suffix);
        if (found != m_services.constEnd())
            return found.value();
        const qsizetype dot = suffix.indexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        suffix.remove(0, dot + 1);
    }
    return {};
}
