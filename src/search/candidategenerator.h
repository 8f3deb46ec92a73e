#pragma once

#include <QList>
#include <QString>
#include <QStringList>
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
    // Every wheel back on 1, the sets as they are.
    void resetWheels();
    // Appends the characters from range[0] to range[1] (inclusive, ascending code order) to the character set.
    void addCharRange(QStringView range);
    // One wheel per set, each running through its own characters (sets[0] for wheel 1; none may be empty), every
    // wheel on 1. Wheels that all share one set run as initCounter's do.
    void initWheels(const QStringList &sets);

    // The character under each wheel, wheel 1 first.
    QString currentCharacters() const;
    // One odometer step from wheel p, with carry; after the last combination wheelsDone is set and the wheels
    // keep their positions.
    void advanceCounter(int p = 1);

    // advanceCounter(1), then the characters of the wheels that moved written into candidate (as fillCandidate
    // writes them); false, with candidate untouched, once the wheels are done.
    bool step(QString &candidate, const QList<int> &questionPos);

    bool wheelsDone() const { return m_done; }
    int wheelCount() const { return int(m_wheels.size()); }
    // The characters of the shared set, or, with sets of their own, those of the last wheel.
    int charSetSize() const { return int(m_charSet.size()); }
    QString charSet() const;
    // Position (1 to charSetSize) of wheel i (1 to wheelCount).
    int wheels(int i) const { return m_wheels.at(std::size_t(i - 1)); }

    // Writes the current characters into candidate at the given 0-based positions of the "?" (a copy of the
    // pattern, or the previous candidate: only the positions are touched).
    void fillCandidate(QString &candidate, const QList<int> &questionPos) const;

private:
    char16_t characterUnder(std::size_t i) const
    {
        return m_wheelChars.empty() ? m_charSet[std::size_t(m_wheels[i] - 1)] : m_wheelChars[i][m_wheels[i] - 1];
    }

    std::vector<char16_t> m_charSet;
    std::vector<int> m_wheels;
    bool m_done = false;
    // Wheels with sets of their own (initWheels): each wheel's characters and their number; empty while every wheel
    // runs through m_charSet.
    QStringList m_ownSets;
    std::vector<const char16_t *> m_wheelChars;
    std::vector<int> m_wheelSizes;
};

// The 0-based positions of the "?" in the pattern, from left to right.
QList<int> questionPositions(const QString &pattern);

// The candidate for the given pattern, "?" positions and current characters.
QString buildCandidate(const QString &pattern, const QList<int> &questionPos, const QString &characters);
