#pragma once

#include <QString>
#include <QStringList>

// The inputs of one search, as the window (or the command-line tool) reads them from its controls.
struct SearchRequest
{
    // Normalised with NormalizePattern: spaces trimmed, lower-cased. Each "?" stands for one character.
    QString pattern;
    // What a "?" may become: letters a-z, digits 0-9, the hyphen.
    bool useLetters = false;
    bool useDigits = false;
    bool useHyphen = false;
    // The ticked top-level domains with their leading dot (".de", ".co.uk"), in list order.
    QStringList tlds;
};

// The typed text with leading and trailing spaces removed, then lower-cased.
QString NormalizePattern(const QString &typed);

// The result of the request checks; the first check that fails decides, in this order.
enum ValidationCode : int
{
    Valid = 0,
    PatternTooShort = 1,    // fewer than 3 characters ("?" included)
    NoTldSelected = 2,      // no top-level domain ticked
    NoReplacementClass = 3, // the pattern holds "?" and no class is chosen
    ForbiddenCharacter = 4, // the pattern holds a character other than a-z, 0-9, "-" and "?"
};

// Checks a request whose pattern is already normalised.
ValidationCode ValidateRequest(const SearchRequest &request);

// The German message that refuses the request; empty for Valid.
QString RefusalMessage(const SearchRequest &request, ValidationCode code);

// True when the refusal is shown with the error icon (a forbidden character), false for the information icon.
bool RefusalIsError(ValidationCode code);

// The first character of the pattern that no domain name may hold (a whole code point), or empty.
QString FirstForbiddenCharacter(const QString &pattern);

// Number of (possibly overlapping) occurrences of find in text; 0 when find is empty.
// compareMode 0 compares code unit by code unit, 1 ignores case.
int CountOccurrences(const QString &find, const QString &text, int compareMode = 0);

// texts[n] for 0 <= n < texts.size() (at most ten texts are meant), otherwise the empty text.
QString PickText(int n, const QStringList &texts);

bool AnyTldSelected(const SearchRequest &request);

// Number of "?" in the pattern (a plain int: no upper limit).
int QuestionCount(const QString &pattern);
