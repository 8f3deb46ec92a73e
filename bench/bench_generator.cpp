// Candidates per second of the odometer: the pattern "????" over letters, digits and the hyphen (37^4 candidates),
// built in place as the search run builds them, and for comparison afresh from the current characters.
#include "candidategenerator.h"
#include "hostname.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

template <typename Step> void Measure(const char *label, Step step)
{
    const QString pattern = QStringLiteral("????");
    const QList<int> positions = QuestionPos(pattern);
    CandidateGenerator generator;
    generator.InitCounter(int(positions.size()), true, true, true);
    QString candidate = pattern;
    qint64 count = 0;
    quint64 checksum = 0;
    QElapsedTimer timer;
    timer.start();
    do {
        checksum += step(generator, pattern, positions, candidate);
        ++count;
        generator.AdvanceCounter(1);
    } while (!generator.WheelsDone());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-44s %9lld candidates  %7.3f s  %12.0f per second  %6.1f ns each  (checksum %llu)\n", label, count,
                seconds, double(count) / seconds, seconds * 1e9 / double(count),
                static_cast<unsigned long long>(checksum));
}

} // namespace

int main()
{
    Measure("in place (FillCandidate)",
            [](const CandidateGenerator &g, const QString &, const QList<int> &pos, QString &candidate) {
                g.FillCandidate(candidate, pos);
                return quint64(candidate.at(0).unicode());
            });
    Measure("afresh (CurrentCharacters + BuildCandidate)",
            [](const CandidateGenerator &g, const QString &pattern, const QList<int> &pos, QString &) {
                return quint64(BuildCandidate(pattern, pos, g.CurrentCharacters()).at(3).unicode());
            });
    Measure("in place + host name + validity check",
            [](const CandidateGenerator &g, const QString &, const QList<int> &pos, QString &candidate) {
                g.FillCandidate(candidate, pos);
                return quint64(IsValidHostName(HostNameFor(candidate, QStringLiteral(".com"))));
            });
    return 0;
}
