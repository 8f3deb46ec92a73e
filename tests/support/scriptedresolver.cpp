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

ScriptedResolver::Answer ScriptedResolver::answerFor(const QString &host, int n) const
{
    const QList<Answer> *answers = answersFor(host);
    if (!answers && !host.startsWith(QLatin1String("www."))) {
        // A name below it exists: then the name exists too, without an address of its own.
        const QList<Answer> *child = answersFor(QStringLiteral("www.") + host);
        if (child && !child->isEmpty() &&
            (child->first().kind == LookupResult::Address || child->first().kind == LookupResult::NoAddress))
            return Answer{LookupResult::NoAddress, {}, child->first().delayMs};
    }
    if (!answers || answers->isEmpty())
        return m_default;
    return answers->at(qMin(n, int(answers->size()) - 1));
}

void ScriptedResolver::resolveHost(LookupId id, const QString &host, QueryType type)
{
    ++m_lookupCount;
    const QList<Answer> *answers = answersFor(host);
    // Counted only where the answers differ, so that long runs over patterns do not pile up host names.
    int n = 0;
    if (answers && answers->size() > 1) {
        int &asked = m_asked[host];
        if (type == QueryType::A)
            ++asked;
        n = qMax(0, asked - 1);
    }
    Answer answer = answerFor(host, n);
    if (m_servedRate > 0) {
        const qint64 now = m_clock.elapsed();
        m_bucket = qMin(m_burst, m_bucket + double(now - m_bucketAtMs) * m_servedRate / 1000);
        m_bucketAtMs = now;
        if (m_bucket >= 1) {
            m_bucket -= 1;
        } else {
            ++m_refused;
            answer = Answer{LookupResult::NoAnswer, {}, 0};
        }
    }
    // The answer to the record type asked.
    LookupResult result{answer.kind, answer.address};
    if (answer.kind == LookupResult::Address && answer.address.contains(QLatin1Char(':')) != (type == QueryType::AAAA))
        result = {LookupResult::NoAddress, {}};
    const QString question = type == QueryType::A ? host : host + QStringLiteral(" AAAA");
    if (m_recording) {
        m_lookups.append(question);
        m_questionTimes.append(m_clock.elapsed());
    }

    Pending pending{id, host, result};
    if (answer.delayMs < 0) {
        m_held.append(std::move(pending));
    } else {
        m_pending.emplace(std::make_pair(m_clock.elapsed() + answer.delayMs, m_sequence++), std::move(pending));
        armTimer();
    }
    ++m_inFlight;
    m_maxInFlight = qMax(m_maxInFlight, m_inFlight);
    emit lookupStarted(question);
}

void ScriptedResolver::setServedRate(double perSecond, double burst)
{
    m_servedRate = perSecond;
    m_burst = qMax(1.0, burst);
    m_bucket = m_burst;
    m_bucketAtMs = m_clock.elapsed();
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
