#include "mainwindow.h"

#include "caresresolver.h"
#include "confirmation.h"
#include "geometry.h"
#include "hostsource.h"
#include "infoformfreeware.h"
#include "messagebox.h"
#include "noticeline.h"
#include "opendocument.h"
#include "patternfilter.h"
#include "patternparser.h"
#include "pictures.h"
#include "product.h"
#include "registrationdialog.h"
#include "resultlistmodel.h"
#include "resultlistview.h"
#include "resultmenu.h"
#include "searchrequest.h"
#include "searchsession.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "statusbar.h"
#include "texts.h"
#include "tldlist.h"
#include "watchcontroller.h"
#include "watchlistwindow.h"
#include "wording.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTime>

namespace {

constexpr int kTickIntervalMs = 100;
// Filed entries reach the lists at most this often. Each batch selects the last entry and repaints; doing that on
// every turn of the event loop makes a long search about ten times slower (bench/README.md, bench_soak).
constexpr int kFilingIntervalMs = 100;
constexpr int kSliderStartPosition = 11;

// The setting that says whether free names are checked at their registry after a search ("1", the default, or "0").
const QString kAutomaticCheckKey = QStringLiteral("RegistryCheck");
// A search of more host names than this asks before it starts.
constexpr NameCount kAskAboveHosts(100000);
// A registry check of more names than this asks before it starts: at the registries' pace of a few names per second
// it takes about ten minutes.
constexpr qint64 kAskAboveRegistryChecks = 1000;

struct TldEntry
{
    const char *text;
    bool selected;
};

// The top-level domains in the order they are added; the list sorts them.
constexpr std::array<TldEntry, 17> kTlds{{
    {".com", true},
    {".net", true},
    {".org", true},
    {".ag", false},
    {".at", false},
    {".be", false},
    {".cc", false},
    {".ch", false},
    {".li", false},
    {".tv", false},
    {".co.uk", false},
    {".me.uk", false},
    {".org.uk", false},
    {".ws", false},
    {".biz", false},
    {".info", false},
    {".de", true},
}};

QString longSearchQuestion(NameCount hosts)
{
    // German digit grouping ("1.234.567"), whatever the system's locale.
    return QStringLiteral("Diese Suche prüft %1 Namen. Das kann lange dauern. Trotzdem beginnen?")
        .arg(nameCountText(hosts));
}

// "1 h 43 min", "9 min": the time a check takes, to the minute.
QString durationText(qint64 seconds)
{
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(std::max<qint64>(minutes, 1));
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString registryCheckQuestion(qint64 names, qint64 seconds)
{
    return QStringLiteral("Die Registry-Prüfung von %1 Namen dauert etwa %2. Trotzdem beginnen?")
        .arg(QLocale(QLocale::German, QLocale::Germany).toString(names), durationText(seconds));
}

std::unique_ptr<Resolver> systemResolver(QString *error)
{
    return createSystemResolver(QString(), error);
}

} // namespace

MainWindow::MainWindow(ResolverFactory resolverFactory, QWidget *parent)
    : QWidget(parent), m_resolverFactory(resolverFactory ? std::move(resolverFactory) : systemResolver)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(windowIconPicture());

    m_ui.setupUi(this);
    connectControls();
    updateSearchControls();

    // A child by name, so that a benchmark can time the window against it; the window deletes it first.
    m_session = std::make_unique<SearchSession>(SearchSession::RegistryMode::InBackground, this);
    m_session->setObjectName(QStringLiteral("SearchSession"));
    m_session->setRows(this);
    m_session->setAutomaticChecks(m_automaticCheck);
    SearchSession *session = m_session.get();
    connect(session, &SearchSession::rowAdded, this, &MainWindow::onRowAdded);
    connect(session, &SearchSession::rowChecked, this, &MainWindow::onRowChecked);
    connect(session, &SearchSession::rowMoved, this, &MainWindow::onRowMoved);
    connect(session, &SearchSession::lookupStarted, this, &MainWindow::onLookupStarted);
    connect(session, &SearchSession::slowedDown, this, &MainWindow::onSlowedDown);
    connect(session, &SearchSession::wildcardDomainFound, this, &MainWindow::onWildcardDomain);
    connect(session, &SearchSession::inventedAnswersFound, this, &MainWindow::onInventedAnswers);
    // Notices go to the notice line, never into a box: the search and its stop button stay within reach.
    connect(session, &SearchSession::registryWarning, m_ui.noticeLine, &NoticeLine::addNotice);
    connect(session, &SearchSession::progressChanged, this, &MainWindow::onProgress);
    connect(session, &SearchSession::registryProgress, this, &MainWindow::onRegistryProgress);
    connect(session, &SearchSession::searchFinished, this, &MainWindow::onSearchFinished);
    connect(session, &SearchSession::finished, this, &MainWindow::onSessionFinished);
    connect(session, &SearchSession::phaseChanged, this, &MainWindow::onSessionPhaseChanged);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFilingIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &MainWindow::flushEntries);
}

MainWindow::~MainWindow()
{
    // The session goes first: its run may still hold lookups, and what it reports needs the lists.
    m_session.reset();
}

void MainWindow::connectControls()
{
    connect(m_ui.patternField, &QLineEdit::textChanged, this, &MainWindow::updateCountLine);
    auto *filter = new PatternFilter(this);
    m_ui.patternField->installEventFilter(filter);
    connect(filter, &PatternFilter::startRequested, this, &MainWindow::startOnEnter);

    connect(m_ui.startButton, &QPushButton::clicked, this, &MainWindow::startOrStopSearch);
    connect(m_ui.endButton, &QPushButton::clicked, this, &MainWindow::closeWindow);
    connect(m_ui.infoButton, &QPushButton::clicked, this, &MainWindow::showAbout);
    connect(m_ui.helpButton, &QPushButton::clicked, this, &MainWindow::showHelp);
    connect(m_ui.allButton, &QPushButton::clicked, this, &MainWindow::selectAllTlds);
    connect(m_ui.noneButton, &QPushButton::clicked, this, &MainWindow::selectNoTlds);
    for (QCheckBox *box : {m_ui.lettersBox, m_ui.digitsBox, m_ui.hyphenBox, m_ui.umlautsBox})
        connect(box, &QCheckBox::toggled, this, &MainWindow::updateCountLine);
    connect(m_ui.tldList, &QListWidget::itemChanged, this, &MainWindow::updateCountLine);

    for (std::size_t list = 0; list < m_ui.lists.size(); ++list) {
        ResultListView *view = m_ui.lists.at(list);
        m_models.at(list) = new ResultListModel(this);
        m_models.at(list)->setHeaderLabel(view->accessibleName());
        view->setModel(m_models.at(list));
        connect(view, &ResultListView::entryActivated, this, &MainWindow::openResultMenu);
        // The names a person can see are checked first.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::reportSeenRows);
    }
    connect(m_ui.noticeLine, &NoticeLine::shownChanged, this, &MainWindow::layoutResults);
    m_resultMenu = new ResultMenu(this, {m_models[TakenList], m_models[FreeList]});
    // A copy or a saved list holds every entry filed so far, those still waiting for the next batch included.
    connect(m_resultMenu, &ResultMenu::aboutToReadLists, this, &MainWindow::flushEntries);
    connect(m_resultMenu, &ResultMenu::registryCheckRequested, this, &MainWindow::checkListAtRegistry);
    m_automaticCheck = LoadUserSetting(kAutomaticCheckKey, QStringLiteral("1")) != QLatin1String("0");
    m_resultMenu->automaticCheckAction()->setChecked(m_automaticCheck);
    connect(m_resultMenu->automaticCheckAction(), &QAction::toggled, this, &MainWindow::onAutomaticCheckToggled);
    createWatchList();

    // Every change of the speed counts, the one the start-up makes included.
    connect(m_ui.speedSlider, &QSlider::valueChanged, this, &MainWindow::onSpeedChanged);
    m_animationTimer.setObjectName(QStringLiteral("animationTimer"));
    m_animationTimer.setParent(this);
    m_animationTimer.setInterval(kTickIntervalMs);
    connect(&m_animationTimer, &QTimer::timeout, this, &MainWindow::scrollAnimation);
    m_animationTimer.start();

    m_ui.banner->installEventFilter(this);
    m_ui.statusBar->setPanelText(StatusBar::HitCount, hitCountText(0));
    updateCountLine();
}

void MainWindow::layoutResults()
{
    m_ui.layoutResults();
}

void MainWindow::load()
{
    setWindowTitle(kProductName);

    // The picture starts at a random point of its cycle.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    m_animation.start(m_ui.animationPicture->width(), random.generateDouble());
    m_ui.animationPicture->move(m_ui.animationPicture->x(), 0);

    m_ui.speedSlider->setValue(kSliderStartPosition);

    for (const TldEntry &tld : kTlds) {
        const int index = m_ui.tldList->addTld(QString::fromUtf8(tld.text));
        if (tld.selected)
            m_ui.tldList->setTldSelected(index, true);
    }
    m_ui.tldList->setCurrentRow(0);

    CenterOnScreen(this);
    show();
    PlaceWhenFramed(this, [this] { CenterOnScreen(this); });
    m_ui.patternField->setFocus();

    ShowFirstRunNotice(ExpandText(kFirstRunNoticeTemplate, {kProductName}), this);

    m_ui.tldList->expandTldList();

    m_watch->start();
}

void MainWindow::createWatchList()
{
    m_watch = new WatchController(m_resolverFactory, this);
    // The search's own registry check has the registries to itself.
    m_watch->setBusyGuard([this] { return registryCheckActive(); });
    connect(m_watch, &WatchController::announcement, m_ui.noticeLine, &NoticeLine::addNotice);
    connect(m_watch, &WatchController::problem, this, &MainWindow::showWatchProblem);
    connect(m_resultMenu, &ResultMenu::watchRequested, m_watch, &WatchController::watch);
    connect(m_resultMenu, &ResultMenu::watchListRequested, this, &MainWindow::showWatchList);
    connect(m_resultMenu, &ResultMenu::registrationDetailsRequested, this, &MainWindow::showRegistrationDetails);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::showWatchList);
}

WatchListWindow *MainWindow::watchListWindow() const
{
    return m_watchList.data();
}

void MainWindow::showWatchList()
{
    if (!m_watchList) {
        m_watchList = new WatchListWindow(m_watch, this);
        // Over the main window, as a dialog opens, and whole on its screen.
        const QRect area = screen()->availableGeometry();
        const QSize size = m_watchList->size();
        const QPoint over = centeredFramePosition(frameGeometry(), size);
        m_watchList->move(qBound(area.left(), over.x(), qMax(area.left(), area.right() - size.width())),
                          qBound(area.top(), over.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    m_watchList->show();
    m_watchList->raise();
    m_watchList->activateWindow();
}

void MainWindow::showRegistrationDetails(const QString &host)
{
    const std::optional<WatchName> name = watchNameFor(host);
    if (!name)
        return;
    auto *dialog = new RegistrationDialog(this);
    dialog->awaitAnswer(name->written, name->ace);
    connect(m_watch, &WatchController::registrationAnswered, dialog, &RegistrationDialog::onRegistrationAnswered);
    m_watch->lookUpRegistration(name->ace);
    dialog->show();
}

void MainWindow::startOrStopSearch()
{
    if (searchActive())
        stopSearch();
    else
        runSearch();
}

void MainWindow::startOnEnter()
{
    if (!searchActive())
        runSearch();
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::showAbout()
{
    InfoFormFreeware::showInstance();
}

void MainWindow::showHelp()
{
    ShowHelp(QString(), false);
}

void MainWindow::selectAllTlds()
{
    m_ui.tldList->setAllTldsSelected(true);
    m_ui.tldList->expandTldList();
}

void MainWindow::selectNoTlds()
{
    m_ui.tldList->setAllTldsSelected(false);
    m_ui.tldList->expandTldList();
}

void MainWindow::runSearch()
{
    m_phase = SearchPhase::Checking;
    updateSearchControls();

    // A registry check still running ends: its answers are for the lists about to be emptied.
    m_session->endChecks();
    m_flushTimer.stop();
    m_pending = {};
    m_hitCountPending = false;
    for (ResultListModel *model : m_models)
        model->clear();
    m_ui.noticeLine->clear();
    m_ui.statusBar->setPanelText(StatusBar::HitCount, hitCountText(0));

    const SearchRequest request = requestFromControls();
    const ValidationCode code = validateRequest(request);
    if (code != Valid) {
        ShowMessage(refusalIsError(code) ? MessageIcon::Error : MessageIcon::Information,
                    refusalMessage(request, code));
        endSearch();
        return;
    }
    // A search of millions of names runs for hours: the user confirms it first.
    const ParsedPattern parsed = parsePattern(request);
    const NameCount hosts = parsed.count * NameCount(quint64(request.tlds.size()));
    if (hosts > kAskAboveHosts && !AskQuestion(longSearchQuestion(hosts))) {
        endSearch();
        return;
    }

    QString error;
    std::unique_ptr<Resolver> resolver = m_resolverFactory(&error);
    if (!resolver) {
        ShowMessage(MessageIcon::Warning,
                    QStringLiteral("Die Namensauflösung lässt sich nicht einrichten, daher kann die Suche nicht "
                                   "beginnen.\n\n") +
                        error);
        endSearch();
        return;
    }

    m_phase = SearchPhase::Running;
    updateSearchControls();
    auto source = std::make_unique<PatternHostSource>(request, parsed);
    m_progressRange = source->charSetSize();
    m_searchClock.start();
    if (m_progressRange > 0)
        m_ui.progressBar->setRange(0, m_progressRange);
    SearchSession::RunSettings settings;
    settings.maxJobs = SearchRun::kWindowMaxJobs;
    settings.patience = m_patience;
    Resolver *lookups = resolver.get();
    // The search may finish inside start() when it has nothing to look up.
    m_session->start(std::move(source), lookups, settings, std::move(resolver));
}

bool MainWindow::registryCheckActive() const
{
    return m_session->phase() == SearchSession::Phase::CheckingRegistry;
}

SearchRequest MainWindow::requestFromControls() const
{
    SearchRequest request;
    request.pattern = normalizePattern(m_ui.patternField->text());
    request.useLetters = m_ui.lettersBox->isChecked();
    request.useDigits = m_ui.digitsBox->isChecked();
    request.useHyphen = m_ui.hyphenBox->isChecked();
    request.useUmlauts = m_ui.umlautsBox->isChecked();
    request.tlds = m_ui.tldList->selectedTlds();
    return request;
}

void MainWindow::updateCountLine()
{
    const QString text = countLineText(requestFromControls(), m_namesPerSecond);
    // A refusal may be longer than the line: cut off there, whole in the tooltip.
    m_ui.countLine->setText(m_ui.countLine->fontMetrics().elidedText(text, Qt::ElideRight, m_ui.countLine->width()));
    m_ui.countLine->setToolTip(text);
    m_ui.countLine->setAccessibleDescription(text);
}

void MainWindow::updateSearchControls()
{
    const bool active = searchActive();
    m_ui.startButton->setText(active ? QStringLiteral("&Stop") : QStringLiteral("&Suche beginnen"));
    for (QWidget *input : std::initializer_list<QWidget *>{
             m_ui.endButton, m_ui.infoButton, m_ui.helpButton, m_ui.allButton, m_ui.noneButton, m_ui.lettersBox,
             m_ui.digitsBox, m_ui.hyphenBox, m_ui.umlautsBox, m_ui.patternField, m_ui.tldList})
        input->setEnabled(!active);
}

void MainWindow::stopSearch()
{
    if (m_session->phase() != SearchSession::Phase::Searching)
        return;
    m_ui.statusBar->setPanelText(StatusBar::Activity, stopPendingText());
    m_session->stop();
}

void MainWindow::endSearch()
{
    m_phase = SearchPhase::Idle;
    updateSearchControls();
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

void MainWindow::onRowAdded(RowRef at, const Verdict &verdict)
{
    m_pending.at(std::size_t(at.list)).append(verdict);
    if (at.list == FreeList)
        m_hitCountPending = true;
    scheduleFlush();
}

void MainWindow::onLookupStarted(const QString &name, int attempt)
{
    // While the server is overloaded, the panel says so instead.
    const SearchRun *run = m_session->run();
    if (!run || !run->isSlowedDown())
        m_ui.statusBar->setPanelText(StatusBar::Activity, lookupStatusText(name, attempt));
}

void MainWindow::onSlowedDown(bool slowed)
{
    if (slowed)
        m_ui.statusBar->setPanelText(StatusBar::Activity, slowedDownText());
}

void MainWindow::onWildcardDomain(const QString &domain)
{
    m_ui.noticeLine->addNotice(wildcardNotice(domain));
}

void MainWindow::onInventedAnswers()
{
    m_ui.noticeLine->addNotice(redirectionWarning());
}

void MainWindow::onProgress(qint64 done, qint64 total)
{
    // The bar stands for the slowest wheel of the pattern: its position as the candidate starts, 1 to the range.
    if (m_progressRange <= 0 || total <= 0)
        return;
    m_ui.progressBar->setValue(int(__int128(done) * m_progressRange / total) + 1);
}

void MainWindow::scheduleFlush()
{
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void MainWindow::flushEntries()
{
    m_flushTimer.stop();
    for (std::size_t list = 0; list < m_pending.size(); ++list) {
        QList<Verdict> &batch = m_pending.at(list);
        if (batch.isEmpty())
            continue;
        m_models.at(list)->append(batch);
        m_ui.lists.at(list)->selectLast();
        batch.clear();
    }
    // The count appears together with the entries it counts.
    if (m_hitCountPending) {
        showHitCount();
        m_hitCountPending = false;
    }
}

void MainWindow::showHitCount()
{
    // The free names shown: the registry may have moved some away.
    m_ui.statusBar->setPanelText(StatusBar::HitCount, hitCountText(m_models[FreeList]->count()));
}

void MainWindow::onSearchFinished(SearchOutcome outcome)
{
    flushEntries();
    m_ui.statusBar->setPanelText(StatusBar::Activity, endText(outcome));
    if (outcome == SearchOutcome::ServerNotAnswering)
        m_ui.noticeLine->addNotice(endText(outcome));
    m_ui.progressBar->setValue(0);
    // The pace of this search gives the time of the next in the count line.
    const double seconds = double(m_searchClock.elapsed()) / 1000;
    const qint64 filed = m_session->counts().filed;
    if (filed > 0 && seconds > 0) {
        m_namesPerSecond = double(filed) / seconds;
        updateCountLine();
    }
    // The window is idle at once; a registry check goes on in the background, the names in sight first.
    endSearch();
    reportSeenRows();
}

void MainWindow::onSessionPhaseChanged(SearchSession::Phase phase)
{
    // The search's own registry check has the registries' budget to itself: the watch list's check waits.
    if (phase == SearchSession::Phase::CheckingRegistry)
        m_watch->yieldRegistry();
}

void MainWindow::onRegistryProgress(qint64 checked, qint64 asked)
{
    // While the DNS search runs, its own status has the panel.
    if (m_session->phase() == SearchSession::Phase::CheckingRegistry)
        m_ui.statusBar->setPanelText(StatusBar::Activity, registryProgressText(checked, asked));
}

void MainWindow::onSessionFinished(SearchOutcome outcome)
{
    m_ui.statusBar->setPanelText(StatusBar::Activity, endText(outcome));
}

void MainWindow::setAutomaticRegistryCheck(bool on, bool remember)
{
    m_automaticCheck = on;
    if (m_session)
        m_session->setAutomaticChecks(on);
    m_resultMenu->automaticCheckAction()->setChecked(on);
    if (remember)
        SaveUserSetting(kAutomaticCheckKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::onAutomaticCheckToggled(bool on)
{
    setAutomaticRegistryCheck(on);
}

void MainWindow::checkListAtRegistry(int list)
{
    flushEntries();
    // A check of thousands of names takes hours at the registries' pace: the user confirms it first.
    const qint64 names = m_session->uncheckedCount(list);
    if (names > kAskAboveRegistryChecks && !AskQuestion(registryCheckQuestion(names, m_session->checkSeconds(list))))
        return;
    m_session->checkList(list);
    reportSeenRows();
}

void MainWindow::onRowChecked(RowRef at, const Verdict &verdict)
{
    flushEntries();
    m_models.at(std::size_t(at.list))->setRegistryWord(at.slot, verdict);
}

void MainWindow::onRowMoved(RowRef from, RowRef to, const Verdict &verdict)
{
    flushEntries();
    m_models.at(std::size_t(from.list))->remove(from.slot);
    m_models.at(std::size_t(to.list))->append(QList<Verdict>{verdict});
    showHitCount();
}

void MainWindow::reportSeenRows()
{
    if (m_session->phase() == SearchSession::Phase::Searching)
        return;
    QList<RowRef> seen;
    for (std::size_t list = 0; list < m_ui.lists.size(); ++list) {
        const ResultListView *view = m_ui.lists.at(list);
        const int first = view->rowAt(0);
        if (first < 0)
            continue;
        int last = view->rowAt(view->viewport()->height() - 1);
        if (last < 0)
            last = m_models.at(list)->count() - 1;
        for (int row = first; row <= last; ++row)
            seen.append({int(list), m_models.at(list)->slotOfRow(row)});
    }
    m_session->noteSeen(seen);
}

std::optional<Verdict> MainWindow::rowVerdict(RowRef at)
{
    const ResultListModel *model = m_models.at(std::size_t(at.list));
    if (at.slot >= model->slotCount())
        flushEntries();
    if (model->rowOfSlot(at.slot) < 0)
        return std::nullopt;
    Verdict verdict = model->verdictAt(at.slot);
    verdict.host = asciiHost(verdict.displayHost);
    return verdict;
}

void MainWindow::openResultMenu(int list, int row)
{
    m_resultMenu->prepare(list, row);
    m_resultMenu->popup(QCursor::pos());
}

void MainWindow::scrollAnimation()
{
    m_ui.animationPicture->move(m_animation.scrollAnimation(), m_ui.animationPicture->y());
}

void MainWindow::showWatchProblem(const QString &text)
{
    ShowMessage(MessageIcon::Warning, text);
}

void MainWindow::onSpeedChanged(int position)
{
    setTickInterval(Animation::tickInterval(position));
}

void MainWindow::setTickInterval(int milliseconds)
{
    // A timer with interval 0 would fire on every turn of the event loop; 0 means standing still.
    if (milliseconds <= 0) {
        m_animationTimer.stop();
        return;
    }
    m_animationTimer.setInterval(milliseconds);
    if (!m_animationTimer.isActive())
        m_animationTimer.start();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (searchActive()) {
        stopSearch();
        if (searchActive()) {
            // Closes as soon as the search has ended (a refusal or warning message is still open).
            m_closePending = true;
            event->ignore();
            return;
        }
    }
    // The watch list is the window's own: it does not keep the program running on its own.
    if (m_watchList)
        m_watchList->close();
    // The registry check in the background ends with the window.
    m_session->endChecks();
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.banner && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_ui.banner->rect().contains(mouse->position().toPoint())) {
            OpenMakerSite();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
