#include "hostsource.h"

#include <limits>

qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    return qMulOverflow(a, b, &product) ? std::numeric_limits<qint64>::max() : product;
}

PatternHostSource::PatternHostSource(const SearchRequest &request, QObject *parent) : HostSource(parent)
{
    // Whether a name is long enough is the face's rule (a pattern in the window, a full domain in domfalke-cli);
    // here only what the odometer needs: a domain, a class for every "?", characters a name may hold.
    if (validateRequest(request, NameForm::FullDomain) != Valid)
        return;
    m_tlds = request.tlds;
    m_candidate = request.pattern;
    m_questionPos = questionPositions(request.pattern);
    if (!m_questionPos.isEmpty()) {
        m_generator.initCounter(int(m_questionPos.size()), request.useLetters, request.useDigits, request.useHyphen,
                                request.useUmlauts);
        m_generator.fillCandidate(m_candidate, m_questionPos);
    }
    m_total = m_tlds.size();
    for (qsizetype i = 0; i < m_questionPos.size(); ++i)
        m_total = saturatingProduct(m_total, m_generator.charSetSize());
    m_done = m_total == 0;
}

bool PatternHostSource::next(HostCandidate *out)
{
    if (m_done)
        return false;
    out->name = m_candidate;
    out->domain = m_tlds.at(m_tldIndex);
    out->candidateStart = m_tldIndex == 0;
    if (++m_tldIndex == m_tlds.size()) {
        m_tldIndex = 0;
        if (m_questionPos.isEmpty()) {
            m_done = true;
        } else {
            m_generator.advanceCounter(1);
            if (m_generator.wheelsDone())
                m_done = true;
            else
                m_generator.fillCandidate(m_candidate, m_questionPos);
        }
    }
    return true;
}
