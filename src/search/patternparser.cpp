#include "patternparser.h"

#include "candidategenerator.h"
#include "idnrepertoire.h"
#include "searchrequest.h"

#include <limits>

namespace {

// A character a host name may hold (in the folded form of a pattern): a-z, 0-9, "-", or a letter beyond them that
// some built-in registry accepts.
bool isNameCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-';
    return anyRegistryAcceptsCharacter(c);
}

// One code point of text at i, and its length in code units.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype *length)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *length = 1;
    return c.unicode();
}

void appendUnique(QString *set, char32_t c)
{
    const QString character = QString::fromUcs4(&c, 1);
    if (!set->contains(character))
        set->append(character);
}

// Appends a piece, joining literal text to a literal before it.
void appendPiece(QList<PatternPiece> *pieces, PatternPiece::Kind kind, const QString &text)
{
    if (kind == PatternPiece::Kind::Literal && !pieces->isEmpty() &&
        pieces->constLast().kind == PatternPiece::Kind::Literal) {
        pieces->last().text += text;
        return;
    }
    pieces->append({kind, text});
}

class Reader final
{
public:
    Reader(const QString &pattern, const QString &classes) : m_pattern(pattern), m_classes(classes) {}

    ParsedPattern read()
    {
        while (m_i < m_pattern.size() && m_result.ok()) {
            const QChar c = m_pattern.at(m_i);
            const int position = int(m_i) + 1;
            if (c == QLatin1Char('{')) {
                PatternElement element;
                element.position = position;
                if (readGroup(&element.words))
                    m_result.elements.append(element);
                continue;
            }
            PatternPiece piece;
            if (!readPiece(&piece))
                continue;
            // Literal text joins the literal element before it.
            if (piece.kind == PatternPiece::Kind::Literal && !m_result.elements.isEmpty() &&
                !m_result.elements.constLast().isGroup() &&
                m_result.elements.constLast().piece.kind == PatternPiece::Kind::Literal) {
                m_result.elements.last().piece.text += piece.text;
                continue;
            }
            PatternElement element;
            element.piece = piece;
            element.position = position;
            m_result.elements.append(element);
        }
        return std::move(m_result);
    }

private:
    bool fail(PatternProblem problem, qsizetype at, const QString &detail = {})
    {
        m_result.problem = problem;
        m_result.position = int(at) + 1;
        m_result.detail = detail;
        return false;
    }

    // A "?", a set or a literal character at m_i (not a brace); false after a problem.
    bool readPiece(PatternPiece *piece)
    {
        const QChar c = m_pattern.at(m_i);
        if (c == QLatin1Char('['))
            return readSet(piece);
        if (c == QLatin1Char(']'))
            return fail(PatternProblem::UnopenedSet, m_i);
        if (c == QLatin1Char('}'))
            return fail(PatternProblem::UnopenedGroup, m_i);
        if (c == QLatin1Char(',') || c == QLatin1Char('^'))
            return fail(PatternProblem::MisplacedCharacter, m_i, QString(c));
        ++m_i;
        if (c == QLatin1Char('?')) {
            *piece = {PatternPiece::Kind::Set, m_classes};
            return true;
        }
        *piece = {PatternPiece::Kind::Literal, QString(c)};
        return true;
    }

    bool readSet(PatternPiece *piece)
    {
        const qsizetype start = m_i++;
        const bool negated = m_i < m_pattern.size() && m_pattern.at(m_i) == QLatin1Char('^');
        if (negated)
            ++m_i;
        QString listed;
        while (true) {
            if (m_i >= m_pattern.size())
                return fail(PatternProblem::UnclosedSet, start);
            if (m_pattern.at(m_i) == QLatin1Char(']'))
                break;
            qsizetype length = 0;
            const qsizetype first = m_i;
            const char32_t low = codePointAt(m_pattern, first, &length);
            if (!isNameCharacter(low))
                return fail(PatternProblem::SetCharacter, first, m_pattern.mid(first, length));
            m_i += length;
            // "a-k" is a range; a hyphen first or last in the set stands for itself.
            const bool range = m_i + 1 < m_pattern.size() && m_pattern.at(m_i) == QLatin1Char('-') &&
                               m_pattern.at(m_i + 1) != QLatin1Char(']');
            if (!range) {
                appendUnique(&listed, low);
                continue;
            }
            const qsizetype last = m_i + 1;
            const char32_t high = codePointAt(m_pattern, last, &length);
            if (!isNameCharacter(high))
                return fail(PatternProblem::SetCharacter, last, m_pattern.mid(last, length));
            m_i = last + length;
            const QString text = m_pattern.mid(first, m_i - first);
            if (high < low)
                return fail(PatternProblem::ReversedRange, first, text);
            for (char32_t c = low; c <= high; ++c) {
                if (!isNameCharacter(c))
                    return fail(PatternProblem::BadRange, first, text);
                appendUnique(&listed, c);
            }
        }
        const QString text = m_pattern.mid(start, m_i - start + 1);
        ++m_i;
        if (listed.isEmpty())
            return fail(PatternProblem::EmptySet, start, text);
        if (negated) {
            QString rest;
            for (const QChar c : m_classes) {
                if (!listed.contains(c))
                    rest.append(c);
            }
            if (rest.isEmpty())
                return fail(PatternProblem::EmptySet, start, text);
            listed = rest;
        }
        *piece = {PatternPiece::Kind::Set, listed};
        return true;
    }

    bool readGroup(QList<PatternWord> *words)
    {
        const qsizetype start = m_i++;
        words->append(PatternWord{});
        while (true) {
            if (m_i >= m_pattern.size())
                return fail(PatternProblem::UnclosedGroup, start);
            const QChar c = m_pattern.at(m_i);
            if (c == QLatin1Char('}'))
                break;
            if (c == QLatin1Char('{'))
                return fail(PatternProblem::NestedGroup, m_i);
            if (c == QLatin1Char(',')) {
                words->append(PatternWord{});
                ++m_i;
                continue;
            }
            PatternPiece piece;
            if (!readPiece(&piece))
                return false;
            appendPiece(&words->last().pieces, piece.kind, piece.text);
        }
        ++m_i;
        if (words->size() == 1 && words->constFirst().pieces.isEmpty())
            return fail(PatternProblem::EmptyGroup, start);
        m_words += int(words->size());
        if (m_words > kMaxPatternWords)
            return fail(PatternProblem::TooManyWords, start);
        return true;
    }

    const QString &m_pattern;
    const QString &m_classes;
    qsizetype m_i = 0;
    int m_words = 0;
    ParsedPattern m_result;
};

struct Measure
{
    NameCount count{1};
    int shortest = 0;
    int longest = 0;
};

Measure measurePieces(const QList<PatternPiece> &pieces)
{
    Measure m;
    for (const PatternPiece &piece : pieces) {
        const bool set = piece.kind == PatternPiece::Kind::Set;
        const int length = set ? 1 : int(piece.text.size());
        if (set)
            m.count *= NameCount(quint64(piece.text.size()));
        m.shortest += length;
        m.longest += length;
    }
    return m;
}

Measure measureElement(const PatternElement &element)
{
    if (!element.isGroup())
        return measurePieces({element.piece});
    Measure m;
    m.count = NameCount(0);
    m.shortest = std::numeric_limits<int>::max();
    for (const PatternWord &word : element.words) {
        const Measure w = measurePieces(word.pieces);
        m.count += w.count;
        m.shortest = qMin(m.shortest, w.shortest);
        m.longest = qMax(m.longest, w.longest);
    }
    return m;
}

} // namespace

bool ParsedPattern::isPattern() const
{
    for (const PatternElement &element : elements) {
        if (element.isGroup() || element.piece.kind == PatternPiece::Kind::Set)
            return true;
    }
    return false;
}

ParsedPattern parsePattern(const SearchRequest &request)
{
    ParsedPattern parsed = Reader(request.pattern, classCharacters(request)).read();
    if (!parsed.ok())
        return parsed;
    parsed.count = NameCount(1);
    for (const PatternElement &element : std::as_const(parsed.elements)) {
        const Measure m = measureElement(element);
        // Where even the shortest name passes the longest label: the element that holds its first character too many.
        if (parsed.shortestName + m.shortest > kMaxLabelLength && parsed.ok()) {
            parsed.problem = PatternProblem::NamesTooLong;
            parsed.position = element.position + (element.isGroup() || element.piece.kind == PatternPiece::Kind::Set
                                                      ? 0
                                                      : kMaxLabelLength - parsed.shortestName);
        }
        parsed.count *= m.count;
        parsed.shortestName += m.shortest;
        parsed.longestName += m.longest;
    }
    if (!parsed.ok())
        parsed.count = NameCount(0);
    return parsed;
}

QString classCharacters(const SearchRequest &request)
{
    CandidateGenerator generator;
    generator.initCounter(0, request.useLetters, request.useDigits, request.useHyphen, request.useUmlauts);
    return generator.charSet();
}

bool patternUsesClasses(const QString &pattern)
{
    return pattern.contains(QLatin1Char('?')) || pattern.contains(QLatin1String("[^"));
}
