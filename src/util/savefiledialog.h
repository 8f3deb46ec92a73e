#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Asks for the file to save to, in a modal German dialog captioned with caption: suggestedName is proposed in the
// user's documents folder; filters are name filters such as "Textdateien (*.txt)", the first one chosen. A name
// typed without a suffix gets the one of the chosen filter. Returns the absolute file name, or empty when the user
// cancels. The dialog asks before it replaces an existing file.
QString AskSaveFileName(const QString &caption, const QString &suggestedName, const QStringList &filters);

// Test seam: while a handler is set, AskSaveFileName returns its answer instead of opening a dialog. An empty handler
// restores the dialog. Returns the handler that was set before.
using SaveFileNameHandler =
    std::function<QString(const QString &caption, const QString &suggestedName, const QStringList &filters)>;
SaveFileNameHandler setSaveFileNameHandler(SaveFileNameHandler handler);
