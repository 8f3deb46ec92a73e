#pragma once

#include <QString>

class ResultListModel;

// How a result list is saved: as the copy puts it on the clipboard (one entry per line, carriage return and line
// feed after each) or, for a file name ending in ".csv" (any letter case), as domfalke-cli --format csv prints it.
enum class ListFileFormat
{
    Text,
    Csv,
};

ListFileFormat listFileFormat(const QString &fileName);

// Writes every entry of the list to the file, UTF-8, in the format its name asks for. The file is replaced whole or
// not at all (QSaveFile): on failure nothing is left behind, a file that was there stays as it was, and *error holds
// the reason.
bool saveListFile(const ResultListModel &list, const QString &fileName, QString *error);
