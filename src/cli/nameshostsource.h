#pragma once

#include "hostsource.h"
#include "linesplitter.h"
#include "nameentry.h"

#include <QTimer>

#include <memory>

class QSocketNotifier;

// The host names of a names list (--names): one entry per line, read as the search proceeds, so that memory stays
// flat for a list of any length. Blank lines and lines that begin with "#" are skipped, surrounding white space is
// trimmed; every other line is an entry as parseNameEntry reads it, checked under the default domains or its own. A
// refused line is reported (lineRefused) and skipped; a full domain below its registrable domain is checked as that
// one, with a note (lineNoted).
//
// A regular file is read as needed; its total is counted meanwhile in a quick pass of its own on the event loop
// (-1 until that is done). A pipe or a terminal (standard input) is read when it has data, and its total is known
// once it has ended.
class NamesHostSource final : public HostSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NamesHostSource)

public:
    // defaults: the classes and the domains (--tld) for entries without a dot.
    explicit NamesHostSource(const SearchRequest &defaults, QObject *parent = nullptr);
    ~NamesHostSource() override;

    // A file by name, or standard input for "-". False and the German reason when it cannot be read.
    bool open(const QString &fileName, QString *error);
    // An open descriptor (a pipe, a terminal or a regular file); closed at the end when owned.
    bool openDescriptor(int fd, bool owned, QString *error);

    bool next(HostCandidate *out) override;
    bool atEnd() const override;
    qint64 total() const override { return m_total; }
    // None known before: every domain, a default one too, gets its probe when its first host name comes, so that
    // a list of full domains never waits for the probes of defaults it does not use.
    QStringList domains() const override { return {}; }

    // Lines refused so far.
    qint64 refusedLines() const { return m_refused; }

signals:
    // lineNumber counts from 1; message in German (a request refusal, or why the line cannot be read).
    void lineRefused(qint64 lineNumber, const QString &message);
    // A usable line with a note (German): a full domain checked as its registrable domain.
    void lineNoted(qint64 lineNumber, const QString &note);

private:
    // Takes the descriptor; the German reason when it cannot be read.
    QString attach(int fd, bool owned);
    // The entry a line holds; false for a blank line, a comment or a refused line (error set for the last).
    bool entryFor(const QByteArray &bytes, bool tooLong, bool firstLine, NameEntry *entry) const;
    bool nextOfEntry(HostCandidate *out);
    void readChunk();
    void onReadable();
    void countSome();
    void closeInput();

    SearchRequest m_defaults;
    int m_fd = -1;
    bool m_owned = false;
    bool m_regular = false;
    bool m_inputEnded = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    LineSplitter m_lines;
    QByteArray m_scratch; // the buffer of one read
    qint64 m_lineNumber = 0;
    qint64 m_refused = 0;

    // The entry being run through: a name under its domains in turn, or a pattern's host names.
    QString m_entryName;
    QStringList m_entryTlds;
    qsizetype m_entryTld = 0;
    std::unique_ptr<PatternHostSource> m_entryPattern;

    qint64 m_total = -1;
    qint64 m_seen = 0; // host names of the entries read so far

    // The counting pass over a regular file.
    QTimer m_countTimer;
    LineSplitter m_countLines;
    qint64 m_countOffset = 0;
    qint64 m_counted = 0;
    bool m_countFirstLine = true;
};
