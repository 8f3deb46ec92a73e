#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// Which RDAP service answers for which domain: IANA's bootstrap file for domain names (RFC 9224), to which our own
// table of registries (ownregistries.h) may add domains the file lacks. A value type; copies are cheap.
class RdapBootstrap final
{
public:
    // A bootstrap that knows no service.
    RdapBootstrap() = default;

    // Reads a bootstrap file. Of each service's base URLs the first https one is taken, else the first plain http one
    // to a loopback address (files that tests write); a service with neither is left out. std::nullopt, with the reason
    // in *error, when the text is not such a file: not a JSON object, no "services" list, no usable service.
    static std::optional<RdapBootstrap> fromJson(const QByteArray &json, QString *error = nullptr);

    // The file's "publication" time (UTC); invalid when the file has none.
    QDateTime publication() const { return m_publication; }

    // Adds a service for a domain suffix ("de", "co.uk") unless one is known for exactly that suffix already: the file
    // wins over our own table, so a registry that IANA lists later is asked where IANA says.
    void addIfMissing(const QString &suffix, const QUrl &baseUrl);

    // The base URL of the RDAP service for a domain name in ACE form ("kqab.de", "xn--mller-kva.de"), ending with "/":
    // the entry of the longest suffix of whole labels, right to left ("kqab.co.uk": "co.uk" if listed, else "uk").
    // Empty when no service is known.
    QUrl baseUrl(const QString &aceDomain) const;

    // Number of domain suffixes with a service.
    qsizetype size() const { return m_services.size(); }

    // The first suffix a base URL serves, in the order of the file (then of addIfMissing); empty for a base URL
    // the bootstrap does not hold.
    QString firstSuffix(const QUrl &baseUrl) const { return m_firstSuffix.value(baseUrl.toString()); }

    // Whether this bootstrap stands in for IANA's file and our own table (DOMFALKE_RDAP_BOOTSTRAP): its services
    // are none of the registries we know, so names they must know come from the file alone (see canaryName).
    bool isReplacement() const { return m_replacement; }
    void setReplacement(bool replacement) { m_replacement = replacement; }

private:
    void insert(const QString &suffix, const QUrl &base);

    QHash<QString, QUrl> m_services; // lower-case suffix without dots at either end -> base URL with a trailing "/"
    QHash<QString, QString> m_firstSuffix; // base URL -> the first suffix it serves
    QDateTime m_publication;
    bool m_replacement = false;
};

Q_DECLARE_METATYPE(RdapBootstrap)
