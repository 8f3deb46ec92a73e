#include "searchsession.h"

#include "bootstraploader.h"
#include "confirmation.h"
#include "holdablehostsource.h"
#include "registryqueue.h"
#include "wording.h"

#include <algorithm>

namespace {

// The domain suffix a registry answers for, as the bootstrap matches it: "www.kqab.co.uk" -> "co.uk" (the labels
// after the registered name's first).
QString domainSuffix(const Verdict &verdict)
{
    const QString domain = registeredDomain(verdict);
    return domain.mid(domain.indexOf(QLatin1Char('.')) + 1);
}

RegistryAnswer noAnswer()
{
    RegistryAnswer none;
    none.kind = RegistryAnswer::NotConfirmable;
    none.reason = RegistryAnswer::Unreachable;
    return none;
}

} // namespace

SearchSession::SearchSession(RegistryMode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    qRegisterMetaType<RowRef>();
}

SearchSession::~SearchSession()
{
    if (m_queue)
        m_queue->cancelAll();
    // The run goes before the resolver it may still hold lookups of.
    m_run.reset();
    m_ownedResolver.reset();
}

void SearchSession::setRegistryOptions(const RegistryClient::Options &options)
{
    m_registryOptions = options;
}

void SearchSession::ensureRegistry()
{
    if (m_queue)
        return;
    m_client = std::make_unique<RegistryClient>(m_registryOptions.value_or(RegistryClient::Options{}));
    // Rows in check order keep several registries busy at once; in the background a small batch lets the names in
    // sight overtake the rest soon.
    m_queue = std::make_unique<RegistryQueue>(m_client.get(), m_mode == RegistryMode::BeforeEachRow ? kCheckOrderBatch
                                                                                                    : kBackgroundBatch);
    connect(m_queue.get(), &RegistryQueue::answered, this, &SearchSession::onAnswered);
    connect(m_queue.get(), &RegistryQueue::hungry, this, &SearchSession::feedFromList);
    m_bootstrapLoader = std::make_unique<BootstrapLoader>(BootstrapLoader::programOptions());
    m_bootstrapLoader->supply(m_client.get());
    connect(m_bootstrapLoader.get(), &BootstrapLoader::ready, this, &SearchSession::keepBootstrap);
    connect(m_bootstrapLoader.get(), &BootstrapLoader::warning, this, &SearchSession::registryWarning);
    m_bootstrapLoader->start();
}

void SearchSession::keepBootstrap(const RdapBootstrap &bootstrap)
{
    m_bootstrap = bootstrap;
}

void SearchSession::start(std::unique_ptr<HostSource> source, Resolver *resolver, const RunSettings &settings,
                          std::unique_ptr<Resolver> ownedResolver)
{
    if (m_run)
        disposeRun();
    endRegistry();
    m_counts = {};
    m_dnsOutcome.reset();
    m_listSizes = {};
    m_automaticRows.clear();
    m_seen.clear();
    m_checkSeen = false;
    m_cursors = {-1, -1};
    m_pendingInList = {};
    m_registryTotal = 0;
    for (auto &unchecked : m_unchecked)
        unchecked.clear();
    m_waiting.clear();
    m_firstWaiting = 0;

    m_ownedResolver = std::move(ownedResolver);
    auto holdable = std::make_unique<HoldableHostSource>(std::move(source));
    m_source = holdable.get();
    m_run = std::make_unique<SearchRun>(std::move(holdable), resolver, settings.maxJobs);
    m_run->setRateLimit(settings.rate);
    if (settings.patience)
        m_run->setPatience(*settings.patience);
    SearchRun *run = m_run.get();
    connect(run, &SearchRun::hostFiled, this, &SearchSession::onFiled);
    connect(run, &SearchRun::finished, this, &SearchSession::onRunFinished);
    connect(run, &SearchRun::lookupStarted, this, &SearchSession::lookupStarted);
    connect(run, &SearchRun::slowedDown, this, &SearchSession::slowedDown);
    connect(run, &SearchRun::wildcardDomainFound, this, &SearchSession::wildcardDomainFound);
    connect(run, &SearchRun::inventedAnswersFound, this, &SearchSession::inventedAnswersFound);
    connect(run, &SearchRun::progressChanged, this, &SearchSession::progressChanged);
    setPhase(Phase::Searching);
    // The run may finish inside start() when it has nothing to look up.
    run->start();
}

void SearchSession::stop()
{
    if (m_run) {
        // Files what is known, then finished(Stopped): onRunFinished.
        m_run->requestStop();
        return;
    }
    if (m_phase != Phase::CheckingRegistry)
        return;
    if (m_mode == RegistryMode::BeforeEachRow)
        flushWaiting();
    endRegistry();
    setPhase(Phase::Idle);
    emit finished(SearchOutcome::Stopped);
}

void SearchSession::onFiled(const Verdict &verdict)
{
    const bool check = m_mode != RegistryMode::Off && needsConfirmation(verdict);
    if (m_mode != RegistryMode::BeforeEachRow) {
        const RowRef at{verdict.list(), m_listSizes.at(std::size_t(verdict.list()))};
        addRow(verdict);
        if (!check)
            return;
        countUnchecked(verdict, at.list, 1);
        if (m_automatic && m_automaticRows.size() < kAutomaticChecks)
            m_automaticRows.append({at, verdict});
        return;
    }
    m_waiting.push_back({verdict, !check});
    if (check) {
        ensureRegistry();
        ++m_counts.registryAsked;
        ++m_registryTotal;
        m_queue->pushBack(m_firstWaiting + quint64(m_waiting.size()) - 1, verdict);
    }
    if (qsizetype(m_waiting.size()) >= kMaxWaiting)
        m_source->setHeld(true);
    handOn();
}

void SearchSession::handOn()
{
    while (!m_waiting.empty() && m_waiting.front().ready) {
        const Verdict verdict = std::move(m_waiting.front().verdict);
        m_waiting.pop_front();
        ++m_firstWaiting;
        addRow(verdict);
    }
    if (m_source && m_source->isHeld() && qsizetype(m_waiting.size()) <= kMaxWaiting / 2)
        m_source->setHeld(false);
    finishIfDone();
}

void SearchSession::flushWaiting()
{
    if (m_queue)
        m_queue->cancelAll();
    while (!m_waiting.empty()) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_firstWaiting;
        addRow(waiting.ready ? waiting.verdict : joinRegistryAnswer(waiting.verdict, noAnswer()));
    }
}

void SearchSession::onRunFinished(SearchOutcome outcome)
{
    m_dnsOutcome = outcome;
    disposeRun();
    if (m_mode == RegistryMode::BeforeEachRow) {
        if (outcome != SearchOutcome::Completed)
            flushWaiting();
        emit searchFinished(outcome);
        if (m_waiting.empty()) {
            setPhase(Phase::Idle);
            emit finished(outcome);
        } else {
            setPhase(Phase::CheckingRegistry);
        }
        return;
    }
    // The face is idle now; the names it reports in sight (noteSeen) go to the front, the first names in check order
    // after them.
    m_checkSeen = m_mode == RegistryMode::InBackground && outcome == SearchOutcome::Completed && m_automatic;
    setPhase(Phase::Idle);
    emit searchFinished(outcome);
    if (m_checkSeen) {
        for (const auto &[at, verdict] : std::as_const(m_automaticRows))
            enqueue(at, verdict, false);
    }
    m_automaticRows.clear();
    if (m_queue && m_queue->pending() > 0) {
        setPhase(Phase::CheckingRegistry);
        emit registryProgress(m_counts.registryChecked, m_registryTotal);
    } else if (m_phase == Phase::Idle) {
        emit finished(outcome);
    }
}

void SearchSession::onAnswered(quint64 key, const Verdict &dns, const RegistryAnswer &answer)
{
    const Verdict joined = joinRegistryAnswer(dns, answer);
    ++m_counts.registryChecked;
    if (joined.confirmation == Confirmation::Free)
        ++m_counts.registryConfirmed;
    if (m_mode == RegistryMode::BeforeEachRow) {
        if (key < m_firstWaiting || key - m_firstWaiting >= m_waiting.size())
            return;
        Waiting &waiting = m_waiting[std::size_t(key - m_firstWaiting)];
        waiting.verdict = joined;
        waiting.ready = true;
        emit registryProgress(m_counts.registryChecked, m_registryTotal);
        handOn();
        return;
    }

    const RowRef at = RowRef::fromKey(key);
    --m_pendingInList.at(std::size_t(at.list));
    countUnchecked(dns, at.list, -1);
    if (joined.list() == at.list && entryText(joined) == entryText(dns)) {
        if (at.list == FreeList && joined.confirmation == Confirmation::NotConfirmable)
            ++m_counts.unconfirmed;
        emit rowChecked(at, joined);
    } else {
        // The registry's word changes the entry: it leaves its place for the end of its list, the other one or the
        // same with its new text (" [registriert]" for a name DNS could not settle).
        if (at.list == FreeList)
            --m_counts.hits;
        const RowRef to{joined.list(), m_listSizes.at(std::size_t(joined.list()))++};
        if (to.list == FreeList)
            ++m_counts.hits;
        emit rowMoved(at, to, joined);
    }
    emit registryProgress(m_counts.registryChecked, m_registryTotal);
    finishIfDone();
}

void SearchSession::finishIfDone()
{
    if (m_phase != Phase::CheckingRegistry)
        return;
    if (m_mode == RegistryMode::BeforeEachRow) {
        if (!m_waiting.empty())
            return;
    } else if ((m_queue && m_queue->pending() > 0) || m_cursors[0] >= 0 || m_cursors[1] >= 0) {
        return;
    }
    setPhase(Phase::Idle);
    emit finished(m_dnsOutcome.value_or(SearchOutcome::Completed));
}

void SearchSession::endChecks()
{
    if (m_phase == Phase::Searching)
        return;
    endRegistry();
    setPhase(Phase::Idle);
}

void SearchSession::checkList(int list)
{
    if (m_mode != RegistryMode::InBackground || !m_rows || list < 0 || list > 1)
        return;
    ensureRegistry();
    const auto index = std::size_t(list);
    if (m_cursors.at(index) < 0)
        m_registryTotal += std::max<qint64>(0, uncheckedCount(list) - m_pendingInList.at(index));
    m_cursors.at(index) = 0;
    // The names in sight first, then the list from its top.
    for (auto it = m_seen.crbegin(); it != m_seen.crend(); ++it) {
        if (it->list != list)
            continue;
        const std::optional<Verdict> verdict = m_rows->rowVerdict(*it);
        if (verdict && needsConfirmation(*verdict))
            enqueue(*it, *verdict, true);
    }
    feedFromList();
    // During a search the names filed so far are checked; the phase follows at its end.
    if (m_phase == Phase::Searching)
        return;
    if (m_queue->pending() > 0) {
        setPhase(Phase::CheckingRegistry);
        emit registryProgress(m_counts.registryChecked, m_registryTotal);
    } else {
        m_cursors.at(index) = -1;
    }
}

void SearchSession::noteSeen(const QList<RowRef> &rows)
{
    if (m_mode != RegistryMode::InBackground || !m_rows || m_phase == Phase::Searching)
        return;
    m_seen = rows;
    if (!m_checkSeen && m_cursors[0] < 0 && m_cursors[1] < 0)
        return;
    // The last row first: they go to the front one by one and leave in the order seen.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (m_queue && m_queue->contains(it->key())) {
            m_queue->promote(it->key());
            continue;
        }
        const std::optional<Verdict> verdict = m_rows->rowVerdict(*it);
        if (verdict && needsConfirmation(*verdict))
            enqueue(*it, *verdict, true);
    }
    if (m_phase == Phase::Idle && m_queue && m_queue->pending() > 0) {
        setPhase(Phase::CheckingRegistry);
        emit registryProgress(m_counts.registryChecked, m_registryTotal);
    }
}

void SearchSession::enqueue(RowRef at, const Verdict &verdict, bool front)
{
    ensureRegistry();
    if (m_queue->contains(at.key())) {
        if (front)
            m_queue->promote(at.key());
        return;
    }
    const auto index = std::size_t(at.list);
    // A name the running whole-list check will reach is counted in its total already.
    if (m_cursors.at(index) < 0 || at.slot < m_cursors.at(index))
        ++m_registryTotal;
    ++m_counts.registryAsked;
    ++m_pendingInList.at(index);
    if (front)
        m_queue->pushFront(at.key(), verdict);
    else
        m_queue->pushBack(at.key(), verdict);
}

void SearchSession::feedFromList()
{
    if (!m_rows || !m_queue)
        return;
    for (std::size_t list = 0; list < m_cursors.size(); ++list) {
        qint64 &cursor = m_cursors.at(list);
        while (cursor >= 0 && m_queue->wantsMore()) {
            if (cursor >= m_listSizes.at(list)) {
                cursor = -1;
                break;
            }
            const RowRef at{int(list), cursor++};
            if (m_queue->contains(at.key()))
                continue;
            const std::optional<Verdict> verdict = m_rows->rowVerdict(at);
            if (verdict && needsConfirmation(*verdict)) {
                ++m_counts.registryAsked;
                ++m_pendingInList.at(list);
                m_queue->pushBack(at.key(), *verdict);
            }
        }
    }
    finishIfDone();
}

qint64 SearchSession::uncheckedCount(int list) const
{
    qint64 count = 0;
    for (const qint64 names : m_unchecked.at(std::size_t(list)))
        count += names;
    return count;
}

qint64 SearchSession::checkSeconds(int list) const
{
    const RegistryClient::Options options = m_registryOptions.value_or(RegistryClient::Options{});
    QHash<QString, qint64> perHost;
    const QHash<QString, qint64> &unchecked = m_unchecked.at(std::size_t(list));
    for (auto it = unchecked.cbegin(); it != unchecked.cend(); ++it) {
        QString host = it.key();
        if (m_bootstrap) {
            const QUrl base = m_bootstrap->baseUrl(QStringLiteral("x.") + it.key());
            if (base.isEmpty())
                continue; // no service: answered without a request
            host = base.host() + QLatin1Char(':') + QString::number(base.port(443));
        }
        perHost[host] += it.value();
    }
    double seconds = 0;
    for (auto it = perHost.cbegin(); it != perHost.cend(); ++it) {
        const QString name = it.key().section(QLatin1Char(':'), 0, 0);
        const double rate = options.hostRates.value(it.key(), options.hostRates.value(name, options.requestsPerSecond));
        seconds = std::max(seconds, double(it.value()) / std::max(rate, 0.01));
    }
    return qint64(seconds + 0.5);
}

void SearchSession::addRow(const Verdict &verdict)
{
    const RowRef at{verdict.list(), m_listSizes.at(std::size_t(verdict.list()))++};
    ++m_counts.filed;
    if (at.list == FreeList) {
        ++m_counts.hits;
        if (verdict.confirmation == Confirmation::NotConfirmable)
            ++m_counts.unconfirmed;
    }
    emit rowAdded(at, verdict);
}

void SearchSession::countUnchecked(const Verdict &verdict, int list, int delta)
{
    QHash<QString, qint64> &unchecked = m_unchecked.at(std::size_t(list));
    const QString suffix = domainSuffix(verdict);
    const qint64 names = unchecked.value(suffix) + delta;
    if (names > 0)
        unchecked.insert(suffix, names);
    else
        unchecked.remove(suffix);
}

void SearchSession::disposeRun()
{
    if (!m_run)
        return;
    // The run may be sending the signal that ends it: it goes when control is back in the event loop, and the
    // resolver after it.
    m_run->disconnect(this);
    m_run.release()->deleteLater();
    m_source = nullptr;
    if (m_ownedResolver)
        m_ownedResolver.release()->deleteLater();
}

void SearchSession::endRegistry()
{
    if (m_queue)
        m_queue->cancelAll();
    m_cursors = {-1, -1};
    m_pendingInList = {};
    m_checkSeen = false;
}

void SearchSession::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}
