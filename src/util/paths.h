#pragma once

#include <QString>
#include <QStringList>

// The folder of the program's executable, ending with the platform's separator.
QString AppFolder();

// The folders that may hold the program's documents (the help page), in lookup order, each ending with the platform's
// separator: the program folder itself, where a build or an unpacked copy keeps them, then the data folder of an
// installation (share/domfalke when the program lies in bin/).
QStringList documentFolders(const QString &programFolder);

// The path with one "\" appended unless it already ends with one (the empty path gives "\").
QString AddTrailingBackslash(const QString &path);

// The path with the platform's separator appended unless it already ends with one.
QString addTrailingSeparator(const QString &path);

// True when the path names at least one regular file that is not hidden. "*" and "?" in the last path element
// work as wildcards. Folders, hidden files, devices and any error (missing folder, no permission) give false.
bool FileExists(const QString &path);
