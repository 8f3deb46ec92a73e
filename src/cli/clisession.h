#pragma once

#include "clioptions.h"
#include "progressline.h"
#include "rowwriter.h"
#include "verdict.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>

class BootstrapLoader;
class HoldableHostSource;
class NamesHostSource;
class RegistryClient;
class RegistryConfirmer;
class Resolver;
class SearchRun;

// One run of domfalke-cli once its options are parsed: the host names (the pattern, a full domain or a names list),
// the search, with --confirm the registry check of every name that needs it, the rows in check order, the progress
// line, and the exit status.
//
// With --confirm a row is printed once its name is confirmed; the search is held while more than a bounded number of
// names wait for their registry (the registry allows a few requests per second, DNS thousands), so that memory stays
// flat. An interruption ends DNS and registry at once; the rows filed until then are printed, those whose registry
// had not answered as if it gave no answer.
class CliSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliSession)

public:
    // Names waiting for their registry at which the search is held; it goes on when half of them are through.
    static constexpr qsizetype kMaxWaiting = 1024;

    // resolver: not owned, outlives the session. out: the rows; err: messages; progressTerminal: whether err is a
    // terminal for the progress line (unless --quiet); outIsTerminal: whether the rows go to the same terminal.
    CliSession(const CliOptions &options, Resolver *resolver, FILE *out, FILE *err, bool progressTerminal,
               bool outIsTerminal, QObject *parent = nullptr);
    ~CliSession() override;

    // Opens the names list, if there is one. False and the German message when it cannot be read.
    bool prepare(QString *error);
    void start();
    // Ctrl-C: ends DNS and registry at once; done follows.
    void interrupt();

signals:
    // Everything is printed (json closed); the exit status.
    void done(int exitStatus);

private:
    void onFiled(const Verdict &verdict);
    void onConfirmed(const Verdict &verdict);
    void onFinished(SearchOutcome outcome);
    void emitRow(const Verdict &verdict);
    // Prints what still waits for its registry, unconfirmed.
    void flushWaiting();
    void finish(int status);
    void printMessage(const QString &text);
    void updateProgress();

    CliOptions m_options;
    Resolver *m_resolver;
    FILE *m_err;
    bool m_outIsTerminal;
    RowWriter m_writer;
    ProgressLine m_progress;
    QTimer m_progressTimer;
    QElapsedTimer m_clock;
    // (ms, names done) about once a second over the last ten seconds: the recent pace.
    std::deque<std::pair<qint64, qint64>> m_paceSamples;

    NamesHostSource *m_names = nullptr; // inside m_run's source
    HoldableHostSource *m_source = nullptr;
    std::unique_ptr<SearchRun> m_run;

    std::unique_ptr<BootstrapLoader> m_bootstrap;
    std::unique_ptr<RegistryClient> m_registry;
    std::unique_ptr<RegistryConfirmer> m_confirmer;
    // The DNS verdicts handed to the confirmer and not yet back, in order.
    std::deque<Verdict> m_waiting;
    qint64 m_registryMade = 0;
    qint64 m_registryDone = 0;

    qint64 m_hits = 0;
    qint64 m_rowsDone = 0; // rows handed to the writer, --only or not
    int m_status = ExitCompleted;
    bool m_dnsFinished = false;
    bool m_finished = false;
};
