#pragma once

#include <QString>

// The German texts the tests expect, written out once. They are the product's own words: a test that compares
// against them fails when a text changes by accident.
namespace Expected {

inline const QString kTooShort =
    QStringLiteral("Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.");
inline const QString kNoTld =
    QStringLiteral("Bitte wählen Sie zumindest eine Top-Level-Domain (zum Beispiel '.DE') aus.");
inline const QString kNoClass =
    QStringLiteral("Bitte geben Sie an, wie die '?' im Namensmuster ersetzt werden sollen.");
inline const QString kRedirectionWarning =
    QStringLiteral("Ihr DNS-Server beantwortet auch Namen, die es nicht gibt (DNS-Umleitung). Namen, die dorthin "
                   "zeigen, werden nicht als belegt gewertet.");
inline const QString kServerNotAnswering = QStringLiteral("Der DNS-Server antwortet nicht. Die Suche wurde beendet.");

inline QString forbidden(const QString &character)
{
    return QStringLiteral("Das Zeichen '") + character + QStringLiteral("' ist in Domainnamen nicht erlaubt.");
}

inline QString wildcardNotice(const QString &domain)
{
    return QStringLiteral("Die Domain %1 beantwortet jeden Namen (Platzhalter-Domain): keine Aussage möglich.")
        .arg(domain);
}

} // namespace Expected
