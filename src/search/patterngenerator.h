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

    bool atEnd() const { return m_done; }
    // The current name; valid while not atEnd().
    const QString &current() const { return m_candidate; }
    void advance()
    {
        // The odometer of the current words first; the next words when it has run through.
        if (!m_done && !m_wheels.step(m_candidate, m_positions))
            nextWords();
    }

    // How many positions the slowest set or group has (its characters, its words), the last one in the pattern: the
    // range of the window's progress bar. 0 for a pattern of literal text only.
    int lastElementSize() const { return m_lastElementSize; }

private:
    // Lays out the name for the current choice of words: literal text in place, every set on its first character.
    void buildVariant(bool first);
    void nextWords();
    // The next choice of words, the leftmost group fastest: the index in m_groups of the last group that moved (those
    // before it went back to their first word), or -1 after the last choice.
    int nextChoice();
    // Writes the words of the groups up to changed over the ones before, when their lengths allow; false when not.
    bool replaceWordsInPlace(int changed);

    // The pattern's elements as words: a group's words, a piece as one word of its own.
    std::vector<QList<PatternWord>> m_words;
    std::vector<int> m_groups;      // indexes of the groups in m_words, left to right
    std::vector<int> m_choice;      // the word each element stands on (0 but for groups)
    std::vector<int> m_offsets;     // where each element begins in the current name
    std::vector<bool> m_sameLength; // per group: all its words literal text of one length
    CandidateGenerator m_wheels;    // the sets of the current choice
    QList<int> m_positions;
    QString m_candidate;
    int m_lastElementSize = 0;
    // Whether a word holds a set: only then do the wheels change with the words.
    bool m_wordsHoldSets = false;
    bool m_done = true;
};
