// domfalke-cli: the search without a window, for scripts, servers and benchmarks.
#include "caresresolver.h"
#include "clioptions.h"
#include "product.h"
#include "rowwriter.h"
#include "searchrun.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kExitRefused = 2;
constexpr int kExitFailure = 1;
constexpr int kExitInterrupted = 130;

int g_signalPipe[2] = {-1, -1};

// Only writes a byte: the stop itself happens on the event loop.
void OnInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void PrintError(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("domfalke-cli"));

    CliOptions options;
    QString error;
    if (!ParseCliArguments(QCoreApplication::arguments().mid(1), &options, &error)) {
        PrintError(error);
        PrintError(QStringLiteral("Aufruf: domfalke-cli [Optionen] MUSTER (mehr mit --help)"));
        return kExitRefused;
    }
    if (options.help) {
        std::fputs(CliUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("domfalke-cli %d.%d.%d\n", kVersionMajor, kVersionMinor, kVersionRevision);
        return 0;
    }

    // Checked exactly as the window checks it, with the window's messages.
    SearchRequest request = options.request;
    request.pattern = NormalizePattern(options.typedPattern);
    const ValidationCode code = ValidateRequest(request);
    if (code != Valid) {
        PrintError(RefusalMessage(request, code));
        return kExitRefused;
    }

    const bool serversFromEnvironment = options.servers.isEmpty();
    const QString servers = serversFromEnvironment ? qEnvironmentVariable(kDnsServerVariable) : options.servers;
    if (!servers.trimmed().isEmpty() &&
        !ParseDnsServers(servers, nullptr, &error,
                         serversFromEnvironment ? QString::fromLatin1(kDnsServerVariable) : QString())) {
        PrintError(error);
        return kExitRefused;
    }
    std::unique_ptr<Resolver> resolver = CreateSystemResolver(servers, &error);
    if (!resolver) {
        PrintError(error);
        return kExitFailure;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        PrintError(QStringLiteral("Interner Fehler: socketpair."));
        return kExitFailure;
    }
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);

    RowWriter writer(options.format, stdout, ::isatty(STDERR_FILENO) ? stderr : nullptr);
    SearchRun run(request, resolver.get(), options.jobs);
    QObject::connect(&run, &SearchRun::hostFiled, &app,
                     [&writer](const Verdict &verdict) { writer.writeRow(verdict); });
    QObject::connect(&run, &SearchRun::statusText, &app, [&writer](const QString &text) { writer.showStatus(text); });
    QObject::connect(&run, &SearchRun::warning, &app, [&writer](const QString &text) {
        writer.clearProgress();
        PrintError(text);
    });
    QObject::connect(&run, &SearchRun::finished, &app, [&writer](bool stopped) {
        writer.clearProgress();
        QCoreApplication::exit(stopped ? kExitInterrupted : 0);
    });

    QSocketNotifier interrupt(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, &app, [&run, &interrupt] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        interrupt.setEnabled(false);
        // A second Ctrl-C ends the program the ordinary way.
        std::signal(SIGINT, SIG_DFL);
        run.requestStop();
    });

    writer.writeHeader();
    run.start();
    const int status = QCoreApplication::exec();
    std::fflush(stdout);
    return status;
}
