#pragma once

#include "clioptions.h"
#include "watchstore.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// domfalke-cli --watch: the watch list from the command line, for a person or a timer.
//
// add NAME...: watches the names (all refused, none added, when one is no domain name); remove NAME...: stops
// watching them; list: one row per watched name; check: asks DNS and the registry about every watched name now,
// records what they say, and prints the rows (state "unknown" for a name this check could not settle). Rows: host,
// state, status values, expiration date, last checked, in the formats of the search's rows. Exit status: 4 when a
// check found a name free that was not free at its previous check, else 0; 1 when the store or DNS cannot be set up;
// 2 for a refused name.
class WatchCommand final
{
    Q_DISABLE_COPY_MOVE(WatchCommand)

public:
    WatchCommand(const CliOptions &options, FILE *out, FILE *err);
    ~WatchCommand();

    // Runs the command to its end (a check on an event loop of its own) and returns the exit status.
    int run();

    // The csv header and one row without its line end (json: the object alone).
    static QByteArray csvHeader();
    static QByteArray row(CliOptions::Format format, const WatchEntry &entry);

private:
    int check(WatchStore &store);
    void printRows(const QList<WatchEntry> &entries);
    void printMessage(const QString &text);

    CliOptions m_options;
    FILE *m_out;
    FILE *m_err;
};

// --watch's value: add, remove, list, check; false for any other word.
bool parseWatchAction(const QString &word, WatchAction *action);
// The message for names given where the action takes none, or missing where it needs them; empty when they fit.
QString watchArgumentsProblem(WatchAction action, const QStringList &names);
