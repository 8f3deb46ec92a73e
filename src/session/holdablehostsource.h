#pragma once

#include "hostsource.h"

#include <memory>

// Hands on the host names of another source, except while held: a consumer that falls behind (the registry check,
// far slower than DNS) holds it, and the search waits without asking anything until it is released. Memory then
// stays flat however far apart the two are.
class HoldableHostSource final : public HostSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoldableHostSource)

public:
    explicit HoldableHostSource(std::unique_ptr<HostSource> source, QObject *parent = nullptr);

    // Releasing tells the search (readyRead) that names are ready again.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }

    bool next(HostCandidate *out) override { return !m_held && m_source->next(out); }
    bool atEnd() const override { return m_source->atEnd(); }
    qint64 total() const override { return m_source->total(); }
    QStringList domains() const override { return m_source->domains(); }
    int charSetSize() const override { return m_source->charSetSize(); }

private:
    std::unique_ptr<HostSource> m_source;
    bool m_held = false;
};
