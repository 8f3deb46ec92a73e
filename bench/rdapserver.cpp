// A local RDAP server for benchmarks: answers every name at once, 200 with status "active" for the names of a list
// and for the registry client's canaries ("nic.TLD"), 404 for all others, and allows each client address N requests
// per second, with "429" and Retry-After above that (or another status: --over-status 403, 422, 503, or 200 for a
// quota notice in place of the domain object). Plain HTTP on a loopback address (the registry client sends plain
// http only there).
//
//   rdapserver [--address 127.0.0.1] [--port 0] [--rate N] [--retry-after S] [--over-status STATUS] [--delay MS]
//              [--registered FILE]
//
// Prints "listening http://ADDRESS:PORT/" on its first line, runs until SIGINT or SIGTERM, then prints one line
// "requests R answers429 T maxInFlight M canaries C" (answers429: every answer over the limit) and exits. A bootstrap
// file for it: {"services": [[["test"],
// ["http://ADDRESS:PORT/"]]]} (DOMFALKE_RDAP_BOOTSTRAP).
#include "rdaptestserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local RDAP server with a rate limit per client, for benchmarks"));
    parser.addHelpOption();
    const QCommandLineOption address({"a", "address"}, "Loopback address to listen on.", "ADDRESS", "127.0.0.1");
    const QCommandLineOption port({"p", "port"}, "Port (0: any free one).", "PORT", "0");
    const QCommandLineOption rate({"r", "rate"}, "Requests per second allowed per client address (0: no limit).", "N",
                                  "2");
    const QCommandLineOption retryAfter("retry-after", "Retry-After of a 429, in seconds.", "S", "1");
    const QCommandLineOption overStatus("over-status", "Status of an answer over the limit (429, 403, 422, 503, 200).",
                                        "STATUS", "429");
    const QCommandLineOption delay("delay", "Wait before each answer, in ms.", "MS", "0");
    const QCommandLineOption registered("registered", "File of registered names, one per line.", "FILE");
    parser.addOptions({address, port, rate, retryAfter, overStatus, delay, registered});
    parser.process(app);

    const QHostAddress listenAddress(parser.value(address));
    if (listenAddress.isNull() || !listenAddress.isLoopback()) {
        std::fprintf(stderr, "rdapserver: only a loopback address will do\n");
        return 2;
    }
    RdapTestServer server(listenAddress, nullptr, quint16(parser.value(port).toUInt()));
    if (!server.isListening()) {
        std::fprintf(stderr, "rdapserver: cannot listen on %s\n", qPrintable(parser.value(address)));
        return 1;
    }
    RdapTestServer::Answer notFound = RdapTestServer::Answer::notFound();
    notFound.delayMs = parser.value(delay).toInt();
    server.setFallback(notFound);
    if (parser.isSet(registered)) {
        QFile file(parser.value(registered));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "rdapserver: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 2;
        }
        while (!file.atEnd()) {
            const QString name = QString::fromUtf8(file.readLine()).trimmed().toLower();
            if (name.isEmpty())
                continue;
            RdapTestServer::Answer answer = RdapTestServer::Answer::domain(name, {QStringLiteral("active")});
            answer.delayMs = notFound.delayMs;
            server.script(QStringLiteral("/domain/") + name, {answer});
        }
    }
    server.setRateLimit(parser.value(rate).toDouble(), parser.value(retryAfter).toInt(),
                        parser.value(overStatus).toInt());

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (g_stop)
            app.quit();
    });
    poll.start(50);

    std::printf("listening %s\n", server.baseUrl().toEncoded().constData());
    std::fflush(stdout);
    const int status = app.exec();
    std::printf("requests %d answers429 %d maxInFlight %d canaries %d\n", server.requests(), server.tooManyAnswers(),
                server.maxInFlight(), server.canaryRequests());
    std::fflush(stdout);
    return status;
}
