#include "caresresolver.h"

#include "dnsanswer.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

struct CaresResolver::Channel
{
    ares_channel channel = nullptr;
};

// One question, owned by c-ares from ares_query until its callback, which always comes (with ARES_ECANCELLED or
// ARES_EDESTRUCTION when the question is dropped) and deletes it.
struct CaresResolver::Query
{
    CaresResolver *owner;
    LookupId id;
    quint64 generation;
    QueryType type;
    quint64 repliesBefore; // datagrams received from any server when the question went out
};

namespace {

// Many questions share one socket per server; their answers may arrive in a burst before the event loop reads
// them, and the default buffer holds only a couple of hundred.
constexpr int kReceiveBufferBytes = 1 << 20;

// The socket calls c-ares makes, passed straight to the system, but for counting what comes back. c-ares 1.18
// reports a server failure or a refusal, once every server has given one, as ARES_ECONNREFUSED, exactly as it reports
// a port nobody listens on: only whether any datagram arrived meanwhile tells a failing server from a silent one.
// With its own socket functions c-ares leaves the sockets as they are made, so they are made as c-ares would make
// them: non-blocking (the event loop must never wait in a read), closed on exec, with a large receive buffer, and
// without Nagle's delay for TCP.
ares_socket_t openSocket(int family, int type, int protocol, void *)
{
    const int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return ARES_SOCKET_BAD;
    if (type == SOCK_DGRAM) {
        const int size = kReceiveBufferBytes;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    } else if (type == SOCK_STREAM) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

int closeSocket(ares_socket_t fd, void *)
{
    return ::close(fd);
}

int connectSocket(ares_socket_t fd, const sockaddr *address, ares_socklen_t length, void *)
{
    return ::connect(fd, address, length);
}

ares_ssize_t receiveFrom(ares_socket_t fd, void *buffer, size_t size, int flags, sockaddr *from,
                         ares_socklen_t *fromLength, void *data)
{
    const ares_ssize_t got = ::recvfrom(fd, buffer, size, flags, from, fromLength);
    if (got > 0)
        ++*static_cast<quint64 *>(data);
    return got;
}

ares_ssize_t sendVector(ares_socket_t fd, const iovec *vector, int count, void *)
{
    return ::writev(fd, vector, count);
}

constexpr ares_socket_functions kSocketFunctions{openSocket, closeSocket, connectSocket, receiveFrom, sendVector};

} // namespace

namespace {

// The "options" of a resolv.conf text and of RES_OPTIONS (which comes later and wins), option by option.
QStringList resolverOptions(const QString &resolvConf, const QString &resOptions)
{
    QStringList options;
    for (const QString &raw : resolvConf.split(QLatin1Char('\n'))) {
        const QString line = raw.simplified();
        if (line.startsWith(QLatin1String("options ")))
            options += line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    options += resOptions.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return options;
}

// The name servers a resolv.conf text lists; c-ares asks 127.0.0.1 when there is none.
int nameServerCount(const QString &resolvConf)
{
    int count = 0;
    for (const QString &raw : resolvConf.split(QLatin1Char('\n')))
        count += raw.simplified().startsWith(QLatin1String("nameserver ")) ? 1 : 0;
    return qMax(1, count);
}

bool initLibrary()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS; });
    return ok;
}

} // namespace

CaresResolver::CaresResolver(QObject *parent) : Resolver(parent), m_channel(std::make_unique<Channel>())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { process(ARES_SOCKET_BAD, ARES_SOCKET_BAD); });
    m_deliver.setSingleShot(true);
    m_deliver.setInterval(0);
    connect(&m_deliver, &QTimer::timeout, this, &CaresResolver::emitFinished);
}

std::unique_ptr<CaresResolver> CaresResolver::create(const Options &options, QString *error)
{
    if (!initLibrary()) {
        if (error)
            *error = QStringLiteral("Die Namensauflösung (c-ares) ließ sich nicht starten.");
        return nullptr;
    }
    std::unique_ptr<CaresResolver> resolver(new CaresResolver);

    QString resolvConf;
    QFile conf(QStringLiteral("/etc/resolv.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text))
        resolvConf = QString::fromLocal8Bit(conf.readAll());
    const int servers = options.servers.isEmpty() ? nameServerCount(resolvConf) : int(options.servers.count(',')) + 1;
    const Timing system = systemTiming(resolvConf, qEnvironmentVariable("RES_OPTIONS"), servers);

    ares_options opts{};
    const int mask = ARES_OPT_FLAGS | ARES_OPT_SOCK_STATE_CB | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES;
    opts.flags = ARES_FLAG_NOSEARCH;
    opts.sock_state_cb = &CaresResolver::onSocketState;
    opts.sock_state_cb_data = resolver.get();
    opts.timeout = options.timeoutMs > 0 ? options.timeoutMs : system.timeoutMs;
    // One round over the servers per question; the caller asks again (see the class comment).
    opts.tries = 1;
    resolver->m_tries = options.tries > 0 ? options.tries : system.tries;

    const int status = ares_init_options(&resolver->m_channel->channel, &opts, mask);
    if (status != ARES_SUCCESS) {
        resolver->m_channel->channel = nullptr;
        if (error)
            *error = QStringLiteral("Die Namensauflösung ließ sich nicht einrichten: %1")
                         .arg(QString::fromUtf8(ares_strerror(status)));
        return nullptr;
    }
    ares_set_socket_functions(resolver->m_channel->channel, &kSocketFunctions, &resolver->m_replies);
    if (!options.servers.isEmpty()) {
        const int set = ares_set_servers_ports_csv(resolver->m_channel->channel, options.servers.toUtf8().constData());
        if (set != ARES_SUCCESS) {
            if (error)
                *error = QStringLiteral("Die DNS-Server '%1' lassen sich nicht verwenden: %2")
                             .arg(options.servers, QString::fromUtf8(ares_strerror(set)));
            return nullptr;
        }
    }
    return resolver;
}

CaresResolver::Timing CaresResolver::systemTiming(const QString &resolvConf, const QString &resOptions, int servers)
{
    Timing timing{qMax(kMinDefaultTimeoutMs, kDefaultTimeoutMs / qMax(1, servers)), Resolver::kDefaultTries};
    // As the system's resolver reads them: "timeout:" in seconds, at most 30 (0 counts as 1), "attempts:" at most 5.
    // c-ares 1.18 itself only knows its own spellings of these options.
    for (const QString &option : resolverOptions(resolvConf, resOptions)) {
        bool ok = false;
        if (option.startsWith(QLatin1String("timeout:"))) {
            const int seconds = option.mid(8).toInt(&ok);
            if (ok && seconds >= 0)
                timing.timeoutMs = qBound(1, seconds, 30) * 1000;
        } else if (option.startsWith(QLatin1String("attempts:"))) {
            const int attempts = option.mid(9).toInt(&ok);
            if (ok && attempts > 0)
                timing.tries = qMin(attempts, 5);
        }
    }
    return timing;
}

CaresResolver::~CaresResolver()
{
    ++m_generation;
    if (m_channel->channel) {
        // Fires the callback of every outstanding query (ARES_EDESTRUCTION), which frees it, and closes the
        // sockets through the socket-state callback.
        ares_destroy(m_channel->channel);
        m_channel->channel = nullptr;
    }
    for (auto it = m_notifiers.cbegin(); it != m_notifiers.cend(); ++it) {
        delete it->first;
        delete it->second;
    }
}

void CaresResolver::resolveHost(LookupId id, const QString &host, QueryType type)
{
    // The absolute name: no search-list expansion may turn "www.x.com" into "www.x.com.localdomain".
    QByteArray name = host.toUtf8();
    if (!name.endsWith('.'))
        name += '.';
    ++m_inFlight;
    ++m_depth;
    auto *query = new Query{this, id, m_generation, type, m_replies};
    ares_query(m_channel->channel, name.constData(), ns_c_in, type == QueryType::A ? ns_t_a : ns_t_aaaa,
               &CaresResolver::onAnswer, query);
    --m_depth;
    // A result that came back at once is reported on the next turn of the event loop, never from in here.
    if (!m_finished.isEmpty())
        m_deliver.start();
    armTimer();
}

void CaresResolver::cancelAll()
{
    ++m_generation;
    m_finished.clear();
    ++m_depth;
    ares_cancel(m_channel->channel);
    --m_depth;
    m_finished.clear();
    armTimer();
}

int CaresResolver::inFlight() const
{
    return m_inFlight;
}

CaresResolver::Timing CaresResolver::timing() const
{
    ares_options opts{};
    int mask = 0;
    if (ares_save_options(m_channel->channel, &opts, &mask) != ARES_SUCCESS)
        return {0, 0};
    const Timing timing{opts.timeout, m_tries};
    ares_destroy_options(&opts);
    return timing;
}

void CaresResolver::onSocketState(void *data, int fd, int readable, int writable)
{
    static_cast<CaresResolver *>(data)->updateSocket(fd, readable != 0, writable != 0);
}

void CaresResolver::onAnswer(void *arg, int status, int timeouts, unsigned char *response, int length)
{
    Q_UNUSED(timeouts);
    const std::unique_ptr<Query> query(static_cast<Query *>(arg));
    CaresResolver *owner = query->owner;
    --owner->m_inFlight;
    if (status == ARES_ECANCELLED || status == ARES_EDESTRUCTION || query->generation != owner->m_generation)
        return;
    LookupResult result;
    if (status == ARES_ETIMEOUT || (status == ARES_ECONNREFUSED && owner->m_replies == query->repliesBefore))
        result.kind = LookupResult::TimedOut; // no reply at all
    else
        result = readDnsAnswer(query->type, response, length);
    owner->m_finished.append({query->id, query->generation, result});
}

void CaresResolver::updateSocket(int fd, bool readable, bool writable)
{
    auto it = m_notifiers.find(fd);
    if (it == m_notifiers.end()) {
        if (!readable && !writable)
            return;
        auto *read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto *write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(read, &QSocketNotifier::activated, this, [this, fd] { process(fd, ARES_SOCKET_BAD); });
        connect(write, &QSocketNotifier::activated, this, [this, fd] { process(ARES_SOCKET_BAD, fd); });
        it = m_notifiers.insert(fd, {read, write});
    }
    it->first->setEnabled(readable);
    it->second->setEnabled(writable);
    if (!readable && !writable) {
        // The socket is being closed; its number may come back at once for a new socket. The notifiers may be
        // the very ones whose signal is being handled, so they go on the next turn.
        it->first->deleteLater();
        it->second->deleteLater();
        m_notifiers.erase(it);
    }
}

void CaresResolver::process(int readFd, int writeFd)
{
    ++m_depth;
    ares_process_fd(m_channel->channel, ares_socket_t(readFd), ares_socket_t(writeFd));
    --m_depth;
    armTimer();
    if (m_depth == 0)
        emitFinished();
}

void CaresResolver::emitFinished()
{
    m_deliver.stop();
    QList<Finished> batch;
    batch.swap(m_finished);
    for (const Finished &done : std::as_const(batch)) {
        // A receiver may cancel everything: the rest of the batch is then dropped.
        if (done.generation == m_generation)
            emit lookupFinished(done.id, done.result);
    }
}

void CaresResolver::armTimer()
{
    timeval tv{};
    if (!ares_timeout(m_channel->channel, nullptr, &tv)) {
        m_timer.stop();
        return;
    }

    m_timer.start(int(tv.tv_sec * 1000 + (tv.tv_usec + 999) / 1000));
}

bool parseDnsServers(const QString &text, QString *caresServers, QString *error, const QString &source)
{
    QStringList out;
    const auto fail = [&](const QString &culprit, const QString &reason) {
        if (error)
            *error = QStringLiteral("Ungültige DNS-Server-Angabe '%1'%2: %3")
                         .arg(culprit, source.isEmpty() ? QString() : QStringLiteral(" in ") + source, reason);
        return false;
    };
    const QString form = QStringLiteral("erwartet ADRESSE[:PORT] mit einer IPv4- oder IPv6-Adresse, mehrere durch "
                                        "Komma getrennt (IPv6 mit Port in eckigen Klammern: [::1]:53).");
    const QString portRange = QStringLiteral("der Port muss eine Zahl von 1 bis 65535 sein.");
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            return fail(text, QStringLiteral("leerer Eintrag."));
        QString address;
        QString port;
        bool hasPort = false;
        bool v6 = false;
        if (item.startsWith(QLatin1Char('['))) {
            const qsizetype close = item.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(item, form);
            address = item.mid(1, close - 1);
            const QString rest = item.mid(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(QLatin1Char(':')))
                    return fail(item, form);
                port = rest.mid(1);
                hasPort = true;
            }
            v6 = true;
        } else if (item.count(QLatin1Char(':')) > 1) {
            address = item; // a bare IPv6 address, without port
            v6 = true;
        } else {
            const qsizetype colon = item.indexOf(QLatin1Char(':'));
            address = colon < 0 ? item : item.left(colon);
            if (colon >= 0) {
                port = item.mid(colon + 1);
                hasPort = true;
            }
        }
        unsigned char buffer[16];
        if (address.isEmpty() || inet_pton(v6 ? AF_INET6 : AF_INET, address.toLatin1().constData(), buffer) != 1)
            return fail(item, form);
        int portNumber = 53;
        if (hasPort) {
            bool ok = false;
            portNumber = port.toInt(&ok);
            const bool digitsOnly = !port.isEmpty() && std::all_of(port.cbegin(), port.cend(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
            if (!digitsOnly || !ok || portNumber < 1 || portNumber > 65535)
                return fail(item, portRange);
        }
        out.append(v6 ? QStringLiteral("[%1]:%2").arg(address).arg(portNumber)
                      : QStringLiteral("%1:%2").arg(address).arg(portNumber));
    }
    if (caresServers)
        *caresServers = out.join(QLatin1Char(','));
    return true;
}

std::unique_ptr<Resolver> createSystemResolver(const QString &servers, QString *error)
{
    CaresResolver::Options options;
    const bool fromEnvironment = servers.isEmpty();
    const QString given = fromEnvironment ? qEnvironmentVariable(kDnsServerVariable) : servers;
    if (!given.trimmed().isEmpty() &&
        !parseDnsServers(given, &options.servers, error,
                         fromEnvironment ? QString::fromLatin1(kDnsServerVariable) : QString()))
        return nullptr;
    return CaresResolver::create(options, error);
}
