#pragma once

#include "rowformat.h"
#include "searchrequest.h"

#include <QString>
#include <QStringList>

// domfalke-cli's exit statuses.
enum CliExitCode : int
{
    ExitCompleted = 0,      // the search ran to its end
    ExitDnsSetupFailed = 1, // the resolver could not be set up
    ExitRefused = 2,        // wrong options, a refused request or a refused names line
    ExitServerSilent = 3,   // the DNS server does not answer
    ExitWatchedNameFree = 4, // --watch check: a watched name became free since its previous check
    ExitInterrupted = 130,  // Ctrl-C
};

// --watch: what to do with the watch list.
enum class WatchAction
{
    None,
    Add,
    Remove,
    List,
    Check,
};

// What the command line asks for.
struct CliOptions
{
    using Format = RowFormat;

    // Normalised and checked exactly as the window checks its inputs. The pattern argument's request (a full domain
    // as its argument: the name under that domain alone); with namesFile, the pattern is empty and the rest are the
    // defaults of the list's entries.
    SearchRequest request;
    // --names: a file, or "-" for standard input; empty: the pattern argument.
    QString namesFile;
    // Questions in flight at most (the run starts lower and grows while the server copes), and per second (0: no cap).
    int jobs = 256;
    double rate = 0;
    // The DNS servers in c-ares' form, from --server or else DOMFALKE_DNS_SERVER; empty: the system's configuration.
    QString caresServers;
    Format format = Format::Text;
    // --only: the verdict words to print (see verdictWord); empty: all.
    QStringList only;
    bool quiet = false;
    // --confirm: ask the registry about every name DNS called free or could not settle.
    bool confirm = false;
    // --watch and its names; the request is unused then.
    WatchAction watch = WatchAction::None;
    QStringList watchNames;
    // --count: print the number of host names and end; --list: print the host names in check order and end.
    bool count = false;
    bool list = false;
    bool help = false;
    bool version = false;
};

// The options, or the German message for stderr and the exit status to end with.
struct CliParseResult
{
    CliOptions options;
    QString error; // empty when the options are usable
    // Notes for stderr before the search starts: a full domain checked as its registrable domain.
    QStringList notes;
    int exitCode = ExitCompleted;

    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments (without the program name) and checks the request. dnsServerVariable is the value of
// DOMFALKE_DNS_SERVER, which names the servers when --server does not.
CliParseResult parseCliArguments(const QStringList &arguments, const QString &dnsServerVariable = {});

QString cliUsage();

// --tld's list: domains with or without their dot, "all" for the built-in ones; lower-case, with the dot, each once,
// in the order given. False and the message for a domain that is none.
bool parseTldList(const QString &list, QStringList *tlds, QString *error);

// The verdict words --only takes, in the order --help gives them.
QStringList verdictWords();
