// The registry client against bench/rdapserver (started as a child process on 127.0.0.1): confirmations per second
// under the server's rate limit, the answers "429" it provoked, the requests in flight at the server, and the resident
// memory of the client over 10,000 names.
//
//   bench_registry [burst] [steady] [slow] [memory] [memory-all]      (default: the first four)
//
// burst   26 names, server allows 2 requests per second: all confirmed, how many 429
// steady  200 names, server allows 2 per second and answers after 700 ms (two requests overlap): confirmations per
//         second
// slow    26 names, server allows 1 per second while the client starts at 2: how the client backs off
// memory  10,000 names, no limit at the server, the client's rate raised for it, at most 64 checks unanswered at a
//         time: peak RSS after 1,000 ... 10,000
// memory-all  the same with all 10,000 checks made at once (run it alone: the peak of a process only grows)
#include "rdapbootstrap.h"
#include "registryclient.h"
#include "residentmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct ServerStats
{
    int requests = -1;
    int answers429 = -1;
    int maxInFlight = -1;
};

// bench/rdapserver as a child process.
class Server
{
public:
    Server(const QStringList &arguments, const QStringList &registered)
    {
        QFile list(m_dir.filePath(QStringLiteral("registered.txt")));
        if (list.open(QIODevice::WriteOnly))
            list.write(registered.join(QLatin1Char('\n')).toUtf8());
        list.close();
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/rdapserver"),
                        QStringList{"--registered", list.fileName()} + arguments);
        if (m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening "))
                m_base = QUrl(QString::fromLatin1(line.mid(10)));
        }
    }
    QUrl base() const { return m_base; }
    ServerStats stop()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
        ServerStats stats;
        const QList<QByteArray> words = m_process.readAll().trimmed().split('\n').last().split(' ');
        if (words.size() == 6) {
            stats.requests = words.at(1).toInt();
            stats.answers429 = words.at(3).toInt();
            stats.maxInFlight = words.at(5).toInt();
        }
        return stats;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QUrl m_base;
};

struct RunResult
{
    int registered = 0;
    int notRegistered = 0;
    int notConfirmable = 0;
    double seconds = 0;
};

QStringList nameList(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(count <= 26 ? QStringLiteral("kqa%1.test").arg(QChar('a' + i))
                                 : QStringLiteral("n%1.test").arg(i));
    return names;
}

QStringList everyThird(const QStringList &names)
{
    QStringList chosen;
    for (qsizetype i = 0; i < names.size(); i += 3)
        chosen.append(names.at(i));
    return chosen;
}

// Checks every name; window > 0 keeps at most that many checks made and unanswered, 0 makes them all at once.
// progress(answered) is called after each answer.
RunResult checkAll(const QUrl &base, const QStringList &names, const RegistryClient::Options &options, int window,
              const std::function<void(int)> &progress = {})
{
    RegistryClient client(options);
    const QJsonObject file{{"services", QJsonArray{QJsonArray{QJsonArray{"test"}, QJsonArray{base.toString()}}}}};
    client.setBootstrap(RdapBootstrap::fromJson(QJsonDocument(file).toJson()).value_or(RdapBootstrap()));

    RunResult result;
    QEventLoop loop;
    int made = 0;
    int answered = 0;
    auto makeMore = [&] {
        while (made < names.size() && (window == 0 || made - answered < window)) {
            client.check(made, names.at(made));
            ++made;
        }
    };
    QObject::connect(&client, &RegistryClient::checked, &loop, [&](RegistryClient::CheckId, const RegistryAnswer &a) {
        ++answered;
        (a.kind == RegistryAnswer::Registered      ? result.registered
         : a.kind == RegistryAnswer::NotRegistered ? result.notRegistered
                                                   : result.notConfirmable)++;
        if (a.kind == RegistryAnswer::NotConfirmable && result.notConfirmable <= 3)
            std::printf("  not confirmable: %s (%s)\n", qPrintable(reasonText(a.reason)), qPrintable(a.detail));
        if (progress)
            progress(answered);
        if (answered == names.size())
            loop.quit();
        else
            makeMore();
    });
    QElapsedTimer clock;
    clock.start();
    makeMore();
    loop.exec();
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

void report(const char *title, const RunResult &run, const ServerStats &stats, int names)
{
    std::printf("%s\n  %d names in %.1f s: %.2f confirmations per second; registered %d, not registered %d, not "
                "confirmable %d\n  server: %d requests, %d answers 429, at most %d in flight\n",
                title, names, run.seconds, (run.registered + run.notRegistered) / run.seconds, run.registered,
                run.notRegistered, run.notConfirmable, stats.requests, stats.answers429, stats.maxInFlight);
    std::fflush(stdout);
}

void rateLimited(const char *title, int names, const char *serverRate, const char *delayMs = "0")
{
    const QStringList list = nameList(names);
    Server server({"--rate", serverRate, "--delay", delayMs}, everyThird(list));
    if (server.base().isEmpty()) {
        std::printf("%s: rdapserver did not start\n", title);
        return;
    }
    const RunResult run = checkAll(server.base(), list, RegistryClient::Options{}, 0);
    report(title, run, server.stop(), names);
}

void memoryRun(int window)
{
    constexpr int kNames = 10000;
    const QStringList list = nameList(kNames);
    Server server({"--rate", "0"}, everyThird(list));
    if (server.base().isEmpty()) {
        std::printf("memory: rdapserver did not start\n");
        return;
    }
    RegistryClient::Options options;
    options.hostRates.insert(QStringLiteral("%1:%2").arg(server.base().host()).arg(server.base().port()), 1e6);
    const qint64 before = residentKb().first;
    std::printf("memory, %s: peak RSS before %lld kB\n", window ? "a window of 64 checks" : "all checks made at once",
                before);
    const RunResult run = checkAll(server.base(), list, options, window, [](int answered) {
        if (answered == 1000 || answered == 2000 || answered == 5000 || answered == kNames)
            std::printf("  after %5d names: RSS %lld kB, peak %lld kB\n", answered, residentKb().second,
                        residentKb().first);
    });
    report("memory", run, server.stop(), kNames);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList phases = app.arguments().mid(1);
    if (phases.isEmpty())
        phases = {"burst", "steady", "slow", "memory"};
    std::printf("peak RSS at start: %lld kB\n", residentKb().first);
    if (phases.contains("burst"))
        rateLimited("burst: 26 names, server allows 2/s", 26, "2");
    if (phases.contains("steady"))
        rateLimited("steady: 200 names, server allows 2/s, answers after 700 ms", 200, "2", "700");
    if (phases.contains("slow"))
        rateLimited("slow: 26 names, server allows 1/s", 26, "1");
    if (phases.contains("memory"))
        memoryRun(64);
    if (phases.contains("memory-all"))
        memoryRun(0);
    return 0;
}
