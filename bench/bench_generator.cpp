// Candidates per second of the odometer: the pattern "????" over letters, digits and the hyphen (37^4 candidates),
// built in place as the search run builds them, and for comparison afresh from the current characters. Then names per
// second as a search takes them from its host source (one domain), for "?", sets and words that make the same
// 1,874,161 names, and a pattern of everyday sets.
#include "candidategenerator.h"
#include "hostname.h"
#include "hostsource.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename Step> void measure(const char *label, Step step)
{
    const QString pattern = QStringLiteral("????");
    const QList<int> positions = questionPositions(pattern);
    CandidateGenerator generator;
    generator.initCounter(int(positions.size()), true, true, true);
    QString candidate = pattern;
    qint64 count = 0;
    quint64 checksum = 0;
    QElapsedTimer timer;
    timer.start();
    do {
        checksum += step(generator, pattern, positions, candidate);
        ++count;
        generator.advanceCounter(1);
    } while (!generator.wheelsDone());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-44s %9lld candidates  %7.3f s  %12.0f per second  %6.1f ns each  (checksum %llu)\n", label, count,
                seconds, double(count) / seconds, seconds * 1e9 / double(count),
                static_cast<unsigned long long>(checksum));
}

// One pass over a pattern's names through PatternHostSource: names per second, with the count and a checksum.
struct SourcePass
{
    double rate = 0;
    qint64 count = 0;
    quint64 checksum = 0;
};

// Not inlined: callgrind counts the instructions of each pass (--toggle-collect=*passOver*).
[[gnu::noinline]] SourcePass passOver(const QString &pattern)
{
    SearchRequest request;
    request.pattern = pattern;
    request.useLetters = request.useDigits = request.useHyphen = true;
    request.tlds = {QStringLiteral(".com")};
    SourcePass pass;
    PatternHostSource source(request);
    HostCandidate host;
    QElapsedTimer timer;
    timer.start();
    while (source.next(&host)) {
        pass.checksum += host.name.at(host.name.size() - 1).unicode() + quint64(host.name.size());
        ++pass.count;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    pass.rate = pass.count > 0 ? double(pass.count) / seconds : 0;
    return pass;
}

} // namespace

// Optional arguments: the rounds of the host-source passes (default 5), and the one pattern to pass over (0 to 4)
// without the odometer's figures; under callgrind: bench_generator 1 N.
int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    if (only < 0) {
        measure("in place (fillCandidate)",
                [](const CandidateGenerator &g, const QString &, const QList<int> &pos, QString &candidate) {
                    g.fillCandidate(candidate, pos);
                    return quint64(candidate.at(0).unicode());
                });
        measure("afresh (currentCharacters + buildCandidate)",
                [](const CandidateGenerator &g, const QString &pattern, const QList<int> &pos, QString &) {
                    return quint64(buildCandidate(pattern, pos, g.currentCharacters()).at(3).unicode());
                });
        measure("in place + host name + validity check",
                [](const CandidateGenerator &g, const QString &, const QList<int> &pos, QString &candidate) {
                    g.fillCandidate(candidate, pos);
                    return quint64(isValidHostName(hostNameFor(candidate, QStringLiteral(".com"))));
                });
    }

    // The same names four ways: wildcards, one set for every wheel, sets that differ, and words alone; and everyday
    // sets. Rounds take turns, so that a busy machine slows every pattern alike; each keeps its best round.
    const QString all = QStringLiteral("[a-z0-9-]");
    QStringList characters;
    for (char c = 'a'; c <= 'z'; ++c)
        characters << QString(QLatin1Char(c));
    for (char c = '0'; c <= '9'; ++c)
        characters << QString(QLatin1Char(c));
    characters << QStringLiteral("-");
    const QString words = QLatin1Char('{') + characters.join(QLatin1Char(',')) + QLatin1Char('}');
    const QList<QPair<const char *, QString>> patterns{
        {"host source: \"????\"", QStringLiteral("????")},
        {"host source: \"[a-z0-9-]\" x 4", all.repeated(4)},
        {"host source: sets of their own", QStringLiteral("[a-z0-9-][0-9a-z-][-a-z0-9][a-z0-9-]")},
        {"host source: words only, 4 x 37 words", words.repeated(4)},
        {"host source: \"k[aeiou][^aeiou][aeiou]??\"", QStringLiteral("k[aeiou][^aeiou][aeiou]??")},
    };
    QList<SourcePass> best(patterns.size());
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            if (only >= 0 && i != only)
                continue;
            const SourcePass pass = passOver(patterns.at(i).second);
            if (pass.rate >= best.at(i).rate)
                best[i] = pass;
        }
    }
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const SourcePass &pass = best.at(i);
        if (only >= 0 && i != only)
            continue;
        if (pass.count == 0) {
            std::printf("%-44s refused\n", patterns.at(i).first);
            continue;
        }
        std::printf("%-44s %9lld names  %12.0f per second  %6.1f ns each  %5.2fx of \"????\"  (checksum %llu)\n",
                    patterns.at(i).first, pass.count, pass.rate, 1e9 / pass.rate,
                    best.at(0).rate > 0 ? pass.rate / best.at(0).rate : 1.0,
                    static_cast<unsigned long long>(pass.checksum));
    }
    return 0;
}
