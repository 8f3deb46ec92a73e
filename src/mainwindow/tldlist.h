#pragma once

#include <QListWidget>
#include <QStringList>
#include <QTimer>

// The list of top-level domains with a check box in front of every entry; a ticked entry counts as selected.
// A click anywhere on an entry, or Space on the current one, toggles it; nothing else is ever highlighted, so that
// only the tick says what is chosen. Entries stay sorted without regard to letter case. Folded to one line, it unfolds
// to show every entry while the mouse moves over it (lying over the controls below it) and folds again ten timer ticks
// after the last movement.
class TldList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TldList)

public:
    static constexpr int kFoldedHeightTwips = 315;
    static constexpr int kEntryHeightTwips = 240;
    static constexpr int kFoldTicks = 10;
    static constexpr int kTimerIntervalMs = 100;

    // Placed folded with its top-left corner and width in pixels.
    TldList(QWidget *parent, const QPoint &topLeft, int width);

    // Adds an unticked entry at its sorted place and returns that index.
    int addTld(const QString &tld);
    bool isTldSelected(int index) const;
    void setTldSelected(int index, bool selected);
    // The ticked entries in list order.
    QStringList selectedTlds() const;

    void expandTldList();
    void tldCollapseTick();
    void setAllTldsSelected(bool selected);

    bool isUnfolded() const { return m_unfolded; }
    int tldIdleTicks() const { return m_idleTicks; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHeightTwips(int twips);
    void updateRowHeight();
    void toggle(int index);

    QTimer m_timer;
    // The entry the left button went down on; a release on the same entry toggles it.
    int m_pressedRow = -1;
    int m_idleTicks = 0;
    bool m_unfolded = false;
};
