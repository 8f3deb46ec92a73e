#pragma once

#include "rdapbootstrap.h"
#include "registryanswer.h"
#include "whoistable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

class QNetworkReply;
class RdapNetworkManager;
class WhoisClient;

// Asks registries over RDAP whether registered-domain names are registered. check() queues a name and returns at
// once; its answer arrives later through checked(), never from inside check(), exactly once unless cancelAll() came
// first. Asynchronous on the event loop of the client's thread: no threads, no nested event loop.
//
// A name is asked as GET {base}domain/{name} with Accept: application/rdap+json, where base comes from the bootstrap:
// 200 with a domain object is Registered (with its status values), 404 is NotRegistered, everything else is
// NotConfirmable with a reason (see RegistryAnswer). Only registrable domains are asked (publicsuffix.h): a
// subdomain or a public suffix is answered NoService without a request.
//
// A service's 404 counts only once it has shown that it knows names: with the first name for a base URL, its canary
// (canaries.h) is asked too, once per base URL and client. Canary registered: the base's answers count. Canary not
// registered: the base is not trusted; every "not registered" of it, before and after, becomes NotConfirmable,
// Contradictory (a registered name stays Registered). No usable answer for the canary (busy, unreachable): the names
// whose 404 waited for it become NotConfirmable with the canary's reason, and the base's next name (or 404) asks the
// canary again.
//
// Politeness, per registry host (host and port of the base URL):
// - at most maxInFlightPerHost requests in flight, and request starts at least 1/rate seconds apart, where the rate
//   starts at requestsPerSecond or the host's entry in hostRates;
// - "over the limit" pauses the host for its Retry-After (seconds or a date, capped at maxRetryAfterMs; a back-off
//   of backoffMs, doubling, when absent) and lowers the host's rate by a quarter; it creeps back by a twentieth of
//   the starting rate after every ten other answers. Registries say it as 429, and also as 403 ("Number of allowed
//   queries exceeded"), 422, 503, or a 200 with a notice in place of the domain object;
// - one retry for another 5xx answer, a time-out or a connection the server dropped; at most maxAttempts requests per
//   name (the answers over the limit and redirects included): a name still over the limit after that is Busy.
//
// Names of a domain without an RDAP service in the bootstrap but with a row in the WHOIS table (setWhoisTable) go to
// a WhoisClient of the client's own; its answers come through checked() like any other, cancelAll() ends them too.
//
// Security: https only, plain http only to a loopback address (tests); certificates are always verified, trust
// extended only through extraCaCertificates (for every request of the client alike); a redirect is followed only to
// https on the same host and port, at most three in a row, each in its turn like any request to the host; a body larger
// than maxBodyBytes is cut off at once; of a domain object only what readDomainObject keeps is kept (never a contact).
class RegistryClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistryClient)

public:
    using CheckId = quint64;

    struct Options
    {
        // The whole of one request, connection to last byte; a request that takes longer counts as a time-out.
        int timeoutMs = 12000;
        int maxInFlightPerHost = 2;
        double requestsPerSecond = 2.0;
        // Starting rates known better than the default, by "host:port" or by host (lower case).
        QHash<QString, double> hostRates;
        int maxAttempts = 4;
        int maxRetryAfterMs = 60000;
        // The pause after a 429 without a readable Retry-After; doubles with every further 429 in a row.
        int backoffMs = 2000;
        qint64 maxBodyBytes = 256 * 1024;
        QList<QSslCertificate> extraCaCertificates;
    };

    explicit RegistryClient(QObject *parent = nullptr) : RegistryClient(Options{}, parent) {}
    explicit RegistryClient(const Options &options, QObject *parent = nullptr);
    ~RegistryClient() override;

    // The services to ask. Checks made before the first bootstrap wait for it; a later one (a refreshed file) serves
    // the checks that start after it. Connect BootstrapLoader::ready here.
    void setBootstrap(const RdapBootstrap &bootstrap);
    bool hasBootstrap() const { return m_bootstrap.has_value(); }
    // The WHOIS and DAS services (WhoisClient) for the domains without an RDAP service in the bootstrap; none until
    // set. Connect BootstrapLoader::whoisTableReady here.
    void setWhoisTable(const WhoisTable &table);

    // Queues a check of a registered-domain name in ACE form, lower case, without "www." ("kqab.de",
    // "xn--mller-kva.de"). A name that is not such a text is answered Unexpected without a request, a subdomain or a
    // public suffix NoService.
    void check(CheckId id, const QString &aceDomain);
    // Ends every check at once: requests in flight are aborted, none is reported afterwards.
    void cancelAll();

    // Checks made and not yet answered.
    int pending() const { return m_pending; }
    // Requests in flight to all hosts.
    int inFlight() const;
    // The current rate of a registry host ("host:port"), or 0 when no request went there yet.
    double hostRate(const QString &hostKey) const;

signals:
    void checked(RegistryClient::CheckId id, const RegistryAnswer &answer);

private:
    struct Job
    {
        CheckId id = 0;
        QUrl url;
        int attempts = 0; // requests made, redirects and 429s included
        int redirects = 0;
        bool retried = false; // the one retry after a 5xx, a time-out or a dropped connection is used
        QString base;         // the base URL the name was sent to, before any redirect
        bool canary = false;  // the base's canary, not a check
    };
    struct Host;
    struct Flight;
    struct Base;

    void dispatch(CheckId id, const QString &aceDomain);
    void schedule(Host &host);
    void start(Host &host, Job job);
    void onData(Flight &flight);
    void onFinished(Flight &flight);
    void abortFlight(Flight &flight, RegistryAnswer::Reason reason, const QString &detail);
    void redirect(Host &host, Job job, const QUrl &target);
    void retryOrAnswer(Host &host, Job job, RegistryAnswer::Reason reason, const QString &detail);
    void onOverLimit(Host &host, Job job, const QByteArray &retryAfter, const QString &detail);
    void settle(const Job &job, RegistryAnswer answer);
    void askCanary(Base &base);
    void settleCanary(Base &base, const RegistryAnswer &answer);
    void report(CheckId id, RegistryAnswer answer);
    void queue(const QUrl &url, Job job);
    Base &baseFor(const QUrl &baseUrl);
    void answerLater(CheckId id, RegistryAnswer::Reason reason, const QString &detail);
    Host &hostFor(const QUrl &url);
    qint64 now() const { return m_clock.elapsed(); }

    Options m_options;
    std::unique_ptr<RdapNetworkManager> m_network;
    std::unique_ptr<WhoisClient> m_whois; // asked for names of domains that RDAP does not serve; answers relayed
    std::optional<RdapBootstrap> m_bootstrap;
    QList<std::pair<CheckId, QString>> m_held; // checks made before the first bootstrap
    std::unordered_map<QString, std::unique_ptr<Host>> m_hosts;
    std::unordered_map<QString, std::unique_ptr<Base>> m_bases; // by base URL
    std::unordered_map<QNetworkReply *, std::unique_ptr<Flight>> m_flights;
    QElapsedTimer m_clock;
    QByteArray m_userAgent;
    quint64 m_generation = 0; // raised by cancelAll, so that answers queued before it are dropped
    int m_pending = 0;
};
