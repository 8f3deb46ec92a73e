#pragma once

#include "animation.h"
#include "mainwindowui.h"
#include "searchrun.h"
#include "searchsession.h"
#include "sessionrows.h"
#include "verdict.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Resolver;
class ResultListModel;
class ResultMenu;
class WatchController;
class WatchListWindow;

// The program's main window: the pattern, the top-level domains and the replacement classes of a search, the two
// result lists with their menu, the drifting picture with its speed slider, the six command buttons and the status
// bar. A search runs on the event loop in a SearchSession: the window passes the user's wishes in, words what the
// session reports and stays responsive meanwhile, also while the registry check goes on after the search.
// MainWindowUi creates and places the controls; the window wires them, one slot per action.
class MainWindow final : public QWidget, private SessionRows
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Makes the resolver for each search; nullptr and a message in *error when that is impossible.
    using ResolverFactory = std::function<std::unique_ptr<Resolver>(QString *error)>;

    // Where a search stands. Checking covers the request checks, the refusal message included. From Checking on the
    // inputs are locked and the start button reads "&Stop". The registry check after a search runs while the window
    // is idle.
    enum class SearchPhase
    {
        Idle,
        Checking,
        Running,
    };

    // An empty factory uses the system's resolver (or DOMFALKE_DNS_SERVER).
    explicit MainWindow(ResolverFactory resolverFactory = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: caption, animation, slider, domain list, show, first-run notice, list unfolded.
    void load();

    // Starts a search with the window's current inputs, or refuses them with a message; returns at once.
    void runSearch();
    // Applies the search phase to the captions and enabled states of the inputs.
    void updateSearchControls();

    SearchPhase searchPhase() const { return m_phase; }
    bool searchActive() const { return m_phase != SearchPhase::Idle; }
    // Whether the registry check goes on in the background.
    bool registryCheckActive() const;
    const Animation &animation() const { return m_animation; }
    const ResultMenu &resultMenu() const { return *m_resultMenu; }

    // How long the searches wait for failing questions and for a silent server (tests shorten it); unset: the
    // run's own.
    void setPatience(const SearchRun::Patience &patience) { m_patience = patience; }

    // The watch list: its controller, and its window while open ("Beobachtungsliste", Ctrl+B).
    WatchController &watchController() const { return *m_watch; }
    WatchListWindow *watchListWindow() const;
    void showWatchList();
    // "Registrierungsdaten anzeigen" for a listed host ("www.kqab.de"): a dialog filled once the registry answered.
    void showRegistrationDetails(const QString &host);

    // Whether free names are checked at their registry after every search; remembered in the settings store unless
    // remember is false (tests).
    bool automaticRegistryCheck() const { return m_automaticCheck; }
    void setAutomaticRegistryCheck(bool on, bool remember = true);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Wires the controls to the window's slots, and the lists to their models.
    void connectControls();
    // The notice line showed or hid: the lists move.
    void layoutResults();

    // The buttons.
    void startOrStopSearch();
    void closeWindow();
    void showAbout();
    void showHelp();
    void selectAllTlds();
    void selectNoTlds();

    void startOnEnter();

    SearchRequest requestFromControls() const;
    // The count line under the pattern: how many names the inputs make, and about how long they take.
    void updateCountLine();
    void stopSearch();
    void endSearch();
    // What the session reports.
    void onRowAdded(RowRef at, const Verdict &verdict);
    void onRowChecked(RowRef at, const Verdict &verdict);
    void onRowMoved(RowRef from, RowRef to, const Verdict &verdict);
    void onLookupStarted(const QString &name, int attempt);
    void onSlowedDown(bool slowed);
    void onWildcardDomain(const QString &domain);
    void onInventedAnswers();
    void onProgress(qint64 done, qint64 total);
    void onRegistryProgress(qint64 checked, qint64 asked);
    void onSearchFinished(SearchOutcome outcome);
    void onSessionFinished(SearchOutcome outcome);
    void scheduleFlush();
    void flushEntries();
    void openResultMenu(int list, int row);
    // The registry check of every name of a list not asked yet (the menu); the rows in sight, checked first.
    void checkListAtRegistry(int list);
    void onAutomaticCheckToggled(bool on);
    void reportSeenRows();
    std::optional<Verdict> rowVerdict(RowRef at) override;
    void createWatchList();
    void onSessionPhaseChanged(SearchSession::Phase phase);
    void showHitCount();
    void scrollAnimation();
    // The speed slider moved: the picture's pace follows.
    void onSpeedChanged(int position);
    void setTickInterval(int milliseconds);
    void showWatchProblem(const QString &text);

    ResolverFactory m_resolverFactory;
    std::optional<SearchRun::Patience> m_patience;
    SearchPhase m_phase = SearchPhase::Idle;
    bool m_closePending = false;

    MainWindowUi m_ui;
    std::array<ResultListModel *, 2> m_models{};
    ResultMenu *m_resultMenu = nullptr;
    QTimer m_animationTimer;

    Animation m_animation;

    std::unique_ptr<SearchSession> m_session;
    // The progress bar's range while the run's pattern holds "?"; 0 otherwise.
    int m_progressRange = 0;
    // Host names filed per second by the last search (0 before the first), and the clock of the running one.
    double m_namesPerSecond = 0;
    QElapsedTimer m_searchClock;
    // Entries filed but not yet shown, per list, and whether the hit count changed with them.
    std::array<QList<Verdict>, 2> m_pending;
    bool m_hitCountPending = false;
    QTimer m_flushTimer;

    WatchController *m_watch = nullptr;
    QPointer<WatchListWindow> m_watchList;
    bool m_automaticCheck = true;
};
