#pragma once

#include "searchrequest.h"

#include <QString>
#include <QStringList>

// domfalke-cli's exit statuses.
enum CliExitCode : int
{
    ExitCompleted = 0,      // the search ran to its end
    ExitDnsSetupFailed = 1, // the resolver could not be set up
    ExitRefused = 2,        // wrong options or a refused request
    ExitServerSilent = 3,   // the DNS server does not answer
    ExitInterrupted = 130,  // Ctrl-C
};

// What the command line asks for.
struct CliOptions
{
    enum class Format
    {
        Text,
        Csv
    };

    // Normalised and checked exactly as the window checks its inputs.
    SearchRequest request;
    // Questions in flight at most (the run starts lower and grows while the server copes), and per second (0: no cap).
    int jobs = 256;
    double rate = 0;
    // The DNS servers in c-ares' form, from --server or else DOMFALKE_DNS_SERVER; empty: the system's configuration.
    QString caresServers;
    Format format = Format::Text;
    bool help = false;
    bool version = false;
};

// The options, or the German message for stderr and the exit status to end with.
struct CliParseResult
{
    CliOptions options;
    QString error; // empty when the options are usable
    int exitCode = ExitCompleted;

    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments (without the program name) and checks the request. dnsServerVariable is the value of
// DOMFALKE_DNS_SERVER, which names the servers when --server does not.
CliParseResult parseCliArguments(const QStringList &arguments, const QString &dnsServerVariable = {});

QString cliUsage();
