#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Where and how a domain's registry answers whether a name is registered when it runs no RDAP service: over WHOIS
// (RFC 3912, TCP port 43) or a Domain Availability Service (DAS), both one line out (the name in ACE form, CRLF) and a
// text back until the server closes the connection.
struct WhoisRow
{
    enum Protocol
    {
        Whois,
        Das,
    };

    QString domain; // lower case, without dots at either end ("at", "co.at")
    Protocol protocol = Whois;
    QString host;
    quint16 port = 43;
    // The texts that begin a line of the answer when the name is not registered and when it is, compared with runs of
    // white space taken as one space and without white space at either end, letter case as written.
    QString notRegisteredText;
    QString registeredText;
    // A name the registry must know (its own domain): until it comes back registered, no "not registered" counts.
    QString canary;
    // Queries per second to the server, one at a time.
    double pace = 0.25;

    // "host:port", the key under which the client paces and asks the canary.
    QString serverKey() const { return host.toLower() + QLatin1Char(':') + QString::number(port); }
};

// Our table of WHOIS and DAS services, built in or read from a file (DOMFALKE_WHOIS_TABLE). A value type.
class WhoisTable final
{
public:
    // A table that serves no domain.
    WhoisTable() = default;

    // The built-in rows for the domains whose registries run no RDAP service, each citing the registry's documentation.
    static WhoisTable builtIn();

    // Reads the file format: one row per domain, tab-separated, "#" starts a comment, empty lines are skipped:
    //   domain  protocol (whois or das)  host:port  not-registered text  registered text  canary  pace (per second)
    // std::nullopt, with the line and the fault in *error, when any row is malformed: a table read in part would ask
    // servers nobody meant.
    static std::optional<WhoisTable> fromText(const QByteArray &text, QString *error = nullptr);
    static std::optional<WhoisTable> fromFile(const QString &fileName, QString *error = nullptr);

    // The row of the longest domain suffix of whole labels of an ACE name ("kqab.co.at": "co.at", else "at"), or
    // nullptr when no row serves it.
    const WhoisRow *rowFor(const QString &aceDomain) const;

    const QList<WhoisRow> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    QList<WhoisRow> m_rows;
};

Q_DECLARE_METATYPE(WhoisTable)
