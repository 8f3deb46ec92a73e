#pragma once

#include "namecount.h"
#include "patternparser.h"
#include "searchrequest.h"
#include "verdict.h"

#include <QString>

// The German texts of a search, for both faces (the window and domfalke-cli): the run and the request checks report
// data, and these functions word it. A text of the search changes here and nowhere else.

// Status panel 2 while a name is looked up: "www.abc.de wird geprüft (a) ..." for attempt 1, "(b)" for attempt 2.
QString lookupStatusText(const QString &name, int attempt);
// While the DNS server is overloaded and the search runs slower: instead of the status of each question.
QString slowedDownText();
// "Fertig.", "Abbruch durch Anwender." or "Der DNS-Server antwortet nicht. Die Suche wurde beendet.".
QString endText(SearchOutcome outcome);
// Shown the moment the user asks a running search to stop.
QString stopPendingText();

// Status panel 1: "Keine Treffer", "1 Treffer", "2 Treffer", ...
QString hitCountText(qint64 hits);

// The German note a verdict adds in square brackets after the host name ("registriert", "keine Antwort", ...);
// empty for a free name and for an address, which stands there itself.
QString verdictNote(VerdictKind kind);
// The result-list entry: the host name, then " [" address or note "]" for a taken name. It always begins with the
// complete host name, which holds no space.
QString entryText(const Verdict &verdict);

// The registry's word on a name, as its tooltip gives it: "Laut Registry frei (geprüft 13.12.2026 10:00)", "Laut
// Registry registriert, Status: client hold", "Registry-Prüfung nicht möglich: Registry nicht erreichbar"; empty
// where no registry was asked.
QString registryNote(const Verdict &verdict);
// Status panel 2 while the registries are asked: "Registry: 3 von 100 Namen geprüft ...".
QString registryProgressText(qint64 done, qint64 total);

// The warning about a resolver that invents answers for names that do not exist.
QString redirectionWarning();
// The notice about a top-level domain that answers every name.
QString wildcardNotice(const QString &domain);

// The message that refuses a request; empty for Valid.
QString refusalMessage(const SearchRequest &request, ValidationCode code);
// The message that refuses a character typed into the pattern field (plain concatenation, no placeholders).
QString forbiddenCharacterMessage(const QString &character);

// Why a pattern's brackets or braces are refused, with the position ("Die eckige Klammer '[' an Stelle 3 wird nicht
// geschlossen."); empty for a pattern without problem.
QString patternProblemText(const ParsedPattern &parsed);

// A count of names with German digit grouping ("2.100", "3.065.023.510.985.476.544.102.711.296"), or "mehr als 340
// Sextillionen" for a count beyond 128 bits.
QString nameCountText(NameCount count);
// The same, short enough for a line: exact up to 999.999.999, then rounded ("etwa 7,7 Quadrilliarden").
QString shortNameCountText(NameCount count);
// About how long something takes: "etwa 4 s", "etwa 3 min", "etwa 2 h", "etwa 5 Tage", "etwa 12 Jahre".
QString durationText(double seconds);
// The count before the search: "525 Namen je Endung, 2.100 insgesamt, etwa 4 s" (one domain: "525 Namen, etwa 4 s";
// none: "525 Namen je Endung"); without a pace (namesPerSecond 0 or less) no time.
QString patternCountText(NameCount perDomain, int domains, double namesPerSecond);
// The count line under the pattern field for the inputs as they stand: patternCountText, or why the pattern is
// refused where that is a matter of the pattern itself (a character, brackets, braces); empty while the pattern is
// too short or its "?" have no class.
QString countLineText(const SearchRequest &request, double namesPerSecond);
