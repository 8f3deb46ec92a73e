#include "mainwindow.h"

#include "product.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(kOrganizationName);
    QApplication::setApplicationName(kProductName);
    // An open about dialog keeps the program running after the main window has closed.
    QApplication::setQuitOnLastWindowClosed(true);

    Main window;
    window.Load();
    return QApplication::exec();
}
