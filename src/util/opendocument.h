#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Show modes of the callers: 0 no preference (opened as 1), 1 a normal window, 3 maximised.
enum ShowMode : int { ShowDefault = 0, ShowNormal = 1, ShowMaximized = 3 };

// Hands a target to the desktop: a "www." address without scheme opens as an http address, an address with a
// scheme (http:, mailto:, ...) opens with the user's program for it, anything else as a local file.
// Failures are not reported. The desktop decides the window size; the show mode is a wish.
void OpenDocument(const QString &target, int showMode);

// The address that OpenDocument opens for a target.
QUrl documentUrl(const QString &target);

// Test seam: while set, OpenDocument passes the target and the effective show mode (0 already turned into 1)
// to the opener instead of the desktop. An empty opener restores the desktop. Returns the previous opener.
using DocumentOpener = std::function<void(const QString &target, int showMode)>;
DocumentOpener setDocumentOpener(DocumentOpener opener);

// Opens helpPath when it names an existing file, else "hilfe.htm" or "index.htm" from the program's document
// folders (documentFolders: the program folder, then an installation's data folder), else tells the user that no
// help was found. With confirm, says afterwards that the help went to the browser.
void ShowHelp(const QString &helpPath, bool confirm);

// ShowHelp with the help files looked up in the given folders (each ending with a separator) instead of the
// program's. A folder is searched for both names before the next one: a program folder's "index.htm" wins over an
// installation's "hilfe.htm".
void showHelpFrom(const QStringList &folders, const QString &helpPath, bool confirm);

// The maker's web site, maximised.
void OpenMakerSite();
