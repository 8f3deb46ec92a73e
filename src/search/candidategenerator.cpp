#include "candidategenerator.h"

#include <algorithm>

void CandidateGenerator::initCounter(int questionCount, bool useLetters, bool useDigits, bool useHyphen,
                                     bool useUmlauts)
{
    m_done = false;
    m_charSet.clear();
    m_ownSets.clear();
    m_wheelChars.clear();
    m_wheelSizes.clear();
    if (useLetters)
        addCharRange(u"az");
    if (useDigits)
        addCharRange(u"09");
    if (useHyphen)
        addCharRange(u"--");
    if (useUmlauts) {
        for (const char16_t umlaut : {u'ä', u'ö', u'ü', u'ß'})
            m_charSet.push_back(umlaut);
    }
    m_wheels.assign(std::size_t(qMax(questionCount, 0)), 1);
}

void CandidateGenerator::initWheels(const QStringList &sets)
{
    m_done = false;
    m_ownSets.clear();
    m_wheelChars.clear();
    m_wheelSizes.clear();
    const QString last = sets.isEmpty() ? QString() : sets.constLast();
    m_charSet.assign(last.utf16(), last.utf16() + last.size());
    m_wheels.assign(std::size_t(sets.size()), 1);
    if (std::all_of(sets.cbegin(), sets.cend(), [&last](const QString &set) { return set == last; }))
        return;
    m_ownSets = sets;
    for (const QString &set : std::as_const(m_ownSets)) {
        m_wheelChars.push_back(reinterpret_cast<const char16_t *>(set.utf16()));
        m_wheelSizes.push_back(int(set.size()));
    }
}

void CandidateGenerator::resetWheels()
{
    m_done = false;
    std::fill(m_wheels.begin(), m_wheels.end(), 1);
}

void CandidateGenerator::addCharRange(QStringView range)
{
    if (range.isEmpty())
        return;
    const char16_t first = range.front().unicode();
    const char16_t last = range.back().unicode();
    for (char32_t c = first; c <= last; ++c)
        m_charSet.push_back(char16_t(c));
}

QString CandidateGenerator::currentCharacters() const
{
    QString text(qsizetype(m_wheels.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = 0; i < m_wheels.size(); ++i)
        *out++ = QChar(characterUnder(i));
    return text;
}

void CandidateGenerator::advanceCounter(int p)
{
    const int shared = charSetSize();
    const bool own = !m_wheelSizes.empty();
    for (std::size_t i = std::size_t(p - 1); i < m_wheels.size(); ++i) {
        if (m_wheels[i] != (own ? m_wheelSizes[i] : shared)) {
            ++m_wheels[i];
            return;
        }
        if (i + 1 == m_wheels.size()) {
            m_done = true;
            return;
        }
        m_wheels[i] = 1;
    }
}

QString CandidateGenerator::charSet() const
{
    return QString::fromUtf16(m_charSet.data(), qsizetype(m_charSet.size()));
}

bool CandidateGenerator::step(QString &candidate, const QList<int> &questionPos)
{
    const std::size_t n = m_wheels.size();
    const bool own = !m_wheelSizes.empty();
    const int shared = charSetSize();
    std::size_t moved = 0;
    for (;; ++moved) {
        if (moved == n) {
            m_done = true;
            return false;
        }
        if (m_wheels[moved] != (own ? m_wheelSizes[moved] : shared)) {
            ++m_wheels[moved];
            break;
        }
        if (moved + 1 == n) {
            m_done = true;
            return false;
        }
        m_wheels[moved] = 1;
    }
    QChar *out = candidate.data();
    for (std::size_t j = 0; j <= moved; ++j)
        out[questionPos.at(qsizetype(j))] = QChar(characterUnder(j));
    return true;
}

void CandidateGenerator::fillCandidate(QString &candidate, const QList<int> &questionPos) const
{
    QChar *out = candidate.data();
    const qsizetype n = qMin(questionPos.size(), qsizetype(m_wheels.size()));
    if (m_wheelChars.empty()) {
        for (qsizetype j = 0; j < n; ++j)
            out[questionPos.at(j)] = QChar(m_charSet[std::size_t(m_wheels[std::size_t(j)] - 1)]);
        return;
    }
    for (qsizetype j = 0; j < n; ++j)
        out[questionPos.at(j)] = QChar(m_wheelChars[std::size_t(j)][m_wheels[std::size_t(j)] - 1]);
}

QList<int> questionPositions(const QString &pattern)
{
    QList<int> positions;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('?'))
            positions.append(int(i));
    }
    return positions;
}

QString buildCandidate(const QString &pattern, const QList<int> &questionPos, const QString &characters)
{
    QString candidate = pattern;
    const qsizetype n = qMin(questionPos.size(), characters.size());
    for (qsizetype j = 0; j < n; ++j)
        candidate[questionPos.at(j)] = characters.at(j);
    return candidate;
}
