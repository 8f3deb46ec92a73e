#pragma once

#include "resolver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <map>

// A resolver that answers from a table, for tests and benchmarks. The table says what a name is (an IPv4 or an IPv6
// address, no address, no such name, or a failure); each question gets the answer for its record type (an IPv6
// address answers the A question with "no address", and so on). Each name has a list of answers, one per A question
// (the last one repeats; an AAAA question gets the answer of the name's latest A question); each answer comes after
// its own delay (0: on the next turn of the event loop; negative: held until release()). A table entry may be a
// pattern: "*" stands for any run of characters, "?" for one ("*.xy" answers every name under .xy, as a wildcard zone
// does). Exact entries come first, then the patterns in the order they were set; a name that matches none exists
// without an address when "www." + the name exists (a name with a child exists, as in DNS), else it gets the default
// answer (a resolver that invents addresses for names that do not exist is a default address). It records the
// questions in order ("name" for A, "name AAAA") and how many were in flight at most.
class ScriptedResolver final : public Resolver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedResolver)

public:
    struct Answer
    {
        LookupResult::Kind kind = LookupResult::NoSuchName;
        QString address;
        int delayMs = 0;
    };

    explicit ScriptedResolver(QObject *parent = nullptr);
    ~ScriptedResolver() override;

    // Replaces the answers for host (or a pattern); the n-th lookup of a host name gets answers[n] (the last one once
    // they run out).
    void setAnswers(const QString &host, const QList<Answer> &answers);
    void setAnswer(const QString &host, LookupResult::Kind kind, const QString &address = {}, int delayMs = 0);
    void setDefaultAnswer(const Answer &answer) { m_default = answer; }
    void setTries(int tries) { m_tries = tries; }
    // Serves at most perSecond questions a second (a bucket that holds burst of them) and fails the rest at once, as
    // a resolver that rate-limits does with SERVFAIL. 0: no limit.
    void setServedRate(double perSecond, double burst);
    int tries() const override { return m_tries; }
    // When set, records only counts, not the host names looked up (for long benchmark runs).
    void setRecording(bool record) { m_recording = record; }

    void resolveHost(LookupId id, const QString &host, QueryType type = QueryType::A) override;
    void cancelAll() override;

    // Answers every held lookup of host now (all held lookups when host is empty); returns how many.
    int release(const QString &host = {});

    QStringList lookups() const { return m_lookups; }
    // When each question of lookups() was asked, in ms since the resolver was made.
    QList<qint64> questionTimes() const { return m_questionTimes; }
    // Questions failed because they came above the served rate.
    int refusedCount() const { return m_refused; }
    qint64 lookupCount() const { return m_lookupCount; }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    int cancelCount() const { return m_cancelCount; }

signals:
    // Emitted from inside resolveHost, after the question has been recorded (AAAA questions with " AAAA").
    void lookupStarted(const QString &host);

private:
    struct Pending
    {
        LookupId id;
        QString host;
        LookupResult result;
    };

    const QList<Answer> *answersFor(const QString &host) const;
    // The table's answer for the n-th A question about host (n from 0).
    Answer answerFor(const QString &host, int n) const;
    void deliverDue();
    void armTimer();

    QHash<QString, QList<Answer>> m_answers;
    QList<std::pair<QString, QList<Answer>>> m_patterns;
    QHash<QString, int> m_asked;
    Answer m_default;
    int m_tries = Resolver::kDefaultTries;
    bool m_recording = true;
    QStringList m_lookups;
    QList<qint64> m_questionTimes;
    double m_servedRate = 0;
    double m_burst = 0;
    double m_bucket = 0;
    qint64 m_bucketAtMs = 0;
    int m_refused = 0;
    qint64 m_lookupCount = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    int m_cancelCount = 0;
    quint64 m_sequence = 0;
    // Keyed by (due time in ms, sequence): answers due at the same time come in the order they were asked.
    std::map<std::pair<qint64, quint64>, Pending> m_pending;
    QList<Pending> m_held;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
