#include "mainwindowui.h"

#include "geometry.h"
#include "noticeline.h"
#include "pictures.h"
#include "resultlistview.h"
#include "statusbar.h"
#include "textfit.h"
#include "tldlist.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace {

// Designed client area and status bar height, in twips.
constexpr int kClientWidthTwips = 8250;
constexpr int kClientHeightTwips = 5505;
constexpr int kStatusBarHeightTwips = 255;

// Designed position of the picture inside its viewport, in pixels; the start-up moves it to its random offset.
constexpr int kPictureDesignLeft = -36;
// Picture size when the picture cannot be loaded.
constexpr QSize kPictureDesignSize(960, 222);

// A line of text above the result lists: a list's label, or the notice line.
constexpr int kLinePixels = 17;

const QColor kFreeBackground(192, 255, 192);
const QColor kTakenBackground(255, 192, 192);

QRect twips(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

QGroupBox *makeFrame(QWidget *window, const char *name, const QString &title, const QRect &rect)
{
    auto *box = new QGroupBox(title, window);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *made = new QPushButton(caption, parent);
    made->setObjectName(QLatin1String(name));
    // Enter presses the focused button. None is the window's default button, so Enter anywhere else does nothing,
    // and Enter in the pattern field reaches its own filter.
    made->setAutoDefault(true);
    made->setGeometry(rect);
    return made;
}

QCheckBox *makeClassBox(QWidget *frame, const char *name, const QString &caption, const QRect &rect, bool ticked)
{
    auto *box = new QCheckBox(caption, frame);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setChecked(ticked);
    return box;
}

} // namespace

void MainWindowUi::setupUi(QWidget *window)
{
    window->setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));

    createPatternControls(window);
    createClassBoxes(window);
    resultFrame = makeFrame(window, "resultFrame", QStringLiteral("Ergebnisse (Einträge klicken für Optionen)"),
                            twips(1920, 2160, 6255, 2355));
    createResultLists();

    animationFrame = makeFrame(window, "animationFrame", QStringLiteral("Zen"), twips(60, 60, 1755, 4455));
    createAnimation();

    progressBar = new QProgressBar(animationFrame);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(QStringLiteral("Fortschritt der Suche"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setGeometry(twips(120, 4140, 1515, 135));

    banner = new QLabel(window);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setPixmap(bannerPicture());
    banner->setScaledContents(true);
    banner->setGeometry(twips(60, 4680, 1755, 435));
    banner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Quarkwerk-Programme kennenzulernen ..."));
    banner->setAccessibleName(QStringLiteral("Quarkwerk Software"));
    banner->setAccessibleDescription(banner->toolTip());
    banner->setCursor(makerSiteCursor());

    statusBar = new StatusBar(window);
    statusBar->setGeometry(0, window->height() - twipsToPixels(kStatusBarHeightTwips), window->width(),
                           twipsToPixels(kStatusBarHeightTwips));

    // Created last and raised: the unfolded list lies over the frames below it.
    tldList = new TldList(window, twips(5940, 360, 1035, 315).topLeft(), twipsToPixels(1035));
    tldList->raise();
    tldList->setAccessibleName(QStringLiteral("Top-Level-Domains"));
    tldList->setAccessibleDescription(QStringLiteral("Die angekreuzten Endungen werden geprüft."));

    fitFonts(window);
    arrangeTabOrder();
}

void MainWindowUi::createPatternControls(QWidget *window)
{
    // The pattern with its fixed prefix, and the two buttons that tick all domains or none.
    patternFrame = makeFrame(window, "patternFrame", QStringLiteral("Muster für den gesuchten Domain-Namen"),
                             twips(1920, 60, 6255, 855));
    prefixField = new QLineEdit(QStringLiteral("www."), patternFrame);
    prefixField->setObjectName(QStringLiteral("prefixField"));
    prefixField->setReadOnly(true);
    prefixField->setAccessibleName(QStringLiteral("Präfix www."));
    prefixField->setAccessibleDescription(QStringLiteral("Jeder geprüfte Name beginnt mit www."));
    QPalette buttonFace = prefixField->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    prefixField->setPalette(buttonFace);
    // The designed box reaches one pixel into the pattern field; it ends where the field begins.
    QRect prefixRect = twips(120, 300, 555, 315);
    prefixRect.setRight(twipsToPixels(660) - 1);
    prefixField->setGeometry(prefixRect);

    patternField = new QLineEdit(QStringLiteral("micros?ft"), patternFrame);
    patternField->setObjectName(QStringLiteral("patternField"));
    patternField->setMaxLength(64);
    patternField->setAccessibleName(QStringLiteral("Muster"));
    patternField->setAccessibleDescription(
        QStringLiteral("Der gesuchte Name oder ein Muster; jedes Fragezeichen steht für ein Zeichen."));
    // The designed box reaches one pixel under the domain list; it ends where the list begins.
    QRect patternRect = twips(660, 300, 3375, 315);
    patternRect.setWidth(patternRect.width() - 1);
    patternField->setGeometry(patternRect);
    // What the unfolded domain list covers of the frame is only this line.
    countLine = new QLabel(patternFrame);
    countLine->setObjectName(QStringLiteral("countLine"));
    countLine->setGeometry(twips(660, 615, 5475, 225));
    countLine->setAccessibleName(QStringLiteral("Anzahl der Namen"));

    startButton = makeButton(window, "startButton", QStringLiteral("&Suche beginnen"), twips(5820, 4680, 2355, 435));
    endButton = makeButton(window, "endButton", QStringLiteral("&Ende"), twips(4440, 4680, 1215, 435));
    infoButton = makeButton(window, "infoButton", QStringLiteral("&Info"), twips(1920, 4680, 1215, 435));
    helpButton = makeButton(window, "helpButton", QStringLiteral("&Hilfe"), twips(3180, 4680, 1215, 435));
    allButton = makeButton(patternFrame, "allButton", QStringLiteral("&Alle"), twips(5100, 300, 495, 315));
    noneButton = makeButton(patternFrame, "noneButton", QStringLiteral("&Keine"), twips(5640, 300, 495, 315));
}

void MainWindowUi::createClassBoxes(QWidget *window)
{
    classFrame = makeFrame(window, "classFrame",
                           QStringLiteral("Fragezeichen (?) im zu prüfenden Namen sollen ersetzt werden durch"),
                           twips(1920, 1080, 6255, 915));
    // Four boxes do not fit side by side in the frame at a readable size: the umlauts, an extension of the letters,
    // take a second line under them.
    lettersBox =
        makeClassBox(classFrame, "lettersBox", QStringLiteral("Buchstaben (a - z)"), twips(120, 285, 1815, 255), true);
    digitsBox =
        makeClassBox(classFrame, "digitsBox", QStringLiteral("Zahlen (0 - 9)"), twips(2220, 285, 1815, 255), false);
    hyphenBox =
        makeClassBox(classFrame, "hyphenBox", QStringLiteral("Bindestrich ( - )"), twips(4320, 285, 1815, 255), false);
    umlautsBox = makeClassBox(classFrame, "umlautsBox", QStringLiteral("Umlaute (ä, ö, ü, ß)"),
                              twips(120, 570, 3915, 255), false);
}

void MainWindowUi::createResultLists()
{
    // Free names left, taken or invalid ones right.
    struct ListDesign
    {
        ResultList list;
        const char *labelName;
        QString label;
        QRect labelRect;
        QRect listRect;
        QColor background;
    };
    const std::array<ListDesign, 2> designs{{
        {FreeList, "freeLabel", QStringLiteral("Noch freie Domain-Namen:"), twips(120, 300, 1920, 195),
         twips(120, 540, 2955, 1665), kFreeBackground},
        {TakenList, "takenLabel", QStringLiteral("Belegte oder ungültige Namen:"), twips(3180, 300, 2190, 195),
         twips(3180, 540, 2955, 1680), kTakenBackground},
    }};
    for (const ListDesign &design : designs) {
        const auto index = std::size_t(design.list);
        auto *label = new QLabel(design.label, resultFrame);
        label->setObjectName(QLatin1String(design.labelName));
        // The label grows upwards to the height of a line of text; it keeps its bottom edge above the list.
        QRect rect = design.labelRect;
        rect.setTop(design.listRect.top() - kLinePixels);
        rect.setBottom(design.listRect.top() - 1);
        m_labelRects.at(index) = rect;
        m_listRects.at(index) = design.listRect;
        listLabels.at(index) = label;

        auto *view = new ResultListView(design.list, design.background, resultFrame);
        // Screen readers name a list by its label, without the colon.
        view->setAccessibleName(design.label.chopped(1));
        view->setAccessibleDescription(QStringLiteral("Ein Klick auf einen Eintrag öffnet ein Menü mit Optionen."));
        label->setBuddy(view);
        lists.at(index) = view;
    }
    // The notices of a search take the labels' line; labels and lists move down by a line while it shows.
    noticeLine = new NoticeLine(resultFrame);
    noticeLine->setGeometry(twipsToPixels(120), m_labelRects[FreeList].top(),
                            m_listRects[TakenList].right() + 1 - twipsToPixels(120), kLinePixels);
    layoutResults();
}

void MainWindowUi::layoutResults()
{
    const int shift = noticeLine->isHidden() ? 0 : kLinePixels;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        listLabels.at(i)->setGeometry(m_labelRects.at(i).translated(0, shift));
        lists.at(i)->setGeometry(m_listRects.at(i).adjusted(0, shift, 0, 0));
    }
}

void MainWindowUi::createAnimation()
{
    animationView = new QWidget(animationFrame);
    animationView->setObjectName(QStringLiteral("animationView"));
    animationView->setAccessibleName(QStringLiteral("Animation"));
    animationView->setGeometry(twips(120, 300, 1515, 3315));
    QPalette black = animationView->palette();
    black.setColor(QPalette::Window, Qt::black);
    animationView->setPalette(black);
    animationView->setAutoFillBackground(true);

    animationPicture = new QLabel(animationView);
    animationPicture->setObjectName(QStringLiteral("animationPicture"));
    animationPicture->setAccessibleName(QStringLiteral("Landschaftsbild"));
    animationPicture->setAccessibleDescription(QStringLiteral("Zieht langsam durch das Fenster; der Regler darunter "
                                                              "stellt die Geschwindigkeit ein."));
    const QPixmap picture = ::animationPicture();
    animationPicture->setPixmap(picture);
    animationPicture->setGeometry(
        QRect(QPoint(kPictureDesignLeft, 0), picture.isNull() ? kPictureDesignSize : picture.size()));

    speedSlider = new QSlider(Qt::Horizontal, animationFrame);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    speedSlider->setAccessibleName(QStringLiteral("Geschwindigkeit der Animation"));
    speedSlider->setGeometry(twips(120, 3720, 1515, 300));
    speedSlider->setRange(1, 13);
    speedSlider->setSingleStep(1);
    speedSlider->setPageStep(3);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setTickInterval(1);
}

void MainWindowUi::fitFonts(QWidget *window)
{
    // The layout keeps its designed pixel sizes; the window's font shrinks where the platform's font is wider
    // than the one the layout was drawn for, so that no caption is cut off.
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine;
    const int indicator = 22; // a check box's indicator and its gap
    QList<CaptionBox> normal;
    for (const QLabel *label : listLabels)
        normal.append({label->text(), label->size(), flags});
    for (const QCheckBox *box : {lettersBox, digitsBox, hyphenBox, umlautsBox})
        normal.append({box->text(), box->size() - QSize(indicator, 4), flags});
    for (const QPushButton *button : {endButton, infoButton, helpButton})
        normal.append({button->text(), button->size() - QSize(8, 6), flags});
    normal.append(
        {QStringLiteral("00:00"), QSize(twipsToPixels(StatusBar::kPanelTwips[StatusBar::Time]) - 4, 15), flags});
    normal.append(
        {QStringLiteral("00.00.0000"), QSize(twipsToPixels(StatusBar::kPanelTwips[StatusBar::Date]) - 4, 15), flags});
    // Every attribute set explicitly, so that nothing passes from a bold frame to its controls.
    QFont windowFont = fittedFont(window->font(), normal);
    windowFont.setPointSizeF(windowFont.pointSizeF());
    windowFont.setBold(false);
    windowFont.setFamilies({windowFont.family()});

    QFont boldFont = windowFont;
    boldFont.setBold(true);
    const std::array<QGroupBox *, 4> frames{patternFrame, classFrame, resultFrame, animationFrame};
    QList<CaptionBox> bold;
    for (const QGroupBox *box : frames)
        bold.append({box->title(), QSize(box->width() - 16, 20), flags});
    bold.append({startButton->text(), startButton->size() - QSize(8, 6), flags});
    const QFont frameFont = fittedFont(boldFont, bold);

    window->setFont(windowFont);
    // A frame's font would pass to its controls; they keep the window's font.
    for (QGroupBox *box : frames) {
        box->setFont(frameFont);
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(windowFont);
    }
    startButton->setFont(frameFont);

    // "&Alle" and "&Keine" are small buttons with a small font.
    QFont small(windowFont);
    small.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                       QStringLiteral("Nimbus Sans"), windowFont.family()});
    small.setPointSizeF(6.75);
    QList<CaptionBox> smallCaptions;
    for (const QPushButton *button : {allButton, noneButton})
        smallCaptions.append({button->text(), button->size() - QSize(4, 4), flags});
    small = fittedFont(small, smallCaptions);
    allButton->setFont(small);
    noneButton->setFont(small);
}

void MainWindowUi::arrangeTabOrder()
{
    const QList<QWidget *> order{patternField, tldList,     allButton,       noneButton,       lettersBox, digitsBox,
                                 hyphenBox,    umlautsBox,  lists[FreeList], lists[TakenList], infoButton, helpButton,
                                 endButton,    startButton, speedSlider,     prefixField};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}
