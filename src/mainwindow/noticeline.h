#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

// One line of notices about the current search, with the warning icon: the latest notice, cut to the line's width
// with an ellipsis; its tooltip holds all of them, one per line. Hidden while it holds none. It never takes the
// focus, so a notice never keeps the user from the window's controls.
class NoticeLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeLine)

public:
    explicit NoticeLine(QWidget *parent = nullptr);

    // Adds a notice and shows the line with it.
    void addNotice(const QString &text);
    // Removes every notice and hides the line.
    void clear();

    QStringList notices() const { return m_notices; }
    // The text as the line shows it (perhaps cut).
    QString shownText() const;

signals:
    // The line appeared (true) or disappeared (false).
    void shownChanged(bool shown);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateText();

    QLabel *m_icon;
    QLabel *m_text;
    QStringList m_notices;
};
