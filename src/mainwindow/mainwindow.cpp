#include "mainwindow.h"

#include "caresresolver.h"
#include "geometry.h"
#include "infoformfreeware.h"
#include "messagebox.h"
#include "opendocument.h"
#include "patternfilter.h"
#include "pictures.h"
#include "product.h"
#include "resultlistmodel.h"
#include "resultlistview.h"
#include "resultmenu.h"
#include "searchrequest.h"
#include "searchrun.h"
#include "startinfodialogmodule.h"
#include "statusbar.h"
#include "textfit.h"
#include "texts.h"
#include "tldlist.h"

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

struct TldEntry
{
    const char *text;
    bool selected;
};

// The top-level domains in the order they are added; the list sorts them.
constexpr std::array<TldEntry, 17> kTlds{{
    {".com", true},  {".net", true},    {".org", true},    {".ag", false},     {".at", false},  {".be", false},
    {".cc", false},  {".ch", false},    {".li", false},    {".tv", false},     {".co.uk", false}, {".me.uk", false},
    {".org.uk", false}, {".ws", false}, {".biz", false},   {".info", false},   {".de", true},
}};

const QColor kFreeBackground(192, 255, 192);
const QColor kTakenBackground(255, 192, 192);

QRect Twips(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

std::unique_ptr<Resolver> SystemResolver(QString *error)
{
    return CreateSystemResolver(QString(), error);
}

} // namespace

Main::Main(ResolverFactory resolverFactory, QWidget *parent)
    : QWidget(parent), m_resolverFactory(resolverFactory ? std::move(resolverFactory) : SystemResolver)
{
    setObjectName(QStringLiteral("Main"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
    setWindowIcon(WindowIcon());

    createControls();
    fitFonts();
    arrangeTabOrder();
    UpdateSearchControls();

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFilingIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &Main::flushEntries);
}

Main::~Main()
{
    // The run goes first; it may still hold lookups of the resolver.
    m_run.reset();
    m_resolver.reset();
}

void Main::createControls()
{
    auto frame = [this](const char *name, const QString &title, const QRect &rect) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(rect);
        return box;
    };

    // The pattern with its fixed prefix, and the two buttons that tick all domains or none.
    m_frame5 = frame("Frame5", QStringLiteral("Muster für den gesuchten Domain-Namen"), Twips(1920, 60, 6255, 855));
    m_text1 = new QLineEdit(QStringLiteral("www."), m_frame5);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setReadOnly(true);
    QPalette buttonFace = m_text1->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    m_text1->setPalette(buttonFace);
    // The designed box reaches one pixel into the pattern field; it ends where the field begins.
    QRect prefixRect = Twips(120, 300, 555, 315);
    prefixRect.setRight(TwipsToPixels(660) - 1);
    m_text1->setGeometry(prefixRect);

    m_pattern = new QLineEdit(QStringLiteral("micros?ft"), m_frame5);
    m_pattern->setObjectName(QStringLiteral("TBFixText"));
    m_pattern->setMaxLength(64);
    // The designed box reaches one pixel under the domain list; it ends where the list begins.
    QRect patternRect = Twips(660, 300, 3375, 315);
    patternRect.setWidth(patternRect.width() - 1);
    m_pattern->setGeometry(patternRect);
    auto *filter = new PatternFilter(this);
    m_pattern->installEventFilter(filter);
    connect(filter, &PatternFilter::startRequested, this, [this] {
        if (!m_runState.SearchActive)
            RunSearch();
    });

    const std::array<QString, 6> captions{QStringLiteral("&Suche beginnen"), QStringLiteral("&Ende"),
                                          QStringLiteral("&Info"),           QStringLiteral("&Hilfe"),
                                          QStringLiteral("&Alle"),           QStringLiteral("&Keine")};
    const std::array<QRect, 6> buttonRects{Twips(5820, 4680, 2355, 435), Twips(4440, 4680, 1215, 435),
                                           Twips(1920, 4680, 1215, 435), Twips(3180, 4680, 1215, 435),
                                           Twips(5100, 300, 495, 315),   Twips(5640, 300, 495, 315)};
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(captions.at(std::size_t(i)), i >= 4 ? static_cast<QWidget *>(m_frame5) : this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setAutoDefault(false);
        button->setGeometry(buttonRects.at(std::size_t(i)));
        connect(button, &QPushButton::clicked, this, [this, i] { onCommand(i); });
        m_commands.at(std::size_t(i)) = button;
    }

    // What a "?" may become.
    m_frame4 = frame("Frame4", QStringLiteral("Fragezeichen (?) im zu prüfenden Namen sollen ersetzt werden durch"),
                     Twips(1920, 1080, 6255, 915));
    const std::array<QString, 3> classes{QStringLiteral("Buchstaben (a - z)"), QStringLiteral("Zahlen (0 - 9)"),
                                         QStringLiteral("Bindestrich ( - )")};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QCheckBox(classes.at(std::size_t(i)), m_frame4);
        box->setObjectName(QStringLiteral("NameElementChk_%1").arg(i));
        box->setGeometry(Twips(120 + 2100 * i, 360, 1815, 315));
        box->setChecked(i == 0);
        m_nameElements.at(std::size_t(i)) = box;
    }

    // The results: free names left, taken or invalid ones right.
    m_frame1 = frame("Frame1", QStringLiteral("Ergebnisse (Einträge klicken für Optionen)"), Twips(1920, 2160, 6255, 2355));
    const std::array<QString, 2> labelTexts{QStringLiteral("Belegte oder ungültige Namen:"),
                                            QStringLiteral("Noch freie Domain-Namen:")};
    const std::array<QRect, 2> labelRects{Twips(3180, 300, 2190, 195), Twips(120, 300, 1920, 195)};
    const std::array<QRect, 2> listRects{Twips(3180, 540, 2955, 1680), Twips(120, 540, 2955, 1665)};
    const std::array<QColor, 2> backgrounds{kTakenBackground, kFreeBackground};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(labelTexts.at(std::size_t(i)), m_frame1);
        label->setObjectName(QStringLiteral("Label2_%1").arg(i));
        // The label grows upwards to the height of a line of text; it keeps its bottom edge above the list.
        QRect rect = labelRects.at(std::size_t(i));
        rect.setTop(listRects.at(std::size_t(i)).top() - 17);
        rect.setBottom(listRects.at(std::size_t(i)).top() - 1);
        label->setGeometry(rect);
        m_labels.at(std::size_t(i)) = label;

        m_models.at(std::size_t(i)) = new ResultListModel(this);
        auto *view = new ResultListView(i, backgrounds.at(std::size_t(i)), m_frame1);
        view->setModel(m_models.at(std::size_t(i)));
        view->setGeometry(listRects.at(std::size_t(i)));
        connect(view, &ResultListView::entryClicked, this, &Main::onResultClicked);
        m_lists.at(std::size_t(i)) = view;
    }
    m_resultMenu = new ResultMenu(this, {m_models[0], m_models[1]});

    m_frame7 = frame("Frame7", QStringLiteral("Zen"), Twips(60, 60, 1755, 4455));
    createAnimation(m_frame7);

    m_progress = new QProgressBar(m_frame7);
    m_progress->setObjectName(QStringLiteral("pbar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(Twips(120, 4140, 1515, 135));

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("Image1"));
    m_banner->setPixmap(BannerPicture());
    m_banner->setScaledContents(true);
    m_banner->setGeometry(Twips(60, 4680, 1755, 435));
    m_banner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Quarkwerk-Programme kennenzulernen ..."));
    m_banner->setCursor(MakerSiteCursor());
    m_banner->installEventFilter(this);

    m_statusBar = new StatusBar(this);
    m_statusBar->setGeometry(0, height() - TwipsToPixels(kStatusBarHeightTwips), width(),
                             TwipsToPixels(kStatusBarHeightTwips));
    m_statusBar->setPanelText(1, QStringLiteral("Keine Treffer"));

    // Created last and raised: the unfolded list lies over the frames below it.
    m_tldList = new TldList(this, Twips(5940, 360, 1035, 315).topLeft(), TwipsToPixels(1035));
    m_tldList->raise();
}

void Main::createAnimation(QWidget *frame)
{
    m_pic = new QWidget(frame);
    m_pic->setObjectName(QStringLiteral("Pic"));
    m_pic->setGeometry(Twips(120, 300, 1515, 3315));
    QPalette black = m_pic->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pic->setPalette(black);
    m_pic->setAutoFillBackground(true);

    m_wic = new QLabel(m_pic);
    m_wic->setObjectName(QStringLiteral("Wic"));
    const QPixmap picture = AnimationPicture();
    m_wic->setPixmap(picture);
    m_wic->setGeometry(QRect(QPoint(kWicDesignLeft, 0), picture.isNull() ? kWicDesignSize : picture.size()));

    m_slider = new QSlider(Qt::Horizontal, frame);
    m_slider->setObjectName(QStringLiteral("TickSlider"));
    m_slider->setGeometry(Twips(120, 3720, 1515, 300));
    m_slider->setRange(1, 13);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(3);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    // Every change counts, the one the start-up makes included.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { setTickInterval(Animation::TickInterval(position)); });

    m_tick.setObjectName(QStringLiteral("Tick"));
    m_tick.setParent(this);
    m_tick.setInterval(kTickIntervalMs);
    connect(&m_tick, &QTimer::timeout, this, &Main::scrollAnimation);
    m_tick.start();
}

void Main::fitFonts()
{
    // The layout keeps its designed pixel sizes; the window's font shrinks where the platform's font is wider
    // than the one the layout was drawn for, so that no caption is cut off.
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine;
    const int indicator = 22; // a check box's indicator and its gap
    QList<CaptionBox> normal;
    for (const QLabel *label : m_labels)
        normal.append({label->text(), label->size(), flags});
    for (const QCheckBox *box : m_nameElements)
        normal.append({box->text(), box->size() - QSize(indicator, 4), flags});
    for (int i = 1; i <= 3; ++i)
        normal.append({m_commands.at(std::size_t(i))->text(), m_commands.at(std::size_t(i))->size() - QSize(8, 6),
                       flags});
    normal.append({QStringLiteral("00:00"), QSize(TwipsToPixels(StatusBar::kPanelTwips[2]) - 4, 15), flags});
    normal.append({QStringLiteral("00.00.0000"), QSize(TwipsToPixels(StatusBar::kPanelTwips[3]) - 4, 15), flags});
    // Every attribute set explicitly, so that nothing passes from a bold frame to its controls.
    QFont windowFont = FittedFont(font(), normal);
    windowFont.setPointSizeF(windowFont.pointSizeF());
    windowFont.setBold(false);
    windowFont.setFamilies({windowFont.family()});

    QFont boldFont = windowFont;
    boldFont.setBold(true);
    QList<CaptionBox> bold;
    for (const QGroupBox *box : {m_frame5, m_frame4, m_frame1, m_frame7})
        bold.append({box->title(), QSize(box->width() - 16, 20), flags});
    bold.append({m_commands[0]->text(), m_commands[0]->size() - QSize(8, 6), flags});
    const QFont frameFont = FittedFont(boldFont, bold);

    setFont(windowFont);
    // A frame's font would pass to its controls; they keep the window's font.
    for (QGroupBox *box : {m_frame5, m_frame4, m_frame1, m_frame7}) {
        box->setFont(frameFont);
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(windowFont);
    }
    m_commands[0]->setFont(frameFont);

    // "&Alle" and "&Keine" are small buttons with a small font.
    QFont small(windowFont);
    small.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                       QStringLiteral("Nimbus Sans"), windowFont.family()});
    small.setPointSizeF(6.75);
    QList<CaptionBox> smallCaptions;
    for (int i = 4; i <= 5; ++i)
        smallCaptions.append({m_commands.at(std::size_t(i))->text(), m_commands.at(std::size_t(i))->size() - QSize(4, 4),
                              flags});
    small = FittedFont(small, smallCaptions);
    m_commands[4]->setFont(small);
    m_commands[5]->setFont(small);
}

void Main::arrangeTabOrder()
{
    const QList<QWidget *> order{m_pattern,          m_tldList,          m_commands[4],     m_commands[5],
                                 m_nameElements[0], m_nameElements[1], m_nameElements[2], m_lists[1],
                                 m_lists[0],         m_commands[2],      m_commands[3],     m_commands[1],
                                 m_commands[0],      m_slider,           m_text1};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void Main::Load()
{
    setWindowTitle(kProductName);

    // The picture starts at a random point of its cycle.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    m_animation.Start(m_wic->width(), random.generateDouble());
    m_wic->move(m_wic->x(), 0);

    m_slider->setValue(kSliderStartPosition);

    for (const TldEntry &tld : kTlds) {
        const int index = m_tldList->AddTld(QString::fromUtf8(tld.text));
        if (tld.selected)
            m_tldList->setTldSelected(index, true);
    }
    m_tldList->setCurrentRow(0);

    CenterOnScreen(this);
    show();
    m_pattern->setFocus();

    ShowFirstRunNotice(ExpandText(kFirstRunNoticeTemplate, {kProductName}), this);

    m_tldList->ExpandTldList();
}

void Main::onCommand(int index)
{
    switch (index) {
    case 0:
        if (m_runState.SearchActive)
            stopSearch();
        else
            RunSearch();
        break;
    case 1:
        close();
        break;
    case 2:
        InfoFormFreeware::showInstance();
        break;
    case 3:
        ShowHelp(QString(), false);
        break;
    case 4:
    case 5:
        m_tldList->SetAllTldsSelected(index == 4);
        m_tldList->ExpandTldList();
        break;
    default:
        break;
    }
}

void Main::RunSearch()
{
    m_runState.BeginSearch();
    UpdateSearchControls();

    m_flushTimer.stop();
    m_pending = {};
    m_pendingHitText.clear();
    for (ResultListModel *model : m_models)
        model->clear();
    m_statusBar->setPanelText(1, QStringLiteral("Keine Treffer"));

    SearchRequest request;
    request.pattern = NormalizePattern(m_pattern->text());
    request.useLetters = m_nameElements[0]->isChecked();
    request.useDigits = m_nameElements[1]->isChecked();
    request.useHyphen = m_nameElements[2]->isChecked();
    request.tlds = m_tldList->SelectedTlds();

    const ValidationCode code = ValidateRequest(request);
    if (code != Valid) {
        ShowMessage(RefusalIsError(code) ? MessageIcon::Error : MessageIcon::Information,
                    RefusalMessage(request, code));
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

    m_resolver = std::move(resolver);
    m_run = std::make_unique<SearchRun>(request, m_resolver.get(), SearchRun::kDefaultJobs);
    SearchRun *run = m_run.get();
    connect(run, &SearchRun::entryFiled, this, &Main::onEntryFiled);
    connect(run, &SearchRun::statusText, this, [this](const QString &text) { m_statusBar->setPanelText(2, text); });
    // Queued, so that the modal box never holds up the run inside its signal.
    connect(
        run, &SearchRun::warning, this, [](const QString &text) { ShowMessage(MessageIcon::Warning, text); },
        Qt::QueuedConnection);
    connect(run, &SearchRun::hitCountText, this, [this](const QString &text) {
        // Shown together with the entries it counts.
        m_pendingHitText = text;
        scheduleFlush();
    });
    connect(run, &SearchRun::progressRange, m_progress, &QProgressBar::setRange);
    connect(run, &SearchRun::progressValue, m_progress, &QProgressBar::setValue);
    connect(run, &SearchRun::finished, this, &Main::onRunFinished);
    // The run may finish inside start() when it has nothing to look up.
    run->start();
}

void Main::UpdateSearchControls()
{
    const bool active = m_runState.SearchActive;
    m_commands[0]->setText(active ? QStringLiteral("&Stop") : QStringLiteral("&Suche beginnen"));
    for (int i = 1; i < 6; ++i)
        m_commands.at(std::size_t(i))->setEnabled(!active);
    for (QCheckBox *box : m_nameElements)
        box->setEnabled(!active);
    m_pattern->setEnabled(!active);
    m_tldList->setEnabled(!active);
}

void Main::stopSearch()
{
    m_statusBar->setPanelText(2, QStringLiteral("OK, Abbruch wird vorbereitet ..."));
    m_runState.RequestStop();
    if (m_run)
        m_run->requestStop();
}

void Main::endSearch()
{
    m_runState.EndSearch();
    UpdateSearchControls();
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

void Main::onEntryFiled(int list, const QString &entry)
{
    m_pending.at(std::size_t(list)).append(entry);
    scheduleFlush();
}

void Main::scheduleFlush()
{
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void Main::flushEntries()
{
    m_flushTimer.stop();
    for (int i = 0; i < 2; ++i) {
        QStringList &batch = m_pending.at(std::size_t(i));
        if (batch.isEmpty())
            continue;
        m_resultListBusy = true;
        m_models.at(std::size_t(i))->append(batch);
        m_lists.at(std::size_t(i))->selectLast();
        m_resultListBusy = false;
        batch.clear();
    }
    if (!m_pendingHitText.isEmpty()) {
        m_statusBar->setPanelText(1, m_pendingHitText);
        m_pendingHitText.clear();
    }
}

void Main::onRunFinished()
{
    flushEntries();
    // The run is still sending this signal: both go when control is back in the event loop, the run first. Nothing
    // it sends after its end reaches the window: a run stopped from inside one of its own signals may still be on
    // its way out of a step that would end it once more.
    SearchRun *run = m_run.release();
    run->disconnect();
    run->deleteLater();
    m_resolver.release()->deleteLater();
    endSearch();
}

void Main::onResultClicked(int list, int row)
{
    if (m_resultListBusy)
        return;
    m_resultMenu->Prepare(list, m_models.at(std::size_t(list))->entry(row));
    m_resultMenu->Popup(QCursor::pos());
}

void Main::scrollAnimation()
{
    m_wic->move(m_animation.ScrollAnimation(), m_wic->y());
}

void Main::setTickInterval(int milliseconds)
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

void Main::closeEvent(QCloseEvent *event)
{
    if (m_runState.SearchActive) {
        if (m_run)
            stopSearch();
        if (m_runState.SearchActive) {
            // Closes as soon as the search has ended.
            m_closePending = true;
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool Main::eventFilter(QObject *watched, QEvent *event)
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
