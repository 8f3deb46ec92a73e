#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The notice at start-up that explains how names are tested. OK with "Diesen Hinweis in Zukunft nicht mehr
// anzeigen" ticked switches the notice off for this version (setting "_SID"); closing it through the title bar
// stores nothing. Enter presses the focused button, Escape does nothing. Shown by ShowFirstRunNotice.
class StartInfoDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartInfoDialog)

public:
    // Creating the dialog sets its title and sounds the beep.
    explicit StartInfoDialog(QWidget *parent = nullptr);

    // The notice, shown unchanged; a carriage return breaks the line.
    void setNoticeText(const QString &text);
    QString noticeText() const { return m_noticeText; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void okClicked();
    void fitFont();

    QGroupBox *m_frame;
    QLabel *m_infoLabel;
    QCheckBox *m_neverShowAgain;
    QPushButton *m_ok;
    QString m_noticeText;
};
