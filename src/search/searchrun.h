#pragma once

#include "hostsource.h"
#include "resolver.h"
#include "searchrequest.h"
#include "verdict.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

// One search: judges every host name its source gives ("www." + candidate + domain for every ticked top-level domain of
// a request, or the names of a list) and files each, strictly in check order, whatever order the answers arrive in.
// A name with letters beyond a-z is asked in its ASCII form (UTS #46, non-transitional) and filed as written; one that
// cannot be converted, or holds a letter its domain's registry does not accept, is invalid.
//
// Questions: only those the verdict needs, one record type at a time. The www name's A question; its AAAA question
// only when the name exists without an IPv4 address; the bare domain (candidate + domain) only when the www name
// does not exist (or its address is one a lying resolver invents). Nothing exists below a name that does not exist
// (RFC 8020), so "no such name" for the bare domain settles a free name in one question: while the first answers of
// most names so far said "no such name", the bare domain is asked first and the www name only for a domain that
// exists; else the www name first. A definite answer is final; a question without a usable answer is asked again
// later, up to the resolver's tries, spread over at least ten seconds, before the name is filed as unanswered. Names
// that are no valid host names are filed as invalid without a question.
//
// Pace: questions in flight start at 16 (or the maximum, if lower) and double while answers stay good. When server
// failures and time-outs rise across many names (not the repeated failures of one bad name), the number halves, the
// questions are paced at about the rate the server still answered, and the pace rises again slowly while answers
// stay good. The run ends as a stop does, with SearchOutcome::ServerNotAnswering, when its questions were out for 20 s
// in all without any reply, across at least three names (only the time with a question in flight counts: a run held
// by its source, or waiting for a name's next try, is not kept waiting by the server), and as soon as a host name has
// spent its patience while no server has given a single usable answer in the whole search.
//
// Probes, asked before the first host name and counted like every question: a random name under ".com" and under
// ".invalid" (which exist nowhere) and "www." + a random name under every domain (the ticked ones at once, any other
// when its first host name comes). An address for the first two is one the resolver invents for names that do not
// exist; one for the others (unless it is such an invented one) is the answer of a domain that answers every name.
// Names answered with those addresses get no verdict from DNS. No host name is filed before the probes of the
// invented answers and of its domain have answered; a probe without a usable answer finds nothing. Only a probe that
// timed out is asked again: a refusal or a server failure invents no address, so it holds nothing back.
//
// Everything happens on the event loop: start() returns at once and nothing is filed before the event loop runs.
// The run reports data, never text: the signals below carry what happened, and wording.h words it in German for the
// window and the command-line tool alike. Receivers must not delete the run from inside one of its signals (use
// deleteLater).
class SearchRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRun)

public:
    // The most questions in flight: the window's and domfalke-cli's ceilings, and where the run starts.
    static constexpr int kWindowMaxJobs = 128;
    static constexpr int kCliMaxJobs = 256;
    static constexpr int kStartJobs = 16;

    // Which question a host name gets first.
    enum class Order
    {
        Adaptive,  // the bare domain while most first answers so far said "no such name", else the www name
        WwwFirst,  // the www name, then the bare domain where needed
        BareFirst, // the bare domain, then the www name where needed
    };

    // How long a failing question waits before it is asked again, after its first and after every later failure;
    // and how long no reply at all ends the search.
    struct Patience
    {
        int firstRetryMs = 2000;
        int laterRetryMs = 8000;
        int silentServerMs = 20000;
    };

    // The request must have passed validateRequest (an invalid one finishes at once without any question).
    // The resolver is not owned and must outlive the run; the run uses it alone. maxJobs: questions in flight at most
    // (1: strictly one at a time).
    SearchRun(const SearchRequest &request, Resolver *resolver, int maxJobs = kWindowMaxJobs,
              QObject *parent = nullptr);
    // The host names of another source, which the run owns.
    SearchRun(std::unique_ptr<HostSource> source, Resolver *resolver, int maxJobs = kWindowMaxJobs,
              QObject *parent = nullptr);
    ~SearchRun() override;

    // At most this many questions per second (0: no cap). Before start().
    void setRateLimit(double questionsPerSecond) { m_rateCap = questionsPerSecond; }
    void setOrder(Order order) { m_order = order; }
    void setPatience(const Patience &patience) { m_patience = patience; }

    void start();
    // Takes effect at once: questions in flight are cancelled, host names whose verdict is not known are not filed,
    // everything before them is; then finished(Stopped). No-op once finished.
    void requestStop();

    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Finished; }
    // Free names filed so far.
    qint64 hitCount() const { return m_hits; }
    qint64 filedCount() const { return m_filed; }
    // Host names the whole search checks (for a request: candidates times domains, known from construction on); -1
    // while the source does not know; saturates at the largest qint64 for patterns no search could ever finish.
    qint64 totalHosts() const { return m_source->total(); }
    // Host names started so far.
    qint64 startedCount() const { return m_started; }
    // The characters a "?" runs through (the progress bar's range); 0 for a pattern without "?".
    int charSetSize() const { return m_source->charSetSize(); }
    // Questions asked so far (probes and retries included).
    qint64 questionCount() const { return m_questions; }
    // How often the run's timer woke it up to ask its next questions: a run that must wait (for a free place, a token
    // of the rate, a due retry) sleeps until then instead of spinning.
    qint64 wakeUpCount() const { return m_wakeUps; }
    // The current limit of questions in flight.
    int jobLimit() const { return int(m_limit); }
    bool isSlowedDown() const { return m_slowed; }

signals:
    // A host name with its verdict, in check order. hitCount() and filedCount() already count it.
    void hostFiled(const Verdict &verdict);
    // A question about the host name starts (the www host name the verdict is for, whether its www name or its bare
    // domain is asked); attempt 1 for the question's first try, 2 after one failure, and so on.
    void lookupStarted(const QString &name, int attempt);
    // At most once per search: the resolver invents answers for names that do not exist.
    void inventedAnswersFound();
    // Once per ticked domain that answers every name (in list order, as soon as the probes are in).
    void wildcardDomainFound(const QString &domain);
    // As the first host name of each candidate is filed: the host names filed before it, of the total (-1 while
    // unknown). Nothing before the first filing, so a search whose server does not answer leaves the count at 0.
    void progressChanged(qint64 done, qint64 total);
    // The server fails for many names: the run has slowed down (true), or runs at full pace again (false).
    void slowedDown(bool slowed);
    void finished(SearchOutcome outcome);

private:
    enum class State
    {
        Idle,
        Running,
        Finished
    };

    // What one name (the www host name, or the bare domain) is known to be.
    enum class Known : quint8
    {
        Unknown,
        Address,
        NoAddress,
        NoSuchName,
        Failed, // no usable answer within the name's patience
    };

    // The question a host name asks next (or has in flight).
    enum class Step : quint8
    {
        None,
        BareA,
        WwwA,
        WwwAaaa,
    };

    // One host name between its start and its filing.
    struct HostState
    {
        QString host;        // "www." + candidate + domain, as DNS is asked (the ASCII form)
        QString display;     // the same as written
        QString wwwAddress;  // for Known::Address
        QString bareAddress; // for Known::Address
        qint64 retryAtMs = 0;
        int domain = 0; // in m_domains
        Known www = Known::Unknown;
        Known bare = Known::Unknown;
        Step step = Step::None;
        quint32 epoch = 0; // of the pace when its question went out
        qint64 askedAtMs = 0;
        quint8 failures = 0;     // of all its questions: the patience used
        quint8 stepFailures = 0; // of the current question: its attempt letter
        bool bareFirst = false;
        bool wwwNoIpv4 = false; // the www name exists without an IPv4 address: its IPv6 question is next
        bool inFlight = false;
        bool waiting = false; // in the retry queue
        bool known = false;
        bool candidateStart = false; // the first host name of its candidate
        VerdictKind verdict = VerdictKind::Free;
    };

    // A probe not yet answered. Its target: kComProbe or kInvalidProbe for a name that exists nowhere, else the
    // domain under test (in m_domains).
    struct Probe
    {
        QString name;
        qint64 retryAtMs = 0;
        quint32 epoch = 0;
        quint8 failures = 0;
        bool inFlight = false;
    };
    static constexpr int kComProbe = -2;
    static constexpr int kInvalidProbe = -1;

    // A domain the search meets, with what its probe found, and the host names that wait for it.
    struct Domain
    {
        QString name;
        bool first = false;         // its probe started with the search: evaluated with the invented answers
        bool probeAnswered = false; // its result is in (evaluated once the invented answers are known)
        bool evaluated = false;
        LookupResult probeResult;
        QSet<QString> wildcardAddresses;
        // Host names with an address that can be judged only once the domain is ready (see domainReady).
        std::vector<quint64> waiting;
    };

    int domainIndex(const QString &name);
    void addProbe(const QString &name, int target);
    void fill();
    // A place for one more question in flight, and a token of the pace for it.
    bool slotFree() const { return m_inFlight < qMax(1, int(m_limit)); }
    bool tokenFree();
    // Whether a question could go now, given a place and a token.
    bool workNow(qint64 at) const;
    // Questions per second now (0: no pace).
    double pace() const;
    void questionOut();
    void questionBack();
    // How long questions have been in flight since the last reply of any kind.
    qint64 silence(qint64 at) const;
    void startProbes();
    void askProbe(int target);
    void ask(quint64 seq, HostState &hs);
    void onLookupFinished(Resolver::LookupId id, const LookupResult &result);
    void onProbeFinished(int target, const LookupResult &result);
    void advance(quint64 seq, HostState &hs);
    void settle(HostState &hs, VerdictKind verdict);
    bool isInvented(const QString &address) const { return m_inventedAddresses.contains(address); }
    bool isWildcard(const HostState &hs, const QString &address) const;
    void evaluateProbes();
    void evaluateDomain(Domain &domain);
    // Whether the verdicts of names under the domain can be known: the invented answers and its wildcard are.
    bool domainReady(int domain) const;
    // Whether the front of the window, known, may be filed.
    bool frontReady() const;
    void noteOutcome(bool failed, bool timedOut, quint64 name, quint32 epoch, qint64 askedAtMs);
    // askedAtMs: when the failed question that tipped the balance was asked (-1: not known).
    void overloaded(qint64 askedAtMs);
    void setSlowed(bool slowed);
    void housekeeping();
    void armWakeUp();
    void pump();
    void scheduleFiling();
    void fileFront();
    void fileKnownFront();
    void finish(SearchOutcome outcome);
    qint64 now() const { return m_clock.elapsed(); }

    Resolver *m_resolver;
    int m_maxJobs;
    double m_rateCap = 0;
    Order m_order = Order::Adaptive;
    Patience m_patience;
    int m_tries = Resolver::kDefaultTries;
    State m_state = State::Idle;

    std::unique_ptr<HostSource> m_ownSource;
    HostSource *m_source;

    // Host names started but not yet filed, in check order; front() is the next to file.
    std::deque<HostState> m_window;
    quint64 m_firstSeq = 0; // sequence number of m_window.front()
    // Host names whose next question can go now, in the order they became ready.
    std::deque<quint64> m_ready;
    // Host names waiting to ask a failed question again, each queue in the order of its due times: after a first
    // failure, and after a later one.
    std::array<std::deque<quint64>, 2> m_retries;
    int m_inFlight = 0;
    // Set by fill() when a question could go but for a token of the pace.
    bool m_waitingForToken = false;
    qint64 m_wakeUps = 0;
    qint64 m_hits = 0;
    qint64 m_filed = 0;
    qint64 m_started = 0;
    qint64 m_questions = 0;
    // Names whose first definite answer (for whichever name was asked first) showed a name that exists, and those
    // whose first answer was "no such name": they choose the order. A first answer counts as soon as it is in, so
    // that the order turns within the first round trips, before the names are settled.
    qint64 m_existingVotes = 0;
    qint64 m_missingVotes = 0;

    // The pace: questions in flight (a fraction grows by steps below one), and questions per second once the server
    // has shown it is overloaded (0: not paced).
    double m_limit = kStartJobs;
    bool m_slowStart = true;
    double m_rate = 0;
    double m_tokens = 0;
    qint64 m_tokensAtMs = 0;
    // The last outcomes of questions (true: a failure of a name not failed before among them), to tell overload from a
    // bad name.
    std::deque<std::pair<bool, quint64>> m_outcomes;
    int m_outcomeFailures = 0;
    // Good replies per 100 ms over the last five seconds, for the rate the server still answered.
    std::array<int, 50> m_goodReplies{};
    qint64 m_goodSlot = 0;
    qint64 m_lastOverloadMs = -1;
    // Counts the decreases of the pace: a question asked before the last one tells nothing about the pace now.
    quint32 m_epoch = 0;
    // The round trip of a good reply, smoothed.
    double m_roundTripMs = 0;
    bool m_slowed = false;
    // The time questions were in flight since the last reply of any kind (up to m_busySinceMs, while some still are),
    // and the names whose questions timed out since.
    qint64 m_silentMs = 0;
    qint64 m_busySinceMs = 0;
    QSet<quint64> m_silentNames;
    // Some server gave a usable answer (an address, "exists", "no such name") to some question of this search.
    bool m_anyUsableAnswer = false;

    // The probes not yet answered, by target; those to ask now, in order; those waiting to be asked again after a
    // time-out (after the first and after a later one, each in the order of its due times).
    std::unordered_map<int, Probe> m_probes;
    std::deque<int> m_probeQueue;
    std::array<std::deque<int>, 2> m_probeRetries;
    std::vector<Domain> m_domains;
    QHash<QString, int> m_domainIndex;
    bool m_probesStarted = false;
    // The probes started with the search (the invented answers' and the known domains') still unanswered: they are
    // evaluated together.
    int m_firstProbesPending = 0;
    bool m_inventedKnown = false;
    // Addresses the resolver gives for names that do not exist.
    QSet<QString> m_inventedAddresses;

    QElapsedTimer m_clock;
    QTimer m_wakeUp;
    QTimer m_housekeeping;
    bool m_filingScheduled = false;
};
