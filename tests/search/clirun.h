#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What domfalke-cli left behind when it ended.
struct CliResult
{
    int exitCode = -1; // -1 when it did not start, did not end in time or crashed
    QString out;
    QString err;
};

// The system environment without the variables that steer DNS (DOMFALKE_DNS_SERVER, RES_OPTIONS).
QProcessEnvironment cleanCliEnvironment();

// What is wrong with the end of a csv search whose server did not answer (empty when nothing): exit status 3, message
// and a newline on stderr, the csv header, every row unanswered.
QString notAnsweredProblem(const CliResult &result, const QString &message);

// Runs domfalke-cli (DOMFALKE_CLI) to its end on a live event loop, so that the test's own servers answer meanwhile.
// input is its standard input, which then ends; gives up after timeoutMs.
CliResult runCli(const QStringList &args, const QProcessEnvironment &env, const QByteArray &input = {},
                 int timeoutMs = 30000);
