#pragma once

#include "registryanswer.h"
#include "whoistable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

// Asks registries over WHOIS (RFC 3912) or a Domain Availability Service whether names are registered, for the
// domains of its table (WhoisTable). check() queues a name and returns at once; its answer arrives later through
// checked(), never from inside check(), exactly once unless cancelAll() came first. Asynchronous on the event loop of
// the client's thread: a QTcpSocket per query, no threads, no nested event loop.
//
// A query is the name in ACE form followed by CRLF, nothing else; the answer is everything the server sends until it
// closes the connection, at most maxAnswerBytes, read as text and compared, never kept or shown:
// - a line that begins with the row's not-registered text, and none with its registered text: NotRegistered, but only
//   once the server's canary (a name it must know) came back registered in this run; a canary that comes back not
//   registered makes every name of the server Contradictory, without asking, until cancelAll();
// - a line that begins with the registered text, and none with the other: Registered (nothing of the answer is kept);
// - anything else is NotConfirmable: a limit notice Busy, a refused, failed, silent (timeoutMs) or empty connection
//   Unreachable, any other text (also one with both texts, or one over maxAnswerBytes) Unexpected.
//
// Politeness, per server (host and port): one query at a time, starts at least 1/pace seconds apart (the row's pace);
// a limit notice, a refusal or silence pauses the server, backoffMs doubling up to maxBackoffMs; after
// maxFailuresInARow such answers in a row (the canary's unusable answers included) the server's waiting and later
// names are answered with that reason without asking, until cancelAll(). No name is asked twice.
class WhoisClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhoisClient)

public:
    using CheckId = quint64;

    struct Options
    {
        // The whole of one query, connection to the server's close.
        int timeoutMs = 15000;
        qint64 maxAnswerBytes = 64 * 1024;
        int backoffMs = 8000;
        int maxBackoffMs = 120000;
        int maxFailuresInARow = 3;
    };

    explicit WhoisClient(QObject *parent = nullptr) : WhoisClient(Options{}, parent) {}
    explicit WhoisClient(const Options &options, QObject *parent = nullptr);
    ~WhoisClient() override;

    // The servers to ask; serves the checks that start after it.
    void setTable(const WhoisTable &table) { m_table = table; }
    const WhoisTable &table() const { return m_table; }
    bool serves(const QString &aceDomain) const { return m_table.rowFor(aceDomain) != nullptr; }

    // Queues a check of a registered-domain name in ACE form, lower case ("kqab.at"). A name the table does not serve
    // is answered NoService, one that is not such a text Unexpected, both without a query.
    void check(CheckId id, const QString &aceDomain);
    // Ends every check at once: connections are closed, no answer is reported afterwards. The next check asks the
    // canary again.
    void cancelAll();

    // Checks made and not yet answered.
    int pending() const { return m_pending; }
    // Queries under way (canaries included).
    int inFlight() const;

    // How a whole answer of a server reads under a row of the table (never Contradictory: that takes the canary).
    static RegistryAnswer readAnswer(const WhoisRow &row, const QByteArray &answer);

signals:
    void checked(WhoisClient::CheckId id, const RegistryAnswer &answer);

private:
    struct Job
    {
        CheckId id = 0;
        QString name;
        WhoisRow row;
        bool canary = false;
    };
    struct Server;

    Server &serverFor(const WhoisRow &row);
    void schedule(Server &server);
    void start(Server &server, Job job);
    void onData(Server &server);
    void finish(Server &server, std::optional<RegistryAnswer> failure);
    void onCanaryAnswer(Server &server, const RegistryAnswer &answer);
    // One more failure in a row, and the server's pause for it.
    void pause(Server &server);
    // Answers the waiting names with the last failure once the server has failed too often; true when it has.
    bool giveUpIfDue(Server &server, const RegistryAnswer &answer);
    void answerWaiting(Server &server, const RegistryAnswer &answer);
    void settle(CheckId id, RegistryAnswer answer);
    void answerLater(CheckId id, RegistryAnswer::Reason reason, const QString &detail);
    qint64 now() const { return m_clock.elapsed(); }

    Options m_options;
    WhoisTable m_table;
    std::unordered_map<QString, std::unique_ptr<Server>> m_servers;
    QElapsedTimer m_clock;
    quint64 m_generation = 0; // raised by cancelAll, so that answers queued before it are dropped
    int m_pending = 0;
};
