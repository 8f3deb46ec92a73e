#include "verdict.h"

int Verdict::list() const
{
    return kind == VerdictKind::Free ? FreeList : TakenList;
}

QString Verdict::entryText() const
{
    switch (kind) {
    case VerdictKind::Free:
        return host;
    case VerdictKind::TakenAddress:
        return host + QStringLiteral(" [") + address + QLatin1Char(']');
    case VerdictKind::TakenNoAddress:
        return host + QStringLiteral(" [ohne Adresse]");
    case VerdictKind::Unanswered:
        return host + QStringLiteral(" [keine Antwort]");
    case VerdictKind::Invalid:
        return host + QStringLiteral(" [ungültig]");
    case VerdictKind::Registered:
        return host + QStringLiteral(" [registriert]");
    case VerdictKind::WildcardDomain:
        return host + QStringLiteral(" [keine Aussage: Platzhalter-Domain]");
    case VerdictKind::Redirected:
        return host + QStringLiteral(" [keine Aussage: DNS-Umleitung]");
    }
    return host;
}

QString VerdictWord(VerdictKind kind)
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
