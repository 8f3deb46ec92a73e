#pragma once

#include "registryclient.h"
#include "verdict.h"

#include <QObject>

#include <deque>

// Takes the verdicts of a search in check order, asks the registry about those that need it (needsConfirmation) and
// hands every verdict on, joined with the registry's answer, in the order it came. A verdict that needs no check
// passes as soon as everything before it has. The client is not owned; the confirmer uses it alone.
class RegistryConfirmer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistryConfirmer)

public:
    explicit RegistryConfirmer(RegistryClient *client, QObject *parent = nullptr);

    void add(const Verdict &verdict);
    // Drops everything waiting: no verdict is handed on afterwards.
    void cancelAll();
    // Verdicts taken in but not yet handed on.
    qsizetype waiting() const { return qsizetype(m_queue.size()); }

signals:
    // In the order of add(); emitted on the event loop, never from inside add().
    void verdictReady(const Verdict &verdict);
    // Everything taken in has been handed on.
    void drained();

private:
    struct Entry
    {
        Verdict verdict;
        bool ready = false;
    };

    void onChecked(RegistryClient::CheckId id, const RegistryAnswer &answer);
    void handOn();

    RegistryClient *m_client;
    std::deque<Entry> m_queue;
    quint64 m_firstId = 0; // the check id of m_queue.front()
    bool m_handOnScheduled = false;
};
