#pragma once

#include <QColor>
#include <QListView>

// A result list: one entry selectable, black text on the given background. Reports every selection the user makes
// with the mouse or the keyboard through entryClicked, a click on the entry that is already selected included.
// Selections the program makes also move the current entry and are reported too; the receiver tells them apart.
class ResultListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListView)

public:
    ResultListView(int index, const QColor &background, QWidget *parent = nullptr);

    int listIndex() const { return m_index; }
    // Selects the last entry and scrolls it into view.
    void selectLast();

signals:
    void entryClicked(int list, int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_index;
};
