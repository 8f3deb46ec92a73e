#pragma once

#include <QString>

class QWidget;

// The notice shown at start-up, before ExpandText: "%1" is the product name, each "\n" (a backslash and an "n")
// becomes a carriage return.
inline const QString kFirstRunNoticeTemplate = QStringLiteral(
    "%1 prüft jeden Namen zuerst über das DNS (Domain Name System): Ist eine Domain bereits belegt und konnektiert, "
    "so liefert das DNS die entsprechende IP-Adresse. Kommt keine Adresse, so ist der Name in den meisten Fällen noch "
    "frei. Es sei denn, das DNS ist gerade nicht erreichbar oder der Name ist zwar registriert, aber nicht "
    "konnektiert.\\n\\nDaher fragt das Tool nach der Suche für die ersten 100 freien Namen zusätzlich die zuständige "
    "Vergabestelle (Registry), sofern diese eine solche Abfrage anbietet; dorthin geht nur der Domain-Name. Ein grünes "
    "Häkchen heißt: laut Registry frei. Kennt die Registry den Namen, wandert er zu den belegten ('registriert, nicht "
    "im DNS'). Ohne Häkchen wurde der Name nicht oder nicht erfolgreich geprüft; der Tooltip nennt den Grund.\\n\\n"
    "Sehen Sie Namen ohne grünes Häkchen also als eine GROBsortierung an: Sie bedürfen ggf. einer 2. genaueren "
    "Prüfung. Diese können Sie direkt von einem Registrierservice testen lassen. Quarkwerk empfiehlt hierfür den "
    "Web-Hoster '1 und 1' (Top-Service, trotz niedrigster Preise!), weshalb das Tool Sie AUF WUNSCH zu einer "
    "UNVERBINDLICHEN 2. Prüfung zu dessen Web-Site führt.");

// The setting that holds the dotted version for which the user switched the notice off.
inline const QString kFirstRunNoticeKey = QStringLiteral("_SID");

// Shows the notice modally for the whole application and returns when it has closed; returns at once when the
// notice was switched off for this version. owner (default: the active window) keeps the notice above it and
// out of the task bar.
void ShowFirstRunNotice(const QString &text, QWidget *owner = nullptr);
