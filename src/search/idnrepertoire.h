#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which letters beyond a-z, 0-9 and "-" the registry of each built-in top-level domain accepts in a second-level
// name, in the lower-case form IDNA stores (ä, not Ä). A top-level domain is given with its leading dot (".de",
// ".co.uk"); one outside the built-in list accepts no such letter.

// The built-in top-level domains the table covers, in the order of the table.
QStringList repertoireDomains();

// True when codePoint, a non-ASCII character, may appear in a second-level name under tld. ASCII is not this
// table's business (false for every ASCII code point).
bool registryAcceptsCharacter(const QString &tld, char32_t codePoint);

// Every letter the registry of tld accepts beyond a-z, in code point order; empty for none.
QString acceptedLetters(const QString &tld);

// The union of acceptedLetters over the built-in domains, in code point order: what a pattern may hold at all.
QString anyRegistryLetters();

// True when some built-in domain accepts codePoint (non-ASCII only, as above).
bool anyRegistryAcceptsCharacter(char32_t codePoint);

// True when every non-ASCII character of name (a host name or a label in its display form, as IdnHost::unicode
// holds it) is accepted under tld. Pure ASCII names pass.
bool registryAcceptsName(const QString &tld, QStringView name);
