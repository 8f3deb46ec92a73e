#include "verdict.h"

int Verdict::list() const
{
    return kind == VerdictKind::Free ? FreeList : TakenList;
}

QString verdictWord(const Verdict &verdict)
{
    switch (verdict.kind) {
    case VerdictKind::Free:
        return verdict.confirmation == Confirmation::NotConfirmable ? QStringLiteral("unconfirmed")
                                                                    : QStringLiteral("free");
    case VerdictKind::TakenAddress:
    case VerdictKind::TakenNoAddress:
    case VerdictKind::Registered:
    case VerdictKind::RegisteredNotInDns:
        return QStringLiteral("taken");
    case VerdictKind::Unanswered:
    case VerdictKind::WildcardDomain:
    case VerdictKind::Redirected:
        return QStringLiteral("unanswered");
    case VerdictKind::Invalid:
        return QStringLiteral("invalid");
    }
    return {};
}
