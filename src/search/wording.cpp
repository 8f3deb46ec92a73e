#include "wording.h"

#include "idn.h"
#include "patternparser.h"
#include "texts.h"

#include <QLocale>

#include <cmath>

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
        // A WHOIS answer says "registered" and no status.
        if (verdict.registryDetail.isEmpty())
            return QStringLiteral("Laut Registry registriert");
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
    case PatternSyntax:
        return patternProblemText(parsePattern(request));
    }
    return {};
}

QString forbiddenCharacterMessage(const QString &character)
{
    return QStringLiteral("Das Zeichen '") + character + QStringLiteral("' ist in Domainnamen nicht erlaubt.");
}

QString patternProblemText(const ParsedPattern &parsed)
{
    const QString at = QString::number(parsed.position);
    switch (parsed.problem) {
    case PatternProblem::None:
        break;
    case PatternProblem::UnclosedSet:
        return QStringLiteral("Die eckige Klammer '[' an Stelle %1 wird nicht geschlossen.").arg(at);
    case PatternProblem::UnopenedSet:
        return QStringLiteral("Zur eckigen Klammer ']' an Stelle %1 fehlt die öffnende Klammer '['.").arg(at);
    case PatternProblem::EmptySet:
        return QStringLiteral("Die Zeichenauswahl '%2' an Stelle %1 enthält kein Zeichen.").arg(at, parsed.detail);
    case PatternProblem::ReversedRange:
        return QStringLiteral("Der Bereich '%2' an Stelle %1 läuft rückwärts; bitte vom kleineren zum größeren "
                              "Zeichen angeben.")
            .arg(at, parsed.detail);
    case PatternProblem::BadRange:
        return QStringLiteral("Der Bereich '%2' an Stelle %1 enthält Zeichen, die in keinem Domainnamen stehen können.")
            .arg(at, parsed.detail);
    case PatternProblem::SetCharacter:
        return QStringLiteral("Das Zeichen '%2' an Stelle %1 kann in keinem Domainnamen stehen.")
            .arg(at, parsed.detail);
    case PatternProblem::UnclosedGroup:
        return QStringLiteral("Die geschweifte Klammer '{' an Stelle %1 wird nicht geschlossen.").arg(at);
    case PatternProblem::UnopenedGroup:
        return QStringLiteral("Zur geschweiften Klammer '}' an Stelle %1 fehlt die öffnende Klammer '{'.").arg(at);
    case PatternProblem::EmptyGroup:
        return QStringLiteral("Die geschweiften Klammern an Stelle %1 enthalten kein Wort.").arg(at);
    case PatternProblem::NestedGroup:
        return QStringLiteral("Geschweifte Klammern dürfen nicht ineinander stehen (an Stelle %1).").arg(at);
    case PatternProblem::TooManyWords:
        return QStringLiteral("Mehr als %2 Wörter in geschweiften Klammern (an Stelle %1).")
            .arg(at, nameCountText(NameCount(kMaxPatternWords)));
    case PatternProblem::MisplacedCharacter:
        if (parsed.detail == QLatin1String(","))
            return QStringLiteral("Das Komma an Stelle %1 trennt nur Wörter in geschweiften Klammern, etwa "
                                  "{blau,rot}.")
                .arg(at);
        return QStringLiteral("Das Zeichen '^' an Stelle %1 ist nur am Anfang eckiger Klammern erlaubt, etwa "
                              "[^aeiou].")
            .arg(at);
    case PatternProblem::NamesTooLong:
        return QStringLiteral("Alle Namen dieses Musters sind länger als %2 Zeichen (ab Stelle %1).")
            .arg(at)
            .arg(kMaxLabelLength);
    }
    return {};
}

namespace {

// German names of the powers of a thousand from a million on (long scale), singular and plural.
struct LargeNumber
{
    int exponent;
    const char *singular;
    const char *plural;
};

constexpr LargeNumber kLargeNumbers[] = {
    {36, "Sextillion", "Sextillionen"},   {33, "Quintilliarde", "Quintilliarden"},
    {30, "Quintillion", "Quintillionen"}, {27, "Quadrilliarde", "Quadrilliarden"},
    {24, "Quadrillion", "Quadrillionen"}, {21, "Trilliarde", "Trilliarden"},
    {18, "Trillion", "Trillionen"},       {15, "Billiarde", "Billiarden"},
    {12, "Billion", "Billionen"},         {9, "Milliarde", "Milliarden"},
    {6, "Million", "Millionen"},
};

QString groupedDigits(const QString &digits)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    return grouped;
}

// "7,7 Quadrilliarden", "1 Million", "340 Sextillionen": value rounded to at most three significant digits.
QString largeNumberText(double value, bool wholeOnly)
{
    for (const LargeNumber &large : kLargeNumbers) {
        const double unit = std::pow(10.0, large.exponent);
        if (value < unit)
            continue;
        const double mantissa = value / unit;
        const int decimals = wholeOnly || mantissa >= 10 ? 0 : 1;
        QString text = QLocale(QLocale::German, QLocale::Germany).toString(mantissa, 'f', decimals);
        if (text.endsWith(QLatin1String(",0")))
            text.chop(2);
        return text + QLatin1Char(' ') + QString::fromUtf8(text == QLatin1String("1") ? large.singular : large.plural);
    }
    return QLocale(QLocale::German, QLocale::Germany).toString(qint64(value));
}

} // namespace

QString nameCountText(NameCount count)
{
    if (count.isSaturated())
        return QStringLiteral("mehr als ") + largeNumberText(count.toDouble(), true);
    return groupedDigits(count.toDigits());
}

QString shortNameCountText(NameCount count)
{
    if (count.isSaturated() || count > NameCount(999999999))
        return (count.isSaturated() ? QStringLiteral("mehr als ") : QStringLiteral("etwa ")) +
               largeNumberText(count.toDouble(), count.isSaturated());
    return groupedDigits(count.toDigits());
}

QString durationText(double seconds)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto about = [&german](double value, const QString &unit) {
        return QStringLiteral("etwa ") + german.toString(qint64(std::max(1.0, std::round(value)))) + unit;
    };
    if (seconds < 60)
        return about(seconds, QStringLiteral(" s"));
    if (seconds < 3600)
        return about(seconds / 60, QStringLiteral(" min"));
    if (seconds < 48 * 3600)
        return about(seconds / 3600, QStringLiteral(" h"));
    const double days = seconds / 86400;
    if (days < 365)
        return about(days, QStringLiteral(" Tage"));
    const double years = days / 365.25;
    if (years >= 1e6)
        return QStringLiteral("mehr als eine Million Jahre");
    return about(years, std::round(years) <= 1 ? QStringLiteral(" Jahr") : QStringLiteral(" Jahre"));
}

QString patternCountText(NameCount perDomain, int domains, double namesPerSecond)
{
    const NameCount total = perDomain * NameCount(quint64(qMax(domains, 0)));
    QString text = shortNameCountText(perDomain) + QStringLiteral(" Namen");
    if (domains != 1)
        text += QStringLiteral(" je Endung");
    if (domains > 1)
        text += QStringLiteral(", ") + shortNameCountText(total) + QStringLiteral(" insgesamt");
    if (domains > 0 && namesPerSecond > 0)
        text += QStringLiteral(", ") + durationText(total.toDouble() / namesPerSecond);
    return text;
}

QString countLineText(const SearchRequest &request, double namesPerSecond)
{
    if (request.pattern.size() < 3)
        return {};
    if (patternUsesClasses(request.pattern) && classCharacters(request).isEmpty())
        return {};
    const QString forbidden = firstForbiddenCharacter(request.pattern);
    if (!forbidden.isEmpty())
        return forbiddenCharacterMessage(forbidden);
    const ParsedPattern parsed = parsePattern(request);
    if (!parsed.ok())
        return patternProblemText(parsed);
    if (parsed.shortestName < 3)
        return {};
    return patternCountText(parsed.count, int(request.tlds.size()), namesPerSecond);
}
