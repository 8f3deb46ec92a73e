#include "patterngenerator.h"

#include <algorithm>

PatternGenerator::PatternGenerator(const ParsedPattern &parsed)
{
    if (!parsed.ok() || parsed.elements.isEmpty())
        return;
    for (auto it = parsed.elements.crbegin(); it != parsed.elements.crend() && m_lastElementSize == 0; ++it) {
        if (it->isGroup())
            m_lastElementSize = int(it->words.size());
        else if (it->piece.kind == PatternPiece::Kind::Set)
            m_lastElementSize = int(it->piece.text.size());
    }
    // Every element as a list of words, a piece as the one word of its own, so that a name is laid out in one walk.
    for (const PatternElement &element : parsed.elements) {
        if (element.isGroup()) {
            m_groups.push_back(int(m_words.size()));
            for (const PatternWord &word : element.words) {
                for (const PatternPiece &piece : word.pieces)
                    m_wordsHoldSets = m_wordsHoldSets || piece.kind == PatternPiece::Kind::Set;
            }
            m_words.push_back(element.words);
            // Words of one piece of literal text each, all of one length, can be written over one another.
            const auto sameLength = [&element](const PatternWord &word) {
                return word.pieces.size() == 1 && word.pieces.constFirst().kind == PatternPiece::Kind::Literal &&
                       word.pieces.constFirst().text.size() == element.words.constFirst().pieces.value(0).text.size();
            };
            m_sameLength.push_back(std::all_of(element.words.cbegin(), element.words.cend(), sameLength));
        } else {
            m_words.push_back({PatternWord{{element.piece}}});
        }
    }
    m_choice.assign(m_words.size(), 0);
    m_offsets.assign(m_words.size(), 0);
    m_done = false;
    buildVariant(true);
}

void PatternGenerator::buildVariant(bool first)
{
    // A fresh string of the right length, written in place: the one handed out last may still be in use.
    qsizetype length = 0;
    for (std::size_t e = 0; e < m_words.size(); ++e) {
        for (const PatternPiece &piece : m_words[e].at(m_choice[e]).pieces)
            length += piece.kind == PatternPiece::Kind::Literal ? piece.text.size() : 1;
    }
    m_candidate = QString(length, Qt::Uninitialized);
    QChar *out = m_candidate.data();
    const QChar *begin = out;
    const bool newSets = first || m_wordsHoldSets;
    QStringList sets;
    if (newSets)
        m_positions.clear();
    qsizetype set = 0;
    for (std::size_t e = 0; e < m_words.size(); ++e) {
        m_offsets[e] = int(out - begin);
        for (const PatternPiece &piece : m_words[e].at(m_choice[e]).pieces) {
            if (piece.kind == PatternPiece::Kind::Literal) {
                std::copy(piece.text.cbegin(), piece.text.cend(), out);
                out += piece.text.size();
                continue;
            }
            if (newSets) {
                m_positions.append(int(out - begin));
                sets.append(piece.text);
            } else {
                m_positions[set++] = int(out - begin);
            }
            *out++ = piece.text.at(0);
        }
    }
    // Words of literal text alone move the sets, never change them.
    if (newSets)
        m_wheels.initWheels(sets);
    else
        m_wheels.resetWheels();
}

int PatternGenerator::nextChoice()
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const auto at = std::size_t(m_groups[g]);
        if (++m_choice[at] < int(m_words[at].size()))
            return int(g);
        m_choice[at] = 0;
    }
    return -1;
}

bool PatternGenerator::replaceWordsInPlace(int changed)
{
    // Literal words of the same length as those they follow ("{a,b,c}"): written over them, as sets are.
    if (m_wordsHoldSets)
        return false;
    for (int g = 0; g <= changed; ++g) {
        if (!m_sameLength[std::size_t(g)])
            return false;
    }
    QChar *out = m_candidate.data();
    for (int g = 0; g <= changed; ++g) {
        const auto e = std::size_t(m_groups[std::size_t(g)]);
        const QString &word = m_words[e].at(m_choice[e]).pieces.constFirst().text;
        std::copy(word.cbegin(), word.cend(), out + m_offsets[e]);
    }
    m_wheels.resetWheels();
    if (m_wheels.wheelCount() > 0)
        m_wheels.fillCandidate(m_candidate, m_positions);
    return true;
}

void PatternGenerator::nextWords()
{
    const int changed = nextChoice();
    if (changed < 0) {
        m_done = true;
        return;
    }
    if (!replaceWordsInPlace(changed))
        buildVariant(false);
}
