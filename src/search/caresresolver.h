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
//
// Each question goes once to each server in turn (c-ares moves on after a time-out, a server failure or a refusal)
// and then ends: the caller asks again when it wants to (tries()). c-ares' own retries would send the same question
// again at once, which only adds load to a server that is failing because it is overloaded.
class CaresResolver final : public Resolver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaresResolver)

public:
    struct Options
    {
        // c-ares server list ("1.2.3.4:53,[::1]:5353"); empty: the servers of the system's configuration.
        QString servers;
        // Time-out per server and tries per question (the caller's); 0: those of systemTiming.
        int timeoutMs = 0;
        int tries = 0;
    };

    // A question at one silent server gives up after 1 s; two or three servers share the time-out (at least 0.5 s
    // each), which keeps a question at 1.5 s at most. An answer to an earlier server still counts while a later one
    // waits. The caller asks a failing question up to kDefaultTries times (Resolver::kDefaultTries).
    static constexpr int kDefaultTimeoutMs = 1000;
    static constexpr int kMinDefaultTimeoutMs = 500;

    struct Timing
    {
        int timeoutMs;
        int tries;
    };
    // The time-out and the tries the system's resolver would use: resolv.conf's "options timeout:" and "attempts:"
    // (resolvConf is the file's text), overridden by RES_OPTIONS, where they are set; else the defaults above for
    // the given number of servers.
    static Timing systemTiming(const QString &resolvConf, const QString &resOptions, int servers);

    // Builds a resolver with its own channel; nullptr and a message in *error when c-ares cannot be set up.
    static std::unique_ptr<CaresResolver> create(const Options &options, QString *error);
    ~CaresResolver() override;

    void resolveHost(LookupId id, const QString &host, QueryType type = QueryType::A) override;
    void cancelAll() override;
    int tries() const override { return m_tries; }

    int inFlight() const;
    // The time-out per server the channel uses, and the tries per question for the caller.
    Timing timing() const;

private:
    struct Channel;
    struct Query;
    explicit CaresResolver(QObject *parent = nullptr);

    static void onSocketState(void *data, int fd, int readable, int writable);
    static void onAnswer(void *arg, int status, int timeouts, unsigned char *response, int length);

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
    int m_tries = kDefaultTries;
    // Datagrams received from the servers so far.
    quint64 m_replies = 0;
    int m_inFlight = 0;
    int m_depth = 0;
};

// The environment variable that names the DNS servers to ask instead of the system's.
inline constexpr char kDnsServerVariable[] = "DOMFALKE_DNS_SERVER";

// Turns a server list as DOMFALKE_DNS_SERVER and --server take it ("ADDR[:PORT]", comma-separated; an IPv6
// address with a port in brackets: "[::1]:5353") into c-ares' form. False and a German message for a malformed value;
// the message quotes the culprit and names source (such as kDnsServerVariable) when it is given.
bool parseDnsServers(const QString &text, QString *caresServers, QString *error, const QString &source = {});

// The resolver of a search: servers (same form as above) when given, else DOMFALKE_DNS_SERVER when set, else the
// system's configuration. nullptr and a German message for a malformed server list (naming DOMFALKE_DNS_SERVER when
// the list comes from there) or a failing set-up.
std::unique_ptr<Resolver> createSystemResolver(const QString &servers, QString *error);
