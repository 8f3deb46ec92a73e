#pragma once

#include "resolver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// Resolver on c-ares, driven by the Qt event loop of its thread: the socket-state callback creates read and write
// notifiers per socket, a single-shot timer set from ares_timeout handles time-outs. No threads, no nested event
// loops, no blocking call. One channel per object; destroying the object cancels what is in flight.
class CaresResolver final : public Resolver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaresResolver)

public:
    struct Options
    {
        // c-ares server list ("1.2.3.4:53,[::1]:5353"); empty: the servers of the system's configuration.
        QString servers;
        // Per-try time-out and tries per lookup; 0: resolv.conf's (or RES_OPTIONS') "timeout:" and "attempts:" where
        // set, else the defaults below. c-ares doubles the time-out for each further try of the same server, so a
        // silent server gives up after 1.5 s + 3 s by default.
        int timeoutMs = 0;
        int tries = 0;
    };
    static constexpr int kDefaultTimeoutMs = 1500;
    static constexpr int kDefaultTries = 2;

    // Builds a resolver with its own channel; nullptr and a message in *error when c-ares cannot be set up.
    static std::unique_ptr<CaresResolver> Create(const Options &options, QString *error);
    ~CaresResolver() override;

    void ResolveHost(LookupId id, const QString &host) override;
    void cancelAll() override;

    int inFlight() const;

private:
    struct Channel;
    struct Query;
    explicit CaresResolver(QObject *parent = nullptr);

    static void onSocketState(void *data, int fd, int readable, int writable);
    static void onAddrInfo(void *arg, int status, int timeouts, struct ares_addrinfo *result);

    void updateSocket(int fd, bool readable, bool writable);
    void process(int readFd, int writeFd);
    void afterCares();
    void emitFinished();
    void armTimer();

    struct Finished
    {
        LookupId id;
        quint64 generation;
        LookupResult result;
    };

    std::unique_ptr<Channel> m_channel;
    QList<Finished> m_finished;
    QHash<int, std::pair<QSocketNotifier *, QSocketNotifier *>> m_notifiers;
    QTimer m_timer;
    QTimer m_deliver;
    quint64 m_generation = 0;
    int m_inFlight = 0;
    int m_depth = 0;
};

// Turns a server list as DOMFALKE_DNS_SERVER and --server take it ("ADDR[:PORT]", comma-separated; an IPv6
// address with a port in brackets: "[::1]:5353") into c-ares' form. False and a message for a malformed value.
bool ParseDnsServers(const QString &text, QString *caresServers, QString *error);

// The resolver of a search: servers (same form as above) when given, else DOMFALKE_DNS_SERVER when set, else the
// system's configuration. nullptr and a message for a malformed server list or a failing set-up.
std::unique_ptr<Resolver> CreateSystemResolver(const QString &servers, QString *error);
