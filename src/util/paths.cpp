#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppFolder()
{
    return addTrailingSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QStringList documentFolders(const QString &programFolder)
{
    // DOMFALKE_DATA_FROM_BINDIR is the installation's data folder as seen from its bin folder (set by CMake).
    const QString installed = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(DOMFALKE_DATA_FROM_BINDIR)));
    return {programFolder, addTrailingSeparator(QDir::toNativeSeparators(installed))};
}

QString AddTrailingBackslash(const QString &path)
{
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

QString addTrailingSeparator(const QString &path)
{
    const QChar sep = QDir::separator();
    return path.endsWith(sep) ? path : path + sep;
}

namespace {
bool isOrdinaryFile(const QFileInfo &info)
{
    return info.isFile() && !info.isHidden();
}
} // namespace

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const bool wildcard = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    if (!wildcard)
        return isOrdinaryFile(info);

    const QString folder = info.path();
    if (folder.contains(QLatin1Char('*')) || folder.contains(QLatin1Char('?')))
        return false; // wildcards only in the last element, as a directory search has them
    const QDir dir(folder);
    // Without QDir::Hidden and QDir::System, hidden files, sockets, pipes and devices stay out.
    const QFileInfoList matches = dir.entryInfoList({name}, QDir::Files | QDir::CaseSensitive);
    for (const QFileInfo &match : matches) {
        if (isOrdinaryFile(match))
            return true;
    }
    return false;
}
