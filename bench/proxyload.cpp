// Load for the delaying proxy: keeps WINDOW queries (A, for made-up names under .com) in flight against a DNS
// server for SECONDS and reports answers per second and the answer time. Shows whether the proxy keeps up.
// The window fills gradually over RAMP_MS (default 50), so that the server behind the proxy sees a steady stream
// rather than one burst; a query without answer after a second counts as lost and frees its place.
//
//   proxyload SERVER_ADDR:PORT WINDOW SECONDS [RAMP_MS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A standard query for "www.q<n>.com", type A, class IN, recursion desired.
std::vector<unsigned char> Query(std::uint16_t id, std::uint32_t n)
{
    std::vector<unsigned char> packet{std::uint8_t(id >> 8), std::uint8_t(id), 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
    const std::string labels[] = {"www", "q" + std::to_string(n), "com"};
    for (const std::string &label : labels) {
        packet.push_back(std::uint8_t(label.size()));
        packet.insert(packet.end(), label.begin(), label.end());
    }
    packet.insert(packet.end(), {0, 0, 1, 0, 1});
    return packet;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: proxyload SERVER_ADDR:PORT WINDOW SECONDS [RAMP_MS]\n");
        return 2;
    }
    const std::string server = argv[1];
    const std::size_t colon = server.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(server.c_str() + colon + 1)));
    inet_pton(AF_INET, server.substr(0, colon).c_str(), &address.sin_addr);
    const int window = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const double rampMs = argc == 5 ? std::atof(argv[4]) : 50.0;

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int size = 8 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);

    std::vector<std::int64_t> sentAt(65536, 0);
    std::uint32_t serial = 0;
    std::uint16_t nextId = 0;
    int inFlight = 0;
    const auto sendOne = [&] {
        const std::vector<unsigned char> q = Query(nextId, serial++);
        sentAt[nextId++] = nowNs();
        send(fd, q.data(), q.size(), 0);
        ++inFlight;
    };

    const std::int64_t start = nowNs();
    const std::int64_t end = start + std::int64_t(seconds * 1e9);
    const std::int64_t rampStepNs = std::int64_t(rampMs * 1e6 / std::max(window, 1));
    std::int64_t nextRampSend = start;
    int rampSent = 0;
    std::uint64_t answered = 0;
    std::uint64_t lost = 0;
    double latencySumMs = 0;
    double latencyMaxMs = 0;
    std::int64_t lastExpiry = start;
    unsigned char buffer[4096];
    for (;;) {
        std::int64_t now = nowNs();
        if (now >= end)
            break;
        while (rampSent < window && now >= nextRampSend) {
            sendOne();
            ++rampSent;
            nextRampSend += rampStepNs;
        }
        if (now - lastExpiry > 200000000LL) {
            lastExpiry = now;
            for (std::int64_t &sent : sentAt) {
                if (sent != 0 && now - sent > 1000000000LL) {
                    sent = 0;
                    ++lost;
                    --inFlight;
                    sendOne();
                }
            }
        }
        pollfd pfd{fd, POLLIN, 0};
        const int waitMs = rampSent < window ? 1 : 50;
        if (poll(&pfd, 1, waitMs) <= 0)
            continue;
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 12)
                break;
            const std::uint16_t id = std::uint16_t(buffer[0] << 8 | buffer[1]);
            if (sentAt[id] == 0)
                continue;
            const double ms = double(nowNs() - sentAt[id]) / 1e6;
            sentAt[id] = 0;
            latencySumMs += ms;
            latencyMaxMs = std::max(latencyMaxMs, ms);
            ++answered;
            --inFlight;
            if (nowNs() < end)
                sendOne();
        }
    }
    const double elapsed = double(nowNs() - start) / 1e9;
    std::printf("window %d: %llu answers in %.2f s = %.0f per second, answer time mean %.2f ms, max %.2f ms, "
                "%llu lost\n",
                window, static_cast<unsigned long long>(answered), elapsed, double(answered) / elapsed,
                answered ? latencySumMs / double(answered) : 0.0, latencyMaxMs, static_cast<unsigned long long>(lost));
    return 0;
}
