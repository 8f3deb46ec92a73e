#include "verdict.h"

int Verdict::list() const
{
    return kind == VerdictKind::Free ? FreeList : TakenList;
}

QString verdictWord(VerdictKind kind)
{
    switch (kind) {
    case VerdictKind::Free:
        return QStringLiteral("free");
    case VerdictKind::TakenAddress:
    case VerdictKind::TakenNoAddress:
    case VerdictKind::Registered:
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
