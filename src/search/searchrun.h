#pragma once

#include "candidategenerator.h"
#include "resolver.h"
#include "searchrequest.h"
#include "verdict.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <vector>

// One search: expands the request's pattern into candidates, looks up "www." + candidate + domain for every ticked
// top-level domain and files every host name, strictly in check order (candidates in odometer order; for each, the
// domains in list order), whatever order the answers arrive in. Up to `jobs` lookups are in flight at once.
//
// Per host name: up to two attempts for the "www" name, the second when the first found no address; when the last
// one says the name does not exist, one lookup of the bare domain (candidate + domain), which files the name as
// registered when that exists. Names that are no valid host names are filed as invalid without a lookup.
//
// Probes, started before the first lookup of a host name and counted against `jobs` like every lookup: a random
// name under ".com" and under ".invalid" (which exist nowhere) and "www." + a random name under every ticked domain.
// An address for the first two is an address the resolver invents for names that do not exist; one for the others
// (unless it is such an invented one) is the answer of a domain that answers every name. Host names resolving to
// those addresses get no verdict from DNS. No host name is filed before every probe has answered; a probe without
// a usable answer finds nothing.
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
    static constexpr int kDefaultJobs = 16;

    // The request must have passed validateRequest (an invalid one finishes at once without any lookup).
    // The resolver is not owned and must outlive the run; the run uses it alone.
    SearchRun(const SearchRequest &request, Resolver *resolver, int jobs = kDefaultJobs, QObject *parent = nullptr);
    ~SearchRun() override;

    void start();
    // Takes effect at once: lookups in flight are cancelled, host names whose verdict is not known are not filed,
    // everything before them is; then finished(Stopped). No-op once finished.
    void requestStop();

    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Finished; }
    // Free names filed so far.
    qint64 hitCount() const { return m_hits; }
    qint64 filedCount() const { return m_filed; }
    // Host names the whole search checks (candidates times domains), known from construction on; saturates at the
    // largest qint64 for patterns that no search could ever finish.
    qint64 totalHosts() const { return m_total; }
    // The characters a "?" runs through (the progress bar's range); 0 for a pattern without "?".
    int charSetSize() const { return m_questionPos.isEmpty() ? 0 : m_generator.charSetSize(); }

signals:
    // A host name with its verdict, in check order. hitCount() and filedCount() already count it.
    void hostFiled(const Verdict &verdict);
    // A lookup starts: name is the "www" host name or the bare domain, attempt 1 for the first try, 2 for the second.
    void lookupStarted(const QString &name, int attempt);
    // At most once per search: the resolver invents answers for names that do not exist.
    void inventedAnswersFound();
    // Once per ticked domain that answers every name (in list order, as soon as the probes are in).
    void wildcardDomainFound(const QString &domain);
    // As each candidate starts: the host names started before it, of the total.
    void progressChanged(qint64 done, qint64 total);
    void finished(SearchOutcome outcome);

private:
    enum class State
    {
        Idle,
        Running,
        Finished
    };

    enum class Step
    {
        Www,  // "www." + candidate + domain
        Bare, // candidate + domain
    };

    // One host name between its start and its filing.
    struct HostState
    {
        QString host;
        int tld = 0;
        Step step = Step::Www;
        int attempts = 0; // of the current step
        bool inFlight = false;
        bool invalid = false;
        // The "www" name exists, but whether its answer is an invented one is known only once the probes are in.
        bool awaitingProbes = false;
        bool known = false;
        LookupResult::Kind result = LookupResult::NoSuchName; // of the last lookup
        QString address;
    };

    struct Probe
    {
        QString name;
        int tld = -1; // the domain under test; -1: a name that exists nowhere
        bool answered = false;
        LookupResult result;
    };

    bool nextHost(QString *host, int *tld);
    void fill();
    void startProbes();
    void startLookup(quint64 seq, HostState &hs);
    void onLookupFinished(Resolver::LookupId id, const LookupResult &result);
    void afterWww(quint64 seq, HostState &hs);
    void onProbeFinished(std::size_t index, const LookupResult &result);
    void evaluateProbes();
    VerdictKind verdictFor(const HostState &hs) const;
    bool probesPending() const { return m_probesStarted && m_probesAnswered < m_probes.size(); }
    void pump();
    void scheduleFiling();
    void fileFront();
    void finish(SearchOutcome outcome);

    SearchRequest m_request;
    Resolver *m_resolver;
    int m_jobs;
    State m_state = State::Idle;

    CandidateGenerator m_generator;
    QList<int> m_questionPos;
    QString m_candidate;
    int m_tldIndex = 0;
    bool m_candidatesDone = false;

    // Host names started but not yet filed, in check order; front() is the next to file.
    std::deque<HostState> m_window;
    quint64 m_firstSeq = 0; // sequence number of m_window.front()
    // Host names in the window whose next lookup waits for a free place, in the order they became ready.
    std::deque<quint64> m_ready;
    int m_inFlight = 0;
    qint64 m_hits = 0;
    qint64 m_filed = 0;
    qint64 m_started = 0;
    qint64 m_total = 0;

    std::vector<Probe> m_probes;
    bool m_probesStarted = false;
    std::size_t m_probesSent = 0;
    std::size_t m_probesAnswered = 0;
    // Addresses the resolver gives for names that do not exist; per ticked domain, the address it gives every name.
    QSet<QString> m_inventedAddresses;
    QList<QSet<QString>> m_wildcardAddresses;

    bool m_filingScheduled = false;
};
