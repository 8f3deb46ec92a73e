#include "mainwindow.h"

#include "product.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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

    Main window;
    window.load();
    // Closed while the first-run notice was open (a session ending, say): the quit that closing asked for came before
    // the event loop ran and is lost, so the program would go on without a window.
    if (!window.isVisible())
        return 0;
    return QApplication::exec();
}
