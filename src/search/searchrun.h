#pragma once

#include "candidategenerator.h"
#include "resolver.h"
#include "searchrequest.h"
#include "verdict.h"

#include <QObject>
#include <QString>

#include <deque>

// One search: expands the request's pattern into candidates, looks up "www." + candidate + domain for every ticked
// top-level domain and files every host name, strictly in check order (candidates in odometer order; for each, the
// domains in list order), whatever order the answers arrive in. Up to `jobs` lookups are in flight at once; a host
// name gets at most two attempts, the second when the first found no address. Names that are no valid host names
// are filed as invalid without a lookup. Everything happens on the event loop: start() returns at once and nothing is
// filed before the event loop runs; the signals report the progress. Receivers must not delete the run from inside
// one of its signals (use deleteLater).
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
    // Status panel 2: "%1 wird geprüft (%2) ..." for the attempt started most recently, then the end text.
    void statusText(const QString &text);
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

    // One host name between its start and its filing. Further lookups per host name (more steps) fit in here.
    struct HostState
    {
        QString host;
        int attempts = 0;
        bool inFlight = false;
        bool known = false;
        VerdictKind kind = VerdictKind::Free;
        QString address;
    };

    bool nextHost(QString *host);
    void fill();
    void startAttempt(quint64 seq, HostState &hs);
    void onLookupFinished(Resolver::LookupId id, const LookupResult &result);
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
    int m_inFlight = 0;
    int m_hits = 0;
    qint64 m_filed = 0;
    bool m_filingScheduled = false;
};
