#include "hostsource.h"

namespace {

// Whether a name is long enough is the face's rule (a pattern in the window, a full domain in domfalke-cli); here only
// what the odometer needs: a domain, a class for every "?", characters a name may hold.
ParsedPattern parsedIfValid(const SearchRequest &request)
{
    return validateRequest(request, NameForm::FullDomain) == Valid ? parsePattern(request) : ParsedPattern{};
}

} // namespace

PatternHostSource::PatternHostSource(const SearchRequest &request, QObject *parent)
    : PatternHostSource(request, parsedIfValid(request), parent)
{
}

PatternHostSource::PatternHostSource(const SearchRequest &request, const ParsedPattern &parsed, QObject *parent)
    : HostSource(parent), m_generator(parsed)
{
    if (!parsed.ok() || parsed.elements.isEmpty())
        return;
    m_tlds = request.tlds;
    m_total = (parsed.count * NameCount(quint64(m_tlds.size()))).toInt64();
    m_done = m_total == 0 || m_generator.atEnd();
}

bool PatternHostSource::next(HostCandidate *out)
{
    if (m_done)
        return false;
    out->name = m_generator.current();
    out->domain = m_tlds.at(m_tldIndex);
    out->candidateStart = m_tldIndex == 0;
    if (++m_tldIndex == m_tlds.size()) {
        m_tldIndex = 0;
        m_generator.advance();
        m_done = m_generator.atEnd();
    }
    return true;
}
