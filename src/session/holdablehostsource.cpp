#include "holdablehostsource.h"

HoldableHostSource::HoldableHostSource(std::unique_ptr<HostSource> source, QObject *parent)
    : HostSource(parent), m_source(std::move(source))
{
    connect(m_source.get(), &HostSource::readyRead, this, [this] {
        if (!m_held)
            emit readyRead();
    });
}

void HoldableHostSource::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    if (!held)
        emit readyRead();
}
