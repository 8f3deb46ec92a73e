#include "clisession.h"

#include "bootstraploader.h"
#include "confirmation.h"
#include "holdablehostsource.h"
#include "nameshostsource.h"
#include "progresstext.h"
#include "registryclient.h"
#include "registryconfirmer.h"
#include "searchrun.h"
#include "wording.h"

namespace {

constexpr int kProgressIntervalMs = 200;
constexpr qint64 kPaceWindowMs = 10000;

} // namespace

CliSession::CliSession(const CliOptions &options, Resolver *resolver, FILE *out, FILE *err, bool progressTerminal,
                       bool outIsTerminal, QObject *parent)
    : QObject(parent), m_options(options), m_resolver(resolver), m_err(err), m_outIsTerminal(outIsTerminal),
      m_writer(options.format, options.only, out), m_progress(progressTerminal && !options.quiet ? err : nullptr)
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &CliSession::updateProgress);
}

CliSession::~CliSession() = default;

bool CliSession::prepare(QString *error)
{
    std::unique_ptr<HostSource> source;
    if (m_options.namesFile.isEmpty()) {
        source = std::make_unique<PatternHostSource>(m_options.request);
    } else {
        auto names = std::make_unique<NamesHostSource>(m_options.request);
        if (!names->open(m_options.namesFile, error))
            return false;
        m_names = names.get();
        connect(m_names, &NamesHostSource::lineRefused, this, [this](qint64 line, const QString &message) {
            printMessage(QStringLiteral("Zeile %1: %2").arg(line).arg(message));
        });
        connect(m_names, &NamesHostSource::lineNoted, this, [this](qint64 line, const QString &note) {
            printMessage(QStringLiteral("Zeile %1: %2").arg(line).arg(note));
        });
        source = std::move(names);
    }
    auto holdable = std::make_unique<HoldableHostSource>(std::move(source));
    m_source = holdable.get();
    m_run = std::make_unique<SearchRun>(std::move(holdable), m_resolver, m_options.jobs);
    m_run->setRateLimit(m_options.rate);
    connect(m_run.get(), &SearchRun::hostFiled, this, &CliSession::onFiled);
    connect(m_run.get(), &SearchRun::finished, this, &CliSession::onFinished);
    connect(m_run.get(), &SearchRun::inventedAnswersFound, this, [this] { printMessage(redirectionWarning()); });
    connect(m_run.get(), &SearchRun::wildcardDomainFound, this, [this](const QString &domain) {
        // A notice for a person watching; a script reads the verdicts.
        if (m_progress.isActive())
            printMessage(wildcardNotice(domain));
    });

    if (m_options.confirm) {
        m_registry = std::make_unique<RegistryClient>();
        m_confirmer = std::make_unique<RegistryConfirmer>(m_registry.get());
        connect(m_confirmer.get(), &RegistryConfirmer::verdictReady, this, &CliSession::onConfirmed);
        m_bootstrap = std::make_unique<BootstrapLoader>(BootstrapLoader::programOptions());
        connect(m_bootstrap.get(), &BootstrapLoader::whoisTableReady, m_registry.get(), &RegistryClient::setWhoisTable);
        connect(m_bootstrap.get(), &BootstrapLoader::ready, m_registry.get(), &RegistryClient::setBootstrap);
        connect(m_bootstrap.get(), &BootstrapLoader::warning, this, &CliSession::printMessage);
    }
    return true;
}

void CliSession::start()
{
    m_clock.start();
    m_writer.begin();
    if (m_bootstrap)
        m_bootstrap->start();
    if (m_progress.isActive()) {
        m_progressTimer.start();
        updateProgress();
    }
    m_run->start();
}

void CliSession::interrupt()
{
    if (m_finished)
        return;
    if (!m_dnsFinished) {
        // Files what is known, then finished(Stopped).
        m_run->requestStop();
        return;
    }
    m_status = ExitInterrupted;
    flushWaiting();
    finish(ExitInterrupted);
}

void CliSession::onFiled(const Verdict &verdict)
{
    if (!m_confirmer) {
        emitRow(verdict);
        return;
    }
    if (needsConfirmation(verdict))
        ++m_registryMade;
    m_waiting.push_back(verdict);
    m_confirmer->add(verdict);
    if (m_confirmer->waiting() >= kMaxWaiting)
        m_source->setHeld(true);
}

void CliSession::onConfirmed(const Verdict &verdict)
{
    if (m_finished)
        return;
    m_waiting.pop_front();
    if (verdict.confirmation != Confirmation::None)
        ++m_registryDone;
    emitRow(verdict);
    if (m_source->isHeld() && m_confirmer->waiting() <= kMaxWaiting / 2)
        m_source->setHeld(false);
    if (m_dnsFinished && m_waiting.empty())
        finish(m_status);
}

void CliSession::onFinished(SearchOutcome outcome)
{
    m_dnsFinished = true;
    switch (outcome) {
    case SearchOutcome::Completed:
        m_status = ExitCompleted;
        if (m_waiting.empty())
            finish(m_status);
        // else the last confirmation finishes
        return;
    case SearchOutcome::Stopped:
        m_status = ExitInterrupted;
        break;
    case SearchOutcome::ServerNotAnswering:
        m_status = ExitServerSilent;
        printMessage(endText(outcome));
        break;
    }
    flushWaiting();
    finish(m_status);
}

void CliSession::flushWaiting()
{
    if (!m_confirmer)
        return;
    m_confirmer->cancelAll();
    RegistryAnswer none;
    none.kind = RegistryAnswer::NotConfirmable;
    none.reason = RegistryAnswer::Unreachable;
    while (!m_waiting.empty()) {
        const Verdict verdict = std::move(m_waiting.front());
        m_waiting.pop_front();
        emitRow(needsConfirmation(verdict) ? joinRegistryAnswer(verdict, none) : verdict);
    }
}

void CliSession::emitRow(const Verdict &verdict)
{
    ++m_rowsDone;
    if (verdictWord(verdict) == QLatin1String("free"))
        ++m_hits;
    if (m_outIsTerminal)
        m_progress.hide();
    m_writer.write(verdict);
    if (m_outIsTerminal)
        m_progress.restore();
}

void CliSession::finish(int status)
{
    if (m_finished)
        return;
    m_finished = true;
    m_progressTimer.stop();
    m_progress.hide();
    m_writer.end();
    if (status == ExitCompleted && m_names && m_names->refusedLines() > 0)
        status = ExitRefused;
    emit done(status);
}

void CliSession::printMessage(const QString &text)
{
    m_progress.hide();
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), m_err);
    std::fflush(m_err);
    m_progress.restore();
}

void CliSession::updateProgress()
{
    const qint64 at = m_clock.elapsed();
    // With the registry check, a name is done when its row is out: DNS is held not far ahead of it.
    const qint64 filed = m_confirmer ? m_rowsDone : m_run->filedCount();
    if (m_paceSamples.empty() || at - m_paceSamples.back().first >= 1000)
        m_paceSamples.emplace_back(at, filed);
    while (m_paceSamples.size() > 1 && at - m_paceSamples.front().first > kPaceWindowMs)
        m_paceSamples.pop_front();

    ProgressCounts counts;
    counts.done = filed;
    counts.total = m_run->totalHosts();
    counts.hits = m_hits;
    counts.slowedDown = m_run->isSlowedDown();
    counts.registryMade = m_registryMade;
    counts.registryDone = m_registryDone;
    const auto &[sinceMs, sinceFiled] = m_paceSamples.front();
    if (at - sinceMs >= 1000)
        counts.namesPerSecond = double(filed - sinceFiled) * 1000.0 / double(at - sinceMs);
    m_progress.show(progressText(counts, m_progress.width()));
}
