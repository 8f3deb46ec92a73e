// The cost per host name of the internationalised-name steps the search adds: toIdnHost on ASCII names (the fast
// path) and on names with umlauts (QUrl::toAce and the decoding round trip), the per-domain letter check, and for
// comparison the ASCII validity check alone. Candidates come from the pattern "??ller" over a-z and ä, ö, ü, ß
// (30 letters per "?", 900 names), host names as the run builds them.
#include "hostname.h"
#include "idn.h"
#include "idnrepertoire.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>

#include <cstdio>

namespace {

QStringList sampleHosts(const QString &letters, const QString &tld)
{
    QStringList hosts;
    for (const QChar first : letters) {
        for (const QChar second : letters)
            hosts.append(hostNameFor(QString(first) + second + QStringLiteral("ller"), tld));
    }
    return hosts;
}

template <typename Step> void measure(const char *label, const QStringList &hosts, int rounds, Step step)
{
    quint64 checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        for (const QString &host : hosts)
            checksum += step(host);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double count = double(hosts.size()) * rounds;
    std::printf("%-46s %9.0f names  %7.3f s  %12.0f per second  %8.1f ns each  (checksum %llu)\n", label, count,
                seconds, count / seconds, seconds * 1e9 / count, static_cast<unsigned long long>(checksum));
}

} // namespace

int main()
{
    const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QStringList asciiHosts = sampleHosts(ascii, QStringLiteral(".de"));
    // Only names that hold an umlaut: what the conversion costs where it is needed.
    QStringList umlautHosts;
    for (const QString &host : sampleHosts(ascii + QStringLiteral("äöüß"), QStringLiteral(".de"))) {
        if (!isValidHostName(host))
            umlautHosts.append(host);
    }
    QElapsedTimer build;
    build.start();
    const qsizetype letters = anyRegistryLetters().size(); // builds the table once, outside the measurement
    std::printf("%-46s %lld letters in all, %.2f ms\n", "first use of the letter table",
                static_cast<long long>(letters), double(build.nsecsElapsed()) / 1e6);

    measure("ASCII: isValidHostName only", asciiHosts, 2000,
            [](const QString &host) { return quint64(isValidHostName(host)); });
    measure("ASCII: toIdnHost (fast path)", asciiHosts, 2000,
            [](const QString &host) { return quint64(toIdnHost(host).ace.size()); });
    measure("ASCII: toIdnHost + registryAcceptsName", asciiHosts, 2000, [](const QString &host) {
        const IdnHost idn = toIdnHost(host);
        return quint64(idn.ace.size()) + registryAcceptsName(QStringLiteral(".de"), idn.unicode);
    });
    measure("umlauts: toIdnHost (toAce + round trip)", umlautHosts, 200,
            [](const QString &host) { return quint64(toIdnHost(host).ace.size()); });
    measure("umlauts: toIdnHost + registryAcceptsName", umlautHosts, 200, [](const QString &host) {
        const IdnHost idn = toIdnHost(host);
        return quint64(idn.ace.size()) + registryAcceptsName(QStringLiteral(".de"), idn.unicode);
    });
    measure("umlauts: QUrl::toAce alone", umlautHosts, 200,
            [](const QString &host) { return quint64(QUrl::toAce(host).size()); });
    return 0;
}
