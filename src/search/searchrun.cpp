#include "searchrun.h"

#include "hostname.h"
#include "texts.h"

#include <QTimer>

namespace {

// Host names started but not yet filed, beyond those in flight. Bounds memory while one slow answer holds up
// the filing of everything after it.
constexpr int kLookAhead = 4096;
// Entries filed per turn of the event loop, so that a long backlog does not freeze the window.
constexpr int kFilingBatch = 256;

VerdictKind KindFor(LookupResult::Kind kind)
{
    switch (kind) {
    case LookupResult::Address:
        return VerdictKind::TakenAddress;
    case LookupResult::NoAddress:
        return VerdictKind::TakenNoAddress;
    case LookupResult::NoSuchName:
        return VerdictKind::Free;
    case LookupResult::NoAnswer:
        break;
    }
    return VerdictKind::Unanswered;
}

} // namespace

SearchRun::SearchRun(const SearchRequest &request, Resolver *resolver, int jobs, QObject *parent)
    : QObject(parent), m_request(request), m_resolver(resolver), m_jobs(qMax(1, jobs))
{
    connect(m_resolver, &Resolver::lookupFinished, this, &SearchRun::onLookupFinished);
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
    emit hitCountText(QStringLiteral("Keine Treffer"));

    if (ValidateRequest(m_request) != Valid) {
        m_candidatesDone = true;
        scheduleFiling();
        return;
    }

    m_candidate = m_request.pattern;
    m_questionPos = QuestionPos(m_request.pattern);
    if (!m_questionPos.isEmpty()) {
        m_generator.InitCounter(int(m_questionPos.size()), m_request.useLetters, m_request.useDigits,
                                m_request.useHyphen);
        m_generator.FillCandidate(m_candidate, m_questionPos);
        emit progressRange(0, m_generator.CharSetSize());
    }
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
        while (!m_window.empty() && m_window.front().known && m_state == State::Running)
            fileFront();
        m_window.clear();
    }
    if (m_state != State::Finished)
        finish(true);
}

bool SearchRun::nextHost(QString *host)
{
    if (m_candidatesDone)
        return false;
    if (m_tldIndex == 0 && !m_questionPos.isEmpty()) {
        const int value = m_generator.Wheels(m_generator.WheelCount());
        if (value != m_lastProgress) {
            m_lastProgress = value;
            emit progressValue(value);
        }
    }
    *host = HostNameFor(m_candidate, m_request.tlds.at(m_tldIndex));
    if (++m_tldIndex == m_request.tlds.size()) {
        m_tldIndex = 0;
        if (m_questionPos.isEmpty()) {
            m_candidatesDone = true;
        } else {
            m_generator.AdvanceCounter(1);
            if (m_generator.WheelsDone())
                m_candidatesDone = true;
            else
                m_generator.FillCandidate(m_candidate, m_questionPos);
        }
    }
    return true;
}

void SearchRun::fill()
{
    QString host;
    while (m_state == State::Running && m_inFlight < m_jobs && int(m_window.size()) < m_jobs + kLookAhead &&
           nextHost(&host)) {
        m_window.emplace_back();
        HostState &hs = m_window.back();
        hs.host = host;
        if (IsValidHostName(host)) {
            startAttempt(m_firstSeq + (m_window.size() - 1), hs);
        } else {
            hs.known = true;
            hs.kind = VerdictKind::Invalid;
        }
    }
}

void SearchRun::startAttempt(quint64 seq, HostState &hs)
{
    ++hs.attempts;
    hs.inFlight = true;
    ++m_inFlight;
    // The attempt letter: "a" for the first attempt, "b" for the second.
    emit statusText(
        ExpandText(QStringLiteral("%1 wird geprüft (%2) ..."), {hs.host, QString(QChar(char16_t(96 + hs.attempts)))}));
    if (m_state == State::Running)
        m_resolver->ResolveHost(seq, hs.host);
}

void SearchRun::onLookupFinished(Resolver::LookupId id, const LookupResult &result)
{
    if (m_state != State::Running || id < m_firstSeq || id - m_firstSeq >= m_window.size())
        return;
    HostState &hs = m_window[std::size_t(id - m_firstSeq)];
    if (!hs.inFlight)
        return;
    hs.inFlight = false;
    --m_inFlight;
    if (result.kind != LookupResult::Address && hs.attempts < 2) {
        startAttempt(id, hs);
        return;
    }
    hs.known = true;
    hs.kind = KindFor(result.kind);
    hs.address = result.address;
    pump();
}

void SearchRun::pump()
{
    // Filing first frees room in the look-ahead window; filling then starts the next lookups. Host names that need
    // no lookup (invalid ones) become known at once and are filed in the next round.
    int budget = kFilingBatch;
    while (m_state == State::Running) {
        while (budget > 0 && !m_window.empty() && m_window.front().known && m_state == State::Running) {
            fileFront();
            --budget;
        }
        if (m_state != State::Running)
            return;
        fill();
        if (m_window.empty() && m_candidatesDone) {
            finish(false);
            return;
        }
        if (m_window.empty() || !m_window.front().known)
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
            finish(false);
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

    const Verdict verdict{hs.host, hs.kind, hs.address};
    const int list = verdict.list();
    emit entryFiled(list, verdict.entryText());
    emit hostFiled(verdict);
    if (list == FreeList) {
        ++m_hits;
        emit hitCountText(QString::number(m_hits) + QStringLiteral(" Treffer"));
    }
}

void SearchRun::finish(bool stopped)
{
    m_state = State::Finished;
    emit statusText(stopped ? QStringLiteral("Abbruch durch Anwender.") : QStringLiteral("Fertig."));
    emit progressValue(0);
    emit finished(stopped);
}
