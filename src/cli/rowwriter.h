#pragma once

#include "clioptions.h"
#include "verdict.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// Writes the filed host names as rows to the output, each as soon as it arrives, and keeps an optional progress
// line on the terminal up to date.
class RowWriter final
{
    Q_DISABLE_COPY_MOVE(RowWriter)

public:
    RowWriter(CliOptions::Format format, FILE *out, FILE *progress);

    void writeHeader();
    void writeRow(const Verdict &verdict);
    // The host names filed so far and the free ones among them, for the progress line.
    void setCounts(qint64 filed, qint64 hits);
    // The run's current activity; shown (at most ten times a second) on the progress line, if there is one.
    void showStatus(const QString &status);
    // Removes the progress line.
    void clearProgress();

    // One row without its line end: host, verdict word and address, by tabs or commas.
    static QString row(CliOptions::Format format, const Verdict &verdict);

private:
    void drawProgress(const QString &status);

    CliOptions::Format m_format;
    FILE *m_out;
    FILE *m_progress;
    bool m_progressShown = false;
    qint64 m_filed = 0;
    qint64 m_hits = 0;
    QElapsedTimer m_sinceDraw;
};
