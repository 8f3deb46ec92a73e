// The search run's own cost: host names filed per second with a resolver that answers at once (on the next turn
// of the event loop), and the resident memory of a run stopped after a thousand and after a million candidates.
// Also the questions per host name, which the scripted resolver counts.
//
//   bench_engine                 throughput figures, then the memory comparison (in child processes)
//   bench_engine --memory N      one run stopped after N host names; prints the peak resident set
#include "residentmemory.h"
#include "scriptedresolver.h"
#include "searchrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

struct Outcome
{
    qint64 filed = 0;
    qint64 questions = 0;
    double seconds = 0;
};

// Runs "????" over 37 characters under ".com" (1,874,161 host names) until `limit` are filed or the end.
Outcome runSearchUntil(LookupResult::Kind answer, int jobs, qint64 limit)
{
    SearchRequest request;
    request.pattern = QStringLiteral("????");
    request.useLetters = request.useDigits = request.useHyphen = true;
    request.tlds = {QStringLiteral(".com")};

    ScriptedResolver resolver;
    resolver.setRecording(false);
    // Taken: the candidates' host names and their domains have addresses. Free: nothing exists. The probes never
    // exist, as with an honest resolver.
    if (answer == LookupResult::Address) {
        resolver.setAnswer(QStringLiteral("www.????.com"), answer, QStringLiteral("192.0.2.1"));
        resolver.setAnswer(QStringLiteral("????.com"), answer, QStringLiteral("192.0.2.2"));
    }
    SearchRun run(request, &resolver, jobs);
    Outcome outcome;
    QObject::connect(&run, &SearchRun::hostFiled, &run, [&](const Verdict &) {
        if (++outcome.filed == limit)
            run.requestStop();
    });
    QObject::connect(&run, &SearchRun::finished, qApp, &QCoreApplication::quit);
    QElapsedTimer timer;
    timer.start();
    run.start();
    QCoreApplication::exec();
    outcome.seconds = double(timer.nsecsElapsed()) / 1e9;
    outcome.questions = run.questionCount();
    return outcome;
}

void throughput(const char *label, LookupResult::Kind answer, int jobs, qint64 limit)
{
    const Outcome o = runSearchUntil(answer, jobs, limit);
    std::printf("%-38s jobs %3d  %9lld host names  %7.3f s  %10.0f per second  %5.2f us each  %.3f questions each\n",
                label, jobs, o.filed, o.seconds, double(o.filed) / o.seconds, o.seconds * 1e6 / double(o.filed),
                double(o.questions) / double(o.filed));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--memory")) {
        const qint64 limit = args.at(2).toLongLong();
        const Outcome o = runSearchUntil(LookupResult::Address, 16, limit);
        const auto [peak, current] = residentKb();
        std::printf("%lld %lld %lld\n", o.filed, peak, current);
        return 0;
    }

    std::printf("Engine cost, instantly answering scripted resolver, pattern \"????\" over 37 characters, .com\n");
    // The order adapts after the first names: the www name first for taken ones, the bare domain for free ones; so
    // both cost one question per host name.
    throughput("taken (the www name: one question)", LookupResult::Address, 16, 1000000);
    throughput("taken (the www name: one question)", LookupResult::Address, 128, 1000000);
    throughput("taken (the www name: one question)", LookupResult::Address, 1, 200000);
    throughput("free (the bare domain: one question)", LookupResult::NoSuchName, 16, 1000000);
    throughput("free (the bare domain: one question)", LookupResult::NoSuchName, 128, 1000000);

    std::printf("\nResident memory of a run stopped after N host names (one candidate each):\n");
    for (const qint64 n : {qint64(1000), qint64(1000000)}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(n)});
        child.waitForFinished(-1);
        const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (fields.size() == 3)
            std::printf("  stopped after %8s: peak %6.1f MB, at the stop %6.1f MB\n", qPrintable(fields.at(0)),
                        fields.at(1).toDouble() / 1024, fields.at(2).trimmed().toDouble() / 1024);
    }
    return 0;
}
