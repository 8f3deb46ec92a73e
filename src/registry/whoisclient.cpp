#include "whoisclient.h"

#include "hostname.h"

#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace {

RegistryAnswer notConfirmable(RegistryAnswer::Reason reason, const QString &detail)
{
    RegistryAnswer answer;
    answer.kind = RegistryAnswer::NotConfirmable;
    answer.reason = reason;
    answer.detail = detail;
    return answer;
}

RegistryAnswer verdict(RegistryAnswer::Kind kind)
{
    RegistryAnswer answer;
    answer.kind = kind;
    answer.reason = RegistryAnswer::NoReason;
    return answer;
}

// Words of the notices with which WHOIS servers refuse a client over its query rate ("Query rate limit exceeded",
// "too many queries", "quota exceeded", "access blocked").
bool isLimitNotice(const QString &lowerLine)
{
    static const QStringList kWords{QStringLiteral("limit"),   QStringLiteral("exceeded"), QStringLiteral("too many"),
                                    QStringLiteral("quota"),   QStringLiteral("blocked"),  QStringLiteral("try again"),
                                    QStringLiteral("throttle")};
    return std::any_of(kWords.cbegin(), kWords.cend(), [&](const QString &word) { return lowerLine.contains(word); });
}

} // namespace

struct WhoisClient::Server
{
    QString key;
    WhoisRow row; // the first row naming the server: its canary is asked
    enum Canary
    {
        NotAsked,
        Asking,
        Confirmed,
        Denied,
    } canary = NotAsked;
    std::deque<Job> waiting;
    qint64 nextStartMs = 0;
    qint64 pausedUntilMs = 0;
    int failuresInARow = 0;
    std::optional<RegistryAnswer> givenUp; // the answer for every name once the server failed too often
    QTimer timer;                          // the next start
    // The query under way.
    QTcpSocket *socket = nullptr;
    Job current;
    QByteArray answer;
    QTimer timeout;
};

WhoisClient::WhoisClient(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    qRegisterMetaType<RegistryAnswer>();
    qRegisterMetaType<WhoisClient::CheckId>("WhoisClient::CheckId");
    m_clock.start();
}

WhoisClient::~WhoisClient()
{
    cancelAll();
}

int WhoisClient::inFlight() const
{
    return int(std::count_if(m_servers.cbegin(), m_servers.cend(),
                             [](const auto &entry) { return entry.second->socket != nullptr; }));
}

void WhoisClient::check(CheckId id, const QString &aceDomain)
{
    ++m_pending;
    if (!isValidHostName(aceDomain))
        return answerLater(id, RegistryAnswer::Unexpected, QStringLiteral("not a domain name in ACE form"));
    const WhoisRow *row = m_table.rowFor(aceDomain);
    if (!row)
        return answerLater(id, RegistryAnswer::NoService, QStringLiteral("no WHOIS service for the domain"));
    Server &server = serverFor(*row);
    if (server.canary == Server::Denied)
        return answerLater(id, RegistryAnswer::Contradictory, QStringLiteral("canary not registered"));
    if (server.givenUp)
        return answerLater(id, server.givenUp->reason, server.givenUp->detail);
    server.waiting.push_back(Job{id, aceDomain, *row, false});
    schedule(server);
}

void WhoisClient::cancelAll()
{
    ++m_generation;
    m_pending = 0;
    for (auto &[key, server] : m_servers) {
        server->timer.stop();
        server->timeout.stop();
        server->waiting.clear();
        if (server->socket) {
            server->socket->disconnect(this);
            server->socket->abort();
            server->socket->deleteLater();
            server->socket = nullptr;
        }
        // A new run asks the canary again; the pace and a pause stay, so that it does not start in a burst.
        server->canary = Server::NotAsked;
        server->givenUp.reset();
        server->failuresInARow = 0;
    }
}

WhoisClient::Server &WhoisClient::serverFor(const WhoisRow &row)
{
    const QString key = row.serverKey();
    auto found = m_servers.find(key);
    if (found != m_servers.end())
        return *found->second;
    auto server = std::make_unique<Server>();
    server->key = key;
    server->row = row;
    server->timer.setSingleShot(true);
    server->timer.setTimerType(Qt::PreciseTimer);
    server->timeout.setSingleShot(true);
    Server *raw = server.get();
    connect(&server->timer, &QTimer::timeout, this, [this, raw] { schedule(*raw); });
    connect(&server->timeout, &QTimer::timeout, this,
            [this, raw] { finish(*raw, notConfirmable(RegistryAnswer::Unreachable, QStringLiteral("time-out"))); });
    return *m_servers.emplace(key, std::move(server)).first->second;
}

void WhoisClient::schedule(Server &server)
{
    if (server.socket || server.waiting.empty())
        return;
    const qint64 wait = std::max(server.nextStartMs, server.pausedUntilMs) - now();
    if (wait > 0) {
        if (!server.timer.isActive() || server.timer.remainingTime() > wait)
            server.timer.start(int(wait));
        return;
    }
    Job job;
    if (server.canary == Server::NotAsked) {
        server.canary = Server::Asking;
        job = Job{0, server.row.canary, server.row, true};
    } else {
        job = std::move(server.waiting.front());
        server.waiting.pop_front();
    }
    server.nextStartMs = now() + qint64(1000.0 / job.row.pace);
    start(server, std::move(job));
}

void WhoisClient::start(Server &server, Job job)
{
    server.current = std::move(job);
    server.answer.clear();
    auto *socket = new QTcpSocket(this);
    server.socket = socket;
    Server *raw = &server;
    connect(socket, &QTcpSocket::connected, this, [raw] {
        // RFC 3912: the query, then CRLF; the server answers and closes the connection.
        raw->socket->write(raw->current.name.toLatin1() + "\r\n");
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onData(*raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw, socket] {
        if (raw->socket == socket)
            finish(*raw, std::nullopt);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, raw, socket](QAbstractSocket::SocketError error) {
        if (raw->socket != socket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError)
            finish(*raw, std::nullopt);
        else
            finish(*raw, notConfirmable(RegistryAnswer::Unreachable, socket->errorString()));
    });
    server.timeout.start(m_options.timeoutMs);
    socket->connectToHost(server.current.row.host, server.current.row.port);
}

void WhoisClient::onData(Server &server)
{
    server.answer += server.socket->read(m_options.maxAnswerBytes + 1 - server.answer.size());
    if (server.answer.size() > m_options.maxAnswerBytes)
        finish(server, notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("answer larger than allowed")));
}

void WhoisClient::finish(Server &server, std::optional<RegistryAnswer> failure)
{
    QTcpSocket *socket = std::exchange(server.socket, nullptr);
    if (!socket)
        return;
    server.timeout.stop();
    if (!failure && server.answer.size() <= m_options.maxAnswerBytes)
        server.answer += socket->read(m_options.maxAnswerBytes + 1 - server.answer.size());
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    const Job job = std::move(server.current);
    RegistryAnswer answer;
    if (failure)
        answer = *failure;
    else if (server.answer.size() > m_options.maxAnswerBytes)
        answer = notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("answer larger than allowed"));
    else
        answer = readAnswer(job.row, server.answer);
    server.answer.clear();

    if (job.canary)
        return onCanaryAnswer(server, answer);
    if (answer.kind == RegistryAnswer::NotRegistered && server.canary != Server::Confirmed)
        answer = notConfirmable(RegistryAnswer::Contradictory, QStringLiteral("canary not confirmed"));
    const bool failed = answer.reason == RegistryAnswer::Busy || answer.reason == RegistryAnswer::Unreachable;
    if (answer.kind != RegistryAnswer::NotConfirmable)
        server.failuresInARow = 0;
    else if (failed)
        pause(server);
    // The state is settled before the answer goes out: a receiver may check more names or stop everything.
    const quint64 generation = m_generation;
    settle(job.id, answer);
    if (generation != m_generation)
        return;
    if (failed)
        giveUpIfDue(server, answer);
    schedule(server);
}

void WhoisClient::onCanaryAnswer(Server &server, const RegistryAnswer &answer)
{
    switch (answer.kind) {
    case RegistryAnswer::Registered:
        server.canary = Server::Confirmed;
        server.failuresInARow = 0;
        break;
    case RegistryAnswer::NotRegistered:
        server.canary = Server::Denied;
        answerWaiting(server, notConfirmable(RegistryAnswer::Contradictory, QStringLiteral("canary not registered")));
        break;
    case RegistryAnswer::NotConfirmable:
        // Asked again before the next name, unless the server has failed too often by now; only a refusal, a limit or
        // silence calls for a pause, but every unusable answer of the canary counts as a failure.
        server.canary = Server::NotAsked;
        if (answer.reason == RegistryAnswer::Busy || answer.reason == RegistryAnswer::Unreachable)
            pause(server);
        else
            ++server.failuresInARow;
        if (!giveUpIfDue(server, answer))
            schedule(server);
        return;
    }
    if (server.canary == Server::Confirmed)
        schedule(server);
}

void WhoisClient::pause(Server &server)
{
    ++server.failuresInARow;
    const qint64 pause = std::min<qint64>(qint64(m_options.backoffMs) << std::min(server.failuresInARow - 1, 16),
                                          m_options.maxBackoffMs);
    server.pausedUntilMs = std::max(server.pausedUntilMs, now() + pause);
}

bool WhoisClient::giveUpIfDue(Server &server, const RegistryAnswer &answer)
{
    if (server.failuresInARow < m_options.maxFailuresInARow)
        return false;
    server.givenUp = notConfirmable(answer.reason, answer.detail);
    answerWaiting(server, *server.givenUp);
    return true;
}

void WhoisClient::answerWaiting(Server &server, const RegistryAnswer &answer)
{
    server.timer.stop();
    const std::deque<Job> waiting = std::exchange(server.waiting, {});
    const quint64 generation = m_generation;
    for (const Job &job : waiting) {
        if (generation != m_generation)
            return; // stopped by a receiver meanwhile
        settle(job.id, answer);
    }
}

RegistryAnswer WhoisClient::readAnswer(const WhoisRow &row, const QByteArray &answer)
{
    if (answer.isEmpty())
        return notConfirmable(RegistryAnswer::Unreachable, QStringLiteral("connection closed without an answer"));
    const QStringList lines = QString::fromUtf8(answer).split(QLatin1Char('\n'));
    bool notRegistered = false;
    bool registered = false;
    bool limited = false;
    for (const QString &raw : lines) {
        const QString line = raw.simplified();
        notRegistered = notRegistered || line.startsWith(row.notRegisteredText);
        registered = registered || line.startsWith(row.registeredText);
        if (row.protocol == WhoisRow::Das) {
            // DNS Belgium's return codes: -2 excessive querying, -3 address blocked.
            limited = limited || line == QLatin1String("RC: -2") || line == QLatin1String("RC: -3");
        } else {
            limited = limited || isLimitNotice(line.toLower());
        }
    }
    if (notRegistered && !registered)
        return verdict(RegistryAnswer::NotRegistered);
    if (registered && !notRegistered)
        return verdict(RegistryAnswer::Registered);
    if (notRegistered)
        return notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("answer with both texts"));
    if (limited)
        return notConfirmable(RegistryAnswer::Busy, QStringLiteral("limit notice"));
    return notConfirmable(RegistryAnswer::Unexpected, QStringLiteral("answer without a known text"));
}

void WhoisClient::settle(CheckId id, RegistryAnswer answer)
{
    answer.checkedAt = QDateTime::currentDateTimeUtc();
    --m_pending;
    emit checked(id, answer);
}

void WhoisClient::answerLater(CheckId id, RegistryAnswer::Reason reason, const QString &detail)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, id, answer = notConfirmable(reason, detail)] {
            if (generation == m_generation)
                settle(id, answer);
        },
        Qt::QueuedConnection);
}
