#include "registryanswer.h"

QString reasonText(RegistryAnswer::Reason reason)
{
    switch (reason) {
    case RegistryAnswer::NoReason:
        return {};
    case RegistryAnswer::NoService:
        return QStringLiteral("keine Registry-Abfrage für diese Endung");
    case RegistryAnswer::Unreachable:
        return QStringLiteral("Registry nicht erreichbar");
    case RegistryAnswer::Busy:
        return QStringLiteral("Registry ausgelastet");
    case RegistryAnswer::Unexpected:
        return QStringLiteral("unerwartete Antwort der Registry");
    case RegistryAnswer::Contradictory:
        return QStringLiteral("Registry antwortet widersprüchlich");
    }
    return {};
}
