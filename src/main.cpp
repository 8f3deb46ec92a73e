#include "mainwindow.h"

#include "product.h"
#include "version.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The options the program answers itself, and those of Qt's that a user may need (Qt reads and removes them while
// the application object is made).
const char kUsage[] = "Usage: domfalke [options]\n"
                      "Opens Domfalke's window (German user interface), which finds free Internet\n"
                      "domain names. domfalke-cli runs the same search without a window.\n"
                      "\n"
                      "  -h, --help                 this text\n"
                      "  -v, --version              the program's version\n"
                      "\n"
                      "Options of Qt:\n"
                      "  -platform NAME[:OPTIONS]   the window system's plugin: xcb (X11), wayland,\n"
                      "                             or offscreen (a window on no screen); also\n"
                      "                             QT_QPA_PLATFORM\n"
                      "  -display DISPLAY           the X11 display instead of DISPLAY (xcb only)\n"
                      "  -style STYLE               the widget style, such as Fusion\n"
                      "\n"
                      "Environment: DOMFALKE_DNS_SERVER=ADDR[:PORT][,...] the DNS servers to ask\n"
                      "instead of the system's.\n";

const char kNoDisplay[] = "Domfalke braucht eine grafische Oberfläche (X11 oder Wayland) und findet keine.\n"
                          "Ohne Fenster führt domfalke-cli die Suche aus: domfalke-cli --help\n";

enum class StartAction
{
    OpenWindow,
    PrintHelp,
    PrintVersion,
};

// Qt takes its options with one dash or two ("-platform", "--platform").
bool isQtOption(const char *argument, const char *option)
{
    if (argument[0] == '-' && argument[1] == '-')
        ++argument;
    return std::strcmp(argument, option) == 0;
}

StartAction startActionFor(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return StartAction::PrintHelp;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return StartAction::PrintVersion;
    }
    return StartAction::OpenWindow;
}

// False when nothing names a window system to connect to: no -platform or -display argument, no QT_QPA_PLATFORM,
// no X11 display and no Wayland socket (a terminal on a server, an ssh session without X forwarding). Qt would
// fail there with advice to reinstall the program.
bool displayNamed(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (isQtOption(argv[i], "-platform") || isQtOption(argv[i], "-display"))
            return true;
    }
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    return false;
}

// While the application object connects to the window system, Qt's messages wait here. When the platform plugin
// cannot connect (a display named but not there), Qt ends the program with a fatal message that advises reinstalling
// it; that message gives way to ours, followed by the warnings before it (which display failed, which plugin is
// missing). Where no display was refused (the plugins themselves are missing), Qt's own words stay.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler g_qtHandler = nullptr;
QList<HeldMessage> g_heldMessages;

void passOn(const HeldMessage &message)
{
    g_qtHandler(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()), message.text);
}

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    bool displayMissing = false;
    for (const HeldMessage &held : std::as_const(g_heldMessages)) {
        displayMissing = displayMissing || held.text.contains(QLatin1String("could not connect to display")) ||
                         held.text.contains(QLatin1String("wl_display"));
    }
    if (!displayMissing) {
        for (const HeldMessage &held : std::as_const(g_heldMessages))
            passOn(held);
        g_qtHandler(type, context, text);
        return;
    }
    std::fputs(kNoDisplay, stderr);
    for (const HeldMessage &held : std::as_const(g_heldMessages)) {
        if (held.type != QtDebugMsg && held.type != QtInfoMsg)
            std::fprintf(stderr, "(%s: %s)\n", held.category.constData(), held.text.toUtf8().constData());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered on a terminal, without a display and before Qt looks for one.
    switch (startActionFor(argc, argv)) {
    case StartAction::PrintHelp:
        std::fputs(kUsage, stdout);
        return 0;
    case StartAction::PrintVersion:
        std::printf("%s %s\n", kProductName.toUtf8().constData(), VersionText(1).toUtf8().constData());
        return 0;
    case StartAction::OpenWindow:
        break;
    }
    if (!displayNamed(argc, argv)) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    g_qtHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    for (const HeldMessage &held : std::as_const(g_heldMessages))
        passOn(held);
    g_heldMessages.clear();

    QApplication::setOrganizationName(kOrganizationName);
    QApplication::setApplicationName(kProductName);
    // Names the desktop entry, so that a Wayland desktop shows its icon and name for the window.
    QApplication::setDesktopFileName(QStringLiteral("de.quarkwerk.Domfalke"));
    // An open about dialog keeps the program running after the main window has closed.
    QApplication::setQuitOnLastWindowClosed(true);
    // Qt's own texts (the file dialog's columns and buttons, a field's context menu) in German, where Qt's
    // translations are installed (Debian: qt6-translations-l10n); English otherwise.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    MainWindow window;
    window.load();
    // Closed while the first-run notice was open (a session ending, say): the quit that closing asked for came before
    // the event loop ran and is lost, so the program would go on without a window.
    if (!window.isVisible())
        return 0;
    return QApplication::exec();
}
