#include "patterngenerator.h"

PatternGenerator::PatternGenerator(const ParsedPattern &parsed)
{
    if (!parsed.ok() || parsed.elements.isEmpty())
        return;
    m_elements = parsed.elements;
    m_longest = parsed.longestName;
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (m_elements.at(i).isGroup())
            m_groups.push_back(int(i));
    }
    m_choice.assign(m_groups.size(), 0);
    for (auto it = m_elements.crbegin(); it != m_elements.crend() && m_lastElementSize == 0; ++it) {
        if (it->isGroup())
            m_lastElementSize = int(it->words.size());
        else if (it->piece.kind == PatternPiece::Kind::Set)
            m_lastElementSize = int(it->piece.text.size());
    }
    m_done = false;
    buildVariant();
}

void PatternGenerator::appendPiece(const PatternPiece &piece, QStringList *sets)
{
    if (piece.kind == PatternPiece::Kind::Literal) {
        m_candidate += piece.text;
        return;
    }
    m_positions.append(int(m_candidate.size()));
    m_candidate += piece.text.at(0);
    sets->append(piece.text);
}

void PatternGenerator::buildVariant()
{
    // A fresh string: the one handed out last may still be in use.
    m_candidate = QString();
    m_candidate.reserve(m_longest);
    m_positions.clear();
    QStringList sets;
    std::size_t group = 0;
    for (const PatternElement &element : std::as_const(m_elements)) {
        if (!element.isGroup()) {
            appendPiece(element.piece, &sets);
            continue;
        }
        for (const PatternPiece &piece : element.words.at(m_choice.at(group++)).pieces)
            appendPiece(piece, &sets);
    }
    m_wheels.initWheels(sets);
}

bool PatternGenerator::nextChoice()
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        if (++m_choice[g] < int(m_elements.at(m_groups[g]).words.size()))
            return true;
        m_choice[g] = 0;
    }
    return false;
}

void PatternGenerator::advance()
{
    if (m_done)
        return;
    if (m_wheels.wheelCount() > 0) {
        m_wheels.advanceCounter(1);
        if (!m_wheels.wheelsDone()) {
            m_wheels.fillCandidate(m_candidate, m_positions);
            return;
        }
    }
    if (!nextChoice()) {
        m_done = true;
        return;
    }
    buildVariant();
}
