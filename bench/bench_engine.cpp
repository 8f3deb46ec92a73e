// The search run's own cost: host names filed per second with a resolver that answers at once (on the next turn
// of the event loop), and the resident memory of a run stopped after a thousand and after a million candidates.
// Also the questions per host name, which the scripted resolver counts.
//
//   bench_engine                 throughput figures, then the memory comparison (in child processes)
//   bench_engine --memory N      one run stopped after N host names; prints the peak resident set
//   bench_engine --domains [N [one|own]]   CPU of 80,000 (N) names each under a domain of its own, against all under
//                                one (or only one of the two runs)
#include "residentmemory.h"
#include "scriptedresolver.h"
#include "searchrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <ctime>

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

// "kq" + a number under ".d" + a number of its own, or all under ".com"; made as the run asks for them.
class NumberedSource final : public HostSource
{
public:
    NumberedSource(qint64 count, bool ownDomains) : m_count(count), m_ownDomains(ownDomains) {}

    bool next(HostCandidate *out) override
    {
        if (m_next == m_count)
            return false;
        out->name = QStringLiteral("kq") + QString::number(m_next);
        out->domain = m_ownDomains ? QStringLiteral(".d") + QString::number(m_next) : QStringLiteral(".com");
        out->candidateStart = true;
        ++m_next;
        return true;
    }
    bool atEnd() const override { return m_next == m_count; }
    qint64 total() const override { return m_count; }

private:
    qint64 m_count;
    bool m_ownDomains;
    qint64 m_next = 0;
};

// CPU seconds of a run over count names, each under a domain of its own (each with a probe of its own) or all under
// one; the resolver answers "no such name" at once.
void domains(qint64 count, bool ownDomains)
{
    ScriptedResolver resolver;
    resolver.setRecording(false);
    SearchRun run(std::make_unique<NumberedSource>(count, ownDomains), &resolver, SearchRun::kCliMaxJobs);
    QObject::connect(&run, &SearchRun::finished, qApp, &QCoreApplication::quit);
    const std::clock_t cpu = std::clock();
    QElapsedTimer timer;
    timer.start();
    run.start();
    QCoreApplication::exec();
    std::printf("%lld names, %-22s %7.3f s CPU  %7.3f s  %lld filed  %lld questions\n", count,
                ownDomains ? "a domain each" : "under one domain", double(std::clock() - cpu) / CLOCKS_PER_SEC,
                double(timer.nsecsElapsed()) / 1e9, run.filedCount(), run.questionCount());
    std::fflush(stdout);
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
    if (args.size() >= 2 && args.at(1) == QLatin1String("--domains")) {
        const qint64 count = args.size() > 2 ? args.at(2).toLongLong() : 80000;
        const QString which = args.value(3); // "one" or "own": only that run (for valgrind)
        if (which != QLatin1String("own"))
            domains(count, false);
        if (which != QLatin1String("one"))
            domains(count, true);
        return 0;
    }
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
