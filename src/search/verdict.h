#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// How a host name was judged. The list and the command-line word follow from the kind; the German entry text is
// worded in wording.h.
enum class VerdictKind
{
    Free,               // no such name: free list, the bare host name
    TakenAddress,       // an IPv4 address, else an IPv6 address: taken list, host " [" address "]"
    TakenNoAddress,     // the name exists without an address: taken list, host " [ohne Adresse]"
    Unanswered,         // no usable answer (time-out, server failure, refused, no server): host " [keine Antwort]"
    Invalid,            // no valid host name, never looked up: host " [ungültig]"
    Registered,         // no "www" host, but the bare domain exists: taken list, host " [registriert]"
    WildcardDomain,     // the answer is the one its top-level domain gives for every name: no verdict possible,
                        // host " [keine Aussage: Platzhalter-Domain]"
    Redirected,         // the answer is the one the resolver invents for names that do not exist: no verdict possible,
                        // host " [keine Aussage: DNS-Umleitung]"
    RegisteredNotInDns, // DNS called it free, but its registry knows the domain: host " [registriert, nicht im DNS]"
};

// What the domain's registry said of a name, where it was asked (names DNS called free or could not settle).
enum class Confirmation
{
    None,           // not asked
    Free,           // the registry does not know the domain (HTTP 404)
    Registered,     // the registry knows it
    NotConfirmable, // no answer from a registry (none for the domain, unreachable, busy, an unexpected answer)
};

// Index of the result list: 0 taken (or invalid), 1 free.
enum ResultList : int
{
    TakenList = 0,
    FreeList = 1
};

// How a run ended.
enum class SearchOutcome
{
    Completed,          // every host name was filed
    Stopped,            // the user stopped it (the stop button, Ctrl-C, closing the window)
    ServerNotAnswering, // no reply from the DNS server for long: ended as a stop ends
};

// One filed host name.
struct Verdict
{
    // The host name as DNS was asked (the ASCII form: "www.xn--mller-kva.de"), and as written ("www.müller.de"; the
    // same text for a name of ASCII letters).
    QString host;
    QString displayHost;
    VerdictKind kind = VerdictKind::Free;
    QString address; // for TakenAddress only
    // The registry's word, where it was asked: for Registered its status values ("client hold, pending delete"),
    // for NotConfirmable the German reason; and when.
    Confirmation confirmation = Confirmation::None;
    QString registryDetail;
    QDateTime checkedAt;

    // The result list it belongs to: FreeList for a free name, TakenList for everything else.
    int list() const;
    bool isInternationalised() const { return displayHost != host; }
};

// The command-line word: "free", "taken", "invalid", "unanswered", or "unconfirmed" for a name DNS called free that
// no registry could confirm.
QString verdictWord(const Verdict &verdict);

Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(SearchOutcome)
