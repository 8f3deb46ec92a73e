#include "infoformfreeware.h"
#include "recorders.h"
#include "textfit.h"
#include "version.h"
#include "wrappingbutton.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
QLabel *aboutLabel(const InfoFormFreeware *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("Label_0"));
}

WrappingButton *dialogButton(const InfoFormFreeware *dialog, int index)
{
    return dialog->findChild<WrappingButton *>(QStringLiteral("Btn_%1").arg(index));
}

// Closes the open dialog and waits until it is gone.
bool closeInstance()
{
    QPointer<InfoFormFreeware> dialog = InfoFormFreeware::instance();
    if (dialog)
        dialog->close();
    return QTest::qWaitFor([&] { return dialog.isNull() && !InfoFormFreeware::instance(); });
}

// Fixes the date the copyright year is taken from, for as long as it lives.
class FixedDate final
{
public:
    explicit FixedDate(QDate date) : m_previous(InfoFormFreeware::setDateSource([date] { return date; })) {}
    ~FixedDate() { InfoFormFreeware::setDateSource(std::move(m_previous)); }
    Q_DISABLE_COPY_MOVE(FixedDate)

private:
    InfoFormFreeware::DateSource m_previous;
};
} // namespace

class TestInfoFormFreeware final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(closeInstance()); }

    void placement_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("corner");

        // The dialog's frame is taken as 626 x 424 pixels, its client size.
        QTest::newRow("640 x 480: top left") << QRect(0, 0, 640, 480) << QPoint(0, 0);
        QTest::newRow("800 x 600: centred") << QRect(0, 0, 800, 600) << QPoint(87, 88);
        QTest::newRow("1024 x 480: top left, one limit is enough") << QRect(0, 0, 1024, 480) << QPoint(0, 0);
        QTest::newRow("641 x 481: centred") << QRect(0, 0, 641, 481) << QPoint(7, 28);
        QTest::newRow("640 x 1024: top left") << QRect(0, 0, 640, 1024) << QPoint(0, 0);
        QTest::newRow("second screen, centred on it") << QRect(1920, 0, 1024, 768) << QPoint(1920 + 199, 172);
        QTest::newRow("small second screen, its corner") << QRect(1920, 100, 640, 480) << QPoint(1920, 100);
    }

    void placement()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, corner);
        QCOMPARE(InfoFormFreeware::placement(screen, QSize(626, 424)), corner);
    }

    void aboutText()
    {
        const QStringList paragraphs =
            InfoFormFreeware::aboutText(2031, QStringLiteral(" (V5.0b)")).split(QStringLiteral("\r\r"));
        QCOMPARE(paragraphs.size(), 3);
        QCOMPARE(paragraphs[0], QStringLiteral("Domfalke (V5.0b) – Findet freie Domain-Namen nach Ihren Vorgaben"));
        QVERIFY2(paragraphs[1].contains(QRegularExpression(QStringLiteral("\\b\\d{4}–2031\\b"))),
                 qPrintable(paragraphs[1]));
        QVERIFY(paragraphs[1].contains(QStringLiteral("Quarkwerk")));
        QCOMPARE(paragraphs[2], QStringLiteral("Verbesserungsvorschläge sind mir immer gern willkommen. Weitere "
                                               "interessante Tools und Infos finden Sie auf meiner Web-Site unter "
                                               "www.quarkwerk.de"));
        QVERIFY(!InfoFormFreeware::aboutText(2031, QStringLiteral(" (V5.0b)")).contains(QLatin1Char('\n')));
    }

    void links()
    {
        QCOMPARE(InfoFormFreeware::updateCheckLink(QStringLiteral("5.0.222"), QStringLiteral("6.1.7601")),
                 QStringLiteral("www.quarkwerk.de/?find_update&app=domfalke&ver=5.0.222&win=6.1.7601"));
        // The whole link is lower-cased, the system's version text included; nothing is percent-encoded.
        QCOMPARE(InfoFormFreeware::updateCheckLink(QStringLiteral("5.0.222"), QStringLiteral("10.0 Build X")),
                 QStringLiteral("www.quarkwerk.de/?find_update&app=domfalke&ver=5.0.222&win=10.0 build x"));
        QCOMPARE(InfoFormFreeware::supportMailTarget(QStringLiteral(" (V5.0b)"), QStringLiteral("6.1.7601")),
                 QStringLiteral("mailto:support@quarkwerk.de?subject=Ihre Software Domfalke (V5.0b) unter Windows "
                                "6.1.7601"));
    }

    void buttonsAndBanner()
    {
        DocumentRecorder documents;
        InfoFormFreeware *dialog = InfoFormFreeware::showInstance();
        dialogButton(dialog, 1)->click();
        dialogButton(dialog, 0)->click();
        QTest::mouseClick(dialog->findChild<QLabel *>(QStringLiteral("Image1")), Qt::LeftButton);
        QCOMPARE(documents.opened.size(), 3);
        QCOMPARE(documents.opened[0].target,
                 QStringLiteral("www.quarkwerk.de/?find_update&app=domfalke&ver=5.0.222&win=") +
                     WindowsVersionText().toLower());
        QCOMPARE(documents.opened[0].showMode, 1);
        QCOMPARE(documents.opened[1].target,
                 QStringLiteral("mailto:support@quarkwerk.de?subject=Ihre Software Domfalke (V5.0b) unter Windows ") +
                     WindowsVersionText());
        QCOMPARE(documents.opened[1].showMode, 1);
        QCOMPARE(documents.opened[2].target, QStringLiteral("www.quarkwerk.de"));
        QCOMPARE(documents.opened[2].showMode, 3);
        QVERIFY(dialog->isVisible());

        dialogButton(dialog, 3)->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(closeInstance());
    }

    void dialogLayout()
    {
        InfoFormFreeware *dialog = InfoFormFreeware::showInstance();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Info über Domfalke"));
        QCOMPARE(dialog->size(), QSize(626, 424));
        // Placed by its outer frame (offscreen windows have a frame of two pixels).
        const QRect frame = dialog->frameGeometry();
        QVERIFY(frame.size() != dialog->size());
        QCOMPARE(frame.topLeft(),
                 InfoFormFreeware::placement(QGuiApplication::primaryScreen()->geometry(), frame.size()));
        QVERIFY(dialog->windowFlags().testFlag(Qt::Tool)); // kept out of the task bar
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog->parentWidget(), nullptr);

        const auto *banner = dialog->findChild<QLabel *>(QStringLiteral("Image1"));
        QCOMPARE(banner->geometry(), QRect(6, 8, 61, 409));
        QCOMPARE(banner->toolTip(),
                 QStringLiteral("Klicken Sie hier, um noch mehr interessante Quarkwerk-Programme kennenzulernen ..."));
        QCOMPARE(banner->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(banner->hasScaledContents());

        // Captions and about text fit their fixed boxes with the fonts in use.
        const QLabel *about = aboutLabel(dialog);
        QVERIFY(about->heightForWidth(about->width()) <= about->height());
        QCOMPARE(dialogButton(dialog, 1)->text(),
                 QStringLiteral("Auf Quarkwerk nach neuer &Version dieser Software suchen"));
        QCOMPARE(dialogButton(dialog, 0)->text(), QStringLiteral("&E-Mail an Quarkwerk schreiben"));
        QCOMPARE(dialogButton(dialog, 3)->text(), QStringLiteral("&Fenster schliessen"));
        for (int index : {1, 0, 3}) {
            const WrappingButton *button = dialogButton(dialog, index);
            QVERIFY2(captionFits(button->font(),
                                 {button->text(), button->captionRect().size(), WrappingButton::kCaptionFlags}),
                     qPrintable(button->text()));
        }

        // Tab order Btn(1), Btn(0), Btn(3); Btn(1) has the focus, so Enter looks for an update.
        QCOMPARE(dialog->focusWidget(), dialogButton(dialog, 1));
        QCOMPARE(dialogButton(dialog, 1)->nextInFocusChain(), dialogButton(dialog, 0));
        QCOMPARE(dialogButton(dialog, 0)->nextInFocusChain(), dialogButton(dialog, 3));
        DocumentRecorder documents;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QCOMPARE(documents.opened.size(), 1);
        QVERIFY(documents.opened[0].target.contains(QStringLiteral("find_update")));
    }

    // A second request raises the open dialog without building it again; after closing, the next request builds
    // a new one with the date of that moment.
    void singleInstance()
    {
        std::optional<FixedDate> date(std::in_place, QDate(2031, 6, 1));
        QPointer<InfoFormFreeware> first = InfoFormFreeware::showInstance();
        QVERIFY(aboutLabel(first)->text().contains(QStringLiteral("–2031 ")));

        date.emplace(QDate(2032, 1, 1));
        QCOMPARE(InfoFormFreeware::showInstance(), first.data());
        QVERIFY(aboutLabel(first)->text().contains(QStringLiteral("–2031 ")));
        QCOMPARE(InfoFormFreeware::instance(), first.data());

        first->close(); // the title bar's close button
        QVERIFY(closeInstance());
        QVERIFY(first.isNull());
        InfoFormFreeware *second = InfoFormFreeware::showInstance();
        QVERIFY(aboutLabel(second)->text().contains(QStringLiteral("–2032 ")));
    }

    // The about dialog is no child of the main window: it stays when the main window closes, and the program ends
    // only when it is closed too.
    void outlivesMainWindow()
    {
        QApplication::setQuitOnLastWindowClosed(true);
        QWidget mainWindow;
        mainWindow.show();
        QPointer<InfoFormFreeware> about = InfoFormFreeware::showInstance();
        bool aboutOpenAfterMainClosed = false;
        bool aboutClosedBeforeQuit = false;
        QTimer closeMain;
        closeMain.setSingleShot(true);
        connect(&closeMain, &QTimer::timeout, [&] { mainWindow.close(); });
        closeMain.start(0);
        QTimer closeAbout;
        closeAbout.setSingleShot(true);
        connect(&closeAbout, &QTimer::timeout, [&] {
            aboutOpenAfterMainClosed = about && about->isVisible();
            aboutClosedBeforeQuit = true;
            if (about)
                about->close();
        });
        closeAbout.start(50);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(aboutOpenAfterMainClosed);
        QVERIFY(aboutClosedBeforeQuit);
    }
};

QTEST_MAIN(TestInfoFormFreeware)
#include "tst_infoformfreeware.moc"
