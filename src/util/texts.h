#pragma once

#include <QString>
#include <QStringList>

// Text templates: numbered placeholders "%1" ... and backslash escapes, filled at the moment of use.
// Every function returns a new text and accepts any input, the empty text included.

// Fills the placeholders, then expands the escapes; escapes that arrive inside an argument are expanded too.
QString ExpandText(const QString &templ, const QStringList &args = {});

// Replaces "%1" to "%10" in ascending order, each step over the whole current text. Missing arguments are
// empty, so an unfilled placeholder vanishes; "%10" is taken by step 1 as "%1" followed by "0".
QString FillPlaceholders(const QString &templ, const QStringList &args = {});

// \t tab, \n carriage return, \l line feed, \h double quote (either case); any other escaped character stands
// for itself; a trailing lone backslash is dropped.
QString ExpandEscapes(const QString &text);

// Compare modes shared by the text functions.
enum CompareMode : int
{
    BinaryCompare = 0,
    TextCompare = 1
};

// The n-th piece (from 1) of text split at delimiter (empty: a single space), at most n + 1 pieces.
// n below 1, beyond the last piece, or an empty text give the empty text.
QString NthWord(const QString &text, int n, const QString &delimiter = {}, int compareMode = BinaryCompare);

QString ChooseText(const QString &ifTrue, bool condition, const QString &ifFalse);

// Number of (possibly overlapping) occurrences of find in text; 0 when find is empty.
// compareMode 0 compares code unit by code unit, 1 ignores case.
int CountOccurrences(const QString &find, const QString &text, int compareMode = BinaryCompare);

// texts[n] for 0 <= n < texts.size() (at most ten texts are meant), otherwise the empty text.
QString PickText(int n, const QStringList &texts);
