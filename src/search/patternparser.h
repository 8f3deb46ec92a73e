#pragma once

#include "namecount.h"

#include <QList>
#include <QString>

struct SearchRequest;

// A piece of a pattern: literal text, or one character out of a set ("?", "[a-k]", "[^aeiou]"), in the order in which
// the search runs through it.
struct PatternPiece
{
    enum class Kind
    {
        Literal,
        Set,
    };
    Kind kind = Kind::Literal;
    QString text; // the literal text, or the set's characters, each once
};

// One word of a brace group ("{blau,grün,rot}"): literals and sets.
struct PatternWord
{
    QList<PatternPiece> pieces;
};

// An element of a pattern: a piece, or a brace group (words set, pieces empty).
struct PatternElement
{
    PatternPiece piece;
    QList<PatternWord> words;
    // Where the element begins in the pattern, from 1.
    int position = 1;

    bool isGroup() const { return !words.isEmpty(); }
};

// Why a pattern is refused; position (from 1) and detail (a character or a range) say where and what.
enum class PatternProblem
{
    None,
    UnclosedSet,        // "[" without "]"
    UnopenedSet,        // "]" without "["
    EmptySet,           // "[]", or a set that leaves no character ("[^a-z]" with letters only)
    ReversedRange,      // "[k-a]"
    BadRange,           // a range over characters no host name may hold ("[0-z]")
    SetCharacter,       // a character inside "[...]" that no host name may hold, "?" and brackets included
    UnclosedGroup,      // "{" without "}"
    UnopenedGroup,      // "}" without "{"
    EmptyGroup,         // "{}"
    NestedGroup,        // "{" inside braces
    TooManyWords,       // more than kMaxPatternWords words in braces, in all
    MisplacedCharacter, // "," outside braces, "^" outside the start of a set
    NamesTooLong,       // even the shortest name is longer than a label may be
};

// Words in braces, in all, at most.
inline constexpr int kMaxPatternWords = 1000;
// The longest label of a host name.
inline constexpr int kMaxLabelLength = 63;

struct ParsedPattern
{
    QList<PatternElement> elements;
    PatternProblem problem = PatternProblem::None;
    int position = 0;
    QString detail;
    // Names the pattern stands for (per domain); the length of its shortest and longest name, in characters.
    NameCount count;
    int shortestName = 0;
    int longestName = 0;

    bool ok() const { return problem == PatternProblem::None; }
    // True when the pattern holds anything but literal text.
    bool isPattern() const;
};

// Reads a normalised pattern. Syntax: "?" one character of the ticked classes; "[abc]" one of these, "[a-k]" a
// range, "[^aeiou]" one of the ticked classes except these; "{blau,grün,rot}" one of these words (which may hold "?"
// and sets, but no braces). Everything else is literal. Characters no host name may hold outside sets and braces are
// not this reader's business (firstForbiddenCharacter); inside them they are refused with their position.
ParsedPattern parsePattern(const SearchRequest &request);

// The characters a "?" runs through for the request's classes, in this order: a-z, 0-9, "-", then ä, ö, ü, ß.
QString classCharacters(const SearchRequest &request);

// True when the pattern holds something a class box decides: a "?" or a set with "^".
bool patternUsesClasses(const QString &pattern);
