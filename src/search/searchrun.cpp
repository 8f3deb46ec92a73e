#include "searchrun.h"

#include "hostname.h"
#include "idn.h"
#include "idnrepertoire.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Host names settled but not yet filed: one slow name holds up the filing of everything after it, but not the search.
constexpr int kLookAhead = 50000;
// Entries filed per turn of the event loop, so that a long backlog does not freeze the window.
constexpr int kFilingBatch = 256;
// Lookup ids of the probes; those of host names are their sequence numbers, far below.
constexpr Resolver::LookupId kProbeIdBase = Resolver::LookupId(1) << 63;
// Long enough that no one has registered it, short enough for any domain.
constexpr int kProbeLabelLength = 24;

// Overload: at least this many different names failed among the last outcomes (an eighth of them). A bad name (a lame
// delegation) fails on every try, but counts once; an overloaded server fails for many names at once. A few bad names
// among many good ones (one in a hundred, say) come together that often only by a rare chance.
constexpr std::size_t kOutcomeWindow = 64;
constexpr int kOverloadNames = 8;
// After an overload, the pace starts below the rate the server still answered and rises while answers stay good: by
// 2% a second at first (at least one question per second each second), by one point more every two seconds without
// an overload, so that a pace set too low by a short burst of failures recovers within seconds.
constexpr double kPaceBelowServed = 0.9;
// Every further overload lowers the pace to this share at least: early on, the rate the server answered overrates
// what it serves (a server that limits its rate lets a first burst through), and only a decrease finds it.
constexpr double kPaceDecrease = 0.7;
constexpr double kRateGain = 0.02;
constexpr double kRateGainGrowthPerSecond = 0.01;
constexpr double kMinRate = 2;
// The run counts as slowed down until this long after the last overload.
constexpr qint64 kSlowedHoldMs = 5000;
// Names whose questions timed out, at least, before a server counts as not answering.
constexpr int kSilentNames = 3;
constexpr int kGoodSlotMs = 100;

// prefix + a random label + suffix ("www." + label + ".de"), made in one piece: a search with a domain per name makes
// a probe per name. Five bits a character, twelve characters from each 64-bit number.
QString probeName(QLatin1StringView prefix, const QString &suffix)
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz234567";
    static_assert(sizeof kCharacters - 1 == 32);
    QString name(prefix.size() + kProbeLabelLength + suffix.size(), Qt::Uninitialized);
    QChar *out = name.data();
    for (const char ch : prefix)
        *out++ = QLatin1Char(ch);
    quint64 bits = 0;
    for (int i = 0; i < kProbeLabelLength; ++i) {
        if (i % 12 == 0)
            bits = QRandomGenerator::global()->generate64();
        *out++ = QLatin1Char(kCharacters[bits & 31]);
        bits >>= 5;
    }
    std::copy(suffix.cbegin(), suffix.cend(), out);
    return name;
}

} // namespace

SearchRun::SearchRun(const SearchRequest &request, Resolver *resolver, int maxJobs, QObject *parent)
    : SearchRun(std::make_unique<PatternHostSource>(request), resolver, maxJobs, parent)
{
}

SearchRun::SearchRun(std::unique_ptr<HostSource> source, Resolver *resolver, int maxJobs, QObject *parent)
    : QObject(parent), m_resolver(resolver), m_maxJobs(qMax(1, maxJobs)), m_ownSource(std::move(source)),
      m_source(m_ownSource.get()), m_limit(qMin(kStartJobs, m_maxJobs))
{
    connect(m_resolver, &Resolver::lookupFinished, this, &SearchRun::onLookupFinished);
    connect(m_source, &HostSource::readyRead, this, [this] {
        if (m_state == State::Running)
            pump();
    });
    m_wakeUp.setSingleShot(true);
    // Never early: a wake-up that comes before its token or retry is due would only go to sleep again.
    m_wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&m_wakeUp, &QTimer::timeout, this, [this] {
        ++m_wakeUps;
        pump();
    });
    m_housekeeping.setInterval(1000);
    connect(&m_housekeeping, &QTimer::timeout, this, &SearchRun::housekeeping);
}

SearchRun::~SearchRun()
{
    if (m_state == State::Running && m_inFlight > 0)
        m_resolver->cancelAll();
}

void SearchRun::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_tries = qMax(1, m_resolver->tries());
    m_clock.start();
    m_housekeeping.start();
    // The ticked domains, in list order: their probes go first, and are evaluated together.
    for (const QString &domain : m_source->domains())
        domainIndex(domain);
    // The first questions start on the event loop, so that nothing is filed (and the run cannot finish) before the
    // caller is back from start().
    scheduleFiling();
}

void SearchRun::requestStop()
{
    if (m_state == State::Finished)
        return;
    if (m_state == State::Running)
        fileKnownFront();
    if (m_state != State::Finished)
        finish(SearchOutcome::Stopped);
}

// Cancels everything in flight and files everything before the first host name without a known verdict; that one
// and all after it not. Without the probes' answers no verdict is known.
void SearchRun::fileKnownFront()
{
    if (m_inFlight > 0)
        m_resolver->cancelAll();
    m_inFlight = 0;
    while (!m_window.empty() && m_window.front().known && frontReady() && m_state == State::Running)
        fileFront();
    m_window.clear();
    m_ready.clear();
    for (auto &queue : m_retries)
        queue.clear();
    m_probes.clear();
    m_probeQueue.clear();
    for (auto &queue : m_probeRetries)
        queue.clear();
}

int SearchRun::domainIndex(const QString &name)
{
    const auto it = m_domainIndex.constFind(name);
    if (it != m_domainIndex.constEnd())
        return *it;
    const int index = int(m_domains.size());
    Domain domain;
    domain.name = name;
    m_domains.push_back(domain);
    m_domainIndex.insert(name, index);
    // A domain met once the probes are out gets its probe now.
    if (m_probesStarted)
        addProbe(probeName(QLatin1StringView("www."), name), index);
    return index;
}

void SearchRun::addProbe(const QString &name, int target)
{
    Probe probe;
    probe.name = name;
    m_probes.emplace(target, std::move(probe));
    m_probeQueue.push_back(target);
}

bool SearchRun::frontReady() const
{
    // An invalid name asks nothing and needs no probe.
    const HostState &front = m_window.front();
    return front.verdict == VerdictKind::Invalid || domainReady(front.domain);
}

bool SearchRun::domainReady(int domain) const
{
    return m_inventedKnown && m_domains[std::size_t(domain)].evaluated;
}

double SearchRun::pace() const
{
    if (m_rateCap > 0)
        return m_rate > 0 ? qMin(m_rate, m_rateCap) : m_rateCap;
    return m_rate;
}

bool SearchRun::tokenFree()
{
    const double rate = pace();
    if (rate <= 0)
        return true;
    // A token bucket that holds 50 ms of questions (at least one).
    const qint64 at = now();
    const double burst = qMax(1.0, rate / 20);
    m_tokens = qMin(burst, m_tokens + double(at - m_tokensAtMs) * rate / 1000);
    m_tokensAtMs = at;
    return m_tokens >= 1;
}

bool SearchRun::workNow(qint64 at) const
{
    const auto due = [&](const auto &queue, const auto &retryAt) { return !queue.empty() && retryAt(queue.front()) <= at; };
    const auto probeRetryAt = [this](int target) { return m_probes.at(target).retryAtMs; };
    const auto hostRetryAt = [this](quint64 seq) { return m_window[std::size_t(seq - m_firstSeq)].retryAtMs; };
    return !m_probeQueue.empty() || !m_ready.empty() || due(m_probeRetries[0], probeRetryAt) ||
           due(m_probeRetries[1], probeRetryAt) || due(m_retries[0], hostRetryAt) || due(m_retries[1], hostRetryAt) ||
           (!m_source->atEnd() && int(m_window.size()) < kLookAhead);
}

void SearchRun::questionOut()
{
    if (m_inFlight++ == 0)
        m_busySinceMs = now();
    ++m_questions;
    if (pace() > 0)
        m_tokens -= 1;
}

void SearchRun::questionBack()
{
    if (--m_inFlight == 0)
        m_silentMs += now() - m_busySinceMs;
}

qint64 SearchRun::silence(qint64 at) const
{
    return m_silentMs + (m_inFlight > 0 ? at - m_busySinceMs : 0);
}

void SearchRun::fill()
{
    // Probes first, then host names whose next question can go now, then failed questions whose wait is over,
    // then new host names.
    m_waitingForToken = false;
    HostCandidate candidate;
    while (m_state == State::Running && slotFree()) {
        const qint64 at = now();
        if (!tokenFree()) {
            m_waitingForToken = workNow(at);
            break;
        }
        if (!m_probeQueue.empty()) {
            const int target = m_probeQueue.front();
            m_probeQueue.pop_front();
            askProbe(target);
            continue;
        }
        std::deque<int> *dueProbe = nullptr;
        for (auto &queue : m_probeRetries) {
            if (!queue.empty() && m_probes.at(queue.front()).retryAtMs <= at &&
                (!dueProbe || m_probes.at(queue.front()).retryAtMs < m_probes.at(dueProbe->front()).retryAtMs))
                dueProbe = &queue;
        }
        if (dueProbe) {
            const int target = dueProbe->front();
            dueProbe->pop_front();
            askProbe(target);
            continue;
        }
        if (!m_ready.empty()) {
            const quint64 seq = m_ready.front();
            m_ready.pop_front();
            ask(seq, m_window[std::size_t(seq - m_firstSeq)]);
            continue;
        }
        std::deque<quint64> *due = nullptr;
        qint64 dueAt = 0;
        for (auto &queue : m_retries) {
            const qint64 retryAt = queue.empty() ? 0 : m_window[std::size_t(queue.front() - m_firstSeq)].retryAtMs;
            if (!queue.empty() && retryAt <= at && (!due || retryAt < dueAt)) {
                due = &queue;
                dueAt = retryAt;
            }
        }
        if (due) {
            const quint64 seq = due->front();
            due->pop_front();
            HostState &hs = m_window[std::size_t(seq - m_firstSeq)];
            hs.waiting = false;
            ask(seq, hs);
            continue;
        }
        if (int(m_window.size()) >= kLookAhead || !m_source->next(&candidate))
            break;
        ++m_started;
        m_window.emplace_back();
        HostState &hs = m_window.back();
        hs.candidateStart = candidate.candidateStart;
        hs.domain = domainIndex(candidate.domain);
        // The ASCII form DNS is asked with, and the name as written.
        const IdnHost idn = toIdnHost(hostNameFor(candidate.name, candidate.domain));
        hs.host = idn.ace.isEmpty() ? idn.unicode : idn.ace;
        hs.display = idn.unicode;
        if (idn.ace.isEmpty() || (hs.display != hs.host && !registryAcceptsName(candidate.domain, hs.display))) {
            settle(hs, VerdictKind::Invalid);
            continue;
        }
        switch (m_order) {
        case Order::Adaptive:
            hs.bareFirst = m_missingVotes >= m_existingVotes;
            break;
        case Order::WwwFirst:
            hs.bareFirst = false;
            break;
        case Order::BareFirst:
            hs.bareFirst = true;
            break;
        }
        if (!m_probesStarted)
            startProbes(); // the first host name that needs a question: the probes go before it
        advance(m_firstSeq + (m_window.size() - 1), hs);
    }
    armWakeUp();
}

void SearchRun::startProbes()
{
    m_probesStarted = true;
    // ".com" has no wildcard, ".invalid" is reserved: neither name can exist.
    addProbe(probeName({}, QStringLiteral(".com")), kComProbe);
    addProbe(probeName({}, QStringLiteral(".invalid")), kInvalidProbe);
    for (std::size_t i = 0; i < m_domains.size(); ++i) {
        m_domains[i].first = true;
        addProbe(probeName(QLatin1StringView("www."), m_domains[i].name), int(i));
    }
    m_firstProbesPending = int(m_probes.size());
}

void SearchRun::askProbe(int target)
{
    Probe &probe = m_probes.at(target);
    probe.inFlight = true;
    probe.epoch = m_epoch;
    questionOut();
    m_resolver->resolveHost(kProbeIdBase + Resolver::LookupId(target - kComProbe), probe.name, QueryType::A);
}

void SearchRun::ask(quint64 seq, HostState &hs)
{
    hs.inFlight = true;
    hs.epoch = m_epoch;
    hs.askedAtMs = now();
    questionOut();
    const bool bare = hs.step == Step::BareA;
    // The IPv6 question right after a definite IPv4 one belongs to the same try of the www name. Whichever name is
    // asked, the status names the host name the verdict is for.
    if (hs.step != Step::WwwAaaa || hs.stepFailures > 0)
        emit lookupStarted(hs.display, hs.stepFailures + 1);
    // A receiver may have stopped the run.
    if (m_state == State::Running) {
        m_resolver->resolveHost(seq, bare ? hs.host.mid(4) : hs.host,
                                hs.step == Step::WwwAaaa ? QueryType::AAAA : QueryType::A);
    }
}

void SearchRun::onLookupFinished(Resolver::LookupId id, const LookupResult &result)
{
    if (m_state != State::Running)
        return;
    if (id >= kProbeIdBase) {
        if (id - kProbeIdBase < Resolver::LookupId(std::numeric_limits<int>::max()))
            onProbeFinished(int(id - kProbeIdBase) + kComProbe, result);
        return;
    }
    if (id < m_firstSeq || id - m_firstSeq >= m_window.size())
        return;
    HostState &hs = m_window[std::size_t(id - m_firstSeq)];
    if (!hs.inFlight)
        return;
    hs.inFlight = false;
    questionBack();

    // An IPv6 answer that says the name does not exist, right after its IPv4 answer said it does: no usable answer.
    const bool failed = result.failed() || (hs.step == Step::WwwAaaa && result.kind == LookupResult::NoSuchName);
    noteOutcome(failed, result.kind == LookupResult::TimedOut, id, hs.epoch, hs.askedAtMs);
    if (m_state != State::Running)
        return; // the server counts as not answering: the run has ended

    if (failed) {
        ++hs.failures;
        ++hs.stepFailures;
        if (hs.failures < m_tries) {
            const bool first = hs.failures == 1;
            hs.waiting = true;
            hs.retryAtMs = now() + (first ? m_patience.firstRetryMs : m_patience.laterRetryMs);
            m_retries[first ? 0 : 1].push_back(id);
        } else {
            // Patience is spent: what this question was to tell stays unknown.
            (hs.step == Step::BareA ? hs.bare : hs.www) = Known::Failed;
            hs.stepFailures = 0;
            hs.step = Step::None;
            advance(id, hs);
            // No server has answered anything usable in the whole search: it is not the name, it is the server.
            if (hs.known && !m_anyUsableAnswer) {
                fileKnownFront();
                finish(SearchOutcome::ServerNotAnswering);
                return;
            }
        }
        pump();
        return;
    }

    hs.stepFailures = 0;
    Known known = Known::NoSuchName;
    if (result.kind == LookupResult::Address)
        known = Known::Address;
    else if (result.kind == LookupResult::NoAddress)
        known = Known::NoAddress;
    // The first answer of a name already tells which order would have been the cheaper one.
    if (hs.www == Known::Unknown && hs.bare == Known::Unknown && !hs.wwwNoIpv4)
        ++(known == Known::NoSuchName ? m_missingVotes : m_existingVotes);
    switch (hs.step) {
    case Step::BareA:
        hs.bare = known;
        hs.bareAddress = result.address;
        break;
    case Step::WwwA:
        // Without an IPv4 address the IPv6 question comes next (advance asks it while www is unknown).
        if (known == Known::NoAddress)
            hs.wwwNoIpv4 = true;
        else
            hs.www = known;
        hs.wwwAddress = result.address;
        break;
    case Step::WwwAaaa:
        hs.www = known;
        hs.wwwAddress = result.address;
        break;
    case Step::None:
        break;
    }
    hs.step = Step::None;
    advance(id, hs);
    pump();
}

// What the host name needs next: its verdict, when what is known settles it; else its next question, queued to go.
// The verdict is the same whichever question came first.
void SearchRun::advance(quint64 seq, HostState &hs)
{
    const auto next = [&](Step step) {
        hs.step = step;
        m_ready.push_back(seq);
    };
    switch (hs.www) {
    case Known::Address:
        if (!domainReady(hs.domain)) {
            // Whether the address is an invented one is known once the probes are in.
            m_domains[std::size_t(hs.domain)].waiting.push_back(seq);
            return;
        }
        if (!isInvented(hs.wwwAddress)) {
            settle(hs, isWildcard(hs, hs.wwwAddress) ? VerdictKind::WildcardDomain : VerdictKind::TakenAddress);
            return;
        }
        break; // an invented answer says as little as "no such name" would: the bare domain decides
    case Known::NoAddress:
        settle(hs, VerdictKind::TakenNoAddress);
        return;
    case Known::Failed:
        settle(hs, VerdictKind::Unanswered);
        return;
    case Known::NoSuchName:
        break;
    case Known::Unknown:
        if (hs.bare == Known::NoSuchName) {
            // Nothing exists below a name that does not exist.
            settle(hs, VerdictKind::Free);
        } else if (hs.bare == Known::Unknown && hs.bareFirst) {
            next(Step::BareA);
        } else {
            // The www name decides, unless it turns out not to exist.
            next(hs.wwwNoIpv4 ? Step::WwwAaaa : Step::WwwA);
        }
        return;
    }
    switch (hs.bare) {
    case Known::Unknown:
        next(Step::BareA);
        return;
    case Known::NoSuchName:
        settle(hs, VerdictKind::Free);
        return;
    case Known::Failed:
        settle(hs, VerdictKind::Unanswered);
        return;
    case Known::NoAddress:
        settle(hs, VerdictKind::Registered);
        return;
    case Known::Address:
        if (!domainReady(hs.domain)) {
            m_domains[std::size_t(hs.domain)].waiting.push_back(seq);
            return;
        }
        if (isInvented(hs.bareAddress))
            settle(hs, VerdictKind::Redirected);
        else if (isWildcard(hs, hs.bareAddress))
            settle(hs, VerdictKind::WildcardDomain);
        else
            settle(hs, VerdictKind::Registered);
        return;
    }
}

void SearchRun::settle(HostState &hs, VerdictKind verdict)
{
    hs.known = true;
    hs.step = Step::None;
    hs.verdict = verdict;
}

bool SearchRun::isWildcard(const HostState &hs, const QString &address) const
{
    return m_domains[std::size_t(hs.domain)].wildcardAddresses.contains(address);
}

void SearchRun::onProbeFinished(int target, const LookupResult &result)
{
    const auto it = m_probes.find(target);
    if (it == m_probes.end() || !it->second.inFlight)
        return;
    Probe &probe = it->second;
    probe.inFlight = false;
    questionBack();
    noteOutcome(result.failed(), result.kind == LookupResult::TimedOut,
                kProbeIdBase + Resolver::LookupId(target - kComProbe), probe.epoch, -1);
    if (m_state != State::Running)
        return;
    // Only silence is worth the probe's patience: a refusal or a server failure invents no address.
    if (result.kind == LookupResult::TimedOut && ++probe.failures < m_tries) {
        const bool first = probe.failures == 1;
        probe.retryAtMs = now() + (first ? m_patience.firstRetryMs : m_patience.laterRetryMs);
        m_probeRetries[first ? 0 : 1].push_back(target);
        pump();
        return;
    }
    m_probes.erase(it);
    if (target < 0) {
        if (result.kind == LookupResult::Address)
            m_inventedAddresses.insert(result.address);
        --m_firstProbesPending;
    } else {
        Domain &domain = m_domains[std::size_t(target)];
        domain.probeAnswered = true;
        domain.probeResult = result;
        if (domain.first)
            --m_firstProbesPending;
    }
    if (!m_inventedKnown) {
        evaluateProbes();
    } else if (target >= 0) {
        // A domain met later is evaluated as soon as its own probe is in.
        evaluateDomain(m_domains[std::size_t(target)]);
    }
    if (m_state == State::Running)
        pump();
}

void SearchRun::evaluateProbes()
{
    // The probes started with the search are evaluated together, once all are in: the invented answers first, then
    // the wildcard domains in list order (with any domain met meanwhile whose probe is in).
    if (m_firstProbesPending > 0)
        return;
    m_inventedKnown = true;
    if (!m_inventedAddresses.isEmpty())
        emit inventedAnswersFound();
    for (Domain &domain : m_domains) {
        if (m_state != State::Running)
            return;
        if (domain.probeAnswered && !domain.evaluated)
            evaluateDomain(domain);
    }
}

void SearchRun::evaluateDomain(Domain &domain)
{
    domain.evaluated = true;
    // A lying resolver answers the domain probes as well; only an answer of another kind shows a wildcard.
    const LookupResult &result = domain.probeResult;
    if (result.kind == LookupResult::Address && !isInvented(result.address)) {
        domain.wildcardAddresses.insert(result.address);
        emit wildcardDomainFound(domain.name);
    }
    // Host names that found an address meanwhile waited for this: an invented one sends them on to their bare domain.
    std::vector<quint64> waiting;
    waiting.swap(domain.waiting);
    for (const quint64 seq : waiting) {
        if (m_state != State::Running)
            return;
        if (seq < m_firstSeq || seq - m_firstSeq >= m_window.size())
            continue;
        HostState &hs = m_window[std::size_t(seq - m_firstSeq)];
        if (!hs.known && !hs.inFlight && !hs.waiting && hs.step == Step::None)
            advance(seq, hs);
    }
}

void SearchRun::noteOutcome(bool failed, bool timedOut, quint64 name, quint32 epoch, qint64 askedAtMs)
{
    const qint64 at = now();
    if (!timedOut) {
        // A reply: the server is there. Silence counts again from here, and only while questions are out.
        m_silentMs = 0;
        m_busySinceMs = at;
        m_silentNames.clear();
        m_anyUsableAnswer = m_anyUsableAnswer || !failed;
    } else {
        m_silentNames.insert(name);
        if (silence(at) >= m_patience.silentServerMs && m_silentNames.size() >= kSilentNames) {
            fileKnownFront();
            finish(SearchOutcome::ServerNotAnswering);
            return;
        }
    }
    if (!failed) {
        const qint64 slot = at / kGoodSlotMs;
        if (slot != m_goodSlot) {
            // Empty the slots passed since the last good reply.
            for (qint64 s = m_goodSlot + 1; s <= slot && s <= m_goodSlot + qint64(m_goodReplies.size()); ++s)
                m_goodReplies[std::size_t(s % qint64(m_goodReplies.size()))] = 0;
            m_goodSlot = slot;
        }
        ++m_goodReplies[std::size_t(slot % qint64(m_goodReplies.size()))];
        if (askedAtMs >= 0)
            m_roundTripMs =
                m_roundTripMs > 0 ? 0.9 * m_roundTripMs + 0.1 * double(at - askedAtMs) : double(at - askedAtMs);
        // Grow while answers stay good: double per round trip until the first overload, then by one per round trip.
        m_limit = qMin(double(m_maxJobs), m_limit + (m_slowStart ? 1.0 : 1.0 / m_limit));
        if (m_rate > 0) {
            const double calm = double(at - m_lastOverloadMs) / 1000;
            const double gain = kRateGain + kRateGainGrowthPerSecond * calm / 2;
            m_rate += qMax(1.0, m_rate * gain) / qMax(1.0, m_rate);
        }
    }
    // Only questions asked at the present pace tell whether it is too fast.
    if (epoch != m_epoch)
        return;
    // A name counts once, however often it failed.
    const bool newFailure = failed && std::none_of(m_outcomes.cbegin(), m_outcomes.cend(), [name](const auto &outcome) {
                                return outcome.first && outcome.second == name;
                            });
    m_outcomes.emplace_back(newFailure, name);
    m_outcomeFailures += newFailure ? 1 : 0;
    if (m_outcomes.size() > kOutcomeWindow) {
        m_outcomeFailures -= m_outcomes.front().first ? 1 : 0;
        m_outcomes.pop_front();
    }
    if (m_outcomeFailures >= kOverloadNames)
        overloaded(askedAtMs);
}

void SearchRun::overloaded(qint64 askedAtMs)
{
    // The evidence is used up: the next decrease needs failures of questions asked after this one.
    m_outcomes.clear();
    m_outcomeFailures = 0;
    ++m_epoch;
    m_slowStart = false;
    const qint64 at = now();
    // Good replies per second since the failed question that tipped the balance was asked (a time-out shows only a
    // while later), over the last second at least, or the time since the start when that is shorter. Early on that
    // may well overrate the server, which the next overloads soon correct; underrating it would cost far more time.
    const qint64 slotCount = qint64(m_goodReplies.size());
    const qint64 slot = at / kGoodSlotMs;
    const qint64 span = askedAtMs >= 0 ? at - askedAtMs : 0;
    const qint64 first = qMax(qint64(0), slot + 1 - qMin(slotCount, qMax(span, qint64(1000)) / kGoodSlotMs + 1));
    int served = 0;
    for (qint64 s = first; s <= slot; ++s) {
        if (s > m_goodSlot - slotCount && s <= m_goodSlot)
            served += m_goodReplies[std::size_t(s % slotCount)];
    }
    const double servedRate = served * 1000.0 / double(qMax(qint64(20), at - first * kGoodSlotMs));
    // A server that still answers some questions shows the rate it can serve: the pace starts below it. One that
    // answers none (time-outs) shows nothing; fewer questions in flight are all there is to do then.
    if (servedRate > 0) {
        const double below = servedRate * kPaceBelowServed;
        m_rate = qMax(kMinRate, m_rate > 0 ? qMin(m_rate * kPaceDecrease, below) : below);
    }
    // Half as many questions in flight, but never fewer than the pace needs over a round trip (with room to spare).
    const double needed = m_rate * m_roundTripMs / 1000 * 2;
    m_limit = qMin(m_limit, std::max({1.0, m_limit / 2, needed}));
    m_tokens = qBound(0.0, m_tokens, 1.0);
    m_tokensAtMs = at;
    // For benchmarks: how the pace follows a busy server.
    static const bool trace = qEnvironmentVariableIsSet("DOMFALKE_TRACE_PACE");
    if (trace)
        qDebug("%lld ms: overload, served %.1f/s, pace %.1f/s, in flight at most %.1f", at, servedRate, m_rate,
               m_limit);
    m_lastOverloadMs = at;
    setSlowed(true);
}

void SearchRun::setSlowed(bool slowed)
{
    if (m_slowed == slowed)
        return;
    m_slowed = slowed;
    emit slowedDown(slowed);
}

void SearchRun::housekeeping()
{
    if (m_state != State::Running)
        return;
    const qint64 at = now();
    if (m_slowed && at - m_lastOverloadMs >= kSlowedHoldMs)
        setSlowed(false);
    // The questions still out have been silent long enough, before any of them timed out.
    if (silence(at) >= m_patience.silentServerMs && m_silentNames.size() >= kSilentNames) {
        fileKnownFront();
        finish(SearchOutcome::ServerNotAnswering);
    }
}

void SearchRun::armWakeUp()
{
    if (m_state != State::Running)
        return;
    // Every place taken: the next reply (or time-out) comes back through onLookupFinished and asks again.
    if (!slotFree()) {
        m_wakeUp.stop();
        return;
    }
    const qint64 at = now();
    qint64 earliest = -1;
    const auto consider = [&](qint64 due) {
        if (earliest < 0 || due < earliest)
            earliest = due;
    };
    for (const auto &queue : m_retries) {
        if (!queue.empty())
            consider(m_window[std::size_t(queue.front() - m_firstSeq)].retryAtMs);
    }
    for (const auto &queue : m_probeRetries) {
        if (!queue.empty())
            consider(m_probes.at(queue.front()).retryAtMs);
    }
    if (m_waitingForToken)
        consider(at);
    if (earliest < 0) {
        m_wakeUp.stop();
        return;
    }
    // Every question needs a token: none goes before the bucket has refilled to one.
    const double rate = pace();
    if (rate > 0 && m_tokens < 1)
        earliest = qMax(earliest, m_tokensAtMs + qint64(std::ceil((1 - m_tokens) * 1000 / rate)) + 1);
    const int wait = int(qBound(qint64(0), earliest - at, qint64(std::numeric_limits<int>::max())));
    if (!m_wakeUp.isActive() || m_wakeUp.remainingTime() > wait)
        m_wakeUp.start(wait);
}

void SearchRun::pump()
{
    // Filing first frees room in the look-ahead window; filling then starts the next questions. Host names that need
    // no question (invalid ones) become known at once and are filed in the next round.
    int budget = kFilingBatch;
    while (m_state == State::Running) {
        while (budget > 0 && !m_window.empty() && m_window.front().known && frontReady() && m_state == State::Running) {
            fileFront();
            --budget;
        }
        if (m_state != State::Running)
            return;
        fill();
        // A receiver of lookupStarted may have stopped the run while it was being filled.
        if (m_state != State::Running)
            return;
        if (m_window.empty() && m_source->atEnd()) {
            finish(SearchOutcome::Completed);
            return;
        }
        if (m_window.empty() || !m_window.front().known || !frontReady())
            return;
        if (budget == 0) {
            scheduleFiling();
            return;
        }
    }
}

void SearchRun::scheduleFiling()
{
    if (m_filingScheduled)
        return;
    m_filingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_filingScheduled = false;
        if (m_state != State::Running)
            return;
        if (m_window.empty() && m_source->atEnd())
            finish(SearchOutcome::Completed);
        else
            pump();
    });
}

void SearchRun::fileFront()
{
    const HostState hs = std::move(m_window.front());
    m_window.pop_front();
    ++m_firstSeq;
    ++m_filed;
    if (hs.verdict == VerdictKind::Free)
        ++m_hits;
    Verdict verdict;
    verdict.host = hs.host;
    verdict.displayHost = hs.display;
    verdict.kind = hs.verdict;
    if (hs.verdict == VerdictKind::TakenAddress)
        verdict.address = hs.wwwAddress;
    emit hostFiled(verdict);
    // The progress follows the names filed: the candidate whose first host name this is.
    if (hs.candidateStart && m_state == State::Running)
        emit progressChanged(m_filed - 1, m_source->total());
}

void SearchRun::finish(SearchOutcome outcome)
{
    if (m_state == State::Finished)
        return; // a run ends once
    m_state = State::Finished;
    m_wakeUp.stop();
    m_housekeeping.stop();
    emit finished(outcome);
}
