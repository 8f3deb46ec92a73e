#pragma once

#include <QString>

class QWidget;

// The notice shown at start-up, before ExpandText: "%1" is the product name, each "\n" (a backslash and an "n")
// becomes a carriage return.
inline const QString kFirstRunNoticeTemplate = QStringLiteral(
    "Bereits seit Version 4 wurden die Domainnamentests komplett verändert: %1 stützt sich nun NICHT länger auf "
    "externe Skripts und Datenbanken. Diese waren zu langsam, nicht immer kompatibel oder auch nicht auf dem neuesten "
    "Stand.\\n\\nDaher macht das Tool jetzt nur noch Tests über DNS (Dynamic Name Server): Ist eine Domain bereits "
    "belegt und konnektiert, so liefert der zugehörige DNS die entsprechende IP-Adresse. Falls jedoch keine Antwort "
    "vom DNS kommt, so kann in den meisten Fällen davon ausgegangen werden, dass der betreffende Domain-Name noch "
    "frei ist. Es sei denn, deren DNS ist gerade nicht erreichbar oder der Name ist zwar bereits registriert aber "
    "noch nicht konnektiert.\\n\\nSehen Sie die Ergebnisse also als eine GROBsortierung an: Namen, die als 'frei' "
    "angezeigt werden, bedürfen ggf. einer 2. genaueren Prüfung. Diese können Sie direkt von einem Registrierservice "
    "testen lassen. Quarkwerk empfiehlt hierfür den Web-Hoster '1 und 1' (Top-Service, trotz niedrigster Preise!), "
    "weshalb das Tool Sie AUF WUNSCH zu einer UNVERBINDLICHEN 2. Prüfung zu dessen Web-Site führt.");

// The setting that holds the dotted version for which the user switched the notice off.
inline const QString kFirstRunNoticeKey = QStringLiteral("_SID");

// Shows the notice modally for the whole application and returns when it has closed; returns at once when the
// notice was switched off for this version. owner (default: the active window) keeps the notice above it and
// out of the task bar.
void ShowFirstRunNotice(const QString &text, QWidget *owner = nullptr);
