#pragma once

#include <QFrame>
#include <QTimer>

#include <array>

class QLabel;

// The status bar along the window's bottom edge, "statusBar": four sunken panels from left to right, the hit count,
// the current activity, the time and the date (the last two kept current).
class StatusBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBar)

public:
    enum Panel : int
    {
        HitCount,
        Activity,
        Time,
        Date,
    };

    // Panel widths in twips, left to right.
    static constexpr std::array<int, 4> kPanelTwips{1005, 5775, 495, 900};

    explicit StatusBar(QWidget *parent = nullptr);

    void setPanelText(Panel panel, const QString &text);
    QString panelText(Panel panel) const;

signals:
    void panelTextChanged(StatusBar::Panel panel, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateClock();

    std::array<QLabel *, 4> m_panels{};
    QTimer m_clock;
};
