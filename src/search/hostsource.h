#pragma once

#include "patterngenerator.h"
#include "searchrequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

// One host name a search checks: "www." + name + domain. The name is as written (it may hold letters beyond a-z;
// the search converts it); the domain brings its own dot (".de", ".co.uk").
struct HostCandidate
{
    QString name;
    QString domain;
    // The first host name of a new candidate (a pattern's candidates run through every domain in turn).
    bool candidateStart = true;
};

// Where a search takes its host names from, one at a time in check order. A source may read as it goes: next() then
// says false while nothing is ready, and readyRead() tells when more is.
class HostSource : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostSource)

public:
    explicit HostSource(QObject *parent = nullptr) : QObject(parent) {}
    ~HostSource() override = default;

    // The next host name, or false when none is ready now.
    virtual bool next(HostCandidate *out) = 0;
    // True once next() will never give another.
    virtual bool atEnd() const = 0;
    // Host names in all: -1 while unknown; the largest qint64 for more than a search could ever check.
    virtual qint64 total() const = 0;
    // The domains known before the first host name (their probes go first), in list order.
    virtual QStringList domains() const { return {}; }
    // The characters a "?" runs through (the window's progress bar); 0 for none.
    virtual int charSetSize() const { return 0; }

signals:
    void readyRead();
};

// The host names of a request: every name of its pattern (PatternGenerator), each under every ticked domain in list
// order. Nothing is stored per name.
class PatternHostSource final : public HostSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatternHostSource)

public:
    // The request must have passed validateRequest (in either NameForm); one that cannot be enumerated (no domain, a
    // "?" without a class, a character no name holds) gives no host name.
    explicit PatternHostSource(const SearchRequest &request, QObject *parent = nullptr);
    // The same with the request's pattern parsed already (by parsePattern; a refused one gives no host name).
    PatternHostSource(const SearchRequest &request, const ParsedPattern &parsed, QObject *parent = nullptr);

    bool next(HostCandidate *out) override;
    bool atEnd() const override { return m_done; }
    qint64 total() const override { return m_total; }
    QStringList domains() const override { return m_tlds; }
    int charSetSize() const override { return m_generator.lastElementSize(); }

private:
    QStringList m_tlds;
    PatternGenerator m_generator;
    int m_tldIndex = 0;
    bool m_done = true;
    qint64 m_total = 0;
};
