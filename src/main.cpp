#include "mainwindow.h"

#include "product.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(kOrganizationName);
    QApplication::setApplicationName(kProductName);
    // Names the desktop entry, so that a Wayland desktop shows its icon and name for the window.
    QApplication::setDesktopFileName(QStringLiteral("de.quarkwerk.Domfalke"));
    // An open about dialog keeps the program running after the main window has closed.
    QApplication::setQuitOnLastWindowClosed(true);

    Main window;
    window.load();
    // Closed while the first-run notice was open (a session ending, say): the quit that closing asked for came before
    // the event loop ran and is lost, so the program would go on without a window.
    if (!window.isVisible())
        return 0;
    return QApplication::exec();
}
