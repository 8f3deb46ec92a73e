#include "scriptedresolver.h"

namespace {

bool isPattern(const QString &host)
{
    return host.contains(QLatin1Char('*')) || host.contains(QLatin1Char('?'));
}

// Glob match of the whole name: "*" any run of characters (also none), "?" exactly one.
bool globMatches(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

ScriptedResolver::ScriptedResolver(QObject *parent) : Resolver(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScriptedResolver::deliverDue);
}

ScriptedResolver::~ScriptedResolver() = default;

void ScriptedResolver::setAnswers(const QString &host, const QList<Answer> &answers)
{
    if (!isPattern(host)) {
        m_answers.insert(host, answers);
        return;
    }
    for (auto &[pattern, list] : m_patterns) {
        if (pattern == host) {
            list = answers;
            return;
        }
    }
    m_patterns.append({host, answers});
}

const QList<ScriptedResolver::Answer> *ScriptedResolver::answersFor(const QString &host) const
{
    const auto it = m_answers.constFind(host);
    if (it != m_answers.constEnd())
        return &*it;
    for (const auto &[pattern, list] : m_patterns) {
        if (globMatches(pattern, host))
            return &list;
    }
    return nullptr;
}

void ScriptedResolver::setAnswer(const QString &host, LookupResult::Kind kind, const QString &address, int delayMs)
{
    setAnswers(host, {Answer{kind, address, delayMs}});
}

void ScriptedResolver::resolveHost(LookupId id, const QString &host)
{
    ++m_lookupCount;
    Answer answer = m_default;
    const QList<Answer> *answers = answersFor(host);
    if (answers && answers->size() == 1) {
        answer = answers->first();
    } else if (answers && !answers->isEmpty()) {
        // Counted only where the answers differ, so that long runs over patterns do not pile up host names.
        int &asked = m_asked[host];
        answer = answers->at(qMin(asked, int(answers->size()) - 1));
        ++asked;
    }
    if (m_recording)
        m_lookups.append(host);

    Pending pending{id, host, LookupResult{answer.kind, answer.address}};
    if (answer.delayMs < 0) {
        m_held.append(std::move(pending));
    } else {
        m_pending.emplace(std::make_pair(m_clock.elapsed() + answer.delayMs, m_sequence++), std::move(pending));
        armTimer();
    }
    ++m_inFlight;
    m_maxInFlight = qMax(m_maxInFlight, m_inFlight);
    emit lookupStarted(host);
}

void ScriptedResolver::cancelAll()
{
    ++m_cancelCount;
    m_pending.clear();
    m_held.clear();
    m_inFlight = 0;
    m_timer.stop();
}

int ScriptedResolver::release(const QString &host)
{
    int released = 0;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (host.isEmpty() || it->host == host) {
            m_pending.emplace(std::make_pair(m_clock.elapsed(), m_sequence++), std::move(*it));
            it = m_held.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    armTimer();
    return released;
}

void ScriptedResolver::deliverDue()
{
    // Take the due answers out first: lookups started by the receivers answer on a later turn, and a cancelAll
    // made by a receiver drops the rest of this batch.
    const qint64 now = m_clock.elapsed();
    QList<Pending> due;
    while (!m_pending.empty() && m_pending.begin()->first.first <= now) {
        due.append(std::move(m_pending.begin()->second));
        m_pending.erase(m_pending.begin());
    }
    const int cancelCount = m_cancelCount;
    for (const Pending &pending : std::as_const(due)) {
        if (m_cancelCount != cancelCount)
            break;
        --m_inFlight;
        emit lookupFinished(pending.id, pending.result);
    }
    armTimer();
}

void ScriptedResolver::armTimer()
{
    if (m_pending.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = qMax<qint64>(0, m_pending.begin()->first.first - m_clock.elapsed());
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(int(wait));
}
