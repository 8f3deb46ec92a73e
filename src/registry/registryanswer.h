#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What a registry said about one registered-domain name, as plain data that travels through queued signals.
//
// NotRegistered comes from an HTTP 404 of the registry's RDAP service and from nothing else; every other outcome that
// is not a domain object is NotConfirmable, with the reason why.
struct RegistryAnswer
{
    enum Kind
    {
        Registered,     // 200 with a domain object; statuses holds its "status" values
        NotRegistered,  // 404
        NotConfirmable, // no usable answer; see reason
    };

    enum Reason
    {
        NoReason,    // Registered or NotRegistered
        NoService,   // no RDAP service is known for the domain
        Unreachable, // connection refused, no such host, TLS failure, time-out after the retry, offline
        Busy,        // "429 Too Many Requests" until the name's attempts were used up
        Unexpected,  // 5xx after the retry, any other status, a malformed, oversized or non-domain body, a refused
                     // redirect
        Contradictory, // the service denied knowing a name it must know (its canary): none of its "not registered"
                       // answers counts in this run
    };

    Kind kind = NotConfirmable;
    Reason reason = Unexpected;
    // The RDAP status values of a registered name ("active", "client hold", "pending delete", ...), as the registry
    // wrote them.
    QStringList statuses;
    // When the answer was settled (UTC).
    QDateTime checkedAt;
    // For logs and tests, never shown as the verdict: what made a name not confirmable ("HTTP 503", "redirect to
    // another host", "TLS: The certificate is self-signed, and untrusted"). Never taken from the registry's body.
    QString detail;
    // Further facts of a registered name where the registry shows them (invalid or empty where it does not): its
    // events, the sponsoring registrar's name and the name servers. Nothing about the registrant or any contact is
    // ever kept.
    QDateTime registeredAt;
    QDateTime expiresAt;
    QDateTime lastChangedAt;
    QString registrar;
    QStringList nameServers;
};

// The German text for a reason, as the window shows it after "Registry-Prüfung nicht möglich: "; empty for NoReason.
QString reasonText(RegistryAnswer::Reason reason);

Q_DECLARE_METATYPE(RegistryAnswer)
