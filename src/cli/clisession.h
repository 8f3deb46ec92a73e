#pragma once

#include "clioptions.h"
#include "progressline.h"
#include "rowwriter.h"
#include "searchsession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>

class NamesHostSource;
class Resolver;

// One run of domfalke-cli once its options are parsed: it hands the host names (the pattern, a full domain or a names
// list) to a SearchSession and renders what the session emits: the rows, the progress line, the notices on standard
// error, and the exit status. With --confirm the session checks every name that needs it before its row comes out.
// An interruption ends DNS and registry at once; the rows filed until then are printed, those answered with the
// registry's word, those whose registry had not answered as not confirmable.
class CliSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliSession)

public:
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
    void onRow(RowRef at, const Verdict &verdict);
    void onSearchFinished(SearchOutcome outcome);
    void onFinished(SearchOutcome outcome);
    // A names line refused (counted for the exit status), or noted ("... wird als ... geprüft").
    void onLineRefused(qint64 line, const QString &message);
    void onLineNoted(qint64 line, const QString &message);
    void onInventedAnswers();
    void onWildcardDomain(const QString &domain);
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

    std::unique_ptr<HostSource> m_source; // until start()
    NamesHostSource *m_names = nullptr;   // inside the session's run, which deletes it when DNS is through
    qint64 m_refusedLines = 0;
    SearchSession m_session;
    qint64 m_total = -1; // host names in all, as the run last knew it
    int m_status = ExitCompleted;
    bool m_finished = false;
};
