#include "caresresolver.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <ares.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>

struct CaresResolver::Channel
{
    ares_channel channel = nullptr;
};

// Owned by c-ares from ares_getaddrinfo until its callback, which always comes (with ARES_ECANCELLED or
// ARES_EDESTRUCTION when the lookup is dropped) and deletes it.
struct CaresResolver::Query
{
    CaresResolver *owner;
    LookupId id;
    quint64 generation;
};

namespace {

// The time-out and the number of tries that resolv.conf's "options" line and RES_OPTIONS set, as the system's own
// resolver reads them ("timeout:" in seconds, "attempts:"); 0 where nothing is set. c-ares 1.18 itself only knows
// its own spellings of these options, so they are applied explicitly.
void ConfiguredResolverOptions(int *timeoutMs, int *tries)
{
    *timeoutMs = 0;
    *tries = 0;
    QStringList optionLines;
    QFile conf(QStringLiteral("/etc/resolv.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromLocal8Bit(conf.readLine()).simplified();
            if (line.startsWith(QLatin1String("options ")))
                optionLines.append(line.mid(8));
        }
    }
    optionLines.append(qEnvironmentVariable("RES_OPTIONS"));
    for (const QString &line : std::as_const(optionLines)) {
        for (const QString &option : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            if (option.startsWith(QLatin1String("timeout:"))) {
                const int seconds = option.mid(8).toInt(&ok);
                if (ok && seconds > 0)
                    *timeoutMs = qMin(seconds, 30) * 1000;
            } else if (option.startsWith(QLatin1String("attempts:"))) {
                const int attempts = option.mid(9).toInt(&ok);
                if (ok && attempts > 0)
                    *tries = qMin(attempts, 5);
            }
        }
    }
}

constexpr int kReceiveBufferBytes = 1 << 20;

bool InitLibrary()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS; });
    return ok;
}

LookupResult ResultFor(int status, const ares_addrinfo *info)
{
    switch (status) {
    case ARES_SUCCESS:
        break;
    case ARES_ENOTFOUND:
        return {LookupResult::NoSuchName, {}};
    case ARES_ENODATA:
        return {LookupResult::NoAddress, {}};
    default:
        return {LookupResult::NoAnswer, {}};
    }
    const ares_addrinfo_node *v6 = nullptr;
    for (const ares_addrinfo_node *node = info ? info->nodes : nullptr; node; node = node->ai_next) {
        if (node->ai_family == AF_INET && node->ai_addr) {
            const auto *sin = reinterpret_cast<const sockaddr_in *>(node->ai_addr);
            return {LookupResult::Address,
                    AddressToText(QByteArrayView(reinterpret_cast<const char *>(&sin->sin_addr), 4))};
        }
        if (node->ai_family == AF_INET6 && node->ai_addr && !v6)
            v6 = node;
    }
    if (v6) {
        const auto *sin6 = reinterpret_cast<const sockaddr_in6 *>(v6->ai_addr);
        return {LookupResult::Address,
                AddressToText(QByteArrayView(reinterpret_cast<const char *>(&sin6->sin6_addr), 16))};
    }
    return {LookupResult::NoAddress, {}};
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

std::unique_ptr<CaresResolver> CaresResolver::Create(const Options &options, QString *error)
{
    if (!InitLibrary()) {
        if (error)
            *error = QStringLiteral("Die Namensauflösung (c-ares) ließ sich nicht starten.");
        return nullptr;
    }
    std::unique_ptr<CaresResolver> resolver(new CaresResolver);

    int confTimeoutMs = 0;
    int confTries = 0;
    ConfiguredResolverOptions(&confTimeoutMs, &confTries);

    ares_options opts{};
    const int mask = ARES_OPT_FLAGS | ARES_OPT_SOCK_STATE_CB | ARES_OPT_LOOKUPS | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES |
                     ARES_OPT_SOCK_RCVBUF;
    opts.flags = ARES_FLAG_NOSEARCH;
    opts.sock_state_cb = &CaresResolver::onSocketState;
    opts.sock_state_cb_data = resolver.get();
    // DNS only: the hosts file says nothing about whether a name is registered.
    char lookups[] = "b";
    opts.lookups = lookups;
    // Many lookups share one socket per server; their answers may arrive in a burst before the event loop reads
    // them, and the default buffer holds only a couple of hundred.
    opts.socket_receive_buffer_size = kReceiveBufferBytes;
    opts.timeout = options.timeoutMs > 0 ? options.timeoutMs : confTimeoutMs > 0 ? confTimeoutMs : kDefaultTimeoutMs;
    opts.tries = options.tries > 0 ? options.tries : confTries > 0 ? confTries : kDefaultTries;

    const int status = ares_init_options(&resolver->m_channel->channel, &opts, mask);
    if (status != ARES_SUCCESS) {
        resolver->m_channel->channel = nullptr;
        if (error)
            *error = QStringLiteral("Die Namensauflösung ließ sich nicht einrichten: %1")
                         .arg(QString::fromUtf8(ares_strerror(status)));
        return nullptr;
    }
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

void CaresResolver::ResolveHost(LookupId id, const QString &host)
{
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    // No sorting: c-ares would connect sockets to the addresses found to rank them.
    hints.ai_flags = ARES_AI_NOSORT;
    // The absolute name: no search-list expansion may turn "www.x.com" into "www.x.com.localdomain".
    QByteArray name = host.toUtf8();
    if (!name.endsWith('.'))
        name += '.';
    ++m_inFlight;
    ++m_depth;
    ares_getaddrinfo(m_channel->channel, name.constData(), nullptr, &hints, &CaresResolver::onAddrInfo,
                     new Query{this, id, m_generation});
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

void CaresResolver::onSocketState(void *data, int fd, int readable, int writable)
{
    static_cast<CaresResolver *>(data)->updateSocket(fd, readable != 0, writable != 0);
}

void CaresResolver::onAddrInfo(void *arg, int status, int timeouts, ares_addrinfo *result)
{
    Q_UNUSED(timeouts);
    std::unique_ptr<Query> query(static_cast<Query *>(arg));
    CaresResolver *owner = query->owner;
    --owner->m_inFlight;
    if (status != ARES_ECANCELLED && status != ARES_EDESTRUCTION && query->generation == owner->m_generation)
        owner->m_finished.append({query->id, query->generation, ResultFor(status, result)});
    if (result)
        ares_freeaddrinfo(result);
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

bool ParseDnsServers(const QString &text, QString *caresServers, QString *error)
{
    QStringList out;
    const auto fail = [&](const QString &item) {
        if (error)
            *error = QStringLiteral("Ungültige DNS-Server-Angabe '%1': erwartet ADRESSE[:PORT], mehrere durch Komma "
                                    "getrennt (IPv6 mit Port in eckigen Klammern: [::1]:53).")
                         .arg(item);
        return false;
    };
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        QString address;
        QString port;
        bool v6 = false;
        if (item.startsWith(QLatin1Char('['))) {
            const qsizetype close = item.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(item);
            address = item.mid(1, close - 1);
            const QString rest = item.mid(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(QLatin1Char(':')))
                    return fail(item);
                port = rest.mid(1);
                if (port.isEmpty())
                    return fail(item);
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
                if (port.isEmpty())
                    return fail(item);
            }
        }
        unsigned char buffer[16];
        if (address.isEmpty() || inet_pton(v6 ? AF_INET6 : AF_INET, address.toLatin1().constData(), buffer) != 1)
            return fail(item);
        int portNumber = 53;
        if (!port.isEmpty()) {
            bool ok = false;
            portNumber = port.toInt(&ok);
            if (!ok || portNumber < 1 || portNumber > 65535 || port.startsWith(QLatin1Char('+')))
                return fail(item);
        }
        out.append(v6 ? QStringLiteral("[%1]:%2").arg(address).arg(portNumber)
                      : QStringLiteral("%1:%2").arg(address).arg(portNumber));
    }
    if (caresServers)
        *caresServers = out.join(QLatin1Char(','));
    return true;
}

std::unique_ptr<Resolver> CreateSystemResolver(const QString &servers, QString *error)
{
    CaresResolver::Options options;
    const QString given = servers.isEmpty() ? qEnvironmentVariable("DOMFALKE_DNS_SERVER") : servers;
    if (!given.trimmed().isEmpty() && !ParseDnsServers(given, &options.servers, error))
        return nullptr;
    return CaresResolver::Create(options, error);
}
