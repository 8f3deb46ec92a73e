#pragma once

#include "searchrequest.h"

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CliOptions
{
    enum class Format
    {
        Text,
        Csv
    };

    // The pattern as typed (normalised later, like the window's field) and the rest of the request.
    QString typedPattern;
    SearchRequest request;
    int jobs = 16;
    QString servers; // empty: DOMFALKE_DNS_SERVER, else the system's configuration
    Format format = Format::Text;
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name). False and a message in *error for wrong options; the request
// itself is not checked here.
bool ParseCliArguments(const QStringList &arguments, CliOptions *options, QString *error);

QString CliUsage();
