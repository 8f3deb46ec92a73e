#include "searchrun.h"

#include "hostname.h"

#include <QRandomGenerator>
#include <QTimer>

#include <limits>

namespace {

// Host names started but not yet filed, beyond those in flight. Bounds memory while one slow answer holds up
// the filing of everything after it.
constexpr int kLookAhead = 4096;
// Entries filed per turn of the event loop, so that a long backlog does not freeze the window.
constexpr int kFilingBatch = 256;
// Lookup ids of the probes; those of host names are their sequence numbers, far below.
constexpr Resolver::LookupId kProbeIdBase = Resolver::LookupId(1) << 63;
// Long enough that no one has registered it, short enough for any domain.
constexpr int kProbeLabelLength = 24;

// a * b, or the largest qint64 when that does not fit.
qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    return qMulOverflow(a, b, &product) ? std::numeric_limits<qint64>::max() : product;
}

QString randomLabel()
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString label(kProbeLabelLength, Qt::Uninitialized);
    for (QChar &ch : label)
        ch = QLatin1Char(kCharacters[QRandomGenerator::global()->bounded(int(sizeof kCharacters - 1))]);
    return label;
}

} // namespace

SearchRun::SearchRun(const SearchRequest &request, Resolver *resolver, int jobs, QObject *parent)
    : QObject(parent), m_request(request), m_resolver(resolver), m_jobs(qMax(1, jobs))
{
    connect(m_resolver, &Resolver::lookupFinished, this, &SearchRun::onLookupFinished);
    if (validateRequest(m_request) != Valid)
        return; // nothing to look up: start() finishes at once
    m_candidate = m_request.pattern;
    m_questionPos = questionPositions(m_request.pattern);
    if (!m_questionPos.isEmpty()) {
        m_generator.initCounter(int(m_questionPos.size()), m_request.useLetters, m_request.useDigits,
                                m_request.useHyphen);
        m_generator.fillCandidate(m_candidate, m_questionPos);
    }
    m_total = m_request.tlds.size();
    for (qsizetype i = 0; i < m_questionPos.size(); ++i)
        m_total = saturatingProduct(m_total, m_generator.charSetSize());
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

    if (m_total == 0)
        m_candidatesDone = true;
    // The first lookups start on the event loop, so that nothing is filed (and the run cannot finish) before the
    // caller is back from start().
    scheduleFiling();
}

void SearchRun::requestStop()
{
    if (m_state == State::Finished)
        return;
    if (m_state == State::Running) {
        if (m_inFlight > 0)
            m_resolver->cancelAll();
        m_inFlight = 0;
        // Everything before the first host name without a known verdict is filed; that one and all after it not.
        // Without the probes' answers no verdict is known.
        while (!probesPending() && !m_window.empty() && m_window.front().known && m_state == State::Running)
            fileFront();
        m_window.clear();
        m_ready.clear();
    }
    if (m_state != State::Finished)
        finish(SearchOutcome::Stopped);
}

bool SearchRun::nextHost(QString *host, int *tld)
{
    if (m_candidatesDone)
        return false;
    if (m_tldIndex == 0)
        emit progressChanged(m_started, m_total);
    ++m_started;
    *tld = m_tldIndex;
    *host = hostNameFor(m_candidate, m_request.tlds.at(m_tldIndex));
    if (++m_tldIndex == m_request.tlds.size()) {
        m_tldIndex = 0;
        if (m_questionPos.isEmpty()) {
            m_candidatesDone = true;
        } else {
            m_generator.advanceCounter(1);
            if (m_generator.wheelsDone())
                m_candidatesDone = true;
            else
                m_generator.fillCandidate(m_candidate, m_questionPos);
        }
    }
    return true;
}

void SearchRun::fill()
{
    // Probes first, then host names already in the window that wait for their next lookup, then new host names.
    QString host;
    int tld = 0;
    while (m_state == State::Running && m_inFlight < m_jobs) {
        if (m_probesSent < m_probes.size()) {
            const std::size_t index = m_probesSent++;
            ++m_inFlight;
            m_resolver->resolveHost(kProbeIdBase + index, m_probes[index].name);
            continue;
        }
        if (!m_ready.empty()) {
            const quint64 seq = m_ready.front();
            m_ready.pop_front();
            startLookup(seq, m_window[std::size_t(seq - m_firstSeq)]);
            continue;
        }
        if (int(m_window.size()) >= m_jobs + kLookAhead || !nextHost(&host, &tld))
            break;
        m_window.emplace_back();
        HostState &hs = m_window.back();
        hs.host = host;
        hs.tld = tld;
        if (!isValidHostName(host)) {
            hs.invalid = true;
            hs.known = true;
            continue;
        }
        const quint64 seq = m_firstSeq + (m_window.size() - 1);
        if (!m_probesStarted) {
            // The first host name that needs a lookup: the probes go before it.
            startProbes();
            m_ready.push_back(seq);
            continue;
        }
        startLookup(seq, hs);
    }
}

void SearchRun::startProbes()
{
    m_probesStarted = true;
    // ".com" has no wildcard, ".invalid" is reserved: neither name can exist.
    m_probes.push_back({randomLabel() + QStringLiteral(".com"), -1, false, {}});
    m_probes.push_back({randomLabel() + QStringLiteral(".invalid"), -1, false, {}});
    for (int i = 0; i < m_request.tlds.size(); ++i)
        m_probes.push_back({hostNameFor(randomLabel(), m_request.tlds.at(i)), i, false, {}});
    m_wildcardAddresses.resize(m_request.tlds.size());
}

void SearchRun::startLookup(quint64 seq, HostState &hs)
{
    ++hs.attempts;
    hs.inFlight = true;
    ++m_inFlight;
    // "www." + candidate + domain, or without "www." for the bare domain.
    const QString name = hs.step == Step::Www ? hs.host : hs.host.mid(4);
    emit lookupStarted(name, hs.attempts);
    if (m_state == State::Running)
        m_resolver->resolveHost(seq, name);
}

void SearchRun::onLookupFinished(Resolver::LookupId id, const LookupResult &result)
{
    if (m_state != State::Running)
        return;
    if (id >= kProbeIdBase) {
        onProbeFinished(std::size_t(id - kProbeIdBase), result);
        return;
    }
    if (id < m_firstSeq || id - m_firstSeq >= m_window.size())
        return;
    HostState &hs = m_window[std::size_t(id - m_firstSeq)];
    if (!hs.inFlight)
        return;
    hs.inFlight = false;
    --m_inFlight;
    hs.result = result.kind;
    hs.address = result.address;
    if (hs.step == Step::Www) {
        if (result.kind != LookupResult::Address && hs.attempts < 2) {
            startLookup(id, hs);
            return;
        }
        afterWww(id, hs);
    } else {
        hs.known = true;
    }
    pump();
}

// After the last attempt for the "www" name: the verdict, or the bare domain's lookup next.
void SearchRun::afterWww(quint64 seq, HostState &hs)
{
    bool bare = hs.result == LookupResult::NoSuchName;
    if (hs.result == LookupResult::Address) {
        if (probesPending()) {
            hs.awaitingProbes = true;
            return;
        }
        // An invented answer says as little as "no such name" would: the bare domain may still exist.
        bare = m_inventedAddresses.contains(hs.address);
    }
    hs.awaitingProbes = false;
    if (!bare) {
        hs.known = true;
        return;
    }
    hs.step = Step::Bare;
    hs.attempts = 0;
    m_ready.push_back(seq);
}

void SearchRun::onProbeFinished(std::size_t index, const LookupResult &result)
{
    if (index >= m_probesSent || m_probes[index].answered)
        return;
    m_probes[index].answered = true;
    m_probes[index].result = result;
    --m_inFlight;
    if (++m_probesAnswered == m_probes.size())
        evaluateProbes();
    if (m_state == State::Running)
        pump();
}
void SearchRun::evaluateProbes()
{
    for (const Probe &probe : m_probes) {
        if (probe.tld < 0 && probe.result.kind == LookupResult::Address)
            m_inventedAddresses.insert(probe.result.address);
    }
    // A lying resolver answers the domain probes as well; only an answer of another kind shows a wildcard.
    for (const Probe &probe : m_probes) {
        if (probe.tld >= 0 && probe.result.kind == LookupResult::Address &&
            !m_inventedAddresses.contains(probe.result.address))
            m_wildcardAddresses[probe.tld].insert(probe.result.address);
    }
    if (!m_inventedAddresses.isEmpty()) {
        emit inventedAnswersFound();
    }
    for (int i = 0; i < m_wildcardAddresses.size() && m_state == State::Running; ++i) {
        if (!m_wildcardAddresses.at(i).isEmpty()) {
            emit wildcardDomainFound(m_request.tlds.at(i));
        }
    }
    if (m_state != State::Running)
        return;
    // Host names that found an address meanwhile: an invented one sends them on to their bare domain.
    for (std::size_t i = 0; i < m_window.size(); ++i) {
        if (m_window[i].awaitingProbes)
            afterWww(m_firstSeq + i, m_window[i]);
    }
}

VerdictKind SearchRun::verdictFor(const HostState &hs) const
{
    if (hs.invalid)
        return VerdictKind::Invalid;
    switch (hs.result) {
    case LookupResult::NoSuchName:
        return VerdictKind::Free;
    case LookupResult::NoAnswer:
        return VerdictKind::Unanswered;
    case LookupResult::Address:
        if (m_inventedAddresses.contains(hs.address))
            return VerdictKind::Redirected;
        if (m_wildcardAddresses.value(hs.tld).contains(hs.address))
            return VerdictKind::WildcardDomain;
        break;
    case LookupResult::NoAddress:
        break;
    }
    if (hs.step == Step::Bare)
        return VerdictKind::Registered;
    return hs.result == LookupResult::Address ? VerdictKind::TakenAddress : VerdictKind::TakenNoAddress;
}

void SearchRun::pump()
{
    // Filing first frees room in the look-ahead window; filling then starts the next lookups. Host names that need
    // no lookup (invalid ones) become known at once and are filed in the next round.
    int budget = kFilingBatch;
    while (m_state == State::Running) {
        while (budget > 0 && !probesPending() && !m_window.empty() && m_window.front().known &&
               m_state == State::Running) {
            fileFront();
            --budget;
        }
        if (m_state != State::Running)
            return;
        fill();
        // A receiver of lookupStarted may have stopped the run while it was being filled.
        if (m_state != State::Running)
            return;
        if (m_window.empty() && m_candidatesDone) {
            finish(SearchOutcome::Completed);
            return;
        }
        if (probesPending() || m_window.empty() || !m_window.front().known)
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
        if (m_window.empty() && m_candidatesDone)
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

    const VerdictKind kind = verdictFor(hs);
    const Verdict verdict{hs.host, kind, kind == VerdictKind::TakenAddress ? hs.address : QString()};
    if (kind == VerdictKind::Free)
        ++m_hits;
    emit hostFiled(verdict);
}

void SearchRun::finish(SearchOutcome outcome)
{
    if (m_state == State::Finished)
        return; // a run ends once
    m_state = State::Finished;
    emit finished(outcome);
}
