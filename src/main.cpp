#include "mainwindow.h"

#include "product.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(kOrganizationName);
    QApplication::setApplicationName(kProductName);
    QApplication::setQuitOnLastWindowClosed(true);

    Main window;
    window.show();
    return QApplication::exec();
}
