// A UDP DNS proxy that delays every answer: each query is forwarded to the upstream server at once, and its answer
// goes back to the client `delay` milliseconds after the query arrived (or at once, if the upstream was slower).
// Nothing limits how many queries are in flight. Used to give a loopback DNS server the latency of a real one, and
// (delay 0) to count the questions a client asks.
//
//   delayproxy LISTEN_ADDR:PORT UPSTREAM_ADDR:PORT DELAY_MS [--rate N [--drop]] [--log FILE]
//
// --rate N: serves at most N questions per second (a token bucket holding one second's worth); a question above that
// is answered SERVFAIL at once, or with --drop not at all, as busy resolvers do. --log FILE: one line per question
// as it arrives and per answer as it goes back: "SECONDS q|a|l QNAME QTYPE [RCODE]" (q: asked, a: answered, l: turned
// away by the rate), SECONDS on the monotonic clock (as Python's time.monotonic()).
//
// Runs until SIGINT or SIGTERM, then prints its counters to stderr. Plain POSIX, one thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <queue>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool parseAddress(const std::string &text, sockaddr_in *address)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    *address = {};
    address->sin_family = AF_INET;
    address->sin_port = htons(std::uint16_t(std::atoi(text.c_str() + colon + 1)));
    return inet_pton(AF_INET, text.substr(0, colon).c_str(), &address->sin_addr) == 1;
}

void setBuffers(int fd)
{
    const int size = 8 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// "QNAME QTYPE" of a packet's first question, for the log.
std::string questionText(const unsigned char *packet, std::size_t size)
{
    std::string name;
    std::size_t at = 12;
    while (at < size && packet[at] != 0 && packet[at] < 64) {
        const std::size_t length = packet[at];
        if (at + 1 + length > size)
            return "?";
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char *>(packet + at + 1), length);
        at += length + 1;
    }
    if (at + 3 > size)
        return "?";
    const int type = packet[at + 1] << 8 | packet[at + 2];
    return (name.empty() ? std::string(".") : name) + (type == 1    ? " A"
                                                       : type == 28 ? " AAAA"
                                                                    : " " + std::to_string(type));
}

struct Slot
{
    sockaddr_in client{};
    std::uint16_t clientId = 0;
    std::int64_t arrivalNs = 0;
    bool used = false;
};

struct Held
{
    std::int64_t releaseNs;
    sockaddr_in client;
    std::vector<unsigned char> packet;
    bool operator>(const Held &other) const { return releaseNs > other.releaseNs; }
};

} // namespace

int main(int argc, char **argv)
{
    sockaddr_in listenAddress{};
    sockaddr_in upstreamAddress{};
    double rate = 0;
    bool drop = false;
    FILE *log = nullptr;
    bool wrong = argc < 4 || !parseAddress(argv[1], &listenAddress) || !parseAddress(argv[2], &upstreamAddress);
    for (int i = 4; i < argc && !wrong; ++i) {
        const std::string option = argv[i];
        if (option == "--rate" && i + 1 < argc)
            rate = std::atof(argv[++i]);
        else if (option == "--drop")
            drop = true;
        else if (option == "--log" && i + 1 < argc)
            wrong = !(log = std::fopen(argv[++i], "w"));
        else
            wrong = true;
    }
    if (wrong) {
        std::fprintf(
            stderr,
            "usage: delayproxy LISTEN_ADDR:PORT UPSTREAM_ADDR:PORT DELAY_MS [--rate N [--drop]] [--log FILE]\n");
        return 2;
    }
    const std::int64_t delayNs = std::int64_t(std::atof(argv[3]) * 1e6);
    const auto logLine = [log](std::int64_t atNs, char what, const unsigned char *packet, std::size_t size) {
        if (!log)
            return;
        std::fprintf(log, "%.6f %c %s", double(atNs) / 1e9, what, questionText(packet, size).c_str());
        if (what == 'a')
            std::fprintf(log, " %d", packet[3] & 0x0f);
        std::fputc('\n', log);
    };
    // The token bucket of --rate.
    double tokens = std::max(1.0, rate);
    std::int64_t refilledNs = nowNs();

    const int clientFd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int upstreamFd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    setBuffers(clientFd);
    setBuffers(upstreamFd);
    if (bind(clientFd, reinterpret_cast<sockaddr *>(&listenAddress), sizeof listenAddress) != 0) {
        std::perror("delayproxy: bind");
        return 1;
    }
    if (connect(upstreamFd, reinterpret_cast<sockaddr *>(&upstreamAddress), sizeof upstreamAddress) != 0) {
        std::perror("delayproxy: connect");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Queries are renumbered, so that answers for clients that chose the same id do not mix.
    std::vector<Slot> slots(65536);
    std::uint16_t nextId = 0;
    std::priority_queue<Held, std::vector<Held>, std::greater<>> held;
    std::array<unsigned char, 65536> buffer{};
    std::uint64_t queries = 0;
    std::uint64_t answers = 0;
    std::uint64_t overwritten = 0;
    std::uint64_t late = 0;
    std::uint64_t limited = 0;
    std::size_t mostHeld = 0;

    std::fprintf(stderr, "delayproxy: %s -> %s, %.1f ms", argv[1], argv[2], double(delayNs) / 1e6);
    if (rate > 0)
        std::fprintf(stderr, ", at most %.1f questions per second, %s above", rate, drop ? "dropped" : "SERVFAIL");
    std::fputc('\n', stderr);
    while (!g_stop) {
        std::int64_t now = nowNs();
        while (!held.empty() && held.top().releaseNs <= now) {
            const Held &h = held.top();
            logLine(now, 'a', h.packet.data(), h.packet.size());
            sendto(clientFd, h.packet.data(), h.packet.size(), 0, reinterpret_cast<const sockaddr *>(&h.client),
                   sizeof h.client);
            ++answers;
            held.pop();
        }
        int timeoutMs = -1;
        if (!held.empty())
            timeoutMs = int(std::max<std::int64_t>(0, (held.top().releaseNs - now + 999999) / 1000000));
        if (timeoutMs < 0 || timeoutMs > 200)
            timeoutMs = 200; // look at g_stop now and then
        pollfd fds[2] = {{clientFd, POLLIN, 0}, {upstreamFd, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) <= 0)
            continue;

        if (fds[0].revents & POLLIN) {
            for (;;) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t n = recvfrom(clientFd, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr *>(&from), &fromLength);
                if (n < 0)
                    break;
                if (n < 12)
                    continue;
                ++queries;
                if (rate > 0) {
                    const std::int64_t at = nowNs();
                    tokens = std::min(std::max(1.0, rate), tokens + double(at - refilledNs) * rate / 1e9);
                    refilledNs = at;
                    if (tokens < 1) {
                        ++limited;
                        logLine(at, 'l', buffer.data(), std::size_t(n));
                        if (drop)
                            continue;
                        // SERVFAIL at once: QR and RA set, the question kept, no records (nor an EDNS record).
                        std::size_t end = 12;
                        while (end < std::size_t(n) && buffer[end] != 0 && buffer[end] < 64)
                            end += buffer[end] + 1;
                        end += 5;
                        if (end > std::size_t(n))
                            continue;
                        buffer[2] = std::uint8_t(0x80 | (buffer[2] & 0x01));
                        buffer[3] = 0x82;
                        std::memset(buffer.data() + 6, 0, 6);
                        sendto(clientFd, buffer.data(), end, 0, reinterpret_cast<const sockaddr *>(&from), fromLength);
                        continue;
                    }
                    tokens -= 1;
                }
                logLine(nowNs(), 'q', buffer.data(), std::size_t(n));
                const std::uint16_t id = nextId++;
                Slot &slot = slots[id];
                if (slot.used)
                    ++overwritten;
                slot.client = from;
                slot.clientId = std::uint16_t(buffer[0] << 8 | buffer[1]);
                slot.arrivalNs = nowNs();
                slot.used = true;
                buffer[0] = std::uint8_t(id >> 8);
                buffer[1] = std::uint8_t(id & 0xff);
                send(upstreamFd, buffer.data(), std::size_t(n), 0);
            }
        }
        if (fds[1].revents & POLLIN) {
            now = nowNs();
            for (;;) {
                const ssize_t n = recv(upstreamFd, buffer.data(), buffer.size(), 0);
                if (n < 0)
                    break;
                if (n < 12)
                    continue;
                const std::uint16_t id = std::uint16_t(buffer[0] << 8 | buffer[1]);
                Slot &slot = slots[id];
                if (!slot.used)
                    continue;
                slot.used = false;
                buffer[0] = std::uint8_t(slot.clientId >> 8);
                buffer[1] = std::uint8_t(slot.clientId & 0xff);
                const std::int64_t release = slot.arrivalNs + delayNs;
                if (release < now)
                    ++late;
                held.push(Held{release, slot.client, std::vector<unsigned char>(buffer.begin(), buffer.begin() + n)});
                mostHeld = std::max(mostHeld, held.size());
            }
        }
    }
    // CPU time per query (forwarding it and sending its answer back) tells how many queries a second one core
    // could carry.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double perQueryUs = queries ? cpuSeconds * 1e6 / double(queries) : 0.0;
    if (log)
        std::fclose(log);
    if (rate > 0)
        std::fprintf(stderr, "delayproxy: %llu questions turned away by the rate\n",
                     static_cast<unsigned long long>(limited));
    std::fprintf(stderr,
                 "delayproxy: %llu queries, %llu answers, at most %zu held at once, %llu answers later than the "
                 "delay, %llu ids reused while in flight (queries the server never answered)\n"
                 "delayproxy: %.2f s CPU, %.1f us per query: one core carries about %.0f queries per second\n",
                 static_cast<unsigned long long>(queries), static_cast<unsigned long long>(answers), mostHeld,
                 static_cast<unsigned long long>(late), static_cast<unsigned long long>(overwritten), cpuSeconds,
                 perQueryUs, perQueryUs > 0 ? 1e6 / perQueryUs : 0.0);
    return 0;
}
