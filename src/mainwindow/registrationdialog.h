#pragma once

#include "registryanswer.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;

// "Registrierungsdaten anzeigen": what the registry shows of a taken name: its status values, when it was registered,
// when it expires (or that the registry shows no such date), when it last changed, the registrar's name and the name
// servers. Never anything about the holder: the registry client keeps nothing of it.
class RegistrationDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistrationDialog)

public:
    explicit RegistrationDialog(QWidget *parent = nullptr);
    ~RegistrationDialog() override;

    // The name being asked: its caption, and "wird abgefragt" until the answer comes.
    void showPending(const QString &name);
    void showAnswer(const QString &name, const RegistryAnswer &answer);
    // Waits for the registry's answer about one name: pending until then. written is the name as shown
    // ("kqab.de"), ace as asked ("xn--...").
    void awaitAnswer(const QString &written, const QString &ace);
    // An answer about some name: shown when it is the awaited one.
    void onRegistrationAnswered(const QString &ace, const RegistryAnswer &answer);

    // The lines of a registered name's details: caption and value, in the dialog's order.
    static QList<std::pair<QString, QString>> detailLines(const RegistryAnswer &answer);
    // The dialog's text for an answer that is no registered name ("Die Registry kennt diesen Namen nicht.", ...).
    static QString answerText(const RegistryAnswer &answer);

private:
    QLabel *m_heading;
    QLabel *m_body;
    QString m_written;
    QString m_ace;
};
