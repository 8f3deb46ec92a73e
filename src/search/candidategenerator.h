#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// The odometer that turns a pattern's "?" into candidates: one wheel per "?", each running through the same
// character set, the wheel of the leftmost "?" turning fastest. Each candidate is derived from the wheels when it
// is needed, so memory does not grow with the number of candidates (CharSetSize to the power WheelCount).
// Wheel numbers and wheel positions count from 1, as the progress bar shows them.
class CandidateGenerator final
{
public:
    CandidateGenerator() = default;

    // WheelsDone := false, WheelCount := questionCount, the character set built from the chosen classes
    // (letters a-z, then digits 0-9, then the hyphen), every wheel on 1.
    void InitCounter(int questionCount, bool useLetters, bool useDigits, bool useHyphen);
    // Appends the characters from range[0] to range[1] (inclusive, ascending code order) to the character set.
    void AddCharRange(QStringView range);

    // The character under each wheel, wheel 1 first.
    QString CurrentCharacters() const;
    // One odometer step from wheel p, with carry; after the last combination WheelsDone is set and the wheels
    // keep their positions.
    void AdvanceCounter(int p = 1);

    bool WheelsDone() const { return m_done; }
    int WheelCount() const { return int(m_wheels.size()); }
    int CharSetSize() const { return int(m_charSet.size()); }
    QString CharSet() const;
    // Position (1 to CharSetSize) of wheel i (1 to WheelCount).
    int Wheels(int i) const { return m_wheels.at(std::size_t(i - 1)); }

    // Writes the current characters into candidate at the given 0-based positions of the "?" (a copy of the
    // pattern, or the previous candidate: only the positions are touched).
    void FillCandidate(QString &candidate, const QList<int> &questionPos) const;

private:
    std::vector<char16_t> m_charSet;
    std::vector<int> m_wheels;
    bool m_done = false;
};

// The 0-based positions of the "?" in the pattern, from left to right.
QList<int> QuestionPos(const QString &pattern);

// The candidate for the given pattern, "?" positions and current characters.
QString BuildCandidate(const QString &pattern, const QList<int> &questionPos, const QString &characters);
