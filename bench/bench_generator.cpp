// Candidates per second of the odometer: the pattern "????" over letters, digits and the hyphen (37^4 candidates),
// built in place as the search run builds them, and for comparison afresh from the current characters.
#include "candidategenerator.h"
#include "hostname.h"

#include <QElapsedTimer>

#include <cstdio>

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

} // namespace

int main()
{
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
    return 0;
}
