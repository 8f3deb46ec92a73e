#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The inputs of one search, as the window (or the command-line tool) reads them from its controls.
struct SearchRequest
{
    // Normalised with normalizePattern: spaces trimmed, folded to lower case as internationalised names fold. Each
    // "?" stands for one character of the classes below; "[abc]", "[a-k]", "[^aeiou]" and "{blau,rot}" as
    // parsePattern reads them (patternparser.h).
    QString pattern;
    // What a "?" may become: letters a-z, digits 0-9, the hyphen, the umlauts ä, ö, ü and ß.
    bool useLetters = false;
    bool useDigits = false;
    bool useHyphen = false;
    bool useUmlauts = false;
    // The ticked top-level domains with their leading dot (".de", ".co.uk"), in list order.
    QStringList tlds;
};

// The typed text with leading and trailing spaces removed, then folded as internationalised names fold (UTS #46:
// "MÜLLER" -> "müller", capital ẞ -> "ss"; ß stays).
QString normalizePattern(const QString &typed);

// The result of the request checks; the first check that fails decides, in this order.
enum ValidationCode : int
{
    Valid = 0,
    PatternTooShort = 1,    // fewer than 3 characters ("?" included), or a shortest name of fewer than 3; see NameForm
    NoTldSelected = 2,      // no top-level domain ticked
    NoReplacementClass = 3, // the pattern holds "?" (or "[^...]") and no class is chosen
    ForbiddenCharacter = 4, // the pattern holds a character no name may hold (see firstForbiddenCharacter)
    PatternSyntax = 5,      // brackets or braces that parsePattern refuses, with the position
};

// What the pattern of a request stands for. The three-character minimum belongs to a pattern (typed into the window,
// or given to domfalke-cli without a dot) and to any name with "?"; the name of a full domain ("xy" of "xy.de") is
// a real domain's label, and a .de label may have a single character.
enum class NameForm
{
    Pattern,
    FullDomain,
};

// Checks a request whose pattern is already normalised.
ValidationCode validateRequest(const SearchRequest &request, NameForm form = NameForm::Pattern);

// True when the refusal is shown with the error icon (a forbidden character), false for the information icon.
bool refusalIsError(ValidationCode code);

// Which characters a text may hold: a normalised pattern (a-z, 0-9, "-", "?", the signs of sets and words "[ ] ^ { } ,"
// and every letter beyond a-z that at least one built-in domain's registry accepts; what stands inside "[...]" is
// left to parsePattern, which says where), or what is typed into the pattern field, which also takes the upper-case
// forms of those letters (the search folds them) and Backspace.
enum class PatternText
{
    Normalized,
    Typed,
};

// The first character of text that no pattern may hold (a whole code point, a surrogate pair included), or empty.
QString firstForbiddenCharacter(QStringView text, PatternText form = PatternText::Normalized);

bool anyTldSelected(const SearchRequest &request);
