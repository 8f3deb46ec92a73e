#pragma once

#include "resolver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <map>

// A resolver that answers from a table, for tests and benchmarks. Each host name has a list of answers, one per
// lookup (the last one repeats); each answer comes after its own delay (0: on the next turn of the event loop;
// negative: held until release()). A table entry may be a pattern: "*" stands for any run of characters, "?" for
// one ("*.xy" answers every name under .xy, as a wildcard zone does). Exact entries come first, then the patterns in
// the order they were set; names that match none get the default answer (a resolver that invents addresses for
// names that do not exist is a default address). It records the order of the lookups and how many were in flight
// at most.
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
    // When set, records only counts, not the host names looked up (for long benchmark runs).
    void setRecording(bool record) { m_recording = record; }

    void resolveHost(LookupId id, const QString &host) override;
    void cancelAll() override;

    // Answers every held lookup of host now (all held lookups when host is empty); returns how many.
    int release(const QString &host = {});

    QStringList lookups() const { return m_lookups; }
    qint64 lookupCount() const { return m_lookupCount; }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    int cancelCount() const { return m_cancelCount; }

signals:
    // Emitted from inside ResolveHost, after the lookup has been recorded.
    void lookupStarted(const QString &host);

private:
    struct Pending
    {
        LookupId id;
        QString host;
        LookupResult result;
    };

    const QList<Answer> *answersFor(const QString &host) const;
    void deliverDue();
    void armTimer();

    QHash<QString, QList<Answer>> m_answers;
    QList<std::pair<QString, QList<Answer>>> m_patterns;
    QHash<QString, int> m_asked;
    Answer m_default;
    bool m_recording = true;
    QStringList m_lookups;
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
