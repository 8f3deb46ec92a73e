#include "listfile.h"

#include "resultlistmodel.h"
#include "resultmenu.h"
#include "rowwriter.h"

#include <QSaveFile>

namespace {
// Written in pieces of about this size, so that a list of millions never lies in memory twice.
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
// The entry as domfalke-cli prints it: the host in its ASCII form (a name that has none stays as written).
QByteArray csvRow(const ResultListModel &list, int row)
{
    Verdict verdict = list.verdict(row);
    verdict.host = asciiHost(verdict.displayHost);
    return RowWriter::row(RowFormat::Csv, verdict);
}

} // namespace

ListFileFormat listFileFormat(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? ListFileFormat::Csv : ListFileFormat::Text;
}

bool saveListFile(const ResultListModel &list, const QString &fileName, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const bool csv = listFileFormat(fileName) == ListFileFormat::Csv;
    QByteArray chunk;
    chunk.reserve(kChunkBytes + 4096);
    if (csv)
        chunk += RowWriter::header(RowFormat::Csv) + '\n';
    for (int row = 0; row < list.count(); ++row) {
        if (csv)
            chunk += csvRow(list, row) + '\n';
        else
            chunk += list.entry(row).toUtf8() + "\r\n";
        if (chunk.size() >= kChunkBytes) {
            if (file.write(chunk) != chunk.size())
                break;
            chunk.clear();
        }
    }
    if (file.error() == QFileDevice::NoError)
        file.write(chunk);
    // commit() reports a write that failed before it, and a flush or rename that fails now.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
