#include "caresresolver.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

struct CaresResolver::Channel
{
    ares_channel channel = nullptr;
};

namespace {

// What the answer to one question (IPv4 or IPv6 addresses of the name) says.
struct Answer
{
    enum Kind
    {
        Failed,     // no usable answer: time-out, refused, server failure, an unknown response code, garbage
        NoSuchName, // NXDOMAIN for the name itself
        NoRecord,   // the name exists (possibly as an alias) without a record of the type asked
        Address,
    };
    Kind kind = Failed;
    QString address; // the first address of the answer, for Address
};

} // namespace

// One lookup: an IPv4 and an IPv6 question, asked at once. Owned by c-ares from the first ares_query until the last
// of the two callbacks, which always come (with ARES_ECANCELLED or ARES_EDESTRUCTION when the lookup is dropped);
// the last one deletes it.
struct CaresResolver::Query
{
    struct Part
    {
        Query *query;
        Answer answer;
    };

    CaresResolver *owner;
    LookupId id;
    quint64 generation;
    int pending = 2;
    bool dropped = false;
    Part ipv4{this, {}};
    Part ipv6{this, {}};
};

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

constexpr int kReceiveBufferBytes = 1 << 20;

bool initLibrary()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS; });
    return ok;
}

constexpr int kHeaderSize = 12;
constexpr int kNoError = 0;
constexpr int kNxDomain = 3;

// Reads the answer to one question from the response itself rather than from the status c-ares derives: c-ares
// passes a response code it does not know as success, and reports NXDOMAIN even when the answer shows the name as
// an alias of a name that does not exist.
Answer readAnswer(int type, const unsigned char *response, int length)
{
    if (!response || length < kHeaderSize)
        return {};
    const int code = response[3] & 0x0f;
    const int answers = response[6] << 8 | response[7];
    if (code == kNxDomain)
        return {answers > 0 ? Answer::NoRecord : Answer::NoSuchName, {}};
    if (code != kNoError)
        return {};
    hostent *host = nullptr;
    int status;
    QString address;
    if (type == ns_t_a) {
        ares_addrttl first{};
        int count = 1;
        status = ares_parse_a_reply(response, length, &host, &first, &count);
        if (status == ARES_SUCCESS && count > 0)
            address = AddressToText(QByteArrayView(reinterpret_cast<const char *>(&first.ipaddr), 4));
    } else {
        ares_addr6ttl first{};
        int count = 1;
        status = ares_parse_aaaa_reply(response, length, &host, &first, &count);
        if (status == ARES_SUCCESS && count > 0)
            address = AddressToText(QByteArrayView(reinterpret_cast<const char *>(&first.ip6addr), 16));
    }
    if (host)
        ares_free_hostent(host);
    if (!address.isEmpty())
        return {Answer::Address, address};
    return {status == ARES_SUCCESS || status == ARES_ENODATA ? Answer::NoRecord : Answer::Failed, {}};
}

// The verdict of both answers. An IPv4 address wins, then an IPv6 address. "No such name" for the IPv4 question
// decides unless the IPv6 answer shows the name; "no such name" for the IPv6 question alone does not, since some
// servers give it for every IPv6 question, even of names with an IPv4 address. Answers that contradict each other
// are no usable answer.
LookupResult combine(const Answer &ipv4, const Answer &ipv6)
{
    if (ipv4.kind == Answer::Address)
        return {LookupResult::Address, ipv4.address};
    if (ipv6.kind == Answer::Address)
        return {LookupResult::Address, ipv6.address};
    if (ipv4.kind == Answer::NoSuchName && ipv6.kind != Answer::NoRecord)
        return {LookupResult::NoSuchName, {}};
    if (ipv4.kind == Answer::NoRecord && ipv6.kind == Answer::NoRecord)
        return {LookupResult::NoAddress, {}};
    return {LookupResult::NoAnswer, {}};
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
    const int mask =
        ARES_OPT_FLAGS | ARES_OPT_SOCK_STATE_CB | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_SOCK_RCVBUF;
    opts.flags = ARES_FLAG_NOSEARCH;
    opts.sock_state_cb = &CaresResolver::onSocketState;
    opts.sock_state_cb_data = resolver.get();
    // Many lookups share one socket per server; their answers may arrive in a burst before the event loop reads
    // them, and the default buffer holds only a couple of hundred.
    opts.socket_receive_buffer_size = kReceiveBufferBytes;
    opts.timeout = options.timeoutMs > 0 ? options.timeoutMs : system.timeoutMs;
    opts.tries = options.tries > 0 ? options.tries : system.tries;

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

CaresResolver::Timing CaresResolver::systemTiming(const QString &resolvConf, const QString &resOptions, int servers)
{
    Timing timing{qMax(kMinDefaultTimeoutMs, kDefaultTimeoutMs / qMax(1, servers)), kDefaultTries};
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

void CaresResolver::resolveHost(LookupId id, const QString &host)
{
    // The absolute name: no search-list expansion may turn "www.x.com" into "www.x.com.localdomain".
    QByteArray name = host.toUtf8();
    if (!name.endsWith('.'))
        name += '.';
    ++m_inFlight;
    ++m_depth;
    auto *query = new Query{this, id, m_generation};
    ares_query(m_channel->channel, name.constData(), ns_c_in, ns_t_a, &CaresResolver::onAnswer, &query->ipv4);
    ares_query(m_channel->channel, name.constData(), ns_c_in, ns_t_aaaa, &CaresResolver::onAnswer, &query->ipv6);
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
    const Timing timing{opts.timeout, opts.tries};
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
    auto *part = static_cast<Query::Part *>(arg);
    Query *query = part->query;
    if (status == ARES_ECANCELLED || status == ARES_EDESTRUCTION)
        query->dropped = true;
    else
        part->answer = readAnswer(part == &query->ipv4 ? ns_t_a : ns_t_aaaa, response, length);
    if (--query->pending > 0)
        return;
    const std::unique_ptr<Query> done(query);
    CaresResolver *owner = query->owner;
    --owner->m_inFlight;
    if (!query->dropped && query->generation == owner->m_generation)
        owner->m_finished.append({query->id, query->generation, combine(query->ipv4.answer, query->ipv6.answer)});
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
