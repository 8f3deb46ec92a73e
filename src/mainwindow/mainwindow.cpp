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
#include "textfit.h"
#include "texts.h"
#include "tldlist.h"
#include "watchcontroller.h"
#include "watchlistwindow.h"
#include "wording.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTime>

namespace {

// Designed client area and status bar height, in twips.
constexpr int kClientWidthTwips = 8250;
constexpr int kClientHeightTwips = 5505;
constexpr int kStatusBarHeightTwips = 255;

// Designed position of the picture inside its viewport, in pixels; the start-up moves it to its random offset.
constexpr int kWicDesignLeft = -36;
// Picture size when the picture cannot be loaded.
constexpr QSize kWicDesignSize(960, 222);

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

// A line of text above the result lists: a list's label, or the notice line.
constexpr int kLinePixels = 17;

const QColor kFreeBackground(192, 255, 192);
const QColor kTakenBackground(255, 192, 192);

QRect twips(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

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
    setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
    setWindowIcon(windowIconPicture());

    createControls();
    fitFonts();
    arrangeTabOrder();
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
    connect(session, &SearchSession::registryWarning, m_notice, &NoticeLine::addNotice);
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

void MainWindow::createControls()
{
    auto frame = [this](const char *name, const QString &title, const QRect &rect) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(rect);
        return box;
    };
    auto button = [this](QWidget *parent, const char *name, const QString &caption, const QRect &rect,
                         void (MainWindow::*action)()) {
        auto *made = new QPushButton(caption, parent);
        made->setObjectName(QLatin1String(name));
        // Enter presses the focused button. None is the window's default button, so Enter anywhere else does
        // nothing, and Enter in the pattern field reaches its own filter.
        made->setAutoDefault(true);
        made->setGeometry(rect);
        connect(made, &QPushButton::clicked, this, action);
        return made;
    };

    // The pattern with its fixed prefix, and the two buttons that tick all domains or none.
    m_patternFrame =
        frame("patternFrame", QStringLiteral("Muster für den gesuchten Domain-Namen"), twips(1920, 60, 6255, 855));
    m_prefix = new QLineEdit(QStringLiteral("www."), m_patternFrame);
    m_prefix->setObjectName(QStringLiteral("prefixField"));
    m_prefix->setReadOnly(true);
    m_prefix->setAccessibleName(QStringLiteral("Präfix www."));
    m_prefix->setAccessibleDescription(QStringLiteral("Jeder geprüfte Name beginnt mit www."));
    QPalette buttonFace = m_prefix->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    m_prefix->setPalette(buttonFace);
    // The designed box reaches one pixel into the pattern field; it ends where the field begins.
    QRect prefixRect = twips(120, 300, 555, 315);
    prefixRect.setRight(twipsToPixels(660) - 1);
    m_prefix->setGeometry(prefixRect);

    m_pattern = new QLineEdit(QStringLiteral("micros?ft"), m_patternFrame);
    m_pattern->setObjectName(QStringLiteral("patternField"));
    m_pattern->setMaxLength(64);
    m_pattern->setAccessibleName(QStringLiteral("Muster"));
    m_pattern->setAccessibleDescription(
        QStringLiteral("Der gesuchte Name oder ein Muster; jedes Fragezeichen steht für ein Zeichen."));
    // The designed box reaches one pixel under the domain list; it ends where the list begins.
    QRect patternRect = twips(660, 300, 3375, 315);
    patternRect.setWidth(patternRect.width() - 1);
    m_pattern->setGeometry(patternRect);
    // How many names the inputs make, under the field; what the unfolded domain list covers is only this line.
    m_countLine = new QLabel(m_patternFrame);
    m_countLine->setObjectName(QStringLiteral("countLine"));
    m_countLine->setGeometry(twips(660, 615, 5475, 225));
    m_countLine->setAccessibleName(QStringLiteral("Anzahl der Namen"));
    connect(m_pattern, &QLineEdit::textChanged, this, &MainWindow::updateCountLine);
    auto *filter = new PatternFilter(this);
    m_pattern->installEventFilter(filter);
    connect(filter, &PatternFilter::startRequested, this, &MainWindow::startOnEnter);

    m_startButton = button(this, "startButton", QStringLiteral("&Suche beginnen"), twips(5820, 4680, 2355, 435),
                           &MainWindow::startOrStopSearch);
    m_endButton =
        button(this, "endButton", QStringLiteral("&Ende"), twips(4440, 4680, 1215, 435), &MainWindow::closeWindow);
    m_infoButton =
        button(this, "infoButton", QStringLiteral("&Info"), twips(1920, 4680, 1215, 435), &MainWindow::showAbout);
    m_helpButton =
        button(this, "helpButton", QStringLiteral("&Hilfe"), twips(3180, 4680, 1215, 435), &MainWindow::showHelp);
    m_allButton = button(m_patternFrame, "allButton", QStringLiteral("&Alle"), twips(5100, 300, 495, 315),
                         &MainWindow::selectAllTlds);
    m_noneButton = button(m_patternFrame, "noneButton", QStringLiteral("&Keine"), twips(5640, 300, 495, 315),
                          &MainWindow::selectNoTlds);

    // What a "?" may become.
    m_classFrame =
        frame("classFrame", QStringLiteral("Fragezeichen (?) im zu prüfenden Namen sollen ersetzt werden durch"),
              twips(1920, 1080, 6255, 915));
    auto classBox = [this](const char *name, const QString &caption, const QRect &rect, bool ticked) {
        auto *box = new QCheckBox(caption, m_classFrame);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(rect);
        box->setChecked(ticked);
        return box;
    };
    // Four boxes do not fit side by side in the frame at a readable size: the umlauts, an extension of the letters,
    // take a second line under them.
    m_letters = classBox("lettersBox", QStringLiteral("Buchstaben (a - z)"), twips(120, 285, 1815, 255), true);
    m_digits = classBox("digitsBox", QStringLiteral("Zahlen (0 - 9)"), twips(2220, 285, 1815, 255), false);
    m_hyphen = classBox("hyphenBox", QStringLiteral("Bindestrich ( - )"), twips(4320, 285, 1815, 255), false);
    m_umlauts = classBox("umlautsBox", QStringLiteral("Umlaute (ä, ö, ü, ß)"), twips(120, 570, 3915, 255), false);
    for (QCheckBox *box : {m_letters, m_digits, m_hyphen, m_umlauts})
        connect(box, &QCheckBox::toggled, this, &MainWindow::updateCountLine);

    // The results: free names left, taken or invalid ones right.
    m_resultFrame = frame("resultFrame", QStringLiteral("Ergebnisse (Einträge klicken für Optionen)"),
                          twips(1920, 2160, 6255, 2355));
    struct ListDesign
    {
        ResultList list;
        QString label;
        QRect labelRect;
        QRect listRect;
        QColor background;
    };
    const std::array<ListDesign, 2> designs{{
        {FreeList, QStringLiteral("Noch freie Domain-Namen:"), twips(120, 300, 1920, 195), twips(120, 540, 2955, 1665),
         kFreeBackground},
        {TakenList, QStringLiteral("Belegte oder ungültige Namen:"), twips(3180, 300, 2190, 195),
         twips(3180, 540, 2955, 1680), kTakenBackground},
    }};
    for (const ListDesign &design : designs) {
        const auto index = std::size_t(design.list);
        auto *label = new QLabel(design.label, m_resultFrame);
        label->setObjectName(design.list == FreeList ? QStringLiteral("freeLabel") : QStringLiteral("takenLabel"));
        // The label grows upwards to the height of a line of text; it keeps its bottom edge above the list.
        QRect rect = design.labelRect;
        rect.setTop(design.listRect.top() - kLinePixels);
        rect.setBottom(design.listRect.top() - 1);
        m_labelRects.at(index) = rect;
        m_listRects.at(index) = design.listRect;
        m_listLabels.at(index) = label;

        // Screen readers name a list by its label, without the colon.
        const QString name = design.label.chopped(1);
        m_models.at(index) = new ResultListModel(this);
        m_models.at(index)->setHeaderLabel(name);
        auto *view = new ResultListView(design.list, design.background, m_resultFrame);
        view->setModel(m_models.at(index));
        view->setAccessibleName(name);
        view->setAccessibleDescription(QStringLiteral("Ein Klick auf einen Eintrag öffnet ein Menü mit Optionen."));
        label->setBuddy(view);
        connect(view, &ResultListView::entryActivated, this, &MainWindow::openResultMenu);
        // The names a person can see are checked first.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::reportSeenRows);
        m_lists.at(index) = view;
    }
    // The notices of a search take the labels' line; labels and lists move down by a line while it shows.
    m_notice = new NoticeLine(m_resultFrame);
    m_notice->setGeometry(twipsToPixels(120), m_labelRects[FreeList].top(),
                          m_listRects[TakenList].right() + 1 - twipsToPixels(120), kLinePixels);
    connect(m_notice, &NoticeLine::shownChanged, this, &MainWindow::layoutResults);
    layoutResults();
    m_resultMenu = new ResultMenu(this, {m_models[TakenList], m_models[FreeList]});
    // A copy or a saved list holds every entry filed so far, those still waiting for the next batch included.
    connect(m_resultMenu, &ResultMenu::aboutToReadLists, this, &MainWindow::flushEntries);
    connect(m_resultMenu, &ResultMenu::registryCheckRequested, this, &MainWindow::checkListAtRegistry);
    m_automaticCheck = LoadUserSetting(kAutomaticCheckKey, QStringLiteral("1")) != QLatin1String("0");
    m_resultMenu->automaticCheckAction()->setChecked(m_automaticCheck);
    connect(m_resultMenu->automaticCheckAction(), &QAction::toggled, this, &MainWindow::onAutomaticCheckToggled);
    createWatchList();

    m_animationFrame = frame("animationFrame", QStringLiteral("Zen"), twips(60, 60, 1755, 4455));
    createAnimation(m_animationFrame);

    m_progress = new QProgressBar(m_animationFrame);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Fortschritt der Suche"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(twips(120, 4140, 1515, 135));

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setPixmap(bannerPicture());
    m_banner->setScaledContents(true);
    m_banner->setGeometry(twips(60, 4680, 1755, 435));
    m_banner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Quarkwerk-Programme kennenzulernen ..."));
    m_banner->setAccessibleName(QStringLiteral("Quarkwerk Software"));
    m_banner->setAccessibleDescription(m_banner->toolTip());
    m_banner->setCursor(makerSiteCursor());
    m_banner->installEventFilter(this);

    m_statusBar = new StatusBar(this);
    m_statusBar->setGeometry(0, height() - twipsToPixels(kStatusBarHeightTwips), width(),
                             twipsToPixels(kStatusBarHeightTwips));
    m_statusBar->setPanelText(StatusBar::HitCount, hitCountText(0));

    // Created last and raised: the unfolded list lies over the frames below it.
    m_tldList = new TldList(this, twips(5940, 360, 1035, 315).topLeft(), twipsToPixels(1035));
    m_tldList->raise();
    m_tldList->setAccessibleName(QStringLiteral("Top-Level-Domains"));
    m_tldList->setAccessibleDescription(QStringLiteral("Die angekreuzten Endungen werden geprüft."));
    connect(m_tldList, &QListWidget::itemChanged, this, &MainWindow::updateCountLine);
    updateCountLine();
}

void MainWindow::layoutResults()
{
    const int shift = m_notice->isHidden() ? 0 : kLinePixels;
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        m_listLabels.at(i)->setGeometry(m_labelRects.at(i).translated(0, shift));
        m_lists.at(i)->setGeometry(m_listRects.at(i).adjusted(0, shift, 0, 0));
    }
}

void MainWindow::createAnimation(QWidget *frame)
{
    m_viewport = new QWidget(frame);
    m_viewport->setObjectName(QStringLiteral("animationView"));
    m_viewport->setAccessibleName(QStringLiteral("Animation"));
    m_viewport->setGeometry(twips(120, 300, 1515, 3315));
    QPalette black = m_viewport->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_viewport->setPalette(black);
    m_viewport->setAutoFillBackground(true);

    m_picture = new QLabel(m_viewport);
    m_picture->setObjectName(QStringLiteral("animationPicture"));
    m_picture->setAccessibleName(QStringLiteral("Landschaftsbild"));
    m_picture->setAccessibleDescription(QStringLiteral("Zieht langsam durch das Fenster; der Regler darunter stellt "
                                                       "die Geschwindigkeit ein."));
    const QPixmap picture = animationPicture();
    m_picture->setPixmap(picture);
    m_picture->setGeometry(QRect(QPoint(kWicDesignLeft, 0), picture.isNull() ? kWicDesignSize : picture.size()));

    m_slider = new QSlider(Qt::Horizontal, frame);
    m_slider->setObjectName(QStringLiteral("speedSlider"));
    m_slider->setAccessibleName(QStringLiteral("Geschwindigkeit der Animation"));
    m_slider->setGeometry(twips(120, 3720, 1515, 300));
    m_slider->setRange(1, 13);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(3);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    // Every change counts, the one the start-up makes included.
    connect(m_slider, &QSlider::valueChanged, this, &MainWindow::onSpeedChanged);

    m_tick.setObjectName(QStringLiteral("animationTimer"));
    m_tick.setParent(this);
    m_tick.setInterval(kTickIntervalMs);
    connect(&m_tick, &QTimer::timeout, this, &MainWindow::scrollAnimation);
    m_tick.start();
}

void MainWindow::fitFonts()
{
    // The layout keeps its designed pixel sizes; the window's font shrinks where the platform's font is wider
    // than the one the layout was drawn for, so that no caption is cut off.
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine;
    const int indicator = 22; // a check box's indicator and its gap
    QList<CaptionBox> normal;
    for (const QLabel *label : m_listLabels)
        normal.append({label->text(), label->size(), flags});
    for (const QCheckBox *box : {m_letters, m_digits, m_hyphen, m_umlauts})
        normal.append({box->text(), box->size() - QSize(indicator, 4), flags});
    for (const QPushButton *button : {m_endButton, m_infoButton, m_helpButton})
        normal.append({button->text(), button->size() - QSize(8, 6), flags});
    normal.append(
        {QStringLiteral("00:00"), QSize(twipsToPixels(StatusBar::kPanelTwips[StatusBar::Time]) - 4, 15), flags});
    normal.append(
        {QStringLiteral("00.00.0000"), QSize(twipsToPixels(StatusBar::kPanelTwips[StatusBar::Date]) - 4, 15), flags});
    // Every attribute set explicitly, so that nothing passes from a bold frame to its controls.
    QFont windowFont = fittedFont(font(), normal);
    windowFont.setPointSizeF(windowFont.pointSizeF());
    windowFont.setBold(false);
    windowFont.setFamilies({windowFont.family()});

    QFont boldFont = windowFont;
    boldFont.setBold(true);
    const std::array<QGroupBox *, 4> frames{m_patternFrame, m_classFrame, m_resultFrame, m_animationFrame};
    QList<CaptionBox> bold;
    for (const QGroupBox *box : frames)
        bold.append({box->title(), QSize(box->width() - 16, 20), flags});
    bold.append({m_startButton->text(), m_startButton->size() - QSize(8, 6), flags});
    const QFont frameFont = fittedFont(boldFont, bold);

    setFont(windowFont);
    // A frame's font would pass to its controls; they keep the window's font.
    for (QGroupBox *box : frames) {
        box->setFont(frameFont);
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(windowFont);
    }
    m_startButton->setFont(frameFont);

    // "&Alle" and "&Keine" are small buttons with a small font.
    QFont small(windowFont);
    small.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                       QStringLiteral("Nimbus Sans"), windowFont.family()});
    small.setPointSizeF(6.75);
    QList<CaptionBox> smallCaptions;
    for (const QPushButton *button : {m_allButton, m_noneButton})
        smallCaptions.append({button->text(), button->size() - QSize(4, 4), flags});
    small = fittedFont(small, smallCaptions);
    m_allButton->setFont(small);
    m_noneButton->setFont(small);
}

void MainWindow::arrangeTabOrder()
{
    const QList<QWidget *> order{m_pattern,         m_tldList,          m_allButton,  m_noneButton,
                                 m_letters,         m_digits,           m_hyphen,     m_umlauts,
                                 m_lists[FreeList], m_lists[TakenList], m_infoButton, m_helpButton,
                                 m_endButton,       m_startButton,      m_slider,     m_prefix};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void MainWindow::load()
{
    setWindowTitle(kProductName);

    // The picture starts at a random point of its cycle.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    m_animation.start(m_picture->width(), random.generateDouble());
    m_picture->move(m_picture->x(), 0);

    m_slider->setValue(kSliderStartPosition);

    for (const TldEntry &tld : kTlds) {
        const int index = m_tldList->addTld(QString::fromUtf8(tld.text));
        if (tld.selected)
            m_tldList->setTldSelected(index, true);
    }
    m_tldList->setCurrentRow(0);

    CenterOnScreen(this);
    show();
    PlaceWhenFramed(this, [this] { CenterOnScreen(this); });
    m_pattern->setFocus();

    ShowFirstRunNotice(ExpandText(kFirstRunNoticeTemplate, {kProductName}), this);

    m_tldList->expandTldList();

    m_watch->start();
}

void MainWindow::createWatchList()
{
    m_watch = new WatchController(m_resolverFactory, this);
    // The search's own registry check has the registries to itself.
    m_watch->setBusyGuard([this] { return registryCheckActive(); });
    connect(m_watch, &WatchController::announcement, m_notice, &NoticeLine::addNotice);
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
    if (!m_watchList)
        m_watchList = new WatchListWindow(m_watch, this);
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
    m_tldList->setAllTldsSelected(true);
    m_tldList->expandTldList();
}

void MainWindow::selectNoTlds()
{
    m_tldList->setAllTldsSelected(false);
    m_tldList->expandTldList();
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
    m_notice->clear();
    m_statusBar->setPanelText(StatusBar::HitCount, hitCountText(0));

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
        m_progress->setRange(0, m_progressRange);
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
    request.pattern = normalizePattern(m_pattern->text());
    request.useLetters = m_letters->isChecked();
    request.useDigits = m_digits->isChecked();
    request.useHyphen = m_hyphen->isChecked();
    request.useUmlauts = m_umlauts->isChecked();
    request.tlds = m_tldList->selectedTlds();
    return request;
}

void MainWindow::updateCountLine()
{
    const QString text = countLineText(requestFromControls(), m_namesPerSecond);
    // A refusal may be longer than the line: cut off there, whole in the tooltip.
    m_countLine->setText(m_countLine->fontMetrics().elidedText(text, Qt::ElideRight, m_countLine->width()));
    m_countLine->setToolTip(text);
    m_countLine->setAccessibleDescription(text);
}

void MainWindow::updateSearchControls()
{
    const bool active = searchActive();
    m_startButton->setText(active ? QStringLiteral("&Stop") : QStringLiteral("&Suche beginnen"));
    for (QWidget *input :
         std::initializer_list<QWidget *>{m_endButton, m_infoButton, m_helpButton, m_allButton, m_noneButton, m_letters,
                                          m_digits, m_hyphen, m_umlauts, m_pattern, m_tldList})
        input->setEnabled(!active);
}

void MainWindow::stopSearch()
{
    if (m_session->phase() != SearchSession::Phase::Searching)
        return;
    m_statusBar->setPanelText(StatusBar::Activity, stopPendingText());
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
        m_statusBar->setPanelText(StatusBar::Activity, lookupStatusText(name, attempt));
}

void MainWindow::onSlowedDown(bool slowed)
{
    if (slowed)
        m_statusBar->setPanelText(StatusBar::Activity, slowedDownText());
}

void MainWindow::onWildcardDomain(const QString &domain)
{
    m_notice->addNotice(wildcardNotice(domain));
}

void MainWindow::onInventedAnswers()
{
    m_notice->addNotice(redirectionWarning());
}

void MainWindow::onProgress(qint64 done, qint64 total)
{
    // The bar stands for the slowest wheel of the pattern: its position as the candidate starts, 1 to the range.
    if (m_progressRange <= 0 || total <= 0)
        return;
    m_progress->setValue(int(__int128(done) * m_progressRange / total) + 1);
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
        m_lists.at(list)->selectLast();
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
    m_statusBar->setPanelText(StatusBar::HitCount, hitCountText(m_models[FreeList]->count()));
}

void MainWindow::onSearchFinished(SearchOutcome outcome)
{
    flushEntries();
    m_statusBar->setPanelText(StatusBar::Activity, endText(outcome));
    if (outcome == SearchOutcome::ServerNotAnswering)
        m_notice->addNotice(endText(outcome));
    m_progress->setValue(0);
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
        m_statusBar->setPanelText(StatusBar::Activity, registryProgressText(checked, asked));
}

void MainWindow::onSessionFinished(SearchOutcome outcome)
{
    m_statusBar->setPanelText(StatusBar::Activity, endText(outcome));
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
    for (std::size_t list = 0; list < m_lists.size(); ++list) {
        const ResultListView *view = m_lists.at(list);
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
    m_picture->move(m_animation.scrollAnimation(), m_picture->y());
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
        m_tick.stop();
        return;
    }
    m_tick.setInterval(milliseconds);
    if (!m_tick.isActive())
        m_tick.start();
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
    if (watched == m_banner && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_banner->rect().contains(mouse->position().toPoint())) {
            OpenMakerSite();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
