#include "wording.h"

#include "texts.h"

QString lookupStatusText(const QString &name, int attempt)
{
    // The attempt letter: "a" for the first attempt, "b" for the second.
    return ExpandText(QStringLiteral("%1 wird geprüft (%2) ..."), {name, QString(QChar(char16_t(96 + attempt)))});
}

QString endText(SearchOutcome outcome)
{
    switch (outcome) {
    case SearchOutcome::Completed:
        break;
    case SearchOutcome::Stopped:
        return QStringLiteral("Abbruch durch Anwender.");
    case SearchOutcome::ServerNotAnswering:
        return QStringLiteral("Der DNS-Server antwortet nicht. Die Suche wurde beendet.");
    }
    return QStringLiteral("Fertig.");
}

QString stopPendingText()
{
    return QStringLiteral("OK, Abbruch wird vorbereitet ...");
}

QString slowedDownText()
{
    return QStringLiteral("DNS-Server ausgelastet – Suche verlangsamt ...");
}

QString hitCountText(qint64 hits)
{
    // The same word for every count.
    return hits == 0 ? QStringLiteral("Keine Treffer") : QString::number(hits) + QStringLiteral(" Treffer");
}

QString verdictNote(VerdictKind kind)
{
    switch (kind) {
    case VerdictKind::Free:
    case VerdictKind::TakenAddress:
        break;
    case VerdictKind::TakenNoAddress:
        return QStringLiteral("ohne Adresse");
    case VerdictKind::Unanswered:
        return QStringLiteral("keine Antwort");
    case VerdictKind::Invalid:
        return QStringLiteral("ungültig");
    case VerdictKind::Registered:
        return QStringLiteral("registriert");
    case VerdictKind::RegisteredNotInDns:
        return QStringLiteral("registriert, nicht im DNS");
    case VerdictKind::WildcardDomain:
        return QStringLiteral("keine Aussage: Platzhalter-Domain");
    case VerdictKind::Redirected:
        return QStringLiteral("keine Aussage: DNS-Umleitung");
    }
    return {};
}

QString entryText(const Verdict &verdict)
{
    const QString &host = verdict.displayHost.isEmpty() ? verdict.host : verdict.displayHost;
    if (verdict.kind == VerdictKind::Free)
        return host;
    const QString inBrackets = verdict.kind == VerdictKind::TakenAddress ? verdict.address : verdictNote(verdict.kind);
    return host + QStringLiteral(" [") + inBrackets + QLatin1Char(']');
}

QString registryNote(const Verdict &verdict)
{
    switch (verdict.confirmation) {
    case Confirmation::None:
        break;
    case Confirmation::Free:
        return QStringLiteral("Laut Registry frei (geprüft %1)")
            .arg(verdict.checkedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    case Confirmation::Registered:
        return QStringLiteral("Laut Registry registriert, Status: %1").arg(verdict.registryDetail);
    case Confirmation::NotConfirmable:
        return QStringLiteral("Registry-Prüfung nicht möglich: %1").arg(verdict.registryDetail);
    }
    return {};
}

QString registryProgressText(qint64 done, qint64 total)
{
    return QStringLiteral("Registry: %1 von %2 Namen geprüft ...").arg(done).arg(total);
}

QString redirectionWarning()
{
    return QStringLiteral("Ihr DNS-Server beantwortet auch Namen, die es nicht gibt (DNS-Umleitung). Namen, die "
                          "dorthin zeigen, werden nicht als belegt gewertet.");
}

QString wildcardNotice(const QString &domain)
{
    return QStringLiteral("Die Domain %1 beantwortet jeden Namen (Platzhalter-Domain): keine Aussage möglich.")
        .arg(domain);
}

QString refusalMessage(const SearchRequest &request, ValidationCode code)
{
    switch (code) {
    case Valid:
        break;
    case PatternTooShort:
        return QStringLiteral("Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.");
    case NoTldSelected:
        return QStringLiteral("Bitte wählen Sie zumindest eine Top-Level-Domain (zum Beispiel '.DE') aus.");
    case NoReplacementClass:
        return QStringLiteral("Bitte geben Sie an, wie die '?' im Namensmuster ersetzt werden sollen.");
    case ForbiddenCharacter:
        return forbiddenCharacterMessage(firstForbiddenCharacter(request.pattern));
    }
    return {};
}

QString forbiddenCharacterMessage(const QString &character)
{
    return QStringLiteral("Das Zeichen '") + character + QStringLiteral("' ist in Domainnamen nicht erlaubt.");
}
