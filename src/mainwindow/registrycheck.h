#pragma once

#include "verdict.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <deque>
#include <memory>

class BootstrapLoader;
class RegistryClient;

// The window's registry check: asks the registries about result entries and reports each entry's verdict once its
// registry has answered. Entries are asked in the order they are queued; an entry already asked or queued is not
// asked again. The bootstrap loader and the client are made on first use, so that a window that never checks sends
// nothing. No widget: the window applies what it reports.
class RegistryCheck final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistryCheck)

public:
    // One result entry: its list, its row, and its verdict (as verdictFromEntry reads it).
    struct Entry
    {
        int list = 0;
        int row = 0;
        Verdict verdict;
    };

    explicit RegistryCheck(QObject *parent = nullptr);
    ~RegistryCheck() override;

    // Queues the entries that need a check (needsConfirmation) and have not been asked yet; returns how many.
    int check(const QList<Entry> &entries);
    // Ends every check at once and forgets what was asked (the lists are about to be emptied).
    void reset();

    bool isRunning() const { return m_done < m_total; }
    // Entries answered, of those queued since the last reset.
    int done() const { return m_done; }
    int total() const { return m_total; }
    // Whether the entry has been queued or answered since the last reset.
    bool isAsked(int list, int row) const { return m_asked.contains(key(list, row)); }

signals:
    // The entry's verdict joined with its registry's answer.
    void entryChecked(int list, int row, const Verdict &verdict);
    // After every answer: done() of total().
    void progressChanged(int done, int total);
    // Every queued entry is answered.
    void finished();

private:
    static quint64 key(int list, int row) { return quint64(quint32(list)) << 32 | quint32(row); }
    void ensureClient();

    std::unique_ptr<BootstrapLoader> m_loader;
    std::unique_ptr<RegistryClient> m_client;
    QHash<quint64, Entry> m_inFlight; // by check id
    QHash<quint64, bool> m_asked;     // by entry key
    quint64 m_nextId = 1;
    int m_done = 0;
    int m_total = 0;
};
