#include "registryclient.h"

#include "canaries.h"
#include "product.h"
#include "publicsuffix.h"
#include "rdapdomain.h"
#include "rdapnetworkmanager.h"
#include "retryafter.h"
#include "whoisclient.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace {

// An answer without registration details (a brace list would have to name every field in between).
RegistryAnswer answerOf(RegistryAnswer::Kind kind, RegistryAnswer::Reason reason, const QStringList &statuses,
                        const QString &detail)
{
    RegistryAnswer answer;
    answer.kind = kind;
    answer.reason = reason;
    answer.statuses = statuses;
    answer.detail = detail;
    return answer;
}

// A lowered rate never falls below one request per 10 s; it recovers by this share of the starting rate after
// kRecoveryAnswers answers in a row without a 429.
constexpr double kMinRate = 0.1;
constexpr double kLowerFactor = 0.75;
constexpr double kRecoveryShare = 0.05;
constexpr int kRecoveryAnswers = 10;
constexpr int kMaxRedirects = 3;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isAceDomain(const QString &name)
{
    if (name.isEmpty() || name.size() > 253 || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar ch) {
        return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
               (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-') || ch == QLatin1Char('.');
    });
}

QString hostKey(const QUrl &url)
{
    return url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Answers by which registries say "over the limit" besides 429: 403 ("Number of allowed queries exceeded"), 422 and
// 503. (A 200 with a notice in place of the domain object is the other way.)
bool isOverLimit(int status)
{
    return status == 429 || status == 403 || status == 422 || status == 503;
}

RegistryAnswer notConfirmable(RegistryAnswer::Reason reason, const QString &detail)
{
    RegistryAnswer answer;
    answer.kind = RegistryAnswer::NotConfirmable;
    answer.reason = reason;
    answer.detail = detail;
    return answer;
}

// What a 200's body holds.
enum class Body
{
    Domain,      // a domain object
    OtherObject, // a JSON object of another kind or none: a notice, such as a quota's, in place of the domain
    Unreadable,  // not JSON, or not an object
};

// The kind of a 200's body and, for a domain object, what the registry shows of the name (readDomainObject).
Body readBody(const QByteArray &body, std::optional<RegistryAnswer> *domainOut)
{
    if (std::optional<RegistryAnswer> domain = readDomainObject(body)) {
        *domainOut = std::move(domain);
        return Body::Domain;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? Body::OtherObject : Body::Unreadable;
}

} // namespace

struct RegistryClient::Host
{
    QString key;
    double startRate = 0;
    double rate = 0;
    qint64 nextStartMs = 0;
    qint64 pausedUntilMs = 0;
    int tooManyInARow = 0;
    int answersWithout429 = 0;
    int inFlight = 0;
    std::deque<Job> waiting;
    QTimer timer;
};

// One base URL of the bootstrap and what its canary said.
struct RegistryClient::Base
{
    enum State
    {
        Unknown,   // canary not asked, or its last asking got no usable answer
        Asking,    // canary on its way
        Trusted,   // canary registered: 404s count
        Untrusted, // canary not registered: no 404 counts in this run
    };

    QUrl url;
    QString canary;
    State state = Unknown;
    // "not registered" answers waiting for the canary
    QList<std::pair<CheckId, RegistryAnswer>> held;
};

struct RegistryClient::Flight
{
    Host *host = nullptr;
    Job job;
    QNetworkReply *reply = nullptr;
    QByteArray body;
    QTimer *timeout = nullptr; // a child of the reply: it may be what aborts it, so it goes when the reply goes
    bool timedOut = false;
    std::optional<std::pair<RegistryAnswer::Reason, QString>> failure; // set when we abort the request ourselves
    QString tlsProblem;
};

RegistryClient::RegistryClient(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_network(std::make_unique<RdapNetworkManager>(options.extraCaCertificates)),
      m_userAgent(
          (kProductName + QStringLiteral("/%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision))
              .toLatin1())
{
    qRegisterMetaType<RegistryAnswer>();
    qRegisterMetaType<RegistryClient::CheckId>("RegistryClient::CheckId");
    m_clock.start();
    m_whois = std::make_unique<WhoisClient>();
    connect(m_whois.get(), &WhoisClient::checked, this, [this](WhoisClient::CheckId id, const RegistryAnswer &answer) {
        --m_pending;
        emit checked(id, answer);
    });
}

RegistryClient::~RegistryClient()
{
    cancelAll();
}

void RegistryClient::setBootstrap(const RdapBootstrap &bootstrap)
{
    m_bootstrap = bootstrap;
    const auto held = std::exchange(m_held, {});
    for (const auto &[id, domain] : held)
        dispatch(id, domain);
}

void RegistryClient::setWhoisTable(const WhoisTable &table)
{
    m_whois->setTable(table);
}

void RegistryClient::check(CheckId id, const QString &aceDomain)
{
    ++m_pending;
    if (m_bootstrap)
        dispatch(id, aceDomain);
    else
        m_held.append({id, aceDomain});
}

void RegistryClient::cancelAll()
{
    ++m_generation;
    m_pending = 0;
    m_held.clear();
    m_whois->cancelAll();
    auto flights = std::exchange(m_flights, {});
    for (auto &[reply, flight] : flights) {
        flight->timeout->stop();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    for (auto &[key, host] : m_hosts) {
        host->waiting.clear();
        host->inFlight = 0;
        host->timer.stop();
    }
    // What a canary said stays for the run; one on its way is gone with the requests.
    for (auto &[key, base] : m_bases) {
        base->held.clear();
        if (base->state == Base::Asking)
            base->state = Base::Unknown;
    }
}

int RegistryClient::inFlight() const
{
    return int(m_flights.size());
}

double RegistryClient::hostRate(const QString &hostKey) const
{
    const auto found = m_hosts.find(hostKey);
    return found == m_hosts.end() ? 0 : found->second->rate;
}

void RegistryClient::dispatch(CheckId id, const QString &aceDomain)
{
    if (!isAceDomain(aceDomain))
        return answerLater(id, RegistryAnswer::Unexpected, QStringLiteral("not a domain name in ACE form"));
    // A registry registers, and knows, registrable domains only: it has nothing to say about a subdomain.
    if (registrableDomain(aceDomain) != aceDomain)
        return answerLater(id, RegistryAnswer::NoService, QStringLiteral("not a registrable domain"));
    const QUrl baseUrl = m_bootstrap->baseUrl(aceDomain);
    if (baseUrl.isEmpty() && m_whois->serves(aceDomain))
        return m_whois->check(id, aceDomain);
    if (baseUrl.isEmpty())
        return answerLater(id, RegistryAnswer::NoService, QStringLiteral("no RDAP service for the domain"));
    // RFC 9082: the name is a path segment; an ACE name needs no escaping, but nothing else could leave the segment.
    const QUrl url = baseUrl.resolved(
        QUrl(QStringLiteral("domain/") + QString::fromLatin1(QUrl::toPercentEncoding(aceDomain)), QUrl::StrictMode));
    if (!RdapNetworkManager::isAllowedUrl(url))
        return answerLater(id, RegistryAnswer::NoService, QStringLiteral("RDAP service not over https"));
    Base &base = baseFor(baseUrl);
    // The canary goes out ahead of the base's first name, in the same host's queue.
    if (base.state == Base::Unknown)
        askCanary(base);
    Job job;
    job.id = id;
    job.base = baseUrl.toString();
    queue(url, std::move(job));
}

void RegistryClient::queue(const QUrl &url, Job job)
{
    job.url = url;
    Host &host = hostFor(url);
    host.waiting.push_back(std::move(job));
    schedule(host);
}

RegistryClient::Base &RegistryClient::baseFor(const QUrl &baseUrl)
{
    const QString key = baseUrl.toString();
    auto found = m_bases.find(key);
    if (found != m_bases.end())
        return *found->second;
    auto base = std::make_unique<Base>();
    base->url = baseUrl;
    base->canary = canaryName(*m_bootstrap, baseUrl);
    return *m_bases.emplace(key, std::move(base)).first->second;
}

void RegistryClient::askCanary(Base &base)
{
    base.state = Base::Asking;
    Job job;
    job.base = base.url.toString();
    job.canary = true;
    queue(base.url.resolved(QUrl(QStringLiteral("domain/") + QString::fromLatin1(QUrl::toPercentEncoding(base.canary)),
                                 QUrl::StrictMode)),
          std::move(job));
}

RegistryClient::Host &RegistryClient::hostFor(const QUrl &url)
{
    const QString key = hostKey(url);
    auto found = m_hosts.find(key);
    if (found != m_hosts.end())
        return *found->second;
    auto host = std::make_unique<Host>();
    host->key = key;
    host->startRate =
        m_options.hostRates.value(key, m_options.hostRates.value(url.host().toLower(), m_options.requestsPerSecond));
    host->startRate = std::max(host->startRate, kMinRate);
    host->rate = host->startRate;
    host->timer.setSingleShot(true);
    host->timer.setTimerType(Qt::PreciseTimer);
    Host *raw = host.get();
    connect(&host->timer, &QTimer::timeout, this, [this, raw] { schedule(*raw); });
    return *m_hosts.emplace(key, std::move(host)).first->second;
}

void RegistryClient::schedule(Host &host)
{
    while (host.inFlight < m_options.maxInFlightPerHost && !host.waiting.empty()) {
        const qint64 wait = std::max(host.nextStartMs, host.pausedUntilMs) - now();
        if (wait > 0) {
            if (!host.timer.isActive() || host.timer.remainingTime() > wait)
                host.timer.start(int(wait));
            return;
        }
        Job job = std::move(host.waiting.front());
        host.waiting.pop_front();
        host.nextStartMs = now() + qint64(1000.0 / host.rate);
        start(host, std::move(job));
    }
}

void RegistryClient::start(Host &host, Job job)
{
    ++job.attempts;
    QNetworkRequest request(job.url);
    request.setRawHeader("Accept", "application/rdap+json");
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // Redirects are followed here, not by Qt: the target is checked, and asked in its turn like any request to the
    // host. (Qt 6.4's UserVerifiedRedirectPolicy also ends the second redirect in a row with status 100 and no error.)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto flight = std::make_unique<Flight>();
    Flight &f = *flight;
    f.host = &host;
    f.job = std::move(job);
    f.reply = m_network->get(request);
    ++host.inFlight;

    connect(f.reply, &QNetworkReply::metaDataChanged, this, [this, &f] {
        const QVariant length = f.reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.maxBodyBytes)
            abortFlight(f, RegistryAnswer::Unexpected, QStringLiteral("body larger than allowed"));
    });
    connect(f.reply, &QNetworkReply::readyRead, this, [this, &f] { onData(f); });
    connect(f.reply, &QNetworkReply::sslErrors, this, [&f](const QList<QSslError> &errors) {
        if (!errors.isEmpty() && f.tlsProblem.isEmpty())
            f.tlsProblem = errors.first().errorString();
    });
    connect(f.reply, &QNetworkReply::finished, this, [this, &f] { onFinished(f); });
    f.timeout = new QTimer(f.reply);
    f.timeout->setSingleShot(true);
    connect(f.timeout, &QTimer::timeout, this, [&f] {
        f.timedOut = true;
        f.reply->abort();
    });
    f.timeout->start(m_options.timeoutMs);
    m_flights.emplace(f.reply, std::move(flight));
}

void RegistryClient::onData(Flight &flight)
{
    flight.body += flight.reply->readAll();
    if (flight.body.size() > m_options.maxBodyBytes)
        abortFlight(flight, RegistryAnswer::Unexpected, QStringLiteral("body larger than allowed"));
}

void RegistryClient::abortFlight(Flight &flight, RegistryAnswer::Reason reason, const QString &detail)
{
    if (!flight.failure)
        flight.failure.emplace(reason, detail);
    flight.reply->abort();
}

void RegistryClient::onFinished(Flight &flight)
{
    auto found = m_flights.find(flight.reply);
    if (found == m_flights.end())
        return;
    const std::unique_ptr<Flight> owned = std::move(found->second);
    m_flights.erase(found);
    owned->timeout->stop();
    QNetworkReply *reply = owned->reply;
    reply->disconnect(this);
    reply->deleteLater();
    Host &host = *owned->host;
    --host.inFlight;
    Job job = std::move(owned->job);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Body body = Body::Unreadable;
    std::optional<RegistryAnswer> domain;
    if (status == 200) {
        owned->body += reply->readAll();
        if (owned->body.size() <= m_options.maxBodyBytes)
            body = readBody(owned->body, &domain);
    }
    if (owned->failure) {
        settle(job, notConfirmable(owned->failure->first, owned->failure->second));
    } else if (owned->timedOut) {
        retryOrAnswer(host, std::move(job), RegistryAnswer::Unreachable, QStringLiteral("time-out"));
    } else if (isOverLimit(status)) {
        onOverLimit(host, std::move(job), reply->rawHeader("Retry-After"), QStringLiteral("HTTP %1").arg(status));
    } else if (status == 200 && body == Body::OtherObject) {
        onOverLimit(host, std::move(job), {}, QStringLiteral("HTTP 200 without a domain object"));
    } else if (status > 0) {
        host.tooManyInARow = 0;
        if (++host.answersWithout429 >= kRecoveryAnswers && host.rate < host.startRate) {
            host.rate = std::min(host.startRate, host.rate + kRecoveryShare * host.startRate);
            host.answersWithout429 = 0;
        }
        if (status == 200) {
            if (body == Body::Domain) {
                settle(job, std::move(*domain));
            } else {
                settle(job, notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("HTTP 200 without JSON object")));
            }
        } else if (status == 404) {
            RegistryAnswer answer;
            answer.kind = RegistryAnswer::NotRegistered;
            answer.reason = RegistryAnswer::NoReason;
            settle(job, answer);
        } else if (isRedirect(status)) {
            const QByteArray location = reply->rawHeader("Location");
            redirect(host, std::move(job),
                     location.isEmpty() ? QUrl() : reply->url().resolved(QUrl::fromEncoded(location)));
        } else if (status >= 500 && status <= 599) {
            retryOrAnswer(host, std::move(job), RegistryAnswer::Unexpected, QStringLiteral("HTTP %1").arg(status));
        } else {
            settle(job, notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("HTTP %1").arg(status)));
        }
    } else {
        switch (reply->error()) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
            retryOrAnswer(host, std::move(job), RegistryAnswer::Unreachable, reply->errorString());
            break;
        case QNetworkReply::SslHandshakeFailedError:
            settle(job, notConfirmable(RegistryAnswer::Unreachable,
                                       QStringLiteral("TLS: ") +
                                           (owned->tlsProblem.isEmpty() ? reply->errorString() : owned->tlsProblem)));
            break;
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::UnknownContentError:
            settle(job, notConfirmable(RegistryAnswer::Unexpected, reply->errorString()));
            break;
        default:
            settle(job, notConfirmable(RegistryAnswer::Unreachable, reply->errorString()));
            break;
        }
    }
    schedule(host);
}

void RegistryClient::redirect(Host &host, Job job, const QUrl &target)
{
    QString refused;
    if (target.isEmpty())
        refused = QStringLiteral("redirect without a target");
    else if (!target.isValid() || target.scheme() != QLatin1String("https"))
        refused = QStringLiteral("redirect to a URL other than https");
    else if (hostKey(target) != host.key)
        refused = QStringLiteral("redirect to another host");
    else if (++job.redirects > kMaxRedirects || job.attempts >= m_options.maxAttempts)
        refused = QStringLiteral("too many redirects");
    if (!refused.isEmpty())
        return settle(job, notConfirmable(RegistryAnswer::Unexpected, refused));
    job.url = target;
    host.waiting.push_front(std::move(job));
}

void RegistryClient::retryOrAnswer(Host &host, Job job, RegistryAnswer::Reason reason, const QString &detail)
{
    if (job.retried || job.attempts >= m_options.maxAttempts)
        return settle(job, notConfirmable(reason, detail));
    job.retried = true;
    host.waiting.push_front(std::move(job));
}

void RegistryClient::onOverLimit(Host &host, Job job, const QByteArray &retryAfter, const QString &detail)
{
    ++host.tooManyInARow;
    host.answersWithout429 = 0;
    // Both requests in flight may come back with 429 for the same excess: the rate goes down once per pause.
    if (host.pausedUntilMs <= now())
        host.rate = std::max(kMinRate, host.rate * kLowerFactor);
    qint64 pauseMs = retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc());
    if (pauseMs < 0)
        pauseMs = qint64(m_options.backoffMs) << std::min(host.tooManyInARow - 1, 16);
    pauseMs = std::min<qint64>(pauseMs, m_options.maxRetryAfterMs);
    host.pausedUntilMs = std::max(host.pausedUntilMs, now() + pauseMs);
    if (job.attempts >= m_options.maxAttempts)
        return settle(job, notConfirmable(RegistryAnswer::Busy, detail));
    host.waiting.push_front(std::move(job));
}

void RegistryClient::settle(const Job &job, RegistryAnswer answer)
{
    answer.checkedAt = QDateTime::currentDateTimeUtc();
    const auto found = m_bases.find(job.base);
    if (job.canary) {
        if (found != m_bases.end())
            settleCanary(*found->second, answer);
        return;
    }
    if (found == m_bases.end())
        return report(job.id, answer);
    Base &base = *found->second;
    if (answer.kind == RegistryAnswer::NotRegistered) {
        switch (base.state) {
        case Base::Trusted:
            break;
        case Base::Untrusted:
            answer = notConfirmable(RegistryAnswer::Contradictory,
                                    QStringLiteral("canary %1 not registered").arg(base.canary));
            answer.checkedAt = QDateTime::currentDateTimeUtc();
            break;
        case Base::Unknown:
            askCanary(base);
            [[fallthrough]];
        case Base::Asking:
            base.held.append({job.id, answer});
            return;
        }
    }
    report(job.id, answer);
}

void RegistryClient::settleCanary(Base &base, const RegistryAnswer &answer)
{
    if (answer.kind == RegistryAnswer::Registered)
        base.state = Base::Trusted;
    else if (answer.kind == RegistryAnswer::NotRegistered)
        base.state = Base::Untrusted;
    else
        base.state = Base::Unknown;
    RegistryAnswer instead;
    if (base.state == Base::Untrusted)
        instead =
            notConfirmable(RegistryAnswer::Contradictory, QStringLiteral("canary %1 not registered").arg(base.canary));
    else if (base.state == Base::Unknown)
        instead = notConfirmable(answer.reason, QStringLiteral("canary %1: %2").arg(base.canary, answer.detail));
    instead.checkedAt = answer.checkedAt;
    const auto held = std::exchange(base.held, {});
    const quint64 generation = m_generation;
    for (const auto &[id, heldAnswer] : held) {
        // A receiver may stop everything.
        if (generation != m_generation)
            return;
        report(id, base.state == Base::Trusted ? heldAnswer : instead);
    }
}

void RegistryClient::report(CheckId id, RegistryAnswer answer)
{
    --m_pending;
    emit checked(id, answer);
}

void RegistryClient::answerLater(CheckId id, RegistryAnswer::Reason reason, const QString &detail)
{
    RegistryAnswer answer = notConfirmable(reason, detail);
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, id, answer]() mutable {
            if (generation != m_generation)
                return;
            answer.checkedAt = QDateTime::currentDateTimeUtc();
            --m_pending;
            emit checked(id, answer);
        },
        Qt::QueuedConnection);
}
