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
// Everything happens on the event loop: start() returns at once and nothing is filed before the event loop runs;
// the signals report the progress. Receivers must not delete the run from inside one of its signals (use
// deleteLater).
class SearchRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRun)

public:
    static constexpr int kDefaultJobs = 16;

    // The request must have passed ValidateRequest (an invalid one finishes at once without any lookup).
    // The resolver is not owned and must outlive the run; the run uses it alone.
    SearchRun(const SearchRequest &request, Resolver *resolver, int jobs = kDefaultJobs, QObject *parent = nullptr);
    ~SearchRun() override;

    void start();
    // Takes effect at once: lookups in flight are cancelled, host names whose verdict is not known are not filed,
    // everything before them is; then "Abbruch durch Anwender." and finished(true). No-op once finished.
    void requestStop();

    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Finished; }
    int hitCount() const { return m_hits; }
    qint64 filedCount() const { return m_filed; }

signals:
    // An entry for result list 0 (taken or invalid) or 1 (free), in check order.
    void entryFiled(int list, const QString &entry);
    // The same host name with its verdict, emitted right after entryFiled.
    void hostFiled(const Verdict &verdict);
    // Status panel 2: "%1 wird geprüft (%2) ..." for the lookup started most recently (the bare domain's with the
    // letter "a"), once per domain that answers every name a notice, then the end text.
    void statusText(const QString &text);
    // At most once per search: the resolver invents answers for names that do not exist. The text is for a
    // warning message.
    void warning(const QString &text);
    // Status panel 1: "Keine Treffer" at the start, "N Treffer" after each free name.
    void hitCountText(const QString &text);
    // Only for a pattern with "?": range 0..CharSetSize once, the value of the slowest wheel as candidates start.
    void progressRange(int minimum, int maximum);
    // The progress value; 0 at the end of every run.
    void progressValue(int value);
    void finished(bool stopped);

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
    void finish(bool stopped);

    SearchRequest m_request;
    Resolver *m_resolver;
    int m_jobs;
    State m_state = State::Idle;

    CandidateGenerator m_generator;
    QList<int> m_questionPos;
    QString m_candidate;
    int m_tldIndex = 0;
    bool m_candidatesDone = false;
    int m_lastProgress = -1;

    // Host names started but not yet filed, in check order; front() is the next to file.
    std::deque<HostState> m_window;
    quint64 m_firstSeq = 0; // sequence number of m_window.front()
    // Host names in the window whose next lookup waits for a free place, in the order they became ready.
    std::deque<quint64> m_ready;
    int m_inFlight = 0;
    int m_hits = 0;
    qint64 m_filed = 0;

    std::vector<Probe> m_probes;
    bool m_probesStarted = false;
    std::size_t m_probesSent = 0;
    std::size_t m_probesAnswered = 0;
    // Addresses the resolver gives for names that do not exist; per ticked domain, the address it gives every name.
    QSet<QString> m_inventedAddresses;
    QList<QSet<QString>> m_wildcardAddresses;

    bool m_filingScheduled = false;
};
