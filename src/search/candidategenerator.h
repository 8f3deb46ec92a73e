#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// The odometer that turns a pattern's "?" into candidates: one wheel per "?", each running through the same
// character set, the wheel of the leftmost "?" turning fastest. Each candidate is derived from the wheels when it
// is needed, so memory does not grow with the number of candidates (charSetSize to the power wheelCount).
// Wheel numbers and wheel positions count from 1, as the progress bar shows them.
class CandidateGenerator final
{
public:
    CandidateGenerator() = default;

    // wheelsDone := false, wheelCount := questionCount, the character set built from the chosen classes
    // (letters a-z, then digits 0-9, then the hyphen, then the umlauts ä, ö, ü, ß), every wheel on 1.
    void initCounter(int questionCount, bool useLetters, bool useDigits, bool useHyphen, bool useUmlauts = false);
    // Appends the characters from range[0] to range[1] (inclusive, ascending code order) to the character set.
    void addCharRange(QStringView range);

    // The character under each wheel, wheel 1 first.
    QString currentCharacters() const;
    // One odometer step from wheel p, with carry; after the last combination wheelsDone is set and the wheels
    // keep their positions.
    void advanceCounter(int p = 1);

    bool wheelsDone() const { return m_done; }
    int wheelCount() const { return int(m_wheels.size()); }
    int charSetSize() const { return int(m_charSet.size()); }
    QString charSet() const;
    // Position (1 to charSetSize) of wheel i (1 to wheelCount).
    int wheels(int i) const { return m_wheels.at(std::size_t(i - 1)); }

    // Writes the current characters into candidate at the given 0-based positions of the "?" (a copy of the
    // pattern, or the previous candidate: only the positions are touched).
    void fillCandidate(QString &candidate, const QList<int> &questionPos) const;

private:
    std::vector<char16_t> m_charSet;
    std::vector<int> m_wheels;
    bool m_done = false;
};

// The 0-based positions of the "?" in the pattern, from left to right.
QList<int> questionPositions(const QString &pattern);

// The candidate for the given pattern, "?" positions and current characters.
QString buildCandidate(const QString &pattern, const QList<int> &questionPos, const QString &characters);
