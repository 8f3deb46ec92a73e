#include "dryrun.h"

#include "hostname.h"
#include "hostsource.h"
#include "nameshostsource.h"
#include "patternparser.h"

#include <QEventLoop>

#include <memory>

namespace {

void printLine(FILE *file, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), file);
}

} // namespace

int runDryRun(const CliOptions &options, FILE *out, FILE *err)
{
    if (options.namesFile.isEmpty() && options.count) {
        const NameCount perDomain = parsePattern(options.request).count;
        printLine(out, (perDomain * NameCount(quint64(options.request.tlds.size()))).toDigits());
        return ExitCompleted;
    }

    std::unique_ptr<HostSource> source;
    NamesHostSource *list = nullptr;
    if (options.namesFile.isEmpty()) {
        source = std::make_unique<PatternHostSource>(options.request);
    } else {
        auto names = std::make_unique<NamesHostSource>(options.request);
        QString error;
        if (!names->open(options.namesFile, &error)) {
            printLine(err, error);
            return ExitRefused;
        }
        QObject::connect(names.get(), &NamesHostSource::lineRefused, [err](qint64 line, const QString &message) {
            printLine(err, QStringLiteral("Zeile %1: %2").arg(line).arg(message));
        });
        list = names.get();
        source = std::move(names);
    }

    // A list from a pipe arrives as it is written: the loop waits for it.
    QEventLoop loop;
    NameCount count;
    const auto drain = [&] {
        HostCandidate host;
        while (source->next(&host)) {
            if (options.count)
                count += NameCount(1);
            else
                printLine(out, hostNameFor(host.name, host.domain));
        }
        if (source->atEnd())
            loop.quit();
    };
    QObject::connect(source.get(), &HostSource::readyRead, &loop, drain, Qt::QueuedConnection);
    drain();
    if (!source->atEnd())
        loop.exec();
    if (options.count)
        printLine(out, count.toDigits());
    std::fflush(out);
    return list && list->refusedLines() > 0 ? ExitRefused : ExitCompleted;
}
