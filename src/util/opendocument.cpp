#include "opendocument.h"

#include "messagebox.h"
#include "paths.h"
#include "product.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {
DocumentOpener &openerSlot()
{
    static DocumentOpener opener;
    return opener;
}

QString findHelp(const QStringList &folders)
{
    for (const QString &folder : folders) {
        for (const char *name : {"hilfe.htm", "index.htm"}) {
            const QString candidate = folder + QLatin1String(name);
            if (FileExists(candidate))
                return candidate;
        }
    }
    return {};
}
} // namespace

DocumentOpener setDocumentOpener(DocumentOpener opener)
{
    return std::exchange(openerSlot(), std::move(opener));
}

QUrl documentUrl(const QString &target)
{
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + target, QUrl::TolerantMode);
    // A scheme of two or more characters; one letter and a colon would be a drive.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch())
        return QUrl(target, QUrl::TolerantMode);
    return QUrl::fromLocalFile(target);
}

void OpenDocument(const QString &target, int showMode)
{
    if (showMode == ShowDefault)
        showMode = ShowNormal;
    if (const DocumentOpener &opener = openerSlot()) {
        opener(target, showMode);
        return;
    }
    QDesktopServices::openUrl(documentUrl(target)); // the answer is deliberately ignored
}

void ShowHelp(const QString &helpPath, bool confirm)
{
    showHelpFrom(documentFolders(AppFolder()), helpPath, confirm);
}

void showHelpFrom(const QStringList &folders, const QString &helpPath, bool confirm)
{
    const QString chosen = !helpPath.isEmpty() && FileExists(helpPath) ? helpPath : findHelp(folders);
    if (chosen.isEmpty()) {
        ShowMessage(MessageIcon::Information, QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
        return;
    }
    OpenDocument(chosen, ShowDefault);
    if (confirm)
        ShowMessage(MessageIcon::Information, QStringLiteral("HTML-Hilfetext wurde an den Standard-Browser geschickt ..."));
}

void OpenMakerSite()
{
    OpenDocument(kMakerSite, ShowMaximized);
}
