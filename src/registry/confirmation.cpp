#include "confirmation.h"

bool needsConfirmation(const Verdict &verdict)
{
    switch (verdict.kind) {
    case VerdictKind::Free:
    case VerdictKind::Unanswered:
    case VerdictKind::WildcardDomain:
    case VerdictKind::Redirected:
        return verdict.confirmation == Confirmation::None;
    default:
        return false;
    }
}

QString registeredDomain(const Verdict &verdict)
{
    return verdict.host.startsWith(QLatin1String("www.")) ? verdict.host.mid(4) : verdict.host;
}

Verdict joinRegistryAnswer(const Verdict &dns, const RegistryAnswer &answer)
{
    Verdict joined = dns;
    joined.checkedAt = answer.checkedAt;
    switch (answer.kind) {
    case RegistryAnswer::NotRegistered:
        joined.kind = VerdictKind::Free;
        joined.address.clear();
        joined.confirmation = Confirmation::Free;
        joined.registryDetail.clear();
        break;
    case RegistryAnswer::Registered:
        joined.kind = dns.kind == VerdictKind::Free ? VerdictKind::RegisteredNotInDns : VerdictKind::Registered;
        joined.address.clear();
        joined.confirmation = Confirmation::Registered;
        joined.registryDetail = answer.statuses.join(QStringLiteral(", "));
        break;
    case RegistryAnswer::NotConfirmable:
        joined.confirmation = Confirmation::NotConfirmable;
        joined.registryDetail = reasonText(answer.reason);
        break;
    }
    return joined;
}
