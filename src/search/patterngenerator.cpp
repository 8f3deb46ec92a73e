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
    // Words of one piece of literal text each, all of one length, can be written over one another.
    std::vector<bool> sameLength;
    for (const PatternElement &element : parsed.elements) {
        if (element.isGroup()) {
            m_groups.push_back(int(m_words.size()));
            for (const PatternWord &word : element.words) {
                for (const PatternPiece &piece : word.pieces)
                    m_wordsHoldSets = m_wordsHoldSets || piece.kind == PatternPiece::Kind::Set;
            }
            m_words.push_back(element.words);
            const auto oneLength = [&element](const PatternWord &word) {
                return word.pieces.size() == 1 && word.pieces.constFirst().kind == PatternPiece::Kind::Literal &&
                       word.pieces.constFirst().text.size() == element.words.constFirst().pieces.value(0).text.size();
            };
            sameLength.push_back(std::all_of(element.words.cbegin(), element.words.cend(), oneLength));
        } else {
            m_words.push_back({PatternWord{{element.piece}}});
        }
    }
    // Words with sets move the sets and may change their number: every choice is laid out afresh.
    for (std::size_t g = 0; !m_wordsHoldSets && g < m_groups.size() && sameLength[g]; ++g) {
        InPlaceGroup group;
        group.element = std::size_t(m_groups[g]);
        const QList<PatternWord> &words = m_words[group.element];
        group.words = int(words.size());
        group.wordLength = words.constFirst().pieces.value(0).text.size();
        for (const PatternWord &word : words) {
            const QString &text = word.pieces.constFirst().text;
            group.chars.insert(group.chars.end(), text.utf16(), text.utf16() + text.size());
        }
        m_inPlace.push_back(std::move(group));
    }
    m_choice.assign(m_words.size(), 0);
    m_offsets.assign(m_words.size(), 0);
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
    m_turn = m_wheels.wheelCount() > 0 ? Turn::Wheels : Turn::Words;
}

void PatternGenerator::nextWords()
{
    // The next choice of words, the leftmost group fastest. Groups that can be written in place are written as they
    // move (those before the one that moved go back to their first word), and the sets start over.
    std::size_t g = 0;
    if (!m_inPlace.empty()) {
        QChar *out = m_candidate.data();
        for (; g < m_inPlace.size(); ++g) {
            const InPlaceGroup &group = m_inPlace[g];
            int &choice = m_choice[group.element];
            if (++choice == group.words)
                choice = 0;
            // Words are short: a loop of their own costs less than a call to copy them.
            const char16_t *word = group.chars.data() + choice * group.wordLength;
            QChar *at = out + m_offsets[group.element];
            for (qsizetype i = 0; i < group.wordLength; ++i)
                at[i] = QChar(word[i]);
            if (choice != 0) {
                if (m_turn == Turn::Wheels) {
                    m_wheels.resetWheels();
                    m_wheels.fillCandidate(m_candidate, m_positions);
                }
                return;
            }
        }
    }
    // A group beyond them moved: the name is laid out afresh.
    for (; g < m_groups.size(); ++g) {
        const auto at = std::size_t(m_groups[g]);
        if (++m_choice[at] < int(m_words[at].size())) {
            buildVariant(false);
            return;
        }
        m_choice[at] = 0;
    }
    m_turn = Turn::Done;
}
