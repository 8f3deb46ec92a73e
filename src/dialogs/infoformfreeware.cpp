#include "infoformfreeware.h"

#include "geometry.h"
#include "opendocument.h"
#include "pictures.h"
#include "product.h"
#include "textfit.h"
#include "texts.h"
#include "version.h"
#include "wrappingbutton.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {
QPointer<InfoFormFreeware> &instanceSlot()
{
    static QPointer<InfoFormFreeware> instance;
    return instance;
}

InfoFormFreeware::DateSource &dateSlot()
{
    static InfoFormFreeware::DateSource source;
    return source;
}

QDate today()
{
    const InfoFormFreeware::DateSource &source = dateSlot();
    return source ? source() : QDate::currentDate();
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

const QString kCopyrightLine = QStringLiteral("Copyright © 2001–%1 Quarkwerk Software. Alle Rechte vorbehalten.");
const QString kClosingNote = QStringLiteral("Verbesserungsvorschläge sind mir immer gern willkommen. Weitere "
                                            "interessante Tools und Infos finden Sie auf meiner Web-Site unter ");
const QString kUpdateCheckTemplate = QStringLiteral("/?find_update&app=%1&ver=%2&win=%3");

// The buttons are a control array; their index is part of their name.
enum ButtonIndex
{
    MailButton = 0,
    UpdateButton = 1,
    CloseButton = 3
};
} // namespace

InfoFormFreeware *InfoFormFreeware::showInstance()
{
    QPointer<InfoFormFreeware> &instance = instanceSlot();
    if (instance) {
        instance->raise();
    } else {
        instance = new InfoFormFreeware;
        instance->load();
        instance->show();
        PlaceWhenFramed(instance, [dialog = instance.data()] { dialog->placeOnScreen(); });
    }
    instance->activateWindow();
    return instance;
}

InfoFormFreeware *InfoFormFreeware::instance()
{
    return instanceSlot();
}

InfoFormFreeware::DateSource InfoFormFreeware::setDateSource(DateSource source)
{
    return std::exchange(dateSlot(), std::move(source));
}

QPoint InfoFormFreeware::placement(const QRect &screen, QSize frameSize)
{
    if (screen.height() <= 480 || screen.width() <= 640)
        return screen.topLeft();
    return centeredFramePosition(screen, frameSize);
}

QString InfoFormFreeware::aboutText(int year, const QString &versionFrame)
{
    const QString productLine = kProductName + versionFrame + QStringLiteral(" –") +
                                ChooseText(QStringLiteral(" "), !kProductDescription.isEmpty(), QString()) +
                                kProductDescription;
    const QString paragraphBreak = QStringLiteral("\r\r");
    return productLine + paragraphBreak + kCopyrightLine.arg(year, 4, 10, QLatin1Char('0')) + paragraphBreak +
           kClosingNote + kMakerSite;
}

QString InfoFormFreeware::updateCheckLink(const QString &dottedVersion, const QString &windowsVersion)
{
    return ExpandText(kMakerSite + kUpdateCheckTemplate, {kProductName, dottedVersion, windowsVersion}).toLower();
}

QString InfoFormFreeware::supportMailTarget(const QString &versionFrame, const QString &windowsVersion)
{
    return QStringLiteral("mailto:") + kSupportMailAddress + QStringLiteral("?subject=") +
           QStringLiteral("Ihre Software ") + kProductName + versionFrame + QStringLiteral(" unter Windows ") +
           windowsVersion;
}

InfoFormFreeware::InfoFormFreeware()
    : QDialog(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_banner(new QLabel(this)), m_aboutLabel(new QLabel(this)),
      m_updateButton(
          new WrappingButton(QStringLiteral("Auf Quarkwerk nach neuer &Version dieser Software suchen"), this)),
      m_mailButton(new WrappingButton(QStringLiteral("&E-Mail an Quarkwerk schreiben"), this)),
      m_closeButton(new WrappingButton(QStringLiteral("&Fenster schliessen"), this))
{
    setObjectName(QStringLiteral("InfoFormFreeware"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Tool windows do not keep the program alive by default; this one must, once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(twipsToPixels(9390), twipsToPixels(6360));
    setWindowIcon(windowIconPicture());

    m_banner->setObjectName(QStringLiteral("Image1"));
    m_banner->setGeometry(twipsRect(90, 120, 915, 6135));
    m_banner->setScaledContents(true);
    m_banner->setPixmap(aboutBannerPicture());
    m_banner->setCursor(makerSiteCursor());
    m_banner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Quarkwerk-Programme kennenzulernen ..."));
    m_banner->installEventFilter(this);

    m_aboutLabel->setObjectName(QStringLiteral("Label_0"));
    m_aboutLabel->setGeometry(twipsRect(1140, 120, 8115, 5415));
    m_aboutLabel->setTextFormat(Qt::PlainText);
    m_aboutLabel->setWordWrap(true);
    m_aboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont aboutFont(QStringLiteral("Arial"));
    aboutFont.setPointSizeF(9.75);
    m_aboutLabel->setFont(aboutFont);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setGeometry(twipsToPixels(1140), twipsToPixels(5580) - 1, twipsToPixels(9300 - 1140), 2);

    const struct
    {
        WrappingButton *button;
        ButtonIndex index;
        QRect twips;
    } buttons[] = {
        {m_updateButton, UpdateButton, {1140, 5700, 2655, 555}},
        {m_mailButton, MailButton, {6480, 5700, 1575, 555}},
        {m_closeButton, CloseButton, {8190, 5700, 1125, 555}},
    };
    for (const auto &entry : buttons) {
        entry.button->setObjectName(QStringLiteral("Btn_%1").arg(int(entry.index)));
        entry.button->setGeometry(
            twipsRect(entry.twips.x(), entry.twips.y(), entry.twips.width(), entry.twips.height()));
        connect(entry.button, &QPushButton::clicked, this, [this, index = entry.index] { buttonClicked(index); });
    }
    setTabOrder(m_updateButton, m_mailButton);
    setTabOrder(m_mailButton, m_closeButton);
    m_updateButton->setFocus();
    fitButtonFont();
}

InfoFormFreeware::~InfoFormFreeware() = default;

void InfoFormFreeware::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame as the window system knows it, also before the dialog shows.
    QSize frameSize = frameGeometry().size();
    if (const QWindow *handle = windowHandle())
        frameSize = size().grownBy(handle->frameMargins());
    move(placement(screen->geometry(), frameSize));
}

void InfoFormFreeware::load()
{
    placeOnScreen();
    setWindowTitle(QStringLiteral("Info über ") + kProductName);
    const QString text = aboutText(today().year(), VersionText(256));
    m_aboutLabel->setText(displayText(text));
    m_aboutLabel->setFont(fittedFont(m_aboutLabel->font(), {{text, m_aboutLabel->size(), Qt::TextWordWrap}}));
}

void InfoFormFreeware::buttonClicked(int index)
{
    switch (index) {
    case UpdateButton:
        OpenDocument(updateCheckLink(VersionText(1), WindowsVersionText()), ShowDefault);
        break;
    case MailButton:
        OpenDocument(supportMailTarget(VersionText(256), WindowsVersionText()), ShowDefault);
        break;
    case CloseButton:
        close();
        break;
    default:
        break;
    }
}

bool InfoFormFreeware::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_banner && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_banner->rect().contains(mouse->position().toPoint())) {
            OpenMakerSite();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InfoFormFreeware::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no cancel button: Escape leaves the dialog open
        return;
    }
    QDialog::keyPressEvent(event);
}

// The buttons use the platform's dialog font, or the largest smaller size with which every caption fits.
void InfoFormFreeware::fitButtonFont()
{
    QList<CaptionBox> captions;
    for (const WrappingButton *button : {m_updateButton, m_mailButton, m_closeButton})
        captions.append({button->text(), button->captionRect().size(), WrappingButton::kCaptionFlags});
    const QFont font = fittedFont(QApplication::font(m_updateButton), captions);
    for (WrappingButton *button : {m_updateButton, m_mailButton, m_closeButton})
        button->setFont(font);
}
