#pragma once

#include "rdapbootstrap.h"
#include "registryanswer.h"
#include "registryclient.h"
#include "searchrun.h"
#include "sessionrows.h"
#include "verdict.h"

#include <QHash>
#include <QObject>

#include <array>
#include <deque>
#include <memory>
#include <optional>

class BootstrapLoader;
class HoldableHostSource;
class HostSource;
class RegistryQueue;
class Resolver;

// One search as both faces run it: the DNS run, the registry check of the names that need it (which, in what order,
// how many at once, and the join of the registry's word with the DNS verdict), the counts and the phase. The faces
// pass wishes in (start, stop, check a list, names a person can see) and render what it emits: rows with their
// verdict and registry state (Verdict::confirmation), progress and notices. No widget, no text of its own beyond
// what the registry's loader words.
//
// Two ways with the registry:
// - BeforeEachRow (domfalke-cli --confirm): every filed name that needs it is checked before its row comes out;
//   rows come out in check order; the search is held while more than kMaxWaiting names wait, so that memory stays
//   flat. A stop prints what is known: names already answered with their answer, those still waiting as not
//   confirmable.
// - InBackground (the window): rows come out as DNS files them; after a completed search the first
//   kAutomaticChecks names in check order and the names a person has seen are checked (while automatic checks are
//   on), a whole list on request; names a person can see go first. A row the registry's word changes is updated in
//   place or moved to the end of the other list (or of its own, with its new text). The search is over for the face
//   (searchFinished) while the check goes on; a new search or stop() ends it.
//
// The registry client and the bootstrap are made on the first check, so that a session that never checks sends
// nothing.
class SearchSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchSession)

public:
    enum class Phase
    {
        Idle,
        Searching,        // DNS (in BeforeEachRow also the checks that go with it)
        CheckingRegistry, // after the DNS search: the registry's answers still out
    };

    enum class RegistryMode
    {
        Off,
        BeforeEachRow,
        InBackground,
    };

    struct Counts
    {
        qint64 filed = 0;       // rows handed out (BeforeEachRow: after their check)
        qint64 hits = 0;        // rows in the free list now
        qint64 unconfirmed = 0; // of them, those no registry could confirm
        qint64 registryAsked = 0;
        qint64 registryChecked = 0;   // answered, usable or not
        qint64 registryConfirmed = 0; // the registry does not know the name: free, confirmed
    };

    // Names waiting for their registry at which a BeforeEachRow search is held; it goes on when half are through.
    static constexpr qsizetype kMaxWaiting = 1024;
    // After a search, this many names in check order are checked (while automatic checks are on).
    static constexpr int kAutomaticChecks = 100;
    // Checks handed to the registry client at once: in check order (a few registries side by side, each at about two
    // names a second), and in the background (the names in sight wait for at most this many).
    static constexpr int kCheckOrderBatch = 64;
    static constexpr int kBackgroundBatch = 8;

    struct RunSettings
    {
        int maxJobs = SearchRun::kWindowMaxJobs;
        double rate = 0; // questions per second at most; 0: no cap
        std::optional<SearchRun::Patience> patience;
    };

    explicit SearchSession(RegistryMode mode, QObject *parent = nullptr);
    ~SearchSession() override;

    // The face's rows, for checks it asks for (InBackground); not owned.
    void setRows(SessionRows *rows) { m_rows = rows; }
    // Whether a completed search goes on with the automatic checks (InBackground).
    void setAutomaticChecks(bool on) { m_automatic = on; }
    // Registry client options (tests: trust, pace); before the first check.
    void setRegistryOptions(const RegistryClient::Options &options);

    // Ends whatever runs (the registry check included) and starts a search over the source. The resolver is not
    // owned and must outlive the session, or it is handed over (ownedResolver) and goes after the run.
    void start(std::unique_ptr<HostSource> source, Resolver *resolver, const RunSettings &settings,
               std::unique_ptr<Resolver> ownedResolver = {});
    // Takes effect at once: DNS questions and registry checks are cancelled; what is known is handed out (see the
    // modes); then searchFinished (if DNS was running) and finished(Stopped).
    void stop();

    // Ends the registry check without a word: nothing it asked is reported any more (a new search is about to begin).
    void endChecks();
    // Checks every name of the list that needs it and was not asked yet, a batch at a time (InBackground); during a
    // search, the names filed until the check reaches the end of the list.
    void checkList(int list);
    // Names a person can see now: checked first while a check runs, and checked at all after a completed search with
    // automatic checks on (InBackground).
    void noteSeen(const QList<RowRef> &rows);

    // Names of the list that need a check and were not answered yet, and how long their check takes at the
    // registries' pace (each registry host at its own rate, the hosts side by side), in seconds.
    qint64 uncheckedCount(int list) const;
    qint64 checkSeconds(int list) const;

    Phase phase() const { return m_phase; }
    const Counts &counts() const { return m_counts; }
    // The run of the current search, while it runs (its figures for the progress line); nullptr otherwise.
    const SearchRun *run() const { return m_run.get(); }

signals:
    void phaseChanged(SearchSession::Phase phase);
    // A row at the end of its list: the DNS verdict (BeforeEachRow: already joined with the registry's word).
    void rowAdded(RowRef at, const Verdict &verdict);
    // The registry's word on a row that stays where it is.
    void rowChecked(RowRef at, const Verdict &verdict);
    // The registry's word moved a row: it leaves from and stands at to, the end of a list.
    void rowMoved(RowRef from, RowRef to, const Verdict &verdict);
    void registryProgress(qint64 checked, qint64 asked);
    // The registry's bootstrap could not be read as it should (a German text).
    void registryWarning(const QString &text);

    // The run's events, passed on.
    void lookupStarted(const QString &name, int attempt);
    void slowedDown(bool slowed);
    void wildcardDomainFound(const QString &domain);
    void inventedAnswersFound();
    void progressChanged(qint64 done, qint64 total);

    // The DNS search is over (InBackground: the registry check may go on).
    void searchFinished(SearchOutcome outcome);
    // Everything is over: every row is out and no check is left.
    void finished(SearchOutcome outcome);

private:
    struct Waiting
    {
        Verdict verdict;
        bool ready = false;
    };

    void ensureRegistry();
    void keepBootstrap(const RdapBootstrap &bootstrap);
    void onFiled(const Verdict &verdict);
    void onRunFinished(SearchOutcome outcome);
    void onAnswered(quint64 key, const Verdict &dns, const RegistryAnswer &answer);
    void handOn();
    // BeforeEachRow: every waiting row out, answered or not confirmable.
    void flushWaiting();
    void feedFromList();
    void disposeRun();
    void endRegistry();
    void setPhase(Phase phase);
    void finishIfDone();
    void addRow(const Verdict &verdict);
    void countUnchecked(const Verdict &verdict, int list, int delta);
    void enqueue(RowRef at, const Verdict &verdict, bool front);

    RegistryMode m_mode;
    SessionRows *m_rows = nullptr;
    bool m_automatic = true;
    Phase m_phase = Phase::Idle;
    Counts m_counts;
    std::optional<SearchOutcome> m_dnsOutcome;

    std::unique_ptr<Resolver> m_ownedResolver;
    std::unique_ptr<SearchRun> m_run;
    HoldableHostSource *m_source = nullptr; // inside m_run

    std::optional<RegistryClient::Options> m_registryOptions;
    std::unique_ptr<BootstrapLoader> m_bootstrapLoader;
    std::unique_ptr<RegistryClient> m_client;
    std::unique_ptr<RegistryQueue> m_queue;
    std::optional<RdapBootstrap> m_bootstrap;

    // BeforeEachRow: the filed rows not yet out, in check order; the front's key is m_firstWaiting.
    std::deque<Waiting> m_waiting;
    quint64 m_firstWaiting = 0;

    // InBackground: rows handed to each list so far, the first names for the automatic check, whether the names a
    // person sees are checked, and the list being checked whole with the next place to look at.
    std::array<qint64, 2> m_listSizes{};
    QList<std::pair<RowRef, Verdict>> m_automaticRows;
    QList<RowRef> m_seen; // the rows in sight when last reported
    bool m_checkSeen = false;
    // Per list: the next place a whole-list check looks at; -1 while none runs.
    std::array<qint64, 2> m_cursors{-1, -1};
    // Checks queued or out per list, and the names the current checks cover (the progress text's total).
    std::array<qint64, 2> m_pendingInList{};
    qint64 m_registryTotal = 0;
    // Names that need a check and have no answer yet, per list and by domain suffix ("de", "co.uk").
    std::array<QHash<QString, qint64>, 2> m_unchecked;
};
