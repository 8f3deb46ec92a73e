// domfalke-cli: the search without a window, for scripts, servers and benchmarks.
#include "caresresolver.h"
#include "clioptions.h"
#include "clisession.h"
#include "dryrun.h"
#include "product.h"
#include "watchcommand.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Only writes a byte: the stop itself happens on the event loop.
void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void printError(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("domfalke-cli"));

    const CliParseResult parsed =
        parseCliArguments(QCoreApplication::arguments().mid(1), qEnvironmentVariable(kDnsServerVariable));
    if (!parsed.ok()) {
        printError(parsed.error);
        return parsed.exitCode;
    }
    const CliOptions &options = parsed.options;
    for (const QString &note : parsed.notes)
        printError(note);
    if (options.help) {
        std::fputs(cliUsage().toUtf8().constData(), stdout);
        return ExitCompleted;
    }
    if (options.version) {
        std::printf("domfalke-cli %s\n", DOMFALKE_VERSION);
        return ExitCompleted;
    }

    if (options.watch != WatchAction::None)
        return WatchCommand(options, stdout, stderr).run();
    if (options.count || options.list)
        return runDryRun(options, stdout, stderr);

    QString error;
    std::unique_ptr<Resolver> resolver = CaresResolver::create({options.caresServers}, &error);
    if (!resolver) {
        printError(error);
        return ExitDnsSetupFailed;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        printError(QStringLiteral("Interner Fehler: socketpair."));
        return ExitDnsSetupFailed;
    }
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);

    CliSession session(options, resolver.get(), stdout, stderr, ::isatty(STDERR_FILENO) != 0,
                       ::isatty(STDOUT_FILENO) != 0);
    if (!session.prepare(&error)) {
        printError(error);
        return ExitRefused;
    }
    QObject::connect(
        &session, &CliSession::done, &app, [](int status) { QCoreApplication::exit(status); }, Qt::QueuedConnection);

    QSocketNotifier interrupt(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, &app, [&session, &interrupt] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        interrupt.setEnabled(false);
        // A second Ctrl-C ends the program the ordinary way.
        std::signal(SIGINT, SIG_DFL);
        session.interrupt();
    });

    session.start();
    const int status = QCoreApplication::exec();
    std::fflush(stdout);
    return status;
}
