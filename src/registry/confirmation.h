#pragma once

#include "registryanswer.h"
#include "verdict.h"

#include <QString>

// Where the registry's word joins the DNS verdict.
//
// DNS cannot see every registered name: one on hold, never delegated, or expired and waiting for deletion is absent
// from its zone. So every name DNS called free, and every name DNS could not settle, may be asked at its registry;
// the answer changes the verdict as below, and nothing but a 404 ever makes a name free.

// Whether the registry is asked about a name with this DNS verdict.
bool needsConfirmation(const Verdict &verdict);

// The registered domain a host name stands for, in its ASCII form: "www.xn--mller-kva.de" -> "xn--mller-kva.de".
QString registeredDomain(const Verdict &verdict);

// The verdict once the registry has answered:
// - 404: free, confirmed (also for a name DNS could not settle);
// - 200 for a name DNS called free: taken, " [registriert, nicht im DNS]", with the status values;
// - 200 for a name DNS could not settle: taken, " [registriert]", with the status values;
// - no registry answer: the DNS verdict stays, marked not confirmable with the German reason.
Verdict joinRegistryAnswer(const Verdict &dns, const RegistryAnswer &answer);
