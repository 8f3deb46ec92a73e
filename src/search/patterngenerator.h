#pragma once

#include "candidategenerator.h"
#include "patternparser.h"

#include <QList>
#include <QString>

#include <vector>

// The names of a parsed pattern, one after another, derived when needed (nothing is stored per name). The words of
// brace groups turn slowest, the leftmost group fastest among them: all names with the first word, then those with
// the next. For each choice of words, the "?" and sets turn like an odometer, the leftmost fastest, as
// CandidateGenerator turns them. "{blau,rot}?" gives blaua, blaub, ..., blauz, rota, ..., rotz.
class PatternGenerator final
{
public:
    // parsed must be ok(); a refused pattern gives no name.
    explicit PatternGenerator(const ParsedPattern &parsed);

    bool atEnd() const { return m_turn == Turn::Done; }
    // The current name; valid while not atEnd().
    const QString &current() const { return m_candidate; }
    void advance()
    {
        // The odometer of the current words first; the next words when it has run through, or when the current words
        // hold no set.
        if (m_turn == Turn::Wheels) {
            if (m_wheels.step(m_candidate, m_positions))
                return;
        } else if (m_turn == Turn::Done) {
            return;
        }
        nextWords();
    }

    // How many positions the slowest set or group has (its characters, its words), the last one in the pattern: the
    // range of the window's progress bar. 0 for a pattern of literal text only.
    int lastElementSize() const { return m_lastElementSize; }

private:
    // Lays out the name for the current choice of words: literal text in place, every set on its first character.
    void buildVariant(bool first);
    void nextWords();

    // A group whose words can be written over one another: literal text of one length each, at a place in the name
    // that does not move (only such groups and fixed-length pieces before it).
    struct InPlaceGroup
    {
        std::size_t element = 0;     // its index in m_words and m_choice
        std::vector<char16_t> chars; // its words one after another, each wordLength long
        qsizetype wordLength = 0;
        int words = 0;
    };

    // The pattern's elements as words: a group's words, a piece as one word of its own.
    std::vector<QList<PatternWord>> m_words;
    std::vector<int> m_groups;  // indexes of the groups in m_words, left to right
    std::vector<int> m_choice;  // the word each element stands on (0 but for groups)
    std::vector<int> m_offsets; // where each element begins in the current name
    // The leftmost groups, as long as they can be written in place (none when a word holds a set).
    std::vector<InPlaceGroup> m_inPlace;
    CandidateGenerator m_wheels; // the sets of the current choice
    QList<int> m_positions;
    QString m_candidate;
    int m_lastElementSize = 0;
    // Whether a word holds a set: only then do the wheels change with the words.
    bool m_wordsHoldSets = false;
    // What advance() turns: the wheels of the current words, or the words alone (no wheels), or nothing after the last.
    enum class Turn
    {
        Wheels,
        Words,
        Done,
    };
    Turn m_turn = Turn::Done;
};
