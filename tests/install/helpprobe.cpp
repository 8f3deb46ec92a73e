// Stands in for an installed program: copied into an installation's bin/ folder, it runs the help button's lookup
// and prints the file that would open in the browser, or the message the user would see instead.
#include "messagebox.h"
#include "opendocument.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setDocumentOpener([](const QString &target, int) { std::printf("%s\n", qPrintable(target)); });
    setMessageHandler([](MessageIcon, const QString &text) { std::printf("message: %s\n", qPrintable(text)); });
    ShowHelp({}, false);
    return 0;
}
