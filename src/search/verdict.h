#pragma once

#include <QMetaType>
#include <QString>

// How a host name was judged. The list, the entry text and the command-line word follow from the kind.
enum class VerdictKind
{
    Free,           // no such name: free list, the bare host name
    TakenAddress,   // an IPv4 address, else an IPv6 address: taken list, host " [" address "]"
    TakenNoAddress, // the name exists without an address: taken list, host " [ohne Adresse]"
    Unanswered,     // no usable answer (time-out, server failure, refused, no server): host " [keine Antwort]"
    Invalid,        // no valid host name, never looked up: host " [ungültig]"
    Registered,     // no "www" host, but the bare domain exists: taken list, host " [registriert]"
    WildcardDomain, // the answer is the one its top-level domain gives for every name: no verdict possible,
                    // host " [keine Aussage: Platzhalter-Domain]"
    Redirected,     // the answer is the one the resolver invents for names that do not exist: no verdict possible,
                    // host " [keine Aussage: DNS-Umleitung]"
};

// Index of the result list: 0 taken (or invalid), 1 free.
enum ResultList : int
{
    TakenList = 0,
    FreeList = 1
};

// One filed host name.
struct Verdict
{
    QString host;
    VerdictKind kind = VerdictKind::Free;
    QString address; // for TakenAddress only

    int list() const;
    // The result-list entry: always begins with the complete host name, which holds no space.
    QString entryText() const;
};

// The command-line word: "free", "taken", "invalid" or "unanswered".
QString VerdictWord(VerdictKind kind);

Q_DECLARE_METATYPE(Verdict)
