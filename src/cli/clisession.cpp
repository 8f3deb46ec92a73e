#include "clisession.h"

#include "hostsource.h"
#include "nameshostsource.h"
#include "progresstext.h"
#include "wording.h"

namespace {

constexpr int kProgressIntervalMs = 200;
constexpr qint64 kPaceWindowMs = 10000;

} // namespace

CliSession::CliSession(const CliOptions &options, Resolver *resolver, FILE *out, FILE *err, bool progressTerminal,
                       bool outIsTerminal, QObject *parent)
    : QObject(parent), m_options(options), m_resolver(resolver), m_err(err), m_outIsTerminal(outIsTerminal),
      m_writer(options.format, options.only, out), m_progress(progressTerminal && !options.quiet ? err : nullptr),
      m_session(options.confirm ? SearchSession::RegistryMode::BeforeEachRow : SearchSession::RegistryMode::Off)
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &CliSession::updateProgress);
    connect(&m_session, &SearchSession::rowAdded, this, &CliSession::onRow);
    connect(&m_session, &SearchSession::searchFinished, this, &CliSession::onSearchFinished);
    connect(&m_session, &SearchSession::finished, this, &CliSession::onFinished);
    connect(&m_session, &SearchSession::inventedAnswersFound, this, &CliSession::onInventedAnswers);
    connect(&m_session, &SearchSession::wildcardDomainFound, this, &CliSession::onWildcardDomain);
    connect(&m_session, &SearchSession::registryWarning, this, &CliSession::printMessage);
}

CliSession::~CliSession() = default;

bool CliSession::prepare(QString *error)
{
    if (m_options.namesFile.isEmpty()) {
        m_source = std::make_unique<PatternHostSource>(m_options.request);
        return true;
    }
    auto names = std::make_unique<NamesHostSource>(m_options.request);
    if (!names->open(m_options.namesFile, error))
        return false;
    m_names = names.get();
    connect(m_names, &NamesHostSource::lineRefused, this, &CliSession::onLineRefused);
    connect(m_names, &NamesHostSource::lineNoted, this, &CliSession::onLineNoted);
    m_source = std::move(names);
    return true;
}

void CliSession::start()
{
    m_clock.start();
    m_writer.begin();
    if (m_progress.isActive()) {
        m_progressTimer.start();
        updateProgress();
    }
    SearchSession::RunSettings settings;
    settings.maxJobs = m_options.jobs;
    settings.rate = m_options.rate;
    m_session.start(std::move(m_source), m_resolver, settings);
}

void CliSession::interrupt()
{
    if (m_finished)
        return;
    m_status = ExitInterrupted;
    m_session.stop();
}

void CliSession::onRow(RowRef, const Verdict &verdict)
{
    if (m_outIsTerminal)
        m_progress.hide();
    m_writer.write(verdict);
    if (m_outIsTerminal)
        m_progress.restore();
}

void CliSession::onSearchFinished(SearchOutcome outcome)
{
    switch (outcome) {
    case SearchOutcome::Completed:
        break;
    case SearchOutcome::Stopped:
        m_status = ExitInterrupted;
        break;
    case SearchOutcome::ServerNotAnswering:
        m_status = ExitServerSilent;
        printMessage(endText(outcome));
        break;
    }
}

void CliSession::onFinished(SearchOutcome outcome)
{
    if (m_finished)
        return;
    if (outcome == SearchOutcome::Stopped)
        m_status = ExitInterrupted;
    m_finished = true;
    m_progressTimer.stop();
    m_progress.hide();
    m_writer.end();
    int status = m_status;
    // Counted here: the names list goes with the run when DNS is through, and the registry may take longer.
    if (status == ExitCompleted && m_refusedLines > 0)
        status = ExitRefused;
    emit done(status);
}

void CliSession::onLineRefused(qint64 line, const QString &message)
{
    ++m_refusedLines;
    onLineNoted(line, message);
}

void CliSession::onLineNoted(qint64 line, const QString &message)
{
    printMessage(QStringLiteral("Zeile %1: %2").arg(line).arg(message));
}

void CliSession::onInventedAnswers()
{
    printMessage(redirectionWarning());
}

void CliSession::onWildcardDomain(const QString &domain)
{
    // A notice for a person watching; a script reads the verdicts.
    if (m_progress.isActive())
        printMessage(wildcardNotice(domain));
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
    const SearchSession::Counts &counts = m_session.counts();
    const SearchRun *run = m_session.run();
    if (run)
        m_total = run->totalHosts();
    const qint64 at = m_clock.elapsed();
    // With the registry check, a name is done when its row is out: DNS is held not far ahead of it.
    const qint64 filed = m_options.confirm || !run ? counts.filed : run->filedCount();
    if (m_paceSamples.empty() || at - m_paceSamples.back().first >= 1000)
        m_paceSamples.emplace_back(at, filed);
    while (m_paceSamples.size() > 1 && at - m_paceSamples.front().first > kPaceWindowMs)
        m_paceSamples.pop_front();

    ProgressCounts progress;
    progress.done = filed;
    progress.total = m_total;
    // Free names as printed: those no registry could confirm are "unconfirmed".
    progress.hits = counts.hits - counts.unconfirmed;
    progress.slowedDown = run && run->isSlowedDown();
    progress.registryMade = counts.registryAsked;
    progress.registryDone = counts.registryChecked;
    const auto &[sinceMs, sinceFiled] = m_paceSamples.front();
    if (at - sinceMs >= 1000)
        progress.namesPerSecond = double(filed - sinceFiled) * 1000.0 / double(at - sinceMs);
    m_progress.show(progressText(progress, m_progress.width()));
}
